// Every writer of a data file on a disk that fills up: the main program's CSV
// file and graph file (through its poll, against a simulated instrument), the
// bus monitor's CSV file, the data logger's capture file and its conversion.
// Each runs in a child process whose files may grow only so far. Retry with
// the disk still full asks again; Retry after room was made goes on with
// whole rows and no row twice; Cancel ends the program with status 1 and
// leaves files that end with a whole line. The logger, ended so, stops the
// instrument's stream.
#include "tests/mainwin/main_fixture.h"

#include "busmon/data_files.h"
#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "platform/settings_store.h"
#include "sim/simulator.h"
#include "tests/busmon/data_lines.h"
#include "tests/busmon/fake_line.h"
#include "tests/support/writer_child.h"
#include "utilities/savedata/capture_file.h"
#include "utilities/savedata/convert.h"
#include "utilities/savedata/frm_savedatazorplus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <functional>
#include <memory>

using platform::MsgAnswer;
using vrk::test::WriterChild;

namespace {

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The lines of a file that ends with a line end; each ends with CR LF.
QList<QByteArray> lines_of(const QByteArray& bytes) {
    QList<QByteArray> l = bytes.split('\n');
    l.removeLast();
    for (QByteArray& line : l)
        line.chop(1);
    return l;
}

// A file of whole lines only: it ends with CR LF and holds no other CR or LF.
bool whole_lines(const QByteArray& bytes) {
    if (bytes.isEmpty()) return true;
    if (!bytes.endsWith("\r\n")) return false;
    return bytes.count('\n') == bytes.count("\r\n") && bytes.count('\r') == bytes.count("\r\n");
}

constexpr int kRows = 40;

// One writer: set up in this process, made to write in the child.
struct Writer {
    QString file;                   // the file that fills up
    std::function<void()> write;    // the child's work: kRows rows
    QByteArray expected;            // the whole file after the work, when known
    std::function<QString()> check; // else: "" when the rows are right
    QString removed_on_cancel;      // a file Cancel removes
    qint64 room = 0;                // bytes the file may hold
};

} // namespace

class TestDataWriters : public QObject, public vrk::test::MainFixture {
    Q_OBJECT

    QString folder;
    std::unique_ptr<demobuszor_bas::DataSaver> bus_saver;
    std::unique_ptr<savedata::CaptureFile> capture;

    // Rows of the main program's files: first fields that never go back,
    // no row twice (the values move on at every poll), and the count the
    // child polled.
    static QString rising_rows(const QString& path, qsizetype skip_header, int count) {
        const QList<QByteArray> lines = lines_of(bytes_of(path));
        QList<QByteArray> rows;
        for (const QByteArray& l : lines)
            if (!l.startsWith("# ")) rows << l;
        if (lines.size() - rows.size() != skip_header)
            return QStringLiteral("header lines: %1").arg(lines.size() - rows.size());
        if (rows.size() != count) return QStringLiteral("%1 rows").arg(rows.size());
        double last = -1;
        QSet<QByteArray> seen;
        for (const QByteArray& r : rows) {
            const QList<QByteArray> f = r.split(',');
            bool ok = false;
            const double first = f[0].toDouble(&ok);
            if (f.size() != 4 || !ok || first < last || seen.contains(r))
                return QString::fromLatin1("row " + r);
            seen.insert(r);
            last = first;
        }
        return QString();
    }

    Writer main_program(bool csv) {
        load();
        if (csv) w->toggle_saving();
        Writer wr;
        const QString graph = w->graph_file_path();
        const QString data = w->data_file().name;
        wr.file = csv ? data : graph;
        wr.write = [this] {
            for (int i = 0; i < kRows; ++i)
                w->poll_cycle();
            // Kept for the test: the program's end would delete it.
            tolz::close_file(w->graph_file_number());
        };
        const qsizetype header = csv ? lines_of(bytes_of(data)).size() : 0;
        wr.check = [file = wr.file, header] { return rising_rows(file, header, kRows); };
        wr.removed_on_cancel = graph;
        wr.room = bytes_of(wr.file).size() + 100;
        return wr;
    }

