/*
 * Drives the real set-up dialog through loading, its modal run and closing, and checks the lists
 * it fills, the settings it stores and the state it leaves the serial port in. One simulator
 * thread serves the whole class; tests give its device path to COM numbers with point_port(),
 * which decides which ports can be opened. init() runs before each test function and data row and
 * resets the port map, command line, settings, shared port object and logs. A modal test has to
 * queue its clicks with when_shown() before it calls show_modal(), because that call comes back
 * only when the dialog is left.
 */
#include "tests/support/ports.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/end_program.h"
#include "common/layout.h"
#include "common/tolz_time.h"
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
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <memory>

using vrk::test::clear_port_map;
using vrk::test::point_port;

namespace {

// The fixed part of the warning. commzor_err() puts the caller's text and one line break in front
// of it, so an empty error gives a label that starts with a blank line.
const QString kChecklist = QStringLiteral("Verify the following:\r\n"
                                          "    A) The Model Zor+ has power,\r\n"
                                          "    B) The \"Baud Rate\", \"Parity,Bits\", \"ID\",\r\n"
                                          "       and \"Port\" match below");

// Keeps the row order, so comparing the result with a list also catches a wrong order, duplicates
// and surplus rows.
QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Gives an empty string when nothing is selected. The lists hold no empty row, so the two cases
// cannot be mixed up.
QString selected(const QListWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// Selects a row the way a user does, with a mouse click. When the text is missing, QVERIFY2
// records the failure and returns from this helper only; the caller runs on and can still press
// the button that ends the modal loop.
void click_entry(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    // The click position comes from visualItemRect(), which is relative to the viewport. A row far
    // down, such as "b" among the 52 IDs, could lie outside it unless it is scrolled into view
    // first.
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
}

// Runs `act` once the dialog is up in its modal loop (a minute at most).
void when_shown(QDialog* dialog, std::function<void()> act, int tries = 6000) {
    // The dialog is the context of the timer, so a pending shot is dropped if the dialog is
    // destroyed first. Each miss queues one new shot with one try less: 6000 tries at 10 ms give
    // the minute. After the last try nothing is queued and act never runs.
    QTimer::singleShot(10, dialog, [dialog, act, tries] {
        // Visible alone is not enough: the dialog must also be the active modal widget, so act
        // runs inside show_modal() and its click can end that loop.
        if (dialog->isVisible() && QApplication::activeModalWidget() == dialog)
            act();
        else if (tries > 0)
            when_shown(dialog, act, tries - 1);
    });
}

// Both edge helpers work in the units of the layout functions, not in pixels, so their results can
// be compared directly with the gap used in layout_in_twips().
double right_of(const QWidget* w) {
    return layout::left(w) + layout::width(w);
}
double bottom_of(const QWidget* w) {
    return layout::top(w) + layout::height(w);
}

} // namespace

class TestCommzor : public QObject {
    Q_OBJECT
private:
    // Exists from initTestCase() to cleanupTestCase(), so its line path stays the same for all
    // tests.
    std::unique_ptr<sim::SimulatorThread> sim_;
    // Filled by the trace sink and emptied in init(), so the OPEN and CLOS lines found in it
    // belong to the running test.
    QStringList trace_;

private slots:
    void initTestCase() {
        sim_ = std::make_unique<sim::SimulatorThread>();
        // A failure here makes Qt Test skip the test functions of the class, which would otherwise
        // fail one by one without a device.
        QVERIFY2(sim_->is_open(), qPrintable(sim_->error()));
        // The sink keeps a pointer to this object, so cleanupTestCase() has to replace it with an
        // empty one before the object goes away.
        tolz::set_trace_sink([this](const QString& text, bool) { trace_ << text; });
    }

    void cleanupTestCase() {
        tolz::set_trace_sink({});
        sim_.reset();
        platform::ports::set_device_source({});
    }

