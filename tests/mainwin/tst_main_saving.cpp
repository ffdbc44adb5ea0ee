// Saving samples to CSV files in the main window against a simulated
// instrument: the prepared file and its exact header, automatic numbering,
// Save and Stop, the empty file deleted and its number taken again, pacing
// on a clock the test moves, event rows, the IM2 gating scenarios, the
// pause box, the Save Options dialog's values winning, a cancelled file
// dialog, the Retry prompt of a full disk, and rows that survive the
// program being killed.
#include "tests/mainwin/main_fixture.h"

#include "common/tolz_time.h"
#include "mainwin/control_colors.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "sim/main_poll.h"
#include "sim/simulator.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_prompter.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <csignal>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using vrk::test::ScriptedPrompter;

namespace {

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList lines_of(const QString& path) {
    QStringList l = QString::fromLatin1(bytes_of(path)).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
    return l;
}

QStringList rows_of(const QString& path) {
    QStringList rows;
    for (const QString& l : lines_of(path))
        if (!l.startsWith(QStringLiteral("# "))) rows << l;
    return rows;
}

// The millisecond clock, which the test moves on by hand.
struct StepClock {
    uint32_t now = 1000000;
    StepClock() {
        platform::clock::set_tick_source([this] { return now; });
        tolz::reset_ms_clock();
    }
    ~StepClock() {
        platform::clock::set_tick_source({});
        tolz::reset_ms_clock();
    }
};

// Answers every file prompt as told, after running a step of the test
// (such as making room on a full disk).
struct HookedPrompter : ScriptedPrompter {
    std::function<void(int asked)> before_answer;
    int asked = 0;
    platform::MsgAnswer message_box(const platform::MessageRequest& req) override {
        if (before_answer) before_answer(++asked);
        return ScriptedPrompter::message_box(req);
    }
};

// The trace goes to the test while it lives, also when a check fails.
struct TraceCapture {
    explicit TraceCapture(tolz::TraceSink sink) : before(tolz::set_trace_sink(std::move(sink))) {}
    ~TraceCapture() { tolz::set_trace_sink(before); }
    tolz::TraceSink before;
};

const QRegularExpression kRow(QStringLiteral("^\\d+\\.\\d{4},[-\\d.]+,[-\\d.]+,[-\\d.]+$"));

} // namespace

class TestMainSaving : public QObject, public vrk::test::MainFixture {
    Q_OBJECT

    QString file(int n, const QString& base = QStringLiteral("MZorPlus")) const {
        return data_dir + u'/' + base + u'.' + QString::number(n) + QStringLiteral(".csv");
    }
    void set_port(const char* key, const QString& value) {
        platform::settings::save("MZorPlus-COM1", "Settings", key, value);
    }
    void set_dialog(const char* key, const QString& value) {
        platform::settings::save("MZorPlus", "DataDir Settings", key, value);
    }
    void polls(int n) {
        for (int i = 0; i < n; ++i)
            w->poll_cycle();
    }
    void set_io(const char* word) {
        link->with([&](sim::Instrument& in) { in.set_value("IO", word); });
    }

private slots:
    void init() { set_up_saving(); }
    void cleanup() { tear_down(); }

