/*
 * Turns the lines of a configuration listing into the titles, values and visibility flags of a
 * printed sheet. parse_configuration feeds the lines in order to one Parser, which fills a
 * ConfigSheet begun by blank_sheet, and finish then derives headers, row counts and hidden cells.
 * The order of the lines matters: the ";; ID:" line names the channel types that decide which
 * channel commands count and which rows they fill, and a CK line uses the full scale kept from an
 * earlier FS line. A hex word that cannot be read prints as the unreadable mark and does not stop
 * the parse.
 */
#include "printsheet/config_sheet.h"

#include "common/numz.h"
#include "common/tolz_text.h"
#include "link/zorp_words.h"
#include "printsheet/sheet_hex.h"
#include "printsheet/sheet_texts.h"
#include "words/analog.h"
#include "words/calc.h"
#include "words/cf.h"
#include "words/chn.h"
#include "words/io.h"
#include "words/ss.h"

#include <cmath>
#include <optional>

namespace printsheet {

namespace {

// Indexed by the channel row constants, so a title can move only together with its row number.
// "RESET Key" stands twice because the key's effect on the tare and on the counter are separate
// rows.
const char* const kChannelTitles[kChannelRows] = {
    "Filter",   "Lo Limit",   "Lo Hysteresis", "Lo Latch",    "Hi Limit", "Hi Hysteresis",
    "Hi Latch", "Limit Mode", "Limit Type",    "Limit Alarm", "Units",    "Display Resolution",
    "TARE Key", "RESET Key",  "Max/Min Type",  "RESET Key"};

// Indexed by the system row constants. The empty title is a row without a label, which
// blank_sheet() leaves empty instead of adding the blank of titled().
const char* const kSystemTitles[kSystemRows] = {"Contrast",
                                                "Backlight",
                                                "Check Limits",
                                                "Do Max/Mins",
                                                "Power Up",
                                                "Power Up View",
                                                "Power Up CHAN",
                                                "Power Up Type",
                                                "State Machine",
                                                "Serial Line End == LF",
                                                "CH used for ANA1",
                                                "CH used for ANA2",
                                                "",
                                                "Baud Rate",
                                                "Data Parity/Bits",
                                                "Unit ID"};

// The type text of an absent channel: line() skips its commands and finish() hides its values.
const QString kNone = QStringLiteral("NONE");
const QString kUnreadableText = QString::fromLatin1(kUnreadable);

QString titled(const char* label) {
    return QString::fromLatin1(label) + u' ';
}

// The text from a 1-based position on, without surrounding blanks and TABs.
QString value_from(const QString& line, int position) {
    // A line that ends before the position gives an empty text, since mid() past the end is empty.
    return line.mid(position - 1).trimmed();
}

// Removes blanks only, such as those left in front of a cut-off comment. A trailing TAB stops the
// loop and is trimmed later by value_from().
QString without_trailing_blanks(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.left(n);
}

// A field of a hex word as the text of its list; "?" when the word is unreadable.
QString field_text(const std::optional<Long>& word, Long mask, const QStringList& list) {
    if (!word) return kUnreadableText;
    return texts::of(list, static_cast<int>(numz::get_bit_field(*word, mask)));
}

QString bit_text(const std::optional<Long>& word, Long mask, const QStringList& list) {
    if (!word) return kUnreadableText;
    // A mask of several bits counts as set when one of them is. A list without the item gives an
    // empty text.
    return list.value((*word & mask) ? 1 : 0);
}

// Holds the sheet while it is built, and each channel's full scale between its FS and CK lines.
// Call line() for each line in order, then finish() once; a new listing needs a new Parser.
class Parser {
public:
    Parser() : s(blank_sheet()) {
        s.version = QStringLiteral("Printzorplus Version ") + tolz::version_text();
    }

