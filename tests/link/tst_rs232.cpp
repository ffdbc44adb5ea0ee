/*
 * Tests the serial link by running its calls against a simulated instrument in another thread and
 * comparing three things: the value returned, the frames the simulator received and the prompts
 * the user would see. A Line opens the port and connects both ends; faults queued on it make
 * chosen commands go unanswered, come late, arrive in pieces or carry wrong text. Three missed
 * passes in a row bring up a prompt whose scripted answer decides between abort, retry and skip.
 * The attached port, the address prefix and the timeout floor belong to the link as a whole and
 * not to a port object, so a test attaches one port at a time and detaches it when done.
 */
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/end_program.h"
#include "common/tolz_time.h"
#include "link/link_screen.h"
#include "link/rs232.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "sim/simulator_thread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

using sim::Fault;

namespace {

// The link on COM1, at 115200 baud, talking to a simulator in a thread of
// its own (the link sleeps without serving events between retries).
struct Line {
    // Declared before the port and therefore destroyed after it, so the simulator outlives the
    // port that talks to it.
    sim::SimulatorThread sim;
    platform::SerialPort port;
    // The order matters: the simulator is given its path first, the environment variable then
    // leads COM1 to that same path, and the port is attached before it is opened. A failed open is
    // just printed as a warning, and the test goes on to fail at its first reply.
    explicit Line(const QString& settings = "115200,n,8,1") {
        sim.call([](sim::Simulator& s) { s.set_link_path(QDir::currentPath() + "/com1"); });
        qputenv("VRK_COM1", (QDir::currentPath() + "/com1").toLocal8Bit());
        port.set_comm_port(1);
        rs232::attach_port(&port, "A");
        const QString err = rs232::open_port(port, settings);
        if (!err.isEmpty()) qWarning("open: %s", qPrintable(err));
    }
    // Detaching clears the link's pointer to a port that is about to be destroyed.
    ~Line() {
        rs232::close_port(port);
        rs232::attach_port(nullptr, "");
    }
    // Goes through `call` because the simulator works in its own thread. Faults for the same
    // command are used up in the order they were added, which the tests rely on to script one pass
    // after another.
    void fault(const Fault& f) {
        sim.call([&](sim::Simulator& s) { s.add_fault(f); });
    }
    // The raw bytes, with the address prefix and the LF that ends each frame.
    QList<QByteArray> frames() const { return sim.simulator().received(); }
    void clear() {
        sim.call([](sim::Simulator& s) { s.clear_log(); });
    }
};

// COM1 is part of the text, so it fits prompts for a Line, which uses port 1.
const QString kFailureHead = "Communications Failure on COM1\r\n";

// The program's screen as the link sees it: one window whose title it marks.
struct RecordingScreen : link_screen::Screen {
    // A bare QObject is enough, as the link just passes the pointer back to this screen and does
    // not look inside.
    QObject window;
    // Set to false to stand for a program without an active window.
    bool active = true;
    // The blanks at the end are deliberate: a title that the link saved and put back comes out as
    // "Main", one it did not touch keeps them.
    QString title = "Main   ";
    int asked = 0, flashes = 0;
    // set_screen returns the screen it replaces, and the destructor puts that one back. Nested
    // screens therefore have to go in reverse order.
    link_screen::Screen* previous;
    RecordingScreen() : previous(link_screen::set_screen(this)) {}
    ~RecordingScreen() override { link_screen::set_screen(previous); }
    QObject* active_window() override {
        // Counts a request even when no window is given out, so the tests can see how often the
        // link looks for one.
        ++asked;
        return active ? &window : nullptr;
    }
    QString window_title(const QObject*) override { return title; }
    void set_window_title(QObject*, const QString& t) override { title = t; }
    void flash_window(QObject*) override { ++flashes; }
    void show_setup_dialog(const std::optional<QString>&) override {}
};

} // namespace

class TestRs232 : public QObject {
    Q_OBJECT
private slots:
    void frames_and_prefixes() {
        Line line;
        QCOMPARE(rs232::transact("VR", -149), QString("Model 1200+ v1.32"));
        // An empty prefix is allowed and sends the bare command, as the second frame shows.
        rs232::set_id_prefix("");
        QCOMPARE(rs232::transact("TY1", -149), QString("DCSB"));
        // A digit is not taken as an address: the prefix becomes "A", although it was empty just
        // before.
        rs232::set_id_prefix("7");
        QCOMPARE(rs232::id_prefix(), QString("A"));
        rs232::transact("TY2", -149);
        // Just the first character counts, so "*B" sends "*TY3".
        rs232::set_id_prefix("*B");
        QCOMPARE(rs232::id_prefix(), QString("*"));
        rs232::transact("TY3", -149);
        QCOMPARE(line.frames(), (QList<QByteArray>{"AVR\n", "TY1\n", "ATY2\n", "*TY3\n"}));
    }

