// The front-panel emulation against the simulator: the display mapping, the
// command ring, and what goes on the wire for clicks, hold keys and Exit.
#include "tests/dialogs/dialog_test.h"
#include "tests/dialogs/sim_dialog_test.h"

#include "common/layout.h"
#include "common/vrk_mode.h"
#include "dialogs/frm_key.h"
#include "dialogs/register_dialogs.h"
#include "mainwin/main_services.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <map>

using vrk::test::Connected;
namespace keypad = dialogs::keypad;

namespace {

// The program's own link, with a hook that runs just before a command goes
// out: what the user does while the loop waits on that exchange.
class HookedHost : public keypad::Host {
public:
    // The hook runs before the command is passed on, so whatever it clicks arrives while the
    // dialog is in the middle of that exchange. The answer itself still comes from the program's
    // own link.
    QString query_with_tries(const QString& command, double timeout_s, Integer tries) override {
        run_hook(command);
        return keypad::link_host().query_with_tries(command, timeout_s, tries);
    }
    QString query_text(const QString& command, double timeout_s) override {
        run_hook(command);
        // Timeouts are noted for this kind of exchange alone, in the order sent, which lets a test
        // check the one used for keys.
        key_timeouts << timeout_s;
        return keypad::link_host().query_text(command, timeout_s);
    }
    bool tech_bit0_set() override { return keypad::link_host().tech_bit0_set(); }
    bool tech_bit2_set() override { return keypad::link_host().tech_bit2_set(); }

    // Runs once, before the next exchange of that command.
    std::map<QString, std::function<void()>> before;
    // Filled by query_text and not cleared between commands.
    QList<double> key_timeouts;

private:
    void run_hook(const QString& command) {
        auto it = before.find(command);
        if (it == before.end()) return;
        // The hook is copied and erased before it runs. Erasing destroys the stored function, so
        // it could not be called from the map afterwards. Running it before the erase would let it
        // fire again if its own actions led to the same command.
        const auto f = it->second;
        before.erase(it);
        f();
    }
};

// The commands after the opening "ASA", display reads left out.
QByteArrayList keys_of(const QByteArrayList& commands) {
    // Takes out the display reads "L1" and "L2" and nothing else. An "ASA" from the opening stays
    // in the result unless the log was cleared first, as Keypad::opened() does.
    QByteArrayList out;
    for (const QByteArray& c : commands)
        if (c != "L1" && c != "L2") out << c;
    return out;
}

// Looks at the log since it was last taken and leaves it as it is. To wait for a second "ASA",
// take the log first, or the earlier one ends the wait at once.
bool sent(Connected& in, const QByteArray& command) {
    return in.commands().contains(command);
}

// The keypad shown against the simulator, over the hooked link.
struct Keypad {
    // The members are built in the order declared below, not in the order written here: the
    // connection, the hooked host, then the dialog that uses it. They go in reverse, so the dialog
    // is gone before its host. The tests unpack a Keypad with a structured binding, which follows
    // the same order.
    Keypad() : d(nullptr, host) { d.show(); }
    // Waits for the opening "ASA" and then clears the log.
    bool opened() {
        // The event loop runs while waiting, which the dialog needs to make its passes. The log is
        // cleared even after a timeout, so callers have to check the result.
        const bool ok = QTest::qWaitFor([this] { return sent(in, "ASA"); });
        in.take_commands();
        return ok;
    }
    Connected in;
    HookedHost host;
    frm_key d;
};

} // namespace

class TestFrmKey : public QObject {
    Q_OBJECT
private slots:
    // The shared state is reset around each test through fresh_, where the other dialog tests set
    // the lock and the prompter themselves.
    void init() { fresh_.begin(); }
    void cleanup() { fresh_.end(); }