    // Sends one line to the handler of its two-letter command. For "LL1 5.0 ;; note" the comment
    // is cut off, the command is "LL", the channel is 1 and the value, from position 5 on, is
    // "5.0".
    void line(const QString& raw) {
        // The header must be read from the raw line, because it starts with ";;" itself and the
        // cut below leaves nothing of it. The empty rest then matches no command.
        if (raw.left(6) == QLatin1String(";; ID:")) header(raw);
        QString t = raw;
        const qsizetype comment = t.indexOf(QLatin1String(";;"));
        if (comment >= 0) t.truncate(comment);
        t = without_trailing_blanks(t);
        const QString cmd = t.left(2);
        // A line too short for a channel digit gives 0, which the range check below rejects, as it
        // does characters below "1".
        const int channel = t.size() >= 3 ? t[2].unicode() - u'0' : 0;
        if (is_channel_command(cmd)) {
            // The range check must stand first, since it guards the index into the types.
            if (channel >= 1 && channel <= kChannels && s.type[channel - 1] != kNone)
                channel_line(cmd, channel, t);
            return;
        }
        system_line(cmd, t);
    }

    // Runs after the last line because it needs the final channel types and, for amplifiers, the
    // calibration type text that a CF line stored.
    ConfigSheet finish() {
        bool any_counter = false;
        for (int n = 1; n <= kChannels; ++n) {
            const QString& type = s.type[n - 1];
            s.cal_count[n - 1] = visible_cal_rows(n);
            s.cal_header[n - 1] =
                QStringLiteral("Channel ") + QString::number(n) + QStringLiteral(" - ") + type;
            if (type == kNone)
                for (int r = 0; r < kChannelRows; ++r)
                    s.chn_value_shown[ConfigSheet::chn_index(r, n)] = false;
            if (type == QLatin1String("UDCA")) any_counter = true;
        }
        // One UDCA channel is enough to show the title; key_options() hides the cell of the other
        // channel types.
        s.chn_title_shown[kCounterResetRow] = any_counter;
        return s;
    }

private:
    // The commands that carry a channel digit in their third character. The others go to
    // system_line(), which ignores those it does not know.
    static bool is_channel_command(const QString& cmd) {
        static const QStringList codes = {"FL", "LL", "LH", "HL", "HH", "UN", "LC",
                                          "CK", "FS", "CF", "CC", "@B", "IA", "OE"};
        return codes.contains(cmd);
    }

    // The first three letters of a type choose its calibration rows. The full name is compared
    // only where a single type differs, as with UDCA or CALC.
    QString prefix(int channel) const { return s.type[channel - 1].left(3); }
    // These three types share one row layout: calibration type in row 0, full scale in row 1 and
    // the constants A to F in rows 2 to 7.
    bool is_amplifier(int channel) const {
        const QString p = prefix(channel);
        return p == QLatin1String("ACU") || p == QLatin1String("DCV") || p == QLatin1String("DCS");
    }

    void header(const QString& line) {
        s.sys_value[kUnitIdRow] = line.mid(7, 1);
        const qsizetype length = line.size();
        // The types are counted from the end of the line: three names of four characters with one
        // separator between them make 14, so they start 14, 9 and 4 characters before the end. The
        // line must therefore end right after the third name.
        if (length >= 14) {
            s.type[0] = line.mid(length - 14, 4);
            s.type[1] = line.mid(length - 9, 4);
            s.type[2] = line.mid(length - 4, 4);
        }
        // Text such as "COM1:9600,N,8,1" gives the baud rate "9600" and the parity and bits "N,8",
        // the three characters after the first comma. Without a comma the rest of the line is
        // taken as the baud rate.
        const qsizetype com = line.indexOf(QLatin1String("COM"));
        if (com >= 0) {
            const qsizetype colon = line.indexOf(u':', com);
            if (colon >= 0) {
                const qsizetype comma = line.indexOf(u',', colon);
                s.sys_value[kBaudRow] =
                    comma < 0 ? line.mid(colon + 1) : line.mid(colon + 1, comma - colon - 1);
                s.sys_value[kParityBitsRow] = comma < 0 ? QString() : line.mid(comma + 1, 3);
            }
        }
        const qsizetype model = line.indexOf(QLatin1String("Model"));
        if (model >= 0) {
            // The identity reply ends where two blanks set the channel types off.
            QString identity = line.mid(model);
            const qsizetype end = identity.indexOf(QLatin1String("  "));
            if (end >= 0) identity.truncate(end);
            s.version += QStringLiteral("\n") + identity.trimmed();
            s.names_model = true;
        }
    }