    void terminators() {
        Line line;
        QCOMPARE(rs232::transact("SS4000", -149), QString("OK")); // now answers with LF
        // The simulator logs a reply just after its last byte went out.
        QVERIFY(line.sim.simulator().wait_for_sent(1, 1000));
        QCOMPARE(line.sim.simulator().sent().last(), QByteArray("OK\n"));
        // Reads a reply that ends in LF, and the next command sets the terminator back for the
        // rest of the test.
        QCOMPARE(rs232::transact("SS", -149), QString("4000"));
        QCOMPARE(rs232::transact("SS0000", -149), QString("OK"));
        line.fault(Fault::crlf("VR"));
        // With CR LF the reply runs to the LF and the CR stays in the text.
        QCOMPARE(rs232::transact("VR", -149), QString("Model 1200+ v1.32\r"));
        // The reply arrives as "10", "0" and "00" with its terminator, and must still come back as
        // one.
        line.fault(Fault::split("FS1", {2, 1}, 30));
        QCOMPARE(rs232::transact("FS1", -149), QString("10000"));
    }

    void split_reply_is_joined() {
        Line line;
        line.sim.call([](sim::Simulator& s) { s.instrument().set_value("UN1", "12,34"); });
        line.fault(Fault::split("UN1", {3}, 40)); // "12," then "34" CR
        QCOMPARE(rs232::transact("UN1", 500), QString("12,34"));
        QVERIFY(line.sim.simulator().wait_for_sent(2, 1000));
        // Confirms that the reply really went out in two pieces; otherwise the join would not have
        // been tested.
        QCOMPARE(line.sim.simulator().sent().size(), 2);
        // Without its terminator a reply is a miss, however complete it looks.
        line.fault(Fault::garble("VR", "OK", false));
        vrk::test::ScriptedPrompter p;
        // "OK" without a terminator counts as one miss, and the second pass gets the true reply.
        // One miss is below the three that raise a prompt, so the prompter needs no answer.
        QCOMPARE(rs232::transact("VR", -149), QString("Model 1200+ v1.32"));
        QCOMPARE(line.frames().last(), QByteArray("AVR\n"));
        // UN1 once and VR twice.
        QCOMPARE(line.frames().size(), 3);
    }

