/*
 * Runs modelzorp::connect_instrument() against a simulated instrument and checks the frames it
 * sends, the message boxes it raises, what the set-up dialog shows and which settings end up
 * stored. The call blocks in a modal dialog, so a DialogDriver made beforehand polls from inside
 * that loop, records a Sighting and presses the buttons, while a ScriptedPrompter answers the
 * message boxes. One simulator serves the whole class, so init() has to put the settings, the port
 * map and the instrument back to a known state before each test, and cleanup() has to release the
 * serial port after it.
 */
#include "tests/support/ports.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/end_program.h"
#include "link/frm_commzor.h"
#include "link/modelzorp.h"
#include "link/rs232.h"
#include "link/szor.h"
#include "platform/env.h"
#include "platform/port_map.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "sim/simulator_thread.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

using vrk::test::clear_port_map;
using vrk::test::point_port;

namespace {

// Has 17 characters, which is long enough for the identity check, and yields firmware version
// "1.32". init() gives the instrument the same reply.
const QString kGoodVersion = QStringLiteral("Model 1200+ v1.32");
// An identity error is put directly in front of this text. A warning that starts with it therefore
// carries no identity error, and one that starts with an error plus this text carries exactly that
// error.
const QString kChecklistStart = QStringLiteral("\r\nVerify the following:\r\n");

QString stored(const char* key) {
    return platform::settings::get(QStringLiteral("MZorPlus"), QStringLiteral("Communications"),
                                   QString::fromLatin1(key))
        .value_or(QStringLiteral("<none>"));
}

// Gives an empty string when nothing is selected, which the tests use to check that a stored port
// was not preselected.
QString selected(const QListWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// Uses a real mouse click, so the list's own selection handling runs as it does for a user. An
// entry that is not listed is skipped silently: the selection stays as it was, and the test has to
// notice by its later checks.
void click_entry(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) return;
    // Scroll first: visualItemRect() is in viewport coordinates, and an entry outside the visible
    // part could not be hit by the click.
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
}

// What the test saw of the set-up dialog each time it came up.
struct Sighting {
    QString warning;
    QStringList ports;
    // Empty when the dialog came up with no port selected.
    QString port_selected;
    // Whether the program had let go of the serial port by the time the dialog was up.
    bool port_closed = false;
    int frames = 0; // frames the simulator had received by then
};

// Answers the program's set-up dialog whenever it is up in its modal loop:
// records what it shows and lets `answer` press the buttons. It stops
// looking when destroyed.
class DialogDriver : public QObject {
public:
    using Answer = std::function<void(frm_commzor&, int shown)>;
    // Must be constructed before the call that blocks, since nothing else can start the polling
    // once the dialog is up. The simulator is held by reference and has to outlive the driver.
    DialogDriver(const sim::SimulatorThread& sim, Answer answer)
        : sim_(sim), answer_(std::move(answer)) {
        // The timer ticks in the dialog's own event loop, so the 10 ms polls go on while
        // connect_instrument() has not returned.
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &DialogDriver::look);
        timer_.start();
    }
    std::vector<Sighting> seen;

private:
    // One tick of the poll. It records the dialog first and answers second, because the answer
    // changes the selection, the stored port and finally the dialog itself.
    void look() {
        frm_commzor& f = frm_commzor::instance();
        // Being visible is not enough: the dialog must also be the active modal widget, or the
        // buttons would be pressed before its loop runs or under a message box. busy_ keeps a tick
        // that arrives during an answer from handling the same showing twice.
        if (busy_ || !f.isVisible() || QApplication::activeModalWidget() != &f) return;
        busy_ = true;
        Sighting s;
        s.warning = f.lb_warn->text();
        for (int i = 0; i < f.ls_list[3]->count(); ++i)
            s.ports << f.ls_list[3]->item(i)->text();
        s.port_selected = selected(f.ls_list[3]);
        s.port_closed = !modelzorp::MSComm1().port_open();
        // init() clears the log last, so this counts the frames of the current test up to this
        // showing.
        s.frames = sim_.simulator().received_count();
        seen.push_back(s);
        // The sighting is already stored, so the number passed on starts at 1: the first showing
        // gives 1, the second 2.
        answer_(f, int(seen.size()));
        // A test that forgot to press a button would hang: press Abort.
        if (f.isVisible()) QTest::mouseClick(f.btn_abort, Qt::LeftButton);
        busy_ = false;
    }
    const sim::SimulatorThread& sim_;
    // Called once for each recorded showing, including repeated showings within one connection
    // attempt.
    Answer answer_;
    QTimer timer_;
    bool busy_ = false;
};

