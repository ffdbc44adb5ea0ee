// The command console and its input dialog: macros, the result list, the ID
// prefix, the technician-mode gate, and the dialog driven with keys.
#include "tests/support/registry.h"

#include "common/tolz_time.h"
#include "link/frm_user_input.h"
#include "link/rs232.h"
#include "link/rs232_f7.h"
#include "link/user_input.h"
#include "tests/link/sim_link.h"
#include "tests/support/scripted_prompter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <memory>

using rs232_f7::Decode;
using vrk::test::ScriptedPrompter;
using vrk::test::SimLink;

namespace {

// Plays one step for each showing of the input dialog: every show builds a
// new form, which the script finds among the top-level windows.
struct DialogScript {
    using Step = std::function<void(frm_user_input&)>;
    // Used from the front, one step for each show. With none left, the next show is closed with
    // Esc, which lets the blocking console call return.
    std::deque<Step> steps;
    QStringList comments;     // lb_uicomment_0 at each show
    QList<bool> send_usable;  // btn_exit enabled at each show
    QList<bool> box_usable;   // txt_input_0 enabled at each show
    QList<bool> all_selected; // its whole text selected at each show
    // Left empty, no picture is saved.
    QString picture;          // the first show is rendered here
    // Includes the show that ends the script with Esc, so a run with two sends normally counts
    // three.
    int shows = 0;
    // Ends the pending polls with the script.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();

    // Has to be called before the console call that blocks; the shot then fires in the dialog's
    // event loop. Tied to context, a shot still pending when the script is destroyed is dropped,
    // so the captured this is not used too late.
    void arm() {
        QTimer::singleShot(10, context.get(), [this] { poll(); });
    }

    // Looks for a form it has not handled yet, records its state, plays one step on it and arms
    // the next poll. Recording comes first because the step usually closes the form.
    void poll() {
        frm_user_input* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frm_user_input*>(w);
                f && f->isVisible() && !f->property("vrk_script_done").toBool())
                form = f;
        if (!form) {
            arm();
            return;
        }
        // Marks the form as handled. It may still be visible at the next poll, and without the
        // mark one show would be counted and answered twice.
        form->setProperty("vrk_script_done", true);
        // The focus comes with the window's activation, its selection just after.
        QLineEdit* box = form->txt_input[0];
        // Waits up to 300 times 10 ms, about three seconds. A disabled box cannot take the focus,
        // so for a locked message the wait is skipped.
        for (int i = 0; i < 300 && box->isEnabled() && !box->hasFocus(); ++i)
            QTest::qWait(10);
        QTest::qWait(30);
        // Also true for an empty box, where both texts are empty. It says something once the box
        // holds an old message.
        all_selected << (box->selectedText() == box->text());
        ++shows;
        comments << form->lb_uicomment[0]->text();
        send_usable << form->btn_exit->isEnabled();
        box_usable << form->txt_input[0]->isEnabled();
        if (shows == 1 && !picture.isEmpty()) form->grab().save(picture);
        // Esc without arming again: the script ends here.
        if (steps.empty()) {
            QTest::keyClick(form, Qt::Key_Escape);
            return;
        }
        Step step = steps.front();
        steps.pop_front();
        step(*form);
        // The console answers a sent message with a new form, so polling goes on after the step.
        arm();
    }
};

// Types the message over the selected text and presses Enter.
DialogScript::Step send(const QString& message) {
    // The message is captured by value because the step runs long after this function has
    // returned. Typing replaces the old message only because the dialog selects it when it comes
    // up.
    return [message](frm_user_input& f) {
        QTest::keyClicks(f.txt_input[0], message);
        QTest::keyClick(f.txt_input[0], Qt::Key_Return);
    };
}

// The button that leaves the console is btn_cancel. btn_exit, despite its name, is the accepting
// button, the one whose state goes into send_usable.
DialogScript::Step press_exit() {
    return [](frm_user_input& f) { QTest::mouseClick(f.btn_cancel, Qt::LeftButton); };
}

} // namespace

