/*
 * Keeps typed settings as text: the typed calls all go through get_setting and save_setting, which
 * check for empty names. Typed readers pass their default on as text, so a missing key takes the
 * same parsing and clamping as a stored value. The sync functions read first and then save the
 * result, which fills in defaults and rewrites stored text in its normal form.
 */
#include "common/tolz_settings.h"
#include "common/names.h"

#include "common/tolz_text.h"
#include "platform/env.h"
#include "platform/settings_store.h"

#include <cmath>

namespace tolz {
namespace {
bool any_empty(const QString& a, const QString& b, const QString& c) {
    return a.isEmpty() || b.isEmpty() || c.isEmpty();
}
} // namespace

const QString& missing_key_sentinel() {
    // Built on first use and kept, so the returned reference stays valid. Six copies give 306
    // characters, cut to 267.
    static const QString s =
        QStringLiteral("VRK settings marker for a key that does not exist. ").repeated(6).left(267);
    return s;
}

platform::settings::Deletion delete_setting(const QString& app, const QString& section,
                                            const QString& key) {
    using platform::settings::Deletion;
    if (app.isEmpty() || section.isEmpty()) return Deletion::Done;
    // Comes after the check of app and section, so an empty key reaches a section only when both
    // are named.
    if (key.isEmpty()) return platform::settings::delete_section(app, section);
    const auto v = platform::settings::get(app, section, key);
    if (v && !v->isEmpty() && !platform::settings::delete_key(app, section, key))
        return Deletion::Failed;
    return Deletion::Done;
}

QString save_setting(const QString& app, const QString& section, const QString& key,
                     const QString& value) {
    if (!any_empty(app, section, key)) platform::settings::save(app, section, key, value);
    return value;
}

QString get_setting(const QString& app, const QString& section, const QString& key,
                    const QString& default_value) {
    if (any_empty(app, section, key)) return default_value;
    return platform::settings::get(app, section, key).value_or(default_value);
}

QString get_or_init_setting(const QString& app, const QString& section, const QString& key,
                            const QString& default_value, bool force) {
    // The marker as default tells a missing key from a stored empty text, which is returned as it
    // is. An empty name also yields the marker; the save then writes nothing and the caller still
    // gets the default.
    const QString v = get_setting(app, section, key, missing_key_sentinel());
    if (v == missing_key_sentinel() || force) {
        save_setting(app, section, key, default_value);
        return default_value;
    }
    return v;
}

bool save_bool_setting(const QString& app, const QString& section, const QString& key, bool value) {
    save_setting(app, section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
    return value;
}

bool get_bool_setting(const QString& app, const QString& section, const QString& key,
                      bool default_value) {
    const QString t = get_setting(app, section, key,
                                  default_value ? QStringLiteral("True") : QStringLiteral("False"));
    // A number is compared as text: "0" is false and "1" is true. The words must match exactly in
    // case, and other text gives the default.
    if (is_numeric(t)) return t != QLatin1String("0");
    if (t == QLatin1String("False")) return false;
    if (t == QLatin1String("True")) return true;
    return default_value;
}

bool sync_bool_setting(const QString& app, const QString& section, const QString& key,
                       bool default_value) {
    // Stored "1" becomes "True" here, and text that can't be read is replaced by the default.
    return save_bool_setting(app, section, key, get_bool_setting(app, section, key, default_value));
}

Integer save_int_setting(const QString& app, const QString& section, const QString& key,
                         Integer value) {
    save_setting(app, section, key, QString::number(value));
    return value;
}

Integer get_int_setting(const QString& app, const QString& section, const QString& key,
                        Integer default_value, Integer& min, Integer& max) {
    const QString t = get_setting(app, section, key, QString::number(default_value));
    const auto x = to_double(t);
    // Text that is no number returns the default unclamped. With bounds 1 to 10, a default of 50
    // comes back as 50 here, but as 10 when the key is missing.
    if (!x) return default_value;
    // The bounds are references, so the caller sees them widened. Equal bounds stay and allow just
    // that one value.
    if (max < min) {
        max = 32767;
        min = -32768;
    }
    if (*x < min) return min;
    if (*x > max) return max;
    // Clamping comes first, and whole-number bounds mean rounding can't leave the range. Halves go
    // to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<Integer>(round_half_even(*x));
}

Integer sync_int_setting(const QString& app, const QString& section, const QString& key,
                         Integer default_value, Integer& min, Integer& max) {
    // The clamped value is what gets stored: with bounds 1 to 10, "99" becomes "10".
    return save_int_setting(app, section, key,
                            get_int_setting(app, section, key, default_value, min, max));
}

double save_double_setting(const QString& app, const QString& section, const QString& key,
                           double value) {
    save_setting(app, section, key, double_text(value));
    return value;
}

double get_double_setting(const QString& app, const QString& section, const QString& key,
                          double default_value, double min, double max) {
    const QString t = get_setting(app, section, key, double_text(default_value));
    const auto x = to_double(t);
    if (!x) return default_value;
    // Equal bounds turn clamping off here, unlike in get_int_setting.
    if (min < max) {
        if (*x < min) return min;
        if (*x > max) return max;
    }
    return *x;
}

double sync_double_setting(const QString& app, const QString& section, const QString& key,
                           double default_value, double min, double max) {
    return save_double_setting(app, section, key,
                               get_double_setting(app, section, key, default_value, min, max));
}

void register_app_path() {
    const QString base = platform::app::program_base_name();
    save_setting(names::kVrkShared, QStringLiteral("Directories"),
                 base + QStringLiteral(" Application Path"), platform::app::program_dir());
    // Removes the entry named by the bare program name, once the longer name is saved. The name
    // must not be empty, as delete_setting takes an empty key to mean the whole section.
    delete_setting(names::kVrkShared, QStringLiteral("Directories"), base);
}

} // namespace tolz