// The unused number lets the function itself be passed as a DialogDriver::Answer.
void press_continue(frm_commzor& f, int) {
    QTest::mouseClick(f.btn_continue, Qt::LeftButton);
}

} // namespace

class TestConnect : public QObject {
    Q_OBJECT
private:
    // Created in initTestCase() and shared by the tests, so whatever a test changes in it lasts
    // until the next init().
    std::unique_ptr<sim::SimulatorThread> sim_;

    // Raw frames since the log was last cleared, with the ID prefix and the line end still on
    // them, as in "AVR\n".
    QList<QByteArray> frames() const { return sim_->simulator().received(); }

    // Also called from within a dialog answer, where it changes the instrument between a failed
    // identity check and the next attempt. The text is captured by value, so the lambda holds its
    // own copy.
    void set_version(const QString& vr) {
        sim_->call([vr](sim::Simulator& s) { s.instrument().set_version_reply(vr.toLatin1()); });
    }

    // Connects from a stored port that does not open; the user picks port 3
    // in the dialog. The message shown after the failed open ("" when not
    // exactly one message and one dialog came).
    platform::MessageRequest open_error_then_port_3() {
        // The prompter and the driver both have to be in place before connecting: the message box
        // comes first, then the dialog.
        vrk::test::ScriptedPrompter prompter;
        prompter.message_answers = {MsgAnswer::Ok};
        DialogDriver driver(*sim_, [](frm_commzor& f, int) {
            click_entry(f.ls_list[3], QStringLiteral("3"));
            press_continue(f, 1);
        });
        modelzorp::connect_instrument();
        // The counts are checked before messages[0] is read. On a mismatch the empty request makes
        // the caller's comparison of the text fail.
        if (prompter.messages.size() != 1 || driver.seen.size() != 1) return {};
        return prompter.messages[0];
    }

    // Writes the four values a connection is built from. A failing QVERIFY returns from this
    // helper alone: the test is marked as failed, but its caller goes on.
    static void store(int port, const QString& baud, const QString& parity, const QString& id) {
        QVERIFY(szor::set_comm_port(Integer(port)));
        QVERIFY(szor::set_comm_baud(baud));
        QVERIFY(szor::set_comm_parity_bits(parity));
        QVERIFY(szor::set_comm_id(id));
    }

private slots:
    void initTestCase() {
        sim_ = std::make_unique<sim::SimulatorThread>();
        // Without an open simulator line no connection test could work, so the simulator's own
        // error text is reported here.
        QVERIFY2(sim_->is_open(), qPrintable(sim_->error()));
    }

    void cleanupTestCase() {
        // The port is closed before the simulator is destroyed, because the line it is connected
        // to belongs to the simulator.
        modelzorp::close_instrument_port();
        sim_.reset();
        platform::ports::set_device_source({});
    }

