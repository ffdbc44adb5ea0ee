// The technical information report: the cell and wrapping rules, which
// lines make the report, the rules of each module family, one golden report
// laid out from a table of fixed replies and one read from a simulated
// instrument holding fixed values.
#include "tests/support/registry.h"

#include "link/hexstr.h"
#include "link/modelzorp.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/info_ef12.h"
#include "mainwin/main_services.h"
#include "sim/simulator.h"
#include "tests/link/sim_link.h"
#include "tests/support/scripted_prompter.h"

#include <QFile>
#include <QSet>
#include <map>

using info_ef12::ReportGrid;
using vrk::test::SimLink;

namespace {

// Replies from a table; a command not in it gets "" (as after Skip).
struct Table {
    // The key is the complete command with its slot digit, such as GN1A.
    std::map<QString, QString> replies;
    // Every command in the order it was asked, repeats included, so that tests can check both
    // order and count.
    QStringList asked;
    // The returned function keeps a pointer to this Table, so the Table must outlive every grid or
    // report that uses it and must not be moved meanwhile. In return, replies changed later take
    // effect at the next query, which one test below relies on.
    info_ef12::ReplySource source() {
        return [this](const QString& c) {
            // The command is noted before the lookup, so a command without a reply is logged too.
            asked << c;
            auto it = replies.find(c);
            return it == replies.end() ? QString() : it->second;
        };
    }
};

// The report ends its last line with a line break as well, so the split leaves one empty item at
// the end. Only that one is removed; a blank line inside the report stays and keeps its row
// number.
QStringList report_lines(const QString& report) {
    QStringList l = report.split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// The cell of column c (0 to 2) in a line; "" when the line is shorter.
QString cell(const QString& line, int c) {
    // A cell is found by position alone, so this works only while every earlier column is padded
    // to its full width. QString::mid cuts at the end of the text and gives an empty string when
    // the start lies beyond it.
    return line.mid(c * ReportGrid::kCellWidth, ReportGrid::kCellWidth);
}

// Keeps the report as a file to read next to the golden text. A file that cannot be opened is
// passed over, so the output folder has no effect on the test result. Without the Text flag the
// line breaks are written exactly as the report has them.
void save_for_review(const QString& name, const QString& text) {
    QFile f(vrk::test::output_dir() + u'/' + name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toLatin1());
}

// A current amplifier in slot 1, an empty slot 2 and a counter in slot 3,
// with replies that were skipped (""), garbled or too long; output 1 in
// milliamps, output 2 with its mode skipped and DAC points that leave no
// asymmetry to compute.
std::map<QString, QString> fixed_replies() {
    // Commands left out here, such as CK1, @B1, AM2 and BL, are the skipped ones. CF3 has ten hex
    // digits, too many for 32 bits, and FL3 is no hex at all, so both appear as they came. SPB is
    // cut to its first four characters, 1234, and SPC is filled with zeros to 0007. For output 2,
    // AT2A equals AT2B, which leaves a zero span, and AT2D is no number.
    return {
        {"TY1", "DCIA"},
        {"FS1", "20"},
        {"HL1", "18.5"},
        {"HH1", "0.1"},
        {"LL1", "4"},
        {"LH1", "0.25"},
        {"UN1", "mA"},
        {"LC1", "1C"},
        {"FL1", "0A"},
        {"CF1", "80000000"},
        {"GN1A", "2210"},
        {"GN1B", "2040"},
        {"GN1C", "2048"},
        {"GM1A", "812.5"},
        {"GM1B", "-1520"},
        {"GM1C", "14"},
        {"CC1A", "4"},
        {"CC1B", "-120"},
        {"CC1C", "20"},
        {"CC1D", "3200000"},
        {"CC1E", "0"},
        {"CC1F", "-800000"},
        {"TY2", "NONE"},
        {"TY3", "UDCA"},
        {"FS3", "100000"},
        {"HL3", "90000"},
        {"HH3", "0"},
        {"LL3", "0"},
        {"LH3", "0"},
        {"UN3", "cnt"},
        {"LC3", "00"},
        {"CK3", "02"},
        {"FL3", "GARBLED"},
        {"CF3", "1234567890"},
        {"@B3", "Encoder 500 ppr A"},
        {"CC3A", "0"},
        {"CC3B", "3"},
        {"CC3C", "1000"},
        {"CC3D", "500"},
        {"A1", "03"},
        {"AM1", "1"},
        {"AU1A", "0"},
        {"AU1B", "10"},
        {"AU1C", "4"},
        {"AU1D", "20"},
        {"AT1A", "11673.5"},
        {"AT1B", "32971.6"},
        {"AT1C", "54269.8"},
        {"AT1D", "19462.1"},
        {"AT1E", "37343.2"},
        {"AT1F", "55224.4"},
        {"AU2A", "-5"},
        {"AU2B", "5"},
        {"AU2C", "0"},
        {"AU2D", "20"},
        {"AT2A", "30000"},
        {"AT2B", "30000"},
        {"AT2C", "50000"},
        {"AT2D", "?"},
        {"AT2E", "37000"},
        {"AT2F", "55000"},
        {"SS", "8405"},
        {"CT", "32"},
        {"SPA", "0001"},
        {"SPB", "12345"},
        {"SPC", "7"},
        {"SP`", "ABCD"},
    };
}

// A strain gage calibrated in mV/V in slot 1 (bit 26 of its flags), a
// frequency input in slot 2 and a calculation channel in slot 3; output 2
// in milliamps.
void set_sim_values(sim::Instrument& in) {
    in.set_channel_type(1, "DCSB");
    in.set_channel_type(2, "CTUA");
    in.set_channel_type(3, "CALC");
    // Only part of what the report asks is set here. For the rest the golden report shows the
    // instrument's own values, such as 10000 for HL2 and 11673.5 for AT1A. @B1 and @B3 go in as
    // hex codes of 20 characters, which makes 40 digits, and the shorter text of @B3 is filled up
    // with zeros.
    const std::pair<const char*, QByteArray> values[] = {
        {"FS1", "5000"},
        {"HL1", "4500"},
        {"HH1", "10"},
        {"LL1", "-4500"},
        {"LH1", "10"},
        {"UN1", "lb"},
        {"LC1", "03"},
        {"CK1", "81"},
        {"FL1", "05"},
        {"CF1", "04000001"},
        {"@B1",
         hexstr::text_to_hex(QStringLiteral("Load cell 1234 SN:42"), 20, QString()).toLatin1()},
        {"GN1A", "2100"},
        {"GN1B", "2046"},
        {"GN1C", "2100"},
        {"GN1D", "2048"},
        {"GM1A", "1.25"},
        {"GM1B", "-300"},
        {"GM1C", "12"},
        {"CC1A", "0"},
        {"CC1B", "-512"},
        {"CC1C", "2.0"},
        {"CC1D", "1600000"},
        {"CC1E", "-2.0"},
        {"CC1F", "-1599000"},
        {"FS2", "1000"},
        {"UN2", "Hz"},
        {"CC2A", "0"},
        {"CC2B", "12"},
        {"CC2C", "1000"},
        {"CC2D", "2500"},
        {"FS3", "100"},
        {"UN3", "%"},
        {"@B3", hexstr::text_to_hex(QStringLiteral("A B + 2 /"), 20, QString()).toLatin1()},
        {"CC3A", "1.5"},
        {"CC3B", "-2"},
        {"CC3C", "0"},
        {"A1", "00"},
        {"A2", "02"},
        {"AM2", "1"},
        {"SS", "C401"},
        {"CT", "2A"},
        {"BL", "7F"},
        {"SPA", "0003"},
        {"SPH", "00F0"},
        {"SP`", "8000"},
    };
    // The values go straight into the instrument rather than over the link, so they add no
    // commands to the link's log.
    for (const auto& [key, value] : values)
        in.set_value(key, value);
}

// clang-format off
QStringList golden_fixed() {
    // Rows 0 to 29 hold the three slots and rows 30 to 44 the two outputs and the system column.
    // Each cell is 42 characters wide. The 17 characters of @B3 need a second line, which moves
    // the rest of column 3 down by one. A star marks the lines of the output's mode: AM1 is 1, so
    // the mA lines have it, and output 2 without a mode has none. V-Asymmetry is 1 - (54269.8 -
    // 32971.6) / (32971.6 - 11673.5), that is 1 - 21298.2 / 21298.1, or -0.00047 %.
    return {
        "      CHANNEL 1 TYPE:DCIA                       CHANNEL 2 TYPE:NONE                       CHANNEL 3 TYPE:UDCA                 ",
        "      Full Scale:FS1:20                                                                   Full Scale:FS3:100000               ",
        "        Hi Limit:HL1:18.5                                                                   Hi Limit:HL3:90000                ",
        "   Hi Hysteresis:HH1:0.1                                                               Hi Hysteresis:HH3:0                    ",
        "        Lo Limit:LL1:4                                                                      Lo Limit:LL3:0                    ",
        "   Lo Hysteresis:LH1:0.25                                                              Lo Hysteresis:LH3:0                    ",
        "            Unit:UN1:mA                                                                         Unit:UN3:cnt                  ",
        "             LC1:LC1:0x1C                                                                        LC3:LC3:0x00                 ",
        "             CK1:CK1:                                                                            CK3:CK3:0x02                 ",
        "          Filter:FL1:0x0A                                                                     Filter:FL3:GARBLED              ",
        "       Cal Flags:CF1:0x80000000                                                            Cal Flags:CF3:1234567890           ",
        "        Cal-info:@B1:                                                                       Cal-info:@B3:Encoder 500 ppr      ",
        "      Curr Gain:GN1A:2210                                                                   Cal-info:@B3:    A                ",
        "         Null C:GN1B:2040                                                                Zero Value:CC3A:0                    ",
        "     0 Adj Gain:GN1C:2048                                                                 CZ Offset:CC3B:3                    ",
        "  d(A/D) / Gain:GM1A:812.5                                                               Xdcr Value:CC3C:1000                 ",
        "   A/D @ 0 Gain:GM1B:-1520                                                              Xdcr Pulses:CC3D:500                  ",
        " Prev CZ Offset:GM1C:14                                                                                                       ",
        "      mA @ Zero:CC1A:4                                                                                                        ",
        "     A/D @ Zero:CC1B:-120                                                                                                     ",
        "       mA @ +FS:CC1C:20                                                                                                       ",
        "   +FS A/D Span:CC1D:3200000                                                                                                  ",
        "       mA @ -FS:CC1E:0                                                                                                        ",
        "   -FS A/D Span:CC1F:-800000                                                                                                  ",
        "                                                                                                                              ",
        "                                                                                                                              ",
        "                                                                                                                              ",
        "                                                                                                                              ",
        "                                                                                                                              ",
        "                                                                                                                              ",
        "       Analog Output:ANAOUT 1                    Analog Output:ANAOUT 2                           System:Settings             ",
        "  Driving Channel:A1:03                     Driving Channel:A2:                              Settings:SS:0x8405               ",
        "    Volt/mA Mode:AM1:1                        Volt/mA Mode:AM2:                              Contrast:CT:0x32                 ",
        "  Volts @  0eng:AU1A:0                      Volts @  0eng:AU2A:-5                           Backlight:BL:                     ",
        "  Volts @ FSeng:AU1B:10                     Volts @ FSeng:AU2B:5                    ",
        "    *mA @  0eng:AU1C:4                         mA @  0eng:AU2C:0                    SP[A-D]:0001:1234:0007:    ",
        "    *mA @ FSeng:AU1D:20                        mA @ FSeng:AU2D:20                   SP[E-H]:    :    :    :    ",
        "    DAC @ -10 V:AT1A:11673.5                  DAC @ -10 V:AT2A:30000                SP[I-L]:    :    :    :    ",
        "      DAC @ 0 V:AT1B:32971.6                    DAC @ 0 V:AT2B:30000                SP[M-P]:    :    :    :    ",
        "     DAC @ 10 V:AT1C:54269.8                   DAC @ 10 V:AT2C:50000                SP[Q-T]:    :    :    :    ",
        "     DAC @ 4 mA:AT1D:19462.1                   DAC @ 4 mA:AT2D:?                    SP[U-X]:    :    :    :    ",
        "    DAC @ 12 mA:AT1E:37343.2                  DAC @ 12 mA:AT2E:37000                SP[Y-\\]:    :    :    :    ",
        "    DAC @ 20 mA:AT1F:55224.4                  DAC @ 20 mA:AT2F:55000                SP[]-`]:    :    :    :ABCD",
        "         V-Asymmetry:-0.00047  %                   V-Asymmetry:                                                               ",
        "        mA-Asymmetry:-0.00056  %                  mA-Asymmetry:                                                               ",
    };
}

QStringList golden_sim() {
    // Slot 1 has bit 26 set in CF1, hence the mV/V labels. Its gain asymmetry compares the two
    // spans per mV/V: -1599000 / -2.0 is 799500 and 1600000 / 2.0 is 800000, so 1 - 0.999375 gives
    // 0.0625 %. The 40 digits of @B1 fill three lines, 16 and then 12 and 12. The calculation
    // channel has no Filter line, so its later lines sit one row higher, and its @B3 is shown
    // twice, as hex and as decoded text.
    return {
        "      CHANNEL 1 TYPE:DCSB                       CHANNEL 2 TYPE:CTUA                       CHANNEL 3 TYPE:CALC                 ",
        "      Full Scale:FS1:5000                       Full Scale:FS2:1000                       Full Scale:FS3:100                  ",
        "        Hi Limit:HL1:4500                         Hi Limit:HL2:10000                        Hi Limit:HL3:10000                ",
        "   Hi Hysteresis:HH1:10                      Hi Hysteresis:HH2:0                       Hi Hysteresis:HH3:0                    ",
        "        Lo Limit:LL1:-4500                        Lo Limit:LL2:-10000                       Lo Limit:LL3:-10000               ",
        "   Lo Hysteresis:LH1:10                      Lo Hysteresis:LH2:0                       Lo Hysteresis:LH3:0                    ",
        "            Unit:UN1:lb                               Unit:UN2:Hz                               Unit:UN3:%                    ",
        "             LC1:LC1:0x03                              LC2:LC2:0x00                              LC3:LC3:0x00                 ",
        "             CK1:CK1:0x81                              CK2:CK2:0x00                              CK3:CK3:0x00                 ",
        "          Filter:FL1:0x05                           Filter:FL2:0x04                        Cal Flags:CF3:0x00000000           ",
        "       Cal Flags:CF1:0x04000001                  Cal Flags:CF2:0x00000000                   Cal-info:@B3:412042202B203220     ",
        "        Cal-info:@B1:4C6F61642063656C             Cal-info:@B2:0000000000000000             Cal-info:@B3:    2F0000000000     ",
        "        Cal-info:@B1:    6C2031323334             Cal-info:@B2:    000000000000             Cal-info:@B3:    000000000000     ",
        "        Cal-info:@B1:    20534E3A3432             Cal-info:@B2:    000000000000           RPN String:@B3:A B + 2 /            ",
        "      Curr Gain:GN1A:2100                      Zero Value:CC2A:0                            Const A:CC3A:1.5                  ",
        "         Null C:GN1B:2046                       CZ Offset:CC2B:12                           Const B:CC3B:-2                   ",
        "     0 Adj Gain:GN1C:2100                      Xdcr Value:CC2C:1000                         Const C:CC3C:0                    ",
        "  Previous Gain:GN1D:2048                  Xdcr Frequency:CC2D:2500                                                           ",
        "  d(A/D) / Gain:GM1A:1.25                                                                                                     ",
        "   A/D @ 0 Gain:GM1B:-300                                                                                                     ",
        "    Prev Offset:GM1C:12                                                                                                       ",
        "      Zero / FS:CC1A:0                                                                                                        ",
        "       A/D Zero:CC1B:-512                                                                                                     ",
        "     mV/V @ +FS:CC1C:2.0                                                                                                      ",
        "     A/D Span +:CC1D:1600000                                                                                                  ",
        "     mV/V @ -FS:CC1E:-2.0                                                                                                     ",
        "     A/D Span -:CC1F:-1599000                                                                                                 ",
        "      Gain-Asymmetry:0.06250   %                                                                                              ",
        "                                                                                                                              ",
        "                                                                                                                              ",
        "       Analog Output:ANAOUT 1                    Analog Output:ANAOUT 2                           System:Settings             ",
        "  Driving Channel:A1:00                     Driving Channel:A2:02                            Settings:SS:0xC401               ",
        "    Volt/mA Mode:AM1:0                        Volt/mA Mode:AM2:1                             Contrast:CT:0x2A                 ",
        " *Volts @  0eng:AU1A:0                      Volts @  0eng:AU2A:0                            Backlight:BL:0x7F                 ",
        " *Volts @ FSeng:AU1B:10                     Volts @ FSeng:AU2B:10                   ",
        "     mA @  0eng:AU1C:4                        *mA @  0eng:AU2C:4                    SP[A-D]:0003:0000:0000:0000",
        "     mA @ FSeng:AU1D:20                       *mA @ FSeng:AU2D:20                   SP[E-H]:0000:0000:0000:00F0",
        "    DAC @ -10 V:AT1A:11673.5                  DAC @ -10 V:AT2A:11673.5              SP[I-L]:0000:0000:0000:0000",
        "      DAC @ 0 V:AT1B:32971.6                    DAC @ 0 V:AT2B:32971.6              SP[M-P]:0000:0000:0000:0000",
        "     DAC @ 10 V:AT1C:54269.8                   DAC @ 10 V:AT2C:54269.8              SP[Q-T]:0000:0000:0000:0000",
        "     DAC @ 4 mA:AT1D:19462.1                   DAC @ 4 mA:AT2D:19462.1              SP[U-X]:0000:0000:0000:0000",
        "    DAC @ 12 mA:AT1E:37343.2                  DAC @ 12 mA:AT2E:37343.2              SP[Y-\\]:0000:0000:0000:0000",
        "    DAC @ 20 mA:AT1F:55224.4                  DAC @ 20 mA:AT2F:55224.4              SP[]-`]:0000:0000:0000:8000",
        "         V-Asymmetry:-0.00047  %                   V-Asymmetry:-0.00047  %                                                    ",
        "        mA-Asymmetry:-0.00056  %                  mA-Asymmetry:-0.00056  %                                                    ",
    };
}
// clang-format on

} // namespace

// The tests go from the parts to the whole: hex parsing, the grid's cells, its queries, the choice
// of lines, and then complete reports. Tests that only add fields give the grid an empty
// ReplySource, which works as long as those calls ask nothing. Tests with queries use a Table, and
// the last two run over a simulated link.
class TestInfoEf12 : public QObject {
    Q_OBJECT

private slots:
    // A reply that cannot be read comes back as an empty optional, which the caller can test,
    // instead of an exception that would break off the report.
    void hex_replies_never_end_the_program() {
        namespace h = hexstr;
        // Eight digits are read as a 32-bit pattern, so a set top bit gives a negative number.
        QCOMPARE(h::parse_hex_long(QStringLiteral("80000000")), std::optional<Long>(INT32_MIN));
        // The value counts, not the number of digits: nine digits with leading zeros still fit,
        // while 123456789 in the next line needs more than 32 bits and is refused.
        QCOMPARE(h::parse_hex_long(QStringLiteral("000000001")), std::optional<Long>(1));
        QCOMPARE(h::parse_hex_long(QStringLiteral("123456789")), std::nullopt);
        QCOMPARE(h::parse_hex_long(QString()), std::nullopt);
        QCOMPARE(h::parse_hex_long(QStringLiteral("12G")), std::nullopt);
        // Only the low 16 bits are kept and read as signed: 1FFFF becomes FFFF, which is -1.
        QCOMPARE(h::parse_hex_int16(QStringLiteral("1FFFF")), std::optional<Integer>(-1));
        // A leading space makes the text unreadable; it is not trimmed.
        QCOMPARE(h::parse_hex_int16(QStringLiteral(" 1")), std::nullopt);
        // Two digits make one character. With false the text ends at the code 00, so the last 42
        // is dropped. With true, in the next line, the 00 is shown as a question mark and decoding
        // goes on.
        QCOMPARE(h::parse_hex_text(QStringLiteral("41420042"), false), QStringLiteral("AB"));
        QCOMPARE(h::parse_hex_text(QStringLiteral("41420042"), true), QStringLiteral("AB?B"));
        // The single digit left at the end has no partner and is ignored.
        QCOMPARE(h::parse_hex_text(QStringLiteral("414"), false), QStringLiteral("A"));
        // Decoding ends at the first code it cannot show, so what follows is not read.
        QCOMPARE(h::parse_hex_text(QStringLiteral("4100ZZ"), false), QStringLiteral("A"));
        // Here the bad pair comes before any code that would end the text, so it is reached and
        // the whole text is refused.
        QCOMPARE(h::parse_hex_text(QStringLiteral("41ZZ00"), false), std::nullopt);
    }

