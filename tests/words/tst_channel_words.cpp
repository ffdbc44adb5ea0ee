/*
 * Checks the per-channel settings: the limit and key option bytes, the item texts for filter and
 * resolution lists, and the rules for unit names. The two bytes are unpacked into fields, compared
 * and packed again, while the list and name functions are tested by their exact texts. The only
 * shared state is the regional number separators, which one slot changes and must put back.
 */
#include "tests/support/registry.h"

#include "common/tolz_text.h"
#include "words/chn.h"

using namespace words::chn;

class TestChannelWords : public QObject {
    Q_OBJECT
private slots:
    void limit_options_byte() {
        // Each row gives a byte and the fields it must unpack to. 0x5A is 0101 1010 in binary: bit
        // 1 is the high latch, bit 3 is no flash, bits 4 to 6 hold 5 and bit 7, the spare, is
        // clear.
        struct Case {
            Long byte;
            bool absolute, latch_high, latch_low, no_flash;
            int data;
            bool spare;
        } cases[] = {
            {0x47, true, true, true, false, 4, false},
            {0xC7, true, true, true, false, 4, true},
            {0x00, false, false, false, false, 0, false},
            {0x08, false, false, false, true, 0, false},
            {0x70, false, false, false, false, 7, false},
            {0x5A, false, true, false, true, 5, false},
        };
        for (const Case& c : cases) {
            const QByteArray at = QByteArray::number(c.byte, 16);
            const LimitOptions o = unpack_lc(c.byte);
            QVERIFY2(o.absolute == c.absolute && o.latch_high == c.latch_high &&
                         o.latch_low == c.latch_low && o.no_flash == c.no_flash &&
                         o.limit_data == c.data && o.spare == c.spare,
                     at);
            // The spare bit is part of the structure for this step: without it 0xC7 would be
            // written back as 0x47.
            QCOMPARE(pack_lc(o), c.byte);
        }
        // Only the byte counts.
        QCOMPARE(pack_lc(unpack_lc(0x147)), Long(0x47));
        // A field too large for its bits loses its upper bits, never a neighbour.
        LimitOptions o;
        // 9 is 1001 in binary and the field has three bits, so 1 remains and lands at 0x10.
        // Without the cut the top bit would set the spare bit 7.
        o.limit_data = 9;
        QCOMPARE(pack_lc(o), Long(0x10));
        QCOMPARE(limit_data_texts(),
                 (QStringList{"Current Data", "Max Data", "Min Data", "Spread Data", "Held Data"}));
        // The field can hold 0 to 7 but only five texts exist, so values such as the 5 and 7 above
        // must not be used as an index unchecked.
        QCOMPARE(kLimitDataCount, int(limit_data_texts().size()));
    }

    void key_options_byte() {
        // 0x3A: "Reset Doesn't Clear Tare" and "Reset Key resets counter", item 3.
        const KeyOptions k = unpack_ck(0x3A);
        QVERIFY(!k.no_tare && k.reset_keeps_tare && !k.maxmin_raw && k.reset_counter);
        // The resolution item is the upper four bits, so 0x3A gives 3 and 0xF0 gives 15. That is
        // more than the nine items of the longest resolution list.
        QCOMPARE(k.resolution, 3);
        QCOMPARE(pack_ck(k), Long(0x3A));
        QCOMPARE(unpack_ck(0x85).resolution, 8);
        QVERIFY(unpack_ck(0x85).no_tare && unpack_ck(0x85).maxmin_raw);
        QCOMPARE(unpack_ck(0xF0).resolution, 15);
    }

    void every_byte_packs_back() {
        // Going through all 256 values shows that no bit is lost and that no two fields write to
        // the same one.
        for (Long b = 0; b < 256; ++b) {
            QCOMPARE(pack_lc(unpack_lc(b)), b);
            QCOMPARE(pack_ck(unpack_ck(b)), b);
        }
    }