    // Gives each test the same start: port 3 leads to the simulator, the other ports have no
    // mapping, and the stored settings fit the instrument. A test then changes just the part it is
    // about.
    void init() {
        clear_port_map();
        platform::app::set_command_line(QString());
        // The section is removed before store() fills it, so no key from an earlier test is left
        // behind.
        platform::settings::delete_section(QStringLiteral("MZorPlus"),
                                           QStringLiteral("Communications"));
        point_port(3, sim_->line_path());
        store(3, QStringLiteral("115200"), QStringLiteral("n,8"), QStringLiteral("A"));
        // Lets traffic of the previous test run out, for at most a second, so that a late frame
        // does not land in the log cleared below.
        sim_->simulator().wait_until_idle(1000);
        // Undoes what the tests change, such as the ID and the version reply. The log is cleared
        // as the last step, which makes the frame counts in the tests start from zero.
        sim_->call([](sim::Simulator& s) {
            s.clear_faults();
            s.instrument().set_id('A');
            s.instrument().set_version_reply("Model 1200+ v1.32");
            s.instrument().set_channel_type(1, "DCSB");
            s.instrument().set_channel_type(2, "CTUA");
            s.instrument().set_channel_type(3, "NONE");
            s.clear_log();
        });
    }

    void cleanup() {
        modelzorp::close_instrument_port();
        // Some tests open the port through rs232 directly, and a failing test may stop half-way.
        // This second look closes a port that the call above left open, so the next test does not
        // meet "already open".
        if (modelzorp::MSComm1().port_open()) rs232::close_port(modelzorp::MSComm1());
    }

    void connects_with_good_settings_data() {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("true_baud");
        QTest::newRow("115200 n,8 A") << "115200"
                                      << "n,8"
                                      << "A"
                                      << "115200,n,8,1" << 115200;
        QTest::newRow("38400 e,7 b") << "38400"
                                     << "e,7"
                                     << "b"
                                     << "38400,e,7,1" << 38400;
        // Here the two views of the rate differ: settings() reads "9600,o,8,1" while baud_rate()
        // gives 230400. Both are compared, so a change to how this rate is set cannot pass
        // unnoticed.
        QTest::newRow("230400 o,8 Q") << "230400"
                                      << "o,8"
                                      << "Q"
                                      << "9600,o,8,1" << 230400;
    }
    // The good path: no message box and no dialog. The second row also shows that a lower-case ID
    // is used as it is stored.
    void connects_with_good_settings() {
        QFETCH(QString, baud);
        QFETCH(QString, parity);
        QFETCH(QString, id);
        QFETCH(QString, settings);
        QFETCH(int, true_baud);
        store(3, baud, parity, id);
        // The instrument must carry the same ID as the stored setting, since that letter is put in
        // front of each command.
        sim_->call([id](sim::Simulator& s) { s.instrument().set_id(id.at(0).toLatin1()); });
        vrk::test::ScriptedPrompter prompter;
        // No dialog is expected. The driver is there so that an unexpected one is answered and
        // reported by the check on driver.seen instead of blocking the run.
        DialogDriver driver(*sim_, press_continue);

        modelzorp::connect_instrument();

        VERIFY_PROMPTER_DONE(prompter);
        QVERIFY(driver.seen.empty());
        const QByteArray p = id.toLatin1();
        // The order matters: the version is asked for first, and the three channel types follow
        // once it is accepted.
        QCOMPARE(frames(), QList<QByteArray>({p + "VR\n", p + "TY1\n", p + "TY2\n", p + "TY3\n"}));
        QCOMPARE(modelzorp::version_reply(), kGoodVersion);
        QCOMPARE(modelzorp::firmware_version(), QStringLiteral("1.32"));
        QCOMPARE(modelzorp::tick_rate(), 7812.5f);
        QCOMPARE(modelzorp::channel_type(1), QStringLiteral("DCSB"));
        QCOMPARE(modelzorp::channel_type(2), QStringLiteral("CTUA"));
        QCOMPARE(modelzorp::channel_type(3), QStringLiteral("NONE"));

        platform::SerialPort& port = modelzorp::MSComm1();
        QVERIFY(port.port_open());
        QCOMPARE(port.comm_port(), 3);
        QCOMPARE(port.settings(), settings);
        QCOMPARE(port.baud_rate(), true_baud);
        QCOMPARE(port.handshaking(), 0);
        QCOMPARE(port.device(), sim_->line_path());
        QCOMPARE(rs232::attached_port(), &port);
        QCOMPARE(rs232::id_prefix(), id);

        modelzorp::close_instrument_port();
        QVERIFY(!port.port_open());
        // A command on a closed port comes back with a text in place of the reply; it does not
        // throw. The text still names the port last used.
        QCOMPARE(rs232::transact(QStringLiteral("VR"), 100), QStringLiteral("!COM3 Not Open!"));
    }

