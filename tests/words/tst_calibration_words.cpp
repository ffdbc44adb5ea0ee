/*
 * Checks the words that hold calibration, frequency, counter and formula settings by unpacking
 * literal values, packing them again and comparing the texts looked up by the unpacked numbers.
 * The RPN slots go further: one runs strings through the checker, the other turns formulas into
 * hex text and back. The slots share no state and can run in any order. Bits that belong to no
 * field travel in other_bits, so an unpacked word can be written back unchanged.
 */
#include "tests/support/registry.h"

#include "words/calc.h"
#include "words/cf.h"

class TestCalibrationWords : public QObject {
    Q_OBJECT
private slots:
    void amplifier_flags() {
        using namespace words::amp;
        // The type sits in the top byte and the module number in the low bits: 0x03000012 gives
        // type 3 and module 0x12. The type then serves directly as the index into type_texts.
        const AmpFlags f = unpack(0x03000012);
        QCOMPARE(f.type, 3);
        QCOMPARE(f.module, Long(0x12));
        QCOMPARE(type_texts("ACU")[f.type], QString("Load-Positive Calibration"));
        QVERIFY(is_positive_only(3) && is_load(3) && !is_mv_per_v(3));
        QVERIFY(is_mv_per_v(5) && is_positive_only(5) && !is_load(4));
        // Bit 27 stays apart, so a dialog can write the word without it.
        const AmpFlags g = unpack(0x0B000012);
        // 0x0B is 0x08 plus 3. The type must still read as 3, with bit 27 moved to other_bits, or
        // the text lookup would run past its list.
        QCOMPARE(g.type, 3);
        QCOMPARE(g.other_bits, Long(0x08000000));
        AmpFlags cleared = g;
        cleared.other_bits = 0;
        QCOMPARE(pack(cleared), Long(0x03000012));
        QCOMPARE(pack(g), Long(0x0B000012));
        // With all bits set, a bit that neither a field nor other_bits carried would come back as
        // 0.
        QCOMPARE(pack(unpack(Long(0xFFFFFFFFu))), Long(0xFFFFFFFFu));
        QCOMPARE(type_texts("DCV"),
                 (QStringList{"Remote-Pos/Neg Calibration", "Remote-Positive Calibration",
                              "Load-Pos/Neg Calibration", "Load-Positive Calibration"}));
        // The length of the list depends on the module type: DCS has six entries where DCV has
        // four, and DCI has none. Check an index against the list for that type before using it.
        QCOMPARE(type_texts("DCS").size(), 6);
        QCOMPARE(type_texts("DCS")[4], QString("mV/V-Pos/Neg Calibration"));
        QCOMPARE(type_texts("ACU")[0], QString("Shunt-Pos/Neg Calibration"));
        QVERIFY(type_texts("DCI").isEmpty());
        QCOMPARE(words::cf::cal_type_index(0x05ABCDEF), 5);
        // Only the low three bits of the top byte count, so 0xFF gives 7 and not 255.
        QCOMPARE(words::cf::cal_type_index(Long(0xFF000000u)), 7);
    }

    void frequency_flags() {
        using namespace words::ctu;
        // "TTL (Quadrature)", inverted, not filtered, 0.01% of FS.
        FrequencyFlags f;
        f.input_type = 1;
        f.inverted = true;
        f.lowest_fine = true;
        // Input type 1 in bits 8 to 15 gives 0x100, and the two flags together give 0x03000000.
        QCOMPARE(pack(f), Long(0x03000100));
        const FrequencyFlags r = unpack(0x04000600);
        QCOMPARE(input_type_texts()[r.input_type], QString("200mVp-p"));
        QVERIFY(r.filtered && !r.inverted && !r.lowest_fine && r.other_bits == 0);
        QCOMPARE(unpack(0x000000FF).other_bits, Long(0xFF));
        // The input type is the whole second byte and is not limited to the known texts, so a
        // caller must check the range before it indexes input_type_texts.
        QCOMPARE(unpack(0x0000FF00).input_type, 255);
        QCOMPARE(lowest_frequency_texts(), (QStringList{"1% of FS", "0.01% of FS"}));
        QCOMPARE(QString(kFilteredCaption), QString("Filtered "));
    }

