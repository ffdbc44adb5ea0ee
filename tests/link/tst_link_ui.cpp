// The link's screen in a windowed program: a silent instrument marks the
// active window's title, which comes back when the exchange ends.
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "link/rs232.h"
#include "platform/serial_port.h"
#include "sim/simulator_thread.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

using sim::Fault;

class TestLinkUi : public QObject {
    Q_OBJECT
private slots:
    void a_silent_instrument_marks_the_active_window() {
        sim::SimulatorThread sim;
        sim.call([](sim::Simulator& s) { s.set_link_path(QDir::currentPath() + "/com1"); });
        // The port finds its device through VRK_COM1, so the variable must hold the very path the
        // simulator was given, and must be set before open_port.
        qputenv("VRK_COM1", (QDir::currentPath() + "/com1").toLocal8Bit());
        platform::SerialPort port;
        port.set_comm_port(1);
        rs232::attach_port(&port, "A");
        QCOMPARE(rs232::open_port(port, "115200,n,8,1"), QString());
        QWidget window;
        window.setWindowTitle("Main   ");
        window.show();
        QApplication::setActiveWindow(&window);
        sim.call([](sim::Simulator& s) { s.add_fault(Fault::silence("VR", 3)); });

        // The title has to be read inside gmb, while the question is up: once transact returns it
        // has been put back.
        struct Watch : vrk::test::ScriptedPrompter {
            QWidget* w = nullptr;
            QString seen;
            std::optional<int> gmb(const platform::GmbRequest& r) override {
                seen = w->windowTitle();
                return ScriptedPrompter::gmb(r);
            }
        } p;
        p.w = &window;
        // Answer 1 is Retry. The three silences are used up by then, so the fourth send gets the
        // version.
        p.gmb_answers.push_back(1);
        QCOMPARE(rs232::transact("VR", -149), QString("Model 1200+ v1.32"));
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.seen, QString("No replie to \"VR\"  Recieved \"\""));
        // The title was set with three trailing blanks and comes back without them.
        QCOMPARE(window.windowTitle(), QString("Main"));
        rs232::close_port(port);
        // The link was handed the address of a local port, so it is detached before that port goes
        // out of scope.
        rs232::attach_port(nullptr, "");
    }
};

VRK_TEST_CLASS(TestLinkUi)
#include "tst_link_ui.moc"