    void cell(int row, int channel, const QString& text) {
        s.chn_value[ConfigSheet::chn_index(row, channel)] = text;
    }
    void show_cell(int row, int channel, bool shown) {
        s.chn_value_shown[ConfigSheet::chn_index(row, channel)] = shown;
    }
    // Writes label and value together, so a row that no command fills has neither. The label
    // depends on the channel's type, unlike the fixed titles of the channel rows.
    void cal_row(int channel, int row, const QString& label, const QString& value) {
        s.cal_title[ConfigSheet::cal_index(channel, row)] = label + u' ';
        s.cal_value[ConfigSheet::cal_index(channel, row)] = value;
    }

    // Values start at position 5, after the command, the channel digit and a separator. CC, IA and
    // OE have one more character before the separator, so theirs start at position 6.
    void channel_line(const QString& cmd, int n, const QString& t) {
        const QString value = value_from(t, 5);
        if (cmd == QLatin1String("FL")) {
            // Channel 3 shows no filter: its cell is hidden and the value is not read.
            if (n == 3) {
                show_cell(kFilterRow, n, false);
                return;
            }
            const auto v = hex_value(value);
            cell(kFilterRow, n,
                 v ? filter_text(s.type[n - 1], static_cast<int>(*v)) : kUnreadableText);
        } else if (cmd == QLatin1String("LL")) {
            cell(kLoLimitRow, n, value);
        } else if (cmd == QLatin1String("LH")) {
            cell(kLoHysteresisRow, n, value);
        } else if (cmd == QLatin1String("HL")) {
            cell(kHiLimitRow, n, value);
        } else if (cmd == QLatin1String("HH")) {
            cell(kHiHysteresisRow, n, value);
        } else if (cmd == QLatin1String("UN")) {
            cell(kUnitsRow, n, value);
        } else if (cmd == QLatin1String("LC")) {
            limit_options(n, hex_value(value));
        } else if (cmd == QLatin1String("CK")) {
            key_options(n, hex_value(value));
        } else if (cmd == QLatin1String("FS")) {
            full_scale_line(n, value);
        } else if (cmd == QLatin1String("CF")) {
            calibration_flags(n, hex_value(value));
        } else if (cmd == QLatin1String("CC")) {
            // "CC1B 2.5" has the constant's letter at position 4 and its value from position 6:
            // letter index 1, value "2.5", which on an amplifier goes to row 3.
            constant_line(n, letter_to_index(t.mid(3, 1)), value_from(t, 6));
        } else if (cmd == QLatin1String("@B")) {
            // Row 4 belongs to the RPN string on CALC channels only; on other types the same row
            // holds something else, such as a constant.
            if (s.type[n - 1] != QLatin1String("CALC")) return;
            cal_row(n, 4, QStringLiteral("RPN String"),
                    hexstr_text(value).value_or(kUnreadableText));
        } else if (cmd == QLatin1String("IA") || cmd == QLatin1String("OE")) {
            const auto v = hex_value(value_from(t, 6));
            // The flag starts true and is only ever cleared while parsing, so one non-zero IA, OE
            // or SP value settles it. An unreadable value leaves it as it is.
            if (v && *v != 0) s.no_logic_io = false;
        }
    }

    // These commands have no channel digit, so their values start at position 4; SP has one more
    // character and starts at 5.
    void system_line(const QString& cmd, const QString& t) {
        if (cmd == QLatin1String("CT")) {
            const auto v = hex_value(value_from(t, 4));
            s.sys_value[kContrastRow] = v ? QString::number(*v) : kUnreadableText;
        } else if (cmd == QLatin1String("SS")) {
            system_settings(hex_value(value_from(t, 4)));
        } else if (cmd == QLatin1String("A1") || cmd == QLatin1String("A2")) {
            const int row = cmd == QLatin1String("A1") ? kAna1Row : kAna2Row;
            s.sys_value[row] = field_text(hex_value(value_from(t, 4)),
                                          words::analog::kDrivingChannel, texts::channel());
        } else if (cmd == QLatin1String("SP")) {
            const auto v = hex_value(value_from(t, 5));
            if (v && *v != 0) s.no_logic_io = false;
        }
    }