    // The label is set flush right in 20 characters and followed by a colon. The value has 16
    // characters on its first line and 12 on each further one, which repeats the label and indents
    // the value by 4. Forty characters therefore take three lines: 16 + 12 + 12.
    void a_value_wraps_under_its_label() {
        ReportGrid g{info_ef12::ReplySource()};
        g.start_column(0);
        g.add_info_field(QStringLiteral("Sixteen"), QStringLiteral("0123456789ABCDEF"), 0);
        g.add_info_field(QStringLiteral("Seventeen"), QStringLiteral("0123456789ABCDEFG"), 0);
        g.add_info_field(QStringLiteral("Forty"), QString(40, u'x'), 0);
        g.add_info_field(QStringLiteral("Empty"), QString(), 0);
        // The label is cut to its first 20 characters, the last of them a space, so the colon
        // stays in its column.
        g.add_info_field(QStringLiteral("A label longer than twenty"), QStringLiteral("v"), 0);
        // The last argument is the number of hex digits, and 0 shows the text as it is. The value
        // comes in as decimal text: -32768 in four digits is 0x8000, and 67108865 is 2^26 + 1, so
        // 0x04000001.
        g.add_info_field(QStringLiteral("Hex"), QStringLiteral("-32768"), 4);
        g.add_info_field(QStringLiteral("Flags"), QStringLiteral("67108865"), 8);
        // Text that is no whole number cannot be turned into hex and is shown unchanged, without
        // the 0x.
        g.add_info_field(QStringLiteral("Not whole"), QStringLiteral("?"), 2);
        g.add_info_field(QString(), QStringLiteral("no label"), 0);
        // The nine fields take 1, 2, 3 and then six times 1 line, twelve in all, so the next free
        // line has index 12.
        QCOMPARE(g.current_line(), 12);
        const QStringList& l = g.lines();
        // The first line starts empty like the others.
        QCOMPARE(l[0], QStringLiteral("             Sixteen:0123456789ABCDEF     "));
        QCOMPARE(l[1], QStringLiteral("           Seventeen:0123456789ABCDEF     "));
        QCOMPARE(l[2], QStringLiteral("           Seventeen:    G                "));
        QCOMPARE(l[3], QStringLiteral("               Forty:xxxxxxxxxxxxxxxx     "));
        QCOMPARE(l[4], QStringLiteral("               Forty:    xxxxxxxxxxxx     "));
        QCOMPARE(l[5], QStringLiteral("               Forty:    xxxxxxxxxxxx     "));
        QCOMPARE(l[6], QStringLiteral("               Empty:                     "));
        QCOMPARE(l[7], QStringLiteral("A label longer than :v                    "));
        QCOMPARE(l[8], QStringLiteral("                 Hex:0x8000               "));
        QCOMPARE(l[9], QStringLiteral("               Flags:0x04000001           "));
        QCOMPARE(l[10], QStringLiteral("           Not whole:?                    "));
        QCOMPARE(l[11], QStringLiteral("no label             "));
        // The check stops at index 10 because the field without a label has no label half. Its
        // line is only 21 characters wide.
        for (int i = 0; i <= 10; ++i)
            QCOMPARE(l[i].size(), qsizetype(ReportGrid::kCellWidth));
    }

