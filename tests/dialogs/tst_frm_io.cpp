// The input actions and output events dialog against the simulator: the rows
// each module has, what a click sends, and that nothing else is written.
#include "tests/dialogs/dialog_test.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/layout.h"
#include "dialogs/frm_io.h"
#include "dialogs/register_dialogs.h"
#include "platform/twips.h"
#include "sim/simulator.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <memory>

using vrk::test::Channel;
using vrk::test::press_and_release;
using vrk::test::save_picture;
using vrk::test::ScriptedPrompter;
using vrk::test::TestServices;

namespace {

// The back colour of a set button. A clear button has no colour of its own, so back_color gives
// nullopt for it rather than some other value.
constexpr Long kRed = platform::twips::rgb(255, 0, 0);

// The visible buttons in the window's tab order, from `first` on.
QStringList tab_order_from(QWidget* first, int count) {
    QStringList names;
    QWidget* w = first;
    for (int guard = 0; names.size() < count && guard < 2000; ++guard) {
        if (w->isVisibleTo(w->window()) && (w->focusPolicy() & Qt::TabFocus))
            names << w->objectName();
        w = w->nextInFocusChain();
    }
    return names;
}

} // namespace

// init and cleanup run around each test and each data row. The prompter made in init catches
// prompts a test did not plan for, and cleanup checks it. A test that expects prompts makes its
// own, which then receives them instead.
class TestFrmIo : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // The lock outlives a test: the locked test turns it on and does not turn it off, so each
        // test starts by clearing it.
        vrk::test::set_menus_locked(false);
        vrk::test::set_tech_mode(QStringLiteral("none"));
        unexpected_ = std::make_unique<ScriptedPrompter>();
    }
    void cleanup() {
        VERIFY_PROMPTER_DONE(*unexpected_);
        unexpected_.reset();
    }

    // Qt Test calls this first and then runs rows_by_module_type once per row. The values follow
    // the order of addColumn, and their types must match those in QFETCH exactly, hence the
    // explicit QByteArray.
    void rows_by_module_type_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("title");
        QTest::newRow("strain gage") << 1 << QByteArray("DCSB") << 10 << "Apply -CAL"
                                     << "Logic I/O CH1: DC Strain Gage Amplifier (Model DCSB)";
        QTest::newRow("frequency") << 2 << QByteArray("CTUA") << 10 << "Apply -CAL"
                                   << "Logic I/O CH2: Frequency Input Module (Model CTUA)";
        QTest::newRow("calculation") << 3 << QByteArray("CALC") << 8 << "Do Max/Mins"
                                     << "Logic I/O CH3: Calculation";
        QTest::newRow("counter") << 1 << QByteArray("UDCA") << 11 << "Reset Counter"
                                 << "Logic I/O CH1: Up/Down Counter Module (Model UDCA)";
    }
    void rows_by_module_type() {
        QFETCH(int, channel);
        QFETCH(QByteArray, type);
        QFETCH(int, rows);
        QFETCH(QString, last);
        QFETCH(QString, title);
        Channel ch(static_cast<Integer>(channel), {}, type);
        frm_io d;
        QCOMPARE(d.windowTitle(), title);
        QCOMPARE(d.input_action_rows(), rows);
        // Only the rows the module has are read, input actions first.
        QByteArrayList reads;
        const QByteArray n = QByteArray::number(channel);
        for (int r = 0; r < rows; ++r)
            reads << "IA" + n + char('A' + r);
        for (int r = 0; r < 10; ++r)
            reads << "OE" + n + char('A' + r);
        QCOMPARE(ch.link.commands(), reads);

        // All 11 action rows and 10 event rows are made; those beyond are hidden.
        QCOMPARE(d.ia->rows(), 11);
        // 11 rows of 16 columns make 176 action buttons, and 10 rows of 12 make 120 event buttons.
        // The count does not depend on the module.
        QCOMPARE(d.ia->buttons.size(), size_t(176));
        QCOMPARE(d.oe->buttons.size(), size_t(120));
        QCOMPARE(d.ia->labels[rows - 1]->text(), last);
        // The dialog has not been shown, so isVisible would be false for all of them. isVisibleTo
        // tells whether a button would appear along with the dialog.
        for (int r = 0; r < 11; ++r) {
            QCOMPARE(d.ia->labels[r]->isVisibleTo(&d), r < rows);
            QCOMPARE(d.ia->button(r, 15)->isVisibleTo(&d), r < rows);
        }
        // The number in a name is row * columns + column: 10 * 16 + 15 = 175 and 9 * 12 + 11 =
        // 119. Hidden rows keep their numbers, so the names are the same for each module.
        QCOMPARE(d.findChild<QPushButton*>("btn_ia_175"), d.ia->button(10, 15));
        QCOMPARE(d.findChild<QPushButton*>("btn_oe_119"), d.oe->button(9, 11));
        QCOMPARE(d.oe->labels[9]->text(), QString("Not At Min"));
        QCOMPARE(d.oe->labels[4]->text(), QString("Low Limit"));
        // The column numbers stand right under the last shown row.
        const QPushButton* bottom = d.ia->button(rows - 1, 0);
        QCOMPARE(layout::top(d.ia->numbers[0]), layout::top(bottom) + layout::height(bottom));
        // The numbers restart in each group of columns. The last action column is logic input 4
        // and the last event column is matrix bit 6; events have no logic input group, so no third
        // heading either.
        QCOMPARE(d.ia->numbers[15]->text(), QString("4"));
        QCOMPARE(d.findChild<QLabel*>("lb_ia_top_2")->text(), QString("Logic Inputs"));
        QCOMPARE(d.findChild<QLabel*>("lb_oe_line_number_11")->text(), QString("6"));
        QVERIFY(!d.findChild<QLabel*>("lb_oe_top_2"));
        d.btn_exit->click();
        QVERIFY(d.closed());
    }

    void a_click_sends_the_whole_row() {
        Channel ch(2, {{"IA2C", "0001"}, {"IA2A", "5000"}, {"OE2B", "0041"}});
        frm_io d;
        // Column 1 is bit 0, so a caption string reads from the lowest bit up. 5000 hex is bits 12
        // and 14, which puts the marks at positions 12 and 14; 0041 is bits 0 and 6.
        QCOMPARE(d.ia->captions(0), QString("------------1-1-"));
        QCOMPARE(d.ia->captions(2), QString("1---------------"));
        QCOMPARE(d.oe->captions(1), QString("1-----1-----"));
        QCOMPARE(layout::back_color(d.ia->button(2, 0)), std::optional<Long>(kRed));
        QCOMPARE(layout::back_color(d.ia->button(2, 1)), std::nullopt);

        // Columns 1 and 2 of row C on channel 2.
        ch.link.clear_log();
        // Button 33 is 2 * 16 + 1, row C and the second column. It adds bit 1 to the stored 0001,
        // so the row goes out as 0003.
        QTest::mouseClick(d.findChild<QPushButton*>("btn_ia_33"), Qt::LeftButton);
        QCOMPARE(d.ia->button(2, 1)->text(), QString("1"));
        QCOMPARE(ch.link.commands(), QByteArrayList{"IA2C0003"});
        QCOMPARE(ch.value("IA2C"), QByteArray("0003"));
        // Clearing the row's last set buttons sends the cleared row.
        d.ia->button(2, 0)->click();
        d.ia->button(2, 1)->click();
        QCOMPARE(d.ia->button(2, 1)->text(), QString("-"));
        QCOMPARE(layout::back_color(d.ia->button(2, 1)), std::nullopt);
        // An output event: matrix bit 6 is column 12, bit 11.
        d.oe->button(1, 11)->click();
        // The log has run on since the mouse click, so that first command is in the list too. Bit
        // 11 is 0800, which makes 0041 into 0841.
        QCOMPARE(ch.link.commands(),
                 (QByteArrayList{"IA2C0003", "IA2C0002", "IA2C0000", "OE2B0841"}));
        QCOMPARE(ch.value("IA2C"), QByteArray("0000"));
        QCOMPARE(ch.value("OE2B"), QByteArray("0841"));
        // Exit only closes.
        ch.link.clear_log();
        d.btn_exit->click();
        QVERIFY(d.closed());
        QCOMPARE(ch.link.commands(), QByteArrayList());
    }

    void bits_without_a_column_go_with_the_next_click() {
        // Logic input 4 of a counter's Reset Counter row.
        {
            Channel ch(1, {}, "UDCA");
            frm_io d;
            ch.link.clear_log();
            // Row 10 is the letter K, which only the counter has among the modules tested here.
            // Column 16 is bit 15, so an empty row becomes 8000.
            d.ia->button(10, 15)->click();
            QCOMPARE(ch.link.commands(), QByteArrayList{"IA1K8000"});
        }
        // Event bits 12-15 and action bits from 16 up are shown nowhere and
        // dropped by a click in their row; other rows keep theirs.
        Channel ch(1, {{"OE1B", "F801"}, {"OE1C", "F000"}, {"IA1D", "18001"}});
        frm_io d;
        QCOMPARE(d.oe->captions(1), QString("1----------1"));
        QCOMPARE(d.oe->captions(2), QString(12, u'-'));
        QCOMPARE(d.ia->captions(3), QString("1--------------1"));
        ch.link.clear_log();
        d.oe->button(1, 1)->click();
        d.ia->button(3, 1)->click();
        // A click builds the word from the row's buttons alone. F801 shows bits 0 and 11, so
        // adding bit 1 gives 0803; 18001 shows bits 0 and 15 and gives 8003. Row C of the events
        // had no click and keeps its F000.
        QCOMPARE(ch.link.commands(), (QByteArrayList{"OE1B0803", "IA1D8003"}));
        QCOMPARE(ch.value("OE1C"), QByteArray("F000"));
        d.btn_exit->click();
    }

    void a_row_whose_read_was_skipped_is_disabled_and_never_written() {
        // Row C of the actions and row D of the events answer garbage; the
        // user skips both reads. What the instrument holds there must stay.
        Channel ch(1, {{"IA1A", "0001"}, {"IA1C", "0005"}, {"IA1D", "0000"}, {"OE1D", "0041"}});
        ch.link.with_sim([](sim::Simulator& s) {
            s.add_fault(sim::Fault::garble("IA1C", "XYZ"));
            s.add_fault(sim::Fault::garble("OE1D", "12345678Z"));
        });
        ScriptedPrompter p;
        // The answers must be in place before the dialog exists, because the reads and their
        // prompts happen in its constructor.
        p.gmb_answers = {2, 2}; // Skip, twice
        frm_io d;
        QCOMPARE(p.gmbs.size(), size_t(2));
        QVERIFY2(p.gmbs[0].prompt.contains("IA1C") && p.gmbs[0].prompt.contains("hex-long32"),
                 qPrintable(p.gmbs[0].prompt));
        QVERIFY2(p.gmbs[1].prompt.contains("OE1D"), qPrintable(p.gmbs[1].prompt));
        VERIFY_PROMPTER_DONE(p);
        // Dashes here do not mean 0: the instrument still holds 0005 and 0041. A click sends the
        // whole row as shown, so an enabled button would overwrite those bits with a word made
        // from blanks. That is why the whole row is disabled.
        QCOMPARE(d.ia->captions(2), QString(16, u'-'));
        QCOMPARE(d.oe->captions(3), QString(12, u'-'));
        for (int c = 0; c < 16; ++c)
            QVERIFY(!d.ia->button(2, c)->isEnabled());
        for (int c = 0; c < 12; ++c)
            QVERIFY(!d.oe->button(3, c)->isEnabled());
        // The rows on either side stay enabled, so one failed read must not shut off the rest of
        // its grid.
        QVERIFY(d.ia->button(1, 0)->isEnabled() && d.ia->button(3, 0)->isEnabled());
        QVERIFY(d.oe->button(2, 11)->isEnabled() && d.oe->button(4, 0)->isEnabled());

        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.activateWindow();
        // The Tab and focus checks below need an active window, as QApplication::focusWidget gives
        // nothing useful without one.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        save_picture(&d, QStringLiteral("frm_io_skipped_rows.png"));
        ch.link.clear_log();
        // Mouse on the skipped rows: nothing changes, nothing is sent.
        press_and_release(d.ia->button(2, 0));
        press_and_release(d.oe->button(3, 5));
        QCOMPARE(d.ia->captions(2), QString(16, u'-'));
        QCOMPARE(d.oe->captions(3), QString(12, u'-'));
        QCOMPARE(ch.link.commands(), QByteArrayList());
        // The keyboard walks past them: Tab from the end of row B lands on
        // row D, whose Space sends row D only.
        d.ia->button(1, 15)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d.ia->button(1, 15), Qt::Key_Tab);
        // Button (1, 15) is the end of row B. All 16 buttons of row C are disabled, so the next
        // stop is the first button of row D.
        QCOMPARE(QApplication::focusWidget(), d.ia->button(3, 0));
        QTest::keyClick(d.ia->button(3, 0), Qt::Key_Space);
        // The rows that were read still take clicks.
        press_and_release(d.ia->button(0, 1));
        // Row D held 0000 and gets bit 0; row A held 0001 and gets bit 1. Nothing for IA1C or OE1D
        // may be among them.
        QCOMPARE(ch.link.commands(), (QByteArrayList{"IA1D0001", "IA1A0003"}));
        ch.link.clear_log();
        d.btn_exit->click();
        QVERIFY(d.closed());
        QCOMPARE(ch.link.commands(), QByteArrayList());
        // Read from the simulator itself, not from the dialog, to show that the two skipped rows
        // still hold what they held before.
        QCOMPARE(ch.value("IA1C"), QByteArray("0005"));
        QCOMPARE(ch.value("OE1D"), QByteArray("0041"));
    }

    void locked_grids_are_disabled() {
        vrk::test::set_menus_locked(true);
        Channel ch(1, {{"IA1A", "0001"}});
        TestServices services;
        frm_io d;
        for (QPushButton* b : d.ia->buttons)
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        for (QPushButton* b : d.oe->buttons)
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // Locking stops input only: the stored 0001 is still shown as a mark in the first column.
        QCOMPARE(d.ia->button(0, 0)->text(), QString("1"));
        QVERIFY(d.btn_next->isEnabled() && d.btn_exit->isEnabled());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        save_picture(&d, QStringLiteral("frm_io_locked.png"));
        ch.link.clear_log();
        // On an enabled button this click would show "1" and send IA1A0003. Here the caption must
        // stay "-", and the log checked at the end must stay empty.
        QTest::mouseClick(d.ia->button(0, 1), Qt::LeftButton);
        QCOMPARE(d.ia->button(0, 1)->text(), QString("-"));
        d.btn_next->click();
        QVERIFY(d.closed());
        QCOMPARE(services.tunnel_flags, 1);
        QCOMPARE(ch.link.commands(), QByteArrayList());
    }

    void tab_order_runs_row_by_row() {
        Channel ch(3);
        frm_io d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Calculation: 8 action rows of 16, then the 10 event rows of 12.
        const QStringList order = tab_order_from(d.ia->button(0, 0), 128 + 120 + 2);
        QCOMPARE(order.value(0), QString("btn_ia_0"));
        QCOMPARE(order.value(16), QString("btn_ia_16"));
        QCOMPARE(order.value(127), QString("btn_ia_127"));
        QCOMPARE(order.value(128), QString("btn_oe_0"));
        QCOMPARE(order.value(129), QString("btn_oe_1"));
        QCOMPARE(order.value(247), QString("btn_oe_119"));
        QCOMPARE(order.value(248), QString("btn_next"));
        QCOMPARE(order.value(249), QString("btn_exit"));
        // Space on the focused button clicks it.
        d.activateWindow();
        d.oe->button(0, 0)->setFocus(Qt::TabFocusReason);
        ch.link.clear_log();
        QTest::keyClick(d.oe->button(0, 0), Qt::Key_Space);
        QCOMPARE(ch.link.commands(), QByteArrayList{"OE3A0001"});
        d.btn_exit->click();
    }

    void opened_from_the_main_window_table() {
        // The counter is used because it shows all 11 action rows, the tallest layout for the
        // picture and the overlap check. The words put marks in several groups; 0FFF fills all 12
        // event columns of its row.
        Channel ch(1, {{"IA1A", "1041"}, {"IA1B", "8000"}, {"OE1A", "0FFF"}, {"OE1D", "0820"}},
                   "UDCA");
        TestServices services;
        // The table has to be filled before has_dialog and open_from_table can find an entry for
        // this dialog.
        dialogs::register_dialogs();
        QVERIFY(mainwin::has_dialog(mainwin::Dialog::Io));
        QVERIFY(vrk::test::open_from_table<frm_io>(mainwin::Dialog::Io, [&](frm_io& d) {
            save_picture(&d, QStringLiteral("frm_io.png"));
            const QString fault = vrk::test::layout_fault(
                d, {d.fr_input_actions, d.fr_output_events, d.btn_next, d.btn_exit});
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            d.btn_next->click();
        }));
        QCOMPARE(services.tunnel_flags, 1);
        // The table lives outside this test object, so the entry is given an empty opener before
        // leaving.
        mainwin::set_dialog_opener(mainwin::Dialog::Io, {});
    }

private:
    // Held by pointer so that init can make a fresh prompter and cleanup can destroy it for each
    // test, instead of one lasting as long as the class object.
    std::unique_ptr<ScriptedPrompter> unexpected_;
};

VRK_TEST_CLASS(TestFrmIo)
#include "tst_frm_io.moc"