    // All five cells come from the one LC word, so an unreadable word marks all of them.
    void limit_options(int n, const std::optional<Long>& lc) {
        using namespace words::chn;
        cell(kLoLatchRow, n, bit_text(lc, kLcLatchLow, texts::off_on()));
        cell(kHiLatchRow, n, bit_text(lc, kLcLatchHigh, texts::off_on()));
        cell(kLimitModeRow, n, bit_text(lc, kLcAbsolute, texts::limit_mode()));
        cell(kLimitTypeRow, n, field_text(lc, kLcLimitData, texts::limit_type()));
        cell(kLimitAlarmRow, n, bit_text(lc, kLcNoFlash, texts::limit_alarm()));
    }

    void key_options(int n, const std::optional<Long>& ck) {
        using namespace words::chn;
        cell(kResolutionRow, n, resolution_text(n, ck));
        cell(kTareKeyRow, n, bit_text(ck, kCkNoTare, texts::tare_key()));
        cell(kResetKeyRow, n, bit_text(ck, kCkResetKeepsTare, texts::reset_key_tare()));
        cell(kMaxMinTypeRow, n, bit_text(ck, kCkMaxMinRaw, texts::max_min_type()));
        cell(kCounterResetRow, n, bit_text(ck, kCkResetCounter, texts::reset_key_count()));
        // The type decides which cells make sense: a CALC channel shows no Max/Min type, and only
        // UDCA shows the counter reset.
        if (s.type[n - 1] == QLatin1String("CALC")) show_cell(kMaxMinTypeRow, n, false);
        show_cell(kCounterResetRow, n, s.type[n - 1] == QLatin1String("UDCA"));
    }

    // The step of the resolution index (CK bits 4-7) on the channel's full
    // scale; index 8 is the technicians' "None" (a millionth of full scale).
    QString resolution_text(int n, const std::optional<Long>& ck) const {
        // The step needs both the CK word and the full scale; if either is unreadable, so is the
        // resolution. The FS line has to come before the CK line, because the text is worked out
        // here and not again in finish().
        if (!ck || !full_scale_readable_[n - 1]) return kUnreadableText;
        const int steps = words::chn::unpack_ck(*ck).resolution;
        // An index above the last known one is printed as an unnamed setting and never reaches
        // resolution_step().
        if (steps > words::chn::kResolutionNoneIndex) return texts::unnamed(steps);
        return plain_decimal(
            modelzorp::resolution_step(full_scale_[n - 1], static_cast<Integer>(steps), 5));
    }

    void full_scale_line(int n, const QString& value) {
        const auto fs = tolz::to_double_dot(value);
        full_scale_readable_[n - 1] = fs.has_value();
        // The trip through Single affects only the resolution step; the sheet prints the text of
        // the line itself.
        full_scale_[n - 1] = fs ? static_cast<double>(static_cast<Single>(*fs)) : 0;
        const QString p = prefix(n);
        const QString label = QStringLiteral("Full Scale");
        // The row depends on what else the type prints: row 0 is taken by the calibration type on
        // amplifiers and DCI. Other types get no row here, but their scale is still kept for the
        // resolution.
        if (is_amplifier(n) || p == QLatin1String("DCI"))
            cal_row(n, 1, label, value);
        else if (p == QLatin1String("LVD"))
            cal_row(n, 2, label, value);
        else if (p == QLatin1String("CTU") || p == QLatin1String("UDC") ||
                 p == QLatin1String("CAL"))
            cal_row(n, 0, label, value);
    }

    // The meaning of the CF word depends on the channel type, so the header must have been read
    // first. On CTU channels its rows 7 to 10 follow the full scale in row 0 and the six constants
    // in rows 1 to 6.
    void calibration_flags(int n, const std::optional<Long>& cf) {
        const QString p = prefix(n);
        if (is_amplifier(n) || p == QLatin1String("DCI")) {
            cal_row(n, 0, QStringLiteral("Type of CAL"),
                    field_text(cf, words::cf::kCalTypeMask, texts::calibration_type(p)));
        } else if (p == QLatin1String("CTU")) {
            cal_row(n, 7, QStringLiteral("Input Type"),
                    field_text(cf, words::ctu::kInputType, texts::input_type()));
            cal_row(n, 8, QStringLiteral("Polarity"),
                    bit_text(cf, words::ctu::kInverted, texts::polarity()));
            cal_row(n, 9, QStringLiteral("Input Filter"),
                    bit_text(cf, words::ctu::kFiltered, texts::input_filter()));
            cal_row(n, 10, QStringLiteral("Lowest Frequency"),
                    bit_text(cf, words::ctu::kLowestFine, texts::lowest_frequency()));
        } else if (p == QLatin1String("UDC")) {
            counter_flags(n, cf);
        } else if (p == QLatin1String("CAL")) {
            cal_row(n, kCalculationRow, QStringLiteral("Calculation"),
                    field_text(cf, words::calc::kFormulaMask, formula_texts()));
        }
    }

