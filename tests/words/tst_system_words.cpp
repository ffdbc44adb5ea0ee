/*
 * Checks the system settings word, the analog output codes and count scaling, the number text sent
 * to the instrument, the logic I/O rows and the pattern words. Packed words are taken apart and
 * rebuilt, while codes and captions are compared with literal texts. The slots do not depend on
 * each other, but the one for number text changes the program-wide separators and restores them at
 * its end.
 */
#include "tests/support/registry.h"

#include "words/analog.h"
#include "words/io.h"
#include "words/sp.h"
#include "words/ss.h"
#include "words/text.h"

class TestSystemWords : public QObject {
    Q_OBJECT
private slots:
    void system_settings_word() {
        using namespace words::ss;
        // 0x2D4B: test mode at power-up, limits under I/O, backlight, no logo,
        // state machine; view 1, channel 1 (CH2), data 2 (Min data).
        const SystemSettings s = unpack_ss(0x2D4B);
        QVERIFY(s.test_mode_at_power_up && s.limits_under_io && s.backlight && s.no_logo &&
                s.state_machine);
        QVERIFY(!s.maxmin_under_io && !s.plus_sign && !s.line_end_lf && !s.spare);
        QCOMPARE(power_up_view_texts()[s.power_up_view], QString("Limit Status Display"));
        QCOMPARE(power_up_channel_texts()[s.power_up_channel], QString("CH2"));
        QCOMPARE(power_up_data_texts()[s.power_up_data], QString("Min data"));
        // Changing one field of a copy must change one bit: the plus sign is 0x1000, which turns
        // 0x2D4B into 0x3D4B.
        SystemSettings plus = s;
        plus.plus_sign = true;
        QCOMPARE(pack_ss(plus), Long(0x3D4B));
        QVERIFY(unpack_ss(0x8000).spare);
        QVERIFY(unpack_ss(0x4000).line_end_lf);
        // Three bits can hold 7, but there are only six data texts, so the value needs a range
        // check before the lookup.
        QCOMPARE(unpack_ss(0x00E0).power_up_data, 7);
        // All 65536 words are tried. Long is wider than 16 bits, so the counter can pass 0xFFFF
        // and end the loop. The failing word is reported in hex.
        for (Long w = 0; w <= 0xFFFF; ++w)
            if (pack_ss(unpack_ss(w)) != w) QFAIL(qPrintable(QString::number(w, 16)));
        // Bits above 15 are not kept, in contrast to words whose unpacked form has an other_bits
        // field.
        QCOMPARE(pack_ss(unpack_ss(0x12345)), Long(0x2345));
        QCOMPARE(power_up_data_texts().size(), 6);
        QCOMPARE(power_up_view_texts().size(), 4);
        // Contrast: 0 and above 100 show 50.
        QCOMPARE(contrast_shown(100), 100);
        QCOMPARE(contrast_shown(1), 1);
        QCOMPARE(contrast_shown(0), 50);
        QCOMPARE(contrast_shown(101), 50);
        QCOMPARE(contrast_shown(255), 50);
    }