    // The order matters. The stored section is deleted before load_comm_settings(), so that szor
    // falls back to its defaults instead of reading what the previous test saved.
    void init() {
        clear_port_map();
        platform::app::set_command_line(QString());
        platform::settings::delete_section(QStringLiteral("MZorPlus"),
                                           QStringLiteral("Communications"));
        szor::load_comm_settings();
        // The port object is shared by the program, and a test that stopped halfway may have left
        // it open. It is closed before the trace is cleared, so that a line traced by the closing
        // does not count for the next test.
        if (modelzorp::MSComm1().port_open()) rs232::close_port(modelzorp::MSComm1());
        trace_.clear();
        // Lets bytes still on their way arrive before the log is cleared. Otherwise they could
        // turn up later and spoil a check such as received_count() being 0.
        sim_->simulator().wait_until_idle(1000);
        sim_->call([](sim::Simulator& s) { s.clear_log(); });
    }

    void warning_text_lists_the_checks() {
        frm_commzor f;
        f.commzor_err(QString());
        QCOMPARE(f.lb_warn->text(), QStringLiteral("\r\n") + kChecklist);
        const QString err = QStringLiteral("No reply from Zor+.\r\nCheck power, serial cables,\r\n"
                                           "   and Comm options on the Zor+");
        f.commzor_err(err);
        QCOMPARE(f.lb_warn->text(), err + QStringLiteral("\r\n") + kChecklist);
        // kept_error() returns the caller's text alone, without the checklist added for the label.
        QCOMPARE(f.kept_error(), err);
        // The kept text survives the Load steps.
        f.load();
        QCOMPARE(f.lb_warn->text(), err + QStringLiteral("\r\n") + kChecklist);
    }

    void form_and_controls() {
        frm_commzor f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Zor Communications Setup"));
        QCOMPARE(f.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(f.font().pointSizeF(), 9.75);
        QCOMPARE(f.lb_warn->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(f.lb_warn->font().pointSizeF(), 9.75);
        QVERIFY(f.lb_warn->frameShape() != QFrame::NoFrame);
        const Qt::WindowFlags flags = f.windowFlags();
        // None of the title bar's buttons may be there, nor the system menu: the dialog is to be
        // left through Abort or Continue, as closes_only_through_its_buttons() checks for close().
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowSystemMenuHint));
        QCOMPARE(f.btn_abort->text(), QStringLiteral("&Abort"));
        QCOMPARE(f.btn_continue->text(), QStringLiteral("&Continue"));
        QVERIFY(f.btn_continue->isDefault());
        // With this switch load() opens no port, so the test needs no mapped device.
        platform::app::set_command_line(QStringLiteral("-nocommportscan"));
        f.load();
        // Compares pointers, not texts: the widget found under the name with suffix i must be the
        // very one at index i of the array. Index 0 is baud rate, 1 parity and bits, 2 ID and 3
        // port, in the titles and in the lists.
        for (int i = 0; i < 4; ++i) {
            const QString n = QString::number(i);
            QCOMPARE(f.findChild<QLabel*>(QStringLiteral("lb_title_") + n), f.lb_title[size_t(i)]);
            QCOMPARE(f.findChild<QListWidget*>(QStringLiteral("ls_list_") + n),
                     f.ls_list[size_t(i)]);
        }
        QCOMPARE(f.lb_title[0]->text(), QStringLiteral("Baud Rate"));
        QCOMPARE(f.lb_title[1]->text(), QStringLiteral("Parity,bits"));
        QCOMPARE(f.lb_title[2]->text(), QStringLiteral("ID"));
        QCOMPARE(f.lb_title[3]->text(), QStringLiteral("Port"));
        QVERIFY(f.findChild<QLabel*>(QStringLiteral("lb_warn")));
        QVERIFY(f.findChild<QPushButton*>(QStringLiteral("btn_abort")));
        QVERIFY(f.findChild<QPushButton*>(QStringLiteral("btn_continue")));
    }

