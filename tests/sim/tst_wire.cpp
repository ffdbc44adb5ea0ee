// The simulated instrument as the host sees it on the line: frames,
// terminators, stored values, addressing by ID, the save and the log.
#include "tests/support/registry.h"

#include "sim/simulator.h"
#include "tests/sim/pty_client.h"

using simtest::PtyClient;

// Plays the host on a pseudo-terminal against a simulated instrument and compares the raw bytes
// that come back, terminator included, so an empty array stands for silence and "?" for a refusal.
// A test that needs another set-up changes the simulator through s first, then calls open_line,
// which opens the simulator and connects host to it. From there commands go out through host,
// while s is used to look at stored values, counters and the log behind the line. Simulator and
// connection are renewed for each test, so no setting carries over.
class TestWire : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> s;
    // One client serves all tests, so cleanup has to close it before the simulator at the other
    // end goes away.
    PtyClient host;

    // The simulator opens first because the host connects to the path it hands out. The prefix
    // check ties these tests to Linux pseudo-terminals.
    void open_line() {
        QString error;
        QVERIFY2(s->open(&error), qPrintable(error));
        QVERIFY(s->slave_path().startsWith("/dev/pts/"));
        QVERIFY(host.open(s->slave_path()));
    }

private slots:
    // Qt Test calls this before each test function and also before each data row, so a value
    // stored by one row can't satisfy the next.
    void init() { s = std::make_unique<sim::Simulator>(); }
    void cleanup() {
        host.close();
        s.reset();
    }

    // The short reads that expect nothing matter as much as the replies: they would catch a
    // doubled terminator or an answer to an empty frame, which a single exchange could leave
    // unread.
    void identity_types_and_terminators() {
        open_line();
        QCOMPARE(host.exchange("AVR\n"), QByteArray("Model 1200+ v1.32\r"));
        QCOMPARE(host.exchange("ATY1\n"), QByteArray("DCSB\r"));
        QCOMPARE(host.exchange("ATY2\r"), QByteArray("ACUA\r")); // CR ends a frame too
        QCOMPARE(host.exchange("ATY3\r\n"), QByteArray("CALC\r"));
        // The LF of that CR LF was an empty frame: nothing more comes.
        QCOMPARE(host.read_for(60), QByteArray());
        // Three terminators with nothing between them make three empty frames, and none may draw
        // even a "?".
        QCOMPARE(host.exchange("\n\r\n", 100), QByteArray());

        // Bit 0x4000 of "SS" switches the line end to LF, from the reply to
        // the very command that sets it.
        QCOMPARE(host.exchange("ASS4400\n"), QByteArray("OK\n"));
        // 4400 is the usual 0400 plus bit 0x4000, so the line end is the only thing changed here.
        // Setting 0400 again clears the bit, and that "OK" already ends in CR.
        QCOMPARE(host.exchange("ASS\n"), QByteArray("4400\n"));
        QCOMPARE(host.exchange("AVR\n"), QByteArray("Model 1200+ v1.32\n"));
        QCOMPARE(host.exchange("ASS0400\n"), QByteArray("OK\r"));
        QCOMPARE(host.exchange("ASS\n"), QByteArray("0400\r"));
        // Exactly one terminator each time: nothing trails.
        QCOMPARE(host.read_for(60), QByteArray());
    }

    // The rows leave out the ID letter and the terminator, which set_then_query adds. A query is
    // the set command cut off after its address: "FS110000" is code FS, channel 1, value 10000,
    // and "FS1" asks for it. The reply column holds the stored form, which can differ from what
    // was sent: hex digits come back in upper case, and blanks and TABs at the end are gone.
    void set_then_query_data() {
        QTest::addColumn<QByteArray>("set");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("FS") << QByteArray("FS110000") << QByteArray("FS1") << QByteArray("10000");
        QTest::newRow("CC row") << QByteArray("CC1A0.5") << QByteArray("CC1A") << QByteArray("0.5");
        // The first E belongs to the address and the second to the exponent: "CC2E" is followed by
        // the value "-1.5E-03", which comes back as written.
        QTest::newRow("CC neg exp")
            << QByteArray("CC2E-1.5E-03") << QByteArray("CC2E") << QByteArray("-1.5E-03");
        // 1A00 has bit 0x4000 clear, so the replies still end in the CR that set_then_query
        // expects. A value with that bit set would fail there.
        QTest::newRow("SS") << QByteArray("SS1a00") << QByteArray("SS") << QByteArray("1A00");
        QTest::newRow("SP A") << QByteArray("SPA0001") << QByteArray("SPA") << QByteArray("0001");
        QTest::newRow("SP grave") << QByteArray("SP`00ff") << QByteArray("SP`")
                                  << QByteArray("00FF");
        // The doubled backslash is C++ escaping; a single one goes down the line as the last
        // character of the address.
        QTest::newRow("SP backslash")
            << QByteArray("SP\\1234") << QByteArray("SP\\") << QByteArray("1234");
        QTest::newRow("IA") << QByteArray("IA1A0003") << QByteArray("IA1A") << QByteArray("0003");
        QTest::newRow("IA K") << QByteArray("IA3K8000") << QByteArray("IA3K") << QByteArray("8000");
        QTest::newRow("CF hex case")
            << QByteArray("CF20000abcd") << QByteArray("CF2") << QByteArray("0000ABCD");
        QTest::newRow("UN trailing TABs")
            << QByteArray("UN1kg\t\t") << QByteArray("UN1") << QByteArray("kg");
        QTest::newRow("FS upload TABs")
            << QByteArray("FS25000\t\t") << QByteArray("FS2") << QByteArray("5000");
        QTest::newRow("UN blank inside")
            << QByteArray("UN2in lb ") << QByteArray("UN2") << QByteArray("in lb");
        // With the ID in front the frame reads "AA102": instrument A, code A1, value 02.
        QTest::newRow("A1") << QByteArray("A102") << QByteArray("A1") << QByteArray("02");
        QTest::newRow("AU") << QByteArray("AU2D20.5") << QByteArray("AU2D") << QByteArray("20.5");
        QTest::newRow("AT") << QByteArray("AT1B32971.6") << QByteArray("AT1B")
                            << QByteArray("32971.6");
        QTest::newRow("GN") << QByteArray("GN1A-12") << QByteArray("GN1A") << QByteArray("-12");
        // The value is 6 + 34 = 40 hex digits, that is 20 bytes; the 3 after "@B" is still
        // address.
        QTest::newRow("@B") << QByteArray("@B331322A") + QByteArray(34, '0') << QByteArray("@B3")
                            << QByteArray("31322A") + QByteArray(34, '0');
        QTest::newRow("IO") << QByteArray("IO003F") << QByteArray("IO") << QByteArray("003F");
        QTest::newRow("AS") << QByteArray("ASB") << QByteArray("AS") << QByteArray("B");
        QTest::newRow("test mode") << QByteArray("T1") << QByteArray("T?") << QByteArray("1");
    }
    void set_then_query() {
        QFETCH(QByteArray, set);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, reply);
        open_line();
        QCOMPARE(host.exchange("A" + set + "\n"), QByteArray("OK\r"));
        QCOMPARE(host.exchange("A" + query + "\n"), reply + "\r");
    }

    // Many rows sit just beside a form that is accepted: SS takes four hex digits, so three and
    // five are tried, and CF takes eight, so "CF10000000" has only seven after its channel digit.
    // "FS11e" is channel 1 with the unfinished number "1e". A TAB is dropped after a value but
    // refused before it.
    void refusals_leave_the_value_alone_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("VR read-only") << QByteArray("VRModel 9+ v9") << QByteArray("VR");
        QTest::newRow("TY read-only") << QByteArray("TY1NONE") << QByteArray("TY1");
        QTest::newRow("AM read-only") << QByteArray("AM11") << QByteArray("AM1");
        QTest::newRow("SS 3 digits") << QByteArray("SS400") << QByteArray("SS");
        QTest::newRow("SS 5 digits") << QByteArray("SS04000") << QByteArray("SS");
        QTest::newRow("SS not hex") << QByteArray("SS04G0") << QByteArray("SS");
        QTest::newRow("CF 7 digits") << QByteArray("CF10000000") << QByteArray("CF1");
        QTest::newRow("FS not a number") << QByteArray("FS11e") << QByteArray("FS1");
        QTest::newRow("FS TAB before value") << QByteArray("FS1\t10000") << QByteArray("FS1");
        QTest::newRow("GN fraction") << QByteArray("GN1A1.5") << QByteArray("GN1A");
        QTest::newRow("AS letter") << QByteArray("ASD") << QByteArray("AS");
        QTest::newRow("@B odd") << QByteArray("@B1313") << QByteArray("@B1");
        QTest::newRow("T? set") << QByteArray("T?1") << QByteArray("T?");
    }
    // The value is read before and after the refused command. Requiring more than one byte
    // beforehand makes sure there is text ahead of the CR, so two silent replies can't pass as an
    // unchanged value.
    void refusals_leave_the_value_alone() {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, query);
        open_line();
        const QByteArray before = host.exchange("A" + query + "\n");
        QVERIFY(before.endsWith('\r') && before.size() > 1);
        QCOMPARE(host.exchange("A" + command + "\n"), QByteArray("?\r"));
        QCOMPARE(host.exchange("A" + query + "\n"), before);
    }

    // Covers codes that don't exist and addresses that are missing, incomplete or out of range,
    // such as channels 0 and 4 where 1 to 3 exist. Each must get "?" and not silence, because the
    // frame does carry this instrument's ID.
    void malformed_commands_are_refused() {
        open_line();
        for (const char* c :
             {"AQQ\n",   "AF\n",    "AFS\n",  "AFS0\n", "AFS4\n",  "ACC1\n",  "ACC1G\n",
              "AIA1L\n", "AOE1K\n", "ASP\n",  "ASPa\n", "AAU3A\n", "AAT1G\n", "ARSX\n",
              "AT0X\n",  "AKYO\n",  "AID7\n", "AID\n",  "A@@X\n",  "AEC1\n",  "AEC0X\n"})
            QCOMPARE(host.exchange(c), QByteArray("?\r"));
        // The counterparts that must pass: N is the last key, whereas "AKYO" above is one too far.
        QCOMPARE(host.exchange("AKYN\n"), QByteArray("OK\r"));
        QCOMPARE(host.exchange("AAOA32971.6\n"), QByteArray("OK\r"));
        QCOMPARE(host.exchange("AAOB-1\n"), QByteArray("OK\r"));
        // AO also works without a letter, the value following the code directly. The next line
        // shows that the range is checked as well: 70000 is refused where 32971.6 was taken.
        QCOMPARE(host.exchange("AAO-1\n"), QByteArray("OK\r"));
        QCOMPARE(host.exchange("AAOA70000\n"), QByteArray("?\r"));
        QCOMPARE(host.exchange("ACL2A\n"), QByteArray("OK\r"));
    }

    // More than one instrument makes the line a bus, where a wrong or absent ID must go unanswered
    // so that replies can't collide. The differing channel types show which instrument replied;
    // 'c' keeps the default DCSB.
    void several_instruments_share_the_line() {
        s->instrument().set_channel_type(1, "DCVA");
        s->add_instrument('B').set_channel_type(1, "CTUA");
        s->add_instrument('c');
        open_line();
        QCOMPARE(host.exchange("ATY1\n"), QByteArray("DCVA\r"));
        QCOMPARE(host.exchange("BTY1\n"), QByteArray("CTUA\r"));
        QCOMPARE(host.exchange("cTY1\n"), QByteArray("DCSB\r"));
        QCOMPARE(host.exchange("BUN1\n"), QByteArray("Hz\r"));
        // Letters are case-sensitive; absent IDs and frames without an ID
        // get silence on a bus.
        QCOMPARE(host.exchange("CVR\n", 150), QByteArray());
        QCOMPARE(host.exchange("aVR\n", 150), QByteArray());
        QCOMPARE(host.exchange("VR\n", 150), QByteArray());
        QCOMPARE(host.exchange("@@?\n", 150), QByteArray());
        // "*": every instrument acts, the first one answers.
        QCOMPARE(host.exchange("*FS12500\n"), QByteArray("OK\r"));
        // A second or third "OK" from the other instruments would turn up here. The stored values
        // then prove that they acted all the same.
        QCOMPARE(host.read_for(60), QByteArray());
        QCOMPARE(s->instrument('A')->value("FS1"), QByteArray("2500"));
        QCOMPARE(s->instrument('B')->value("FS1"), QByteArray("2500"));
        QCOMPARE(s->instrument('c')->value("FS1"), QByteArray("2500"));
        QCOMPARE(host.exchange("*TY1\n"), QByteArray("DCVA\r"));
        // A bus can answer frames without ID when asked to.
        s->set_unprefixed(sim::Unprefixed::Answer);
        // The first instrument answers here too, as it does for "*": DCVA is A's type, CTUA would
        // be B's.
        QCOMPARE(host.exchange("TY1\n"), QByteArray("DCVA\r"));
    }

    // The "OK" still belongs to the command sent to the old letter; from the next frame on only
    // the new letter counts. Instrument C stays on the line to show that its own address isn't
    // disturbed.
    void id_change_answers_under_the_old_letter() {
        s->add_instrument('C');
        open_line();
        QCOMPARE(host.exchange("AIDB\n"), QByteArray("OK\r"));
        QCOMPARE(s->instrument().id(), 'B');
        QCOMPARE(host.exchange("AVR\n", 150), QByteArray());
        QCOMPARE(host.exchange("BVR\n"), QByteArray("Model 1200+ v1.32\r"));
        QCOMPARE(host.exchange("CVR\n"), QByteArray("Model 1200+ v1.32\r"));
        QCOMPARE(host.exchange("BIDz\n"), QByteArray("OK\r"));
        QCOMPARE(host.exchange("zSS\n"), QByteArray("0400\r"));
        QCOMPARE(host.exchange("BSS\n", 150), QByteArray());
    }

    // With a single instrument, a frame that starts directly with a code is answered by default.
    // "BVR" is different: it reads as a valid command behind a foreign ID, so it gets silence and
    // not "?".
    void point_to_point_line_takes_frames_without_id() {
        open_line();
        QCOMPARE(host.exchange("VR\n"), QByteArray("Model 1200+ v1.32\r"));
        QCOMPARE(host.exchange("FS1\n"), QByteArray("10000\r"));
        QCOMPARE(host.exchange("@@?\n"), QByteArray("2\r"));
        // Another letter in front of a command is another instrument's frame.
        QCOMPARE(host.exchange("BVR\n", 150), QByteArray());
        QCOMPARE(host.exchange("ZTY1\n", 150), QByteArray());
        // After a change of ID the old letter is another instrument's.
        QCOMPARE(host.exchange("AIDB\n"), QByteArray("OK\r"));
        QCOMPARE(host.exchange("ASS\n", 150), QByteArray());
        // The frame without an ID still works after the change, as it doesn't depend on the
        // letter. Setting Ignore then silences the very same frame.
        QCOMPARE(host.exchange("SS\n"), QByteArray("0400\r"));
        s->set_unprefixed(sim::Unprefixed::Ignore);
        QCOMPARE(host.exchange("SS\n", 150), QByteArray());
    }

    // "@@" is acknowledged at once and the save runs on behind it; "@@?" reads 1 while it runs and
    // 2 otherwise. Both queries that expect 1 must fit into the 300 ms, so a much shorter duration
    // would make the test depend on the machine's speed.
    void save_takes_its_time_and_restart_answers() {
        s->instrument().set_save_duration_ms(300);
        open_line();
        QCOMPARE(host.exchange("A@@?\n"), QByteArray("2\r"));
        QCOMPARE(host.exchange("A@@\n"), QByteArray("OK\r"));
        QCOMPARE(host.exchange("A@@?\n"), QByteArray("1\r"));
        QCOMPARE(host.exchange("A@@?\n"), QByteArray("1\r"));
        QTest::qWait(350);
        QCOMPARE(host.exchange("A@@?\n"), QByteArray("2\r"));
        // The queries share the "@@" code with the save but must not count as saves.
        QCOMPARE(s->instrument().save_count(), 1);
        QCOMPARE(host.exchange("ARS\n"), QByteArray("OK\r"));
        QCOMPARE(s->instrument().restart_count(), 1);
        // A restart keeps the working settings.
        QCOMPARE(host.exchange("AFS1\n"), QByteArray("10000\r"));
    }

    // Unlike the save, this step holds back its "OK" until it is done, so the host's wait of 1000
    // has to be longer than the 250 ms set here. The check allows 5 ms for clock differences.
    void calibration_step_takes_its_time() {
        s->instrument().set_calibration_ms(250);
        open_line();
        const double t0 = PtyClient::now();
        QCOMPARE(host.exchange("ACL1A\n", 1000), QByteArray("OK\r"));
        QVERIFY(PtyClient::now() - t0 >= 245);
    }

    // TY must go on answering under both policies, since that is how a host finds out that the
    // slot is empty.
    void empty_slot_refuses_or_stays_silent() {
        s->instrument().set_channel_type(3, "NONE");
        open_line();
        QCOMPARE(host.exchange("ATY3\n"), QByteArray("NONE\r"));
        QCOMPARE(host.exchange("AFS3\n"), QByteArray("?\r"));
        QCOMPARE(host.exchange("AFS31000\n"), QByteArray("?\r"));
        QCOMPARE(host.exchange("AFS1\n"), QByteArray("10000\r"));
        s->instrument().set_empty_slot_policy(sim::EmptySlotPolicy::Silence);
        QCOMPARE(host.exchange("AFS3\n", 150), QByteArray());
        QCOMPARE(host.exchange("ATY3\n"), QByteArray("NONE\r"));
    }

    void registered_handler_takes_a_code() {
        int ticks = 0;
        // The counter is captured by reference, so this handler may only run while the test
        // function does. It counts in upper-case hex, like the tick field of the real reply.
        s->instrument().on("EC", [&](sim::Instrument&, const sim::Command& c) {
            if (!c.is_query()) return sim::Reply::refused();
            return sim::Reply::text_of(QByteArray::number(++ticks, 16).toUpper() + ",1.0,2.0,3.0");
        });
        // A code of its own, with the address shape it needs.
        sim::CodeSpec xx;
        // Tells the parser how to split the frame: in "QX2hello" the 2 is taken as the channel, as
        // it lies within 1 to 3, and the rest reaches the handler as the value, without its
        // trailing TAB.
        xx.code = "QX";
        xx.unit = sim::Unit::Channel;
        xx.unit_first = '1';
        xx.unit_last = '3';
        xx.access = sim::Access::Action;
        s->instrument().define_code(xx);
        s->instrument().on("QX", [](sim::Instrument&, const sim::Command& c) {
            return sim::Reply::text_of("ch" + QByteArray::number(c.address.channel) + ":" +
                                       c.value);
        });
        open_line();
        QCOMPARE(host.exchange("AEC0\n"), QByteArray("1,1.0,2.0,3.0\r"));
        QCOMPARE(host.exchange("AEC0\n"), QByteArray("2,1.0,2.0,3.0\r"));
        QCOMPARE(host.exchange("AEC1\n"), QByteArray("?\r"));
        QCOMPARE(host.exchange("AQX2hello\t\n"), QByteArray("ch2:hello\r"));

        // A stream: the set-up is answered, then lines come unasked.
        sim::Simulator* line = s.get();
        // The handler is given only the instrument, while inject belongs to the simulator, hence
        // the captured pointer. Both lines are queued before the handler returns, yet "OK" has to
        // go out ahead of them.
        s->instrument().on("ZZ", [line](sim::Instrument&, const sim::Command& c) {
            if (!c.is_query()) {
                line->inject("0001,00A0\n", 20);
                line->inject("0002,00A1\n", 20);
            }
            return sim::Reply::ok();
        });
        host.send("AZZXC1\n");
        QCOMPARE(host.collect(1000, [](const QByteArray& g) { return g.count('\n') == 2; }),
                 QByteArray("OK\r0001,00A0\n0002,00A1\n"));
        // The log also holds the replies to the earlier exchanges, so only its last three entries
        // are compared.
        QCOMPARE(s->sent().mid(s->sent().size() - 3),
                 (QList<QByteArray>{"OK\r", "0001,00A0\n", "0002,00A1\n"}));
    }

    // Three frames go out in one write, but B doesn't exist, so two replies come back and the log
    // has 3 + 2 = 5 entries. Its order shows that each frame is answered before the next is taken.
    void frame_log_records_both_directions() {
        open_line();
        const double t0 = sim::now_ms();
        host.send("AVR\nBVR\rASS\n");
        QVERIFY(s->wait_for_frames(3, 1000));
        QVERIFY(s->wait_for_sent(2, 1000));
        host.read_for(30);
        const QList<sim::LogEntry> log = s->log();
        QCOMPARE(log.size(), 5);
        using D = sim::LogEntry::Dir;
        QCOMPARE(log[0].dir, D::Received);
        QCOMPARE(log[0].bytes, QByteArray("AVR\n"));
        QCOMPARE(log[1].dir, D::Sent);
        QCOMPARE(log[1].bytes, QByteArray("Model 1200+ v1.32\r"));
        QCOMPARE(log[2].dir, D::Received);
        QCOMPARE(log[2].bytes, QByteArray("BVR\r"));
        QCOMPARE(log[3].bytes, QByteArray("ASS\n"));
        QCOMPARE(log[4].dir, D::Sent);
        QCOMPARE(log[4].bytes, QByteArray("0400\r"));
        double last = t0;
        for (const auto& e : log) {
            QVERIFY(e.ms >= last);
            last = e.ms;
        }
        QVERIFY(last - t0 < 500);
        QCOMPARE(s->received(), (QList<QByteArray>{"AVR\n", "BVR\r", "ASS\n"}));
        s->clear_log();
        // Clearing also restarts the count that wait_for_frames goes by, so the three old frames
        // can't satisfy the wait below.
        QCOMPARE(s->received_count(), 0);
        QVERIFY(!s->wait_for_frames(1, 50));
    }

    // The frame is 602 bytes with its ID and LF. It is dropped without a "?", and the next command
    // must work, so none of the excess may remain in the buffer.
    void overlong_frame_is_dropped() {
        open_line();
        QCOMPARE(host.exchange("A" + QByteArray(600, 'X') + "\n", 150), QByteArray());
        QCOMPARE(host.exchange("AVR\n"), QByteArray("Model 1200+ v1.32\r"));
    }
};

VRK_TEST_CLASS(TestWire)
#include "tst_wire.moc"