    // The digit goes behind the code and ahead of a closing letter: GNA with 1 asks GN1A, and
    // plain A with 2 asks A2. The finished command is also printed between label and value, so the
    // label has less room the longer the command is.
    void queries_insert_the_digit_after_the_code() {
        Table t;
        t.replies = {{QStringLiteral("GN1A"), QStringLiteral("2048")},
                     {QStringLiteral("A2"), QStringLiteral("3")},
                     {QStringLiteral("SS"), QStringLiteral("C401")},
                     {QStringLiteral("CT"), QStringLiteral("1FFFF")}};
        ReportGrid g(t.source());
        // The query returns the reply as well as printing it, so a caller can compute with it
        // without asking again.
        QCOMPARE(g.add_info_query(QStringLiteral("Curr Gain"), QStringLiteral("GNA"), 1),
                 QStringLiteral("2048"));
        g.add_info_query(QStringLiteral("Driving Channel"), QStringLiteral("A"), 2);
        // The reply is hex text here, not decimal, and is parsed before it is printed again in
        // four digits.
        g.add_info_hex_query(QStringLiteral("Settings"), QStringLiteral("SS"), 4);
        // A longer hex word counts by its low 16 bits.
        g.add_info_hex_query(QStringLiteral("Contrast"), QStringLiteral("CT"), 2);
        // Neither empty nor garbled replies end the report: they show as they came.
        g.add_info_hex_query(QStringLiteral("Backlight"), QStringLiteral("BL"), 2);
        // The grid already exists at this point. The change still reaches it, because its source
        // looks into this Table at every query.
        t.replies[QStringLiteral("BL")] = QStringLiteral("8G");
        g.add_info_hex_query(QStringLiteral("Backlight"), QStringLiteral("BL"), 2);
        // BL is listed twice, so the grid asks again for each line and keeps no earlier reply.
        QCOMPARE(t.asked, QStringList({"GN1A", "A2", "SS", "CT", "BL", "BL"}));
        const QStringList& l = g.lines();
        QCOMPARE(l[0], QStringLiteral("      Curr Gain:GN1A:2048                 "));
        QCOMPARE(l[1], QStringLiteral("  Driving Channel:A2:3                    "));
        QCOMPARE(l[2], QStringLiteral("         Settings:SS:0xC401               "));
        // The low 16 bits of 1FFFF are FFFF, and the two digits asked for leave FF.
        QCOMPARE(l[3], QStringLiteral("         Contrast:CT:0xFF                 "));
        QCOMPARE(l[4], QStringLiteral("        Backlight:BL:                     "));
        QCOMPARE(l[5], QStringLiteral("        Backlight:BL:8G                   "));
    }