    void layout_in_twips() {
        platform::app::set_command_line(QStringLiteral("-nocommportscan"));
        frm_commzor f;
        f.load();
        // The gap between controls, in twips. All expected positions below are built from it.
        const double g = 60;
        QCOMPARE(layout::left(f.lb_warn), g);
        QCOMPARE(layout::top(f.lb_warn), g);
        QCOMPARE(layout::width(f.lb_warn), 5835.0);
        QCOMPARE(layout::height(f.lb_warn), 1815.0);
        // Outer width less inner width. Measuring it keeps the next check independent of the
        // platform's window frame.
        const double border = layout::width(&f) - layout::scale_width(&f);
        // The warning ends at 60 + 5835 = 5895; two more gaps give an inner width of 6015 twips.
        QCOMPARE(layout::width(&f), border + right_of(f.lb_warn) + 2 * g);
        // Four titles share the width left by five gaps. Without a border this is (6015 - 300) / 4
        // = 1428.75 twips, and the last title ends at 60 + 4 * 1428.75 + 3 * 60 = 5955, one gap
        // short of 6015.
        const double title_w = (layout::width(&f) - 5 * g) / 4;
        for (size_t i = 0; i < 4; ++i) {
            const QLabel* t = f.lb_title[i];
            const QListWidget* l = f.ls_list[i];
            QVERIFY(t->isVisibleTo(&f));
            QVERIFY(l->isVisibleTo(&f));
            QCOMPARE(layout::width(t), title_w);
            QCOMPARE(layout::height(t), layout::height(f.lb_title[0]));
            QCOMPARE(layout::width(l), layout::width(f.ls_list[0]));
            if (i == 0) {
                QCOMPARE(layout::top(t), bottom_of(f.lb_warn) + g);
                QCOMPARE(layout::left(t), layout::left(f.lb_warn));
            } else {
                // One gap to the right of the previous one (the kit floors
                // the offset to whole twips).
                QCOMPARE(layout::top(t), layout::top(f.lb_title[i - 1]));
                QVERIFY(std::abs(layout::left(t) - (right_of(f.lb_title[i - 1]) + g)) < 1);
            }
            // Positions that follow from other controls get a tolerance of one twip, because of
            // the flooring; sizes are compared without this allowance.
            QVERIFY(std::abs(layout::top(l) - (bottom_of(t) + g)) < 1);
            // All lists have one width, which need not be that of the titles, so the centres are
            // compared and not the left edges.
            const double centre_t = layout::left(t) + layout::width(t) / 2;
            const double centre_l = layout::left(l) + layout::width(l) / 2;
            QVERIFY(std::abs(centre_t - centre_l) <= 1);
        }
        // The titles fit between one gap at each side.
        QVERIFY(right_of(f.lb_title[3]) <= layout::scale_width(&f) - g + 1);
        const QListWidget* parity = f.ls_list[1];
        const QListWidget* ids = f.ls_list[2];
        // Abort sits below the parity list and to its left, Continue below the ID list and to its
        // right. Each keeps one gap to its list in both directions.
        QVERIFY(std::abs(layout::top(f.btn_abort) - (bottom_of(parity) + g)) < 1);
        QVERIFY(std::abs(right_of(f.btn_abort) - (layout::left(parity) - g)) <= 1);
        QVERIFY(std::abs(layout::top(f.btn_continue) - (bottom_of(ids) + g)) < 1);
        QVERIFY(std::abs(layout::left(f.btn_continue) - (right_of(ids) + g)) <= 1);
        QVERIFY(layout::left(f.btn_abort) >= g);
        QVERIFY(right_of(f.btn_continue) <= layout::scale_width(&f) - g);
        // The lower of the two buttons fixes the height, so the form still fits if the lists above
        // them differ in height.
        QCOMPARE(layout::scale_height(&f),
                 std::max(bottom_of(f.btn_abort), bottom_of(f.btn_continue)) + g);
    }

