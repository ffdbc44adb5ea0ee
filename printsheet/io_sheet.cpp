/*
 * Turns the lines of a configuration file into the rows and cells of the logic I/O sheet.
 * parse_io_sheet starts one IoParser on a blank sheet, feeds it the lines in file order and takes
 * the result from finish(). Each line is reduced to its command, whose first two letters pick the
 * handler that writes into the shared sheet. Order matters: the ID line sets the module types that
 * later channel rows are checked against, and a pattern's care word works on the cells its value
 * word left.
 */
#include "printsheet/io_sheet.h"

#include "common/tolz_text.h"
#include "link/zorp_words.h"
#include "printsheet/config_sheet.h"
#include "printsheet/sheet_hex.h"
#include "words/io.h"
#include "words/sp.h"
#include "words/ss.h"

#include <optional>

namespace printsheet {

namespace {

const QString kUnreadableText = QString::fromLatin1(kUnreadable);

QString event_title(int event) {
    // The sheet writes the negated events in capitals.
    const QString base = words::io::output_event_base(event);
    // Odd event numbers are the negated ones, so event 3 gets "NOT " before its base text.
    return (event % 2 ? QStringLiteral("NOT ") + base : base) + u' ';
}

QString output_title(bool states, int pattern, bool negated) {
    const QString row = (states ? QStringLiteral("State ") : QStringLiteral("Pattern ")) +
                        QString::number(pattern + 1) + QStringLiteral(" OUT ");
    return negated ? QStringLiteral("NOT ") + row : row;
}

// Rewrites both output titles of each pattern, so it can run again when a settings word changes
// the wording. Pattern index 2 fills titles 4 and 5 with "Pattern 3 OUT " and "NOT Pattern 3 OUT
// ".
void set_output_titles(IoSheet& s, bool states) {
    for (int p = 0; p < s.pattern_count; ++p) {
        s.spo_title[2 * p] = output_title(states, p, false);
        s.spo_title[2 * p + 1] = output_title(states, p, true);
    }
}

QString bits(const std::optional<Long>& word, Long mask) {
    return word ? words::io::bit_string(*word, mask) : kUnreadableText;
}

// A pattern cell after its care word: a bit that is not cared about is "-";
// a cared bit is "1" where the value word set it (or no value word came) and
// "0" where the value word left it clear.
QString with_care(const QString& cell, const std::optional<Long>& care, Long mask) {
    using words::sp::Bit;
    // An unreadable value word or care word makes the whole cell unreadable, not single bits of
    // it.
    if (!care || cell == kUnreadableText) return kUnreadableText;
    const QString cared = words::io::bit_string(*care, mask);
    QString out;
    for (qsizetype j = 0; j < cared.size(); ++j) {
        Bit b = Bit::Ignored;
        // Cared bits "11-" over a value cell "1-1" give "10-". An empty cell, where no value word
        // came, fails the size test and gives "1" for each cared bit.
        if (cared[j] == u'1') b = j < cell.size() && cell[j] == u'-' ? Bit::Zero : Bit::One;
        out += words::sp::bit_char(b);
    }
    return out;
}

class IoParser {
public:
    explicit IoParser(int pattern_count) : s(blank_io_sheet(pattern_count)) {}

    void line(const QString& raw) {
        // After this "#" and ";;" are the same comment mark, so an ID line is found in either form
        // and the command is cut off at either.
        const QString line = tolz::replace_all(raw, QStringLiteral("#"), QStringLiteral(";;"));
        if (line.startsWith(QLatin1String(";; ID:")) && line.size() >= 14) {
            const qsizetype n = line.size();
            // The last 14 characters hold three types of four characters with one separator
            // between them, at offsets 0, 5 and 10 of that tail. The size test above keeps n - 14
            // from going negative.
            type_[0] = line.mid(n - 14, 4);
            type_[1] = line.mid(n - 9, 4);
            type_[2] = line.mid(n - 4, 4);
        }
        const QString cmd = config_line_command(line);
        // The handlers index cmd[2] and read on from position 3, so shorter commands must stop
        // here.
        if (cmd.size() < 4) return;
        const QString code = cmd.left(2);
        if (code == QLatin1String("IA") || code == QLatin1String("OE"))
            channel_row(code == QLatin1String("IA"), cmd);
        else if (code == QLatin1String("SS"))
            system_settings(hex_value(cmd.mid(2).trimmed()));
        else if (code == QLatin1String("SP"))
            pattern_word(cmd);
    }