    void analog_outputs() {
        using namespace words::analog;
        QCOMPARE(drive_code(2), QString("A2"));
        // Only the low two bits choose the channel here: 6 is 110 in binary and gives 2, and 0x13
        // is 10011 and gives 3.
        QCOMPARE(driving_channel_index(6), 2);
        QCOMPARE(driving_channel_index(0x13), 3);
        QCOMPARE(mode_code(1), QString("AM1"));
        // The last letter joins mode and end point: A and B are zero and full scale in volts, C
        // and D the same in milliamps. A mode that is neither gives an empty code.
        QCOMPARE(scaling_code(1, kVolts, false), QString("AU1A"));
        QCOMPARE(scaling_code(1, kVolts, true), QString("AU1B"));
        QCOMPARE(scaling_code(2, kMilliamps, false), QString("AU2C"));
        QCOMPARE(scaling_code(2, kMilliamps, true), QString("AU2D"));
        QCOMPARE(scaling_code(2, 2, true), QString());
        QCOMPARE(scaling_title(kVolts, false), QString("Volts at Zero"));
        QCOMPARE(scaling_title(kMilliamps, true), QString("mA at FS"));
        // Points: p 0..11 over both outputs.
        QCOMPARE(point_code(0), QString("AT1A"));
        QCOMPARE(point_code(5), QString("AT1F"));
        QCOMPARE(point_code(6), QString("AT2A"));
        QCOMPARE(point_code(11), QString("AT2F"));
        // With six points per output, p = 7 is 6 + 1 and so belongs to output 2, and p = 9 is
        // point 3 of that output.
        QCOMPARE(output_of(7), 2);
        QCOMPARE(point_of(9), 3);
        // Points 0 to 2 are the voltage points and 3 to 5 the current points, so each mode uses
        // just one half of the set.
        QVERIFY(point_fits_mode(0, kVolts) && !point_fits_mode(3, kVolts));
        QVERIFY(point_fits_mode(5, kMilliamps) && !point_fits_mode(2, kMilliamps));
        QCOMPARE(QString(kDacPoints[1].caption), QString("+ 0 V"));
        QCOMPARE(QString(kDacPoints[3].caption), QString(" 4 mA"));
        // The nominal lines.
        QCOMPARE(nominal_output(kZeroV, 32971.6), 0.0);
        QVERIFY(qAbs(nominal_output(kPlus10V, 54269.8) - 10) < 1e-12);
        // This tolerance is wider because the nominal points are not quite symmetric. The zero
        // count 32971.6 lies 21298.2 below the count for +10 V but only 21298.1 above this one, so
        // a line through zero and +10 V gives about -9.99995 here.
        QVERIFY(qAbs(nominal_output(kMinus10V, 11673.5) + 10) < 1e-3);
        QCOMPARE(nominal_output(k12mA, 37343.2), 12.0);
        QVERIFY(qAbs(nominal_output(k20mA, 55224.4) - 20) < 1e-12);
        QCOMPARE(clamp_count(-3), 0.0);
        QCOMPARE(clamp_count(70000), 65535.0);
        // Only the range is limited, to 0 through 65535. Fractions of a count are kept, not
        // rounded.
        QCOMPARE(clamp_count(1234.5), 1234.5);
        QCOMPARE(direct_drive_code(1), QString("AOA"));
        QCOMPARE(direct_drive_code(2), QString("AOB"));
    }

    void numbers_for_the_instrument() {
        // The standard text form, always with ".", whatever the regional format.
        const tolz::NumberSeparators was = tolz::number_separators();
        // The text has at most 15 significant digits, so 13803.318507218709 loses its last two,
        // and a very small number switches to the exponent form.
        const struct {
            double v;
            const char* text;
        } cases[] = {{13803.318507218709, "13803.3185072187"},
                     {11673.5, "11673.5"},
                     {0, "0"},
                     {65535, "65535"},
                     {-0.25, "-0.25"},
                     {0.00001, "1E-05"}};
        // Both decimal signs must give the same text, since number_text must not follow the
        // regional setting.
        for (const char* decimal : {".", ","}) {
            tolz::set_number_separators(
                {QString::fromLatin1(decimal), QStringLiteral(";"), QStringLiteral(" ")});
            for (const auto& c : cases)
                QCOMPARE(words::number_text(c.v), QString(c.text));
        }
        tolz::set_number_separators(was);
    }

