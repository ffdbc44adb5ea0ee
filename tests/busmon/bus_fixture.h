#pragma once
// Simulated instruments on one line for the bus monitor's window, reached
// as COM1 at 115200 baud; the window started on them; a clock that can be
// moved on to a new refresh slot; and services that record what the window
// hands them.
#include "busmon/busmon_services.h"
#include "busmon/frm_demobuszor.h"
#include "common/names.h"
#include "common/tolz_settings.h"
#include "common/tolz_time.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/settings_store.h"
#include "tests/link/sim_link.h"
#include "tests/support/scripted_prompter.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>

namespace bustest {

// The instruments of a line; the first one's letter is also the
// communication ID the window connects with.
class Bus {
public:
    explicit Bus(const QString& letters) {
        link.with_sim([&](sim::Simulator& s) {
            s.instrument().set_id(letters[0].toLatin1());
            for (qsizetype i = 1; i < letters.size(); ++i)
                s.add_instrument(letters[i].toLatin1());
        });
        szor::set_comm_id(letters.left(1));
        platform::app::set_command_line(QStringLiteral("-nologo"));
    }

    void with(char id, const std::function<void(sim::Instrument&)>& f) {
        link.with_sim([&](sim::Simulator& s) { f(*s.instrument(id)); });
    }
    int add_fault(const sim::Fault& fault) {
        return link.sim.get([&](sim::Simulator& s) { return s.add_fault(fault); });
    }
    void remove_fault(int id) {
        link.with_sim([&](sim::Simulator& s) { s.remove_fault(id); });
    }
    void clear_log() { link.clear_log(); }
    // The frames received since the log was cleared, without terminators.
    QStringList frames() const {
        QStringList out;
        for (QByteArray f : link.sim.simulator().received()) {
            while (f.endsWith('\n') || f.endsWith('\r'))
                f.chop(1);
            out << QString::fromLatin1(f);
        }
        return out;
    }
    // The frames of the commands given, in order.
    QStringList frames_of(const QStringList& commands) const {
        QStringList out;
        for (const QString& f : frames())
            if (commands.contains(f.mid(1))) out << f;
        return out;
    }

    vrk::test::SimLink link;
};

// The window on the line with a stored ID string, loaded, its poll timer
// stopped so that the test drives the passes.
inline std::unique_ptr<frm_demobuszor> start_window(const QString& stored_ids,
                                                    BusmonServices* services = nullptr) {
    tolz::save_setting(names::kMZorPlus, QStringLiteral("buszor-Demo"), QStringLiteral("ID String"),
                       stored_ids);
    // One program, one port: a window before this one lets it go.
    modelzorp::close_instrument_port();
    auto w = std::make_unique<frm_demobuszor>();
    if (services) w->set_services(services);
    w->form_load();
    w->tmr_data->stop();
    return w;
}

// One pass of the poll loop as a test drives it. A command restarts the
// poll timer; it is stopped again, so that its tick never starts the
// window's own loop under the test.
inline bool pass(frm_demobuszor& w) {
    const bool more = w.loop_pass();
    w.tmr_data->stop();
    return more;
}

// The system's millisecond counter moved on by whole slots when a test asks.
class ShiftClock {
public:
    ShiftClock() {
        platform::clock::set_tick_source([this] { return uint32_t(real() + offset_); });
    }
    ~ShiftClock() { platform::clock::set_tick_source({}); }
    ShiftClock(const ShiftClock&) = delete;
    ShiftClock& operator=(const ShiftClock&) = delete;

    // Moves the program's clock on to 5 ms into its next slot of `slot` ms.
    void to_slot_start(int slot) {
        double into = std::fmod(tolz::ms_clock(), double(slot));
        if (into < 0) into += slot;
        offset_ += int64_t(slot - into) + 5;
    }
    void jump(int ms) { offset_ += ms; }

private:
    static int64_t real() { return QDeadlineTimer::current(Qt::PreciseTimer).deadline(); }
    int64_t offset_ = 0;
};

// Services that record the calls; choose_id answers from a list.
class RecordingServices : public BusmonServices {
public:
    QStringList calls;
    QStringList ids_to_choose;
    std::optional<double> row_start;
    QStringList rows;
    std::function<void(frm_demobuszor&)> on_edit_one;

    QString choose_id(frm_demobuszor&, bool delete_mode) override {
        calls << (delete_mode ? QStringLiteral("choose_id delete")
                              : QStringLiteral("choose_id add"));
        return ids_to_choose.isEmpty() ? QString() : ids_to_choose.takeFirst();
    }
    void edit_all_limits(frm_demobuszor&) override { calls << QStringLiteral("edit_all_limits"); }
    void edit_one_limit(frm_demobuszor& w) override {
        calls << QStringLiteral("edit_one_limit %1").arg(w.selected_record);
        if (on_edit_one) on_edit_one(w);
    }
    void save_button(frm_demobuszor&) override { calls << QStringLiteral("save_button"); }
    std::optional<double> row_start_ms() override { return row_start; }
    void write_row(const QString& row) override { rows << row; }
};

// A scripted prompter that runs a step before it answers the suite's message box.
class HookedPrompter : public vrk::test::ScriptedPrompter {
public:
    std::function<void(const platform::GmbRequest&)> before_gmb;
    std::optional<int> gmb(const platform::GmbRequest& req) override {
        if (before_gmb) before_gmb(req);
        return ScriptedPrompter::gmb(req);
    }
};

// A picture of the window for a person to look at, in the test output
// folder: under a real display the screen's own, frame and all.
inline void save_picture(QWidget& w, const QString& name) {
    QPixmap shot;
    if (QGuiApplication::platformName() == QLatin1String("xcb") && w.screen()) {
        QTest::qWait(300);
        const QRect f = w.frameGeometry();
        shot = w.screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height());
    }
    if (shot.isNull()) shot = w.grab();
    const QString path = vrk::test::output_dir() + u'/' + name;
    QVERIFY(shot.save(path));
    qInfo("picture: %s", qPrintable(path));
}

} // namespace bustest
