// The configuration sheet's parse: the header line, the channel grid's bit
// fields, the filter and resolution cells, the calibration blocks of every
// module type, logic I/O in use, and files the sheet cannot read.
#include "tests/support/registry.h"

#include "common/tolz_text.h"
#include "printsheet/config_sheet.h"

#include <QRandomGenerator>

using namespace printsheet;

namespace {

// Ends in two blanks so that type codes can be appended directly. The parser is expected to take
// the baud rate 38400, the parity and data bits "n,8" without the stop bit, and the identity
// "Model 1200+ v1.32" without the blanks around it.
const QString kHeader = QStringLiteral(";; ID:\"A\"  COM12:38400,n,8,1  Model 1200+ v1.32  ");

// A header line for three type codes, then the given data lines.
QStringList file_of(const QString& types, const QStringList& data) {
    // The header comes second here, while header_line() passes it as the only line, so the parser
    // has to find it in either place.
    return QStringList{QStringLiteral(";; Zor Series configuration file Version 1.0.0"),
                       kHeader + types, QStringLiteral(";;")} +
           data;
}

// Channels count from 1 in these helpers, whereas arrays such as type and cal_header are indexed
// from 0.
QString chn(const ConfigSheet& s, int row, int channel) {
    return s.chn_value[ConfigSheet::chn_index(row, channel)];
}
bool chn_shown(const ConfigSheet& s, int row, int channel) {
    return s.chn_value_shown[ConfigSheet::chn_index(row, channel)];
}
// The calibration helpers take the channel first and the row second, the reverse of chn() and
// chn_shown(). Both are plain ints, so a swapped call would still compile.
QString cal_title(const ConfigSheet& s, int channel, int row) {
    return s.cal_title[ConfigSheet::cal_index(channel, row)];
}
QString cal(const ConfigSheet& s, int channel, int row) {
    return s.cal_value[ConfigSheet::cal_index(channel, row)];
}

} // namespace

// Each test builds a small file as a list of lines, parses it and compares single cells of the
// resulting sheet. Values, titles and shown flags are separate arrays, so a cell can hold a value
// and still be hidden.
class TestConfigSheet : public QObject {
    Q_OBJECT
private slots:
    void header_line() {
        struct Case {
            QString line;
            QString unit, baud, parity;
            QString identity; // the version label's second line; "" for none
        } cases[] = {
            {kHeader + "DCSB,ACUA,CALC", "A", "38400", "n,8", "Model 1200+ v1.32"},
            {";; ID:\"B\"  Zor 1200 v1.1  UDCA,NONE,DCSB", "B", "", "", ""},
            {";; ID:\"C\"  COM3:9600", "C", "9600", "", ""},
            // Too short for the type codes' places.
            {";; ID:\"D\"", "D", "", "", ""},
            // The identity ends at the line's end when no types follow it.
            {";; ID:\"E\"  COM1:115200,e,7,1  Model 99 v2", "E", "115200", "e,7", "Model 99 v2"},
        };
        for (const Case& c : cases) {
            const ConfigSheet s = parse_configuration({c.line});
            QCOMPARE(s.sys_value[kUnitIdRow], c.unit);
            QCOMPARE(s.sys_value[kBaudRow], c.baud);
            QCOMPARE(s.sys_value[kParityBitsRow], c.parity);
            // The type codes are the last 14 characters: three codes of four with a separator at
            // positions 4 and 9. They are taken by place, not by meaning, so the line for unit C,
            // which has no codes, yields "COM3" as its second type and "9600" as its third. The
            // nine characters of the line for unit D are too few, and its types stay empty.
            if (c.line.size() >= 14) {
                const QString t = c.line.right(14);
                QCOMPARE(s.type[0], t.left(4));
                QCOMPARE(s.type[1], t.mid(5, 4));
                QCOMPARE(s.type[2], t.mid(10, 4));
            } else {
                QCOMPARE(s.type[0], QString());
            }
            // The program's own version is asked for at run time, so this check survives a version
            // change. The identity from the file, if there is one, follows on a second line.
            const QString version = QStringLiteral("Printzorplus Version ") + tolz::version_text();
            QCOMPARE(s.version, c.identity.isEmpty() ? version : version + "\n" + c.identity);
            QCOMPARE(s.names_model, !c.identity.isEmpty());
            for (int n = 1; n <= 3; ++n)
                QCOMPARE(s.cal_header[n - 1],
                         QStringLiteral("Channel %1 - %2").arg(n).arg(s.type[n - 1]));
        }
    }