    // Each floor is the time of 768 characters of 10 bits plus 10 ms: at 1200 baud, 7680 / 1200 =
    // 6.4 s, which gives 6410. Seven data bits with parity also make 10 bits with start and stop,
    // so the 38400 row follows the same sum. A rate of 230400 falls back to 9600 and its floor,
    // and settings without a full tail are completed with "n,8,1".
    void floor_table_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("floor");
        QTest::addColumn<QString>("applied");
        QTest::newRow("300") << "300" << 25610 << "300,n,8,1";
        QTest::newRow("1200") << "1200" << 6410 << "1200,n,8,1";
        QTest::newRow("2400") << "2400" << 3210 << "2400,n,8,1";
        QTest::newRow("4800") << "4800" << 1610 << "4800,n,8,1";
        QTest::newRow("9600") << "9600" << 810 << "9600,n,8,1";
        QTest::newRow("19200") << "19200" << 410 << "19200,n,8,1";
        QTest::newRow("38400 e71") << "38400,e,7,1" << 210 << "38400,e,7,1";
        QTest::newRow("57600") << "57600" << 143 << "57600,n,8,1";
        QTest::newRow("115200") << "115200,n,8,1" << 77 << "115200,n,8,1";
        QTest::newRow("230400") << "230400" << 810 << "9600,n,8,1";
        QTest::newRow("one char tail") << "4800," << 1610 << "4800,n,8,1";
    }
    void floor_table() {
        QFETCH(QString, settings);
        QFETCH(int, floor);
        QFETCH(QString, applied);
        // The port is not opened: settings and floor are worked out without a device.
        platform::SerialPort port;
        rs232::apply_port_settings(port, settings);
        QCOMPARE(int(rs232::min_timeout_ms()), floor);
        QCOMPARE(rs232::port_settings(port), applied);
    }

    void fast_rate_set_on_the_device() {
        // The device runs at the fast rate while the settings text and the floor stay at the 9600
        // fallback. The exchange at the end shows that both ends still understand each other.
        Line line("230400,n,8,1");
        QVERIFY(rs232::port_is_open(line.port));
        QCOMPARE(int(rs232::port_baud(line.port)), 230400);
        QCOMPARE(rs232::port_settings(line.port), QString("9600,n,8,1"));
        QCOMPARE(int(rs232::min_timeout_ms()), 810);
        QCOMPARE(rs232::transact("TY1", -149), QString("DCSB"));
    }

    void floor_is_768_characters_and_10_ms() {
        QCOMPARE(rs232::line_time_ms(9600), 800.0);
        QCOMPARE(int(rs232::floor_ms(9600)), 810);
        // 7680 / 115200 s is 66.67 ms, and with 10 added 76.67, so the result is rounded and not
        // cut off. For 57600 the sum is 143.33, which gives 143.
        QCOMPARE(int(rs232::floor_ms(115200)), 77); // 66.67 + 10
        QCOMPARE(int(rs232::floor_ms(57600)), 143);
    }

    void port_baud_raises_the_links_texts() {
        platform::SerialPort port;
        // The object name is what the error reports as its source, so it has to be set for the
        // checks below.
        port.setObjectName("MSComm1");
        port.set_comm_port(3);
        try {
            rs232::port_baud(port);
            // Reached just when nothing was thrown; QFAIL ends the test, so execution does not run
            // on past it.
            QFAIL("no error on a closed port");
        } catch (const platform::SerialError& e) {
            QCOMPARE(e.number(), 8018);
            QCOMPARE(e.description(), QString("Operation valid iff port is open"));
            QCOMPARE(e.source(), QString("MSComm1"));
        }
        Line line;
        line.port.setObjectName("MSComm1");
        // This port is open, so the error comes from reading its state and carries a number of its
        // own, 8021 instead of 8018.
        line.port.set_state_unreadable_for_tests(true);
        try {
            rs232::port_baud(line.port);
            QFAIL("no error for an unreadable state");
        } catch (const platform::SerialError& e) {
            QCOMPARE(e.number(), 8021);
            QCOMPARE(e.description(), QString("Could not read state of the port"));
            QCOMPARE(e.source(), QString("MSComm1"));
        }
    }

    void a_state_read_error_leaves_the_port_open() {
        Line line;
        // Line has already opened the port. It is closed so that open_at_baud goes through a full
        // opening with the state unreadable.
        rs232::close_port(line.port);
        line.port.set_state_unreadable_for_tests(true);
        // The error comes back as text and is not thrown. It reports the failed reading of the
        // state, not a failed opening, so a caller must not take it to mean that the port is
        // closed.
        const QString err = rs232::open_at_baud(line.port, 115200);
        QVERIFY2(err.startsWith("Could not read state of the port:"), qPrintable(err));
        QVERIFY(err.endsWith("\r\nError Code:8021"));
        QVERIFY(rs232::port_is_open(line.port));
        // The port still carries exchanges.
        QCOMPARE(rs232::transact("TY1", -149), QString("DCSB"));
    }

    void not_open_and_open_errors() {
        platform::SerialPort port;
        port.set_comm_port(3);
        rs232::attach_port(&port, "A");
        // On a closed port the text takes the place of a reply. Nothing is thrown and no prompt
        // comes up, so a caller has to recognize it.
        QCOMPARE(rs232::transact("VR", 200), QString("!COM3 Not Open!"));
        QCOMPARE(rs232::send_and_wait("VR", 200), QString("!COM3 Not Open!"));
        qputenv("VRK_COM3", "/no/such/device");
        // Opening reports failure through its return value, whereas port_baud throws on the same
        // port.
        QCOMPARE(rs232::open_port(port, "9600,n,8,1"), QString("Unable to open COM3"));
        QVERIFY(!rs232::port_is_open(port));
        QVERIFY_THROWS_EXCEPTION(platform::SerialError, rs232::port_baud(port));
        // The port is local to this test, so the link has to let go of it before it is destroyed.
        rs232::attach_port(nullptr, "");
    }

    // The answers are places in "Abort|Retry|Skip", counted from 0. Retry sends a fourth frame,
    // which the instrument answers because just three were silenced; the other two end after the
    // third.
    void silent_instrument_prompts_every_third_miss_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("sent");
        QTest::newRow("retry") << 1 << "Model 1200+ v1.32" << 4;
        QTest::newRow("skip") << 2 << "" << 3;
        QTest::newRow("abort") << 0 << "<ended>" << 3;
    }
    void silent_instrument_prompts_every_third_miss() {
        QFETCH(int, answer);
        QFETCH(QString, result);
        QFETCH(int, sent);
        Line line;
        RecordingScreen screen;
        // Exactly as many silent replies as it takes to raise one prompt.
        line.fault(Fault::silence("VR", 3));
        vrk::test::ScriptedPrompter p;
        p.gmb_answers.push_back(answer);
        QString title_at_prompt;
        // The title as the user sees it while the prompt is up.
        struct Watch : platform::Prompter {
            // Holds references, so the scripted prompter stays the place where answers are taken
            // and requests recorded; this wrapper just adds a look at the title.
            vrk::test::ScriptedPrompter& inner;
            RecordingScreen& screen;
            QString& seen;
            Watch(vrk::test::ScriptedPrompter& i, RecordingScreen& sc, QString& s)
                : inner(i), screen(sc), seen(s) {}
            platform::MsgAnswer message_box(const platform::MessageRequest& r) override {
                return inner.message_box(r);
            }
            std::optional<int> gmb(const platform::GmbRequest& r) override {
                // Read before the answer is given, because the link puts the old title back once
                // the prompt is over.
                seen = screen.title;
                return inner.gmb(r);
            }
            std::optional<QString> file_dialog(const platform::FileDialogRequest& r) override {
                return inner.file_dialog(r);
            }
            std::optional<QString> input_box(const platform::InputBoxRequest& r) override {
                return inner.input_box(r);
            }
        } watch(p, screen, title_at_prompt);
        // Put in front of the scripted prompter, so requests reach it by way of `watch`.
        auto* old = platform::set_prompter(&watch);
        QString got;
        try {
            // Abort leaves transact by an exception. It is caught here so that the prompter is
            // restored and the same checks run for all three rows.
            got = rs232::transact("VR", -149);
        } catch (const tolz::ProgramEnded&) {
            got = "<ended>";
        }
        // Has to come before the checks: a failing one returns at once and would leave the link
        // pointing at a local object that is gone.
        platform::set_prompter(old);
        // On a failure, the line's log tells what the instrument saw.
        QString seen;
        for (const auto& e : line.sim.simulator().log())
            seen += QString("%1 ms dir %2: %3\n")
                        .arg(e.ms, 0, 'f', 1)
                        .arg(int(e.dir))
                        .arg(QString::fromLatin1(e.bytes.toPercentEncoding()));
        QVERIFY2(got == result, qPrintable(got + "\n" + seen));
        QCOMPARE(line.frames().size(), qsizetype(sent));
        for (const auto& f : line.frames())
            QCOMPARE(f, QByteArray("AVR\n"));
        QCOMPARE(p.gmbs.size(), size_t(1));
        // The timeout shown is the one the caller passed, -149, not the floor that applies to the
        // wait.
        QCOMPARE(p.gmbs[0].prompt, kFailureHead + "   Sent    :\"AVR\"\r\n"
                                                  "   Got     :\"\"\r\n"
                                                  "   Retries :3\r\n"
                                                  "   Timeout :-149 ms\r\n"
                                                  "   ExitFlag:False\r\n");
        QCOMPARE(p.gmbs[0].buttons, QString("Abort|Retry|Skip"));
        QCOMPARE(p.gmbs[0].font, QString("Courier New"));
        QCOMPARE(title_at_prompt, QString("No replie to \"VR\"  Recieved \"\""));
        // Marked and flashed at every miss; the saved title comes back.
        QCOMPARE(screen.flashes, 3);
        QCOMPARE(screen.asked, 1); // the window of the first miss is kept
        // After an abort the title is not checked; for the other two answers it must be back,
        // without its blanks.
        if (answer != 0) QCOMPARE(screen.title, QString("Main"));
        // Must hold after the exception too, or every later exchange would be refused as busy.
        QVERIFY(!rs232::busy());
    }

    void no_active_window_marks_nothing() {
        Line line;
        RecordingScreen screen;
        // Without a window the misses still count and the prompt still comes; just the marking is
        // left out.
        screen.active = false;
        line.fault(Fault::silence("VR", 3));
        vrk::test::ScriptedPrompter p;
        p.gmb_answers.push_back(2);
        QCOMPARE(rs232::transact("VR", -149), QString());
        QCOMPARE(screen.asked, 3); // each miss looks again
        QCOMPARE(screen.flashes, 0);
        QCOMPARE(screen.title, QString("Main   "));
    }

    void confidential_value_is_masked() {
        Line line;
        line.fault(Fault::silence("XZ1", 3));
        vrk::test::ScriptedPrompter p;
        p.gmb_answers.push_back(2);
        // The prompt keeps the address and the two command letters and shows a star for each
        // character behind them: "1234" gives four.
        QCOMPARE(rs232::transact("XZ1234", -149, rs232::Shown::Confidential), QString());
        QVERIFY(p.gmbs[0].prompt.contains("   Sent    :\"AXZ****\"\r\n"));
        QVERIFY(!p.gmbs[0].prompt.contains("1234"));
        QCOMPARE(line.frames().first(), QByteArray("AXZ1234\n")); // the wire is unchanged
    }

    void input_waiting_before_a_send_answers_no_command() {
        // A late reply after Skip, a stray line after a reply, the LF of a
        // CR LF pair that came on its own: each is thrown away (and traced)
        // before the next command goes out, and every later reply belongs
        // to its own command.
        Line line;
        QStringList trace;
        // The sink collects the link's trace lines, the one place where the discarded bytes can be
        // seen.
        const auto old_sink = tolz::set_trace_sink([&](const QString& t, bool) { trace << t; });
        struct Case {
            const char* name;
            Fault fault;
            QString first_reply;
            QString stale_trace;
        };
        // An empty first reply marks the row in which the user skips.
        const Case cases[] = {
            {"late after skip", Fault::late("VR", 300), "", "\"Model 1200+ v1.32\\r\""},
            {"stray line", Fault::extra("VR", "STRAY", 80), "Model 1200+ v1.32", "\"STRAY\\r\""},
            {"lone line end", Fault::extra("VR", "", 80), "Model 1200+ v1.32", "\"\\r\""},
        };
        for (const Case& c : cases) {
            line.clear();
            trace.clear();
            vrk::test::ScriptedPrompter p;
            if (c.first_reply.isEmpty()) {
                // Queued before the late reply: passes one and two meet silence, the third
                // outlasts its wait, and the prompt comes while the reply is still on its way.
                line.fault(Fault::silence("VR", 2));
                p.gmb_answers.push_back(2); // Skip, before the late reply lands
            }
            line.fault(c.fault);
            QCOMPARE(rs232::transact("VR", -149), c.first_reply);
            // The extra line lands while nobody asks.
            QVERIFY(line.sim.simulator().wait_until_idle(2000));
            // The simulator being idle does not mean that the bytes have reached this end. Without
            // waiting for them there might be nothing to throw away.
            QTRY_VERIFY(line.port.in_buffer_count() > 0);
            // Three commands in a row, because a leftover taken for the first reply would shift
            // each later one by a place.
            QCOMPARE(rs232::transact("TY1", -149), QString("DCSB"));
            QCOMPARE(rs232::transact("TY2", -149), QString("ACUA"));
            QCOMPARE(rs232::read_reply_once("TY3", -149), QString("CALC"));
            const QList<QByteArray> frames = line.frames();
            QCOMPARE(frames.mid(frames.size() - 3),
                     (QList<QByteArray>{"ATY1\n", "ATY2\n", "ATY3\n"}));
            QStringList stale = trace.filter("RS232 STALE");
            // One line in all: the input is discarded before TY1, and nothing is left over for TY2
            // or TY3.
            QCOMPARE(stale.size(), 1);
            QVERIFY2(stale[0].startsWith("RS232 STALE") &&
                         stale[0].contains(" thrown away before ATY1: ") &&
                         stale[0].endsWith(c.stale_trace),
                     qPrintable(c.name + (": " + stale[0])));
            VERIFY_PROMPTER_DONE(p);
        }
        // The identity check's single exchange throws it away too.
        line.fault(Fault::extra("TY1", "STRAY", 80));
        QCOMPARE(rs232::transact("TY1", -149), QString("DCSB"));
        QVERIFY(line.sim.simulator().wait_until_idle(2000));
        QTRY_VERIFY(line.port.in_buffer_count() > 0);
        // send_and_wait keeps the terminator in its text, which transact removes.
        QCOMPARE(rs232::send_and_wait("VR", -149), QString("Model 1200+ v1.32\r"));
        // The sink refers to the local list, so it must not stay set after this test.
        tolz::set_trace_sink(old_sink);
    }

    void over_long_replies_are_misses_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("terminated");
        QTest::addColumn<bool>("taken");
        // The limit of 4096 characters does not include the terminator: a reply of exactly that
        // length is taken, one more is a miss.
        QTest::newRow("4096 whole") << 4096 << true << true;
        QTest::newRow("4097 cut") << 4097 << true << false;
        QTest::newRow("5000 cut") << 5000 << true << false;
        QTest::newRow("2 MB without end") << 2 * 1024 * 1024 << false << false;
    }
    void over_long_replies_are_misses() {
        QFETCH(int, length);
        QFETCH(bool, terminated);
        QFETCH(bool, taken);
        Line line;
        const QByteArray text(length, 'x');
        // One long reply for each expected pass: a single one when it is taken, three when each is
        // a miss and the prompt follows.
        line.fault(Fault::garble("UN1", text, terminated).count(taken ? 1 : 3));
        vrk::test::ScriptedPrompter p;
        if (!taken) p.gmb_answers.push_back(2);
        QElapsedTimer t;
        t.start();
        const QString got = rs232::transact("UN1", -149);
        if (taken) {
            QCOMPARE(got, QString::fromLatin1(text));
            QCOMPARE(line.frames().size(), 1);
            return;
        }
        // Three passes, each a miss, then Skip; the prompt shows the start
        // of the line, cut at the bound and without a line end.
        QCOMPARE(got, QString());
        QCOMPARE(line.frames().size(), 3);
        QCOMPARE(p.gmbs.size(), size_t(1));
        const QString head = "   Got     :\"" + QString::fromLatin1(text.left(4096)) + "\"\r\n";
        QVERIFY(p.gmbs[0].prompt.contains(head));
        // Covers all three passes and the prompt, the 2 MB row included.
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        // An over-long line that ended went nowhere: the next exchange is
        // clean.
        if (terminated) QCOMPARE(rs232::transact("TY1", -149), QString("DCSB"));
        VERIFY_PROMPTER_DONE(p);
    }

    void an_over_long_line_is_thrown_away_up_to_its_end() {
        // 4200 characters, then the rest of the line 60 ms later: the pass
        // reads on to the terminator, throws it all away and counts a miss;
        // the second pass gets the instrument's own reply.
        Line line;
        QByteArray text(5000, 'y');
        // The pause of 60 ms is well inside the 300 ms of the call, so the end of the line arrives
        // during the same pass.
        line.fault(Fault::split("UN1", {4200}, 60));
        line.sim.call([&](sim::Simulator& s) { s.instrument().set_value("UN1", text); });
        vrk::test::ScriptedPrompter p;
        // Answers the second pass. It must be added after the split, which is meant for the first.
        line.fault(Fault::garble("UN1", "lbf"));
        QCOMPARE(rs232::transact("UN1", 300), QString("lbf"));
        // Two sends, one of them a miss, so no prompt may have come up.
        QCOMPARE(line.frames().size(), 2);
        QVERIFY(p.gmbs.empty());
    }

    void the_rest_of_an_over_long_line_answers_no_resend() {
        // The line stops after 4200 characters until after the pass and its
        // reset (the pause counts from the start of the reply), so the second
        // pass sends again before the rest comes: that rest, 800 characters
        // and the line end, answers nothing.
        Line line;
        const QByteArray text(5000, 'y');
        // The pause of 900 ms exceeds the 500 ms of the call, so this time the pass ends before
        // the line does.
        line.fault(Fault::split("UN1", {4200}, 900));
        line.sim.call([&](sim::Simulator& s) { s.instrument().set_value("UN1", text); });
        vrk::test::ScriptedPrompter p;
        line.fault(Fault::garble("UN1", "lbf"));
        // Getting "lbf" shows that the 800 late characters were neither returned nor joined to the
        // front of the new reply.
        QCOMPARE(rs232::transact("UN1", 500), QString("lbf"));
        QCOMPARE(line.frames().size(), 2);
        QVERIFY(p.gmbs.empty());
    }

    void hang_up_is_survived() {
        Line line;
        line.fault(Fault::hang_up("VR", 300));
        vrk::test::ScriptedPrompter p;
        // A stock of retries. How many prompts the hang-up causes is not fixed, so the test does
        // not require that all are used.
        for (int i = 0; i < 5; ++i)
            p.gmb_answers.push_back(1);
        const QString got = rs232::transact("VR", -149);
        QCOMPARE(got, QString("Model 1200+ v1.32"));
        // The link must end with an open port, and the exchange that follows shows that it works.
        QVERIFY(rs232::port_is_open(line.port));
        QCOMPARE(rs232::transact("TY1", -149), QString("DCSB"));
    }

    void id_change_moves_the_prefix() {
        Line line;
        QCOMPARE(rs232::transact("IDB", -149), QString("OK"));
        // The prefix follows the "OK" by itself; without that, the next command would go to the
        // old address and find no one.
        QCOMPARE(rs232::id_prefix(), QString("B"));
        QCOMPARE(rs232::transact("TY1", -149), QString("DCSB"));
        QCOMPARE(line.frames().last(), QByteArray("BTY1\n"));
        // A reply other than "OK", or a longer command, changes nothing.
        QCOMPARE(rs232::transact("IDCC", -149), QString("?"));
        QCOMPARE(rs232::id_prefix(), QString("B"));
        // Nor does an "OK" without its terminator.
        line.fault(Fault::garble("IDC", "OK", false));
        // The text reads "OK" but lacks the terminator, and the prefix goes by the complete reply.
        // Moving it on a reply that was cut short could cut off the instrument.
        QCOMPARE(rs232::send_and_wait("IDC", -149), QString("OK"));
        QCOMPARE(rs232::id_prefix(), QString("B"));
    }

    // `replies` are what the instrument sends in turn, `answers` what the user picks at each
    // prompt. The number readers prompt after three bad replies, the hex readers after each one:
    // "F" and "0FF" cost two retries before "0f" gives 15. An empty reply is 0 for a long but a
    // miss for a single, and a skip gives 0. Hex values fill a signed type, so FFFFFFFF and FFFF
    // are both -1, while 40000 is past an integer's 32767.
    void typed_readers_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expecting");
        QTest::newRow("long") << "long" << QStringList{"-12"} << QList<int>{} << "-12"
                              << "";
        QTest::newRow("long empty") << "long" << QStringList{""} << QList<int>{} << "0"
                                    << "";
        QTest::newRow("long bad thrice")
            << "long" << QStringList{"12a", "12a", "12a", "5"} << QList<int>{1} << "5"
            << "   Expecting a long number.\r\n";
        QTest::newRow("long overflow skipped")
            << "long" << QStringList{"99999999999", "99999999999", "99999999999"} << QList<int>{2}
            << "0"
            << "   Expecting a long number.\r\n";
        QTest::newRow("integer") << "integer" << QStringList{"-32767"} << QList<int>{} << "-32767"
                                 << "";
        QTest::newRow("integer too big")
            << "integer" << QStringList{"40000", "40000", "40000"} << QList<int>{2} << "0"
            << "   Expecting an integer number.\r\n";
        QTest::newRow("single") << "single" << QStringList{" 1.5e3 "} << QList<int>{} << "1500"
                                << "";
        QTest::newRow("single empty skipped")
            << "single" << QStringList{"", "", ""} << QList<int>{2} << "0"
            << "   Expecting a 32-bit floating point number.\r\n";
        QTest::newRow("double") << "double" << QStringList{"-0.125"} << QList<int>{} << "-0.125"
                                << "";
        QTest::newRow("hex long nine digits")
            << "hexlong" << QStringList{"123456789", "FFFFFFFF"} << QList<int>{1} << "-1"
            << "   Expecting a hex-long32.\r\n";
        QTest::newRow("hex int16") << "hex16" << QStringList{"FFFF"} << QList<int>{} << "-1"
                                   << "";
        QTest::newRow("hex byte") << "hexbyte" << QStringList{"F", "0FF", "0f"} << QList<int>{1, 1}
                                  << "15"
                                  << "   Expecting a hex-int8.\r\n";
        QTest::newRow("hex empty skipped") << "hexbyte" << QStringList{""} << QList<int>{2} << "0"
                                           << "   Expecting a hex-int8.\r\n";
    }
    void typed_readers() {
        QFETCH(QString, reader);
        QFETCH(QStringList, replies);
        QFETCH(QList<int>, answers);
        QFETCH(QString, value);
        QFETCH(QString, expecting);
        Line line;
        // Each reply becomes one fault on the same command, so they come out in the order of the
        // row.
        for (const QString& r : replies)
            line.fault(Fault::garble("VR", r.toLatin1(), true));
        vrk::test::ScriptedPrompter p;
        for (int a : answers)
            p.gmb_answers.push_back(a);
        // Kept as text so that readers with different result types can share one comparison.
        QString got;
        if (reader == "long")
            got = QString::number(rs232::query_long("VR", -149));
        else if (reader == "integer")
            got = QString::number(rs232::query_integer("VR", -149));
        else if (reader == "single")
            got = QString::number(rs232::query_single("VR", -149));
        else if (reader == "double")
            got = QString::number(rs232::query_double("VR", -149));
        else if (reader == "hexlong")
            got = QString::number(rs232::query_hex_long("VR", -149, false));
        else if (reader == "hex16")
            got = QString::number(rs232::query_hex_int16("VR", -149, false));
        else if (reader == "hexbyte")
            got = QString::number(rs232::query_hex_byte("VR", -149));
        QCOMPARE(got, value);
        VERIFY_PROMPTER_DONE(p);
        // The last prompt is checked, and just its end: the line naming the expected kind follows
        // the usual failure text.
        if (!expecting.isEmpty())
            QVERIFY2(p.gmbs.back().prompt.endsWith(expecting), qPrintable(p.gmbs.back().prompt));
    }

    void send_until_ok_series() {
        Line line;
        // Three refusals use up the series of three, the prompt comes, and Retry starts a new one
        // whose first send succeeds: four frames.
        line.fault(Fault::refuse("FS1", "NO").count(3));
        vrk::test::ScriptedPrompter p;
        p.gmb_answers.push_back(1);
        QVERIFY(rs232::send_until_ok("FS15000", -149, 3));
        QCOMPARE(line.frames().size(), 4);
        QVERIFY(p.gmbs[0].prompt.contains("   Got     :\"NO\"\r\n   Retries :3\r\n"));
        QVERIFY(p.gmbs[0].prompt.endsWith("   Expecting a \"OK\".\r\n"));
        line.fault(Fault::refuse("FS1").count(3));
        p.gmb_answers.push_back(2);
        // Skip after a full series gives false, which tells the caller that the setting was not
        // accepted.
        QVERIFY(!rs232::send_until_ok("FS17", -149, 3));
    }

    void nested_exchange_is_refused_loudly_not_deadlocked() {
        Line line;
        // Keeps the outer exchange waiting for 150 ms, so the timer at 40 ms fires in the middle
        // of it. That works because the link serves events while it waits for a reply.
        line.fault(Fault::late("VR", 150));
        vrk::test::ExpectFaults faults;
        // The starting values differ from what a refusal gives: if the timer did not fire, the
        // checks below would fail instead of passing by chance.
        rs232::Exchange inner{rs232::Outcome::Reply, "<not run>"};
        QString inner_text = "<not run>";
        Long inner_long = -1;
        bool inner_ok = true;
        QTimer::singleShot(40, [&] {
            inner = rs232::exchange("TY1", -149);
            inner_text = rs232::transact("TY2", -149);
            inner_long = rs232::query_long("FS1", -149); // no prompt, no reset
            inner_ok = rs232::send_until_ok("FS15", -149, 3);
        });
        QCOMPARE(rs232::transact("VR", 1000), QString("Model 1200+ v1.32"));
        // Never taken for a Skip: an outcome and a text of its own.
        QCOMPARE(inner.outcome, rs232::Outcome::Refused);
        QCOMPARE(inner.text, QString("!COM1 Busy!"));
        QCOMPARE(inner_text, QString("!COM1 Busy!"));
        QCOMPARE(inner_long, Long(0));
        QVERIFY(!inner_ok);
        // None of the inner commands reached the wire, where it could have mixed its reply with
        // the one awaited.
        QCOMPARE(line.frames(), QList<QByteArray>{"AVR\n"});
        // One recorded fault for each of the four inner calls.
        QCOMPARE(faults.seen.size(), 4);
        QVERIFY2(faults.seen[0].endsWith("while another waited: ATY1"), qPrintable(faults.seen[0]));
        QVERIFY(rs232::port_is_open(line.port));
    }

    void work_that_waits_for_the_link_runs_after_the_exchange() {
        Line line;
        line.fault(Fault::late("VR", 150));
        QStringList order;
        // Work is tied to an object and runs just as long as that object lives. This one lasts to
        // the end of the test.
        QObject context;
        QTimer::singleShot(40, [&] {
            rs232::when_idle(&context, [&] { order << rs232::transact("TY1", -149); });
            rs232::when_idle(&context, [&] { order << rs232::transact("TY2", -149); });
            // Destroyed when the timer's function returns, long before the exchange ends, so its
            // work must be dropped and not run.
            QObject gone;
            rs232::when_idle(&gone, [&] { order << "dropped"; });
        });
        order << rs232::transact("VR", 1000);
        QVERIFY(QTest::qWaitFor([&] { return order.size() >= 3; }, 2000));
        // A little extra time, so that a fourth entry that should have been dropped would still
        // show up.
        QTest::qWait(20);
        // The waiting work ran after the outer exchange and in the order in which it was queued.
        QCOMPARE(order, (QStringList{"Model 1200+ v1.32", "DCSB", "ACUA"}));
        QCOMPARE(line.frames(), (QList<QByteArray>{"AVR\n", "ATY1\n", "ATY2\n"}));
        // With the link idle, the work runs at once.
        bool ran = false;
        rs232::when_idle(&context, [&] { ran = true; });
        // Checked without serving events in between: on an idle link the work has run before
        // when_idle returns.
        QVERIFY(ran);
    }

    void silent_wait_costs_no_cpu() {
        Line line;
        line.fault(Fault::silence("VR", 1));
        timespec a{}, b{};
        // This clock counts the processor time of all threads in the process, so the simulator's
        // own idling is part of the measure.
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
        const QString r = rs232::send_and_wait("VR", 600);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
        // A silent instrument gives an empty text here after a single wait, without a retry or a
        // prompt.
        QCOMPARE(r, QString());
        const double used = (b.tv_sec - a.tv_sec) * 1000.0 + (b.tv_nsec - a.tv_nsec) / 1e6;
        // A loop that polled without sleeping would use up most of the 600 ms; 50 leaves room for
        // the ordinary work of one exchange.
        QVERIFY2(used < 50, qPrintable(QString("%1 ms").arg(used)));
    }
};

VRK_TEST_CLASS(TestRs232)
#include "tst_rs232.moc"