    // The columns ending in _sel hold the text expected to be selected; an empty one means that no
    // row is. The ID has no such column, because each ID used here is in the list and must be
    // selected itself.
    void lists_and_selections_data() {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("baud_sel");
        QTest::addColumn<QString>("parity_sel");
        QTest::addColumn<QString>("port_sel");
        QTest::newRow("defaults") << "38400"
                                  << "n,8"
                                  << "A" << 1 << "38400"
                                  << "n,8"
                                  << "1";
        // The lower-case "b" must select "b" and not "B", and 32 is the last port number in the
        // list.
        QTest::newRow("others") << "230400"
                                << "e,7"
                                << "b" << 32 << "230400"
                                << "e,7"
                                << "32";
        // The setters take both values, but the rates end at 230400 and the ports at 32. The lists
        // then stay without a selection instead of falling back to a neighbour.
        QTest::newRow("unlisted baud and port") << "256000"
                                                << "o,8"
                                                << "z" << 33 << ""
                                                << "o,8"
                                                << "";
        // The setter keeps the text with its plus sign. Rows are matched by text and not by
        // number, so "9600" is not selected.
        QTest::newRow("baud as typed") << "+9600"
                                       << "n,8"
                                       << "Z" << 2 << ""
                                       << "n,8"
                                       << "2";
    }
    void lists_and_selections() {
        QFETCH(QString, baud);
        QFETCH(QString, parity);
        QFETCH(QString, id);
        QFETCH(int, port);
        QFETCH(QString, baud_sel);
        QFETCH(QString, parity_sel);
        QFETCH(QString, port_sel);
        QVERIFY(szor::set_comm_baud(baud));
        QVERIFY(szor::set_comm_parity_bits(parity));
        QVERIFY(szor::set_comm_id(id));
        QVERIFY(szor::set_comm_port(Integer(port)));
        // Without the scan every port number is listed, so ports 32 and 2 can be selected although
        // no device is mapped to them.
        platform::app::set_command_line(QStringLiteral("-nocommportscan"));
        frm_commzor f;
        f.load();
        QCOMPARE(entries(f.ls_list[0]), QStringList({"1200", "2400", "4800", "9600", "19200",
                                                     "38400", "57600", "115200", "230400"}));
        QCOMPARE(entries(f.ls_list[1]), QStringList({"n,8", "o,8", "e,8", "o,7", "e,7"}));
        // Upper case comes first, then lower case: 52 rows, with "a" at row 26.
        QStringList letters;
        for (char c = 'A'; c <= 'Z'; ++c)
            letters << QString(QChar(c));
        for (char c = 'a'; c <= 'z'; ++c)
            letters << QString(QChar(c));
        QCOMPARE(entries(f.ls_list[2]), letters);
        QCOMPARE(selected(f.ls_list[0]), baud_sel);
        QCOMPARE(selected(f.ls_list[1]), parity_sel);
        QCOMPARE(selected(f.ls_list[2]), id);
        QCOMPARE(selected(f.ls_list[3]), port_sel);
        for (const QListWidget* l : f.ls_list)
            QCOMPARE(l->selectionMode(), QAbstractItemView::SingleSelection);
    }

    void probe_lists_ports_that_open() {
        // Three numbers are mapped but only COM3 leads to a serial device. COM7 names a path that
        // does not exist. The probe must drop the other two without an error reaching the test.
        point_port(3, sim_->line_path());
        point_port(7, vrk::test::work_dir() + QStringLiteral("/no-such-tty"));
        point_port(12, vrk::test::work_dir()); // a folder, not a serial device
        QVERIFY(szor::set_comm_baud(QStringLiteral("115200")));
        QVERIFY(szor::set_comm_port(3));
        platform::SerialPort& port = modelzorp::MSComm1();
        // Both lines are switched off beforehand, so that finding them on afterwards shows that
        // load() did it.
        port.set_dtr_enable(false);
        port.set_rts_enable(false);
        frm_commzor f;
        f.load();
        QCOMPARE(entries(f.ls_list[3]), QStringList({"3"}));
        QCOMPARE(selected(f.ls_list[3]), QStringLiteral("3"));
        QCOMPARE(f.ls_list[3]->item(0)->toolTip(), sim_->line_path());
        // The traced settings are the baud rate set above, the default parity and bits "n,8", and
        // one stop bit: "115200,n,8,1".
        QVERIFY(trace_.contains(QStringLiteral("OPEN COM3 115200,n,8,1")));
        QVERIFY(trace_.contains(QStringLiteral("CLOS COM3 115200,n,8,1")));
        // A port that fails to open leaves no OPEN line, so three mapped ports give one.
        QCOMPARE(trace_.filter(QStringLiteral("OPEN ")).size(), 1);
        // Left closed, with DTR and RTS enabled, and nothing sent.
        QVERIFY(!port.port_open());
        QVERIFY(port.dtr_enable());
        QVERIFY(port.rts_enable());
        QCOMPARE(sim_->simulator().received_count(), 0);
    }

