#pragma once
// What the tests of the channel dialogs share: a connected simulated
// instrument with one channel made current, the lists' contents, the sets
// among the commands, and pictures of the windows.
#include "tests/dialogs/sim_dialog_test.h"
#include "tests/link/sim_link.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "dialogs/register_dialogs.h"
#include "dialogs/value_boxes.h"
#include "link/modelzorp.h"
#include "mainwin/main_services.h"

#include <QApplication>
#include <QByteArrayList>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

namespace vrk::test {

// Each test starts with the edit menus unlocked and no technician mode; a
// question no test expects is answered, recorded and failed on.
class ChannelDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fresh_.begin(); }
    void cleanup() { fresh_.end(); }

private:
    FreshStart fresh_;
};

using ChannelFixture = Channel;

// The commands that change the instrument: a set carries a value after its
// address (code, channel digit and, for the constants, a row letter), and a
// calibration step "CL" always acts.
inline QByteArrayList writes_among(const QByteArrayList& commands) {
    QByteArrayList out;
    for (const QByteArray& c : commands) {
        const int address = c.startsWith("CC") || c.startsWith("CL") ? 4 : 3;
        if (c.size() > address || c.startsWith("CL")) out << c;
    }
    return out;
}

// Shows the window and makes it the active one, so that focus moves and
// shortcuts reach it.
inline void show_active(QWidget& w) {
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// F12 in the shown dialog shows the main window's report, once, in the
// dialogs' message box.
inline void verify_f12_report(QWidget& dialog, ScriptedPrompter& p, TestServices& services) {
    const int reports = services.reports;
    const size_t boxes = p.gmbs.size();
    p.gmb_answers.push_back(0);
    QTest::keyClick(&dialog, Qt::Key_F12);
    QCOMPARE(services.reports, reports + 1);
    QCOMPARE(p.gmbs.size(), boxes + 1);
    QCOMPARE(p.gmbs.back().prompt, services.report);
    QCOMPARE(p.gmbs.back().buttons, QString("OK"));
    QCOMPARE(p.gmbs.back().style, 0);
    QCOMPARE(p.gmbs.back().title, QString());
    QCOMPARE(p.gmbs.back().font, QString("Courier New"));
}

// Opens the dialog as the main window's Edit task does, through the table the
// dialogs' library fills; once the dialog shows, saves its picture and leaves
// it with leave. The dialog's title.
template <class Form>
QString open_from_table(mainwin::Dialog which, const QString& picture,
                        const std::function<void(Form&)>& leave) {
    dialogs::register_dialogs();
    QString title;
    open_from_table<Form>(which, [&](Form& d) {
        title = d.windowTitle();
        save_picture(&d, picture);
        leave(d);
    });
    return title;
}

} // namespace vrk::test