    void a_file_without_header_fills_the_grid_but_no_block() {
        const ConfigSheet s = parse_configuration(
            {"FS1\t10000\t\t;; Full scale", "HL2\t55.5", "CF1\t01000000", "CC1A\t3"});
        QCOMPARE(s.cal_header[0], QStringLiteral("Channel 1 - "));
        // A type that is unknown because the header is missing does not block the column. Only the
        // explicit code "NONE" does that, as cells_that_only_some_types_show() checks.
        QCOMPARE(chn(s, kHiLimitRow, 2), QStringLiteral("55.5"));
        // The block layout depends on the type, so without one even the FS1, CF1 and CC1A lines
        // give no rows.
        QCOMPARE(s.cal_count, (std::array<int, 3>{0, 0, 0}));
        QCOMPARE(s.version, QStringLiteral("Printzorplus Version ") + tolz::version_text());
        QVERIFY(!s.names_model);
    }

    // LC and CK values are hex digits that pack several cells. In LC, the upper digits 4, 5 and b
    // give Held, "? (5)" and Spread; the low digits 7 (0111) and A (1010) share one bit, and the
    // one latch or mode cell they agree on is Hi Latch. The CK values 0A and 05 are bitwise
    // opposites in the low digit, so each of the four cells is seen with both its texts. The b8
    // line also shows that lower-case hex is accepted.
    void channel_grid_bit_fields() {
        struct Case {
            const char* line;
            int channel;
            std::vector<std::pair<int, const char*>> cells;
        } cases[] = {
            {"LC1\t47",
             1,
             {{kLoLatchRow, "On"},
              {kHiLatchRow, "On"},
              {kLimitModeRow, "Absolute"},
              {kLimitTypeRow, "Held"},
              {kLimitAlarmRow, "Flash"}}},
            {"LC2\t5A",
             2,
             {{kLoLatchRow, "Off"},
              {kHiLatchRow, "On"},
              {kLimitModeRow, "Signed"},
              {kLimitTypeRow, "? (5)"},
              {kLimitAlarmRow, "None"}}},
            {"LC3\tb8",
             3,
             {{kLoLatchRow, "Off"}, {kLimitTypeRow, "Spread"}, {kLimitAlarmRow, "None"}}},
            {"CK1\t0A",
             1,
             {{kTareKeyRow, "Tare"},
              {kResetKeyRow, "Don't Clr Tare"},
              {kMaxMinTypeRow, "Filtered"},
              {kCounterResetRow, "Reset Counter"}}},
            {"CK2\t05",
             2,
             {{kTareKeyRow, "Doesn't Tare"},
              {kResetKeyRow, "Clear Tare"},
              {kMaxMinTypeRow, "Raw"},
              {kCounterResetRow, "Don't Reset Cntr"}}},
            {"UN1\tk N", 1, {{kUnitsRow, "k N"}}},
            {"LL2\t-12.5\t\t;; Lo Limit", 2, {{kLoLimitRow, "-12.5"}}},
            {"LH3\t 2 ", 3, {{kLoHysteresisRow, "2"}}},
            {"HH1\t3", 1, {{kHiHysteresisRow, "3"}}},
            {"FL1\t04", 1, {{kFilterRow, " 10.00 Hz"}}},
            {"FL2\t00", 2, {{kFilterRow, "NONE"}}},
        };
        for (const Case& c : cases) {
            // None of the three types is "NONE", so every column accepts its lines. Text after a
            // second tab is a remark, and outer blanks are trimmed while the one inside "k N"
            // stays.
            const ConfigSheet s = parse_configuration(file_of("UDCA,CTUA,CALC", {c.line}));
            for (const auto& [row, text] : c.cells)
                QVERIFY2(chn(s, row, c.channel) == QLatin1String(text),
                         qPrintable(QStringLiteral("%1 row %2: %3")
                                        .arg(c.line)
                                        .arg(row)
                                        .arg(chn(s, row, c.channel))));
        }
        // A channel command of another channel, or of no channel, changes nothing.
        for (const char* line : {"LC4\t47", "LC0\t47", "LC\t47", "LCA\t47", "CC1G\t5"}) {
            const ConfigSheet s = parse_configuration(file_of("UDCA,CTUA,CALC", {line}));
            // All cells are searched, not just those of one channel, because a wrongly computed
            // index could land in another channel's column.
            for (const QString& v : s.chn_value)
                QVERIFY2(v.isEmpty(), line);
            for (const QString& v : s.cal_value)
                QVERIFY2(v.isEmpty(), line);
        }
    }