    void wrong_port_then_the_dialog_picks_the_right_one() {
        point_port(5, vrk::test::work_dir() + QStringLiteral("/no-such-tty"));
        // Ports 3 and 8 lead to the same simulator line, so the probe behind the port list finds
        // two usable ports and leaves out port 5.
        point_port(8, sim_->line_path());
        // The path under test: opening 5 fails, a message is confirmed with Ok, the dialog comes
        // up, port 3 is clicked, and Continue starts the next attempt.
        QVERIFY(szor::set_comm_port(5));
        vrk::test::ScriptedPrompter prompter;
        prompter.message_answers = {MsgAnswer::Ok};
        DialogDriver driver(*sim_, [](frm_commzor& f, int) {
            click_entry(f.ls_list[3], QStringLiteral("3"));
            press_continue(f, 1);
        });

        modelzorp::connect_instrument();

        VERIFY_PROMPTER_DONE(prompter);
        QCOMPARE(prompter.messages.size(), size_t(1));
        const platform::MessageRequest& m = prompter.messages[0];
        // The device of COM5 does not exist: the number is not valid.
        QCOMPARE(m.text, QStringLiteral("Error opening COM5:Unable to open COM5\r\n"
                                        "Invalid port number\r\n") +
                             vrk::test::work_dir() +
                             QStringLiteral("/no-such-tty: no such device\r\n\r\n"
                                            "Select a valid COM port number"));
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QCOMPARE(m.icon, MsgIcon::Warning);
        QCOMPARE(m.title, QString());
        QCOMPARE(driver.seen.size(), size_t(1));
        const Sighting& s = driver.seen[0];
        QVERIFY(s.warning.startsWith(kChecklistStart)); // no identity error yet
        QCOMPARE(s.ports, QStringList({"3", "8"}));
        QCOMPARE(s.port_selected, QString()); // the stored port 5 does not open
        QVERIFY(s.port_closed);
        // Zero frames shows two things: the failed open sent nothing, and probing the ports for
        // the list does not talk to the instrument.
        QCOMPARE(s.frames, 0);
        // The click alone is not the goal: Continue has to carry the selected port into the
        // settings store.
        QCOMPARE(stored("Port Number"), QStringLiteral("3"));
        QCOMPARE(modelzorp::MSComm1().comm_port(), 3);
        QCOMPARE(frames().size(), 4);
        QCOMPARE(modelzorp::firmware_version(), QStringLiteral("1.32"));
    }

    void a_device_that_cannot_be_opened_asks_to_verify_the_settings() {
        // A regular file exists but is no serial device. That takes a different branch from a
        // missing path: the message asks to verify the settings, has no warning icon and does not
        // call the port number invalid.
        const QString plain = vrk::test::work_dir() + QStringLiteral("/not-a-tty");
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        point_port(7, plain);
        QVERIFY(szor::set_comm_port(7));
        const platform::MessageRequest m = open_error_then_port_3();
        // Start and end are compared separately, so the reason given between them can be worded
        // freely, apart from the phrase excluded below.
        QVERIFY2(m.text.startsWith(QStringLiteral("Error opening COM7:Unable to open COM7\r\n")),
                 qPrintable(m.text));
        QVERIFY2(m.text.endsWith(QStringLiteral("\r\nVerify settings on Model Zor+ series")),
                 qPrintable(m.text));
        QVERIFY(!m.text.contains(QStringLiteral("Invalid port number")));
        QCOMPARE(m.icon, MsgIcon::None);
        QCOMPARE(modelzorp::firmware_version(), QStringLiteral("1.32"));
    }