    Writer bus_monitor() {
        bus_saver = std::make_unique<demobuszor_bas::DataSaver>(demobuszor_bas::SavePlaces{
            [this] { return folder; }, [] { return QStringLiteral("Demobus"); }});
        bustest::FakeLine line;
        demobuszor_bas::RecordTable table;
        bustest::rebuild(table, QStringLiteral("A"), false, line);
        bus_saver->start_saving(false, table, nullptr);
        Writer wr;
        wr.file = bus_saver->save_file_path;
        wr.expected = bytes_of(wr.file);
        wr.room = wr.expected.size() + 100;
        for (int i = 0; i < kRows; ++i)
            wr.expected += QByteArray::number(i) + ".000,1.25,-2.5,3e+07\r\n";
        wr.write = [this] {
            for (int i = 0; i < kRows; ++i) {
                bus_saver->row_start_ms();
                bus_saver->write_row(QString::number(i) + QStringLiteral(".000,1.25,-2.5,3e+07"));
            }
        };
        return wr;
    }

    Writer logger_capture() {
        capture = std::make_unique<savedata::CaptureFile>();
        Writer wr;
        wr.file = folder + QStringLiteral("/sda0001.dat");
        capture->open(wr.file);
        // Blocks as the line delivers them: lines split anywhere.
        QByteArray stream;
        for (int i = 0; i < kRows; ++i)
            stream += QByteArray::number(15625 * i, 16).toUpper() + ",2710,186A0\n";
        wr.expected = QByteArray(stream).replace("\n", "\r\n");
        wr.room = 100;
        wr.write = [this, stream] {
            for (qsizetype at = 0; at < stream.size(); at += 7)
                capture->append(QString::fromLatin1(stream.mid(at, 7)));
        };
        return wr;
    }

    Writer logger_conversion() {
        const QString dat = folder + QStringLiteral("/sda0002.dat");
        QByteArray capture_bytes;
        for (int i = 0; i < kRows; ++i)
            capture_bytes += QByteArray::number(15625 * i, 16).toUpper() + ",2710,186A0\r\n";
        write_file(dat, capture_bytes);
        const savedata::StreamChoices all{true, true, true};
        const Single s1 = savedata::channel_scale(10000), s2 = savedata::channel_scale(5000);
        Writer wr;
        // Converted once with room to spare: what the child must write.
        wr.file = savedata::convert_stream_file(dat, all, s1, s2).converted_path;
        wr.expected = bytes_of(wr.file);
        QFile::remove(wr.file);
        wr.room = 100;
        wr.write = [dat, all, s1, s2] { savedata::convert_stream_file(dat, all, s1, s2); };
        return wr;
    }

    Writer writer(const QString& name) {
        if (name == QLatin1String("main CSV")) return main_program(true);
        if (name == QLatin1String("graph file")) return main_program(false);
        if (name == QLatin1String("bus monitor CSV")) return bus_monitor();
        if (name == QLatin1String("logger capture")) return logger_capture();
        return logger_conversion();
    }

