/*
 * Shows the start window for a limited time, unless the command line or a zero time suppresses it.
 * show_splash() fills the shared state first and then runs the window modally; the getters below
 * give out that state.
 */
#include "common/splash.h"
#include "common/names.h"

#include "common/frm_splash.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "platform/env.h"

namespace splash {
namespace {
struct State {
    QString program_name, description, device_picture, logo_picture, app_path;
    Long time_ms = 0;
};
State& state() {
    static State s;
    return s;
}
} // namespace

Long display_time_from_setting(const QString& text) {
    if (!tolz::is_numeric(text)) return 0;
    const auto v = tolz::to_double(text);
    if (!v || *v < 0) return 0;
    // Capped before the cast, so the value fits a Long: "12000" gives 10000, while "-5" and text
    // that is no number give 0.
    if (*v > 10000) return 10000;
    return static_cast<Long>(tolz::round_half_even(*v));
}

void show_splash(const QString& program_name, const QString& description,
                 const QString& device_picture, const QString& logo_picture, Long time_ms) {
    // Leaves before the state or the settings are touched.
    if (platform::app::command_line().contains(QStringLiteral("-nologo"))) return;
    State& s = state();
    s.app_path = platform::app::program_dir();
    s.program_name = program_name;
    s.description = description;
    s.device_picture = device_picture;
    s.logo_picture = logo_picture;
    const QString stored =
        tolz::get_or_init_setting(names::kVrkShared, QStringLiteral("Splash"),
                                  QStringLiteral("Display-Time-ms"), QStringLiteral("3000"), false);
    Long t = time_ms;
    // A time of 0 from the caller means the stored setting decides; a negative one shows no
    // window.
    if (t == 0) t = display_time_from_setting(stored);
    s.time_ms = t;
    // The state is already filled here, so the getters answer even when no window appears.
    if (t <= 0) return;
    frm_splash window;
    window.exec();
}

QString splash_program_name() {
    return state().program_name;
}
QString splash_description() {
    return state().description;
}
QString splash_device_picture() {
    return state().device_picture;
}
QString splash_logo_picture() {
    return state().logo_picture;
}
QString splash_app_path() {
    return state().app_path;
}
Long splash_time_ms() {
    return state().time_ms;
}

} // namespace splash