// The console tests share one pattern: connect a SimLink, clear its log so that the connection's
// own queries do not count, set the technician mode, arm a DialogScript, make the blocking call,
// and then read what the script and the link recorded.
class TestConsole : public QObject {
    Q_OBJECT
private slots:
    void the_input_dialog_plan_data() {
        QTest::addColumn<QStringList>("rows"); // label, text, comment; "!" before a locked text
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("plan"); // captions, accept enabled, comment column
        QTest::newRow("captions given") << QStringList{"ID", "A", ""} << "Go"
                                        << "Stop"
                                        << "Go|Stop|on|no comments";
        // Empty captions fall back to "OK" and "Cancel", and a single comment among the rows is
        // enough to bring in the comment column.
        QTest::newRow("default captions") << QStringList{"ID", "A", "a letter"} << ""
                                          << ""
                                          << "OK|Cancel|on|comments";
        // With no row left to edit, accepting makes no sense, so the accept button is off. The row
        // without any fields below comes to the same result.
        QTest::newRow("every row locked") << QStringList{"ID", "!A", "", "Port", "!3", ""} << "OK"
                                          << ""
                                          << "OK|Cancel|off|no comments";
        QTest::newRow("no rows") << QStringList{} << ""
                                 << "Quit"
                                 << "OK|Quit|off|no comments";
    }
    void the_input_dialog_plan() {
        QFETCH(QStringList, rows);
        QFETCH(QString, accept);
        QFETCH(QString, cancel);
        QFETCH(QString, plan);
        std::vector<user_input::InputField> fields;
        // Three strings make one field, and the bound i + 2 keeps an incomplete group from being
        // read. An empty list gives no fields.
        for (qsizetype i = 0; i + 2 < rows.size(); i += 3) {
            user_input::InputField f = user_input::new_input_field(rows[i]);
            f.text = rows[i + 1];
            // The "!" is a marker of this test's table, taken off before the field is built. The
            // lock characters the program itself understands are covered in the last test of the
            // class.
            f.enabled = !f.text.startsWith(u'!');
            if (!f.enabled) f.text.remove(0, 1);
            f.comment = rows[i + 2];
            fields.push_back(f);
        }
        const user_input::InputFormPlan p = user_input::plan_of("T", fields, accept, cancel);
        // Captions, accept state and comment column are joined into one string, so a failing row
        // shows the whole plan at once.
        QCOMPARE(p.accept_caption + u'|' + p.cancel_caption + u'|' +
                     (p.accept_enabled ? "on" : "off") + u'|' +
                     (p.has_comments ? "comments" : "no comments"),
                 plan);
        QCOMPARE(p.rows.size(), fields.size());
        QCOMPARE(p.title, QStringLiteral("T"));
    }

    void the_input_dialog_columns() {
        // The sample sets the width until a longer label comes; comments
        // have their own column; the tallest text sets the row height.
        const auto c = user_input::input_columns({1000, 200}, {{800, 200}, {1500, 250}}, {});
        // The widest of the sample and the labels plus a tenth: max(1000, 800, 1500) = 1500, times
        // 1.1 gives 1650. The height is the tallest text plus a fifth: 250 times 1.2 gives 300.
        QCOMPARE(c.label_width, 1650.0);
        QCOMPARE(c.input_width, 1650.0);
        QCOMPARE(c.comment_width, 0.0);
        QCOMPARE(c.row_height, 300.0);
        // Labels narrower than the sample leave its 1000 in force, so the width is 1100. The
        // comment gives 2000 times 1.1 = 2200, and its height of 400 wins the row: 480.
        const auto d = user_input::input_columns({1000, 200}, {{500, 200}}, {{2000, 400}});
        QCOMPARE(d.label_width, 1100.0);
        QCOMPARE(d.comment_width, 2200.0);
        QCOMPARE(d.row_height, 480.0);
    }

