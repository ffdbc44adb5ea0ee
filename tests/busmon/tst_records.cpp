// The bus monitor's records without a window or a line: ID strings to
// records, efficiency names and operands, the stored graph settings, and the
// pure rules of the poll cycle (lamps, graph height, display steps, slots).
#include "tests/support/registry.h"

#include "busmon/dc0_reply.h"
#include "busmon/record_table.h"
#include "common/names.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "platform/bgr.h"
#include "platform/settings_store.h"
#include "tests/busmon/fake_line.h"

#include <QStringList>

using namespace demobuszor_bas;
using bustest::FakeLine;
using bustest::rebuild;
using platform::twips::rgb;

namespace {

// Reads the raw text under the key, past any parsing by the record code. An absent key comes back
// as "<missing>", so a comparison with an expected value also fails when nothing was written.
QString stored(const QString& key) {
    return platform::settings::get(names::kMZorPlus, kSettingsSection, key).value_or("<missing>");
}
// Plants a raw value under the key, so a test can store text that graph_settings_text would not
// produce, such as "1,0,10" with three fields instead of five.
void store(const QString& key, const QString& value) {
    platform::settings::save(names::kMZorPlus, kSettingsSection, key, value);
}

} // namespace

// QTest runs each private slot as a test, apart from init, which it runs before each test and each
// data row. A slot named like another with _data added supplies that test's rows, so the two names
// must change together or the test finds no data.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // The store outlives a single test. Without this, settings planted by one test would be read
    // by the next rebuild, and the test of the first start would not find an empty section.
    void init() { platform::settings::delete_section(names::kMZorPlus, kSettingsSection); }

    // Expected ratios per ID string. With two instruments there is one ratio; from three on each
    // instrument is set against the one before it, and a last ratio sets the final instrument
    // against the first, as D/A for "ABCD". The second column switches efficiency off while the
    // instruments stay.
    void id_strings_to_records_data() {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<bool>("eff");
        QTest::addColumn<QStringList>("effs");
        QTest::newRow("none") << "" << true << QStringList{};
        QTest::newRow("A") << "A" << true << QStringList{};
        QTest::newRow("AB") << "AB" << true << QStringList{"B/A"};
        QTest::newRow("ABC") << "ABC" << true << QStringList{"B/A", "C/B", "C/A"};
        QTest::newRow("ABCD") << "ABCD" << true << QStringList{"B/A", "C/B", "D/C", "D/A"};
        QTest::newRow("ABC off") << "ABC" << false << QStringList{};
    }
    void id_strings_to_records() {
        QFETCH(QString, ids);
        QFETCH(bool, eff);
        QFETCH(QStringList, effs);
        RecordTable t;
        FakeLine line;
        rebuild(t, ids, eff, line);
        const int n = int(ids.size());
        // Three channel records per instrument, then the efficiencies: "ABC" gives 3 * 3 + 3 = 12
        // records, or 9 with efficiency off.
        QCOMPARE(int(t.records.size()), 3 * n + int(effs.size()));
        QCOMPARE(t.eff_count(), int(effs.size()));
        for (int i = 0; i < n; ++i)
            for (int c = 1; c <= 3; ++c) {
                // The records lie instrument by instrument, and the channel counts from 1: channel
                // 3 of the second instrument is 3 * 1 + 3 - 1 = 5. Other tests index the table by
                // this rule.
                const ChannelRecord& r = t.records[size_t(3 * i + c - 1)];
                QCOMPARE(r.id, ids.mid(i, 1));
                QCOMPARE(r.name, QString::number(c));
                QCOMPARE(settings_key(r), ids.mid(i, 1) + "-CHANNEL-" + QString::number(c));
            }
        for (int k = 0; k < int(effs.size()); ++k) {
            // The efficiencies follow the last channel record, so C/A in "ABC" is record 9 + 2 =
            // 11. Name and units are the same text, and the fixed ID "EFF" takes the place of an
            // instrument letter, also in the settings key.
            const ChannelRecord& r = t.records[size_t(3 * n + k)];
            QCOMPARE(r.name, effs[k]);
            QCOMPARE(r.units, effs[k]);
            QCOMPARE(r.id, QString("EFF"));
            QCOMPARE(r.type, QString("EFF"));
            QCOMPARE(r.full_scale, 100.0f);
            QCOMPARE(r.display_step, 0.02f);
            QCOMPARE(r.format, tolz::sig_digits_pattern(100, 6, false));
            // The operands are the channel-3 records of the two named instruments.
            const auto [num, den] = eff_operands(k, int(effs.size()));
            // eff_operands yields record indices, numerator first. For "AB" the only ratio has the
            // operands 5 and 2, B's and A's third channel.
            QCOMPARE(t.records[size_t(num)].id + "/" + t.records[size_t(den)].id, effs[k]);
            QCOMPARE(t.records[size_t(num)].name, QString("3"));
            QCOMPARE(t.records[size_t(den)].name, QString("3"));
        }
        // The rebuild itself stores the ID string, so a caller needs no separate save for the next
        // start.
        QCOMPARE(stored(kIdStringKey), ids);
    }

    // Pins the order of the questions on the line: unit, full scale, type, and the unit once more,
    // channel by channel. Only channel 2 has replies of its own here, so a reply credited to the
    // wrong channel shows up in the unit labels or in the record.
    void a_rebuild_asks_un_fs_ty_un_per_channel() {
        RecordTable t;
        FakeLine line;
        line.replies["BFS2"] = "10000";
        line.replies["BUN2"] = "kg";
        const auto result = rebuild(t, "B", true, line);
        QCOMPARE(line.asked, (QStringList{"BUN1", "BFS1", "BTY1", "BUN1", "BUN2", "BFS2", "BTY2",
                                          "BUN2", "BUN3", "BFS3", "BTY3", "BUN3"}));
        QCOMPARE(result.unit_labels, (std::vector<QString>{"lb", "kg", "lb"}));
        const ChannelRecord& r = t.records[1];
        QCOMPARE(r.units, QString("kg"));
        QCOMPARE(r.full_scale, 10000.0f);
        // The step is the full scale divided by 655360000; for 10000 that is 1/65536, about
        // 0.000015. The cast matters because the record holds a Single, and the quotient in double
        // need not compare equal to one.
        QCOMPARE(r.display_step, Single(10000 / 655360000.0));
        QCOMPARE(r.format, QString("####0.0"));
        // A rebuilt record has no reading until a poll cycle brings one. kNoValue marks that, and
        // efficiency_value refuses it as an operand.
        QCOMPARE(r.previous_value, kNoValue);
        QVERIFY(r.graph_flag);
    }

    // A full scale that is empty or no number becomes 0, and with it the display step, which
    // display_text takes as no rounding. A slot counts as empty on the type "NONE", not on a type
    // without text.
    void odd_replies_do_not_break_a_rebuild() {
        RecordTable t;
        FakeLine line;
        line.replies["AFS1"] = "";    // no reply
        line.replies["AFS2"] = "abc"; // not a number
        line.replies["ATY1"] = "";    // present although empty
        line.replies["ATY3"] = "NONE";
        rebuild(t, "A", true, line);
        QCOMPARE(t.records[0].full_scale, 0.0f);
        QCOMPARE(t.records[0].display_step, 0.0f);
        QCOMPARE(t.records[1].full_scale, 0.0f);
        QVERIFY(!t.records[0].is_empty_slot());
        QVERIFY(t.records[2].is_empty_slot());
    }

    // The five fields are colour index, lower limit, upper limit, graph flag and multiplier. The
    // limits are written as 0 and 0, but the record in memory has 0 and 1, because equal limits
    // are moved apart there without touching the store.
    void a_first_start_writes_the_defaults() {
        RecordTable t;
        FakeLine line;
        rebuild(t, "AB", true, line);
        QCOMPARE(stored("A-CHANNEL-1"), QString("0,0,0,True,0"));
        QCOMPARE(stored("B-CHANNEL-3"), QString("0,0,0,True,0"));
        QCOMPARE(stored("EFF-CHANNEL-B/A"), QString("0,0,0,True,1"));
        for (const ChannelRecord& r : t.records) {
            QCOMPARE(r.lower_limit, 0.0f);
            QCOMPARE(r.upper_limit, 1.0f);
            QCOMPARE(r.colour_index, Integer(0));
            QVERIFY(r.graph_flag);
        }
        // With two instruments the efficiency is record 6. Its default multiplier is 1 where a
        // channel's is 0, since the ratio is scaled by it.
        QCOMPARE(t.records[6].multiplier, 1.0f);
    }

    // The stored values differ in how they go wrong, and the table shows what each leaves behind.
    // Efficiency is off, so records 0 to 5 are the channels of A and B and nothing else. The
    // values must be in the store before rebuild, which is what reads them.
    void stored_settings_are_read_back() {
        store("A-CHANNEL-1", "3,5,5,True,1");
        store("A-CHANNEL-2", "12,-2.5,7.25,False,0");
        store("A-CHANNEL-3", "9,0,100,True,0"); // a NONE slot
        store("B-CHANNEL-1", "1,0,10");         // not five fields: kept as it is
        store("B-CHANNEL-2", "x,y,z,maybe,w");  // five fields that do not read
        store("B-CHANNEL-3", "16,1,2,0,3");     // index out of range, flag as number
        RecordTable t;
        FakeLine line;
        line.replies["ATY3"] = "NONE";
        rebuild(t, "AB", false, line);
        const auto& r = t.records;
        QCOMPARE(r[0].lower_limit, 5.0f);
        QCOMPARE(r[0].upper_limit, 6.0f); // made to differ in memory only
        QCOMPARE(r[0].colour_index, Integer(3));
        QCOMPARE(r[0].colour, rgb(0, 128, 128));
        QCOMPARE(stored("A-CHANNEL-1"), QString("3,5,5,True,1"));
        QCOMPARE(r[1].colour, rgb(255, 0, 0));
        QCOMPARE(r[1].lower_limit, -2.5f);
        QCOMPARE(r[1].upper_limit, 7.25f);
        QVERIFY(!r[1].graph_flag);
        // For a slot of type "NONE" the stored colour 9 is dropped in favour of index 0, while the
        // limits are still taken over and the stored text keeps its 9.
        QCOMPARE(r[2].colour_index, Integer(0)); // NONE rule
        QCOMPARE(r[2].colour, 0);
        QCOMPARE(r[2].upper_limit, 100.0f);
        QCOMPARE(stored("A-CHANNEL-3"), QString("9,0,100,True,0"));
        // With the wrong number of fields nothing is applied, not even the step that moves equal
        // limits apart: the upper limit stays 0 here, whereas the five unreadable fields of the
        // next record end up as 0 and 1.
        QCOMPARE(r[3].upper_limit, 0.0f);
        QCOMPARE(r[3].colour_index, Integer(0));
        QCOMPARE(stored("B-CHANNEL-1"), QString("1,0,10"));
        QCOMPARE(r[4].lower_limit, 0.0f);
        QCOMPARE(r[4].upper_limit, 1.0f);
        QVERIFY(r[4].graph_flag);
        // The colour index runs from 0 to 15, so 16 falls back to 0. The other fields of the same
        // text still count: the flag "0" reads as False and the multiplier stays 3.
        QCOMPARE(r[5].colour_index, Integer(0));
        QVERIFY(!r[5].graph_flag);
        QCOMPARE(r[5].multiplier, 3.0f);
    }

    // An efficiency's bad value is treated differently from a channel's: it is returned in
    // unparsable for the caller to report, and the default overwrites it in the store. Otherwise
    // the same complaint would come back at each start.
    void a_bad_efficiency_value_is_reported_and_replaced() {
        store("EFF-CHANNEL-B/A", "1,0,10");
        store("EFF-CHANNEL-C/B", "5,1,2,True,0"); // a multiplier of 0 reads as 1
        store("EFF-CHANNEL-C/A", "7,0,50,True,2.5");
        RecordTable t;
        FakeLine line;
        const auto result = rebuild(t, "ABC", true, line);
        QCOMPARE(result.unparsable, QStringList{"1,0,10"});
        QCOMPARE(stored("EFF-CHANNEL-B/A"), QString("0,0,0,True,1"));
        QCOMPARE(t.records[9].colour_index, Integer(0));
        QCOMPARE(t.records[9].upper_limit, 1.0f);
        QCOMPARE(t.records[9].multiplier, 1.0f);
        // A multiplier of 0 would turn the ratio into a constant 0, so it reads as 1. Only that
        // field is replaced; the colour index 5 from the same text is kept.
        QCOMPARE(t.records[10].multiplier, 1.0f);
        QCOMPARE(t.records[10].colour_index, Integer(5));
        QCOMPARE(t.records[11].multiplier, 2.5f);
        QCOMPARE(t.records[11].upper_limit, 50.0f);
        // The next start reads the replaced value without a word.
        QVERIFY(rebuild(t, "ABC", true, line).unparsable.isEmpty());
    }

    // The settings text separates its fields with commas, so a decimal comma would split one
    // number into two fields. The round trip checks the writing with foreign separators set and
    // the reading with the usual ones.
    void stored_numbers_use_a_point_whatever_the_locale() {
        ChannelRecord r;
        r.id = "A";
        r.name = "1";
        r.colour_index = 12;
        r.lower_limit = -0.125f;
        r.upper_limit = 1234.5f;
        r.multiplier = 0.001f;
        r.graph_flag = false;
        const tolz::NumberSeparators saved = tolz::number_separators();
        tolz::NumberSeparators comma;
        comma.decimal = ",";
        comma.list = ";";
        comma.thousands = ".";
        tolz::set_number_separators(comma);
        const QString text = graph_settings_text(r);
        // The separators are shared by the whole process, and a failing QCOMPARE returns from the
        // test at once. They are put back before the first comparison so that a failure here does
        // not spoil later tests.
        tolz::set_number_separators(saved);
        QCOMPARE(text, QString("12,-0.125,1234.5,False,0.001"));
        ChannelRecord back;
        QVERIFY(apply_graph_settings(back, text, false));
        QCOMPARE(back.lower_limit, r.lower_limit);
        QCOMPARE(back.upper_limit, r.upper_limit);
        QCOMPARE(back.multiplier, r.multiplier);
        QCOMPARE(back.colour_index, r.colour_index);
        QVERIFY(!back.graph_flag);
    }

    // Positions count from 1, and the target is the place the character has afterwards. For 2 to
    // 4, taking B out of "ABCD" leaves "ACD", and B goes in at place 4: "ACDB". A position outside
    // the text, such as 0, leaves the text unchanged.
    void move_char_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("result");
        QTest::newRow("1 to 3") << "ABCD" << 1 << 3 << "BCAD";
        QTest::newRow("4 to 1") << "ABCD" << 4 << 1 << "DABC";
        QTest::newRow("2 to 4") << "ABCD" << 2 << 4 << "ACDB";
        QTest::newRow("same") << "ABCD" << 2 << 2 << "ABCD";
        QTest::newRow("one") << "A" << 1 << 1 << "A";
        QTest::newRow("outside") << "ABC" << 0 << 4 << "ABC";
    }
    void move_char() {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, result);
        // The namespace is needed: inside the class the bare name would find this slot, which
        // takes no arguments.
        QCOMPARE(demobuszor_bas::move_char(text, from, to), result);
    }

    // The height is the value's share of the span between the limits: 0 between -10 and 30 gives
    // 10 / 40 = 0.25. Values far outside are held at 10 and -10, so the drawing code gets a
    // bounded number.
    void graph_heights() {
        ChannelRecord r;
        r.lower_limit = -10;
        r.upper_limit = 30;
        QCOMPARE(graph_y(r, -10), 0.0);
        QCOMPARE(graph_y(r, 30), 1.0);
        QCOMPARE(graph_y(r, 0), 0.25);
        QCOMPARE(graph_y(r, 1e9), 10.0);
        QCOMPARE(graph_y(r, -1e9), -10.0);
        r.upper_limit = r.lower_limit;
        QCOMPARE(graph_y(r, 5), 10.0); // equal limits: off the top
        // Equal limits are separated by raising the upper one by 1, here from -10 to -9. The lower
        // limit is kept.
        ensure_limits_differ(r);
        QCOMPARE(r.upper_limit, -9.0f);
    }

    // Lamp 0 is yellow for 04 and red when 08 joins it; 08 alone lights nothing yet still blocks
    // calibration. Lamp 1 is green for 02. Lamp 2 is yellow for 01 and red with 40 added. 4F
    // combines these, and 80 neither lights a lamp nor blocks.
    void lamps_and_boxes() {
        const Long white = rgb(255, 255, 255), red = rgb(255, 0, 0), yellow = rgb(255, 255, 0),
                   green = rgb(0, 255, 0);
        struct Case {
            uint32_t flags;
            Long l0, l1, l2;
            bool blocks;
        } cases[] = {
            {0x00, white, white, white, false}, {0x0C, red, white, white, true},
            {0x04, yellow, white, white, true}, {0x41, white, white, red, true},
            {0x01, white, white, yellow, true}, {0x02, white, green, white, true},
            {0x80, white, white, white, false}, {0x08, white, white, white, true},
            {0x4F, red, green, red, true},
        };
        for (const Case& c : cases) {
            const QByteArray what = QByteArray::number(c.flags, 16);
            QVERIFY2(lamp_colour(c.flags, 0) == c.l0, what);
            QVERIFY2(lamp_colour(c.flags, 1) == c.l1, what);
            QVERIFY2(lamp_colour(c.flags, 2) == c.l2, what);
            QVERIFY2(((c.flags & kCalBlockingBits) != 0) == c.blocks, what);
        }
        QCOMPARE(io_box_colour(true), red);
        QCOMPARE(io_box_colour(false), white);
        QCOMPARE(hex_word("F03a"), std::optional<uint32_t>(0xF03A));
        QCOMPARE(hex_word("00"), std::optional<uint32_t>(0));
        // A word must be hex digits throughout. Nine digits are refused because they can exceed
        // the 32 bits of the result.
        QVERIFY(!hex_word(""));
        QVERIFY(!hex_word("?"));
        QVERIFY(!hex_word("12 4"));
        QVERIFY(!hex_word("123456789"));
    }

    // The value is 100 times the multiplier times numerator over denominator: 100 * 1 * 50 / 200 =
    // 25. A denominator of 0 gives 0 rather than no value, while a missing operand or a result too
    // large for a Single gives none.
    void efficiency_values() {
        QCOMPARE(efficiency_value(1, 50, 200), std::optional<Single>(25.0f));
        QCOMPARE(efficiency_value(2, 50, 200), std::optional<Single>(50.0f));
        QCOMPARE(efficiency_value(1, 50, 0), std::optional<Single>(0.0f));
        QVERIFY(!efficiency_value(1, kNoValue, 200));
        QVERIFY(!efficiency_value(1, 50, kNoValue));
        QVERIFY(!efficiency_value(1, 3e38f, 1e-30f));
    }

    // Two kinds of trouble are kept apart. An entry that is no number, or is too large for a
    // Single, keeps its text and has no value, and the reply still counts. A wrong number of
    // entries, or a character outside blank to tilde, refuses the whole reply.
    void dc0_replies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("numbers"); // "n" a value, "-" none
        QTest::newRow("three") << "1.5,-0.07,9999.99" << true
                               << QStringList{"1.5", "-0.07", "9999.99"} << "nnn";
        QTest::newRow("no numbers")
            << ",?,1.5e99" << true << QStringList{"", "?", "1.5e99"} << "---";
        // The largest Single is about 3.4028e38, so 3.4e38 still has a value on either side of
        // zero and 3.5e38 has none.
        QTest::newRow("Single's edge") << "3.4e38,-3.4e38,3.5e38" << true
                                       << QStringList{"3.4e38", "-3.4e38", "3.5e38"} << "nn-";
        QTest::newRow("blank and tilde") << " ,~,1" << true << QStringList{" ", "~", "1"} << "--n";
        QTest::newRow("two") << "1.5,2.5" << false << QStringList{} << "";
        QTest::newRow("four") << "1,2,3,4" << false << QStringList{} << "";
        QTest::newRow("six") << "1,2,3,4,5,6" << false << QStringList{} << "";
        QTest::newRow("empty") << "" << false << QStringList{} << "";
        QTest::newRow("0x1F") << "1,2\x1f,3" << false << QStringList{} << "";
        QTest::newRow("DEL") << "1,2,3\x7f" << false << QStringList{} << "";
        QTest::newRow("Latin-1") << QString::fromLatin1("\xb5,2,3") << false << QStringList{} << "";
    }
    void dc0_replies() {
        QFETCH(QString, reply);
        QFETCH(bool, read);
        QFETCH(QStringList, texts);
        QFETCH(QString, numbers);
        const auto d = decode_dc0(reply);
        QCOMPARE(d.has_value(), read);
        if (!d) return;
        for (int c = 0; c < 3; ++c) {
            const Dc0Entry& e = (*d)[size_t(c)];
            QCOMPARE(e.text, texts[c]);
            QCOMPARE(e.value.has_value(), numbers[c] == u'n');
            if (e.value) QCOMPARE(*e.value, tolz::to_double_dot(texts[c]).value());
        }
    }

    // Rounding goes towards minus infinity, not towards zero: 1234.74 / 0.5 = 2469.48 becomes 2469
    // steps, or 1234.5, and -0.2 / 0.5 = -0.4 becomes -1 step, or -0.5.
    void display_text_rounds_down_to_the_step() {
        ChannelRecord r;
        r.format = tolz::sig_digits_pattern(10000, 6, false);
        r.display_step = 0.5f;
        QCOMPARE(display_text(r, 1234.74), QString("1234.5"));
        QCOMPARE(display_text(r, -0.2), QString("-0.5"));
        r.display_step = 0; // no step: the value as it is
        QCOMPARE(display_text(r, 1234.74), QString("1234.7"));
        // 1e300 / 1e-30 is beyond the range of a double, so there is no step count to round to and
        // the value is formatted unrounded.
        r.display_step = 1e-30f;
        QCOMPARE(display_text(r, 1e300),
                 tolz::format_pattern(1e300, r.format)); // beyond a step count
    }

    // The two questions keep separate slots: count_cycle gives a rate when a new 200 ms slot
    // begins, refresh_due is true once per 100 ms slot. Slots are cut from the clock itself, not
    // measured from the last event, which is why 99 and 100 fall into different refresh slots.
    void rate_and_refresh_slots() {
        PollClock c;
        // The first cycle at 50 ms is in the same 200 ms slot as 0: no rate;
        // it is in the same 100 ms slot too: no refresh.
        QVERIFY(!c.count_cycle(50));
        QVERIFY(!c.refresh_due(50));
        QVERIFY(!c.count_cycle(99));
        QVERIFY(!c.refresh_due(99));
        QVERIFY(!c.count_cycle(100));
        QVERIFY(c.refresh_due(100));
        QVERIFY(!c.refresh_due(150));
        QVERIFY(!c.count_cycle(150));
        // Five cycles since 0, the fifth at 250 ms: 20 per second.
        QCOMPARE(c.count_cycle(250), std::optional<double>(20.0));
        // Giving a rate starts the next count from zero, with the time of this cycle as its
        // beginning. The rate is thus an average over the real time passed, here 250 ms, and not
        // over a nominal slot.
        QCOMPARE(c.cycle_count, Long(0));
        QCOMPARE(c.last_rate_ms, 250.0);
        QVERIFY(c.refresh_due(250));
        // Cycles slower than 100 ms are all refresh cycles.
        QVERIFY(c.refresh_due(380));
        QVERIFY(c.refresh_due(520));
        // A day's worth of milliseconds keeps its slots exact.
        QVERIFY(c.count_cycle(86400000.0 + 1).has_value());
        // 86400000 is the start of a 200 ms slot, number 432000, so 1 and 150 ms later share a
        // slot and 201 ms later is the next. A Single has steps of 8 ms at this size, too coarse
        // for such limits.
        QVERIFY(!c.count_cycle(86400000.0 + 150));
        QVERIFY(c.count_cycle(86400000.0 + 201).has_value());
        QVERIFY(c.refresh_due(86400000.0 + 201));
        QVERIFY(!c.refresh_due(86400000.0 + 299));
        QCOMPARE(rate_text(20), QString("20.00 Hz"));
        // The pattern has no digit before the point for values below 1, hence ".50" and not
        // "0.50".
        QCOMPARE(rate_text(0.5), QString(".50 Hz"));
    }
};

VRK_TEST_CLASS(TestRecords)
#include "tst_records.moc"
