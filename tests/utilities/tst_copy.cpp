// The configuration copy programs: vrk-fromzorplus run as a child writes the
// instrument's configuration with the analog output trims; vrk-tozorplus's
// window uploads it to a second instrument, asks about the trims, reports
// channel mismatches, refused lines and the Stop button; a cancelled file
// dialog opens no port.
#include "common/names.h"
#include "tests/support/registry.h"

#include "common/end_program.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "platform/env.h"
#include "platform/serial_port.h"
#include "sim/config_file.h"
#include "sim/simulator_thread.h"
#include "tests/support/scripted_prompter.h"
#include "utilities/copy/frm_zorplus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

using platform::MsgAnswer;
using sim::Fault;
using vrk::test::ScriptedPrompter;

namespace {

const QString kTrimsQuestion = QStringLiteral("This configuration contains") + names::kCrLf +
                               QStringLiteral("   Techs Analog Output Calibration info.") +
                               names::kCrLf + names::kCrLf + QStringLiteral("Should I upload it?");

QString path_of(const QString& name) {
    return QDir(vrk::test::work_dir()).filePath(name);
}

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray without_stamp(const QByteArray& file) {
    static const QRegularExpression stamp(QStringLiteral("written at [0-9T:-]+\r\n"));
    return QString::fromLatin1(file)
        .replace(stamp, QStringLiteral("written at STAMP\r\n"))
        .toLatin1();
}

// The commands of a file's data lines.
QList<QByteArray> data_commands(const QByteArray& file) {
    QList<QByteArray> out;
    for (const QByteArray& line : file.split('\n')) {
        if (line.startsWith(";;") || !line.contains('\t')) continue;
        out << line.left(line.indexOf('\t'));
    }
    return out;
}

// The frames an instrument received, without ID byte and terminator.
QList<QByteArray> commands_of(const sim::Simulator& s) {
    QList<QByteArray> out;
    for (QByteArray f : s.received()) {
        while (f.endsWith('\n') || f.endsWith('\r'))
            f.chop(1);
        if (!f.isEmpty() && f[0] == 'A') f.remove(0, 1);
        out << f;
    }
    return out;
}

// Settings an instrument holds beyond its defaults, to tell two apart.
void make_first(sim::Instrument& in) {
    for (const char* kv :
         {"SS0410",   "CT40",        "A102",
          "AU1B5",    "AU2D16",      "SPA00FF",
          "SP`1234",  "AT1A11000.5", "AT2F55000.25",
          "FS12500",  "HL12000",     "UN1kN",
          "LC10A",    "CF112345678", "CC1A1.5",
          "IA1C0102", "OE2J0201",    "GN2A1024",
          "UN2psi",   "FL207",       "@B34142434445000000000000000000000000000000"})
        QVERIFY2(in.store(kv), kv);
}

void make_second(sim::Instrument& in) {
    for (const char* kv :
         {"SS0000", "CT20", "AT1A9999", "FS19999", "UN1lb", "CF100000001", "UN2bar"})
        QVERIFY2(in.store(kv), kv);
}

// A simulated instrument reached as COM1 at 115200 baud through the stored
// communication settings, which child programs read as well.
class Line {
public:
    Line() {
        sim = std::make_unique<sim::SimulatorThread>();
        qputenv("VRK_COM1", sim->line_path().toLocal8Bit());
        szor::set_comm_port(1);
        szor::set_comm_baud(QStringLiteral("115200"));
        szor::set_comm_parity_bits(QStringLiteral("n,8"));
        szor::set_comm_id(QStringLiteral("A"));
    }
    ~Line() { qunsetenv("VRK_COM1"); }
    void with(const std::function<void(sim::Instrument&)>& f) {
        sim->call([&](sim::Simulator& s) { f(s.instrument()); });
    }
    void with_sim(const std::function<void(sim::Simulator&)>& f) { sim->call(f); }
    template <class F> auto get(F f) {
        return sim->get([&](sim::Simulator& s) { return f(s.instrument()); });
    }
    const sim::Simulator& simulator() const { return sim->simulator(); }

    std::unique_ptr<sim::SimulatorThread> sim;
};

// Runs a program of this build as a child; its exit code, -1 when it did
// not end by itself.
int run_child(const char* program, const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromLocal8Bit(program), args);
    if (!p.waitForStarted(5000)) return -2;
    // A box would wait for a click that never comes.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

constexpr frm_zorplus::Direction kFrom = frm_zorplus::Direction::FromZor;
constexpr frm_zorplus::Direction kTo = frm_zorplus::Direction::ToZor;

} // namespace

