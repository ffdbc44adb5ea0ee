// The configuration copy programs: vrk-fromzorplus run as a child writes the
// instrument's configuration with the analog output trims; vrk-tozorplus's
// window uploads it to a second instrument, asks about the trims, reports
// channel mismatches, refused lines and the Stop button; a cancelled file
// dialog opens no port, nor does a file the uploader refuses. The programs
// run as children tell a failed copy by their exit status, a failed
// download leaves the previous file as it was, and a port that does not
// open is named with its device.
#include "common/names.h"
#include "tests/support/real_input.h"
#include "tests/support/registry.h"

#include "common/end_program.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "platform/env.h"
#include "platform/serial_port.h"
#include "sim/config_file.h"
#include "sim/simulator_thread.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_prompter.h"
#include "utilities/copy/frm_zorplus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <memory>
#include <optional>

using platform::MsgAnswer;
using sim::Fault;
using vrk::test::ScriptedPrompter;

namespace {

// Compared with the box's whole text, so the three leading blanks and the empty line before the
// question count.
const QString kTrimsQuestion = QStringLiteral("This configuration contains") + names::kCrLf +
                               QStringLiteral("   Techs Analog Output Calibration info.") +
                               names::kCrLf + names::kCrLf + QStringLiteral("Should I upload it?");

// The working folder exists only once main has created the temporary folder, so this is for use
// inside tests, not in a static initializer.
QString path_of(const QString& name) {
    return QDir(vrk::test::work_dir()).filePath(name);
}

// A missing or unreadable file gives the same empty array as an empty file; a test that must tell
// them apart checks that itself.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing check here records the failure but returns from this helper only, so the calling test
// goes on to its next statement.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Two dumps of equal settings still differ in the time they were written. The digits, T, colons
// and dashes after "written at" become the word STAMP, so the rest can be compared byte for byte;
// Latin-1 both ways keeps every byte value.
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
        // "FS1", a tab and "10000" give "FS1". Lines that begin with two semicolons are no data,
        // and the empty piece after the last newline has no tab, so both are passed over.
        if (line.startsWith(";;") || !line.contains('\t')) continue;
        out << line.left(line.indexOf('\t'));
    }
    return out;
}

// The frames an instrument received, without ID byte and terminator.
QList<QByteArray> commands_of(const sim::Simulator& s) {
    // The frame "AFS2\n" becomes "FS2". The loop variable is a copy, so the instrument's own log
    // stays as it was.
    QList<QByteArray> out;
    for (QByteArray f : s.received()) {
        while (f.endsWith('\n') || f.endsWith('\r'))
            f.chop(1);
        // Only one A goes, because commands may start with that letter too: "AAU1B" has to leave
        // "AU1B". An empty frame is tested first, since it has no byte 0.
        if (!f.isEmpty() && f[0] == 'A') f.remove(0, 1);
        out << f;
    }
    return out;
}

