// The logic I/O sheet's parse: line reduction, the bit strings of input
// actions, output events and patterns, the care merge, the rows each module
// type keeps, the state-machine titles, and values that are not hex.
#include "tests/support/registry.h"

#include "printsheet/io_sheet.h"

using namespace printsheet;

namespace {

QStringList file_of(const QString& types, const QStringList& data) {
    return QStringList{QStringLiteral(";; ID:\"A\"  COM1:9600,n,8,1  Model 1200+ v1.32  ") +
                       types} +
           data;
}

// The three cells of an action row, joined by "|".
QString action(const IoSheet& s, int channel, int row) {
    const int r = (channel - 1) * kActionRows + row;
    return s.ia_value[3 * r] + u'|' + s.ia_value[3 * r + 1] + u'|' + s.ia_value[3 * r + 2];
}
bool action_shown(const IoSheet& s, int channel, int row) {
    return s.ia_shown[(channel - 1) * kActionRows + row];
}
QString event_row(const IoSheet& s, int channel, int row) {
    const int r = (channel - 1) * kEventRows + row;
    return s.oe_value[2 * r] + u'|' + s.oe_value[2 * r + 1];
}
QString pattern(const IoSheet& s, int p) {
    return s.sp_value[3 * p] + u'|' + s.sp_value[3 * p + 1] + u'|' + s.sp_value[3 * p + 2];
}

} // namespace

class TestIoSheet : public QObject {
    Q_OBJECT
private slots:
    void line_reduction() {
        struct {
            const char* line;
            const char* command;
        } cases[] = {
            {"IA1A\t5000\t\t;; Input Actions", "IA1A5000"},
            {"SPA\t4000", "SPA4000"},
            {"SS\t2000\t\t;; System Settings", "SS2000"},
            {"#IA1A\t5000", ""},
            {";; ID:\"A\"", ""},
            // Trailing blanks go as well as TABs.
            {"IA1A\t5000 \t ", "IA1A5000"},
            {"IA1A\t5000;x", "IA1A5000"},
            // The command's characters are filtered, the value is not.
            {"I\xA7"
             "A1A\t50 00",
             "IA1A50 00"},
            {"FS1\t10000\t\t;; Full scale", "FS110000"},
            {"SP`\t1234", "SP`1234"},
            {"", ""},
        };
        for (const auto& c : cases)
            QCOMPARE(config_line_command(QString::fromLatin1(c.line)),
                     QString::fromLatin1(c.command));
    }

    void input_actions_and_output_events() {
        const IoSheet s = parse_io_sheet(
            file_of("ACUA,DCSB,UDCA", {"IA1A\t5000\t\t;; Input Actions", "OE2C\t0041", "IA3K\t4003",
                                       "IA2J\tFFFF", "OE1J\t0FFF"}),
            8);
        QCOMPARE(action(s, 1, 0), QStringLiteral("1-1-|------|------"));
        QCOMPARE(s.ia_title[0], QStringLiteral("Tare "));
        QCOMPARE(event_row(s, 2, 2), QStringLiteral("1-----|1-----"));
        QCOMPARE(s.oe_title[kEventRows + 2], QStringLiteral("In Limit "));
        QCOMPARE(s.oe_title[kEventRows + 3], QStringLiteral("NOT In Limit "));
        // A counter's "Reset Counter" row, all four digits without a comment.
        QCOMPARE(action(s, 3, 10), QStringLiteral("--1-|11----|------"));
        QCOMPARE(s.ia_title[2 * kActionRows + 10], QStringLiteral("Reset Counter "));
        QCOMPARE(action(s, 2, 9), QStringLiteral("1111|111111|111111"));
        // The event's input bits are not shown.
        QCOMPARE(event_row(s, 1, 9), QStringLiteral("111111|111111"));
        // Only written rows show; hidden ones keep their places.
        QVERIFY(action_shown(s, 1, 0) && !action_shown(s, 1, 1));
        QVERIFY(s.oe_shown[kEventRows + 2] && !s.oe_shown[kEventRows + 1]);
        QVERIFY(action_shown(s, 3, 10));
    }

    void rows_each_type_keeps() {
        QStringList lines;
        for (int c = 1; c <= 3; ++c)
            for (char row = 'A'; row <= 'L'; ++row) {
                lines << QStringLiteral("IA%1%2\t8000").arg(c).arg(QLatin1Char(row));
                lines << QStringLiteral("OE%1%2\t0001").arg(c).arg(QLatin1Char(row));
            }
        struct {
            const char* types;
            int rows[3];
        } cases[] = {
            {"CALC,UDCA,NONE", {8, 11, 0}},
            {"ACUA,DCSB,CTUA", {10, 10, 10}},
        };
        for (const auto& c : cases) {
            const IoSheet s = parse_io_sheet(file_of(c.types, lines), 8);
            for (int ch = 1; ch <= 3; ++ch) {
                for (int r = 0; r < kActionRows; ++r)
                    QVERIFY2(
                        action_shown(s, ch, r) == (r < c.rows[ch - 1]),
                        qPrintable(QStringLiteral("%1 ch%2 row %3").arg(c.types).arg(ch).arg(r)));
                const bool events = c.rows[ch - 1] > 0;
                for (int r = 0; r < kEventRows; ++r)
                    QVERIFY(s.oe_shown[(ch - 1) * kEventRows + r] == events);
            }
        }
        // Without a header line the types are empty: ten action rows each.
        const IoSheet t = parse_io_sheet(lines, 8);
        QVERIFY(action_shown(t, 1, 9) && !action_shown(t, 1, 10));
    }