    void logic_io_rows() {
        using namespace words::io;
        QCOMPARE(input_action_rows("CAL"), 8);
        // The row count depends on the module type. Row 10, "Reset Counter", is reached only with
        // the 11 rows of UDC.
        QCOMPARE(input_action_rows("UDC"), 11);
        QCOMPARE(input_action_rows("DCS"), 10);
        QCOMPARE(input_action_rows("ACU"), 10);
        QCOMPARE(input_action_name(0), QString("Tare"));
        QCOMPARE(input_action_name(7), QString("Do Max/Mins"));
        QCOMPARE(input_action_name(10), QString("Reset Counter"));
        QCOMPARE(input_action_name(11), QString());
        QCOMPARE(output_event_name(0), QString("High Limit"));
        // Events come in pairs, the plain one at an even index and its negation at the next odd
        // one.
        QCOMPARE(output_event_name(1), QString("Not High Limit"));
        QCOMPARE(output_event_name(9), QString("Not At Min"));
        QCOMPARE(output_event_base(3), QString("In Limit"));
        QCOMPARE(row_letter(10), QString("K"));
        // Plain bit strings, lowest bit first.
        QCOMPARE(bit_string(0x5000, kInputs), QString("1-1-"));
        QCOMPARE(bit_string(0x0041, kOutputs), QString("1-----"));
        // Outputs are bits 0 to 5 and the matrix is bits 6 to 11. 0x0041 has bits 0 and 6 set, the
        // first column of each group, so both strings look the same.
        QCOMPARE(bit_string(0x0041, kMatrix), QString("1-----"));
        QCOMPARE(bit_string(0x4003, kInputs), QString("--1-"));
        QCOMPARE(bit_string(0x4003, kOutputs), QString("11----"));
        QCOMPARE(bit_string(0xFFFF, kMatrix), QString("111111"));
        QCOMPARE(kOutputEventBits, Long(0x0FFF));
    }

    void pattern_words() {
        using namespace words::sp;
        QCOMPARE(word_index(1, kValue), 0);
        // Each pattern has four words, so the index is 4 (pattern - 1) plus the kind: 4 * 7 + 3 =
        // 31.
        QCOMPARE(word_index(8, kNotOut), 31);
        // The letters follow the ASCII order past Z: index 26 is "[" and index 31 is the grave
        // accent.
        QCOMPARE(word_code(word_index(7, kOut)), QString("SP["));
        QCOMPARE(word_code(word_index(7, kNotOut)), QString("SP\\"));
        QCOMPARE(word_code(31), QString("SP`"));
        QCOMPARE(word_code(26), QString("SP["));
        QCOMPARE(pattern_of_letter(u'`'), 8);
        QCOMPARE(word_of_letter(u'`'), int(kNotOut));
        QCOMPARE(pattern_of_letter(u'E'), 2);
        QCOMPARE(word_of_letter(u'F'), int(kCare));
        // These two characters lie directly outside the valid range, one after the grave accent
        // and one before "A", and so test both limits.
        QCOMPARE(pattern_of_letter(u'a'), -1);
        QCOMPARE(pattern_of_letter(u'@'), -1);
        // Value 0x1001 under care 0x1003: bit 0 "1", bit 1 "0", bit 12 "1".
        const Definition d = unpack_definition(0x1001, 0x1003);
        QString shown;
        for (Bit b : d)
            shown += bit_char(b);
        QCOMPARE(shown, QString("10----------1---"));
        QCOMPARE(definition_value(d), Long(0x1001));
        QCOMPARE(definition_care(d), Long(0x1003));
        // A value bit without its care bit is dropped, so are bits above 15.
        const Definition loose = unpack_definition(0x18004, 0x10001);
        QCOMPARE(definition_value(loose), Long(0));
        QCOMPARE(definition_care(loose), Long(1));
        // The rule for any pair is that the value read back equals value & care, so a definition
        // cannot hold a set bit that is marked as don't care.
        for (Long care : {0x0000, 0xFFFF, 0xA5A5, 0x8001})
            for (Long value : {0x0000, 0xFFFF, 0x1234})
                QCOMPARE(definition_value(unpack_definition(value, care)), Long(value & care));
    }
};

VRK_TEST_CLASS(TestSystemWords)
#include "tst_system_words.moc"