    void filter_items_in_both_modes() {
        // The flag chooses between rounded frequencies and the computed corners. It also changes
        // the length of the list, from 11 to 14 items, so an index valid in one mode may not exist
        // in the other.
        const QStringList user = filter_items("DCSA", false);
        QCOMPARE(user, (QStringList{"200 Hz", "100. Hz", "50.0 Hz", "20.0 Hz", "10.0 Hz", "5.00 Hz",
                                    "2.00 Hz", "1.00 Hz", "0.50 Hz", "0.20 Hz", "0.10 Hz"}));
        const QStringList tech = filter_items("ACUA", true);
        QCOMPARE(tech, (QStringList{"200 Hz", "72.1 Hz", "34.8 Hz", "17.1 Hz", "8.50 Hz", "4.23 Hz",
                                    "2.11 Hz", "1.05 Hz", "0.52 Hz", "0.26 Hz", "0.13 Hz",
                                    "0.06 Hz", "0.03 Hz", "0.01 Hz"}));
        QCOMPARE(filter_item_count(false), 11);
        QCOMPARE(filter_item_count(true), 14);
        // Item 0 by the full module type.
        struct {
            const char* type;
            const char* item0;
        } zero[] = {{"UDCA", "NONE"},   {"CTUA", "NONE"},   {"DCSB", "1000 Hz"}, {"DCSA", "200 Hz"},
                    {"UDCB", "200 Hz"}, {"CALC", "200 Hz"}, {"", "200 Hz"}};
        // The fourth letter matters: DCSA and DCSB differ at item 0, and so do UDCA and UDCB. An
        // unknown or empty type falls back to 200 Hz.
        for (const auto& z : zero)
            QCOMPARE(filter_item_text(z.type, 0, false), QString(z.item0));
        QCOMPARE(filter_item_text("DCSB", 0, true), QString("1000 Hz"));
        // The quotient is about 72.15, which item 1 of the longer list shows as "72.1 Hz".
        QVERIFY(qAbs(filter_corner_hz(1) - 7812.5 / 108.28162825) < 1e-9);
        QVERIFY(channel_has_filter(1) && channel_has_filter(2) && !channel_has_filter(3));
    }

    void resolution_items_of_full_scale_10000() {
        // The steps resolution_step gives for 10000 with 5 digits.
        const double steps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20};
        const char* want[] = {"0.1   (1:100,000)", "0.2   (1:50,000)", "0.5   (1:20,000)",
                              "1.0   (1:10,000)",  "2.0   (1:5,000)",  "5.0   (1:2,000)",
                              "10.0   (1:1,000)",  "20.0   (1:500)"};
        // The ratio is full scale divided by step: 10000 / 0.1 gives 1:100,000 and 10000 / 20
        // gives 1:500.
        for (int k = 0; k < 8; ++k)
            QCOMPARE(resolution_item_text(10000, steps[k]), QString(want[k]));
        QCOMPARE(resolution_item_count(false), 7);
        QCOMPARE(resolution_item_count(true), 9);
        // Other magnitudes keep about six significant digits.
        QCOMPARE(resolution_item_text(2.5, 0.00005), QString("0.00005   (1:50,000)"));
        QCOMPARE(resolution_item_text(500000, 5), QString("5   (1:100,000)"));
        // The regional thousands separator groups the ratio.
        tolz::NumberSeparators s;
        s.thousands = QStringLiteral(".");
        s.decimal = QStringLiteral(",");
        // The separators apply to the whole program, so the old ones are kept as a copy. They are
        // put back before the comparison, because a failed QCOMPARE leaves the function at once
        // and later tests would then run with the changed format.
        const tolz::NumberSeparators old = tolz::number_separators();
        tolz::set_number_separators(s);
        const QString regional = resolution_item_text(10000, 0.1);
        tolz::set_number_separators(old);
        QCOMPARE(regional, QString("0,1   (1:100.000)"));
        // A step of 0 (no full scale) gives no ratio and no failure.
        QCOMPARE(resolution_item_text(0, 0), QString("0.00000   (1:0)"));
    }

    void unit_names() {
        QVERIFY(unit_name_ok(""));
        QVERIFY(unit_name_ok("lb ft"));
        QVERIFY(unit_name_ok("[\\]`#@&.%^-+/*_09AZaz"));
        for (const char* bad : {"m,s", "a;b", "a\tb", "\"", "'", "a!", "(x)", "a\rb", "~", "$"})
            QVERIFY2(!unit_name_ok(bad), bad);
        // The micro sign is a letter-like character outside ASCII and is refused.
        QVERIFY(!unit_name_ok(QString(QChar(0xB5)) + "m"));
        QCOMPARE(unit_name_message(),
                 QString("Unit name may only contain letters, numbers, spaces, and\r\n"
                         " the characters # @ & . % ^ - + / * _"));
        QCOMPARE(unit_name_from_reply("lb   "), QString("lb"));
        QCOMPARE(unit_name_from_reply("    "), QString());
        // Only blanks at the end are padding. A leading blank is part of the name and stays.
        QCOMPARE(unit_name_from_reply(" in lb "), QString(" in lb"));
        // An empty name is sent as one blank, which unit_name_from_reply turns back into an empty
        // name.
        QCOMPARE(unit_name_to_send(""), QString(" "));
        QCOMPARE(unit_name_to_send("kg"), QString("kg"));
    }
};

VRK_TEST_CLASS(TestChannelWords)
#include "tst_channel_words.moc"