    void cells_that_only_some_types_show() {
        // Max/Min Type hides for a calculation channel; the counter's RESET
        // Key shows only for a "UDCA" channel, and its row title only when
        // some channel is one.
        const ConfigSheet s = parse_configuration(
            file_of("UDCA,CALC,ACUA", {"CK1\t08", "CK2\t04", "CK3\t00", "FL3\t03"}));
        QVERIFY(chn_shown(s, kMaxMinTypeRow, 1));
        QVERIFY(!chn_shown(s, kMaxMinTypeRow, 2));
        QVERIFY(chn_shown(s, kCounterResetRow, 1));
        QVERIFY(!chn_shown(s, kCounterResetRow, 2));
        QVERIFY(!chn_shown(s, kCounterResetRow, 3));
        QVERIFY(s.chn_title_shown[kCounterResetRow]);
        // An "FL" line of channel 3 hides its cell.
        QVERIFY(!chn_shown(s, kFilterRow, 3));
        // Channels 1 and 3 both have a filter cell by type here; channel 1 has no FL line and
        // keeps its cell visible, so it is the line that does the hiding.
        QVERIFY(chn_shown(s, kFilterRow, 1));

        const ConfigSheet t = parse_configuration(file_of("ACUA,CALC,NONE", {"CK1\t08"}));
        QVERIFY(!t.chn_title_shown[kCounterResetRow]);
        QVERIFY(!chn_shown(t, kCounterResetRow, 1));
        // An empty slot's column is hidden whole, and its lines change nothing.
        for (int r = 0; r < kChannelRows; ++r)
            QVERIFY(!chn_shown(t, r, 3));
        QCOMPARE(t.cal_header[2], QStringLiteral("Channel 3 - NONE"));
        QCOMPARE(t.cal_count[2], 0);
        // One line for the grid and one for the calibration block, since an empty slot has to
        // ignore both kinds.
        const ConfigSheet u = parse_configuration(file_of("ACUA,CALC,NONE", {"HL3\t5", "FS3\t9"}));
        QCOMPARE(chn(u, kHiLimitRow, 3), QString());
        QCOMPARE(cal(u, 3, 0), QString());
    }

