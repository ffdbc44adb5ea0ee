// The patterns dialog against the simulator: what it shows of the 32 words,
// the button cycles, and exactly what Exit writes.
#include "tests/dialogs/dialog_test.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/layout.h"
#include "dialogs/frm_patt.h"
#include "dialogs/register_dialogs.h"
#include "platform/twips.h"
#include "sim/simulator.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <memory>

using vrk::test::Channel;
using vrk::test::save_picture;
using vrk::test::ScriptedPrompter;
using vrk::test::TestServices;

namespace {

// A definition button showing "1" is red and one showing "0" is green; "-" has no colour of its
// own, which back_color reports as std::nullopt.
constexpr Long kRed = platform::twips::rgb(255, 0, 0);
constexpr Long kGreen = platform::twips::rgb(0, 255, 0);

// A letter's index places its word: four words in a row belong to one pattern, in the order value,
// care, OUT, Not OUT. Index 30, "_", is 4*7+2 and so pattern 8's OUT word. The characters follow
// ASCII from "A" (65) to "`" (96), which makes 32; the doubled backslash is one character.
const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`");

// The queries of a load: "SS", then the words in index order.
QByteArrayList load_reads() {
    QByteArrayList reads{"SS"};
    for (QChar c : kLetters)
        reads << "SP" + QByteArray(1, char(c.unicode()));
    return reads;
}

} // namespace

// Runs frm_patt against a simulated channel and compares both what the grids show and what goes
// over the link. A test sets up the Channel first, because the dialog's constructor already reads
// "SS" and the 32 words. Clicks then change only the grids, and Exit writes the words that differ
// from what was read. Clearing the link's log after the load leaves just the commands a test wants
// to compare. A prompter made before each test and checked after it catches questions nobody
// expected.
class TestFrmPatt : public QObject {
    Q_OBJECT
private slots:
    // The menu lock outlives a test, and the locked test leaves it on, so it is taken off here
    // before each one.
    void init() {
        vrk::test::set_menus_locked(false);
        // Has no answers scripted, so a prompt that reaches it was not planned. A test that
        // expects prompts puts its own prompter on the stack, and that one gets them.
        unexpected_ = std::make_unique<ScriptedPrompter>();
    }
    void cleanup() {
        // Must run before the reset below, which destroys the prompter being checked.
        VERIFY_PROMPTER_DONE(*unexpected_);
        unexpected_.reset();
    }

    void shows_the_words() {
        Channel in(1, {{"SPA", "1001"},
                       {"SPB", "1003"},
                       {"SPC", "F03F"},
                       {"SPD", "0840"},
                       {"SPE", "0006"},
                       {"SPF", "0002"},
                       {"SP`", "0FFF"}});
        // Constructing the dialog does the whole load; it need not be shown for its captions and
        // colours to be compared.
        frm_patt d;
        // Comparing the complete list catches a missing, repeated or reordered read as well as a
        // wrong one.
        QCOMPARE(in.link.commands(), load_reads());
        QCOMPARE(d.windowTitle(), QString("System Logic I/O"));
        QCOMPARE(d.pd->buttons.size(), size_t(128));
        QCOMPARE(d.po->buttons.size(), size_t(192));
        // Column c stands for bit c. Value 1001 has bits 0 and 12, care 1003 has bits 0, 1 and 12:
        // bits 0 and 12 show "1", bit 1 is cared for but clear and shows "0", the rest show "-".
        QCOMPARE(d.pd->captions(0), QString("10----------1---"));
        QCOMPARE(layout::back_color(d.pd->button(0, 0)), std::optional<Long>(kRed));
        QCOMPARE(layout::back_color(d.pd->button(0, 1)), std::optional<Long>(kGreen));
        QCOMPARE(layout::back_color(d.pd->button(0, 2)), std::nullopt);
        // A value bit without its care bit shows as don't care.
        QCOMPARE(d.pd->captions(1), QString("-1--------------"));
        // OUT rows show bits 0-11 only.
        QCOMPARE(d.po->captions(0), QString("111111------"));
        // 0840 is bits 6 and 11. Output rows go in pairs, OUT then Not OUT, so SPD, pattern 1's
        // Not OUT word, is row 1 and SP`, the last word, is row 15.
        QCOMPARE(d.po->captions(1), QString("------1----1"));
        QCOMPARE(d.po->captions(15), QString(12, u'1'));
        // Object names count row by row from 0: 15*12+11 = 191 here, and 7*16+15 = 127 for the
        // definition grid below.
        QCOMPARE(d.findChild<QPushButton*>("btn_po_191"), d.po->button(15, 11));
        QCOMPARE(d.findChild<QPushButton*>("btn_pd_127"), d.pd->button(7, 15));
        // The "Logic Inputs" heading stands 240 twips left of column 13.
        const QLabel* inputs = d.findChild<QLabel*>("lb_patdef_2");
        QCOMPARE(inputs->text(), QString("Logic Inputs"));
        QCOMPARE(layout::left(inputs), layout::left(d.pd->button(0, 12)) - 240);
        QCOMPARE(d.findChild<QLabel*>("lb_output_io_line_number_6")->text(), QString("1"));
        QCOMPARE(d.findChild<QLabel*>("lb_input_io_line_number_15")->text(), QString("4"));
        // The output grid's columns stand under the definition grid's.
        for (int c = 0; c < 12; ++c)
            QCOMPARE(d.po->button(0, c)->mapTo(&d, QPoint()).x(),
                     d.pd->button(0, c)->mapTo(&d, QPoint()).x());
        // Output rows 240 twips apart, 60 more after each pattern's pair.
        const double top0 = layout::top(d.po->button(0, 0));
        QCOMPARE(layout::top(d.po->button(1, 0)) - top0, 240.0);
        QCOMPARE(layout::top(d.po->button(2, 0)) - top0, 540.0);
        QCOMPARE(layout::top(d.pd->button(1, 0)) - layout::top(d.pd->button(0, 0)), 300.0);