    // hi() writes a number as 4 hex digits, hl() as 8, both in two's complement, and hf() writes
    // the bits of a single, so hf(1) becomes 3F800000. Halves go to the even neighbour: 2.5 gives
    // 0002 and 3.5 gives 0004.
    void macros_become_hex_digits() {
        // Values out of range do not fail: hl(1e20) stops at 7FFFFFFF, hl(-1e20) at 80000000, and
        // hf(1e39) becomes infinity, 7F800000. Four digits after &H are read as a signed 16-bit
        // number, so hl(&HFFFF) is -1, while hl(&h10000) stays 65536.
        struct Case {
            // One macro of each kind is expanded: the second hi( in "hi(1)hi(2)" stays as typed,
            // while hi, hl and hf side by side are all replaced. A macro with no closing bracket
            // is left alone, and one with an empty argument vanishes.
            QString typed, sent;
            // An argument that is no number turns the macro round: the argument becomes the whole
            // command and the reply is to be decoded. "xxhl(GN1A)yy" sends "GN1A", drops the text
            // around it and asks for a Long.
            Decode decode;
        } cases[] = {
            {"SShi(4096)", "SS1000", Decode::None},
            {"AOAhi(-1)", "AOAFFFF", Decode::None},
            {"Xhl(-1)", "XFFFFFFFF", Decode::None},
            {"Xhf(1)", "X3F800000", Decode::None},
            {"Xhf(-2.5E-1)", "XBE800000", Decode::None},
            {"Xhf(0)", "X00000000", Decode::None},
            {"hf(CF1)", "CF1", Decode::Single},
            {"hi(LL1)", "LL1", Decode::Int16},
            {"xxhl(GN1A)yy", "GN1A", Decode::Long},
            {"FS1hi()", "FS1", Decode::None},
            {"hi(5", "hi(5", Decode::None},
            {"hi(1)hi(2)", "0001hi(2)", Decode::None},
            {"hi(2.5)|hi(3.5)", "0002|hi(3.5)", Decode::None},
            {"hi(3.5)", "0004", Decode::None},
            {"hi(-2.5)", "FFFE", Decode::None},
            {"hi( 10 )", "000A", Decode::None},
            {"hi(1e3)", "03E8", Decode::None},
            {"hl(&HFFFF)", "FFFFFFFF", Decode::None},
            {"hl(&h10000)", "00010000", Decode::None},
            {"hl(1e20)", "7FFFFFFF", Decode::None},
            {"hl(-1e20)", "80000000", Decode::None},
            {"hf(1e39)", "7F800000", Decode::None},
            {"hi(1)hl(2)hf(3)",
             "000100000002"
             "40400000",
             Decode::None},
            {"hi(1,5)", "1,5", Decode::Int16},
            {"hi(&HXYZ)", "&HXYZ", Decode::Int16},
        };
        for (const auto& c : cases) {
            const auto got = rs232_f7::expand_macros(c.typed);
            QCOMPARE(got.command, c.sent);
            QCOMPARE(int(got.decode), int(c.decode));
        }
    }

    // Surplus digits are treated by type. Int16 takes the last four, so "12345" is read as 2345
    // hex, which is 9029. Long accepts extra leading zeros but refuses nine significant digits.
    void replies_decode_or_say_why_not() {
        struct Case {
            Decode decode;
            // The expected suffix starts with a blank because result_line() puts it straight
            // behind LEN. It is empty when no decoding was asked for.
            QString reply, shown;
        } cases[] = {
            {Decode::None, "FFFF", ""},
            {Decode::Int16, "FFFF", " (==-1)"},
            {Decode::Int16, "7fff", " (==32767)"},
            {Decode::Int16, "12345", " (==9029)"},
            {Decode::Long, "80000000", " (==-2147483648)"},
            {Decode::Long, "00000000FF", " (==255)"},
            {Decode::Long, "123456789", " (== not 32-bit hex)"},
            {Decode::Single, "3F800000", " (==1)"},
            {Decode::Single, "BE800000", " (==-0.25)"},
            {Decode::Single, "00000000", " (==0)"},
            {Decode::Int16, "", " (== not hex)"},
            {Decode::Long, "", " (== not hex)"},
            {Decode::Single, "", " (== not hex)"},
            {Decode::Int16, "-10000", " (== not hex)"},
            {Decode::Single, "3F80000G", " (== not hex)"},
        };
        for (const auto& c : cases)
            QCOMPARE(rs232_f7::decoded_reply(c.decode, c.reply), c.shown);
        // LEN counts the characters of the reply alone, without the quotes: "Model" gives 5.
        QCOMPARE(rs232_f7::result_line("VR", "Model", ""),
                 QStringLiteral("\"VR\" -> \"Model\" LEN=5"));
    }