    // Setting 0 depends on the whole type code: DCSB gives 1000 Hz but DCSA 200 Hz, and an empty
    // type also gives 200 Hz. The numbers from 1 to 15 are padded to six characters, hence the
    // leading blanks. Setting 15 is still a known one although two decimals show it as 0.00; 16
    // and negative settings give "?" with the number.
    void filter_text_table() {
        struct {
            const char* type;
            int setting;
            const char* text;
        } cases[] = {
            {"CTUA", 0, "NONE"},      {"DCSB", 0, "1000 Hz"},    {"UDCA", 0, "200 Hz"},
            {"DCSA", 0, "200 Hz"},    {"", 0, "200 Hz"},         {"ACUA", 1, "100.00 Hz"},
            {"ACUA", 2, " 50.00 Hz"}, {"CTUA", 4, " 10.00 Hz"},  {"DCSB", 8, "  0.50 Hz"},
            {"ACUA", 9, "  0.20 Hz"}, {"ACUA", 13, "  0.02 Hz"}, {"ACUA", 15, "  0.00 Hz"},
            {"ACUA", 16, "? (16)"},   {"ACUA", 255, "? (255)"},  {"ACUA", -1, "? (-1)"},
        };
        for (const auto& c : cases)
            QCOMPARE(filter_text(c.type, c.setting), QString::fromLatin1(c.text));
    }

    // The upper digit of CK moves the step along a 1-2-5 series that starts near a 100000th of
    // full scale. For 10000 that start is 0.1, so digit 1 gives 0.2, digit 2 gives 0.5 and digit 3
    // gives 1. For 2500 the start would be 0.025 and is shown as 0.02; the low digit F has no
    // effect. Digit 8 leaves the series: 10000 / 1000000 = 0.01.
    void display_resolution() {
        struct {
            QStringList lines;
            const char* text;
        } cases[] = {
            {{"FS1\t10000", "CK1\t00"}, "0.1"},
            {{"FS1\t10000", "CK1\t10"}, "0.2"},
            {{"FS1\t10000", "CK1\t20"}, "0.5"},
            {{"FS1\t10000", "CK1\t30"}, "1"},
            {{"FS1\t10000", "CK1\t60"}, "10"},
            {{"FS1\t10000", "CK1\t70"}, "20"},
            // The technicians' "None": a millionth of full scale.
            {{"FS1\t10000", "CK1\t80"}, "0.01"},
            {{"FS1\t10000", "CK1\t90"}, "? (9)"},
            {{"FS1\t2500", "CK1\t0F"}, "0.02"},
            {{"FS1\t0.75", "CK1\t20"}, "0.00005"},
            // Without a full scale before it: 0, whose step is 0.000001.
            {{"CK1\t30"}, "0.000001"},
            {{"CK1\t30", "FS1\t10000"}, "0.000001"},
            {{"FS1\tlots", "CK1\t30"}, "?"},
            {{"FS1\t10000", "CK1\tXY"}, "?"},
        };
        // The order of lines matters: the cell is worked out when the CK line is read, with the
        // full scale known by then. An FS line that comes later does not correct it. A full scale
        // that is no number, or a CK value that is not hex, gives "?".
        for (const auto& c : cases) {
            const ConfigSheet s = parse_configuration(file_of("ACUA,ACUA,ACUA", c.lines));
            QCOMPARE(chn(s, kResolutionRow, 1), QString::fromLatin1(c.text));
        }
        // Small values must not turn into exponent form, and the binary rounding error of 0.1 +
        // 0.2 must not reach the sheet.
        QCOMPARE(plain_decimal(0.000001), QStringLiteral("0.000001"));
        QCOMPARE(plain_decimal(0.1 + 0.2), QStringLiteral("0.3"));
        QCOMPARE(plain_decimal(123456), QStringLiteral("123456"));
    }