    void counter_flags() {
        using namespace words::udc;
        // Event, falling edge, A leads B, TTL Low Resets, TTL High Arms, "/A", Level.
        CounterFlags c;
        c.fields[kCountMode] = 3;
        c.fields[kCountEdge] = 1;
        c.fields[kDirection] = 1;
        c.fields[kResetSignal] = 1;
        c.fields[kResetArm] = 1;
        c.fields[kResetPosition] = 7;
        c.fields[kSoftwareReset] = 0;
        // The reset signal has bits 20 and 21, so its value 1 adds 0x00100000. The other fields
        // fill their own places in the same way, and the software reset adds nothing here.
        QCOMPARE(pack(c), Long(0x075F0000));
        const CounterFlags r = unpack(0x075F0000);
        for (int f = 0; f < kFieldCount; ++f)
            QCOMPARE(r.fields[f], c.fields[f]);
        QCOMPARE(field_items(kResetPosition)[r.fields[kResetPosition]], QString("/A"));
        QCOMPARE(field_items(kCountMode)[kEventMode], QString("Event (Signal A)"));
        QCOMPARE(field_items(kResetSignal)[kResetIgnored], QString("Ignored"));
        QCOMPARE(field_title(kResetArm), QString("ResetArm Signal"));
        QCOMPARE(field_title(kDirection), QString("+ Direction"));
        QCOMPARE(field_items(kResetPosition).size(), 10);
        // A list without a selection gives the whole mask.
        CounterFlags none;
        // In two's complement -1 has all bits set, so cutting it to the two bits of this field
        // leaves 3, which is 0x00300000 in place. The fields not set here are zero by default.
        none.fields[kResetSignal] = -1;
        QCOMPARE(pack(none), Long(0x00300000));
        // Bits 0 to 15 and 29 to 31 belong to no counter field. They must survive unpacking,
        // because pack writes them back.
        QCOMPARE(unpack(Long(0xE000FFFFu)).other_bits, Long(0xE000FFFFu));
        QCOMPARE(pack(unpack(Long(0xFFFFFFFFu))), Long(0xFFFFFFFFu));
    }

    void formulas() {
        using namespace words::calc;
        QCOMPARE(formula_caption(0), QString("(CH1*CH2)/A"));
        QCOMPARE(formula_caption(20), QString("CH1*A"));
        QCOMPARE(formula_caption(25), QString("Sqrt(CH2)*A"));
        QCOMPARE(formula_caption(26), QString("User Defined"));
        // Code 26 is the last formula. A code past it gives an empty caption instead of failing.
        QCOMPARE(formula_caption(27), QString());
        QCOMPARE(word_of(25), Long(0x19000000));
        // The formula is the low seven bits of the top byte: 0x99 without its highest bit is 0x19,
        // which is 25. The result is not checked against the known codes, as the 127 below shows.
        QCOMPARE(formula_of(Long(0x99000000u)), 25);
        QCOMPARE(formula_of(Long(0x7F000000)), 127);
        std::vector<int> all(27);
        for (int i = 0; i < 27; ++i)
            all[i] = i;
        // The two flags stand for CH1 and CH2. With both set the list holds all 27 codes in
        // ascending order; with one cleared, each formula that uses that channel drops out, and
        // "User Defined" stays in any case.
        QCOMPARE(formula_list(true, true), all);
        auto captions = [](const std::vector<int>& codes) {
            QStringList out;
            for (int c : codes)
                out << formula_caption(c);
            return out;
        };
        QCOMPARE(captions(formula_list(false, true)),
                 (QStringList{"CH2/A", "(CH2^2)/A", "Sqrt(CH2)/A", "CH2*A", "(CH2^2)*A",
                              "Sqrt(CH2)*A", "User Defined"}));
        QCOMPARE(captions(formula_list(true, false)),
                 (QStringList{"CH1/A", "(CH1^2)/A", "Sqrt(CH1)/A", "CH1*A", "(CH1^2)*A",
                              "Sqrt(CH1)*A", "User Defined"}));
        QCOMPARE(captions(formula_list(false, false)), QStringList{"User Defined"});
    }

