#pragma once
// What the dialogs' tests against the simulator share: a connected
// instrument with the test's stored values, its log, and pictures of the
// windows for a person to look at.
#include "tests/dialogs/dialog_test.h"
#include "tests/link/sim_link.h"
#include "tests/support/registry.h"

#include "link/rs232.h"

#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace vrk::test {

// Connected as the main window leaves the link before it opens a dialog;
// the log starts empty.
struct Connected {
    using Values = std::initializer_list<std::pair<QByteArray, QByteArray>>;
    using Types = std::initializer_list<std::pair<int, QByteArray>>;
    explicit Connected(Values values = {}, Types types = {}) {
        link.with([&](sim::Instrument& in) {
            for (const auto& [channel, type] : types)
                in.set_channel_type(channel, type);
            for (const auto& [key, value] : values)
                in.set_value(key, value);
        });
        link.connect();
        link.clear_log();
    }
    QByteArray value(const QByteArray& key) {
        QByteArray v;
        link.with([&](sim::Instrument& in) { v = in.value(key); });
        return v;
    }
    void set(const QByteArray& key, const QByteArray& value) {
        link.with([&](sim::Instrument& in) { in.set_value(key, value); });
    }
    QByteArrayList commands() const { return link.commands(); }
    // The commands since the last call.
    QByteArrayList take_commands() {
        const QByteArrayList c = link.commands();
        link.clear_log();
        return c;
    }
    SimLink link;
};

// The selected row of a list, -1 when none is; the texts of its items.
inline int selected(const QListWidget* list) {
    const auto rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}
// A click on the row handed straight to the list, its press and release at
// once (the window need not be shown): a choice of the user's where the order
// of input is not what a test looks at (tests/support/real_input.h is).
inline void pick_row(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    QVERIFY(item);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(item).center());
}
inline QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// What every dialog test starts from: the edit menus unlocked, no technician
// mode, and a prompter that answers and records any question no test
// expects (a test's own prompter answers first). begin() from init(), end()
// from cleanup().
class FreshStart {
public:
    void begin() {
        set_menus_locked(false);
        set_tech_mode(QStringLiteral("none"));
        unexpected_ = std::make_unique<ScriptedPrompter>();
    }
    void end() {
        const bool done = unexpected_->done();
        const QString report = unexpected_->report();
        unexpected_.reset();
        QVERIFY2(done, qPrintable(report));
    }

private:
    std::unique_ptr<ScriptedPrompter> unexpected_;
};

// Runs `act` once on the modal window of type W as soon as it is shown
// (a dialog loads before it is shown, and a modal one returns only when
// closed).
template <class W> class OnShown {
public:
    explicit OnShown(std::function<void(W*)> act) : act_(std::move(act)) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            // Only between exchanges: a timer is served while one waits.
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible() || rs232::busy()) return;
            poll_.stop();
            ++runs;
            act_(w);
        });
        poll_.start();
    }
    int runs = 0;

private:
    std::function<void(W*)> act_;
    QTimer poll_;
};

} // namespace vrk::test
