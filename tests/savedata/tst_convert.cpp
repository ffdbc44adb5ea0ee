// The conversion of a capture file: the example line, negative values,
// bad lines counted, line ends of every kind (also across the reader's
// blocks), the number texts, the output path and the logger's messages.
#include "tests/support/registry.h"

#include "common/tolz_text.h"
#include "tests/link/sim_link.h"
#include "utilities/savedata/convert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cmath>
#include <cstring>

using savedata::StreamChoices;
using vrk::test::file_bytes;
using vrk::test::path_of;
using vrk::test::write_bytes;

namespace {

const StreamChoices kAll{true, true, true};
const Single kScale10000 = savedata::channel_scale(10000);
const Single kScale5000 = savedata::channel_scale(5000);

struct Converted {
    savedata::ConversionResult result;
    QByteArray bytes;
};

Converted convert(const QByteArray& capture, const StreamChoices& c, Single s1 = kScale10000,
                  Single s2 = kScale5000) {
    const QString path = path_of(QStringLiteral("sda0001.dat"));
    write_bytes(path, capture);
    QFile::remove(path_of(QStringLiteral("sda0001.txt")));
    Converted out;
    out.result = savedata::convert_stream_file(path, c, s1, s2);
    out.bytes = file_bytes(out.result.converted_path);
    return out;
}

} // namespace

class TestConvert : public QObject {
    Q_OBJECT
private slots:
    void the_example_line() {
        const Converted c = convert("3D09,2710,186A0\r\n", kAll);
        QCOMPARE(c.result.error, QString());
        QCOMPARE(c.bytes, QByteArray("2.0000,0.1525879,0.7629395\r\n"));
        QCOMPARE(c.result.samples, 1);
        QCOMPARE(c.result.bad_lines, 0);
        QCOMPARE(c.result.converted_path, path_of(QStringLiteral("sda0001.txt")));
    }

    void fields_follow_the_choices() {
        struct Case {
            const char* name;
            StreamChoices choices;
            QByteArray in;
            QByteArray out;
            Long bad;
        };
        const Case cases[] = {
            // Time stamp and channel 2: the value comes from the second
            // field, scaled by channel 2's full scale.
            {"time and channel 2",
             {true, false, true},
             "3D09,2710\r\n",
             "2.0000,0.07629395\r\n",
             0},
            {"channel 1 alone", {false, true, false}, "2710\r\n", "0.1525879\r\n", 0},
            {"two fields for one channel", {false, true, false}, "2710,2710\r\n", "", 1},
            {"one field for two", {false, true, true}, "2710\r\n", "", 1},
            {"no choice at all", {false, false, false}, "2710\r\n\r\n", "", 2},
            // Signed 32-bit fields: -15625 ticks, -10000 and -100000 counts.
            {"negative values", kAll, "FFFFC2F7,FFFFD8F0,FFFE7960\r\n",
             "-2.0000,-0.1525879,-0.7629395\r\n", 0},
            {"lower case and leading zeros", kAll, "0003d09,000002710,186a0\r\n",
             "2.0000,0.1525879,0.7629395\r\n", 0},
            {"the extremes", kAll, "7FFFFFFF,80000000,0\r\n", "274877.9068,-32768,0\r\n", 0},
        };
        for (const Case& k : cases) {
            const Converted c = convert(k.in, k.choices);
            QVERIFY2(c.result.error.isEmpty(), k.name);
            QVERIFY2(c.bytes == k.out, qPrintable(QString(k.name) + ": " + c.bytes));
            QVERIFY2(c.result.bad_lines == k.bad, k.name);
        }
    }

    void bad_lines_are_counted_and_the_rest_converted() {
        const QByteArray in = "3D09,2710\r\n"         // too few fields
                              "3D09,2710,186A0\r\n"   // good
                              "3D09,XYZ,186A0\r\n"    // not hex
                              "3D09,,186A0\r\n"       // an empty field
                              "3D09,123456789,1\r\n"  // more than 32 bits
                              "3D09,2710,186A0,1\r\n" // too many
                              " 3D09,2710,186A0\r\n"  // a blank is no hex digit
                              "\r\n"                  // an empty line
                              "7A12,0,1\r\n";         // good
        const Converted c = convert(in, kAll);
        QCOMPARE(c.result.bad_lines, 7);
        QCOMPARE(c.result.samples, 2);
        QCOMPARE(c.bytes, QByteArray("2.0000,0.1525879,0.7629395\r\n"
                                     "4.0000,0,7.629395E-06\r\n"));

        // Every line bad: an empty file.
        const Converted none = convert("1,2\r\n3,4\r\n", {false, true, false});
        QCOMPARE(none.result.bad_lines, 2);
        QCOMPARE(none.result.samples, 0);
        QVERIFY(QFileInfo::exists(none.result.converted_path));
        QCOMPARE(none.bytes, QByteArray());
    }