    void probe_closes_a_port_left_open() {
        // Both numbers lead to the same device, so COM3 can be opened only if the probe copes with
        // the port already held as COM4.
        point_port(3, sim_->line_path());
        point_port(4, sim_->line_path());
        platform::SerialPort& port = modelzorp::MSComm1();
        port.set_comm_port(4);
        // open_port() reports success with an empty string.
        QCOMPARE(rs232::open_port(port, QStringLiteral("115200,n,8,1")), QString());
        frm_commzor f;
        f.load();
        // COM4 must be listed although it was in use when load() began, and the port ends up
        // closed rather than open as before.
        QCOMPARE(entries(f.ls_list[3]), QStringList({"3", "4"}));
        QVERIFY(!port.port_open());
    }

    // The switch is found anywhere in the command line, and text directly after it, such as
    // "=yes", does not matter.
    void no_port_scan_lists_every_number_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("alone") << "-nocommportscan";
        QTest::newRow("among others") << "/x -demo -nocommportscan=yes";
    }
    void no_port_scan_lists_every_number() {
        QFETCH(QString, line);
        platform::app::set_command_line(line);
        // COM3 could be opened, so the missing OPEN and CLOS lines at the end show that the scan
        // was left out, not that it found nothing.
        point_port(3, sim_->line_path());
        point_port(5, QStringLiteral("/dev/zorp-test-5"));
        frm_commzor f;
        f.load();
        QStringList all;
        for (int n = 1; n <= 32; ++n)
            all << QString::number(n);
        QCOMPARE(entries(f.ls_list[3]), all);
        // Rows count from 0 and ports from 1, so row 4 is port 5. A number without a mapped device
        // gets an empty tooltip.
        QCOMPARE(f.ls_list[3]->item(4)->toolTip(), QStringLiteral("/dev/zorp-test-5"));
        QCOMPARE(f.ls_list[3]->item(0)->toolTip(), QString());
        QVERIFY(trace_.filter(QStringLiteral("OPEN ")).isEmpty());
        QVERIFY(trace_.filter(QStringLiteral("CLOS ")).isEmpty());
    }

    void no_port_scan_is_case_sensitive() {
        // In this spelling the switch is not recognised: the scan runs and lists the one port that
        // opens, not all 32.
        platform::app::set_command_line(QStringLiteral("-NoCommPortScan"));
        point_port(3, sim_->line_path());
        frm_commzor f;
        f.load();
        QCOMPARE(entries(f.ls_list[3]), QStringList({"3"}));
    }

