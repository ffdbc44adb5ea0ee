// The dialogs under a hand's input: each press and its release reach the
// window as two window-system events while the instrument answers after a
// real instrument's delay, so a handler that talks to it is still waiting
// when the release comes. What each click sends is checked on the wire.
#include "tests/dialogs/channel_fixture.h"
#include "tests/dialogs/dialog_test.h"
#include "tests/dialogs/sim_dialog_test.h"
#include "tests/support/real_input.h"

#include "dialogs/frm_acua.h"
#include "dialogs/frm_calc.h"
#include "dialogs/frm_ctua.h"
#include "dialogs/frm_ss.h"
#include "dialogs/frm_udca.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>

using vrk::test::Channel;
using vrk::test::TestServices;

namespace {

using Values = std::map<QByteArray, QByteArray>;
using Types = std::map<int, QByteArray>;
using Open = std::function<std::unique_ptr<dialogs::InstrumentDialog>()>;

// Returns a factory instead of a dialog, because a case table is built before its instruments
// exist and the dialog reads its values while it is constructed.
template <class D> Open open() {
    return [] { return std::make_unique<D>(); };
}

// An instrument as the dialog's Edit task leaves it, answering after a real
// instrument's delay once the dialog has loaded.
struct Slow {
    Slow(Integer channel, const Values& values, const Types& types) : ch(channel, values, types) {}
    // Called after the dialog has loaded, so that only the clicks under test pay for the delay. It
    // also empties the log, which leaves the loading reads out of the first comparison.
    void slow_down() {
        ch.link.with_sim(
            [](sim::Simulator& s) { s.set_response_delay_ms(vrk::test::kReplyDelayMs); });
        ch.take_commands();
    }
    Channel ch;
};

// The commands since the last look are `sent`; a failure names the case
// and what went out.
bool sent_as(Slow& in, const QByteArrayList& sent, const char* name, QString& why) {
    // Taking the commands empties the log, so each call covers just what was sent since the one
    // before. The text is filled in on success too, but the callers show it only when the
    // comparison fails.
    const QByteArrayList got = in.ch.take_commands();
    why = QStringLiteral("%1: sent \"%2\"").arg(QLatin1String(name), QString(got.join(' ')));
    return got == sent;
}

} // namespace

// Drives several dialogs with separate press and release events while the simulated instrument
// answers slowly, so that a handler can still be waiting for a reply when the release arrives.
// Both tests are tables: a case names a channel, a dialog factory, the widget to click and the
// exact commands expected. A dialog is opened at full speed, then slowed down and clicked, and the
// log is compared afterwards. The first test covers lists, including a repeated click on the
// selected row; the second covers clicks that take the focus from an edited value box.
class TestRealInput : public QObject {
    Q_OBJECT
private slots:
    void init() { fresh_.begin(); }
    void cleanup() { fresh_.end(); }