    void numeric_arguments() {
        QCOMPARE(rs232_f7::numeric_argument(" -1.5e2 "), std::optional<double>(-150));
        QCOMPARE(rs232_f7::numeric_argument(".5"), std::optional<double>(0.5));
        // Hex is signed by its number of digits: 8000 is taken as 16 bits and gives -32768, and
        // eight F's as 32 bits give -1. Nine digits, or none, are refused.
        QCOMPARE(rs232_f7::numeric_argument("&H8000"), std::optional<double>(-32768));
        QCOMPARE(rs232_f7::numeric_argument("&HFFFFFFFF"), std::optional<double>(-1));
        QVERIFY(!rs232_f7::numeric_argument("&H123456789"));
        QVERIFY(!rs232_f7::numeric_argument("&H"));
        // Larger than a double can hold, so it is refused and does not come back as infinity.
        QVERIFY(!rs232_f7::numeric_argument("1e999"));
        // The two literals join to "1.5.5", which has a second decimal point.
        QVERIFY(!rs232_f7::numeric_argument("1."
                                            "5.5"));
        QVERIFY(!rs232_f7::numeric_argument(""));
        // A command name has to fail here, since that is what makes a macro ask for a decoded
        // reply instead of writing digits.
        QVERIFY(!rs232_f7::numeric_argument("CF1"));
    }

    void the_console_needs_technician_bit_2_or_3() {
        SimLink link;
        link.connect();
        for (const char* code : {"none", "e"}) { // no mode; word 16 (bit 4 only)
            vrk::test::set_tech_mode(QString::fromLatin1(code));
            DialogScript script;
            script.arm();
            rs232_f7::send_message_console();
            // The console returned without showing a form, so a closed gate is silent for the
            // caller.
            QCOMPARE(script.shows, 0);
        }
        // 20 is 16 + 4 and 24 is 16 + 8. Both contain the bit that was not enough above, so it is
        // the added bit that opens the console.
        for (const char* code : {"c", "d"}) { // word 20 (bit 2), word 24 (bit 3)
            vrk::test::set_tech_mode(QString::fromLatin1(code));
            DialogScript script;
            script.arm();
            rs232_f7::send_message_console(); // Esc at the first show
            QCOMPARE(script.shows, 1);
        }
    }

    void two_commands_give_two_result_lines() {
        SimLink link;
        link.connect();
        link.clear_log();
        vrk::test::set_tech_mode(QStringLiteral("c"));
        QStringList trace;
        // The sink also gets other traces, so just the SENT lines are kept. It refers to the local
        // list, so the old sink has to be put back before this function ends.
        const auto old = tolz::set_trace_sink([&](const QString& t, bool) {
            if (t.startsWith(QStringLiteral("SENT\""))) trace << t;
        });
        DialogScript script;
        script.picture = vrk::test::output_dir() + QStringLiteral("/console_first.png");
        script.steps = {send(QStringLiteral("VR|TY1")), [](frm_user_input& f) {
                            f.grab().save(vrk::test::output_dir() +
                                          QStringLiteral("/console_results.png"));
                            press_exit()(f);
                        }};
        script.arm();
        rs232_f7::send_message_console();
        tolz::set_trace_sink(old);
        // Sending does not end the console: it shows the dialog again with the results, and the
        // second step leaves from there.
        QCOMPARE(script.shows, 2);
        // Before anything is sent the comment is a single blank, not an empty string.
        QCOMPARE(script.comments[0], QStringLiteral(" "));
        QCOMPARE(script.comments[1], QStringLiteral("\"VR\" -> \"Model 1200+ v1.32\" LEN=17\r\n"
                                                    "\"TY1\" -> \"DCSB\" LEN=4"));
        // The message is split at "|" and sent in order. These are the bare commands, without ID
        // prefix and line end.
        QCOMPARE(link.commands(), (QByteArrayList{"VR", "TY1"}));
        QCOMPARE(trace, (QStringList{"SENT\"VR\"   GOT\"Model 1200+ v1.32\"",
                                     "SENT\"TY1\"   GOT\"DCSB\""}));
    }

