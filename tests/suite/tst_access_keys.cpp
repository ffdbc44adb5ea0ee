// Access keys over the windows of the suite: in each window, the letters
// that more than one control or menu title claims. Alt and a letter then
// only moves the focus between its owners instead of acting, so a clash is
// a fault wherever the captions are ours. The table lists, per window, the
// clashes that remain: those of captions the programs' design gives.
#include "tests/link/sim_link.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "busmon/frm_demobuszor.h"
#include "busmon/frm_id.h"
#include "busmon/frm_limit.h"
#include "busmon/frm_limit2.h"
#include "common/data_dir.h"
#include "common/frm_data_dir.h"
#include "common/frm_gib.h"
#include "common/frm_password.h"
#include "common/frm_pp.h"
#include "common/frm_splash.h"
#include "demo/frm_demozorplus.h"
#include "dialogs/frm_acua.h"
#include "dialogs/frm_anachn.h"
#include "dialogs/frm_calc.h"
#include "dialogs/frm_chn.h"
#include "dialogs/frm_ctua.h"
#include "dialogs/frm_dcia.h"
#include "dialogs/frm_io.h"
#include "dialogs/frm_key.h"
#include "dialogs/frm_patt.h"
#include "dialogs/frm_ss.h"
#include "dialogs/frm_udca.h"
#include "link/frm_commzor.h"
#include "link/frm_filezorplus.h"
#include "link/frm_user_input.h"
#include "link/frm_wait.h"
#include "mainwin/frm_mzorplus.h"
#include "printsheet/frm_printzorplus_init.h"
#include "printsheet/frm_printzorplus_io.h"
#include "resetreg/frm_vrk_reset_reg.h"
#include "sim/instrument.h"
#include "utilities/ana_step/frm_ana_stepzorplus.h"
#include "utilities/copy/frm_zorplus.h"
#include "utilities/savedata/frm_savedatazorplus.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The letter after a single "&", upper case; none when there is no such "&".
QChar access_letter(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return QChar();
}

// "V: &View / Sa&ve": each letter that two or more of the window's controls
// and menu titles claim, with their captions in sorted order. Controls of
// windows of their own (dialogs owned by the window) are not the window's.
QStringList access_key_clashes(const QWidget* window) {
    QMap<QChar, QStringList> owners;
    const auto claim = [&](const QString& caption) {
        const QChar c = access_letter(caption);
        if (!c.isNull()) owners[c] << caption;
    };
    for (const QWidget* w : window->findChildren<const QWidget*>()) {
        if (w->window() != window) continue;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) claim(b->text());
        if (const auto* g = qobject_cast<const QGroupBox*>(w)) claim(g->title());
        if (const auto* bar = qobject_cast<const QMenuBar*>(w))
            for (const QAction* a : bar->actions())
                claim(a->text());
    }
    QStringList clashes;
    for (auto it = owners.begin(); it != owners.end(); ++it) {
        if (it->size() < 2) continue;
        QStringList captions = *it;
        captions.sort();
        clashes << QString(it.key()) + QStringLiteral(": ") + captions.join(QStringLiteral(" / "));
    }
    return clashes;
}

} // namespace

class TestAccessKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<vrk::test::SimLink> link;

    // Channel 1 holds a module of the type and is the current channel, as
    // the main window's Edit task leaves it for a channel's dialog.
    void on_channel(const QByteArray& type) {
        link->with([&](sim::Instrument& in) { in.set_channel_type(1, type); });
        modelzorp::close_instrument_port();
        link->connect();
        modelzorp::select_channel(1);
    }
    template <class D> std::function<std::unique_ptr<QWidget>()> on(const char* type) {
        return [this, type] {
            on_channel(type);
            return std::make_unique<D>();
        };
    }