    // The values are hex, so CT 64 reads as 100. The analog outputs count channels from 0: 02 is
    // Channel 3, and 03 is already out of range.
    void system_column() {
        const ConfigSheet s = parse_configuration(file_of(
            "ACUA,ACUA,ACUA", {"SS\t2D4B\t\t;; System Settings", "CT\t64", "A1\t02", "A2\t03"}));
        struct {
            int row;
            const char* text;
        } rows[] = {
            {kContrastRow, "100"},
            {kBacklightRow, "On"},
            {kCheckLimitsRow, "Use I/O Control"},
            {kDoMaxMinsRow, "Always in Test"},
            {kPowerUpRow, "In Test Mode"},
            {kPowerUpViewRow, "Limit Status"},
            {kPowerUpChanRow, "Channel 2"},
            {kPowerUpTypeRow, "Min Data"},
            {kStateMachineRow, "On"},
            {kLineEndRow, "Off"},
            {kAna1Row, "Channel 3"},
            {kAna2Row, "? (3)"},
        };
        for (const auto& r : rows)
            QCOMPARE(s.sys_value[r.row], QString::fromLatin1(r.text));
        QCOMPARE(s.sys_title[kPowerUpChanRow], QStringLiteral("Power Up CHAN "));
        // The line end cell is filled by the parser, as the table above checks, yet its row is not
        // for display. A value in sys_value therefore does not mean that the row is shown.
        QVERIFY(!system_row_shown(kLineEndRow) && !system_row_shown(kSpacerRow));
        // The power-up type is the top three bits of the low byte: E0 is 1110 0000, which gives 7
        // and has no name, while 4B above is 0100 1011 and gives 2, Min Data. There is no header
        // here, so the system column does not need one.
        const ConfigSheet t = parse_configuration({"SS\t00E0", "CT\t00"});
        QCOMPARE(t.sys_value[kPowerUpTypeRow], QStringLiteral("? (7)"));
        QCOMPARE(t.sys_value[kContrastRow], QStringLiteral("0"));
    }