    void macro_commands_show_their_decoded_replies() {
        SimLink link;
        link.with([](sim::Instrument& in) { in.set_value("CF1", "3F800000"); });
        link.connect();
        link.clear_log();
        vrk::test::set_tech_mode(QStringLiteral("d"));
        DialogScript script;
        script.steps = {send(QStringLiteral("SShi(4096)|hf(CF1)|hl(GN1A)|hi(LL1)|FS1hi()|hi(5")),
                        send(QStringLiteral("hi(SS)"))};
        script.arm();
        rs232_f7::send_message_console();
        QCOMPARE(script.shows, 3);
        // The decoded value takes the reply as hex whatever it looks like: "2048" is 8264. A reply
        // with a minus sign is no hex and is reported as such, and the unclosed "hi(5" reaches the
        // instrument as typed and earns a "?".
        QCOMPARE(script.comments[1], QStringLiteral("\"SS1000\" -> \"OK\" LEN=2\r\n"
                                                    "\"CF1\" -> \"3F800000\" LEN=8 (==1)\r\n"
                                                    "\"GN1A\" -> \"2048\" LEN=4 (==8264)\r\n"
                                                    "\"LL1\" -> \"-10000\" LEN=6 (== not hex)\r\n"
                                                    "\"FS1\" -> \"10000\" LEN=5\r\n"
                                                    "\"hi(5\" -> \"?\" LEN=1"));
        // Send again: the old message was selected, the typed text replaced it.
        QCOMPARE(script.all_selected.value(1), true);
        // The first message set SS to 1000 hex, so reading it back now decodes to 4096.
        QCOMPARE(script.comments[2], QStringLiteral("\"SS\" -> \"1000\" LEN=4 (==4096)"));
        QCOMPARE(link.commands(),
                 (QByteArrayList{"SS1000", "CF1", "GN1A", "LL1", "FS1", "hi(5", "SS"}));
    }

    void an_empty_reply_after_skip_is_listed_not_fatal() {
        SimLink link;
        link.connect();
        // Added after connecting, so that the silence meets the console's own command and not the
        // connection.
        link.with_sim([](sim::Simulator& s) { s.add_fault(sim::Fault::silence("CF1").count(-1)); });
        vrk::test::set_tech_mode(QStringLiteral("c"));
        ScriptedPrompter p;
        p.gmb_answers = {2}; // Skip
        DialogScript script;
        script.steps = {send(QStringLiteral("hf(CF1)|VR"))};
        script.arm();
        rs232_f7::send_message_console();
        VERIFY_PROMPTER_DONE(p);
        // Skip yields an empty reply that gets its own line, and the next command still goes out.
        // value(1) gives an empty string if the second show did not come, where [1] would read
        // past the end.
        QCOMPARE(script.comments.value(1),
                 QStringLiteral("\"CF1\" -> \"\" LEN=0 (== not hex)\r\n"
                                "\"VR\" -> \"Model 1200+ v1.32\" LEN=17"));
    }

    void idb_changes_the_prefix_of_the_following_commands() {
        SimLink link;
        link.connect();
        link.clear_log();
        vrk::test::set_tech_mode(QStringLiteral("c"));
        DialogScript script;
        script.steps = {send(QStringLiteral("IDB|VR|IDBB|IDAB")), send(QStringLiteral("IDA|VR"))};
        script.arm();
        rs232_f7::send_message_console();
        QCOMPARE(script.shows, 3);
        QStringList frames;
        for (const QByteArray& f : link.sim.simulator().received())
            frames << QString::fromLatin1(f);
        // The prefix changes after the reply, so IDB itself still goes out under A and VR follows
        // under B. IDBB and IDAB have one letter too many and leave the prefix alone, which the B
        // in front of IDA shows.
        QCOMPARE(frames, (QStringList{"AIDB\n", "BVR\n", "BIDBB\n", "BIDAB\n", "BIDA\n", "AVR\n"}));
        QVERIFY(script.comments[1].startsWith(QStringLiteral("\"IDB\" -> \"OK\" LEN=2\r\n"
                                                             "\"VR\" -> \"Model 1200+ v1.32\"")));
        QCOMPARE(szor::comm_id(), QStringLiteral("A")); // the stored ID stays

        // A refused IDB leaves the prefix alone.
        link.with_sim([](sim::Simulator& s) { s.add_fault(sim::Fault::refuse("IDB")); });
        link.clear_log();
        DialogScript again;
        again.steps = {send(QStringLiteral("IDB|VR"))};
        again.arm();
        rs232_f7::send_message_console();
        frames.clear();
        for (const QByteArray& f : link.sim.simulator().received())
            frames << QString::fromLatin1(f);
        QCOMPARE(frames, (QStringList{"AIDB\n", "AVR\n"}));
        QCOMPARE(rs232::id_prefix(), QStringLiteral("A"));
    }