    void the_report_keeps_lines_below_30_and_later_ones_with_a_colon() {
        ReportGrid g{info_ef12::ReplySource()};
        g.start_column(0);
        g.pad_to(31);
        g.add_info_field(QStringLiteral("Late"), QStringLiteral("x"), 0);
        g.pad_to_end();
        const QStringList l = report_lines(g.text());
        QCOMPARE(l.size(), qsizetype(31));
        QCOMPARE(l[29], QString(ReportGrid::kCellWidth, u' '));
        QCOMPARE(l[30], QStringLiteral("                Late:x                    "));
        // The last line also ends with a line break, which report_lines removes before the lines
        // are counted.
        QVERIFY(g.text().endsWith(QStringLiteral("x                    \r\n")));
    }

    void a_long_column_grows_the_grid_and_the_next_columns_keep_their_place() {
        ReportGrid g{info_ef12::ReplySource()};
        g.start_column(0);
        // The grid must take the next lines as they come: 52 characters need 16 + 12 + 12 + 12,
        // four lines, and the last of them has index 61.
        g.pad_to(58);
        g.add_info_field(QStringLiteral("Long"), QString(52, u'y'), 0); // 4 lines: 58 to 61
        g.pad_to_end();
        QCOMPARE(g.lines().size(), qsizetype(62));
        g.start_column(1);
        g.pad_to(61);
        g.add_info_field(QStringLiteral("Next"), QStringLiteral("z"), 0); // line 61
        g.add_info_field(QStringLiteral("More"), QStringLiteral("w"), 0); // line 62, new
        g.pad_to_end();
        // Column 1 ran one line past the 62 lines left by column 0, so the grid grew once more.
        QCOMPARE(g.lines().size(), qsizetype(63));
        QCOMPARE(cell(g.lines()[61], 0),
                 QStringLiteral("                Long:    yyyyyyyyyyyy     "));
        QCOMPARE(cell(g.lines()[61], 1),
                 QStringLiteral("                Next:z                    "));
        // Column 0 had no text for the new line. It must be filled with blanks there, or the cell
        // of column 1 would stand in the place of column 0.
        QCOMPARE(cell(g.lines()[62], 0), QString(ReportGrid::kCellWidth, u' '));
        QCOMPARE(cell(g.lines()[62], 1),
                 QStringLiteral("                More:w                    "));
    }

