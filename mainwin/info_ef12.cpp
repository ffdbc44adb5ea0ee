/*
 * Builds a fixed-pitch report by asking a reply source one command after another and placing the
 * replies in a grid of three columns. build_report goes through the columns from left to right: a
 * channel's section on top, then an analog output's section or, in the last column, the system
 * settings. The section functions ask and place through ReportGrid, which holds the current line
 * and column and appends to the end of a line, so the order of calls decides where a cell lands.
 * text() joins the lines at the end.
 */
#include "mainwin/info_ef12.h"

#include "common/numz.h"
#include "common/tolz_text.h"
#include "link/hexstr.h"
#include "link/modelzorp.h"

#include <cmath>
#include <optional>

namespace info_ef12 {
namespace {

// Label, colon and piece make one cell: 20 + 1 + 21 = 42, ReportGrid::kCellWidth. Change one of
// them without the others and the cells of the next column no longer line up.
constexpr int kLabelWidth = 20;
constexpr int kPieceWidth = 21;
constexpr int kPieceChars = 16;
constexpr int kHexValueWidth = 10;
const QString kBlank = QStringLiteral(" ");
const QString kContinuation = QStringLiteral("    ");
const QString kCrLf = QStringLiteral("\r\n");
// The report's queries wait 0.2 s (or the link's floor, when longer).
constexpr double kQueryTimeoutS = 0.2;

namespace hex = hexstr;

// Infinity and NaN count as no number here, so they stay out of the asymmetry sums.
std::optional<double> number(const QString& reply) {
    const auto v = tolz::to_double_dot(reply);
    if (v && std::isfinite(*v)) return v;
    return std::nullopt;
}

// A percentage as the asymmetry lines show it: left-aligned in 10, then "%".
QString percent_text(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return QString();
    Integer decimals = 5;
    return tolz::format_fixed(*value, -10, decimals, false, kBlank) + u'%';
}

// ((top - mid) / (bottom - mid) + 1) x 100: how far the two halves of a
// DAC's range differ. Nothing when a point is not a number or the lower half
// is empty.
std::optional<double> dac_asymmetry(std::optional<double> bottom, std::optional<double> mid,
                                    std::optional<double> top) {
    if (!bottom || !mid || !top || *bottom - *mid == 0) return std::nullopt;
    // Around mid the two halves have opposite signs, so an even DAC gives -1 + 1 = 0. Points -10,
    // 0 and 10.1 give 10.1 / -10 + 1 = -0.01, which is -1 percent.
    return ((*top - *mid) / (*bottom - *mid) + 1) * 100;
}

QString digit_text(int n) {
    return QString::number(n);
}

// ---- Sections ------------------------------------------------------------------------------

struct FamilyLine {
    const char* code;
    const char* label;
};

void add_lines(ReportGrid& g, std::initializer_list<FamilyLine> lines, int channel) {
    for (const FamilyLine& l : lines)
        g.add_info_query(QString::fromLatin1(l.label), QString::fromLatin1(l.code), channel);
}

// Shows load and A/D span for the positive side, then for the negative one, and the gain asymmetry
// worked out from these four replies. mv_per_v changes the load labels, not the commands or the
// arithmetic.
void add_amplifier_loads(ReportGrid& g, int channel, bool mv_per_v) {
    std::optional<double> load[2], span[2];
    const char* const signs[2] = {"+", "-"};
    const char* const load_codes[2] = {"CCC", "CCE"};
    const char* const span_codes[2] = {"CCD", "CCF"};
    for (int i = 0; i < 2; ++i) {
        const QString s = QString::fromLatin1(signs[i]);
        const QString label = mv_per_v ? QStringLiteral("mV/V @ ") + s + QStringLiteral("FS")
                                       : QStringLiteral("Load") + s + QStringLiteral(" / FS");
        load[i] = number(g.add_info_query(label, QString::fromLatin1(load_codes[i]), channel));
        span[i] = number(g.add_info_query(QStringLiteral("A/D Span ") + s,
                                          QString::fromLatin1(span_codes[i]), channel));
    }
    std::optional<double> asymmetry;
    if (load[0] && load[1] && span[0] && span[1]) {
        // r is the negative side's span per load over the positive side's. Loads 2 and -2 with
        // spans 1000 and -990 give r = (-990 x 2) / (-2 x 1000) = 0.99, an asymmetry of 1 percent.
        const double r = numz::safe_divide(*span[1] * *load[0], *load[1] * *span[0], 0);
        asymmetry = (1 - r) * 100;
    }
    g.add_info_field(QStringLiteral("Gain-Asymmetry"), percent_text(asymmetry), 0);
}

// The first three letters of the type pick the lines, so longer type names share a family and an
// unlisted type adds nothing. Codes change meaning between families: CCC is a load for DCV but a
// constant for CAL.
void add_family_lines(ReportGrid& g, const QString& type, int channel,
                      std::optional<Long> cal_flags, const QString& cal_info) {
    const QString family = type.left(3);
    if (family == QLatin1String("DCV") || family == QLatin1String("DCS") ||
        family == QLatin1String("ACU")) {
        add_lines(g,
                  {{"GNA", "Curr Gain"},
                   {"GNB", "Null C"},
                   {"GNC", "0 Adj Gain"},
                   {"GND", "Previous Gain"},
                   {"GMA", "d(A/D) / Gain"},
                   {"GMB", "A/D @ 0 Gain"},
                   {"GMC", "Prev Offset"},
                   {"CCA", "Zero / FS"},
                   {"CCB", "A/D Zero"}},
                  channel);
        // Bit 26 (bit 2 of the top byte) of the calibration flags: a strain
        // gage calibrated in mV/V.
        const bool mv_per_v =
            family == QLatin1String("DCS") && cal_flags && (*cal_flags & (Long(1) << 26)) != 0;
        add_amplifier_loads(g, channel, mv_per_v);
    } else if (family == QLatin1String("DCI")) {
        add_lines(g,
                  {{"GNA", "Curr Gain"},
                   {"GNB", "Null C"},
                   {"GNC", "0 Adj Gain"},
                   {"GMA", "d(A/D) / Gain"},
                   {"GMB", "A/D @ 0 Gain"},
                   {"GMC", "Prev CZ Offset"},
                   {"CCA", "mA @ Zero"},
                   {"CCB", "A/D @ Zero"},
                   {"CCC", "mA @ +FS"},
                   {"CCD", "+FS A/D Span"},
                   {"CCE", "mA @ -FS"},
                   {"CCF", "-FS A/D Span"}},
                  channel);
    } else if (family == QLatin1String("CTU")) {
        add_lines(g,
                  {{"CCA", "Zero Value"},
                   {"CCB", "CZ Offset"},
                   {"CCC", "Xdcr Value"},
                   {"CCD", "Xdcr Frequency"}},
                  channel);
    } else if (family == QLatin1String("UDC")) {
        add_lines(g,
                  {{"CCA", "Zero Value"},
                   {"CCB", "CZ Offset"},
                   {"CCC", "Xdcr Value"},
                   {"CCD", "Xdcr Pulses"}},
                  channel);
    } else if (family == QLatin1String("CAL")) {
        // The formula is the calibration text, hex-coded; text that does not
        // decode shows as it came.
        const auto formula = hex::parse_hex_text(cal_info, false);
        QString rpn = formula.value_or(cal_info);
        // Trailing blanks of a long formula would otherwise spill into continuation lines that
        // show nothing but the label.
        while (rpn.endsWith(u' '))
            rpn.chop(1);
        g.add_info_field(QStringLiteral("RPN String:@B3"), rpn, 0);
        add_lines(g, {{"CCA", "Const A"}, {"CCB", "Const B"}, {"CCC", "Const C"}}, channel);
    }
}

// The type decides which commands follow, and the flags and calibration text must be read before
// the family lines that use them. A type of NONE shows just the type line. A DCV channel whose
// values fit one cell each takes 12 + 14 = 26 lines, within the 30 set aside.
void add_channel_section(ReportGrid& g, int channel) {
    const QString n = digit_text(channel);
    const QString type = g.ask(QStringLiteral("TY") + n);
    g.add_info_field(QStringLiteral("CHANNEL ") + n + QStringLiteral(" TYPE"), type, 0);
    std::optional<Long> cal_flags;
    QString cal_info;
    if (type != QLatin1String("NONE")) {
        add_lines(g,
                  {{"FS", "Full Scale"},
                   {"HL", "Hi Limit"},
                   {"HH", "Hi Hysteresis"},
                   {"LL", "Lo Limit"},
                   {"LH", "Lo Hysteresis"},
                   {"UN", "Unit"}},
                  channel);
        g.add_info_hex_query(QStringLiteral("LC") + n, QStringLiteral("LC") + n, 2);
        g.add_info_hex_query(QStringLiteral("CK") + n, QStringLiteral("CK") + n, 2);
        if (type != QLatin1String("CALC")) {
            const QString filter = g.ask(QStringLiteral("FL") + n);
            const auto value = hex::parse_hex_long(filter);
            // The value goes in as decimal text because add_info_field turns a whole decimal
            // number into hex: "0A" is read as 10 and shown as 0x0A. An unreadable reply is passed
            // with 0 digits, which leaves it as it came.
            g.add_info_field(QStringLiteral("Filter:FL") + n,
                             value ? QString::number(*value) : filter, value ? 2 : 0);
        }
        const QString flags = g.ask(QStringLiteral("CF") + n);
        cal_flags = hex::parse_hex_long(flags);
        g.add_info_field(QStringLiteral("Cal Flags:CF") + n,
                         cal_flags ? QString::number(*cal_flags) : flags, cal_flags ? 8 : 0);
        cal_info = g.add_info_query(QStringLiteral("Cal-info"), QStringLiteral("@B"), channel);
    }
    // Wider than the test above: a type that merely starts with NON is queried there but gets no
    // family lines.
    if (type.left(3) != QLatin1String("NON"))
        add_family_lines(g, type, channel, cal_flags, cal_info);
}

// The codes get the output's digit from add_info_query: "AUA" on output 2 is asked as "AU2A". The
// mode has to be read before the scaling lines because it decides which labels carry the asterisk.
void add_analog_section(ReportGrid& g, int output) {
    g.add_info_field(QStringLiteral("Analog Output"),
                     QStringLiteral("ANAOUT ") + digit_text(output), 0);
    g.add_info_query(QStringLiteral("Driving Channel"), QStringLiteral("A"), output);
    const auto mode =
        number(g.add_info_query(QStringLiteral("Volt/mA Mode"), QStringLiteral("AM"), output));
    // The asterisk marks the pair of scaling values the output's mode uses;
    // a mode that reads as no number marks neither.
    const QString volts = mode && *mode == 0 ? QStringLiteral("*") : QString();
    const QString milliamps = mode && *mode != 0 ? QStringLiteral("*") : QString();
    g.add_info_query(volts + QStringLiteral("Volts @  0eng"), QStringLiteral("AUA"), output);
    g.add_info_query(volts + QStringLiteral("Volts @ FSeng"), QStringLiteral("AUB"), output);
    g.add_info_query(milliamps + QStringLiteral("mA @  0eng"), QStringLiteral("AUC"), output);
    g.add_info_query(milliamps + QStringLiteral("mA @ FSeng"), QStringLiteral("AUD"), output);
    std::optional<double> dac[6];
    for (int j = 0; j < 6; ++j) {
        // With sign_of giving -1, 0 and 1, the points are -10, 0 and 10 V for j from 0 to 2, then
        // 4, 12 and 20 mA for j from 3 to 5.
        const int point =
            j < 3 ? int(numz::sign_of(j - 1)) * 10 : int(numz::sign_of(j - 4)) * 8 + 12;
        const QString label = QStringLiteral("DAC @ ") + QString::number(point) +
                              (j < 3 ? QStringLiteral(" V") : QStringLiteral(" mA"));
        dac[j] = number(
            g.add_info_query(label, QStringLiteral("AT") + tolz::index_letter(Integer(j)), output));
    }
    g.add_info_field(QStringLiteral("V-Asymmetry"),
                     percent_text(dac_asymmetry(dac[0], dac[1], dac[2])), 0);
    g.add_info_field(QStringLiteral("mA-Asymmetry"),
                     percent_text(dac_asymmetry(dac[3], dac[4], dac[5])), 0);
}

void add_system_section(ReportGrid& g) {
    g.add_info_field(QStringLiteral("System"), QStringLiteral("Settings"), 0);
    g.add_info_hex_query(QStringLiteral("Settings"), QStringLiteral("SS"), 4);
    g.add_info_hex_query(QStringLiteral("Contrast"), QStringLiteral("CT"), 2);
    g.add_info_hex_query(QStringLiteral("Backlight"), QStringLiteral("BL"), 2);
    g.skip_line();
    // The 32 pattern words, four a line: SP[A-D]:0000:0000:0000:0000. An
    // empty reply shows four blanks, so it cannot pass for a word of zeros.
    for (int first = 0; first < 32; first += 4) {
        // For first = 4 this is "SP[E-H]". The colon put before each word below also keeps the
        // line in the report, since text() drops later lines without one.
        QString line = QStringLiteral("SP[") + tolz::index_letter(Integer(first)) + u'-' +
                       tolz::index_letter(Integer(first + 3)) + u']';
        for (int k = first; k < first + 4; ++k) {
            const QString reply = g.ask(QStringLiteral("SP") + tolz::index_letter(Integer(k)));
            line += u':' + (reply.isEmpty() ? kContinuation
                                            : tolz::pad_text(reply, 4, QStringLiteral("0")));
        }
        g.add_plain_line(line);
    }
}

} // namespace

// ---- The grid ----------------------------------------------------------------------------

ReportGrid::ReportGrid(ReplySource ask) : ask_(std::move(ask)) {
    // Every line starts empty, the first one too, so that its cells stand
    // in the same columns as those of every other line.
    for (int i = 0; i < kLines; ++i)
        lines_ << QString();
}

// The reference points into lines_ and may become invalid when the list next grows, so use it at
// once.
QString& ReportGrid::line_at(int index) {
    // A line past the grid's end holds blank cells for the columns before.
    while (lines_.size() <= index)
        lines_ << QString(column_ * kCellWidth, u' ');
    return lines_[index];
}

// A line knows nothing of columns: a cell lands in column 1 because column 0 has already put 42
// characters on that line.
void ReportGrid::append_cell(const QString& cell) {
    line_at(line_) += cell;
    ++line_;
}

void ReportGrid::add_blank_cell() {
    append_cell(QString(kCellWidth, u' '));
}

// Writes one cell for each piece of the value and repeats the label, so that a labelled
// continuation line also holds a colon and passes the test in text(). The caller gets the value as
// passed, not its hex form, and can still parse it.
QString ReportGrid::add_info_field(const QString& label, const QString& value, Integer hex_digits) {
    const QString label_part =
        label.isEmpty() ? QString() : tolz::pad_text(label, kLabelWidth, kBlank) + u':';
    QString text = value;
    if (hex_digits == 2 || hex_digits == 4 || hex_digits == 8) {
        bool whole = false;
        const qlonglong v = value.trimmed().toLongLong(&whole);
        if (whole)
            text = tolz::pad_text(QStringLiteral("0x") + hexstr::long_to_hex(Long(v), hex_digits),
                                  -kHexValueWidth, kBlank);
    }
    // Runs at least once, so an empty value still gets its cell. A value of 30 characters shows
    // 16, then four blanks and 12, then four blanks and 2; the loop ends when nothing but the four
    // blanks is left.
    do {
        append_cell(label_part + tolz::pad_text(text.left(kPieceChars), -kPieceWidth, kBlank));
        text = kContinuation + text.mid(kPieceChars);
    } while (text != kContinuation);
    return value;
}

QString ReportGrid::add_info_query(const QString& label, const QString& code, Integer digit) {
    const QString command =
        code.left(2) + (digit > 0 ? QString::number(digit) : QString()) + code.mid(2);
    const QString reply = ask(command);
    add_info_field(label + u':' + command, reply, 0);
    return reply;
}

QString ReportGrid::add_info_hex_query(const QString& label, const QString& command,
                                       Integer hex_digits) {
    const QString reply = ask(command);
    const auto value = hex::parse_hex_int16(reply);
    // A reply that is not hex may still read as a whole decimal number, such as one with a sign;
    // passing 0 digits keeps add_info_field from converting it.
    add_info_field(label + u':' + command, value ? QString::number(*value) : reply,
                   value ? hex_digits : Integer(0));
    return reply;
}

void ReportGrid::add_plain_line(const QString& text) {
    line_at(line_) += text;
    ++line_;
}

void ReportGrid::skip_line() {
    line_at(line_);
    ++line_;
}

void ReportGrid::start_column(int column) {
    column_ = column;
    line_ = 0;
}

void ReportGrid::pad_to(int line) {
    while (line_ < line)
        add_blank_cell();
}

void ReportGrid::pad_to_end() {
    pad_to(int(lines_.size()));
}

QString ReportGrid::text() const {
    QString out;
    for (int i = 0; i < lines_.size(); ++i) {
        const QString& l = lines_[i];
        if (i < kChannelLines || l.contains(u':')) out += l + kCrLf;
    }
    return out;
}

// ---- The report ----------------------------------------------------------------------------

QString build_report(const ReplySource& ask) {
    ReportGrid g(ask);
    // The columns must go from left to right, each padded to the grid's end before the next one
    // starts, because cells are placed by appending.
    for (int column = 0; column < 3; ++column) {
        const int channel = column + 1;
        g.start_column(column);
        add_channel_section(g, channel);
        g.pad_to(ReportGrid::kChannelLines);
        g.add_blank_cell();
        if (channel < 3)
            add_analog_section(g, channel);
        else
            add_system_section(g);
        g.pad_to_end();
    }
    return g.text();
}

QString technical_info_text() {
    return build_report(
        [](const QString& command) { return modelzorp::query_text(command, kQueryTimeoutS); });
}

} // namespace info_ef12