private slots:
    void init() {
        data_dir::dtdr_init(QStringLiteral("MZorPlus"));
        link = std::make_unique<vrk::test::SimLink>();
        on_channel("ACUA");
    }
    void cleanup() { link.reset(); }

    void no_window_shares_an_access_key_of_ours() {
        // The bus monitor's records of one instrument, every channel a DC
        // strain-gage amplifier.
        demobuszor_bas::RecordTable table;
        table.rebuild(QStringLiteral("A"), true, [](const QString& command, const QString&) {
            return command.startsWith(QLatin1String("TY")) ? QStringLiteral("DCSB")
                                                           : QStringLiteral("1");
        });
        using Make = std::function<std::unique_ptr<QWidget>()>;
        const struct {
            const char* window;
            Make make;
            QStringList clashes; // those the design's captions make
        } windows[] = {
            {"frm_mzorplus", [] { return std::make_unique<frm_mzorplus>(); }, {}},
            {"frm_chn", on<frm_chn>("ACUA"), {}},
            {"frm_acua", on<frm_acua>("ACUA"), {}},
            {"frm_dcia", on<frm_dcia>("DCIA"), {}},
            {"frm_ctua", on<frm_ctua>("CTUA"), {}},
            {"frm_udca", on<frm_udca>("UDCA"), {}},
            {"frm_calc", on<frm_calc>("CALA"), {}},
            {"frm_ss", [] { return std::make_unique<frm_ss>(); }, {}},
            {"frm_io", on<frm_io>("ACUA"), {}},
            {"frm_patt", [] { return std::make_unique<frm_patt>(); }, {}},
            {"frm_anachn", [] { return std::make_unique<frm_anachn>(); }, {}},
            {"frm_key", [] { return std::make_unique<frm_key>(); }, {}},
            {"frm_demobuszor", [] { return std::make_unique<frm_demobuszor>(); }, {}},
            {"frm_id", [] { return std::make_unique<frm_id>(QStringLiteral("AB"), false); }, {}},
            // A row per channel, each with its instrument's button.
            {"frm_limit",
             [&table] { return std::make_unique<frm_limit>(table); },
             {"E: &Edit Zor #A / &Edit Zor #A / &Edit Zor #A"}},
            {"frm_limit2", [&table] { return std::make_unique<frm_limit2>(table, 0); }, {}},
            {"frm_printzorplus_init", [] { return std::make_unique<frm_printzorplus_init>(); }, {}},
            {"frm_printzorplus_io", [] { return std::make_unique<frm_printzorplus_io>(); }, {}},
            {"frm_savedatazorplus", [] { return std::make_unique<frm_savedatazorplus>(); }, {}},
            {"frm_ana_stepzorplus", [] { return std::make_unique<frm_ana_stepzorplus>(); }, {}},
            {"frm_zorplus (from)",
             [] { return std::make_unique<frm_zorplus>(frm_zorplus::Direction::FromZor); },
             {}},
            {"frm_zorplus (to)",
             [] { return std::make_unique<frm_zorplus>(frm_zorplus::Direction::ToZor); },
             {}},
            {"frm_vrk_reset_reg", [] { return std::make_unique<frm_vrk_reset_reg>(); }, {}},
            {"frm_demozorplus", [] { return std::make_unique<frm_demozorplus>(); }, {}},
            {"frm_data_dir", [] { return std::make_unique<frm_data_dir>(); }, {}},
            {"frm_gib", [] { return std::make_unique<frm_gib>(); }, {}},
            {"frm_password", [] { return std::make_unique<frm_password>(); }, {}},
            {"frm_pp", [] { return std::make_unique<frm_pp>(); }, {}},
            {"frm_splash", [] { return std::make_unique<frm_splash>(); }, {}},
            {"frm_commzor", [] { return std::make_unique<frm_commzor>(); }, {}},
            {"frm_filezorplus", [] { return std::make_unique<frm_filezorplus>(); }, {}},
            {"frm_user_input", [] { return std::make_unique<frm_user_input>(); }, {}},
            {"frm_wait", [] { return std::make_unique<frm_wait>(); }, {}},
        };
        // Whatever a window asks while it loads gets a cancelling answer.
        vrk::test::ScriptedPrompter p;
        QStringList wrong;
        for (const auto& w : windows) {
            std::unique_ptr<QWidget> window;
            try {
                window = w.make();
            } catch (...) {
                wrong << QString::fromLatin1(w.window) + QStringLiteral(" not made: ") + p.report();
                continue;
            }
            const QStringList found = access_key_clashes(window.get());
            if (!found.isEmpty())
                qInfo("%s: %s", w.window, qPrintable(found.join(QStringLiteral("; "))));
            if (found != w.clashes)
                wrong << QString::fromLatin1(w.window) + QStringLiteral(": ") +
                             found.join(QStringLiteral("; "));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // Alt and a title's letter, as the keyboard gives them, open that menu.
    void the_main_windows_menu_titles_open_their_menus() {
        frm_mzorplus w;
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const struct {
            Qt::Key key;
            QMenu* menu;
        } titles[] = {{Qt::Key_F, w.mn_file_main},
                      {Qt::Key_E, w.mn_edit_main},
                      {Qt::Key_W, w.menu_view_main}};
        for (const auto& t : titles) {
            QTest::keyClick(&w, t.key, Qt::AltModifier);
            QTRY_VERIFY(t.menu->isVisible());
            QTest::keyClick(t.menu, Qt::Key_Escape);
            QTRY_VERIFY(!t.menu->isVisible());
        }
    }
};

VRK_TEST_CLASS(TestAccessKeys)
#include "tst_access_keys.moc"