    void a_locked_message_leaves_only_exit() {
        SimLink link;
        link.connect();
        link.clear_log();
        vrk::test::set_tech_mode(QStringLiteral("c"));
        DialogScript script;
        script.steps = {send(QStringLiteral(")VR"))};
        script.arm();
        rs232_f7::send_message_console();
        QCOMPARE(script.shows, 2);
        // The leading ")" is taken as the lock sign and not sent; the rest of the message still
        // goes out once.
        QCOMPARE(link.commands(), QByteArrayList{"VR"});
        // The lock takes effect at the next show: box and send button are off, and the script
        // closes the form with Esc.
        QCOMPARE(script.box_usable, (QList<bool>{true, false}));
        QCOMPARE(script.send_usable, (QList<bool>{true, false}));
    }

    void more_than_100_commands_keep_the_rest_in_the_last() {
        SimLink link;
        link.connect();
        link.clear_log();
        vrk::test::set_tech_mode(QStringLiteral("c"));
        QStringList many;
        for (int i = 0; i < 102; ++i)
            many << QStringLiteral("CT");
        DialogScript script;
        script.steps = {[&](frm_user_input& f) {
            // Set in one go instead of typed, as the text is long. Key_Enter is the keypad key, so
            // this also covers the other way to accept.
            f.txt_input[0]->setText(many.join(u'|'));
            QTest::keyClick(f.txt_input[0], Qt::Key_Enter);
        }};
        script.arm();
        rs232_f7::send_message_console();
        const QByteArrayList sent = link.commands();
        // 102 commands against a limit of 100: the first 99 go out singly, and the last piece
        // keeps the remaining three with their separators.
        QCOMPARE(sent.size(), 100);
        QCOMPARE(sent.last(), QByteArray("CT|CT|CT"));
    }

    void an_empty_message_ends_the_console() {
        SimLink link;
        link.connect();
        link.clear_log();
        vrk::test::set_tech_mode(QStringLiteral("c"));
        DialogScript script;
        // Nothing is typed, so Return accepts the empty box. The console takes that as its end and
        // sends nothing.
        script.steps = {[](frm_user_input& f) { QTest::keyClick(f.txt_input[0], Qt::Key_Return); }};
        script.arm();
        rs232_f7::send_message_console();
        QCOMPARE(script.shows, 1);
        QVERIFY(link.commands().isEmpty());
    }

