#pragma once
// What the calibration dialogs' tests share: an instrument whose channel is
// made current as the main window's Edit task leaves it, with the
// calibration knobs of the simulator at hand, and the pictures of a dialog.
#include "tests/dialogs/sim_dialog_test.h"
#include "tests/link/sim_link.h"
#include "tests/support/registry.h"

#include "dialogs/register_dialogs.h"
#include "mainwin/main_services.h"
#include "sim/calibration.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>

namespace vrk::test {

struct CalibrationChannel {
    // Values are stored before the link connects, so the version reply
    // counts for the firmware gates. Calibration steps take `step_ms`.
    explicit CalibrationChannel(Integer channel, const QByteArray& type,
                                const std::map<QByteArray, QByteArray>& values = {},
                                const QByteArray& version = QByteArray(), int step_ms = 20)
        : channel_(channel) {
        link.with([&](sim::Instrument& in) {
            in.set_channel_type(channel, type);
            if (!version.isEmpty()) in.set_version_reply(version);
            in.set_calibration_ms(step_ms);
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
    void set(const QByteArray& key, const QByteArray& v) {
        link.with([&](sim::Instrument& in) { in.set_value(key, v); });
    }
    void transducer(const sim::Transducer& t) {
        link.with([&](sim::Instrument& in) { sim::set_transducer(in, channel_, t); });
    }
    void refuse(char step, const QByteArray& reply) {
        link.with(
            [&](sim::Instrument& in) { sim::refuse_calibration_step(in, channel_, step, reply); });
    }
    // The commands received since the last look, and a fresh log.
    QByteArrayList take() {
        const QByteArrayList c = link.commands();
        link.clear_log();
        return c;
    }
    SimLink link;

private:
    Integer channel_;
};

// The commands that change the instrument: sets (a value follows the
// address) and calibration steps.
inline QByteArrayList sets_among(const QByteArrayList& commands) {
    QByteArrayList out;
    for (const QByteArray& c : commands) {
        const bool row_code = c.startsWith("CC") || c.startsWith("GN");
        if (c.startsWith("CL") || c.size() > (row_code ? 4 : 3)) out << c;
    }
    return out;
}

// Opens the dialog from the main window's table, as the Edit task does, and
// runs `act` on it once it is shown; `act` must close it. The dialog's
// title, "" when it was not registered.
template <class Form>
QString open_registered(mainwin::Dialog which, const std::function<void(Form&)>& act) {
    dialogs::register_dialogs();
    QString title;
    open_from_table<Form>(which, [&](Form& d) {
        title = d.windowTitle();
        act(d);
    });
    mainwin::set_dialog_opener(which, {});
    return title;
}

} // namespace vrk::test