    void every_list_click_sends_the_row_clicked() {
        // A click on another row, then a click on that row once it is the
        // selected one: each sends, with the row clicked.
        struct Case {
            const char* name;
            Integer channel;
            Values values;
            Types types;
            Open open;
            std::function<QListWidget*(QWidget*)> list;
            int row;
            QByteArrayList sent;
            // What the first click's press sends first: the value box that
            // has the focus when the dialog opens sends when left.
            QByteArrayList left = {};
        };
        // Binds a list index into a function that finds the list once the dialog exists. The cast
        // is valid because each case using it also opens a frm_ss.
        const auto ss_list = [](int i) {
            return [i](QWidget* d) { return static_cast<frm_ss*>(d)->ls_pu[i]; };
        };
        // 0x0412 stands for view 1 in bits 1-2, channel 2 in bits 3-4, data 0 in bits 5-7 and the
        // backlight bit. The cases choose other rows: data 2 gives 0452, view 3 gives 0416 and
        // channel 0 gives 0402.
        const Values ss = {{"SS", "0412"}, {"CT", "32"}};
        // The expected words carry the clicked row in hex: formula row 25 is the 19 in
        // CF319000000, after the prefix CF3, and contrast row 51 means 52, sent as 34. The
        // amplifier case keeps the low 12 of its stored word, which shows that only the type byte
        // was replaced.
        const Case cases[] = {
            {"power-up data",
             1,
             ss,
             {},
             open<frm_ss>(),
             ss_list(frm_ss::kData),
             2,
             {"SS0452", "CT32"}},
            {"power-up view",
             1,
             ss,
             {},
             open<frm_ss>(),
             ss_list(frm_ss::kView),
             3,
             {"SS0416", "CT32"}},
            {"power-up channel",
             1,
             ss,
             {},
             open<frm_ss>(),
             ss_list(frm_ss::kChannel),
             0,
             {"SS0402", "CT32"}},
            {"contrast",
             1,
             ss,
             {},
             open<frm_ss>(),
             [](QWidget* d) { return static_cast<frm_ss*>(d)->ls_contrast; },
             51,
             {"CT34"}},
            {"amplifier calibration type",
             1,
             {{"CF1", "0B000012"}},
             {{1, "ACUA"}},
             open<frm_acua>(),
             [](QWidget* d) { return static_cast<frm_acua*>(d)->ls_list; },
             2,
             {"UN1", "CF102000012"}},
            {"formula",
             3,
             {},
             {},
             open<frm_calc>(),
             [](QWidget* d) { return static_cast<frm_calc*>(d)->ls_calc_type; },
             25,
             {"CF319000000", "CL3A", "@B3"}},
            {"frequency input type",
             1,
             {{"CF1", "00000000"}},
             {{1, "CTUA"}},
             open<frm_ctua>(),
             [](QWidget* d) { return static_cast<frm_ctua*>(d)->ls_threshold; },
             4,
             {"CF100000400", "CL1A"},
             {"FS110000", "CL1A"}},
            {"counter direction",
             1,
             {{"CF1", "00000000"}},
             {{1, "UDCA"}},
             open<frm_udca>(),
             [](QWidget* d) { return static_cast<frm_udca*>(d)->ls_udca[frm_udca::kDirection]; },
             1,
             {"CF100080000", "CL1A"},
             {"FS110000", "CL1A"}},
        };
        QString why;
        for (const Case& c : cases) {
            Slow in(c.channel, c.values, c.types);
            const auto d = c.open();
            vrk::test::show_active(*d);
            QListWidget* list = c.list(d.get());
            // If the row were already selected, the first click would not test a change of
            // selection, so a badly chosen case is stopped here.
            QVERIFY2(list->currentRow() != c.row, c.name);
            in.slow_down();
            QVERIFY2(vrk::test::click_row(list, c.row), c.name);
            // For the last two cases the press first makes the focused full scale box send its
            // 10000, as FS110000 and CL1A, and only then does the list send its own word.
            QVERIFY2(sent_as(in, c.left + c.sent, c.name, why), qPrintable(why));
            QCOMPARE(vrk::test::selected(list), c.row);
            QVERIFY2(vrk::test::click_row(list, c.row), c.name);
            // The same row again, now without the focus change: the list must send the same
            // commands once more, and nothing from the value box.
            QVERIFY2(sent_as(in, c.sent, c.name, why), qPrintable(why));
        }
    }