    void port_without_device_asks_for_a_valid_number() {
        // Port 40 has no entry in the map at all, unlike port 5 in the earlier test, which is
        // mapped to a missing path. The advice is the same, but the detail line reads "COM40: no
        // device".
        QVERIFY(szor::set_comm_port(40));
        const platform::MessageRequest m = open_error_then_port_3();
        QCOMPARE(m.text, QStringLiteral("Error opening COM40:Unable to open COM40\r\n"
                                        "Invalid port number\r\n"
                                        "COM40: no device\r\n\r\n"
                                        "Select a valid COM port number"));
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QCOMPARE(m.icon, MsgIcon::Warning);
        QCOMPARE(szor::comm_port(), Integer(3));
        QCOMPARE(modelzorp::firmware_version(), QStringLiteral("1.32"));
    }

    void abort_after_an_open_error_ends_the_program() {
        QVERIFY(szor::set_comm_port(6));
        vrk::test::ScriptedPrompter prompter;
        prompter.message_answers = {MsgAnswer::Ok};
        DialogDriver driver(
            *sim_, [](frm_commzor& f, int) { QTest::mouseClick(f.btn_abort, Qt::LeftButton); });
        // Abort reaches the test as an exception thrown out of connect_instrument(), so the test
        // process itself lives on and can check what was left behind.
        QVERIFY_THROWS_EXCEPTION(tolz::ProgramEnded, modelzorp::connect_instrument());
        QCOMPARE(driver.seen.size(), size_t(1));
        // Abort stores nothing: the port that failed is still the configured one.
        QCOMPARE(szor::comm_port(), Integer(6));
        QCOMPARE(frames().size(), 0);
    }

