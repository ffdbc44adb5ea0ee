// The serial demo against a simulated instrument on COM1: its frames, what
// it shows, its one failure message, a port that cannot be opened, closing
// while it polls, and the program itself as a child process.
#include "tests/support/registry.h"

#include "demo/frm_demozorplus.h"
#include "platform/serial_port.h"
#include "sim/instrument.h"
#include "sim/simulator_thread.h"
#include "tests/support/scripted_prompter.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <memory>

using sim::Fault;
using vrk::test::ScriptedPrompter;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The command appears without its closing CR: the frame "AUN1\r" is reported as Sent:"AUN1". With
// nothing received, the second pair of quotes is empty.
QString failure_text(const QString& sent, const QString& received) {
    return QStringLiteral("Never saw a CarriageReturn from the zor series!") + kCrLf +
           QStringLiteral("    Sent:\"") + sent + u'"' + kCrLf + QStringLiteral("Received:\"") +
           received + u'"';
}

// Waits in the event loop until the condition holds.
bool wait_until(const std::function<bool()>& done, int ms) {
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // limit. QTest::qWait() keeps events running, which lets the form's timer and serial port go
    // on working meanwhile.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::SimulatorThread> sim_;

    // Points COM1 at a new simulator through the environment. Call it before form_load(), which
    // opens the port, and before with() or received(), since sim_ is null until then.
    void use_sim() {
        sim_ = std::make_unique<sim::SimulatorThread>();
        QVERIFY2(sim_->is_open(), qPrintable(sim_->error()));
        qputenv("VRK_COM1", sim_->line_path().toLocal8Bit());
    }
    void with(const std::function<void(sim::Simulator&)>& f) { sim_->call(f); }
    QList<QByteArray> received() const { return sim_->simulator().received(); }

private slots:
    // Runs after the test function has returned, so a form local to the test is destroyed before
    // the simulator it talks to. Clearing the variable keeps the old line path from reaching the
    // next test.
    void cleanup() {
        sim_.reset();
        qunsetenv("VRK_COM1");
    }

    // Works on the instrument directly, with no thread or port; the time is an argument, so ten
    // seconds of readings take no real waiting.
    void the_simulator_answers_changing_channel_values() {
        sim::Instrument in;
        in.set_value("FS2", "500");
        in.set_channel_type(3, "NONE");
        for (int ch = 1; ch <= 2; ++ch) {
            // Channel 2 was given a full scale of 500 above; channel 1 is left as it starts and is
            // held to 10000.
            const double fs = ch == 2 ? 500 : 10000;
            QSet<QByteArray> seen;
            // Steps of 250 from 0 to 9750 give 40 readings per channel. More than 10 different
            // texts must be among them, so a constant value fails.
            for (int t = 0; t < 10000; t += 250) {
                const sim::Reply r = in.execute("DC" + QByteArray::number(ch), t);
                bool ok = false;
                const double v = r.text.toDouble(&ok);
                QVERIFY2(ok, r.text.constData());
                QVERIFY(v >= -fs && v <= fs);
                seen.insert(r.text);
            }
            QVERIFY(seen.size() > 10);
        }
        // Channel 3 was set to NONE, so it has no reading to give; the same "?" fills its place in
        // the combined reply below.
        QCOMPARE(in.execute("DC3", 0).text, QByteArray("?"));
        // "DC0" reads the three at once (the bus monitor asks for it).
        QCOMPARE(in.execute("DC0", 0).text, QByteArray("1000.00,200.00,?"));
        QCOMPARE(in.execute("DC15", 0).text, QByteArray("?"));
        // The same request on the same empty channel now gets no reply at all instead of "?".
        in.set_empty_slot_policy(sim::EmptySlotPolicy::Silence);
        QVERIFY(in.execute("DC3", 0).silent);
    }

    void reads_the_units_then_polls_and_shows_the_replies() {
        use_sim();
        with([](sim::Simulator& s) {
            sim::Instrument& in = s.instrument();
            in.set_value("UN1", "kg");
            in.set_value("UN2", "psi");
            in.set_value("UN3", "mV/V");
            // Indexed by the channel digit: "DC2" gives '2' - '0' = 2, hence "-0.5". The empty
            // first entry fills index 0, and the form polls channels 1 to 3, which keeps the index
            // inside the array.
            in.on("DC", [](sim::Instrument&, const sim::Command& c) {
                static const char* const replies[] = {"", "12.345", "-0.5", "7.25"};
                return sim::Reply::text_of(replies[c.address.unit - '0']);
            });
            // Channel 3 answers with LF in place of CR.
            s.add_fault(Fault::garble("DC3", "7.25\n", false).count(-1));
        });
        ScriptedPrompter p;
        frm_demozorplus form;
        QCOMPARE(form.windowTitle(), QStringLiteral(" Zor demo program"));
        // The units are read before form_load() returns, so the labels can be compared without
        // waiting.
        QVERIFY(form.form_load());
        QCOMPARE(form.lb_unit[0]->text(), QStringLiteral("kg"));
        QCOMPARE(form.lb_unit[1]->text(), QStringLiteral("psi"));
        QCOMPARE(form.lb_unit[2]->text(), QStringLiteral("mV/V"));
        QCOMPARE(form.MSComm1->settings(), QStringLiteral("115200,n,8,1"));
        QCOMPARE(form.MSComm1->comm_port(), 1);
        QCOMPARE(form.MSComm1->handshaking(), 0);
        QVERIFY(form.Timer1->isActive());
        QCOMPARE(form.Timer1->interval(), 50);
        form.show();

        // Three unit requests and three rounds of three polls.
        QVERIFY(sim_->simulator().wait_for_frames(3 + 9, 3000));
        // A frame counted by the simulator may not have its reply on screen yet. Channel 3 comes
        // last in a round, so once its label is filled the other two have been set as well.
        QVERIFY(wait_until([&] { return form.lb_data[2]->text() == "7.25"; }, 2000));
        QCOMPARE(form.lb_data[0]->text(), QStringLiteral("12.345"));
        QCOMPARE(form.lb_data[1]->text(), QStringLiteral("-0.5"));
        form.grab().save(vrk::test::output_dir() + "/demo_values.png");
        form.close();

        // The lone LF of the opening is an empty frame and not logged.
        const QList<QByteArray> frames = received();
        QVERIFY(frames.size() >= 12);
        QCOMPARE(frames.mid(0, 3), QList<QByteArray>({"AUN1\r", "AUN2\r", "AUN3\r"}));
        // Polls start at index 3 and go round the channels: index 3 asks for 1, index 5 for 3, and
        // index 6 for 1 again.
        for (int i = 3; i < frames.size(); ++i)
            QCOMPARE(frames[i], "ADC" + QByteArray::number((i - 3) % 3 + 1) + "\r");
        VERIFY_PROMPTER_DONE(p);
    }

    void a_tick_during_a_reply_wait_starts_no_exchange() {
        use_sim();
        // The second poll of channel 2 takes 400 ms: eight ticks fall due.
        with([](sim::Simulator& s) { s.add_fault(Fault::late("DC2", 400).after(1)); });
        ScriptedPrompter p;
        frm_demozorplus form;
        QVERIFY(form.form_load());
        // Four full rounds. The delayed poll is the eighth frame, so the log also covers the
        // exchanges that follow it.
        QVERIFY(sim_->simulator().wait_for_frames(3 + 3 * 4, 4000));
        form.close();
        // Every frame waits for the reply to the one before it.
        const QList<sim::LogEntry> log = sim_->simulator().log();
        // A frame received adds one and a reply sent takes one away, so a frame sent too early
        // would find 1 here. The final count is not checked, because the form may close with its
        // last request unanswered.
        int outstanding = 0;
        for (const sim::LogEntry& e : log) {
            if (e.dir == sim::LogEntry::Dir::Received) {
                QCOMPARE(outstanding, 0);
                ++outstanding;
            } else if (e.dir == sim::LogEntry::Dir::Sent) {
                --outstanding;
            }
        }
        // And the late reply was waited for, not taken for a failure.
        VERIFY_PROMPTER_DONE(p);
    }

    void a_silent_instrument_ends_the_program_with_the_message() {
        use_sim();
        with([](sim::Simulator& s) { s.add_fault(Fault::silence("UN1")); });
        ScriptedPrompter p;
        p.message_answers = {platform::MsgAnswer::Ok};
        frm_demozorplus form;
        QCOMPARE(form.reply_deadline_ms(), 2000); // the program's own
        // The default is compared first, then shortened to keep the test quick; it must be set
        // before form_load(), which already waits for replies.
        form.set_reply_deadline_ms(300);
        // The signal is emitted inside form_load(), so the spy has to be attached beforehand.
        QSignalSpy ended(&form, &frm_demozorplus::program_ended);
        QElapsedTimer t;
        t.start();
        QVERIFY(!form.form_load());
        const qint64 ms = t.elapsed();
        // The lower bound shows that the whole deadline was waited out. The upper one shows that
        // only one request was: three unanswered unit requests would take 900 ms.
        QVERIFY2(ms >= 300 && ms <= 800, qPrintable(QString::number(ms)));
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].text, failure_text("AUN1", ""));
        QCOMPARE(p.messages[0].buttons, platform::MsgButtons::Ok);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended[0][0].toInt(), 1);
        QVERIFY(form.has_ended());
        QVERIFY(!form.Timer1->isActive());
        QVERIFY(!form.MSComm1->port_open());
        // Nothing is retried and nothing more is asked.
        QCOMPARE(received(), QList<QByteArray>({"AUN1\r"}));
        VERIFY_PROMPTER_DONE(p);
    }

    // Here the failure comes from a poll and not from form_load(), which succeeds because the unit
    // requests are answered normally. The end is therefore awaited as a signal, and the message
    // must quote the partial reply.
    void a_reply_without_line_end_shows_what_came() {
        use_sim();
        // Channel 2's poll gets its digits but never a line end.
        with([](sim::Simulator& s) { s.add_fault(Fault::garble("DC2", "12.3", false)); });
        ScriptedPrompter p;
        p.message_answers = {platform::MsgAnswer::Ok};
        frm_demozorplus form;
        form.set_reply_deadline_ms(300);
        QSignalSpy ended(&form, &frm_demozorplus::program_ended);
        QVERIFY(form.form_load());
        QVERIFY(ended.wait(4000));
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].text, failure_text("ADC2", "12.3"));
        QVERIFY(!form.Timer1->isActive());
        QVERIFY(!form.MSComm1->port_open());
        // Two hundred milliseconds are four timer intervals, enough for a timer still running to
        // send another frame.
        const int frames = sim_->simulator().received_count();
        QTest::qWait(200);
        QCOMPARE(sim_->simulator().received_count(), frames);
        QCOMPARE(received().last(), QByteArray("ADC2\r"));
        VERIFY_PROMPTER_DONE(p);
    }

    void a_port_that_cannot_be_opened_is_reported_and_ends() {
        // Set by hand in place of use_sim(), since no simulator is wanted; cleanup() removes it
        // all the same.
        qputenv("VRK_COM1", "/nonexistent/vrk-demo-port");
        ScriptedPrompter p;
        p.message_answers = {platform::MsgAnswer::Ok};
        frm_demozorplus form;
        QSignalSpy ended(&form, &frm_demozorplus::program_ended);
        QVERIFY(!form.form_load());
        QCOMPARE(p.messages.size(), size_t(1));
        // Only the beginning is compared; the description after the error number is left open and
        // printed if the check fails.
        QVERIFY2(
            p.messages[0].text.startsWith(QStringLiteral("Unable to open COM1\r\nError 8002: ")),
            qPrintable(p.messages[0].text));
        QCOMPARE(ended.size(), 1);
        QVERIFY(!form.Timer1->isActive());
        VERIFY_PROMPTER_DONE(p);
    }

    void closing_while_a_reply_is_awaited_stops_quietly() {
        use_sim();
        with([](sim::Simulator& s) { s.add_fault(Fault::silence("DC1")); });
        ScriptedPrompter p;
        frm_demozorplus form;
        form.set_reply_deadline_ms(300);
        QVERIFY(form.form_load());
        form.show();
        // The close arrives while the first poll waits for its reply.
        bool closed_while_busy = false;
        // Fires while the form waits for its reply, because that wait serves events. This is how
        // close() can arrive in the middle of an exchange. The flag makes sure it is called once.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, &form, [&] {
            if (form.busy() && !closed_while_busy) {
                closed_while_busy = true;
                form.close();
            }
        });
        watcher.start(20);
        // close() is called from inside the wait, so the poll still has to unwind; the state is
        // checked only after busy() turns false.
        QVERIFY(wait_until([&] { return closed_while_busy && !form.busy(); }, 1000));
        QVERIFY(!form.Timer1->isActive());
        QVERIFY(!form.MSComm1->port_open());
        // Closing the window is not the failure path, so the form must not count as ended.
        QVERIFY(!form.has_ended());
        QTest::qWait(500); // past the deadline: no failure message follows
        // Three unit requests and the unanswered "DC1"; nothing was sent after the close.
        QCOMPARE(received().size(), 4);
        VERIFY_PROMPTER_DONE(p);
    }

    void the_program_polls_the_instrument_on_com1() {
        use_sim();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child is a separate process and finds the simulator only through its environment.
        env.insert("VRK_COM1", sim_->line_path());
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(VRK_DEMO_PATH), {});
        QVERIFY(child.waitForStarted(5000));
        // The simulator's frame count is the only sign of progress taken from the child. The
        // longer limit leaves time for the program to start as well as for two rounds of polls.
        QVERIFY(sim_->simulator().wait_for_frames(3 + 6, 10000));
        child.terminate();
        // Only the fact that it ends is checked, not its exit code, as it was told to terminate.
        QVERIFY(child.waitForFinished(5000));
        const QList<QByteArray> frames = received();
        // The child may have sent more before it stopped, so the comparison covers just the units
        // and the first round.
        QCOMPARE(frames.mid(0, 6),
                 QList<QByteArray>({"AUN1\r", "AUN2\r", "AUN3\r", "ADC1\r", "ADC2\r", "ADC3\r"}));
    }
};

VRK_TEST_CLASS(TestDemo)
#include "tst_demo.moc"