    static void add_writers() {
        QTest::addColumn<QString>("name");
        for (const char* n :
             {"main CSV", "graph file", "bus monitor CSV", "logger capture", "logger conversion"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }

private slots:
    void init() {
        set_up();
        folder = data_dir;
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + u'/' + f);
        platform::settings::delete_section(names::kMZorPlus, "Settings");
        tolz::save_setting(names::kMZorPlus, "Directories", "Data Directory", folder);
    }
    void cleanup() {
        bus_saver.reset();
        capture.reset();
        tear_down();
    }

    void retry_asks_again_and_goes_on_once_there_is_room_data() { add_writers(); }
    void retry_asks_again_and_goes_on_once_there_is_room() {
        QFETCH(QString, name);
        const Writer wr = writer(name);
        QVERIFY(!wr.file.isEmpty());
        WriterChild child(rlim_t(wr.room), wr.write);
        QVERIFY(child.started());
        const std::optional<QString> first = child.next_box();
        if (!first) QFAIL(qPrintable(WriterChild::describe(child.finish())));
        QVERIFY2(first->startsWith(QStringLiteral("Error 61:Disk full\r\n"
                                                  "Unable to print to file number ")),
                 qPrintable(*first));
        // Retry on a disk still full: asked again, the same.
        child.answer(MsgAnswer::Retry);
        const std::optional<QString> second = child.next_box();
        if (!second) QFAIL(qPrintable(WriterChild::describe(child.finish())));
        QCOMPARE(*second, *first);
        // Room made, Retry: the rows go on.
        QVERIFY(child.raise_limit());
        child.answer(MsgAnswer::Retry);
        QCOMPARE(child.next_box(), std::optional<QString>());
        const int status = child.finish();
        QVERIFY2(status == 0, qPrintable(WriterChild::describe(status)));
        const QByteArray bytes = bytes_of(wr.file);
        QVERIFY(bytes.size() > wr.room);
        QVERIFY(whole_lines(bytes));
        if (!wr.expected.isEmpty())
            QCOMPARE(bytes, wr.expected);
        else
            QVERIFY2(wr.check().isEmpty(), qPrintable(wr.check()));
    }

    void cancel_ends_the_program_with_whole_lines_data() { add_writers(); }
    void cancel_ends_the_program_with_whole_lines() {
        QFETCH(QString, name);
        const Writer wr = writer(name);
        WriterChild child(rlim_t(wr.room), wr.write);
        const std::optional<QString> box = child.next_box();
        if (!box) QFAIL(qPrintable(WriterChild::describe(child.finish())));
        QVERIFY2(box->startsWith(QStringLiteral("Error 61:Disk full\r\n")), qPrintable(*box));
        child.answer(MsgAnswer::Cancel);
        QCOMPARE(child.next_box(), std::optional<QString>());
        const int status = child.finish();
        QVERIFY2(status == 1, qPrintable(WriterChild::describe(status)));
        const QByteArray bytes = bytes_of(wr.file);
        QVERIFY2(whole_lines(bytes), bytes.right(40).constData());
        QVERIFY(bytes.size() <= wr.room);
        // What is left is what was written, from the start.
        if (!wr.expected.isEmpty()) QVERIFY(wr.expected.startsWith(bytes));
        if (!wr.removed_on_cancel.isEmpty()) QVERIFY(!QFileInfo::exists(wr.removed_on_cancel));
    }

    void the_logger_ended_by_cancel_stops_the_stream() {
        link->with_sim([](sim::Simulator& s) { s.set_pacing_baud(sim::kLineBaud); });
        for (const char* key : {"TIME", "CHN1", "CHN2"})
            tolz::save_setting(names::kMZorPlus, "Savedata", key, "1");
        tolz::save_setting(names::kMZorPlus, "Savedata", "Message", "");
        WriterChild child(2000, [] {
            frm_savedatazorplus form;
            form.run();
        });
        const std::optional<QString> box = child.next_box();
        if (!box) QFAIL(qPrintable(WriterChild::describe(child.finish())));
        QVERIFY2(box->startsWith(QStringLiteral("Error 61:Disk full\r\n")), qPrintable(*box));
        child.answer(MsgAnswer::Cancel);
        const int status = child.finish();
        QVERIFY2(status == 1, qPrintable(WriterChild::describe(status)));
        // The stop went out after the stream's set-up, with no reply awaited.
        QTRY_COMPARE(link->commands().value(link->commands().size() - 1), QByteArray("ZZ"));
        const QByteArrayList commands = link->commands();
        QVERIFY(commands.contains("ZZYC0"));
        QVERIFY(commands.lastIndexOf("ZZ") > commands.lastIndexOf("ZZYC0"));
        const QStringList files = QDir(folder).entryList({"sda*.dat"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QByteArray bytes = bytes_of(folder + u'/' + files[0]);
        QVERIFY(bytes.size() > 0 && bytes.size() <= 2000);
        QVERIFY2(whole_lines(bytes), bytes.right(40).constData());
    }
};

VRK_TEST_CLASS(TestDataWriters)
#include "tst_data_writers.moc"