    void counter_flags(int n, const std::optional<Long>& cf) {
        using namespace words::udc;
        cal_row(n, 3, QStringLiteral("Count Mode"),
                field_text(cf, field_mask(kCountMode), texts::count_mode()));
        // Row 4 serves two fields: the count edge in event mode, otherwise the direction. An
        // unreadable word takes the direction branch and shows the unreadable mark there.
        const bool events = cf && numz::get_bit_field(*cf, field_mask(kCountMode)) == kEventMode;
        if (events)
            cal_row(n, 4, QStringLiteral("Count Edge"),
                    field_text(cf, field_mask(kCountEdge), texts::count_edge()));
        else
            cal_row(n, 4, QStringLiteral("+ Direction"),
                    field_text(cf, field_mask(kDirection), texts::direction()));
        cal_row(n, 5, QStringLiteral("ResetArm Sig"),
                field_text(cf, field_mask(kResetArm), texts::reset_arm()));
        cal_row(n, 6, QStringLiteral("Reset Signal"),
                field_text(cf, field_mask(kResetSignal), texts::reset_signal()));
        cal_row(n, 7, QStringLiteral("Reset Mode"),
                field_text(cf, field_mask(kResetPosition), texts::reset_mode()));
    }

    // The position in the list is the formula code, which is how field_text() finds the caption.
    static QStringList formula_texts() {
        QStringList out;
        for (int code = 0; code < words::calc::kFormulaCount; ++code)
            out << words::calc::formula_caption(code);
        return out;
    }

    void constant_line(int n, int letter, const QString& value) {
        // Keeps the index within the six letters A to F before it selects a label. A missing
        // letter arrives as -1 and is dropped here.
        if (letter < 0 || letter > 5) return;
        // On a calculation channel D to F are dropped, because D would land in row 4, which holds
        // the RPN string.
        const QString p = prefix(n);
        if (is_amplifier(n))
            cal_row(n, 2 + letter, texts::amplifier_constants()[letter], value);
        else if (p == QLatin1String("DCI"))
            cal_row(n, 2 + letter, texts::current_constants()[letter], value);
        else if (p == QLatin1String("CTU"))
            cal_row(n, 1 + letter, texts::frequency_transducers()[letter], value);
        else if (p == QLatin1String("CAL") && letter < kCalcConstants)
            cal_row(n, 1 + letter, QStringLiteral("Constant ") + QChar(u'A' + letter), value);
    }

    // Gives a number of rows, not a last index: CTU prints rows 0 to 10, so 11. An unlisted type
    // prints none.
    int visible_cal_rows(int n) const {
        const QString p = prefix(n);
        // The choice rests on the wording of the calibration type stored in row 0, so rewording
        // that list changes the count. Without a CF line the text is empty and the count is 10.
        if (is_amplifier(n))
            return s.cal_value[ConfigSheet::cal_index(n, 0)].contains(QLatin1String("Positive"))
                       ? 8
                       : 10;
        if (p == QLatin1String("LVD")) return 6;
        if (p == QLatin1String("DCI")) return 10;
        if (p == QLatin1String("CTU")) return 11;
        if (p == QLatin1String("UDC")) return 12;
        if (p == QLatin1String("CAL")) return kCalculationRow + 1;
        return 0;
    }