    // Each row gives the type and flags of slot 1 and the reply to CC1C, then pieces of text that
    // column 1 must contain and pieces it must not.
    void family_rules_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("load_plus");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The lines for CC1C and CC1E have one of two pairs of labels. The rows name one pair as
        // present and the other as absent, so a report that showed both would fail.
        const QStringList load = {"     Load+ / FS:CC1C:", "     Load- / FS:CC1E:"};
        const QStringList mvv = {"     mV/V @ +FS:CC1C:", "     mV/V @ -FS:CC1E:"};
        // 04000000 is bit 26 alone. The next row, FBFFFFFF, sets every bit but that one, so the
        // two together show that no other bit picks the mV/V labels.
        QTest::newRow("DCS in mV/V") << "DCSA"
                                     << "04000000"
                                     << "2" << mvv << load;
        QTest::newRow("DCS, other bits") << "DCSA"
                                         << "FBFFFFFF"
                                         << "2" << load << mvv;
        // The same flags as in the first row give the load labels here: for this family bit 26 has
        // no effect.
        QTest::newRow("DCV never in mV/V") << "DCVA"
                                           << "04000000"
                                           << "2" << load << mvv;
        // CC1D and CC1F are both 0 in the replies below, which is where the full 100 % comes from.
        QTest::newRow("ACU") << "ACUA"
                             << "00000000"
                             << "2"
                             << QStringList{"  Previous Gain:GN1D:",
                                            "      Gain-Asymmetry:100.00000 %"}
                             << mvv;
        // A load that is no number leaves the asymmetry empty; zero spans
        // give the guarded ratio 0, so 100 %.
        QTest::newRow("load not a number")
            << "ACUA"
            << "00000000"
            << "x" << QStringList{"      Gain-Asymmetry:                     "} << QStringList{};
        // A calculation channel has its own set of lines, with the decoded @B1 and the constants,
        // and neither a filter nor a gain asymmetry.
        QTest::newRow("CALC has no filter")
            << "CALC"
            << "00000000"
            << "2" << QStringList{"     RPN String:@B3:", "        Const A:CC1A:"}
            << QStringList{"Filter:FL1", "Gain-Asymmetry"};
        // The absent pieces are the commands themselves, so no line of the slot may follow the
        // type, whatever its label.
        QTest::newRow("NONE shows its type alone")
            << "NONE"
            << "00000000"
            << "2" << QStringList{" CHANNEL 1 TYPE:NONE"} << QStringList{"FS1", "CF1", "CC1"};
        // Another text from "NON" gets the common lines but no family's.
        QTest::newRow("NON prefix")
            << "NONX"
            << "00000000"
            << "2" << QStringList{"      Full Scale:FS1:", "       Cal Flags:CF1:"}
            << QStringList{"CC1"};
        // A type from no known family still gets the common lines, the filter among them, but no
        // gain or calibration lines.
        QTest::newRow("unknown family")
            << "XYZA"
            << "00000000"
            << "2" << QStringList{"          Filter:FL1:0x04"} << QStringList{"CC1", "GN1"};
    }
    // Slots 2 and 3 are set to NONE, so the report holds only slot 1 and the fixed lower part.
    // Commands missing from the table, such as CC1A, get an empty reply, and their label and
    // command are still printed, which is enough for the pieces looked for.
    void family_rules() {
        QFETCH(QString, type);
        QFETCH(QString, flags);
        QFETCH(QString, load_plus);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        Table t;
        t.replies = {{"TY1", type},  {"TY2", "NONE"}, {"TY3", "NONE"},
                     {"CF1", flags}, {"FL1", "04"},   {"CC1C", load_plus},
                     {"CC1D", "0"},  {"CC1E", "-2"},  {"CC1F", "0"}};
        const QString report = info_ef12::build_report(t.source());
        QStringList column1;
        for (const QString& l : report_lines(report))
            column1 << cell(l, 0);
        // The lines are joined with a bar so that a piece of text can match only within one line,
        // not across the end of one and the start of the next.
        const QString text = column1.join(u'|');
        for (const QString& p : present)
            QVERIFY2(text.contains(p), qPrintable(p));
        for (const QString& a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
    }

    // Runs the whole report on the table of replies, without link or window, so a difference here
    // comes from the report's own rules.
    void golden_report_from_fixed_replies() {
        Table t;
        t.replies = fixed_replies();
        const QString report = info_ef12::build_report(t.source());
        // Saved before the comparison, because QCOMPARE leaves the function when it fails and the
        // file is most useful then.
        save_for_review(QStringLiteral("f12_fixed_replies.txt"), report);
        // Whole lines are compared, trailing blanks included, so a cell that is one character too
        // wide or too narrow fails as well.
        QCOMPARE(report_lines(report), golden_fixed());
        // Nothing is asked twice, and nothing of the empty slot but its type.
        QCOMPARE(t.asked.size(), qsizetype(QSet<QString>(t.asked.begin(), t.asked.end()).size()));
        // The answer NONE to TY2 is enough to leave out the other queries of that slot.
        QVERIFY(!t.asked.contains(QStringLiteral("FS2")));
        // The 100 queries are 24 for slot 1, 1 for slot 2, 16 for slot 3, 12 for each output, 3
        // system settings and 32 for the SP codes from A to the backquote. A line added to the
        // report changes this count.
        QCOMPARE(t.asked.size(), qsizetype(100));
    }

    // The same report read over the simulated link, through the entry point of the main window.
    void golden_report_from_the_simulator() {
        SimLink link;
        // The values are set before the link connects, so the connection already meets the three
        // channel types used here.
        link.with([](sim::Instrument& in) { set_sim_values(in); });
        vrk::test::ScriptedPrompter p;
        link.connect();
        // Drops the commands sent while connecting. Without this the first logged command and the
        // count below would include them.
        link.clear_log();
        // Not used by name again, but the report is asked for through the main window's services.
        // It is built after the log was cleared, so a command sent by its constructor would show
        // up in the count.
        frm_mzorplus w;
        const Integer channel = modelzorp::current_channel();
        // What the dialogs reach through the main window's services.
        const QString report = mainwin::technical_info_text();
        save_for_review(QStringLiteral("f12_simulator.txt"), report);
        QCOMPARE(report_lines(report), golden_sim());
        // The report asks about all three slots, and the user's current channel must be the same
        // afterwards.
        QCOMPARE(modelzorp::current_channel(), channel);
        VERIFY_PROMPTER_DONE(p);
        // Every query went out once, as the instrument holds it.
        const QByteArrayList sent = link.commands();
        // The type of slot 1 is asked first, since it decides which other queries follow. The SP
        // codes come last.
        QCOMPARE(sent.first(), QByteArray("TY1"));
        QCOMPARE(sent.last(), QByteArray("SP`"));
        // The 114 queries are 25 for slot 1, 16 for slot 2, 14 for slot 3, 24 for the outputs, 3
        // settings and 32 SP codes. Slot 3 has one common query less, as it has no filter.
        QCOMPARE(sent.size(), qsizetype(114));
    }

    // One silent command must cost only its own value: the line keeps its label and command, and
    // the queries after it still go out.
    void a_skipped_reply_shows_empty_and_the_report_goes_on() {
        // The backlight query gets no reply at all; three rounds of the
        // link's prompt answered Skip give "" (the command layer asks three
        // times before it takes an empty reply).
        SimLink link;
        vrk::test::ScriptedPrompter p;
        link.connect();
        // The fault is added after connecting and names only BL, so the other commands are
        // answered as usual.
        link.with_sim([](sim::Simulator& s) { s.add_fault(sim::Fault::silence("BL", 9)); });
        // One answer for each of the three rounds, each of them Skip.
        p.gmb_answers = {2, 2, 2};
        const QString report = info_ef12::technical_info_text();
        VERIFY_PROMPTER_DONE(p);
        const QStringList lines = report_lines(report);
        // Row 33 is the fourth line of the lower part, after the heading at row 30, SS and CT.
        // Column 2 is the system column.
        QCOMPARE(cell(lines[33], 2), QStringLiteral("        Backlight:BL:                     "));
        // Row 42 holds the last four SP codes, which are asked after BL. Their replies show that
        // the report ran to its end.
        QVERIFY(lines[42].endsWith(QStringLiteral("SP[]-`]:0000:0000:0000:0000")));
    }
};

// As the class is defined in this .cpp file, its moc code is included below it, where the complete
// class is visible.
VRK_TEST_CLASS(TestInfoEf12)
#include "tst_info_ef12.moc"