    // The type code picks the rows, and the CF value fills in choices or even changes the layout.
    // For ACUA the first byte 01 gives an 8-row block, while 00 and the unknown 04 give 10 rows.
    // The same byte can differ by type: 05 is "mV/V Positive" for DCSB but "mA Positive" for DCIA.
    // The DCVA case 00FFFFFF shows that the other bytes do not affect the type of calibration. CC
    // lines go to rows by letter, starting at row 2 for ACUA but row 1 for CTUA and CALC.
    void calibration_blocks_by_type() {
        struct Case {
            const char* type;
            QStringList lines; // of channel 1
            int count;
            std::vector<std::tuple<int, const char*, const char*>> rows;
        } cases[] = {
            {"ACUA",
             {"FS1\t5000", "CF1\t01000000", "CC1A\t0", "CC1F\t-16384"},
             8,
             {{0, "Type of CAL ", "Shunt Positive"},
              {1, "Full Scale ", "5000"},
              {2, "Zero Value ", "0"},
              {7, "A/Dspan @ -Ratio ", "-16384"}}},
            {"ACUA", {"CF1\t00000000"}, 10, {{0, "Type of CAL ", "Shunt Pos/Neg"}}},
            {"ACUA", {"CF1\t04000000"}, 10, {{0, "Type of CAL ", "? (4)"}}},
            {"DCVA", {"CF1\t03000000"}, 8, {{0, "Type of CAL ", "Load Positive"}}},
            {"DCVA", {"CF1\t00FFFFFF"}, 10, {{0, "Type of CAL ", "Remote Pos/Neg"}}},
            {"DCSB",
             {"CF1\t05000000", "CC1C\t0.5"},
             8,
             {{0, "Type of CAL ", "mV/V Positive"}, {4, "+ Ratio ", "0.5"}}},
            {"DCSA", {"CF1\t06000000"}, 10, {{0, "Type of CAL ", "? (6)"}}},
            {"DCIA",
             {"CF1\t05000000", "FS1\t20", "CC1B\t123", "CC1D\t4567"},
             10,
             {{0, "Type of CAL ", "mA Positive"},
              {1, "Full Scale ", "20"},
              {3, "A/D @ Zero ", "123"},
              {5, "A/Dspan @ +FS ", "4567"}}},
            {"DCIA", {"CF1\t00000000"}, 10, {{0, "Type of CAL ", ""}}},
            {"LVDA", {"FS1\t2", "CF1\t01000000", "CC1A\t7"}, 6, {{2, "Full Scale ", "2"}}},
            {"CTUA",
             {"FS1\t1000", "CC1A\t10", "CC1F\t3", "CF1\t06000300"},
             11,
             {{0, "Full Scale ", "1000"},
              {1, "Xdcr0 Freq. ", "10"},
              {6, "Xdcr2 Value ", "3"},
              {7, "Input Type ", "20mVp-p"},
              {8, "Polarity ", "Inverted"},
              {9, "Input Filter ", "Filtered Input"},
              {10, "Lowest Frequency ", "1% of Full Scale"}}},
            {"CTUA",
             {"CF1\t0100FF00"},
             11,
             {{7, "Input Type ", "? (255)"},
              {8, "Polarity ", "Not-Inverted"},
              {9, "Input Filter ", "Non-Filtered Input"},
              {10, "Lowest Frequency ", "0.01% of Full Scale"}}},
            {"UDCA",
             {"FS1\t99999", "CF1\t04670000", "CC1A\t5"},
             12,
             {{0, "Full Scale ", "99999"},
              {1, "", ""},
              {2, "", ""},
              {3, "Count Mode ", "Event (Signal A)"},
              {4, "Count Edge ", "Falling Edge"},
              {5, "ResetArm Sig ", "TTL High arms"},
              {6, "Reset Signal ", "Ignored"},
              {7, "Reset Mode ", "/A AND B"},
              {8, "", ""}}},
            {"UDCA",
             {"CF1\t0FF90000"},
             12,
             {{3, "Count Mode ", "2x (Quadrature)"},
              {4, "+ Direction ", "A leads B"},
              {5, "ResetArm Sig ", "? (3)"},
              {6, "Reset Signal ", "? (3)"},
              {7, "Reset Mode ", "? (15)"}}},
            {"CALC",
             {"FS1\t100", "CF1\t1A000000", "CC1A\t1.5", "CC1B\t2", "CC1C\t3", "CC1D\t4", "CC1E\t5",
              "@B1\t31322A20000000000000000000000000000000"},
             6,
             {{0, "Full Scale ", "100"},
              {1, "Constant A ", "1.5"},
              {3, "Constant C ", "3"},
              {4, "RPN String ", "12*"},
              {5, "Calculation ", "User Defined"}}},
            {"CALC", {"CF1\t0D000000"}, 6, {{5, "Calculation ", "(CH1*CH2)*A"}}},
            {"CALC", {"CF1\t7F000000"}, 6, {{5, "Calculation ", "? (127)"}}},
            // Only a "CALC" channel has an RPN string.
            {"CALX", {"@B1\t3100"}, 6, {{4, "", ""}}},
            {"NONE", {"FS1\t1", "CF1\t0"}, 0, {{0, "", ""}}},
            {"XYZA", {"FS1\t1", "CF1\t0"}, 0, {{0, "", ""}}},
        };
        // For CTUA, the first bytes 06 and 01 are opposite in their low three bits, so polarity,
        // filter and lowest frequency each appear with both texts; the third byte is the input
        // type, FF giving "? (255)". For UDCA, the title of row 4 follows the count mode: "Count
        // Edge" for events, "+ Direction" for quadrature. Rows 1, 2 and 8 of that block are blank
        // but still counted.
        for (const Case& c : cases) {
            // The other two slots are empty, so only channel 1 can supply rows.
            const QString types = QString::fromLatin1(c.type) + ",NONE,NONE";
            const ConfigSheet s = parse_configuration(file_of(types, c.lines));
            QVERIFY2(s.cal_count[0] == c.count,
                     qPrintable(QStringLiteral("%1: %2").arg(c.type).arg(s.cal_count[0])));
            // In the first CALC case, 31, 32 and 2A are the character codes of "12*", and the
            // blank and zero bytes after them are dropped. CC1E comes after CF1 there, yet row 5
            // must still read "User Defined". CALX has the same six rows as CALC, but its RPN row
            // stays blank.
            for (const auto& [row, title, value] : c.rows) {
                const QString at = QStringLiteral("%1 row %2").arg(c.type).arg(row);
                // Titles are compared with their trailing blank, which is part of the stored text.
                QVERIFY2(cal_title(s, 1, row) == QLatin1String(title),
                         qPrintable(at + ": " + cal_title(s, 1, row)));
                QVERIFY2(cal(s, 1, row) == QLatin1String(value),
                         qPrintable(at + ": " + cal(s, 1, row)));
            }
        }
    }