    void continue_stores_the_selection() {
        point_port(3, sim_->line_path());
        point_port(9, sim_->line_path());
        QVERIFY(szor::set_comm_port(3));
        frm_commzor f;
        // Collected inside the modal loop and compared after it. A failing QCOMPARE inside the
        // lambda would return before the click on Continue, and the dialog would stay up.
        QStringList ports;
        when_shown(&f, [&] {
            ports = entries(f.ls_list[3]);
            click_entry(f.ls_list[0], QStringLiteral("57600"));
            click_entry(f.ls_list[1], QStringLiteral("o,7"));
            click_entry(f.ls_list[2], QStringLiteral("b"));
            click_entry(f.ls_list[3], QStringLiteral("9"));
            QTest::mouseClick(f.btn_continue, Qt::LeftButton);
        });
        f.show_modal();
        QCOMPARE(ports, QStringList({"3", "9"}));
        QVERIFY(!f.isVisible());
        // The fallback text tells a key that was never written from one stored with an empty
        // value.
        const auto stored = [](const char* key) {
            return platform::settings::get(QStringLiteral("MZorPlus"),
                                           QStringLiteral("Communications"),
                                           QString::fromLatin1(key))
                .value_or(QStringLiteral("<none>"));
        };
        QCOMPARE(stored("Port Number"), QStringLiteral("9"));
        QCOMPARE(stored("Baud"), QStringLiteral("57600"));
        QCOMPARE(stored("Parity-Bits"), QStringLiteral("o,7"));
        QCOMPARE(stored("ID"), QStringLiteral("b"));
        // The running program must use the new values at once, without load_comm_settings() being
        // called again.
        QCOMPARE(szor::comm_port(), Integer(9));
        QCOMPARE(szor::comm_id(), QStringLiteral("b"));
    }

    void continue_without_selection_keeps_settings() {
        // The stored port cannot be opened and the stored baud rate is not
        // listed: neither list has a selection, so both stay.
        QVERIFY(szor::set_comm_port(6));
        QVERIFY(szor::set_comm_baud(QStringLiteral("256000")));
        frm_commzor f;
        // The start texts differ from the empty string expected below, so a variable that was
        // never filled cannot pass as a list without a selection.
        QString port_sel = "<not shown>", baud_sel = "<not shown>";
        when_shown(&f, [&] {
            port_sel = selected(f.ls_list[3]);
            baud_sel = selected(f.ls_list[0]);
            // Return goes to the default button, so this run leaves the dialog through Continue
            // without a mouse click.
            QTest::keyClick(&f, Qt::Key_Return);
        });
        f.show_modal();
        QCOMPARE(port_sel, QString());
        QCOMPARE(baud_sel, QString());
        QCOMPARE(szor::comm_port(), Integer(6));
        QCOMPARE(szor::comm_baud(), QStringLiteral("256000"));
        QCOMPARE(platform::settings::get(QStringLiteral("MZorPlus"),
                                         QStringLiteral("Communications"), QStringLiteral("Baud")),
                 std::optional<QString>(QStringLiteral("256000")));
    }