    void a_click_that_takes_the_focus_from_a_value_box_is_not_lost() {
        // The press makes the box send its value; its release, which comes
        // while that is sent, still reaches the control pressed.
        struct Case {
            const char* name;
            Types types;
            Integer channel;
            Open open;
            std::function<QLineEdit*(QWidget*)> box;
            std::function<QWidget*(QWidget*)> target;
            QByteArrayList sent;
            // The control's own effect, checked after the click.
            std::function<bool(dialogs::InstrumentDialog*, const TestServices&)> done;
        };
        const auto ctua_box = [](QWidget* d) {
            return static_cast<frm_ctua*>(d)->txt_value[frm_ctua::kFullScale];
        };
        const auto udca_box = [](QWidget* d) {
            return static_cast<frm_udca*>(d)->txt_value[frm_udca::kFullScale];
        };
        const auto calc_box = [](QWidget* d) {
            return static_cast<frm_calc*>(d)->txt_input2[frm_calc::kFullScale];
        };
        // Exit and Next Channel put the same commands on the wire, so the tunnel_flags count is
        // what tells them apart: 0 here, 1 in the next function.
        const auto closed = [](dialogs::InstrumentDialog* d, const TestServices& s) {
            return d->closed() && s.tunnel_flags == 0;
        };
        const auto next = [](dialogs::InstrumentDialog* d, const TestServices& s) {
            return d->closed() && s.tunnel_flags == 1;
        };
        // The value comes first in each expected list, FS1 followed by 2.5, and the control's own
        // word comes after it: bit 25 for the inverted box, bit 24 for the option button. The Exit
        // and Next Channel cases end after the value, because those buttons write nothing
        // themselves.
        const Case cases[] = {
            {"frequency input: check box",
             {{1, "CTUA"}},
             1,
             open<frm_ctua>(),
             ctua_box,
             [](QWidget* d) { return static_cast<frm_ctua*>(d)->cb_flag[frm_ctua::kInverted]; },
             {"FS12.5", "CL1A", "CF102000000", "CL1A"},
             [](dialogs::InstrumentDialog* d, const TestServices&) {
                 return static_cast<frm_ctua*>(d)->cb_flag[frm_ctua::kInverted]->isChecked();
             }},
            {"frequency input: option button",
             {{1, "CTUA"}},
             1,
             open<frm_ctua>(),
             ctua_box,
             [](QWidget* d) { return static_cast<frm_ctua*>(d)->rb_zero_return[1]; },
             {"FS12.5", "CL1A", "CF101000000", "CL1A"},
             [](dialogs::InstrumentDialog* d, const TestServices&) {
                 return static_cast<frm_ctua*>(d)->rb_zero_return[1]->isChecked();
             }},
            {"frequency input: Exit",
             {{1, "CTUA"}},
             1,
             open<frm_ctua>(),
             ctua_box,
             [](QWidget* d) { return static_cast<frm_ctua*>(d)->btn_exit; },
             {"FS12.5", "CL1A"},
             closed},
            {"frequency input: Next Channel",
             {{1, "CTUA"}},
             1,
             open<frm_ctua>(),
             ctua_box,
             [](QWidget* d) { return static_cast<frm_ctua*>(d)->btn_next; },
             {"FS12.5", "CL1A"},
             next},
            {"counter: Exit",
             {{1, "UDCA"}},
             1,
             open<frm_udca>(),
             udca_box,
             [](QWidget* d) { return static_cast<frm_udca*>(d)->btn_exit; },
             {"FS12.5", "CL1A"},
             closed},
            {"counter: Next Channel",
             {{1, "UDCA"}},
             1,
             open<frm_udca>(),
             udca_box,
             [](QWidget* d) { return static_cast<frm_udca*>(d)->btn_next; },
             {"FS12.5", "CL1A"},
             next},
            {"calculation: Exit",
             {},
             3,
             open<frm_calc>(),
             calc_box,
             [](QWidget* d) { return static_cast<frm_calc*>(d)->btn_exit; },
             {"FS32.5", "CL3A"},
             closed},
            {"calculation: Next Channel",
             {},
             3,
             open<frm_calc>(),
             calc_box,
             [](QWidget* d) { return static_cast<frm_calc*>(d)->btn_next; },
             {"FS32.5", "CL3A"},
             next},
        };
        QString why;
        for (const Case& c : cases) {
            // A new one for each case, so that a Next Channel counted in one case cannot show up
            // in the Exit check of another.
            TestServices services;
            // The channel's CF word starts at zero, so the only bit in an expected CF command is
            // the one the click has set.
            Slow in(c.channel, {{"CF" + QByteArray::number(c.channel), "00000000"}}, c.types);
            const auto d = c.open();
            vrk::test::show_active(*d);
            QLineEdit* box = c.box(d.get());
            box->setFocus(Qt::TabFocusReason);
            // Focus may arrive through the event loop, so this waits for it. Without the focus the
            // box could not lose it to the click, and its value would not be sent.
            QTRY_COMPARE(QApplication::focusWidget(), box);
            box->setText("2.5");
            // Comes after the text is set and before the click, so the log starts empty and the
            // value is sent at the instrument's slow pace.
            in.slow_down();
            QVERIFY2(vrk::test::click(c.target(d.get())), c.name);
            QVERIFY2(sent_as(in, c.sent, c.name, why), qPrintable(why));
            // The commands alone do not prove that the release arrived, since the press already
            // sends the value. The control's own effect does: a checked button, or a closed
            // dialog, which the unique_ptr keeps alive for this question.
            QVERIFY2(c.done(d.get(), services), c.name);
        }
    }

private:
    vrk::test::FreshStart fresh_;
};

VRK_TEST_CLASS(TestRealInput)
#include "tst_real_input.moc"