    // One set bit anywhere counts as use, from 0001 up to 8000, while rows made only of zeros do
    // not. Channel 3 is "NONE" here, so IA3A is ignored, as is IA4A, which names a channel that
    // does not exist.
    void logic_io_in_use() {
        struct {
            QStringList lines;
            bool in_use;
        } cases[] = {
            {{"IA1A\t0000"}, false},
            {{"IA1A\t0001\t\t;; Input Actions"}, true},
            {{"OE2J\t8000"}, true},
            {{"SPA\t0000", "SP`\t0000"}, false},
            {{"SPA\t0001"}, true},
            {{"SP`\t1000"}, true},
            // An empty slot's rows do not count, nor rows the sheet cannot read.
            {{"IA3A\t0001"}, false},
            {{"IA1A\tXYZW", "SPA\t"}, false},
            {{"IA4A\t0001"}, false},
        };
        for (const auto& c : cases) {
            const ConfigSheet s = parse_configuration(file_of("ACUA,DCSB,NONE", c.lines));
            // The sheet stores the opposite of what the table states, hence the negation.
            QVERIFY2(s.no_logic_io == !c.in_use, qPrintable(c.lines.join(u'|')));
        }
    }

    void files_the_sheet_cannot_read_still_give_a_sheet() {
        // Bad hex: the cell shows "?" and the next line still counts.
        const ConfigSheet bad = parse_configuration(file_of(
            "ACUA,UDCA,CTUA", {"SS\tXYZ", "CT\t", "A1\t0G", "LC1\t1G", "CK1\t", "FL1\tzz",
                               "CF1\t123456789", "CF2\tQ", "CF3\t-1", "@B1\t41", "HL1\t7"}));
        // A single bad character spoils the whole value: 0G and 1G are not read as 0 and 1. A
        // value that feeds several cells, such as SS, puts "?" in each one checked here.
        QCOMPARE(bad.sys_value[kBacklightRow], QStringLiteral("?"));
        QCOMPARE(bad.sys_value[kPowerUpTypeRow], QStringLiteral("?"));
        QCOMPARE(bad.sys_value[kContrastRow], QStringLiteral("?"));
        QCOMPARE(bad.sys_value[kAna1Row], QStringLiteral("?"));
        QCOMPARE(chn(bad, kLimitTypeRow, 1), QStringLiteral("?"));
        QCOMPARE(chn(bad, kTareKeyRow, 1), QStringLiteral("?"));
        QCOMPARE(chn(bad, kResolutionRow, 1), QStringLiteral("?"));
        QCOMPARE(chn(bad, kFilterRow, 1), QStringLiteral("?"));
        // Nine hex digits do not fit in 32 bits, so this is treated as unreadable rather than cut
        // short. The minus sign in CF3 is refused as well.
        QCOMPARE(cal(bad, 1, 0), QStringLiteral("?"));
        QCOMPARE(cal(bad, 2, 3), QStringLiteral("?"));
        // With an unreadable CF the title falls back to "+ Direction", so the row still has a
        // label beside its "?".
        QCOMPARE(cal_title(bad, 2, 4), QStringLiteral("+ Direction "));
        QCOMPARE(cal(bad, 3, 7), QStringLiteral("?"));
        QCOMPARE(chn(bad, kHiLimitRow, 1), QStringLiteral("7"));
        // The blocks keep their rows although no CF value could be read; ACUA then gets its longer
        // form of 10.
        QCOMPARE(bad.cal_count, (std::array<int, 3>{10, 12, 11}));

        // An empty file: a sheet with no types and no values.
        const ConfigSheet empty = parse_configuration({});
        for (const QString& v : empty.chn_value)
            QVERIFY(v.isEmpty());
        // The flag must come out true when no line has been seen at all, not only after rows of
        // zeros.
        QVERIFY(empty.no_logic_io);
        QCOMPARE(empty.cal_header[1], QStringLiteral("Channel 2 - "));

        // Garbage: random bytes, random lines that look nearly right.
        QRandomGenerator rng(27);
        const QString alphabet =
            QStringLiteral(";;#\t ABCDEFGHIJKLMNOPQRSTUVWXYZ@`0123456789ID:\"");
        for (int round = 0; round < 200; ++round) {
            QStringList lines;
            for (int l = 0; l < 40; ++l) {
                QString line;
                // Lengths run from 0 to 29, so empty lines and lines shorter than the header's 14
                // characters of type codes turn up too.
                const int len = static_cast<int>(rng.bounded(30));
                for (int k = 0; k < len; ++k)
                    line += round % 2 ? QChar(static_cast<char16_t>(rng.bounded(256)))
                                      : alphabet[static_cast<int>(rng.bounded(alphabet.size()))];
                // Rounds divisible by 4 are even, so this prefix goes only before text from the
                // alphabet, which gives a header that starts correctly and then goes wrong.
                if (l == 0 && round % 4 == 0) line.prepend(QStringLiteral(";; ID:"));
                lines << line;
            }
            const ConfigSheet s = parse_configuration(lines);
            // Twelve is the largest block in the table of calibration_blocks_by_type(), that of
            // UDCA. Beyond this range check, the loop demands only that parsing any input comes to
            // an end with a sheet.
            for (int n = 0; n < 3; ++n)
                QVERIFY(s.cal_count[n] >= 0 && s.cal_count[n] <= 12);
        }
    }

