/*
 * Rebuilds the record table from an ID string and links the records to the settings store. Channel
 * records come first, filled from the instruments' replies, and the efficiency records follow with
 * fixed values. Each record gets its defaults before its stored graph settings are applied over
 * them, because the defaults also serve as the text for a missing key.
 */
#include "busmon/record_table.h"

#include "common/names.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "link/zorp_words.h"

#include <cmath>

namespace demobuszor_bas {
namespace {

constexpr double kDisplayStepDivisor = 655360000.0;

// A reply that is no number counts as 0, and so does one too large for a Single: 1e39 fits a
// double but becomes infinite when narrowed.
Single full_scale_of(const QString& reply) {
    const auto v = tolz::to_double_dot(reply);
    if (!v) return 0;
    const auto fs = static_cast<Single>(*v);
    return std::isfinite(fs) ? fs : 0;
}

} // namespace

// The default is made from the record's current values, so the record must be filled in before
// this is called.
QString read_graph_settings(const ChannelRecord& record) {
    return tolz::get_or_init_setting(names::kMZorPlus, kSettingsSection, settings_key(record),
                                     graph_settings_text(record), false);
}

void store_graph_settings(const ChannelRecord& record) {
    tolz::save_setting(names::kMZorPlus, kSettingsSection, settings_key(record),
                       graph_settings_text(record));
}

RecordTable::RebuildResult RecordTable::rebuild(const QString& id_string, bool show_eff,
                                                const Query& query) {
    RebuildResult result;
    // Has to be set before the next line, since instrument_count takes its result from the length
    // of this string.
    id_string_ = id_string;
    const int n = instrument_count();
    eff_count_ = demobuszor_bas::eff_count(n, show_eff);
    records.clear();
    records.reserve(static_cast<size_t>(3 * n + eff_count_));

    for (int i = 0; i < n; ++i) {
        const QString letter = id_string.mid(i, 1);
        for (int c = 1; c <= 3; ++c) {
            const QString digit = QString::number(c);
            ChannelRecord r;
            r.id = letter;
            r.name = digit;
            r.units = query(QStringLiteral("UN") + digit, letter);
            r.full_scale = full_scale_of(query(QStringLiteral("FS") + digit, letter));
            r.type = query(QStringLiteral("TY") + digit, letter);
            r.previous_value = kNoValue;
            r.format = tolz::sig_digits_pattern(r.full_scale, 6, false);
            // A full scale of 655.36 gives a step of about 0.000001; a full scale of 0 gives a
            // step of 0.
            r.display_step = static_cast<Single>(r.full_scale / kDisplayStepDivisor);
            r.graph_flag = true;
            result.unit_labels.push_back(query(QStringLiteral("UN") + digit, letter));
            // Settings that are not five fields leave the record as it is.
            apply_graph_settings(r, read_graph_settings(r), true);
            records.push_back(r);
        }
    }

    for (int k = 0; k < eff_count_; ++k) {
        ChannelRecord r;
        r.id = kEffId;
        // An efficiency record uses its ratio name as its units as well.
        r.name = r.units = eff_name(id_string, k, eff_count_);
        r.full_scale = 100.0f;
        r.type = kEffId;
        r.previous_value = kNoValue;
        r.format = tolz::sig_digits_pattern(100, 6, false);
        r.display_step = static_cast<Single>(modelzorp::resolution_step(100, 4, 5));
        r.graph_flag = true;
        r.multiplier = 1.0f;
        const QString stored = read_graph_settings(r);
        if (!apply_graph_settings(r, stored, false)) {
            // A value the program cannot read would stop every start; the
            // record's default takes its place.
            result.unparsable << stored;
            // The failed parse left the record at the defaults set above, so those are what is
            // stored, and the next line applies them through the same parser.
            store_graph_settings(r);
            apply_graph_settings(r, graph_settings_text(r), false);
        }
        // A stored multiplier of 0 would keep the ratio at 0 for ever.
        if (r.multiplier == 0) r.multiplier = 1.0f;
        records.push_back(r);
    }

    // Reached only after the records are complete: an exception thrown by a query leaves the
    // previously stored ID string in place.
    tolz::save_setting(names::kMZorPlus, kSettingsSection, kIdStringKey, id_string);
    return result;
}

} // namespace demobuszor_bas
