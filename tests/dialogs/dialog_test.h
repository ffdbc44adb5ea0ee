#pragma once
// What the dialogs' tests share: the main window's services as a test sees
// them, the edit-menu lock set without asking, a connected instrument with a
// current channel, and pictures of the windows.
#include "tests/link/sim_link.h"
#include "tests/support/real_input.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/passwordzorplus.h"
#include "link/modelzorp.h"
#include "link/rs232.h"
#include "mainwin/main_services.h"

#include <QApplication>
#include <QByteArrayList>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <initializer_list>
#include <map>

namespace vrk::test {

// A left click as the window system delivers it, waited for until handled
// (a disabled control takes none).
inline void press_and_release(QWidget* w) {
    QVERIFY(vrk::test::click(w));
}

// Installed for its lifetime; counts the calls a dialog makes.
class TestServices : public mainwin::MainServices {
public:
    TestServices() : previous_(mainwin::install_main_services(this)) {}
    ~TestServices() override { mainwin::install_main_services(previous_); }
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    void set_tunnel_flag() override { ++tunnel_flags; }
    void config_changed() override { ++config_changes; }
    QString technical_info_text() override {
        ++reports;
        return report;
    }

    int tunnel_flags = 0;
    int config_changes = 0;
    int reports = 0;
    QString report = QStringLiteral("Technical Information");

private:
    mainwin::MainServices* previous_;
};

// Locks or unlocks the edit menus as the lock command would (its "Menus are
// ..." box answered here).
inline void set_menus_locked(bool locked) {
    ScriptedPrompter p;
    p.gmb_answers.push_back(0);
    passwordzorplus::save_menu_lock(!locked, passwordzorplus::stored_password_digest());
}

// A connected instrument with the channel made current, as the main window's
// Edit task leaves it; the log starts empty.
struct Channel {
    // `type`, when given, is fitted in the channel's own slot.
    explicit Channel(Integer channel, const std::map<QByteArray, QByteArray>& values = {},
                     const QByteArray& type = QByteArray())
        : Channel(channel, values,
                  type.isEmpty() ? std::map<int, QByteArray>{}
                                 : std::map<int, QByteArray>{{int(channel), type}}) {}
    // `types` fits modules in any slots (by slot number).
    Channel(Integer channel, const std::map<QByteArray, QByteArray>& values,
            const std::map<int, QByteArray>& types) {
        link.with([&](sim::Instrument& in) {
            for (const auto& [slot, type] : types)
                in.set_channel_type(slot, type);
            for (const auto& [key, value] : values)
                in.set_value(key, value);
        });
        link.connect();
        modelzorp::select_channel(channel);
        link.clear_log();
    }
    QByteArray value(const QByteArray& key) {
        QByteArray v;
        link.with([&](sim::Instrument& in) { v = in.value(key); });
        return v;
    }
    // The commands since the last call (or since the fixture was made).
    QByteArrayList take_commands() {
        const QByteArrayList c = link.commands();
        link.clear_log();
        return c;
    }
    SimLink link;
};

// The sets among the commands (they carry a value after the address).
inline QByteArrayList sets_of(const QByteArrayList& commands) {
    QByteArrayList out;
    for (const QByteArray& c : commands)
        if (c.size() > 3) out << c;
    return out;
}

// Under a real X server the window as the screen shows it, frame and all.
inline void save_picture(QWidget* w, const QString& name) {
    const QString path = output_dir() + u'/' + name;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QTest::qWait(200);
        const QRect frame = w->frameGeometry();
        w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
    } else {
        w->grab().save(path);
    }
}

// Opens the dialog through the main window's table of openers, as the Edit
// task does, and hands it to `act` once it shows; `act` must close it. False
// when the dialog is not registered or never showed.
template <class Form>
bool open_from_table(mainwin::Dialog which, const std::function<void(Form&)>& act) {
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The dialog loads before it is shown; once shown, act on it. A
        // timer, unlike the user's input, is served while an exchange waits,
        // so act only between exchanges (the dialog may still be reading).
        auto* d = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || rs232::busy()) return;
        poll.stop();
        shown = true;
        act(*d);
    });
    poll.start();
    QWidget owner;
    return mainwin::open_dialog(which, &owner) && shown;
}

// "" when every control lies inside the window and none overlaps another;
// else what is wrong.
inline QString layout_fault(const QWidget& window, std::initializer_list<const QWidget*> controls) {
    QString fault;
    for (const QWidget* a : controls) {
        if (!window.rect().contains(a->geometry()))
            fault += a->objectName() + QStringLiteral(" sticks out; ");
        for (const QWidget* b : controls)
            if (a < b && a->geometry().intersects(b->geometry()))
                fault += a->objectName() + QStringLiteral(" overlaps ") + b->objectName() +
                         QStringLiteral("; ");
    }
    return fault;
}

} // namespace vrk::test