    void clearing_keeps_the_calibration_layout() {
        ConfigSheet s = parse_configuration(
            file_of("CTUA,NONE,CALC", {"FS1\t5", "HL1\t4", "SS\t0400", "IA1A\t0001", "CC3A\t2"}));
        // These two checks set the starting point: logic I/O is in use and channel 2 is hidden, so
        // the opposite results below must come from clear_values().
        QVERIFY(!s.no_logic_io);
        QVERIFY(!chn_shown(s, kHiLimitRow, 2));
        clear_values(s);
        QVERIFY(s.no_logic_io);
        QCOMPARE(chn(s, kHiLimitRow, 1), QString());
        QCOMPARE(s.sys_value[kBacklightRow], QString());
        QCOMPARE(cal(s, 1, 0), QString());
        // Row 1 of a CALC block is titled "Constant A " after a parse, so clearing removes row
        // titles as well as values.
        QCOMPARE(cal_title(s, 3, 1), QString());
        // Clearing also forgets which cells the types had hidden, so the column of the empty slot
        // becomes visible again.
        QVERIFY(chn_shown(s, kHiLimitRow, 2));
        // The blocks keep their rows and headers until the next parse.
        QCOMPARE(s.cal_count, (std::array<int, 3>{11, 0, 6}));
        QCOMPARE(s.cal_header[0], QStringLiteral("Channel 1 - CTUA"));
        // Titles of the system column are fixed labels and stay, unlike the calibration titles,
        // which depend on the parsed types.
        QCOMPARE(s.sys_title[kBacklightRow], QStringLiteral("Backlight "));
    }
};

// The moc output included below holds the meta-object code that Q_OBJECT requires; a class defined
// in a .cpp file needs that include to link.
VRK_TEST_CLASS(TestConfigSheet)
#include "tst_config_sheet.moc"
