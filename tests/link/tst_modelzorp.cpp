/*
 * Drives the instrument layer against a simulated instrument on COM5 and checks both the values it
 * returns and the frames that reach the line. Most tests start from Connected, which sets the port
 * up, connects and then empties the simulator's log, so that frames() holds what the test itself
 * sent. Faults and instrument values are placed through sim.call before the query they should
 * affect. The port settings, ID prefix and current channel are kept behind free functions and so
 * outlive a test, which is why each one closes the port again.
 */
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/end_program.h"
#include "link/modelzorp.h"
#include "link/modelzorp_state.h"
#include "link/szor.h"
#include "platform/serial_port.h"
#include "sim/simulator_thread.h"

#include <QElapsedTimer>

using sim::Fault;

namespace {
// A connected instrument on COM5.
struct Connected {
    sim::SimulatorThread sim;
    Connected() {
        // The variable has to be in place before connect_instrument opens COM5.
        qputenv("VRK_COM5", sim.line_path().toLocal8Bit());
        szor::set_comm_port(5);
        szor::set_comm_baud("38400");
        szor::set_comm_parity_bits("n,8");
        szor::set_comm_id("A");
        modelzorp::connect_instrument();
        // Frames sent while connecting are dropped here, so the tests can count from zero.
        sim.call([](sim::Simulator& s) { s.clear_log(); });
    }
    // A destructor's body runs before its members are destroyed, so the port closes while the
    // simulator still exists.
    ~Connected() { modelzorp::close_instrument_port(); }
    QList<QByteArray> frames() const { return sim.simulator().received(); }
    void fault(const Fault& f) {
        sim.call([&](sim::Simulator& s) { s.add_fault(f); });
    }
};
} // namespace

class TestModelzorp : public QObject {
    Q_OBJECT
private slots:
    void headless_setup_question_goes_through_the_prompter() {
        // Without the program's windows the set-up dialog is a question:
        // the warning with its checklist, Retry to go on, Cancel to end.
        sim::SimulatorThread sim;
        qputenv("VRK_COM5", sim.line_path().toLocal8Bit());
        szor::set_comm_port(5);
        szor::set_comm_baud("115200");
        sim.call([](sim::Simulator& s) { s.instrument().set_version_reply("Model 1200+ v1"); });
        // The short reply is replaced while the question is up, so the attempt after Retry reads a
        // full version. With one answer scripted and one message expected, a second question would
        // fail the test.
        struct Fixer : vrk::test::ScriptedPrompter {
            sim::SimulatorThread* sim = nullptr;
            platform::MsgAnswer message_box(const platform::MessageRequest& r) override {
                sim->call([](sim::Simulator& s) {
                    s.instrument().set_version_reply("Model 1200+ v1.32");
                });
                return ScriptedPrompter::message_box(r);
            }
        } p;
        p.sim = &sim;
        p.message_answers = {platform::MsgAnswer::Retry};
        modelzorp::connect_instrument();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.messages.size(), size_t(1));
        const platform::MessageRequest& m = p.messages[0];
        QCOMPARE(m.title, QString("Zor Communications Setup"));
        QCOMPARE(m.buttons, platform::MsgButtons::RetryCancel);
        QVERIFY2(m.text.startsWith("Bad Version String Length (14) for a Zor+\r\n"
                                   "Verify the following:\r\n"),
                 qPrintable(m.text));
        QCOMPARE(modelzorp::firmware_version(), QString("1.32"));
        modelzorp::close_instrument_port();