    void prepared_file_and_its_header() {
        link->with([](sim::Instrument& in) {
            in.set_version_reply("Model 1200+ v1.32");
            in.set_value("UN1", "lbf");
        });
        load();
        // Prepared at start: the header and nothing else.
        QCOMPARE(w->data_file().name, file(0));
        QVERIFY(w->data_file().number != 0);
        const QStringList h = lines_of(file(0));
        QCOMPARE(h.size(), 6);
        QCOMPARE(h[0], QStringLiteral("# [Put Comments Here]"));
        QCOMPARE(h[1], QStringLiteral("# Data saved via ") + platform::app::program_base_name());
        QCOMPARE(h[2], QStringLiteral("# Real-Time Saved Data"));
        QCOMPARE(h[3], QStringLiteral("# Model 1200+ v1.32"));
        QVERIFY2(
            QRegularExpression(QStringLiteral("^# Start Time:\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:"
                                              "\\d\\d$"))
                .match(h[4])
                .hasMatch(),
            qPrintable(h[4]));
        QCOMPARE(h[5], QStringLiteral("# Time(s),CHN1(lbf),CHN2(") + w->view().channels[1].unit +
                           QStringLiteral("),CHN3(") + w->view().channels[2].unit + u')');
        QVERIFY(bytes_of(file(0)).endsWith(")\r\n"));
        QCOMPARE(w->btn_save->text(), QStringLiteral("Sa&ve"));
        QCOMPARE(w->btn_save->toolTip(), QStringLiteral("Save data to file ") + file(0) +
                                             QStringLiteral(" at 0 Sec/Sample"));
        QVERIFY(w->cb_halt_saving->isHidden());

        // Nothing saved yet: polls write no row.
        polls(3);
        QCOMPARE(w->data_file().rows, Long(0));
        // An empty comment box gives five lines; the empty file before it
        // is deleted, so the new one takes its number.
        w->txt_label->setText(QString());
        QVERIFY(w->prepare_data_file(false));
        QCOMPARE(w->data_file().name, file(0));
        QCOMPARE(lines_of(file(0)).size(), 5);
        QVERIFY(lines_of(file(0))[0].startsWith(QStringLiteral("# Data saved via ")));
    }

    void save_stop_and_numbering() {
        load();
        w->toggle_saving();
        QVERIFY(w->saving_active());
        QVERIFY(!w->cb_halt_saving->isHidden());
        QVERIFY(w->cb_halt_saving->isEnabled());
        QCOMPARE(mainwin::paint::back_color(w->btn_save), std::optional<Long>(0x0000FF));
        QCOMPARE(w->btn_save->toolTip(), QStringLiteral("Stop Saving data to file ") + file(0));
        // "Save Rate" 0: every sample, the seconds and the values as sent.
        polls(4);
        QCOMPARE(w->data_file().rows, Long(4));
        const QStringList rows = rows_of(file(0));
        QCOMPARE(rows.size(), 4);
        for (const QString& r : rows)
            QVERIFY2(kRow.match(r).hasMatch(), qPrintable(r));
        QVERIFY(rows.last().startsWith(w->seconds_text() + u','));
        // For a person to open as a spreadsheet.
        const QString kept = vrk::test::output_dir() + QStringLiteral("/saved_samples.csv");
        QFile::remove(kept);
        QFile::copy(file(0), kept);

        // Stop: the file keeps its rows and an empty one waits.
        w->toggle_saving();
        QVERIFY(!w->saving_active());
        QVERIFY(!w->cb_halt_saving->isEnabled());
        QCOMPARE(w->data_file().name, file(1));
        QCOMPARE(rows_of(file(0)).size(), 4);
        QCOMPARE(w->btn_save->toolTip(), QStringLiteral("Save data to file ") + file(1));
        polls(2);
        QCOMPARE(rows_of(file(1)).size(), 0);

        // Save and Save again before a poll: that file has no row, is
        // deleted, and the next file takes the same number.
        w->toggle_saving();
        w->toggle_saving();
        QCOMPARE(w->data_file().name, file(1));
        QVERIFY(QFile::exists(file(1)));
        QVERIFY(!QFile::exists(file(2)));
    }