    void patterns_and_their_care_words() {
        const IoSheet s = parse_io_sheet(
            file_of("ACUA,ACUA,ACUA",
                    {"SPA\t1001", "SPB\t1003", "SPC\t0801", "SPD\t0FC0",
                     // Pattern 2: a care word with no value word before it.
                     "SPF\tF0C1",
                     // Pattern 8: "]" is its value word, the grave accent its NOT OUT word.
                     "SP`\t0002", "SP]\tFFFF", "SPa\t0001"}),
            8);
        QCOMPARE(pattern(s, 0), QStringLiteral("1---|10----|------"));
        QCOMPARE(s.spo_value[0] + u'|' + s.spo_value[1], QStringLiteral("1-----|-----1"));
        QCOMPARE(s.spo_value[2] + u'|' + s.spo_value[3], QStringLiteral("------|111111"));
        QCOMPARE(pattern(s, 1), QStringLiteral("1111|1-----|11----"));
        QCOMPARE(s.spo_value[4 * 7 + 2] + u'|' + s.spo_value[4 * 7 + 3],
                 QStringLiteral("-1----|------"));
        QCOMPARE(pattern(s, 7), QStringLiteral("1111|111111|111111"));
        QCOMPARE(s.spo_value[4 * 7], QString());
        // Patterns always show, written or not.
        QCOMPARE(pattern(s, 4), QStringLiteral("||"));
        QCOMPARE(s.sp_title[0], QStringLiteral("Pattern 1 "));
        QCOMPARE(s.spo_title[0], QStringLiteral("Pattern 1 OUT "));
        QCOMPARE(s.spo_title[15], QStringLiteral("NOT Pattern 8 OUT "));
    }

    void the_state_machine_retitles_the_output_rows() {
        const IoSheet on = parse_io_sheet({"SS\t2000\t\t;; System Settings"}, 8);
        QCOMPARE(on.spo_title[0], QStringLiteral("State 1 OUT "));
        QCOMPARE(on.spo_title[1], QStringLiteral("NOT State 1 OUT "));
        QCOMPARE(on.spo_title[14], QStringLiteral("State 8 OUT "));
        QCOMPARE(on.sp_title[0], QStringLiteral("Pattern 1 "));
        const IoSheet off = parse_io_sheet({"SS\t2000", "SS\tDFFF"}, 8);
        QCOMPARE(off.spo_title[0], QStringLiteral("Pattern 1 OUT "));
        QCOMPARE(off.spo_title[1], QStringLiteral("NOT Pattern 1 OUT "));
    }

    void a_file_without_logic_io() {
        const IoSheet s = parse_io_sheet(file_of("ACUA,ACUA,ACUA", {"FS1\t100", "SS\t0400"}), 8);
        for (bool shown : s.ia_shown)
            QVERIFY(!shown);
        for (bool shown : s.oe_shown)
            QVERIFY(!shown);
        for (const QString& v : s.sp_value)
            QVERIFY(v.isEmpty());
        QCOMPARE(s.sp_title.size(), size_t(8));
        // Without a model named, there are no patterns and their words go nowhere.
        const IoSheet none = parse_io_sheet({"SPA\t1234"}, 0);
        QVERIFY(none.sp_title.empty() && none.spo_value.empty());
    }

    void comments_lines_the_sheet_has_no_place_for_and_bad_hex() {
        const IoSheet s = parse_io_sheet(
            file_of("ACUA,ACUA,ACUA",
                    {"IA1A\t50#00", "#IA1B\t1000", "IA1C\tXYZ", "OE1D\t", "IA4A\t1000",
                     "IA0A\t1000", "OE1K\t0001", "IA1@\t0001", "SPb\t0001", "SP\t0001", "SPA\tG",
                     "SPB\t0001", "SPE\t0001", "SPF\tnope"}),
            8);
        // A "#" ends the line's data: "50" is left.
        QCOMPARE(action(s, 1, 0), QStringLiteral("----|----1-|1-----"));
        QVERIFY(!action_shown(s, 1, 1));
        QCOMPARE(action(s, 1, 2), QStringLiteral("?|?|?"));
        QCOMPARE(event_row(s, 1, 3), QStringLiteral("?|?"));
        QVERIFY(s.oe_shown[3]);
        // An unreadable value word stays unreadable under its care word.
        QCOMPARE(pattern(s, 0), QStringLiteral("?|?|?"));
        QCOMPARE(pattern(s, 1), QStringLiteral("?|?|?"));
        for (int r = 0; r < kIoChannels * kEventRows; ++r)
            QVERIFY(r == 3 || !s.oe_shown[r]);
        int shown = 0;
        for (bool b : s.ia_shown)
            shown += b;
        QCOMPARE(shown, 2);
    }
};

VRK_TEST_CLASS(TestIoSheet)
#include "tst_io_sheet.moc"