    void abort_ends_the_program_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("button") << false;
        QTest::newRow("Esc") << true;
    }
    // Both rows take the same path: Esc must act like a click on Abort.
    void abort_ends_the_program() {
        QFETCH(bool, escape);
        QVERIFY(szor::set_comm_id(QStringLiteral("C")));
        frm_commzor f;
        when_shown(&f, [&] {
            // Picks an ID other than the stored "C", so an Abort that saved the selection would
            // show up as "D".
            click_entry(f.ls_list[2], QStringLiteral("D"));
            if (escape)
                QTest::keyClick(&f, Qt::Key_Escape);
            else
                QTest::mouseClick(f.btn_abort, Qt::LeftButton);
        });
        // Abort leaves show_modal() by an exception and not by a return, so code after the call in
        // a caller does not run. The dialog must be hidden by then.
        QVERIFY_THROWS_EXCEPTION(tolz::ProgramEnded, f.show_modal());
        QVERIFY(!f.isVisible());
        // Nothing was stored.
        QCOMPARE(szor::comm_id(), QStringLiteral("C"));
    }

    void closes_only_through_its_buttons() {
        platform::app::set_command_line(QStringLiteral("-nocommportscan"));
        frm_commzor f;
        bool still_up = false;
        when_shown(&f, [&] {
            // close() has to be refused while the dialog is up. The result is kept for after the
            // loop, and Continue then ends the loop in any case.
            f.close();
            still_up = f.isVisible();
            QTest::mouseClick(f.btn_continue, Qt::LeftButton);
        });
        f.show_modal();
        QVERIFY(still_up);
    }

    void load_runs_at_every_show() {
        point_port(3, sim_->line_path());
        QVERIFY(szor::set_comm_baud(QStringLiteral("9600")));
        frm_commzor f;
        QStringList ports;
        QString baud;
        // Queued twice. when_shown() takes a copy each time, but the captured references still
        // lead to the same two variables, so the second run overwrites the first results.
        auto look_and_continue = [&] {
            ports = entries(f.ls_list[3]);
            baud = selected(f.ls_list[0]);
            QTest::mouseClick(f.btn_continue, Qt::LeftButton);
        };
        when_shown(&f, look_and_continue);
        f.show_modal();
        QCOMPARE(ports, QStringList({"3"}));
        QCOMPARE(baud, QStringLiteral("9600"));

        // Changed while it was unloaded: the next show lists what is true now.
        QVERIFY(szor::set_comm_baud(QStringLiteral("19200")));
        point_port(5, sim_->line_path());
        f.hide();
        // The new text is set while the dialog is hidden and must survive the load that the next
        // show brings.
        f.commzor_err(QStringLiteral("second"));
        when_shown(&f, look_and_continue);
        f.show_modal();
        QCOMPARE(ports, QStringList({"3", "5"}));
        QCOMPARE(baud, QStringLiteral("19200"));
        QVERIFY(f.lb_warn->text().startsWith(QStringLiteral("second\r\n")));
    }

    void render_to_png() {
        point_port(1, sim_->line_path());
        point_port(2, sim_->line_path());
        point_port(4, sim_->line_path());
        point_port(11, sim_->line_path());
        QVERIFY(szor::set_comm_port(4));
        QVERIFY(szor::set_comm_id(QStringLiteral("B")));
        frm_commzor f;
        // Three lines of error text and the four of the checklist make seven, which the size
        // checks at the end need to fit into the label.
        f.commzor_err(QStringLiteral("Bad Version String:Model 1200  v1.32\r\n"
                                     "   A Zor and not a Zor+?\r\n"
                                     "   This software only works with Zor+ displays"));
        // Shown without a modal loop, so the test itself can go on and grab the window.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTest::qWait(50);
        const QString path = vrk::test::output_dir() + QStringLiteral("/frm_commzor.png");
        QVERIFY(f.grab().save(path));
        qInfo("set-up dialog rendered to %s", qPrintable(path));
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // Under a real X server, also what the server shows.
            const QString screen = vrk::test::output_dir() + QStringLiteral("/frm_commzor_x11.png");
            // A margin of 20 pixels on each side brings the window frame into the picture, which
            // grab() leaves out.
            QVERIFY(QGuiApplication::primaryScreen()
                        ->grabWindow(0, f.frameGeometry().x() - 20, f.frameGeometry().y() - 20,
                                     f.frameGeometry().width() + 40,
                                     f.frameGeometry().height() + 40)
                        .save(screen));
            qInfo("screen grabbed to %s", qPrintable(screen));
        }
        // Every line of the warning fits the label without wrapping.
        const QFontMetrics fm(f.lb_warn->font());
        const QStringList lines = f.lb_warn->text().split(QStringLiteral("\r\n"));
        for (const QString& line : lines)
            QVERIFY2(fm.horizontalAdvance(line) <= f.lb_warn->contentsRect().width(),
                     qPrintable(line));
        // The width check above covers each line by itself; this one covers the height of all
        // lines together.
        QVERIFY(fm.lineSpacing() * lines.size() <= f.lb_warn->contentsRect().height());
        for (const QLabel* t : f.lb_title)
            QVERIFY(QFontMetrics(t->font()).horizontalAdvance(t->text()) <= t->width());
        QVERIFY(f.btn_continue->sizeHint().width() <= f.btn_continue->width());
        f.hide();
    }
};

// The class is declared in a .cpp file, so its generated .moc has to be included after it; without
// that the Q_OBJECT code would be missing when linking.
VRK_TEST_CLASS(TestCommzor)
#include "tst_commzor.moc"