    void a_stray_line_after_a_reply_saves_no_wrong_sample() {
        // The instrument sends one line too many after a reply, shaped like
        // a sample. It is waiting when the next pass starts: taken as that
        // pass's reply, it would be saved, and every later reply would be
        // read by the command after its own.
        StepClock clock;
        link->with([](sim::Instrument& in) { sim::set_tick_count(in, 125000, sim::now_ms()); });
        load();
        w->toggle_saving();
        polls(1); // the status group's pass; the clock stands, so the next ones ask "EC0" only
        link->with_sim([](sim::Simulator& s) {
            s.add_fault(sim::Fault::extra("EC0", "1,-777,-777,-777", 80));
        });
        polls(1);
        QVERIFY(link->sim.simulator().wait_until_idle(2000));
        QTRY_VERIFY(modelzorp::MSComm1().in_buffer_count() > 0);
        polls(3);
        clock.now += 300; // a pass with the status group
        polls(1);
        polls(2);
        QVERIFY(!w->no_reply());

        // Every row is the sample of the "EC0" reply of its own pass, in
        // order: the rows are the instrument's "EC0" replies, and only those.
        QStringList expected;
        const QList<sim::LogEntry> log = link->sim.simulator().log();
        for (qsizetype i = 0; i + 1 < log.size(); ++i) {
            if (log[i].dir != sim::LogEntry::Dir::Received || log[i].bytes != "AEC0\n") continue;
            const sim::LogEntry& reply = log[i + 1];
            QCOMPARE(reply.dir, sim::LogEntry::Dir::Sent);
            const QStringList f = QString::fromLatin1(reply.bytes.chopped(1)).split(u',');
            QCOMPARE(f.size(), 4);
            expected << mainwin::live::seconds_text(f[0].toLongLong(nullptr, 16),
                                                    modelzorp::tick_rate()) +
                            u',' + f.mid(1).join(u',');
        }
        QCOMPARE(expected.size(), 8);
        QCOMPARE(rows_of(file(0)), expected);
    }

    void pacing_on_a_moved_clock() {
        set_dialog("Save Rate", "1");
        StepClock clock;
        load();
        w->toggle_saving();
        QCOMPARE(w->btn_save->toolTip(), QStringLiteral("Stop Saving data to file ") + file(0));
        // A sample every 100 ms for 2 s: the first one and one a second.
        for (int i = 0; i <= 20; ++i) {
            w->poll_cycle();
            clock.now += 100;
        }
        QCOMPARE(w->data_file().rows, Long(3));
        // The pause box stops rows and they resume in the same file.
        w->dispatch_task(mainwin::task::kPauseSaving);
        for (int i = 0; i < 30; ++i) {
            w->poll_cycle();
            clock.now += 100;
        }
        QCOMPARE(w->data_file().rows, Long(3));
        w->dispatch_task(mainwin::task::kPauseSaving);
        w->poll_cycle();
        QCOMPARE(w->data_file().rows, Long(4));
        QCOMPARE(w->data_file().name, file(0));
    }

    void event_rows() {
        set_dialog("Event Save", "True");
        load();
        QCOMPARE(w->btn_save->text(), QStringLiteral("E&vent Sv"));
        QCOMPARE(w->btn_save->toolTip(), QStringLiteral("Event save data to file ") + file(0));
        QCOMPARE(lines_of(file(0))[2], QStringLiteral("# Event Saved Data"));
        // Three clicks, three rows, each the sample of the following poll.
        for (int i = 0; i < 3; ++i) {
            w->toggle_saving();
            polls(2);
        }
        QCOMPARE(w->data_file().rows, Long(3));
        QCOMPARE(rows_of(file(0)).size(), 3);
        QVERIFY(!w->saving_active());
    }