    void system_settings(const std::optional<Long>& ss) {
        using namespace words::ss;
        auto& v = s.sys_value;
        v[kBacklightRow] = bit_text(ss, kBacklight, texts::off_on());
        v[kCheckLimitsRow] = bit_text(ss, kLimitsUnderIo, texts::io_control());
        v[kDoMaxMinsRow] = bit_text(ss, kMaxMinUnderIo, texts::io_control());
        v[kPowerUpRow] = bit_text(ss, kTestModeAtPowerUp, texts::power_up());
        v[kPowerUpViewRow] = field_text(ss, kPowerUpView, texts::power_up_view());
        v[kPowerUpChanRow] = field_text(ss, kPowerUpChannel, texts::channel());
        v[kPowerUpTypeRow] = field_text(ss, kPowerUpData, texts::power_up_type());
        v[kStateMachineRow] = bit_text(ss, kStateMachine, texts::off_on());
        v[kLineEndRow] = bit_text(ss, kLineEndLf, texts::off_on());
    }

    // A calculation channel has the constants A to C; its formula's name
    // stands in the row after its RPN string.
    static constexpr int kCalcConstants = 3;
    static constexpr int kCalculationRow = 5;

    ConfigSheet s;
    std::array<double, kChannels> full_scale_{};
    // Starts true with a scale of 0, so a channel without an FS line counts as having a readable
    // zero. It needs one entry for each channel; one left out would start as false.
    std::array<bool, kChannels> full_scale_readable_{true, true, true};
};

} // namespace

// The line end row is filled from the SS word all the same; it is only kept off the printed sheet.
bool system_row_shown(int row) {
    return row != kLineEndRow && row != kSpacerRow;
}

ConfigSheet blank_sheet() {
    ConfigSheet s;
    for (int r = 0; r < kChannelRows; ++r)
        s.chn_title[r] = titled(kChannelTitles[r]);
    for (int r = 0; r < kSystemRows; ++r)
        s.sys_title[r] = kSystemTitles[r][0] ? titled(kSystemTitles[r]) : QString();
    // Comes with the titles because it also turns on the visibility flags, which a new sheet needs
    // set.
    clear_values(s);
    return s;
}

// Empties the values and calibration labels and shows all cells again, so nothing hidden for an
// earlier listing stays hidden. Version, channel types, calibration headers and row counts are
// left as they are.
void clear_values(ConfigSheet& s) {
    s.no_logic_io = true;
    for (QString& v : s.sys_value)
        v.clear();
    for (QString& v : s.chn_value)
        v.clear();
    for (QString& v : s.cal_title)
        v.clear();
    for (QString& v : s.cal_value)
        v.clear();
    s.chn_value_shown.fill(true);
    s.chn_title_shown.fill(true);
}

ConfigSheet parse_configuration(const QStringList& lines) {
    Parser p;
    for (const QString& line : lines)
        p.line(line);
    return p.finish();
}

QString filter_text(const QString& full_type, int setting) {
    // Setting 0 has no computed corner frequency: its text depends on the full type name, not on
    // the three-letter prefix.
    if (setting == 0) {
        if (full_type == QLatin1String("CTUA")) return QStringLiteral("NONE");
        if (full_type == QLatin1String("DCSB")) return QStringLiteral("1000 Hz");
        return QStringLiteral("200 Hz");
    }
    // Only settings 1 to 15 reach the corner frequency; a large hex value that turned negative in
    // the conversion to int is caught here too.
    if (setting < 0 || setting > 15) return texts::unnamed(setting);
    Integer decimals = 2;
    return tolz::format_fixed(numz::nice_step(words::chn::filter_corner_hz(setting)), 6, decimals,
                              false, QStringLiteral(" ")) +
           QStringLiteral(" Hz");
}

// "A" gives 0 and "F" gives 5. An empty text gives -1, and other characters give numbers outside 0
// to 25, so the caller must check the range.
int letter_to_index(const QString& text) {
    if (text.isEmpty()) return -1;
    return text[0].unicode() - u'A';
}

QString plain_decimal(double value) {
    // Zero, infinities and NaN have no finite logarithm to convert to int below, so they print as
    // "0".
    if (value == 0 || !std::isfinite(value)) return QStringLiteral("0");
    // 15 significant digits, then no trailing zeros.
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // For 0.05 the magnitude is -2, so 16 decimals are written and trimmed to "0.05". The clamp
    // keeps values from 1e15 up at no decimals and very small ones at 40.
    const int decimals = std::clamp(14 - magnitude, 0, 40);
    QString t = QString::number(value, 'f', decimals);
    // Without a decimal point the zeros belong to the number: 1e14 is written with no decimals and
    // would shrink to "1".
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    return t;
}

} // namespace printsheet