// Settings an instrument holds beyond its defaults, to tell two apart.
void make_first(sim::Instrument& in) {
    // Each string is a command joined to its value: "FS12500" stores 2500 under FS1. The
    // round-trip test expects exactly these 21 settings to change, so an entry added or dropped
    // here changes the number there, and each value must differ from what the second instrument
    // holds.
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

// These seven settings are ones make_first also sets, with other values, so an upload has to
// overwrite stored settings and not only defaults.
void make_second(sim::Instrument& in) {
    for (const char* kv :
         {"SS0000", "CT20", "AT1A9999", "FS19999", "UN1lb", "CF100000001", "UN2bar"})
        QVERIFY2(in.store(kv), kv);
}

// A simulated instrument reached as COM1 at 115200 baud through the stored
// communication settings, which child programs read as well.
class Line {
public:
    // The simulator has to exist before its line's path can be put in the environment. Every Line
    // uses the same variable and the same stored settings, so two of them alive at once would
    // compete for COM1.
    Line() {
        sim = std::make_unique<sim::SimulatorThread>();
        qputenv("VRK_COM1", sim->line_path().toLocal8Bit());
        szor::set_comm_port(1);
        szor::set_comm_baud(QStringLiteral("115200"));
        szor::set_comm_parity_bits(QStringLiteral("n,8"));
        szor::set_comm_id(QStringLiteral("A"));
    }
    // Removes the variable whoever set it last. The port number, baud rate, parity and ID stay
    // stored; the next Line sets them again.
    ~Line() { qunsetenv("VRK_COM1"); }
    // The lambda refers to f and does not copy it, so it must have run by the time this returns.
    void with(const std::function<void(sim::Instrument&)>& f) {
        sim->call([&](sim::Simulator& s) { f(s.instrument()); });
    }
    void with_sim(const std::function<void(sim::Simulator&)>& f) { sim->call(f); }
    // The plain auto return type drops references, so the caller gets a copy that it can still
    // compare after the instrument has changed or its Line is gone.
    template <class F> auto get(F f) {
        return sim->get([&](sim::Simulator& s) { return f(s.instrument()); });
    }
    const sim::Simulator& simulator() const { return sim->simulator(); }

    std::unique_ptr<sim::SimulatorThread> sim;
};

// A box a child program showed, as the stand-in user saw it.
struct Box {
    QString title;
    QStringList texts;
    QStringList buttons;
    QString clicked; // "" when it found no answer
    // The first text is the message of a message box. A box logged without any text, as a file
    // dialog may be, gives an empty string here and no error.
    QString text() const { return texts.value(0); }
};

// How a child program ended.
struct Run {
    int code = -1; // the exit status; -1 when it did not end by itself
    QList<Box> boxes;
    QString output;
};

// Undoes the escapes of the dialog clicker's log in one pass from left to right. The order
// matters: two backslashes followed by an n mean a backslash and the letter n, which replacing one
// escape after the other could turn into a line feed. A lone backslash at the end is kept.
QString unescaped(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar c = s[++i];
            out += c == u'r' ? QChar(u'\r') : c == u'n' ? QChar(u'\n') : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Rebuilds the boxes from the log: a BOX line starts a new one, and the lines after it add to the
// last. Lines before the first BOX are dropped. An UNANSWERED line matches none of the words,
// which is what leaves `clicked` empty.
QList<Box> boxes_of(const QByteArray& log) {
    QList<Box> out;
    for (const QString& line : QString::fromUtf8(log).split(u'\n', Qt::SkipEmptyParts)) {
        const QString word = line.section(u' ', 0, 0);
        // Everything after the first blank belongs to the text, further blanks included: "TEXT a
        // b" gives "a b".
        const QString rest = unescaped(line.section(u' ', 1));
        if (word == QLatin1String("BOX"))
            out.append(Box{rest, {}, {}, {}});
        else if (out.isEmpty())
            continue;
        else if (word == QLatin1String("TEXT"))
            out.last().texts << rest;
        else if (word == QLatin1String("BUTTON"))
            out.last().buttons << rest;
        else if (word == QLatin1String("CLICK"))
            out.last().clicked = rest;
    }
    return out;
}

// Runs a program of this build as a child, its boxes answered in turn with
// the captions of `answers`; one more box ends it with status 99. With
// file_limit, no file of the child may grow beyond that many bytes.
Run run_child(const char* program, const QStringList& args, const QStringList& answers = {},
              rlim_t file_limit = RLIM_INFINITY) {
    // The clicker appends to its log, so each child needs a file of its own; otherwise the boxes
    // of earlier runs would be counted again.
    static int runs = 0;
    const QString log = path_of(QStringLiteral("clicker-%1.log").arg(++runs));
    // Taken anew for each run, so the child sees the VRK_COM1 of the Line alive now and the
    // private settings folder that main chose.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VRK_DIALOG_CLICKER_PATH));
    env.insert(QStringLiteral("VRK_CLICKER_LOG"), log);
    // The clicker splits this at "|", so no caption may contain that character. An empty list
    // gives an empty variable, which means that the first box already ends the child with status
    // 99.
    env.insert(QStringLiteral("VRK_CLICKER_ANSWERS"), answers.join(u'|'));
    // The stand-in user comes before the sanitizers' runtime in a sanitized build.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // Options already set stay in front: "a=1" becomes "a=1:verify_asan_link_order=0". Without the
    // added option the address sanitizer would refuse to start behind another preloaded library.
    env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':') +
                                                   QStringLiteral("verify_asan_link_order=0"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The modifier runs in the child between fork and exec, so the limit binds the program under
    // test and leaves the test process, with its own logs, unlimited.
    if (file_limit != RLIM_INFINITY)
        p.setChildProcessModifier([file_limit] { vrk::test::limit_file_size_only(file_limit); });
    p.start(QString::fromLocal8Bit(program), args);
    Run r;
    // A program that did not start leaves code at -1 and has no boxes, so a test that checks for
    // an expected status fails instead of waiting.
    if (!p.waitForStarted(5000)) return r;
    // A child that hangs is killed after 30 seconds, and the second wait collects it. Its code
    // stays -1, as does that of a crashed child, so neither can pass for status 0 or 1.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.code = p.exitCode();
    }
    // Read only after the child has ended; with the channels merged it holds standard output and
    // standard error together.
    r.output = QString::fromLocal8Bit(p.readAll());
    r.boxes = boxes_of(file_bytes(log));
    return r;
}

// Used as the message of failed checks, so that the log shows which box the child stopped at and
// what it printed.
QString describe(const Run& r) {
    QString out = QStringLiteral("exit %1\n").arg(r.code);
    for (const Box& b : r.boxes)
        out +=
            QStringLiteral("box \"") + b.text() + QStringLiteral("\" clicked ") + b.clicked + u'\n';
    return out + r.output;
}

// The closing warning box of a copy program.
QString warning_of(const QString& text, const QString& path) {
    // A lone CR, not CR LF, stands between the colon and the second line. The comparisons are
    // exact, so the two may not be exchanged.
    return text + QStringLiteral(":") + u'\r' + QStringLiteral("Configuration file:") + path;
}

// The files of a folder, hidden ones included.
QStringList files_in(const QString& folder) {
    // Hidden files are included so that a temporary file left beside the target is noticed. The
    // sorting by name lets a test compare the list with a fixed one.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

constexpr frm_zorplus::Direction kFrom = frm_zorplus::Direction::FromZor;
constexpr frm_zorplus::Direction kTo = frm_zorplus::Direction::ToZor;

} // namespace

// The tests work in two ways. Some drive frm_zorplus in this process, with a ScriptedPrompter
// answering, and can look at the form's texts and the prompter's requests. Others start the built
// programs through run_child, where only the exit status, the logged boxes, the files and the
// instrument's log can be seen. A Line supplies the instrument in both.
class TestCopy : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function, a failed one included, so neither a command
    // line nor an open port is carried over into the next test.
    void cleanup() {
        platform::app::set_command_line(QString());
        modelzorp::close_instrument_port();
    }

    void fromzorplus_writes_the_instrument_with_its_trims() {
        Line a;
        a.with(make_first);
        // The whole command line is the path, blanks included.
        const QString path = path_of("from the instrument.zorp");
        const Run run = run_child(VRK_FROMZORPLUS_PATH, {path});
        QVERIFY2(run.code == 0 && run.boxes.isEmpty(), qPrintable(describe(run)));
        const QByteArray written = file_bytes(path);
        QVERIFY(!written.isEmpty());

        // The file is compared whole except for its time stamp, so the reference dump is given the
        // child's baud rate, folder and program name instead of those of the test process.
        sim::config::DumpOptions o;
        o.with_trims = true;
        o.baud = QStringLiteral("115200");
        o.program_folder = QFileInfo(QString::fromLocal8Bit(VRK_FROMZORPLUS_PATH)).absolutePath();
        o.program_name = QStringLiteral("vrk-fromzorplus");
        const QByteArray expected =
            a.sim->get([&](sim::Simulator& s) { return sim::config::dump(s.instrument(), o); });
        QCOMPARE(without_stamp(written), without_stamp(expected));
        // The comparison above would also hold if both sides left the trims out, so the four trim
        // commands are looked for by name.
        const QList<QByteArray> cmds = data_commands(written);
        for (const char* at : {"AT1A", "AT1F", "AT2A", "AT2F"})
            QVERIFY2(cmds.contains(at), at);
    }

    void the_round_trip_gives_the_second_instrument_the_first_ones_settings() {
        const QString path = path_of("round.zorp");
        // Declared outside the block because the first instrument's Line must be gone before the
        // second takes over COM1; the values outlive it as a copy.
        std::map<QByteArray, QByteArray> first;
        {
            Line a;
            a.with(make_first);
            QCOMPARE(run_child(VRK_FROMZORPLUS_PATH, {path}).code, 0);
            first = a.get([](sim::Instrument& in) { return in.values(); });
        }
        const QByteArray file = file_bytes(path);
        const QList<QByteArray> cmds = data_commands(file);
        // Keeps the comparison loop below from passing on a file that holds hardly any commands.
        QVERIFY(cmds.size() > 100);

        Line b;
        b.with(make_second);
        const auto before = b.get([](sim::Instrument& in) { return in.values(); });
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::Yes};
        // With a path on the command line no file dialog is expected. The prompter has no file
        // answer, so a dialog would be recorded as unexpected and fail the last check on it.
        platform::app::set_command_line(path);
        frm_zorplus form(kTo);
        // The transfer runs to its end inside this call, so the results can be read as soon as it
        // returns.
        form.form_load();
        QCOMPARE(form.result_text(), QString());
        QCOMPARE(form.warning_text(), QString());
        QCOMPARE(form.exit_code(), 0);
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
        // Every command in the file is compared, changed or not. at() throws for a command that an
        // instrument lacks, where operator[] would add an empty value and hide it.
        for (const QByteArray& c : cmds) {
            QCOMPARE(after.at(c), first.at(c));
            if (before.at(c) != first.at(c)) ++changed;
        }
        // Only settings that differed before the upload are counted, so the number shows that the
        // upload really changed the instrument and did not just find equal values.
        QCOMPARE(changed, 21); // every key make_first sets
        // One restart is demanded exactly, while saving may happen more than once.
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
            // Without the trims in the file the uploader asks nothing, and the No below would be
            // left over as an unused answer.
            o.with_trims = true;
            QVERIFY(sim::config::dump_to_file(source, path, o));
        }
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::No};
        // Chosen in the file dialog.
        p.file_answers = {path};
        // No path is set as the command line here, so the form has to ask for the file, and the
        // prompter's list supplies it.
        frm_zorplus form(kTo);
        form.form_load();
        QCOMPARE(form.warning_text(), QString());
        // Leaving the trims out is the user's choice, not a failure.
        QCOMPARE(form.exit_code(), 0);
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

        // Looks through everything the instrument received and not only at its final values,
        // because a trim sent with an unchanged value would leave no other trace.
        const QList<QByteArray> sent = commands_of(b.simulator());
        for (const QByteArray& c : sent)
            QVERIFY2(!c.startsWith("AT"), c.constData());
        // FS1 has the file's 2500, so the other lines were sent. AT1A still has the value of a
        // fresh instrument, 11673.5, and not the 11000.5 that the file carries.
        QCOMPARE(b.get([](sim::Instrument& in) { return in.value("FS1"); }), QByteArray("2500"));
        QCOMPARE(b.get([](sim::Instrument& in) { return in.value("AT1A"); }),
                 QByteArray("11673.5"));
        // Skipping lines does not cut the upload short: the restart is sent and the @@? query
        // still comes last.
        QCOMPARE(sent.last(), QByteArray("@@?"));
        QVERIFY(sent.contains("RS"));
    }

    void a_file_for_other_channels_is_refused_and_reported() {
        Line b;
        const QString path = path_of("other channels.zorp");
        {
            sim::Instrument source;
            // Channel 1 stays DCSB on both sides; channels 2 and 3 differ from the ACUA and CALC
            // of the simulated instrument, and that makes the mismatch.
            source.set_channel_type(2, "DCVA");
            source.set_channel_type(3, "NONE");
            QVERIFY(sim::config::dump_to_file(source, path, {}));
        }
        ScriptedPrompter p;
        // Two boxes come: the mismatch itself, then the closing warning that repeats it with the
        // file's path. The file holds no trims, so no third question comes first.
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
        QCOMPARE(form.exit_code(), 1);
        // Nothing of the file was sent; the instrument was restarted and saved.
        const QList<QByteArray> sent = commands_of(b.simulator());
        // TY3 is the last channel query before the mismatch is known, so what follows it is all
        // that the uploader did about it. lastIndexOf gives -1 when the query was never sent, and
        // the next check catches that.
        const qsizetype ty3 = sent.lastIndexOf("TY3");
        QVERIFY(ty3 >= 0);
        const QList<QByteArray> rest = sent.mid(ty3 + 1);
        // Demands RS, @@ and at least one @@? query. With fewer entries the loop over mid(2) would
        // have nothing to check and would pass.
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
        // The refused case expects the command joined to its value: FS1 with 10000 reads
        // "FS110000". The missing file is never created, so its error comes from opening it.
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
            // Answers are used in the order in which they were added, so the one for the closing
            // warning must come after the Cancel for the retry prompt.
            p.message_answers.push_back(MsgAnswer::Ok);
            const QString path = c.file_exists ? good : missing;
            platform::app::set_command_line(path);
            frm_zorplus form(kTo);
            form.form_load();
            // The case fixes only the beginning of the text; the box is then required to repeat
            // the form's whole result, whatever follows that beginning.
            QVERIFY2(form.result_text().startsWith(c.expected_start),
                     qPrintable(form.result_text()));
            const QString& box = p.messages.back().text;
            QCOMPARE(box, form.result_text() + QStringLiteral(":") + u'\r' +
                              QStringLiteral("Configuration file:") + path);
            QCOMPARE(p.messages.back().icon, platform::MsgIcon::Warning);
            VERIFY_PROMPTER_DONE(p);
            const QList<QByteArray> sent = commands_of(b.simulator());
            // A refused line does not keep the uploader from restarting the instrument, while a
            // file that never opened leads to no RS at all.
            QCOMPARE(sent.contains("RS"), c.file_exists);
        }
    }

    void stop_during_a_download_is_reported_after_the_whole_file() {
        const QString reference = path_of("reference.zorp");
        const QString path = path_of("stopped.zorp");
        Line a;
        a.with(make_first);
        // An undisturbed download of the same instrument, against which the interrupted one is
        // compared at the end.
        QCOMPARE(run_child(VRK_FROMZORPLUS_PATH, {reference}).code, 0);

        // One reply in the middle of the download is slow; the click comes
        // while the link waits for it.
        a.with_sim([](sim::Simulator& s) { s.add_fault(Fault::late("FS2", 300)); });
        // The reference download has already asked for FS2. With that request still in the log,
        // the timer below would find it at once and click too early.
        a.with_sim([](sim::Simulator& s) { s.clear_log(); });
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::Ok};
        platform::app::set_command_line(path);
        frm_zorplus form(kFrom);
        QString caption_while_working;
        // Starts as true so that the check after the transfer also fails when the click never took
        // place.
        bool file_complete_at_click = true;
        QTimer clicker;
        // The reply to FS2 is 300 ms late, so a tick every 10 ms falls into the wait many times,
        // provided the form lets timers run while it waits.
        clicker.setInterval(10);
        connect(&clicker, &QTimer::timeout, &form, [&] {
            // The caption is filled when the click is queued, so later ticks return here and the
            // button is clicked once only.
            if (!caption_while_working.isEmpty()) return;
            // Compares the whole frame as it came over the line: ID byte A, the command and a line
            // feed. Once it is in the log, the instrument has been asked and its reply is still on
            // the way.
            for (const QByteArray& f : a.simulator().received())
                if (f == "AFS2\n") {
                    caption_while_working = form.windowTitle();
                    // The file counts as complete once it holds the @B3 line. Reading it at this
                    // moment shows whether the click really came in the middle of the download.
                    file_complete_at_click =
                        QFileInfo(path).size() > 0 && file_bytes(path).contains("@B3\t");
                    // A hand's click: press and release wait in the window
                    // system's queue until the transfer lets input through.
                    vrk::test::queue_click(form.btn_stop);
                    return;
                }
        });
        // Must start before form_load, which returns only when the transfer is over.
        clicker.start();
        form.form_load();
        clicker.stop();

        QCOMPARE(caption_while_working, QStringLiteral("zorp => ") + path);
        QVERIFY(!file_complete_at_click);
        QCOMPARE(form.btn_stop->text(), QStringLiteral("Stop Download"));
        QCOMPARE(form.stop_text(), QStringLiteral("User interrupted transfer!"));
        // The file is whole, but the user asked to stop: no success for a script.
        QCOMPARE(form.exit_code(), 1);
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].text, QStringLiteral("User interrupted transfer!:") + u'\r' +
                                         QStringLiteral("Configuration file:") + path);
        QCOMPARE(p.messages[0].icon, platform::MsgIcon::Warning);
        VERIFY_PROMPTER_DONE(p);
        // The transfer ran to its end: the same file as without the click
        // (header line 3 names the running program).
        const auto body = [](const QByteArray& f) {
            // The reference was written by the child program and this file by the test process, so
            // index 2, the third line, differs even when all settings agree.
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
        // The parent folder is never created, so the file cannot be opened for writing however
        // often it is tried.
        const QString path = path_of("no such folder/x.zorp");
        ScriptedPrompter p;
        // Cancel answers the question whether to retry, and Ok closes the warning that must follow
        // it.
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
            // An empty optional is the prompter's way to say that the user cancelled the dialog.
            p.file_answers = {std::nullopt};
            frm_zorplus form(direction);
            // Both directions show this caption until a path is known; the check after form_load
            // makes sure that a cancelled dialog leaves it alone.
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
            // A cancelled dialog is the user's own doing, so no warning box follows it, though the
            // exit code still tells a script that nothing was copied.
            QVERIFY(p.messages.empty());
            VERIFY_PROMPTER_DONE(p);
            QVERIFY(form.isHidden());
            QCOMPARE(form.exit_code(), 1);
            QCOMPARE(form.windowTitle(), QStringLiteral("Download Configuration"));
            // The instrument counts what arrives, so zero shows that not even a query went out
            // before the dialog was answered.
            QCOMPARE(a.simulator().received_count(), 0);
            QVERIFY(!modelzorp::MSComm1().port_open());
        }
    }

    void the_exit_status_tells_a_failed_copy() {
        const QString folder = path_of("status");
        QDir().mkpath(folder);
        const QString good = folder + "/good.zorp";
        const QString garbage = folder + "/garbage.zorp";
        const QString other = folder + "/other channels.zorp";
        {
            // One source serves both files. The good one is written first, with trims, so its
            // upload asks a question; then channel 2 is changed and the other file written without
            // trims, so that only the mismatch is left to report.
            sim::Instrument source;
            sim::config::DumpOptions o;
            o.with_trims = true;
            QVERIFY(sim::config::dump_to_file(source, good, o));
            source.set_channel_type(2, "DCVA");
            QVERIFY(sim::config::dump_to_file(source, other, {}));
            // The refusal quotes this first line as "Hello instrument", without the comma and the
            // exclamation mark.
            write_bytes(garbage, "Hello, instrument!\r\nmore\r\n");
        }
        const QString written = folder + "/written.zorp";
        const QString missing = folder + "/missing.zorp";
        const QString no_folder = folder + "/no such folder/x.zorp";
        struct Case {
            const char* name;
            const char* program;
            QStringList args;
            std::optional<Fault> fault;
            // The captions to click, in order. Their number is also the number of boxes the
            // program has to show.
            QStringList answers;
            int code;
            QString last_box; // "" for none
        };
        const QString from = QStringLiteral("Download configuration from Zor+ Series");
        // The order matters in one place: the first case writes written.zorp, and the case with
        // broken replies is then aimed at that existing file.
        const Case cases[] = {
            {"download", VRK_FROMZORPLUS_PATH, {written}, {}, {}, 0, {}},
            {"upload", VRK_TOZORPLUS_PATH, {good}, {}, {"Yes"}, 0, {}},
            {"upload without the trims", VRK_TOZORPLUS_PATH, {good}, {}, {"No"}, 0, {}},
            {"download into a missing folder",
             VRK_FROMZORPLUS_PATH,
             {no_folder},
             {},
             {"Cancel", "OK"},
             1,
             warning_of(QStringLiteral("Error opening \"") + no_folder + u'"', no_folder)},
            {"download with broken replies",
             VRK_FROMZORPLUS_PATH,
             {written},
             Fault::crlf("AU1B").count(-1),
             {"OK"},
             1,
             warning_of(QStringLiteral("Error receiving \"AU1B\" from Zor series"), written)},
            {"download, dialog cancelled", VRK_FROMZORPLUS_PATH, {}, {}, {"Cancel"}, 1, {}},
            {"upload of garbage",
             VRK_TOZORPLUS_PATH,
             {garbage},
             {},
             {"OK"},
             1,
             warning_of(QStringLiteral("Line 1: \"Hello instrument\" is not a configuration "
                                       "command. Nothing was sent."),
                        garbage)},
            {"upload for other channels", VRK_TOZORPLUS_PATH, {other}, {}, {"OK", "OK"}, 1, {}},
            {"upload of a missing file",
             VRK_TOZORPLUS_PATH,
             {missing},
             {},
             {"Cancel", "OK"},
             1,
             warning_of(QStringLiteral("Error opening \"") + missing + u'"', missing)},
            {"upload, hung up",
             VRK_TOZORPLUS_PATH,
             {good},
             Fault::hang_up("FS1"),
             {"Yes", "Skip", "OK"},
             1,
             {}},
            {"upload, dialog cancelled", VRK_TOZORPLUS_PATH, {}, {}, {"Cancel"}, 1, {}},
        };
        for (const Case& c : cases) {
            Line a;
            // The fault has to be in place before the child starts, since the child opens the line
            // and begins to talk on its own.
            if (c.fault) a.with_sim([&](sim::Simulator& s) { s.add_fault(*c.fault); });
            const Run run = run_child(c.program, c.args, c.answers);
            const QString what = QString::fromLatin1(c.name) + u'\n' + describe(run);
            QVERIFY2(run.code == c.code, qPrintable(what));
            // A box is logged before it is answered, so one box too many shows here as well as in
            // status 99, and one too few shows as an answer left over.
            QVERIFY2(run.boxes.size() == c.answers.size(), qPrintable(what));
            // An empty last_box means that the text is not compared; the mismatch and the hang-up
            // cases rely on the status and the number of boxes.
            if (!c.last_box.isEmpty()) QCOMPARE(run.boxes.last().text(), c.last_box);
            if (c.args.isEmpty()) {
                // Nothing chosen: nothing copied, no port opened.
                const bool download = QByteArray(c.program) == VRK_FROMZORPLUS_PATH;
                QCOMPARE(run.boxes[0].title,
                         download ? from : QStringLiteral("Upload file to Zor+ Series"));
                QCOMPARE(a.simulator().received_count(), 0);
            }
        }
        // Neither the upload of missing.zorp nor the failed downloads may leave a new file, hidden
        // ones included.
        QCOMPARE(files_in(folder),
                 QStringList({"garbage.zorp", "good.zorp", "other channels.zorp", "written.zorp"}));
    }

    void tozorplus_refuses_a_file_of_foreign_commands_before_opening_the_port() {
        const QString folder = path_of("refused");
        QDir().mkpath(folder);
        QByteArray good;
        {
            sim::Instrument source;
            sim::config::DumpOptions o;
            o.with_trims = true;
            // Dumped with trims, yet each refusal below allows a single box. The file must
            // therefore be refused before the question about the trims is asked.
            good = sim::config::dump(source, o);
        }
        const qsizetype good_lines = good.count('\n');
        const QString foreign =
            QStringLiteral(" is not a configuration command. Nothing was sent.");
        struct Case {
            const char* name;
            QByteArray content;
            QString text;
        };
        // The foreign command stands at the start in one case and at the very end in the other, so
        // a program that checked lines only as it sent them would fail the second. The long line
        // is 4 characters with its tab plus 4996 more, 5000 in all and over the limit of 4096.
        const Case cases[] = {
            {"readdress first", "ID\tB\r\n" + good, "Line 1: \"ID\"" + foreign},
            {"restart last", good + "RS\t\r\n",
             QStringLiteral("Line %1: \"RS\"").arg(good_lines + 1) + foreign},
            {"a data line of 5000 characters", "UN1\t" + QByteArray(4996, 'k') + "\r\n" + good,
             QStringLiteral("Line 1: longer than 4096 characters. Nothing was sent.")},
        };
        for (const Case& c : cases) {
            const QString path = folder + u'/' + QString::fromLatin1(c.name) + ".zorp";
            write_bytes(path, c.content);
            Line a;
            const Run run = run_child(VRK_TOZORPLUS_PATH, {path}, {"OK"});
            const QString what = QString::fromLatin1(c.name) + u'\n' + describe(run);
            QVERIFY2(run.code == 1 && run.boxes.size() == 1, qPrintable(what));
            QCOMPARE(run.boxes[0].text(), warning_of(c.text, path));
            // The count covers every frame, so even a harmless query sent before the refusal would
            // fail the case.
            QCOMPARE(a.simulator().received_count(), 0);
        }

        // A file of one 100 MB line is refused at once, as the others.
        const QString huge = folder + "/huge.zorp";
        {
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One block is 1048576 bytes without a tab or a newline, and a hundred of them make a
            // single line of 104857600 bytes.
            const QByteArray block(1 << 20, 'F');
            for (int i = 0; i < 100; ++i)
                QCOMPARE(f.write(block), block.size());
        }
        Line a;
        QElapsedTimer timer;
        timer.start();
        const Run run = run_child(VRK_TOZORPLUS_PATH, {huge}, {"OK"});
        const qint64 ms = timer.elapsed();
        // Removed before the checks, because a failed check leaves the function at once and the
        // big file would stay behind.
        QFile::remove(huge);
        QVERIFY2(run.code == 1 && run.boxes.size() == 1, qPrintable(describe(run)));
        // This line has no tab, and the limit named is 65536, where the data line in the cases
        // above met the limit of 4096.
        QCOMPARE(run.boxes[0].text(),
                 warning_of(QStringLiteral("Line 1: longer than 65536 characters. "
                                           "Nothing was sent."),
                            huge));
        // The time includes starting the child. The bound lies well under the 30 seconds after
        // which run_child kills it, so a slow refusal is reported as slow.
        QVERIFY2(ms < 10000, qPrintable(QString::number(ms) + " ms"));
        QCOMPARE(a.simulator().received_count(), 0);
    }

    void a_failed_download_leaves_the_previous_file() {
        const QString folder = path_of("previous");
        QDir().mkpath(folder);
        const QString path = folder + "/instrument.zorp";
        const QString lost = QStringLiteral("Error receiving \"SPC\" from Zor series\r\n") +
                             QStringLiteral("COM1 is not open");
        struct Case {
            const char* name;
            std::optional<Fault> fault;
            rlim_t file_limit;
            QStringList answers;
            QString last_box;
        };
        // Two ways to lose a download halfway, each ended by an answer that goes on to the closing
        // warning and by one that ends the program at once. In the second kind just one box is
        // expected and last_box stays empty.
        const Case cases[] = {
            {"hang-up, Skip",
             Fault::hang_up("SPC"),
             RLIM_INFINITY,
             {"Skip", "OK"},
             warning_of(lost, path)},
            {"hang-up, Abort", Fault::hang_up("SPC"), RLIM_INFINITY, {"Abort"}, {}},
            {"full disk, Retry",
             {},
             3000,
             {"Retry", "OK"},
             warning_of(QStringLiteral("Error writing \"") + path + u'"', path)},
            {"full disk, Cancel", {}, 3000, {"Cancel"}, {}},
        };
        QByteArray previous;
        {
            Line a;
            a.with(make_first);
            QCOMPARE(run_child(VRK_FROMZORPLUS_PATH, {path}).code, 0);
            previous = file_bytes(path);
            // Makes sure that the limit of 3000 bytes in the full-disk cases strikes in the middle
            // of the file; a shorter file would fit and the download would succeed.
            QVERIFY(previous.size() > 5000);
        }
        for (const Case& c : cases) {
            // This instrument has its default settings and not those of make_first, so a download
            // that replaced the file, wholly or in part, would show as a difference from the
            // previous bytes.
            Line a;
            if (c.fault) a.with_sim([&](sim::Simulator& s) { s.add_fault(*c.fault); });
            const Run run = run_child(VRK_FROMZORPLUS_PATH, {path}, c.answers, c.file_limit);
            const QString what = QString::fromLatin1(c.name) + u'\n' + describe(run);
            QVERIFY2(run.code == 1 && run.boxes.size() == c.answers.size(), qPrintable(what));
            // The first box tells which failure was met: the line's when a fault was planted, the
            // disk's otherwise. It must be the planned one, or the unchanged file would prove
            // nothing about the case.
            if (c.fault)
                QVERIFY2(run.boxes[0].text().startsWith(QStringLiteral(
                             "Communications Failure on COM1\n   Sent    :\"ASPC\"")),
                         qPrintable(what));
            else
                QCOMPARE(run.boxes[0].text(), QStringLiteral("Error 61:Disk full\r\n"
                                                             "Unable to print to file number 1"));
            if (!c.last_box.isEmpty()) QCOMPARE(run.boxes.last().text(), c.last_box);
            // The good file is as it was, and nothing of the attempt is left.
            QVERIFY2(file_bytes(path) == previous, c.name);
            QCOMPARE(files_in(folder), QStringList{"instrument.zorp"});
        }
    }

    void a_port_that_does_not_open_is_named() {
        const QString regular = path_of("a regular file");
        write_bytes(regular, "not a serial port\n");
        const QString missing = path_of("no-such-tty");
        Line a; // the communication settings: COM1 at 115200 baud
        // A path that does not exist, an ordinary file, and a device that opens but is no serial
        // line: three ways for the port to fail.
        for (const QString& device : {missing, regular, QStringLiteral("/dev/null")}) {
            // Replaces the simulator's path that the Line has set, so COM1 now leads to the bad
            // device while the other settings stay valid.
            qputenv("VRK_COM1", device.toLocal8Bit());
            // The open error's box, then Abort in the set-up dialog.
            const Run run =
                run_child(VRK_FROMZORPLUS_PATH, {path_of("never.zorp")}, {"OK", "Abort"});
            QVERIFY2(run.code == 1 && run.boxes.size() == 2, qPrintable(describe(run)));
            const QString text = run.boxes[0].text();
            const QString start = QStringLiteral("Error opening COM1:Unable to open COM1\r\n");
            // A device that does not exist makes the number invalid.
            const QString end = device == missing
                                    ? QStringLiteral("\r\n\r\nSelect a valid COM port number")
                                    : QStringLiteral("\r\nVerify settings on Model Zor+ series");
            QVERIFY2(text.startsWith(start) && text.endsWith(end), qPrintable(text));
            // Cuts off the start and the end just verified, which leaves the two lines between
            // them: the kind of error, then the device with its reason. The check above guarantees
            // that the text is long enough for both cuts to be meant.
            const QStringList lines = text.mid(start.size()).chopped(end.size()).split("\r\n");
            QCOMPARE(lines.size(), 2);
            if (device == missing)
                QCOMPARE(lines, QStringList({"Invalid port number", missing + ": no such device"}));
            else {
                // The system's wording of the reason is not fixed here. It only has to be there:
                // the line must be longer than the device name plus the two characters of the
                // colon and blank.
                QCOMPARE(lines[0], QStringLiteral("The specified com port is not available"));
                // The device and the system's reason.
                QVERIFY2(lines[1].startsWith(device + ": ") && lines[1].size() > device.size() + 2,
                         qPrintable(lines[1]));
            }
            // The name is the same in every round, so a file left by any failed attempt is caught.
            QVERIFY(!QFileInfo::exists(path_of("never.zorp")));
        }
    }
};

// Registers the class during static initialization, before main looks for it. VRK_TEST_NAME has to
// be defined by the build. The moc output is included below because the Q_OBJECT class is declared
// in this source file and not in a header.
VRK_TEST_CLASS(TestCopy)
#include "tst_copy.moc"
