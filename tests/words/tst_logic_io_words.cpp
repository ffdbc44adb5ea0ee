// The logic I/O rows and the pattern words as the dialogs show and write
// them: bit strings both ways, the pattern letters, and the 32 words packed
// from and unpacked to their screen rows.
#include "tests/support/registry.h"

#include "words/io.h"
#include "words/sp.h"

class TestLogicIoWords : public QObject {
    Q_OBJECT
private slots:
    void bit_strings_both_ways_data() {
        QTest::addColumn<QString>("bits");
        QTest::addColumn<Long>("mask");
        QTest::addColumn<Long>("word");
        using namespace words::io;
        QTest::newRow("inputs") << "1-1-" << kInputs << Long(0x5000);
        QTest::newRow("row C, columns 1 and 2") << "11--------------" << kWord << Long(0x0003);
        QTest::newRow("logic input 4") << "---------------1" << kWord << Long(0x8000);
        QTest::newRow("cleared") << "----------------" << kWord << Long(0);
        QTest::newRow("event, matrix 6") << "-----------1" << kOutputEventBits << Long(0x0800);
        QTest::newRow("all outputs") << "111111" << kOutputs << Long(0x003F);
        QTest::newRow("matrix 1") << "1-----" << kMatrix << Long(0x0040);
    }
    void bit_strings_both_ways() {
        QFETCH(QString, bits);
        QFETCH(Long, mask);
        QFETCH(Long, word);
        QCOMPARE(words::io::word_of_bit_string(bits, mask), word);
        QCOMPARE(words::io::bit_string(word, mask), bits);
    }

    void bit_strings_read_only_what_the_mask_shows() {
        using namespace words::io;
        // Bits 12 and up of an event word, and 16 and up of an action word,
        // have no column: a row rebuilt from its columns loses them.
        QCOMPARE(word_of_bit_string(bit_string(0xF801, kOutputEventBits), kOutputEventBits),
                 Long(0x0801));
        QCOMPARE(word_of_bit_string(bit_string(0x18001, kInputActionBits), kInputActionBits),
                 Long(0x8001));
        // A short string leaves the rest clear; characters past the mask
        // count for nothing; "0" is not a set bit.
        QCOMPARE(word_of_bit_string("1", kWord), Long(1));
        QCOMPARE(word_of_bit_string("1-1-1111", kInputs), Long(0x5000));
        QCOMPARE(word_of_bit_string("0101", kInputs), Long(0xA000));
        QCOMPARE(word_of_bit_string(QString(), kWord), Long(0));
        QCOMPARE(row_code(kIa, 2), QString("IAC"));
        QCOMPARE(row_code(kIa, 10), QString("IAK"));
        QCOMPARE(row_code(kOe, 9), QString("OEJ"));
    }

    void pattern_letters() {
        using namespace words::sp;
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`");
        QCOMPARE(letters.size(), kWordCount);
        for (int i = 0; i < kWordCount; ++i) {
            QCOMPARE(word_letter(i), letters.mid(i, 1));
            QCOMPARE(word_code(i), QStringLiteral("SP") + letters[i]);
            QCOMPARE(pattern_of_letter(letters[i]), i / 4 + 1);
            QCOMPARE(word_of_letter(letters[i]), i % 4);
        }
        // Output row r shows word 4 (r div 2) + 2 + (r mod 2).
        QCOMPARE(output_row_word(0), 2);
        QCOMPARE(output_row_word(1), 3);
        QCOMPARE(output_row_word(12), 26); // "[": pattern 7 OUT
        QCOMPARE(output_row_word(13), 27); // "\": pattern 7 Not OUT
        QCOMPARE(output_row_word(15), 31); // the grave accent
    }

    void definition_strings() {
        using namespace words::sp;
        QCOMPARE(definition_string(unpack_definition(0x1001, 0x1003)), QString("10----------1---"));
        const Definition d = definition_from_string("10----------1---");
        QCOMPARE(definition_value(d), Long(0x1001));
        QCOMPARE(definition_care(d), Long(0x1003));
        // Other characters and missing positions are don't care.
        QCOMPARE(definition_care(definition_from_string("1x0")), Long(0x0005));
        QCOMPARE(definition_value(definition_from_string("1x0")), Long(0x0001));
        QCOMPARE(definition_care(definition_from_string(QString())), Long(0));
    }

    void patterns_pack_and_unpack() {
        using namespace words::sp;
        Words w{};
        w[0] = 0x1001;  // SPA value of pattern 1
        w[1] = 0x1003;  // SPB care
        w[2] = 0xF03F;  // SPC OUT: bits 12-15 have no column
        w[3] = 0x0840;  // SPD Not OUT
        w[4] = 0x0006;  // SPE value where care is clear: not shown
        w[5] = 0x0002;  // SPF care
        w[28] = 0x8000; // SP] value of pattern 8
        w[29] = 0x18000;
        w[31] = 0x0FFF;
        const Rows rows = unpack_patterns(w);
        QCOMPARE(rows.definitions[0], QString("10----------1---"));
        QCOMPARE(rows.outputs[0], QString("111111------"));
        QCOMPARE(rows.outputs[1], QString("------1----1"));
        QCOMPARE(rows.definitions[1], QString("-1--------------"));
        QCOMPARE(rows.definitions[7], QString("---------------1"));
        QCOMPARE(rows.definitions[2], QString(16, u'-'));
        QCOMPARE(rows.outputs[15], QString(12, u'1'));
        QCOMPARE(rows.outputs[14], QString(12, u'-'));

        const Words back = pack_patterns(rows);
        Words expected = w;
        expected[2] = 0x003F;
        expected[4] = 0x0002;
        expected[29] = 0x8000;
        for (int i = 0; i < kWordCount; ++i)
            QCOMPARE(back[i], expected[i]);
        // What was packed unpacks to the same rows.
        const Rows again = unpack_patterns(back);
        QCOMPARE(again.definitions, rows.definitions);
        QCOMPARE(again.outputs, rows.outputs);
    }
};

VRK_TEST_CLASS(TestLogicIoWords)
#include "tst_logic_io_words.moc"