    void rpn_strings() {
        using namespace words::calc;
        // A string passes if it has at most eleven characters, no operator lacks its operands and
        // no more than five values are ever held. In "123ABD" the first five characters each add a
        // value and D would copy a sixth, so it fails. In "12*3-A/" the count runs 1, 2, 1, 2, 1,
        // 2, 1. Values left over at the end are allowed, as in "12".
        struct {
            const char* text;
            bool valid;
        } cases[] = {
            {"", true},
            {"12+", true},
            {"12", true},
            {"x", true},
            {"1+", false},
            {"+", false},
            {"D", false},
            {"123ABC", false},
            {"123AB", true},
            {"1DDDD", true},
            {"1DDDDD", false},
            {"1n2+1n2+1n2", true},
            {"1n2+1n2+1n2+", false}, // twelve characters
            // Eleven characters, but a sixth value: the depth rule holds.
            {"1n1n1n1n1n1", false},
            {"1n1n1n1n1", true},
            {"b", false},
            {"4", false},
            {"n", false},
            {"1n", true},
            {"1%", true},
            {"12%", true},
            {"c1x2+", true},
            {"1a", true},
            {"1 2", false},
            {"123ABD", false},
            {"12*3-A/", true},
        };
        for (const auto& c : cases)
            QVERIFY2(check_rpn(c.text) == c.valid, c.text);
        QCOMPARE(rpn_alphabet().size(), 24);
        QCOMPARE(rpn_help_lines(false).size(), 23);
        // The flag adds one line, for '%', at the end, so the positions of the other lines stay
        // the same.
        QCOMPARE(rpn_help_lines(true).size(), 24);
        QCOMPARE(rpn_help_lines(true).last(), QString("'%' Fmod"));
        QCOMPARE(rpn_help_lines(false).first(), QString("'1' CH1"));
        QCOMPARE(rpn_help_lines(false)[15], QString("'I' IM5 Pulse Width (ms)"));
        QCOMPARE(rpn_from_decoded("12*   "), QString("12*"));
    }

    void rpn_wire_texts() {
        using namespace words::calc;
        // Twenty characters make 40 hex digits. "12*" takes six of them and 34 zeros fill the
        // rest.
        const QString zeros(40, u'0');
        struct {
            const char* text;
            QString wire;
        } out[] = {
            {"12*", "31322A" + zeros.left(34)},
            {"", zeros},
            {"1q2*A/", "317132"
                       "2A412F" +
                           zeros.left(28)},
            // Only 20 characters travel.
            {"123456789012345678901234", "3132333435363738393031323334353637383930"},
        };
        for (const auto& c : out)
            QCOMPARE(rpn_to_wire(c.text), c.wire);
        // The euro sign has no single-byte code here, so it travels as 3F, the question mark.
        QCOMPARE(rpn_to_wire(QString(QChar(0x20AC))).left(2), QString("3F"));

        // An empty optional means bad hex, while an empty string is a valid formula with no
        // characters. Bad digits count only if decoding reaches them: "31ZZ" fails, but the "ZZ"
        // after a 00 is not looked at.
        struct {
            QString wire;
            std::optional<QString> text;
        } in[] = {
            {"31322A" + zeros.left(34), QString("12*")},
            {zeros, QString()},
            {"31322a", QString("12*")},
            // Trailing blanks go; decoding ends at the first code outside 32 to 126.
            {"3132202000", QString("12")},
            {"31207F32", QString("1")},
            {"3132"
             "00"
             "ZZ",
             QString("12")},
            // A last single digit is ignored.
            {"31322", QString("12")},
            {"31ZZ", std::nullopt},
            {"3G", std::nullopt},
            {"-1", std::nullopt},
            {"", QString()},
        };
        for (const auto& c : in)
            QVERIFY2(rpn_from_wire(c.wire) == c.text, qPrintable(c.wire));
        // These texts are short enough to travel whole and have no trailing blanks, so nothing is
        // lost on the way out and back.
        for (const char* text : {"12*", "1q2*A/", "c1x2+", "%"})
            QCOMPARE(rpn_from_wire(rpn_to_wire(text)), std::optional<QString>(text));
    }
};

VRK_TEST_CLASS(TestCalibrationWords)
#include "tst_calibration_words.moc"