    void display_text_mapping_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shown");
        // The literal is split because a hexadecimal escape takes every hex digit that follows:
        // "\x01C" in one piece would be the single character 1C and not code 1 and a "C".
        QTest::newRow("degree") << QString("21.5 \x01"
                                           "C")
                                << QString::fromUtf8("21.5 °C");
        // Four different codes, 2 to 5, show the same superscript one.
        QTest::newRow("superscript one")
            << QString("\x02\x03\x04\x05") << QString::fromUtf8("¹¹¹¹");
        QTest::newRow("superscripts") << QString("m\x06 m\x07") << QString::fromUtf8("m² m³");
        QTest::newRow("controls") << QString("\t\r\x08\x1F") << QString("????");
        // Built from a QChar, as a literal would end at the NUL and give an empty string.
        QTest::newRow("nul") << QString(QChar(0)) << QString("?");
        QTest::newRow("printable ends") << QString(" ~") << QString(" ~");
        // The accepted range ends at "~". B0 is the degree sign itself, yet it shows as "?": a
        // degree sign comes from code 1 alone.
        QTest::newRow("delete and above")
            << (QString(QChar(0x7F)) + QChar(0xB0) + QChar(0xB5)) << QString("???");
        QTest::newRow("empty") << QString() << QString();
    }
    void display_text_mapping() {
        QFETCH(QString, reply);
        QFETCH(QString, shown);
        QCOMPARE(keypad::map_display_text(reply), shown);
    }

    void ring_keeps_order_and_299_commands_and_wraps() {
        keypad::CommandRing ring;
        QVERIFY(ring.empty());
        // Taking from an empty ring gives an empty string, not an error.
        QCOMPARE(ring.dequeue_command(), QString());
        for (int i = 0; i < 299; ++i)
            QVERIFY(ring.queue_command(QString::number(i)));
        QCOMPARE(ring.size(), 299);
        // A refused command is reported by the return value, and the 299 stored ones stay as they
        // were, which the loop below proves by reading them back in order.
        QVERIFY(!ring.queue_command("full"));
        QCOMPARE(ring.free_slots(), 0);
        for (int i = 0; i < 299; ++i)
            QCOMPARE(ring.dequeue_command(), QString::number(i));
        QVERIFY(ring.empty());
        // Round and round the slots: past 299 the positions wrap to 0, and
        // the ring stays full at 299 wherever they stand.
        int next_in = 0, next_out = 0;
        // Each round puts in three and then takes out down to 50, so the positions move on and
        // wrap many times. Every command is a running number, which makes a lost, doubled or
        // swapped one show at the next read.
        for (int round = 0; round < 1000; ++round) {
            for (int k = 0; k < 3; ++k)
                QVERIFY(ring.queue_command(QString::number(next_in++)));
            // By now 50 are left from the round before and three are new, so the fill adds 246 to
            // reach 299. next_in moves on after an accepted command only; the refused number is
            // used again in the next round.
            if (round == 500) {
                while (ring.queue_command(QString::number(next_in)))
                    ++next_in;
                QCOMPARE(ring.size(), 299);
            }
            while (ring.size() > 50)
                QCOMPARE(ring.dequeue_command(), QString::number(next_out++));
        }
        QCOMPARE(ring.size(), next_in - next_out);
        while (!ring.empty())
            QCOMPARE(ring.dequeue_command(), QString::number(next_out++));
        QCOMPARE(next_out, next_in);
    }

    void keys_commands_captions_and_tips() {
        QStringList commands, captions;
        for (int i = 0; i < keypad::kKeyCount; ++i) {
            commands << keypad::key_command(i);
            captions << keypad::key_caption(i);
        }
        // The index of a key fixes its command: 0 to 13 are "KYA" to "KYN", and the two hold keys
        // 14 and 15 send the signal commands "ASB" and "ASC".
        QCOMPARE(commands, (QStringList{"KYA", "KYB", "KYC", "KYD", "KYE", "KYF", "KYG", "KYH",
                                        "KYI", "KYJ", "KYK", "KYL", "KYM", "KYN", "ASB", "ASC"}));
        QCOMPARE(captions, (QStringList{"&Menu", "&View", "&Test", "T&are", "&Hold", "Esc Re&set",
                                        "&Enter", "&U", "&R", "&D", "&L", "Test\r\nTare\r\nHold",
                                        "See", "Lock", "&+Cal", "&-Cal"}));
        // The tip is the caption without its access-key mark, except that the one-letter arrow
        // keys get a word: "&R" becomes 'Right'. Line breaks in a caption are kept.
        QCOMPARE(keypad::key_tool_tip(5), QString("Simulate the 'Esc Reset' key on the Zor"));
        QCOMPARE(keypad::key_tool_tip(8), QString("Simulate the 'Right' key on the Zor"));
        QCOMPARE(keypad::key_tool_tip(11),
                 QString("Simulate the 'Test\r\nTare\r\nHold' key on the Zor"));
        QCOMPARE(keypad::key_tool_tip(15), QString("Simulate the '-Cal' key on the Zor"));
    }

    // Bit 2 alone shows key 11; keys 12 and 13 need bit 0. With neither bit the three stay hidden.
    void technician_keys_by_mode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<bool>>("shown"); // keys 11, 12, 13
        QTest::newRow("no technician") << "none" << QList<bool>{false, false, false};
        QTest::newRow("bit 2 alone") << "b" << QList<bool>{true, false, false};
        QTest::newRow("bits 0 and 2") << "a" << QList<bool>{true, true, true};
        QTest::newRow("neither bit") << "d" << QList<bool>{false, false, false};
    }
    void technician_keys_by_mode() {
        QFETCH(QString, code);
        QFETCH(QList<bool>, shown);
        // Set before the dialog is built, since the checks below read the keys of a dialog that is
        // not shown or refreshed.
        vrk::test::set_tech_mode(code);
        Connected in;
        frm_key d;
        for (int i = 0; i < keypad::kKeyCount; ++i) {
            const bool tech = i >= 11 && i <= 13;
            const bool expect = tech ? shown[i - 11] : true;
            QCOMPARE(d.btn_key[i]->isVisibleTo(&d), expect);
            const std::optional<Long> back = layout::back_color(d.btn_key[i]);
            // The highlight belongs to the technician keys. The other 13 must have no colour of
            // their own in any mode.
            if (tech && expect)
                QCOMPARE(back, std::optional<Long>(vrk_mode::tech_highlight_color()));
            else
                QVERIFY(!back);
            QCOMPARE(d.btn_key[i]->toolTip(), keypad::key_tool_tip(i));
        }
        // Bit 0 alone shows all three too.
        QVERIFY(keypad::key_shown(12, true, false) && keypad::key_shown(11, true, false));
    }

    void opens_with_asa_and_shows_the_display() {
        Connected in;
        HookedHost host;
        frm_key d(nullptr, host);
        QCOMPARE(d.windowTitle(), QString("Series Zor+"));
        d.show();
        // Three passes are enough to see the opening command and the reads on both sides of it.
        QTRY_VERIFY(d.passes() >= 3);
        const QByteArrayList c = in.commands();
        // A pass reads both lines and then sends at most one waiting command. "ASA", which turns
        // the signal off, is already waiting at the opening, so it goes out at the end of the
        // first pass.
        QCOMPARE(c.mid(0, 6), (QByteArrayList{"L1", "L2", "ASA", "L1", "L2", "L1"}));
        QCOMPARE(keys_of(c), (QByteArrayList{"ASA"}));
        // The degree sign shows that the reply went through the display mapping.
        QCOMPARE(d.lb_data[0]->text(), QString::fromUtf8("CH1    21.5 °C"));
        QCOMPARE(d.lb_data[1]->text(), QString::fromUtf8("Max    23.0 °C"));
        // A key changes what the next reads show.
        QTest::mouseClick(d.btn_key[1], Qt::LeftButton);
        QTRY_COMPARE(d.lb_data[0]->text(), QString::fromUtf8("CH2   412.0 mm²"));
        // The first exchange made through query_text, with the timeout meant for keys and not the
        // one of the display reads.
        QCOMPARE(host.key_timeouts.value(0), keypad::kKeyTimeout);
        d.btn_exit->click();
        // Exit is polled for, because the dialog closes when its running pass has ended and not
        // inside the click.
        QTRY_VERIFY(d.closed());
        // No second "ASA" follows at the close, as the signal is off already.
        QCOMPARE(keys_of(in.commands()), (QByteArrayList{"ASA", "KYB"}));
    }

    void clicks_during_a_display_read_go_one_per_pass() {
        Keypad k;
        auto& [in, host, d] = k;
        QVERIFY(k.opened());
        // The three clicks come while the first line is being read, so all of them are waiting
        // when that pass gets to its command.
        host.before["L1"] = [&d] {
            QTest::mouseClick(d.btn_key[0], Qt::LeftButton);
            QTest::mouseClick(d.btn_key[6], Qt::LeftButton);
            d.btn_key[9]->click();
        };
        QTRY_VERIFY(sent(in, "KYJ"));
        QTRY_VERIFY(d.ring().empty());
        d.btn_exit->click();
        QTRY_VERIFY(d.closed());
        QByteArrayList c = in.commands();
        const qsizetype first = c.indexOf("KYA");
        // The two reads before the first key are part of the comparison below, so they have to be
        // in the log.
        QVERIFY(first >= 2);
        // Three passes of three commands: the keys leave in the order clicked, and the display is
        // read anew between them. Keys 0, 6 and 9 are "KYA", "KYG" and "KYJ".
        QCOMPARE(c.mid(first - 2, 9),
                 (QByteArrayList{"L1", "L2", "KYA", "L1", "L2", "KYG", "L1", "L2", "KYJ"}));
    }

    void a_hold_key_sends_its_signal_while_pressed() {
        Keypad k;
        auto& [in, host, d] = k;
        QVERIFY(k.opened());
        // Left button: press and release.
        QTest::mousePress(d.btn_key[keypad::kPlusCal], Qt::LeftButton);
        QTRY_VERIFY(sent(in, "ASB"));
        // While it is down the signal stays on, pass after pass.
        const int passes = d.passes();
        QTRY_VERIFY(d.passes() >= passes + 3);
        // Holding does not repeat the command: after three more passes the log still has a single
        // "ASB".
        QCOMPARE(keys_of(in.commands()), (QByteArrayList{"ASB"}));
        QCOMPARE(in.value("AS"), QByteArray("B"));
        QTRY_COMPARE(d.lb_data[1]->text(), QString("Shunt +CAL"));
        QTest::mouseRelease(d.btn_key[keypad::kPlusCal], Qt::LeftButton);
        // The opening "ASA" was cleared by opened(), so this one comes from the release.
        QTRY_VERIFY(sent(in, "ASA"));
        QCOMPARE(keys_of(in.take_commands()), (QByteArrayList{"ASB", "ASA"}));

        // Any mouse button does it.
        QTest::mousePress(d.btn_key[keypad::kMinusCal], Qt::RightButton);
        // The release follows at once, so press and release can both be waiting; they still go out
        // as two commands, signal on before signal off.
        QTest::mouseRelease(d.btn_key[keypad::kMinusCal], Qt::RightButton);
        QTRY_VERIFY(sent(in, "ASA"));
        QCOMPARE(keys_of(in.take_commands()), (QByteArrayList{"ASC", "ASA"}));

        // The keyboard sends nothing on a hold key: space and its access key.
        d.btn_key[keypad::kPlusCal]->setFocus();
        QTest::keyClick(d.btn_key[keypad::kPlusCal], Qt::Key_Space);
        QTest::keyClick(&d, Qt::Key_Plus, Qt::AltModifier);
        QTest::qWait(200);
        // A queued command leaves with the next pass, so after two full passes an empty log means
        // that nothing was queued.
        const int now = d.passes();
        QTRY_VERIFY(d.passes() >= now + 2);
        QCOMPARE(keys_of(in.take_commands()), QByteArrayList());

        // While the press's command is in flight the other keys are disabled,
        // the held key is not, and its release is queued.
        host.before["ASB"] = [&d] {
            QVERIFY(!d.btn_key[0]->isEnabled());
            QVERIFY(!d.btn_exit->isEnabled());
            QVERIFY(d.btn_key[keypad::kPlusCal]->isEnabled());
            QTest::mouseRelease(d.btn_key[keypad::kPlusCal], Qt::LeftButton);
        };
        QTest::mousePress(d.btn_key[keypad::kPlusCal], Qt::LeftButton);
        QTRY_VERIFY(sent(in, "ASA"));
        // The disabling lasts for the exchange only.
        QVERIFY(d.btn_key[0]->isEnabled());
        QCOMPARE(keys_of(in.take_commands()), (QByteArrayList{"ASB", "ASA"}));

        // A release on a disabled window still queues the signal off.
        QTest::mousePress(d.btn_key[keypad::kMinusCal], Qt::LeftButton);
        d.setEnabled(false);
        // No mouse release is sent here: disabling the window under a held key is enough. The two
        // entries are the signal on and the signal off.
        QCOMPARE(d.ring().size(), 2);
        d.setEnabled(true);
        QTRY_VERIFY(sent(in, "ASA"));
        QCOMPARE(keys_of(in.take_commands()), (QByteArrayList{"ASC", "ASA"}));

        d.btn_exit->click();
        QTRY_VERIFY(d.closed());
        // Signal off already: nothing more at the close.
        QCOMPARE(keys_of(in.take_commands()), QByteArrayList());
    }

    void exit_drops_pending_commands_but_not_the_shunt_off() {
        Keypad k;
        auto& [in, host, d] = k;
        QVERIFY(k.opened());
        // Held down, with keys clicked and Exit pressed from the keyboard
        // while the display is read: the pass sends the press and ends.
        host.before["L1"] = [&d] {
            QTest::mousePress(d.btn_key[keypad::kPlusCal], Qt::LeftButton);
            QTest::mouseClick(d.btn_key[0], Qt::LeftButton);
            QTest::mouseClick(d.btn_key[1], Qt::LeftButton);
            d.btn_exit->click();
        };
        QTRY_VERIFY(d.closed());
        const QByteArrayList c = in.take_commands();
        // The pass still sends the head of the ring, "ASB". The two keys behind it are dropped,
        // and as the signal is now on, the close adds "ASA" although the button was not released.
        QCOMPARE(keys_of(c), (QByteArrayList{"ASB", "ASA"}));
        // No display read comes between the two: the signal goes off directly after it went on.
        QCOMPARE(c.mid(c.size() - 4), (QByteArrayList{"L1", "L2", "ASB", "ASA"}));
        QCOMPARE(in.value("AS"), QByteArray("A"));
    }

    void exit_sends_the_shunt_off_left_in_the_ring() {
        Keypad k;
        auto& [in, host, d] = k;
        QVERIFY(k.opened());
        // Pressed, clicked and released during one read: the release waits
        // behind the click when Exit comes.
        host.before["L1"] = [&d] {
            QTest::mousePress(d.btn_key[keypad::kMinusCal], Qt::LeftButton);
            QTest::mouseClick(d.btn_key[4], Qt::LeftButton);
            QTest::mouseRelease(d.btn_key[keypad::kMinusCal], Qt::LeftButton);
            d.btn_exit->click();
        };
        QTRY_VERIFY(d.closed());
        // "KYE" is dropped, and the signal off goes out once, not once for the release and again
        // for the close.
        QCOMPARE(keys_of(in.take_commands()), (QByteArrayList{"ASC", "ASA"}));
    }

    void a_full_ring_ignores_clicks_but_keeps_room_for_a_release() {
        Keypad k;
        auto& [in, host, d] = k;
        QVERIFY(k.opened());
        host.before["L1"] = [&d] {
            QTest::mousePress(d.btn_key[keypad::kPlusCal], Qt::LeftButton);
            // More clicks than the ring can hold. The held key took the first slot, and the clicks
            // stop one short of full, at 298 of 299, because the last slot is kept for its
            // release.
            for (int i = 0; i < 400; ++i)
                d.btn_key[i % 2]->click();
            QCOMPARE(d.ring().size(), keypad::CommandRing::kCapacity - 1);
            QTest::mouseRelease(d.btn_key[keypad::kPlusCal], Qt::LeftButton);
            QCOMPARE(d.ring().size(), keypad::CommandRing::kCapacity);
            // Full: a click and a press are ignored.
            d.btn_key[2]->click();
            // A press that finds the ring full does not count as held, so the release after it
            // queues nothing either.
            QTest::mousePress(d.btn_key[keypad::kMinusCal], Qt::LeftButton);
            QTest::mouseRelease(d.btn_key[keypad::kMinusCal], Qt::LeftButton);
            QCOMPARE(d.ring().size(), keypad::CommandRing::kCapacity);
            d.btn_exit->click();
        };
        QTRY_VERIFY(d.closed());
        const QByteArrayList keys = keys_of(in.commands());
        // Of the full ring just the press and the signal off reach the wire; the clicks between
        // them are dropped by Exit.
        QCOMPARE(keys.mid(keys.size() - 2), (QByteArrayList{"ASB", "ASA"}));
        QVERIFY(!keys.contains("KYC") && !keys.contains("ASC"));
    }

    void opened_from_the_main_window_table() {
        // Shows the three technician keys too, so the picture has the whole keypad.
        vrk::test::set_tech_mode("a");
        Connected in;
        dialogs::register_dialogs();
        QVERIFY(mainwin::has_dialog(mainwin::Dialog::Key));
        vrk::test::OnShown<frm_key> shown([&in](frm_key* d) {
            // The display read, the picture, then out.
            QTimer::singleShot(0, d, [d, &in] {
                QTRY_VERIFY(d->passes() >= 2);
                Q_UNUSED(in);
                vrk::test::save_picture(d, QStringLiteral("frm_key.png"));
                for (QWidget* w : std::initializer_list<QWidget*>{
                         d->lb_data[0], d->lb_data[1], d->btn_exit, d->lb_info, d->btn_key[6],
                         d->btn_key[8], d->btn_key[9], d->btn_key[15]})
                    QVERIFY(d->rect().contains(w->geometry()));
                QVERIFY(!d->lb_data[0]->geometry().intersects(d->btn_key[10]->geometry()));
                QVERIFY(!d->lb_info->geometry().intersects(d->btn_exit->geometry()));
                // The cross as high as the two lines.
                QCOMPARE(d->btn_key[9]->geometry().bottom(), d->lb_data[1]->geometry().bottom());
                QCOMPARE(d->btn_key[6]->geometry().right(), d->btn_exit->geometry().right());
                // The click ends the dialog; the lines after open_dialog rely on it.
                d->btn_exit->click();
            });
        });
        QWidget owner;
        QVERIFY(mainwin::open_dialog(mainwin::Dialog::Key, &owner));
        // Makes sure the callback ran, since its checks would otherwise be skipped unnoticed.
        QCOMPARE(shown.runs, 1);
        QCOMPARE(keys_of(in.commands()), (QByteArrayList{"ASA"}));
    }

private:
    vrk::test::FreshStart fresh_;
};

VRK_TEST_CLASS(TestFrmKey)
#include "tst_frm_key.moc"