        // Putting the 14-character reply back makes the next connect ask again; this time Cancel
        // leaves connect_instrument through ProgramEnded.
        sim.call([](sim::Simulator& s) { s.instrument().set_version_reply("Model 1200+ v1"); });
        vrk::test::ScriptedPrompter cancel;
        cancel.message_answers = {platform::MsgAnswer::Cancel};
        QVERIFY_THROWS_EXCEPTION(tolz::ProgramEnded, modelzorp::connect_instrument());
        modelzorp::close_instrument_port();
    }

    void connection_reads_identity_and_types() {
        Connected c;
        QCOMPARE(modelzorp::firmware_version(), QString("1.32"));
        QCOMPARE(modelzorp::version_reply(), QString("Model 1200+ v1.32"));
        QCOMPARE(modelzorp::tick_rate(), 7812.5f);
        QCOMPARE(modelzorp::channel_type(1), QString("DCSB"));
        QCOMPARE(modelzorp::channel_type(3), QString("CALC"));
        // Numbers on either side of channels 1 to 3 give "NONE" and no error.
        QCOMPARE(modelzorp::channel_type(0), QString("NONE"));
        QCOMPARE(modelzorp::channel_type(4), QString("NONE"));
    }

    void channel_digit_is_inserted() {
        Connected c;
        // With channel 0 the digit is still inserted, which gives the first frame below, "AFS0".
        modelzorp::detail::state().current_channel = 0;
        modelzorp::query_channel_text("FS", 0.2); // before any channel is chosen
        modelzorp::select_channel(2);
        QCOMPARE(modelzorp::current_channel_type(), QString("ACUA"));
        QCOMPARE(modelzorp::current_type_prefix(), QString("ACU"));
        QCOMPARE(modelzorp::channel_caption("Settings"),
                 QString("Settings CH2: AC Strain Gage Amplifier (Model ACUA)"));
        // The digit goes after the two command letters, ahead of the value: "FS25000" on channel 2
        // travels as "AFS225000".
        QVERIFY(modelzorp::send_channel_command("FS25000", -0.2));
        QCOMPARE(modelzorp::query_channel_text("FS", 0.2), QString("25000"));
        QCOMPARE(modelzorp::query_channel_single("FS", 0.2), 25000.0f);
        QCOMPARE(modelzorp::query_channel_long("FS", 0.2), Long(25000));
        // Negative numbers travel as eight hex digits in two's complement: -2 becomes FFFFFFFE and
        // is read back as -2.
        QVERIFY(modelzorp::send_channel_hex_long("CF", -2));
        QCOMPARE(modelzorp::query_channel_hex_long("CF"), Long(-2));
        modelzorp::select_channel(1);
        QVERIFY(modelzorp::send_channel_command("IAA0003", -0.2));
        // Each select_channel asks for the type with TY, and the three FS reads send three frames,
        // so the value is not kept between reads.
        QCOMPARE(c.frames(),
                 (QList<QByteArray>{"AFS0\n", "ATY2\n", "AFS225000\n", "AFS2\n", "AFS2\n", "AFS2\n",
                                    "ACF2FFFFFFFE\n", "ACF2\n", "ATY1\n", "AIA1A0003\n"}));
        QCOMPARE(modelzorp::query_channel_hex_byte("LC"), Byte(0));
    }

    void queries_repeat_empty_replies() {
        Connected c;
        // Tries 0 still sends once.
        c.fault(Fault::garble("VR", "", true).count(5));
        QCOMPARE(modelzorp::query_repeat("VR", 0.2, 0, ""), QString());
        QCOMPARE(c.frames().size(), 1);
        QCOMPARE(modelzorp::query_with_tries("VR", 0.2, 3), QString());
        QCOMPARE(c.frames().size(), 4);
        // Of the five empty replies the first call used one and the second three. This call meets
        // the fifth, sends again and gets the version: 1 + 3 + 2 = 6 frames.
        QCOMPARE(modelzorp::query_text("VR", 0.2), QString("Model 1200+ v1.32"));
        QCOMPARE(c.frames().size(), 6);
    }

    void query_uses_the_stored_id() {
        Connected c;
        c.sim.call([](sim::Simulator& s) { s.instrument().set_id('A'); });
        // The link's prefix is moved away from the instrument's ID on purpose: the query must
        // still go out with the "A" stored by set_comm_id.
        rs232::set_id_prefix("B");
        QCOMPARE(modelzorp::query_text("TY1", 0.2), QString("DCSB"));
        QCOMPARE(c.frames().last(), QByteArray("ATY1\n"));
        // Sets keep whatever prefix the link has.
        rs232::set_id_prefix("*");
        QVERIFY(modelzorp::send_command("CT20", -0.2));
        QCOMPARE(c.frames().last(), QByteArray("*CT20\n"));
    }

    void time_outs_of_queries_and_sets() {
        Connected c; // 38400 baud: a floor of 210 ms
        c.fault(Fault::silence("VR", 3));
        QElapsedTimer t;
        t.start();
        vrk::test::ScriptedPrompter p;
        // Answer 2 is Skip, which ends the query with an empty text.
        p.gmb_answers.push_back(2);
        // -0.2 s asks for 200 ms, below the floor of 210 ms.
        QCOMPARE(modelzorp::query_with_tries("VR", -0.2, 1), QString());
        // Three waits at the floor, with a port reset (two 100 ms pauses) between.
        QVERIFY2(t.elapsed() >= 3 * 210 + 2 * 200 && t.elapsed() < 3 * 210 + 2 * 200 + 600,
                 qPrintable(QString::number(t.elapsed())));
        QCOMPARE(p.gmbs.size(), size_t(1));
        // The prompt shows the time asked for and not the 210 ms really waited. A query shows it
        // without its sign, while the set further down shows -200.
        QVERIFY(p.gmbs[0].prompt.contains("   Timeout :200 ms\r\n"));
        c.fault(Fault::silence("CT", 3));
        p.gmb_answers.push_back(2);
        QVERIFY(modelzorp::send_command("CT10", -0.2)); // skipped once, then "OK"
        QVERIFY(p.gmbs[1].prompt.contains("   Timeout :-200 ms\r\n"));
    }

    void nonvolatile_save_waits_for_2() {
        Connected c;
        // The save lasts 150 ms, long enough for at least two polls before the instrument reports
        // "2".
        c.sim.call([](sim::Simulator& s) { s.instrument().set_save_duration_ms(150); });
        QElapsedTimer t;
        t.start();
        modelzorp::save_nonvolatile();
        QVERIFY(t.elapsed() >= 140);
        const auto f = c.frames();
        QCOMPARE(f.first(), QByteArray("A@@\n"));
        QVERIFY(f.size() >= 3);
        for (int i = 1; i < f.size(); ++i)
            QCOMPARE(f[i], QByteArray("A@@?\n"));
        // Every frame was answered; the simulator logs a reply just after it went out.
        const sim::Simulator& line = c.sim.simulator();
        QVERIFY(line.wait_for([&] { return line.sent_count() == line.received_count(); }, 1000));
        QCOMPARE(line.sent().last(), QByteArray("2\r"));
        // A save that never ends is given up after a second.
        c.sim.call([](sim::Simulator& s) {
            // Clearing the log and lengthening the save in one call leaves no gap between the two
            // on the simulator's side.
            s.clear_log();
            s.instrument().set_save_duration_ms(5000);
        });
        t.restart();
        modelzorp::save_nonvolatile();
        // The save would take 5000 ms, so an end between 990 and 1500 ms can come only from the
        // layer's own limit.
        QVERIFY2(t.elapsed() >= 990 && t.elapsed() < 1500,
                 qPrintable(QString::number(t.elapsed())));
    }

    void closed_port_gives_not_open() {
        Connected c;
        // Connected's destructor closes the port once more, so closing a closed port has to be
        // harmless.
        modelzorp::close_instrument_port();
        // The failure comes back as the reply text, naming the port, and not as an exception.
        QCOMPARE(modelzorp::query_text("VR", 0.2), QString("!COM5 Not Open!"));
    }
};

VRK_TEST_CLASS(TestModelzorp)
#include "tst_modelzorp.moc"