    void hostile_value_fields_never_reach_the_file_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("why");
        const QString bad = QStringLiteral("holds a byte outside 0x20-0x7E");
        QTest::newRow("NUL") << QByteArray("1E848,1.5,\0,3.5", 15) << "value 2 " + bad;
        QTest::newRow("ESC") << QByteArray("1E848,1.5,2.5,\x1b[2J3.5") << "value 3 " + bad;
        QTest::newRow("0x7F") << QByteArray("1E848,1.5,2.5\x7f,3.5") << "value 2 " + bad;
        QTest::newRow("micro sign") << QByteArray("1E848,1.5\xb5,2.5,3.5") << "value 1 " + bad;
        // The reply arrives in one read that ends in its terminator: the CR
        // inside stays in the field.
        QTest::newRow("CR inside") << QByteArray("1E848,1.5,2\r.5,3.5") << "value 2 " + bad;
    }
    void hostile_value_fields_never_reach_the_file() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, why);
        QStringList traces;
        const TraceCapture capture([&](const QString& t, bool) { traces << t; });
        load();
        w->toggle_saving();
        polls(2);
        QCOMPARE(w->data_file().rows, Long(2));
        const Long points = w->points_plotted();
        const QString seconds = w->seconds_text();
        link->with_sim([&](sim::Simulator& s) { s.add_fault(sim::Fault::garble("EC0", reply)); });
        w->poll_cycle();
        // Not saved, not plotted, traced.
        QCOMPARE(w->data_file().rows, Long(2));
        QCOMPARE(w->points_plotted(), points);
        QCOMPARE(w->seconds_text(), seconds);
        QCOMPARE(traces.filter(QStringLiteral("POLL EC0 \"")).size(), qsizetype(1));
        QVERIFY2(traces.filter(QStringLiteral("POLL EC0 \""))
                     .first()
                     .endsWith(QStringLiteral("not read: ") + why),
                 qPrintable(traces.filter(QStringLiteral("POLL EC0")).first()));
        // The instrument answers well again: rows go on, every one whole.
        polls(4);
        QVERIFY(w->data_file().rows > 2);
        const QByteArray bytes = bytes_of(file(0));
        QVERIFY2(vrk::test::only_text_lines(bytes),
                 bytes.toPercentEncoding(" ,.#:()/-\r\n").constData());
        const QStringList rows = rows_of(file(0));
        QCOMPARE(rows.size(), qsizetype(w->data_file().rows));
        for (const QString& r : rows)
            QVERIFY2(kRow.match(r).hasMatch(), qPrintable(r));
    }

    void im2_gating_in_real_time_mode() {
        set_port("Logic I/O Save", "True");
        load();
        QVERIFY(w->im2_mode());
        QCOMPARE(lines_of(file(0))[2], QStringLiteral("# Real-Time Saved Data while IM2 equals 1"));
        QCOMPARE(w->btn_save->toolTip(),
                 QStringLiteral("Save data to ") + file(0) +
                     QStringLiteral(" at 0 Sec/Sample if and only if Internal Matrix 2 is on"));
        // Task 8 has no lasting effect.
        w->toggle_saving();
        QVERIFY(!w->saving_active());
        // IM2 readings 0, 1, 1, 0, 1.
        for (const char* io : {"0000", "0080", "00FF", "7F7F", "0080"}) {
            set_io(io);
            w->poll_cycle();
        }
        QCOMPARE(rows_of(file(0)).size(), 2);
        QCOMPARE(rows_of(file(1)).size(), 1);
        QCOMPARE(w->data_file().name, file(1));
        QCOMPARE(QDir(data_dir).entryList({"*.csv"}, QDir::Files),
                 QStringList({"MZorPlus.0.csv", "MZorPlus.1.csv"}));
    }

    void im2_gating_in_event_mode() {
        set_port("Logic I/O Save", "True");
        set_port("Event Save", "True");
        load();
        QCOMPARE(lines_of(file(0))[2], QStringLiteral("# Event Saved Data when IM2 is set to 1"));
        for (const char* io : {"0000", "0080", "0080", "0000", "0080"}) {
            set_io(io);
            w->poll_cycle();
        }
        QCOMPARE(rows_of(file(0)).size(), 2);
        QCOMPARE(QDir(data_dir).entryList({"*.csv"}, QDir::Files), QStringList({"MZorPlus.0.csv"}));
    }

    void the_dialog_values_win() {
        // The port says event saving every 5 s into "Port"; the dialog,
        // real-time every sample into "Bench".
        set_port("Event Save", "True");
        set_port("Save Rate", "5");
        set_port("Data Base Name", "Port");
        set_dialog("Event Save", "False");
        set_dialog("Save Rate", "0");
        set_dialog("Save Data Basename", "Bench");
        load();
        QCOMPARE(w->data_file().name, file(0, QStringLiteral("Bench")));
        QCOMPARE(w->btn_save->text(), QStringLiteral("Sa&ve"));
        w->toggle_saving();
        polls(3);
        QCOMPARE(w->data_file().rows, Long(3));
        // The port's defaults are written back where missing.
        QCOMPARE(platform::settings::get("MZorPlus-COM1", "Settings", "Specify File Name"),
                 QStringLiteral("False"));
    }

    void asked_file_names() {
        set_dialog("Specify File Name", "True");
        load();
        const QString waiting = w->data_file().name;
        // Cancel: no file, no saving, and the waiting empty file is gone.
        {
            ScriptedPrompter p;
            p.file_answers.push_back(std::nullopt);
            w->toggle_saving();
            VERIFY_PROMPTER_DONE(p);
            QCOMPARE(p.files[0].title, QStringLiteral("Save file name"));
            QCOMPARE(p.files[0].initial_dir, data_dir);
        }
        QVERIFY(!w->saving_active());
        QCOMPARE(w->data_file().name, QString());
        QCOMPARE(w->data_file().number, Integer(0));
        QVERIFY(!QFile::exists(waiting));
        polls(2);
        // A chosen name gets the header and the rows.
        const QString chosen = data_dir + QStringLiteral("/run 7.csv");
        {
            ScriptedPrompter p;
            p.file_answers.push_back(chosen);
            w->toggle_saving();
            VERIFY_PROMPTER_DONE(p);
        }
        polls(2);
        QCOMPARE(rows_of(chosen).size(), 2);
        QVERIFY(lines_of(chosen)[0].startsWith(QStringLiteral("# ")));
    }

    void a_full_disk_gets_the_retry_prompt() {
        load();
        w->toggle_saving();
        polls(1);
        const qint64 size = QFileInfo(file(0)).size();
        std::optional<vrk::test::FileSizeLimit> full;
        full.emplace(rlim_t(size + 10)); // the next row stops part-way
        HookedPrompter p;
        p.message_answers = {platform::MsgAnswer::Retry, platform::MsgAnswer::Retry};
        // The first Retry meets a full disk again and is asked again; room
        // is made before the second answer.
        p.before_answer = [&](int asked) {
            if (asked == 2) full.reset();
        };
        polls(1);
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.messages.size(), size_t(2));
        QCOMPARE(p.messages[0].buttons, platform::MsgButtons::RetryCancel);
        QVERIFY(p.messages[0].text.contains(QStringLiteral("Unable to print to file number")));
        QCOMPARE(w->data_file().rows, Long(2));
        // Every row whole and written once.
        const QStringList rows = rows_of(file(0));
        QCOMPARE(rows.size(), 2);
        for (const QString& r : rows)
            QVERIFY2(kRow.match(r).hasMatch(), qPrintable(r));
        polls(1);
        QCOMPARE(rows_of(file(0)).size(), 3);
    }

    void rows_survive_a_killed_program() {
        load();
        w->toggle_saving();
        int acks[2];
        QVERIFY(pipe(acks) == 0);
        const pid_t child = fork();
        if (child == 0) {
            // The program: a row a sample, each one told to the test once
            // save_sample has returned. Its instrument stays with the test,
            // so it saves what it last read.
            ::close(acks[0]);
            for (long i = 0;; ++i) {
                const QString seconds = QString::number(i) + QStringLiteral(".0000");
                if (w->save_sample(seconds, QStringLiteral("1.25"), QStringLiteral("-2.5"),
                                   QString::number(i)))
                    if (::write(acks[1], "r", 1) != 1) _exit(1);
            }
        }
        ::close(acks[1]);
        long acked = 0;
        char c;
        pollfd pf = {acks[0], POLLIN, 0};
        while (acked < 500 && ::poll(&pf, 1, 5000) == 1 && ::read(acks[0], &c, 1) == 1)
            ++acked;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(acks[0], &c, 1) == 1)
            ++acked;
        ::close(acks[0]);
        QVERIFY(WIFSIGNALED(status));
        // Every row acknowledged is there, whole and in order. Only the row
        // being written at the kill may be cut short (the system can stop a
        // write that crosses a page when the process is killed).
        const QByteArray bytes = bytes_of(file(0));
        QStringList rows = rows_of(file(0));
        if (!bytes.endsWith("\r\n")) rows.removeLast();
        QVERIFY2(rows.size() >= acked, qPrintable(QString::number(rows.size())));
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i],
                     QString::number(i) + QStringLiteral(".0000,1.25,-2.5,") + QString::number(i));
    }
};

VRK_TEST_CLASS(TestMainSaving)
#include "tst_main_saving.moc"