    // The rows follow the order of the checks: no reply, length, '+', 'v', number. "Model 1200+
    // v1" has 14 characters and fails on length, while "Model 1200  v1.32" has 17 and gets as far
    // as the missing '+'.
    void identity_failures_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << ""
                               << "No reply from Zor+.\r\nCheck power, serial cables,\r\n"
                                  "   and Comm options on the Zor+";
        QTest::newRow("short") << "Model 1200+ v1"
                               << "Bad Version String Length (14) for a Zor+";
        QTest::newRow("no plus") << "Model 1200  v1.32"
                                 << "Bad Version String:Model 1200  v1.32\r\n"
                                    "   A Zor and not a Zor+?\r\n"
                                    "   This software only works with Zor+ displays";
        // The 'v' is matched by case and by place: a capital V is not accepted, and in the next
        // row a second blank stands where the 'v' should be.
        QTest::newRow("no v") << "Model 1200+ V1.32"
                              << "Bad Version String:Model 1200+ V1.32\r\n"
                                 "   'v' not found after '+'";
        QTest::newRow("two blanks") << "Model 1200+  v1.32"
                                    << "Bad Version String:Model 1200+  v1.32\r\n"
                                       "   'v' not found after '+'";
        QTest::newRow("not numeric") << "Model 1200+ vX.32"
                                     << "Bad Version String:Model 1200+ vX.32\r\n"
                                        "   Version Number not found";
    }
    void identity_failures() {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        set_version(reply);
        vrk::test::ScriptedPrompter prompter;
        // The reply is corrected while the dialog is up, so the attempt started by Continue is the
        // first to see a good version.
        DialogDriver driver(*sim_, [this](frm_commzor& f, int) {
            // The user has the instrument put right and goes on.
            set_version(kGoodVersion);
            press_continue(f, 1);
        });

        modelzorp::connect_instrument();

        VERIFY_PROMPTER_DONE(prompter);
        QCOMPARE(driver.seen.size(), size_t(1));
        const Sighting& s = driver.seen[0];
        QCOMPARE(s.warning, error + kChecklistStart +
                                QStringLiteral("    A) The Model Zor+ has power,\r\n"
                                               "    B) The \"Baud Rate\", \"Parity,Bits\", "
                                               "\"ID\",\r\n"
                                               "       and \"Port\" match below"));
        QCOMPARE(s.frames, 4); // four identity checks, then the dialog
        QVERIFY(s.port_closed);
        QCOMPARE(s.ports, QStringList({"3"}));
        // Port 3 is preselected because it is the stored port and can be opened; compare the test
        // with port 5, where the selection is empty.
        QCOMPARE(s.port_selected, QStringLiteral("3"));
        // Five version requests: four that failed before the dialog and one that succeeded after
        // Continue. The channel types are asked for just once, after the good reply, which makes
        // eight frames.
        QList<QByteArray> expected(5, QByteArray("AVR\n"));
        expected << "ATY1\n"
                 << "ATY2\n"
                 << "ATY3\n";
        QCOMPARE(frames(), expected);
        QCOMPARE(modelzorp::firmware_version(), QStringLiteral("1.32"));
        QCOMPARE(modelzorp::channel_type(2), QStringLiteral("CTUA"));
    }

    void identity_failure_then_abort() {
        // The trailing x brings this text to 17 characters, so it passes the length check and
        // fails on the missing '+'.
        set_version(QStringLiteral("Model 1200 v1.32x"));
        vrk::test::ScriptedPrompter prompter;
        DialogDriver driver(
            *sim_, [](frm_commzor& f, int) { QTest::mouseClick(f.btn_abort, Qt::LeftButton); });
        QVERIFY_THROWS_EXCEPTION(tolz::ProgramEnded, modelzorp::connect_instrument());
        QCOMPARE(driver.seen.size(), size_t(1));
        QVERIFY(driver.seen[0].warning.startsWith(
            QStringLiteral("Bad Version String:Model 1200 v1.32x\r\n   A Zor and not")));
        QCOMPARE(frames().size(), 4);
        QVERIFY(!modelzorp::MSComm1().port_open());
        // Earlier tests in the class leave a connection with a tick rate and a version behind;
        // after a failed identity neither value may still be there.
        QCOMPARE(modelzorp::tick_rate(), 0.0f);
        QCOMPARE(modelzorp::firmware_version(), QString());
    }

    void identity_error_stays_through_an_open_error() {
        // The first dialog follows a failed identity check; the user picks a
        // port that will not open, so the second dialog follows an open
        // error and still shows why the instrument did not answer.
        point_port(5, vrk::test::work_dir() + QStringLiteral("/no-such-tty"));
        set_version(QStringLiteral("Model 1200+ v1"));
        vrk::test::ScriptedPrompter prompter;
        prompter.message_answers = {MsgAnswer::Ok};
        DialogDriver driver(*sim_, [this](frm_commzor& f, int shown) {
            if (shown == 1) {
                // Port 3 is preselected, and Continue would store it. With the selection cleared,
                // the 5 written below stays in the settings and the next open fails.
                f.ls_list[3]->clearSelection();
                // Port 5 is not listed (it does not open): the test stores it
                // the way a stale setting would come back.
                szor::set_comm_port(5);
                press_continue(f, shown);
            } else {
                set_version(kGoodVersion);
                click_entry(f.ls_list[3], QStringLiteral("3"));
                press_continue(f, shown);
            }
        });

        modelzorp::connect_instrument();

        VERIFY_PROMPTER_DONE(prompter);
        QCOMPARE(driver.seen.size(), size_t(2));
        const QString err = QStringLiteral("Bad Version String Length (14) for a Zor+");
        QVERIFY(driver.seen[0].warning.startsWith(err + kChecklistStart));
        QVERIFY(driver.seen[1].warning.startsWith(err + kChecklistStart));
        QVERIFY(prompter.messages[0].text.startsWith(QStringLiteral("Error opening COM5:")));
        QCOMPARE(szor::comm_port(), Integer(3));
        QCOMPARE(modelzorp::firmware_version(), QStringLiteral("1.32"));
    }

    void port_already_open_retry_then_success() {
        platform::SerialPort& port = modelzorp::MSComm1();
        port.set_comm_port(3);
        // Opens the port without connect_instrument(), so the program finds it in use. An empty
        // string means the open succeeded.
        QCOMPARE(rs232::open_port(port, QStringLiteral("115200,n,8,1")), QString());
        vrk::test::ScriptedPrompter prompter;
        // Retry does not open the port again at once: it leads to the set-up dialog, and Continue
        // there starts the connection.
        prompter.message_answers = {MsgAnswer::Retry};
        DialogDriver driver(*sim_, press_continue);

        modelzorp::connect_instrument();

        VERIFY_PROMPTER_DONE(prompter);
        QCOMPARE(prompter.messages.size(), size_t(1));
        const platform::MessageRequest& m = prompter.messages[0];
        QCOMPARE(m.text,
                 QStringLiteral("COM3 is already open\r\n\r\nPlease select another COM port"));
        QCOMPARE(m.buttons, MsgButtons::RetryCancel);
        QCOMPARE(m.icon, MsgIcon::Warning);
        QCOMPARE(m.title, QString());
        QCOMPARE(driver.seen.size(), size_t(1));
        // Closed before the dialog, so the probe could open it and list it.
        QVERIFY(driver.seen[0].port_closed);
        QCOMPARE(driver.seen[0].ports, QStringList({"3"}));
        QVERIFY(port.port_open());
        QCOMPARE(frames().size(), 4);
        QCOMPARE(modelzorp::firmware_version(), QStringLiteral("1.32"));
    }

    void already_open_and_retry_keeps_the_dialogs_last_error() {
        // A first connection shows the dialog with an identity error.
        set_version(QStringLiteral("Model 1200+ v1"));
        vrk::test::ScriptedPrompter prompter;
        DialogDriver driver(*sim_, [this](frm_commzor& f, int) {
            set_version(kGoodVersion);
            press_continue(f, 1);
        });
        modelzorp::connect_instrument();
        // Connecting again while the port is open: "already open", Retry,
        // and the dialog still shows why the last connection failed.
        prompter.message_answers = {MsgAnswer::Retry};
        modelzorp::connect_instrument();
        VERIFY_PROMPTER_DONE(prompter);
        // One driver lives through both connections, so its sightings add up: index 0 belongs to
        // the first and index 1 to the second.
        QCOMPARE(driver.seen.size(), size_t(2));
        const QString err = QStringLiteral("Bad Version String Length (14) for a Zor+");
        QVERIFY(driver.seen[0].warning.startsWith(err + kChecklistStart));
        QVERIFY2(driver.seen[1].warning.startsWith(err + kChecklistStart),
                 qPrintable(driver.seen[1].warning));
        // The successful end of a connection does not clear the error; the dialog object keeps it
        // for its next showing.
        QCOMPARE(frm_commzor::instance().kept_error(), err);
    }

    void port_already_open_cancel_ends_the_program() {
        platform::SerialPort& port = modelzorp::MSComm1();
        port.set_comm_port(3);
        QCOMPARE(rs232::open_port(port, QStringLiteral("115200,n,8,1")), QString());
        vrk::test::ScriptedPrompter prompter;
        prompter.message_answers = {MsgAnswer::Cancel};
        DialogDriver driver(*sim_, press_continue);
        // Cancel goes straight to the end of the program: no dialog, and not one frame on the
        // line.
        QVERIFY_THROWS_EXCEPTION(tolz::ProgramEnded, modelzorp::connect_instrument());
        QCOMPARE(prompter.messages.size(), size_t(1));
        QVERIFY(driver.seen.empty());
        QCOMPARE(frames().size(), 0);
    }

    // Closing must be harmless with no connection, and again when repeated, since cleanup() calls
    // it after each test whatever that test did.
    void close_instrument_port_without_connection() {
        modelzorp::close_instrument_port();
        modelzorp::close_instrument_port();
        QVERIFY(!modelzorp::MSComm1().port_open());
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output is included below;
// without it the slots would have no meta-object code to be called through.
VRK_TEST_CLASS(TestConnect)
#include "tst_connect.moc"