    void the_input_dialog_lays_out_its_rows_and_moves_the_focus() {
        QStringList traced;
        const auto old = tolz::set_trace_sink([&](const QString& t, bool) { traced << t; });
        // Turns null by itself when the form is deleted, which is how the test sees that the form
        // did not outlive its show.
        QPointer<frm_user_input> seen;
        QList<QString> focus;
        // Runs inside the second show. After each key it notes the focused widget by name, then
        // changes two rows and accepts.
        const auto focus_script = [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<frm_user_input*>(w); f && f->isVisible()) seen = f;
            if (!seen) return;
            frm_user_input& f = *seen;
            QTest::qWait(30);
            f.grab().save(vrk::test::output_dir() + QStringLiteral("/input_dialog.png"));
            focus << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // skips the locked row
            focus << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            focus << QApplication::focusWidget()->objectName();
            // Sent to row 2 directly, because the focus has moved on to the Cancel button by now.
            // Up from there skips the locked row as well.
            QTest::keyClick(f.txt_input[2], Qt::Key_Up);
            focus << QApplication::focusWidget()->objectName();
            QTest::keyClick(f.txt_input[0], Qt::Key_Up);
            focus << QApplication::focusWidget()->objectName();
            f.txt_input[2]->setText(QStringLiteral("typed"));
            // Writes into the locked row behind the user's back, to show that accepting does not
            // take its text over.
            f.txt_input[1]->setText(QStringLiteral("ignored"));
            QTest::mouseClick(f.btn_exit, Qt::LeftButton);
        };
        const auto arm_focus_script = [&] { QTimer::singleShot(50, focus_script); };
        // Esc cancels the first show; the second runs the script above.
        QTimer::singleShot(0, [] {
            QTimer::singleShot(20, [] {
                if (QWidget* w = QApplication::activeModalWidget())
                    QTest::keyClick(w, Qt::Key_Escape);
            });
        });
        // The first argument is the separator for the lists of labels, texts and comments. The
        // call reports false because of the Esc, yet the fields it set up stay for the next show.
        QVERIFY(!user_input::setup_input_dialog(
            QStringLiteral(";"), QStringLiteral("  Name ;Serial number;Unit"),
            QStringLiteral("Zor;}1234;kg"), QStringLiteral("Identifiers of the unit"),
            QStringLiteral("a comment;;the last comment, a long one")));
        QVERIFY(user_input::input_cancelled());
        QString text;
        // Texts given to the setup are stored as they are: "}" is no lock there.
        QVERIFY(user_input::input_text(1, text));
        QCOMPARE(text, QStringLiteral("}1234"));
        // Unlike the setup, this call does read the "}": the row becomes locked and its text is
        // "1234".
        user_input::set_input_text(1, QStringLiteral("}1234"));
        seen = nullptr;
        arm_focus_script();
        const bool ok = user_input::show_input_dialog_again();
        QVERIFY(ok);
        QVERIFY(seen.isNull()); // the form unloads itself
        // Down from row 0 passes the locked row 1 to row 2, and past the last row it reaches
        // Cancel. Up from row 0 wraps round to the accept button.
        QCOMPARE(focus, (QList<QString>{"txt_input_0", "txt_input_2", "btn_cancel", "txt_input_0",
                                        "btn_exit"}));
        QCOMPARE(user_input::input_field_count(), Integer(3));
        // Labels are trimmed: the setup was given "  Name " with blanks on both sides.
        QCOMPARE(user_input::input_label(0), QStringLiteral("Name"));
        QCOMPARE(user_input::input_label(3), QString());
        QVERIFY(user_input::input_text(2, text));
        QCOMPARE(text, QStringLiteral("typed"));
        QVERIFY(user_input::input_text(1, text));
        QCOMPARE(text, QStringLiteral("1234")); // the locked row kept its text
        // An index past the end returns false and empties the text, so the value read before
        // cannot be mistaken for a result.
        QVERIFY(!user_input::input_text(3, text));
        QCOMPARE(text, QString());
        // No captions were given to the setup, and the stored default reads "Ok", not the "OK"
        // that plan_of() falls back to.
        QCOMPARE(user_input::input_button(0), QStringLiteral("Ok"));
        QCOMPARE(user_input::input_button(1), QStringLiteral("Cancel"));
        QCOMPARE(user_input::input_button(2), QString());

        user_input::set_input_text(7, QStringLiteral("x"));
        user_input::set_input_comment(-1, QStringLiteral("y"));
        // A bad index changes no field and leaves two trace lines, the index and the rejected
        // text. The list is compared whole, so the two shows before must have traced nothing.
        QCOMPARE(traced, (QStringList{"User-Input Index Bad:7", "User-Input Data     :x",
                                      "User-Input Index Bad:-1", "User-Input Comment  :y"}));
        // "]" locks as "}" and ")" do, and it is not part of the stored text.
        user_input::set_input_text(0, QStringLiteral("]locked"));
        bool enabled = true;
        QVERIFY(user_input::input_enabled(0, enabled));
        QVERIFY(!enabled);
        QVERIFY(user_input::input_text(0, text));
        QCOMPARE(text, QStringLiteral("locked"));
        QString t = QStringLiteral(")x");
        // The result is the enabled state: false for a locked text, from which the sign has been
        // removed. A bracket at the end, as in "x)", is no lock.
        QVERIFY(!user_input::take_lock_prefix(t));
        QCOMPARE(t, QStringLiteral("x"));
        t = QStringLiteral("x)");
        QVERIFY(user_input::take_lock_prefix(t));
        tolz::set_trace_sink(old);
    }
};

// As the class with Q_OBJECT is declared in this source file, its moc output has to be included
// below.
VRK_TEST_CLASS(TestConsole)
#include "tst_console.moc"