        // No close box: the window manager's close and Esc leave it open.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
        d.close();
        QTest::keyClick(&d, Qt::Key_Escape);
        // Lets the event loop run, so that a close which was only queued would also show up in the
        // check below.
        QTest::qWait(20);
        QVERIFY(d.isVisible() && !d.closed());
        // Exit, unchanged: nothing written, the hidden bits stay.
        in.link.clear_log();
        d.btn_exit->click();
        QVERIFY(d.closed());
        // SPC holds bits 12-15 and SPE a value bit without care, and neither is visible in the
        // grids. Words rebuilt from the buttons would lose both, so an untouched word must not be
        // written at all.
        QCOMPARE(in.link.commands(), QByteArrayList());
        QCOMPARE(in.value("SPC"), QByteArray("F03F"));
        QCOMPARE(in.value("SPE"), QByteArray("0006"));
    }

    void state_titles_follow_the_state_machine_bit_data() {
        QTest::addColumn<QByteArray>("ss");
        QTest::addColumn<QStringList>("titles");
        const QStringList patterns{
            "Pattern Definitions", "Pattern Outputs",  "Pattern1",        "Pattern8",
            "Pattern1 OUT",        "Not Pattern1 OUT", "Not Pattern8 OUT"};
        const QStringList states{"Define Patterns", "State Outputs",  "Pattern1",      "Pattern8",
                                 "State1 OUT",      "Not State1 OUT", "Not State8 OUT"};
        QTest::newRow("default 0400") << QByteArray("0400") << patterns;
        QTest::newRow("state machine") << QByteArray("2000") << states;
        // The last two rows show that bit 13 (2000) alone decides: with every other bit set the
        // titles stay those of patterns, and with all bits set they change.
        QTest::newRow("all but") << QByteArray("DFFF") << patterns;
        QTest::newRow("all") << QByteArray("FFFF") << states;
    }
    void state_titles_follow_the_state_machine_bit() {
        QFETCH(QByteArray, ss);
        QFETCH(QStringList, titles);
        Channel in(1, {{"SS", ss}});
        frm_patt d;
        QCOMPARE(d.states(), ss == "2000" || ss == "FFFF");
        // Samples both frame titles and the first and last row labels; the output labels include
        // one OUT row and its Not OUT neighbour.
        const QStringList shown{d.fr_pd->title(),        d.fr_po->title(),
                                d.pd->labels[0]->text(), d.pd->labels[7]->text(),
                                d.po->labels[0]->text(), d.po->labels[1]->text(),
                                d.po->labels[15]->text()};
        QCOMPARE(shown, titles);
        if (d.states()) {
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            save_picture(&d, QStringLiteral("frm_patt_states.png"));
        }
        d.btn_exit->click();
    }

    void buttons_cycle_and_send_nothing() {
        Channel in(1);
        frm_patt d;
        in.link.clear_log();
        QPushButton* def = d.pd->button(3, 4);
        QPushButton* out = d.po->button(5, 7);
        // Three states: "-" then "1", "0" and back; colours with them.
        QStringList seen;
        QList<std::optional<Long>> colours;
        // Four clicks make one full round of three states plus the first step of the next, which
        // proves the cycle closes.
        for (int i = 0; i < 4; ++i) {
            QTest::mouseClick(def, Qt::LeftButton);
            seen << def->text();
            colours << layout::back_color(def);
        }
        QCOMPARE(seen, (QStringList{"1", "0", "-", "1"}));
        QCOMPARE(colours,
                 (QList<std::optional<Long>>{kRed, kGreen, std::nullopt, std::optional(kRed)}));
        // Two states.
        seen.clear();
        for (int i = 0; i < 3; ++i) {
            out->click();
            seen << out->text();
        }
        QCOMPARE(seen, (QStringList{"1", "-", "1"}));
        QCOMPARE(in.link.commands(), QByteArrayList());
        d.btn_exit->click();
    }

    void exit_writes_the_changed_words_in_index_order() {
        Channel in(1, {{"SPA", "1001"}, {"SPB", "1003"}, {"SP_", "0001"}, {"SPC", "F03F"}});
        // The clicks below are deliberately out of word order, so the list compared at the end can
        // only match if Exit sorts by index and not by click.
        frm_patt d;
        // Pattern 8's OUT row, pattern 7's Not OUT row, pattern 1's
        // definition (its value and care words), and a button stepped
        // round to where it was (pattern 2: no change).
        d.po->button(15 - 1, 0)->click(); // row 14: SP_ 0001 -> 0000
        // Row 13 is 2*6+1, the Not OUT row of pattern 7, with word index 4*6+3 = 27, the
        // backslash. Column 11 is bit 11, hence 0800.
        d.po->button(13, 11)->click();    // row 13: SP\ 0000 -> 0800
        d.pd->button(0, 15)->click();     // "-" -> "1": SPA 9001, SPB 9003
        // Going to "-" clears the care bit: 9003 less bit 1 is 9001. The value bit was clear
        // already, so SPA stays 9001.
        d.pd->button(0, 1)->click();      // "0" -> "-": SPB 9001
        for (int i = 0; i < 3; ++i)
            d.pd->button(1, 5)->click();
        // An OUT row clicked loses the bits it does not show.
        d.po->button(0, 6)->click(); // SPC F03F -> 007F
        in.link.clear_log();
        d.btn_exit->click();
        QVERIFY(d.closed());
        // Words of pattern 2 are absent although one of its buttons was clicked three times: the
        // comparison is with the word as read, not with whether a click happened.
        QCOMPARE(in.link.commands(),
                 (QByteArrayList{"SPA9001", "SPB9001", "SPC007F", "SP\\0800", "SP_0000"}));
        QCOMPARE(in.value("SP\\"), QByteArray("0800"));
        QCOMPARE(in.value("SPB"), QByteArray("9001"));
    }

    void a_word_whose_read_was_skipped_is_left_alone() {
        Channel in(1, {{"SPG", "0005"}, {"SPI", "0003"}, {"SPJ", "0003"}});
        // Both replies are damaged so that they do not read as the hex number the prompt names;
        // each therefore costs one prompt and one of the answers queued below.
        in.link.with_sim([](sim::Simulator& s) {
            s.add_fault(sim::Fault::garble("SPG", "XYZ"));
            s.add_fault(sim::Fault::garble("SPI", "12345678Z"));
        });
        ScriptedPrompter p;
        // Queued before the dialog is made, since the questions come up inside its constructor.
        p.gmb_answers = {2, 2}; // Skip, twice
        frm_patt d;
        QCOMPARE(p.gmbs.size(), size_t(2));
        QVERIFY2(p.gmbs[0].prompt.contains("SPG") && p.gmbs[0].prompt.contains("hex-long32"),
                 qPrintable(p.gmbs[0].prompt));
        VERIFY_PROMPTER_DONE(p);
        // SPG is pattern 2's OUT row (output row 2), SPI pattern 3's value:
        // they show nothing and cannot be edited.
        QCOMPARE(d.po->captions(2), QString(12, u'-'));
        for (int c = 0; c < 12; ++c)
            QVERIFY(!d.po->button(2, c)->isEnabled());
        // Value and care share one button, so losing the value word alone locks the whole
        // definition row.
        for (int c = 0; c < 16; ++c)
            QVERIFY(!d.pd->button(2, c)->isEnabled());
        // The skipped value counts as 0 while its care word, 0003, was read: bits 0 and 1 are
        // cared for and clear, hence two zeros.
        QCOMPARE(d.pd->captions(2), QString("00--------------"));
        QVERIFY(d.po->button(3, 0)->isEnabled() && d.pd->button(1, 0)->isEnabled());
        // A click the grid still takes goes out; the skipped words stay.
        d.po->button(3, 0)->click();
        // Row 3 is pattern 2's Not OUT row, word index 7, so SPH is the one write expected. Its
        // neighbour SPG must keep the 0005 the simulator holds, not the 0 the grid shows.
        in.link.clear_log();
        d.btn_exit->click();
        QCOMPARE(in.link.commands(), QByteArrayList{"SPH0001"});
        QCOMPARE(in.value("SPG"), QByteArray("0005"));
        QCOMPARE(in.value("SPI"), QByteArray("0003"));
    }

    void locked_grids_are_disabled_and_exit_writes_nothing() {
        vrk::test::set_menus_locked(true);
        Channel in(1, {{"SPA", "0001"}, {"SPB", "0001"}});
        frm_patt d;
        for (QPushButton* b : d.pd->buttons)
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        for (QPushButton* b : d.po->buttons)
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QCOMPARE(d.pd->button(0, 0)->text(), QString("1"));
        QVERIFY(d.btn_exit->isEnabled());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        save_picture(&d, QStringLiteral("frm_patt_locked.png"));
        // A real mouse event, which a disabled button ignores; the caption would read "0" had the
        // click been taken.
        QTest::mouseClick(d.pd->button(0, 0), Qt::LeftButton);
        QCOMPARE(d.pd->button(0, 0)->text(), QString("1"));
        in.link.clear_log();
        d.btn_exit->click();
        QVERIFY(d.closed());
        QCOMPARE(in.link.commands(), QByteArrayList());
    }

    void exit_comes_first_in_the_tab_order() {
        Channel in(1);
        frm_patt d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QWidget* w = d.btn_exit;
        QStringList order;
        // Exit, 128 definition buttons, 192 output buttons and one step more, which must come
        // round to Exit again because the focus chain is a ring.
        for (int i = 0; i < 1 + 128 + 192 + 1; ++i) {
            order << w->objectName();
            w = w->nextInFocusChain();
            // The chain also links widgets Tab does not stop at, such as labels and frames, so
            // these are passed over.
            while (!(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
        }
        QCOMPARE(order.value(1), QString("btn_pd_0"));
        // Position 17 is the first button of the second row: Tab runs along a row before it goes
        // down.
        QCOMPARE(order.value(17), QString("btn_pd_16"));
        QCOMPARE(order.value(128), QString("btn_pd_127"));
        QCOMPARE(order.value(129), QString("btn_po_0"));
        QCOMPARE(order.value(320), QString("btn_po_191"));
        QCOMPARE(order.value(321), QString("btn_exit"));
        d.btn_exit->click();
    }

    void opened_from_the_main_window_table() {
        // Values that fill the picture with every kind of button. SPY and SPZ, for instance, are
        // pattern 7's value and care: F000 under FFFF gives twelve "0" followed by four "1".
        Channel in(1, {{"SPA", "1001"},
                       {"SPB", "1003"},
                       {"SPC", "0041"},
                       {"SPD", "0FC0"},
                       {"SPY", "F000"},
                       {"SPZ", "FFFF"},
                       {"SP`", "0800"}});
        TestServices services;
        dialogs::register_dialogs();
        QVERIFY(mainwin::has_dialog(mainwin::Dialog::Patt));
        QVERIFY(vrk::test::open_from_table<frm_patt>(mainwin::Dialog::Patt, [&](frm_patt& d) {
            save_picture(&d, QStringLiteral("frm_patt.png"));
            const QString fault = vrk::test::layout_fault(d, {d.fr_pd, d.fr_po, d.btn_exit});
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            d.btn_exit->click();
        }));
        QCOMPARE(services.tunnel_flags, 0);
        // Takes the entry out of the table again, as the registration would otherwise outlast this
        // test.
        mainwin::set_dialog_opener(mainwin::Dialog::Patt, {});
    }

private:
    std::unique_ptr<ScriptedPrompter> unexpected_;
};

VRK_TEST_CLASS(TestFrmPatt)
#include "tst_frm_patt.moc"