    IoSheet finish() {
        // A row is hidden when its cells are all still empty. An unreadable word has put its mark
        // there, so that row stays shown.
        for (int r = 0; r < kIoChannels * kActionRows; ++r)
            s.ia_shown[r] = !(s.ia_value[3 * r].isEmpty() && s.ia_value[3 * r + 1].isEmpty() &&
                              s.ia_value[3 * r + 2].isEmpty());
        for (int r = 0; r < kIoChannels * kEventRows; ++r)
            s.oe_shown[r] = !(s.oe_value[2 * r].isEmpty() && s.oe_value[2 * r + 1].isEmpty());
        return s;
    }

private:
    void channel_row(bool action, const QString& cmd) {
        const int channel = cmd[2].unicode() - u'0';
        if (channel < 1 || channel > kIoChannels) return;
        const QString& type = type_[channel - 1];
        if (type == QLatin1String("NONE")) return;
        const int row = letter_to_index(cmd.mid(3, 1));
        const auto word = hex_value(cmd.mid(4).trimmed());
        using namespace words::io;
        if (action) {
            if (row < 0 || row >= input_action_rows(type.left(3))) return;
            // Channel 2 with row index 2 gives r = 11 + 2 = 13, which is cells 39 to 41.
            const int r = (channel - 1) * kActionRows + row;
            s.ia_value[3 * r] = bits(word, kInputs);
            s.ia_value[3 * r + 1] = bits(word, kOutputs);
            s.ia_value[3 * r + 2] = bits(word, kMatrix);
        } else {
            if (row < 0 || row >= kEventRows) return;
            const int r = (channel - 1) * kEventRows + row;
            s.oe_value[2 * r] = bits(word, kOutputs);
            s.oe_value[2 * r + 1] = bits(word, kMatrix);
        }
    }

    void system_settings(const std::optional<Long>& ss) {
        // An unreadable settings word leaves the titles as they are; of several readable ones the
        // last decides.
        if (ss) set_output_titles(s, (*ss & words::ss::kStateMachine) != 0);
    }

    void pattern_word(const QString& cmd) {
        const QChar letter = cmd[2];
        const int p = words::sp::pattern_of_letter(letter) - 1;
        // With a pattern count of 0 each pattern word is dropped here, before the cells are
        // indexed.
        if (p < 0 || p >= s.pattern_count) return;
        const auto word = hex_value(cmd.mid(3).trimmed());
        using namespace words::io;
        QString* cells = &s.sp_value[static_cast<size_t>(3 * p)];
        switch (words::sp::word_of_letter(letter)) {
        case words::sp::kValue:
            cells[0] = bits(word, kInputs);
            cells[1] = bits(word, kOutputs);
            cells[2] = bits(word, kMatrix);
            break;
        case words::sp::kCare:
            cells[0] = with_care(cells[0], word, kInputs);
            cells[1] = with_care(cells[1], word, kOutputs);
            cells[2] = with_care(cells[2], word, kMatrix);
            break;
        case words::sp::kOut:
            s.spo_value[static_cast<size_t>(4 * p)] = bits(word, kOutputs);
            s.spo_value[static_cast<size_t>(4 * p + 1)] = bits(word, kMatrix);
            break;
        case words::sp::kNotOut:
            s.spo_value[static_cast<size_t>(4 * p + 2)] = bits(word, kOutputs);
            s.spo_value[static_cast<size_t>(4 * p + 3)] = bits(word, kMatrix);
            break;
        default:
            break;
        }
    }

    IoSheet s;
    std::array<QString, kIoChannels> type_;
};

} // namespace

IoSheet blank_io_sheet(int pattern_count) {
    IoSheet s;
    for (int c = 0; c < kIoChannels; ++c) {
        for (int a = 0; a < kActionRows; ++a)
            s.ia_title[c * kActionRows + a] = words::io::input_action_name(a) + u' ';
        for (int e = 0; e < kEventRows; ++e)
            s.oe_title[c * kEventRows + e] = event_title(e);
    }
    s.ia_shown.fill(true);
    s.oe_shown.fill(true);
    // A negative count becomes 0 before it is converted to the unsigned sizes below.
    s.pattern_count = std::max(pattern_count, 0);
    const auto n = static_cast<size_t>(s.pattern_count);
    s.sp_title.resize(n);
    s.sp_value.resize(3 * n);
    s.spo_title.resize(2 * n);
    s.spo_value.resize(4 * n);
    for (int p = 0; p < s.pattern_count; ++p)
        s.sp_title[static_cast<size_t>(p)] =
            QStringLiteral("Pattern ") + QString::number(p + 1) + u' ';
    set_output_titles(s, false);
    return s;
}

IoSheet parse_io_sheet(const QStringList& lines, int pattern_count) {
    IoParser p(pattern_count);
    for (const QString& line : lines)
        p.line(line);
    return p.finish();
}

QString config_line_command(const QString& line) {
    // IoParser has already turned "#" into ";;", so this test matters to callers that pass a line
    // unchanged.
    if (line.startsWith(u'#')) return QString();
    QString t = line;
    const qsizetype semicolon = t.indexOf(u';');
    if (semicolon >= 0) t.truncate(semicolon);
    qsizetype n = t.size();
    while (n > 0 && (t[n - 1] == u'\t' || t[n - 1] == u' '))
        --n;
    return modelzorp::filter_command(t.left(n));
}

} // namespace printsheet