    void line_ends_of_every_kind() {
        const StreamChoices one{false, true, false};
        const Converted c = convert("1\r2\n3\r\n4\r\r\n5", one, 1);
        // CR, LF, CR LF; a CR CR LF holds an empty line; a last line needs
        // no line end.
        QCOMPARE(c.bytes, QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n"));
        QCOMPARE(c.result.bad_lines, 1);

        // A CR LF pair cut by the reader's 1 MiB block is one line end, and
        // a line cut by it is one line.
        QByteArray big = "123\r\n";
        while (big.size() < (1 << 20) + 1000)
            big += "1\r\n";
        QCOMPARE(big.mid((1 << 20) - 1, 2), QByteArray("\r\n"));
        QByteArray cut = "12";
        while (cut.size() < (1 << 20) - 2)
            cut += "\n1";
        cut += "23456\n";
        for (const QByteArray& in : {big, cut}) {
            const Converted b = convert(in, one, 1);
            QCOMPARE(b.result.bad_lines, 0);
            QCOMPARE(b.result.samples, Long(in.count('\n')));
        }
    }

    void number_texts() {
        struct Case {
            Long ticks;
            const char* text;
        };
        for (const Case& c :
             {Case{0, "0.0000"}, Case{1, "0.0001"}, Case{-1, "-0.0001"}, Case{3, "0.0004"},
              Case{15625, "2.0000"}, Case{-15625, "-2.0000"}, Case{2147483647, "274877.9068"},
              Case{-2147483647 - 1, "-274877.9069"}})
            QCOMPARE(savedata::seconds_text(c.ticks), QString(c.text));

        struct Value {
            Single v;
            const char* text;
        };
        for (const Value& c :
             {Value{0, "0"}, Value{-0.0f, "0"}, Value{0.5f, "0.5"}, Value{-0.5f, "-0.5"},
              Value{1e16f, "1E+16"}, Value{1e-5f, "1E-05"}, Value{0.0001f, "0.0001"},
              Value{1234567, "1234567"}, Value{12345678, "1.234568E+07"}, Value{1e-30f, "1E-30"},
              Value{3.4e38f, "3.4E+38"}, Value{100, "100"}, Value{0.1525879f, "0.1525879"}})
            QCOMPARE(savedata::value_text(c.v), QString(c.text));
        // The same text as the suite's standard form of a Single.
        QRandomGenerator rng(28);
        for (int i = 0; i < 20000; ++i) {
            const Single v = static_cast<Single>(
                double(Long(rng.generate())) *
                double(savedata::channel_scale(std::pow(10.0, rng.bounded(12) - 4))));
            QCOMPARE(savedata::value_text(v), tolz::single_text(v));
        }
    }

    void a_point_whatever_the_number_format() {
        const tolz::NumberSeparators before = tolz::number_separators();
        tolz::set_number_separators(
            {QStringLiteral(","), QStringLiteral(";"), QStringLiteral(".")});
        const Converted c = convert("3D09,2710,186A0\r\n", kAll);
        tolz::set_number_separators(before);
        QCOMPARE(c.bytes, QByteArray("2.0000,0.1525879,0.7629395\r\n"));
    }

    void paths_and_messages() {
        QCOMPARE(savedata::converted_path_for(QStringLiteral("c:\\data/sda0007.dat")),
                 QStringLiteral("c:\\data/sda0007.txt"));
        QCOMPARE(
            savedata::data_location_text(QStringLiteral("c:\\data/sda0001.txt"), 12),
            QStringLiteral("Your data is in the file\r\n   c:/data/sda0001.txt\r\n12 samples"));
        QCOMPARE(savedata::bad_lines_text(3), QStringLiteral("3 Bad lines in output file"));
        QCOMPARE(savedata::channel_scale(10000), 1.52587890625e-05f);
    }

    void files_that_cannot_be_used_are_reported() {
        // No capture file: an error, and an older conversion stays as it was.
        const QString missing = path_of(QStringLiteral("sda9999.dat"));
        write_bytes(path_of(QStringLiteral("sda9999.txt")), "old\r\n");
        const savedata::ConversionResult r = savedata::convert_stream_file(missing, kAll, 1, 1);
        QVERIFY(r.error.contains(missing));
        QCOMPARE(file_bytes(r.converted_path), QByteArray("old\r\n"));

        // A converted name that cannot be a file.
        const QString dat = path_of(QStringLiteral("sda0002.dat"));
        write_bytes(dat, "3D09,2710,186A0\r\n");
        QDir().mkpath(path_of(QStringLiteral("sda0002.txt")));
        const savedata::ConversionResult w = savedata::convert_stream_file(dat, kAll, 1, 1);
        QVERIFY(w.error.contains(path_of(QStringLiteral("sda0002.txt"))));
        QVERIFY(QFileInfo(w.converted_path).isDir());
    }
};

VRK_TEST_CLASS(TestConvert)
#include "tst_convert.moc"