class TestCopy : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        platform::app::set_command_line(QString());
        modelzorp::close_instrument_port();
    }

    void fromzorplus_writes_the_instrument_with_its_trims() {
        Line a;
        a.with(make_first);
        // The whole command line is the path, blanks included.
        const QString path = path_of("from the instrument.zorp");
        QString output;
        QCOMPARE(run_child(VRK_FROMZORPLUS_PATH, {path}, &output), 0);
        const QByteArray written = file_bytes(path);
        QVERIFY2(!written.isEmpty(), qPrintable(output));

        sim::config::DumpOptions o;
        o.with_trims = true;
        o.baud = QStringLiteral("115200");
        o.program_folder = QFileInfo(QString::fromLocal8Bit(VRK_FROMZORPLUS_PATH)).absolutePath();
        o.program_name = QStringLiteral("vrk-fromzorplus");
        const QByteArray expected =
            a.sim->get([&](sim::Simulator& s) { return sim::config::dump(s.instrument(), o); });
        QCOMPARE(without_stamp(written), without_stamp(expected));
        const QList<QByteArray> cmds = data_commands(written);
        for (const char* at : {"AT1A", "AT1F", "AT2A", "AT2F"})
            QVERIFY2(cmds.contains(at), at);
    }

    void the_round_trip_gives_the_second_instrument_the_first_ones_settings() {
        const QString path = path_of("round.zorp");
        std::map<QByteArray, QByteArray> first;
        {
            Line a;
            a.with(make_first);
            QCOMPARE(run_child(VRK_FROMZORPLUS_PATH, {path}), 0);
            first = a.get([](sim::Instrument& in) { return in.values(); });
        }
        const QByteArray file = file_bytes(path);
        const QList<QByteArray> cmds = data_commands(file);
        QVERIFY(cmds.size() > 100);

        Line b;
        b.with(make_second);
        const auto before = b.get([](sim::Instrument& in) { return in.values(); });
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::Yes};
        platform::app::set_command_line(path);
        frm_zorplus form(kTo);
        form.form_load();
        QCOMPARE(form.result_text(), QString());
        QCOMPARE(form.warning_text(), QString());
        QCOMPARE(form.btn_stop->text(), QStringLiteral("Stop Upload"));
        QCOMPARE(form.windowTitle(), path + QStringLiteral(" => zorp"));
        QVERIFY(form.isHidden());
        // The only box was the question about the trims.
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].text, kTrimsQuestion);
        QCOMPARE(p.messages[0].buttons, platform::MsgButtons::YesNo);
        VERIFY_PROMPTER_DONE(p);

        const auto after = b.get([](sim::Instrument& in) { return in.values(); });
        int changed = 0;
        for (const QByteArray& c : cmds) {
            QCOMPARE(after.at(c), first.at(c));
            if (before.at(c) != first.at(c)) ++changed;
        }
        QCOMPARE(changed, 21); // every key make_first sets
        QCOMPARE(b.get([](sim::Instrument& in) { return in.restart_count(); }), 1);
        QVERIFY(b.get([](sim::Instrument& in) { return in.save_count(); }) >= 1);
        QVERIFY(!modelzorp::MSComm1().port_open());
    }

    void declining_the_trims_skips_every_trim_line() {
        Line b;
        const QString path = path_of("trims.zorp");
        {
            sim::Instrument source;
            make_first(source);
            sim::config::DumpOptions o;
            o.with_trims = true;
            QVERIFY(sim::config::dump_to_file(source, path, o));
        }
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::No};
        // Chosen in the file dialog.
        p.file_answers = {path};
        frm_zorplus form(kTo);
        form.form_load();
        QCOMPARE(form.warning_text(), QString());
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].text, kTrimsQuestion);
        QCOMPARE(p.files.size(), size_t(1));
        const platform::FileDialogRequest& d = p.files[0];
        QCOMPARE(d.kind, platform::FileDialogRequest::Kind::Open);
        QVERIFY(d.must_exist);
        QCOMPARE(d.title, QStringLiteral("Upload file to Zor+ Series"));
        QCOMPARE(d.initial_dir, QStringLiteral("./"));
        QCOMPARE(d.initial_name, QString());
        QCOMPARE(d.filters.size(), 2);
        QCOMPARE(d.filters[0].first, QStringLiteral("Model Zor+ configurations (*.zorp)"));
        QCOMPARE(d.filters[0].second, QStringLiteral("*.zorp"));
        QCOMPARE(d.filters[1].first, QStringLiteral("All Files (*.*)"));
        VERIFY_PROMPTER_DONE(p);

        const QList<QByteArray> sent = commands_of(b.simulator());
        for (const QByteArray& c : sent)
            QVERIFY2(!c.startsWith("AT"), c.constData());
        QCOMPARE(b.get([](sim::Instrument& in) { return in.value("FS1"); }), QByteArray("2500"));
        QCOMPARE(b.get([](sim::Instrument& in) { return in.value("AT1A"); }),
                 QByteArray("11673.5"));
        QCOMPARE(sent.last(), QByteArray("@@?"));
        QVERIFY(sent.contains("RS"));
    }

    void a_file_for_other_channels_is_refused_and_reported() {
        Line b;
        const QString path = path_of("other channels.zorp");
        {
            sim::Instrument source;
            source.set_channel_type(2, "DCVA");
            source.set_channel_type(3, "NONE");
            QVERIFY(sim::config::dump_to_file(source, path, {}));
        }
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::Ok, MsgAnswer::Ok};
        platform::app::set_command_line(path);
        frm_zorplus form(kTo);
        form.form_load();

        const QString mismatch = QStringLiteral("The channels stored in the disk file (") +
                                 QStringLiteral("DCSB,DCVA,NONE)") + names::kCrLf +
                                 QStringLiteral("do not match the channels in the Model Zor+ ") +
                                 QStringLiteral("(DCSB,ACUA,CALC)");
        QCOMPARE(p.messages.size(), size_t(2));
        QCOMPARE(p.messages[0].text, mismatch);
        QCOMPARE(p.messages[1].text, mismatch + QStringLiteral(":") + u'\r' +
                                         QStringLiteral("Configuration file:") + path);
        QCOMPARE(p.messages[1].icon, platform::MsgIcon::Warning);
        QCOMPARE(p.messages[1].buttons, platform::MsgButtons::Ok);
        VERIFY_PROMPTER_DONE(p);
        // Nothing of the file was sent; the instrument was restarted and saved.
        const QList<QByteArray> sent = commands_of(b.simulator());
        const qsizetype ty3 = sent.lastIndexOf("TY3");
        QVERIFY(ty3 >= 0);
        const QList<QByteArray> rest = sent.mid(ty3 + 1);
        QVERIFY(rest.size() >= 3);
        QCOMPARE(rest.mid(0, 2), QList<QByteArray>({"RS", "@@"}));
        for (const QByteArray& c : rest.mid(2))
            QCOMPARE(c, QByteArray("@@?"));
        QVERIFY(!modelzorp::MSComm1().port_open());
    }

    void upload_errors_reach_the_warning_box() {
        struct Case {
            const char* name;
            bool file_exists;
            const char* refuse; // a command the instrument refuses
            QString expected_start;
        };
        const QString good = path_of("good.zorp");
        const QString missing = path_of("missing.zorp");
        {
            sim::Instrument source;
            sim::config::dump_to_file(source, good, {});
        }
        const Case cases[] = {
            {"refused line", true, "FS1", QStringLiteral("Error sending \"FS110000")},
            {"missing file", false, nullptr, QStringLiteral("Error opening \"") + missing + u'"'},
        };
        for (const Case& c : cases) {
            Line b;
            if (c.refuse)
                b.with_sim([&](sim::Simulator& s) { s.add_fault(Fault::refuse(c.refuse)); });
            ScriptedPrompter p;
            // A file that cannot be opened first gets the retry prompt.
            if (!c.file_exists) p.message_answers.push_back(MsgAnswer::Cancel);
            p.message_answers.push_back(MsgAnswer::Ok);
            const QString path = c.file_exists ? good : missing;
            platform::app::set_command_line(path);
            frm_zorplus form(kTo);
            form.form_load();
            QVERIFY2(form.result_text().startsWith(c.expected_start),
                     qPrintable(form.result_text()));
            const QString& box = p.messages.back().text;
            QCOMPARE(box, form.result_text() + QStringLiteral(":") + u'\r' +
                              QStringLiteral("Configuration file:") + path);
            QCOMPARE(p.messages.back().icon, platform::MsgIcon::Warning);
            VERIFY_PROMPTER_DONE(p);
            const QList<QByteArray> sent = commands_of(b.simulator());
            QCOMPARE(sent.contains("RS"), c.file_exists);
        }
    }

    void stop_during_a_download_is_reported_after_the_whole_file() {
        const QString reference = path_of("reference.zorp");
        const QString path = path_of("stopped.zorp");
        Line a;
        a.with(make_first);
        QCOMPARE(run_child(VRK_FROMZORPLUS_PATH, {reference}), 0);

        // One reply in the middle of the download is slow; the click comes
        // while the link waits for it.
        a.with_sim([](sim::Simulator& s) { s.add_fault(Fault::late("FS2", 300)); });
        a.with_sim([](sim::Simulator& s) { s.clear_log(); });
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::Ok};
        platform::app::set_command_line(path);
        frm_zorplus form(kFrom);
        QString caption_while_working;
        bool file_complete_at_click = true;
        QTimer clicker;
        clicker.setInterval(10);
        connect(&clicker, &QTimer::timeout, &form, [&] {
            if (!caption_while_working.isEmpty()) return;
            for (const QByteArray& f : a.simulator().received())
                if (f == "AFS2\n") {
                    caption_while_working = form.windowTitle();
                    file_complete_at_click =
                        QFileInfo(path).size() > 0 && file_bytes(path).contains("@B3\t");
                    QTest::mouseClick(form.btn_stop, Qt::LeftButton);
                    return;
                }
        });
        clicker.start();
        form.form_load();
        clicker.stop();

        QCOMPARE(caption_while_working, QStringLiteral("zorp => ") + path);
        QVERIFY(!file_complete_at_click);
        QCOMPARE(form.btn_stop->text(), QStringLiteral("Stop Download"));
        QCOMPARE(form.stop_text(), QStringLiteral("User interrupted transfer!"));
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].text, QStringLiteral("User interrupted transfer!:") + u'\r' +
                                         QStringLiteral("Configuration file:") + path);
        QCOMPARE(p.messages[0].icon, platform::MsgIcon::Warning);
        VERIFY_PROMPTER_DONE(p);
        // The transfer ran to its end: the same file as without the click
        // (header line 3 names the running program).
        const auto body = [](const QByteArray& f) {
            QList<QByteArray> lines = without_stamp(f).split('\n');
            lines.removeAt(2);
            return lines;
        };
        QCOMPARE(body(file_bytes(path)), body(file_bytes(reference)));
        QVERIFY(!modelzorp::MSComm1().port_open());
    }

    void a_download_that_cannot_be_opened_is_reported() {
        // The writer gives up when the open prompt is cancelled; a silent
        // end would pass for a written file.
        Line a;
        const QString path = path_of("no such folder/x.zorp");
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::Cancel, MsgAnswer::Ok};
        platform::app::set_command_line(path);
        frm_zorplus form(kFrom);
        form.form_load();
        QCOMPARE(p.messages.size(), size_t(2));
        QVERIFY(p.messages[0].text.endsWith(QStringLiteral("Retry opening?")));
        QCOMPARE(p.messages[1].text, QStringLiteral("Error opening \"") + path +
                                         QStringLiteral("\":") + u'\r' +
                                         QStringLiteral("Configuration file:") + path);
        QCOMPARE(p.messages[1].icon, platform::MsgIcon::Warning);
        VERIFY_PROMPTER_DONE(p);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!modelzorp::MSComm1().port_open());
    }

    void a_cancelled_file_dialog_opens_no_port() {
        for (const auto direction : {kFrom, kTo}) {
            Line a;
            ScriptedPrompter p;
            p.file_answers = {std::nullopt};
            frm_zorplus form(direction);
            QCOMPARE(form.windowTitle(), QStringLiteral("Download Configuration"));
            form.form_load();
            QCOMPARE(p.files.size(), size_t(1));
            const platform::FileDialogRequest& d = p.files[0];
            if (direction == kFrom) {
                QCOMPARE(d.kind, platform::FileDialogRequest::Kind::Save);
                QVERIFY(d.overwrite_prompt);
                QCOMPARE(d.title, QStringLiteral("Download configuration from Zor+ Series"));
            } else {
                QCOMPARE(d.kind, platform::FileDialogRequest::Kind::Open);
                QCOMPARE(d.title, QStringLiteral("Upload file to Zor+ Series"));
            }
            QCOMPARE(d.initial_dir, QStringLiteral("./"));
            QCOMPARE(d.filters[0].first, QStringLiteral("Model Zor+ configurations (*.zorp)"));
            QVERIFY(p.messages.empty());
            VERIFY_PROMPTER_DONE(p);
            QVERIFY(form.isHidden());
            QCOMPARE(form.windowTitle(), QStringLiteral("Download Configuration"));
            QCOMPARE(a.simulator().received_count(), 0);
            QVERIFY(!modelzorp::MSComm1().port_open());
        }
    }
};

VRK_TEST_CLASS(TestCopy)
#include "tst_copy.moc"
