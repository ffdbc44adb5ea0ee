/*
 * Carries out two edits on a record that need the user or another program. The multiplier is asked
 * for in a loop and changed in memory. The hand-off closes the instrument port, publishes the
 * instrument's letter, runs the main program and connects again.
 */
#include "busmon/record_edits.h"

#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "platform/env.h"
#include "platform/prompter.h"

#include <cmath>

namespace demobuszor_bas {
namespace {

constexpr Integer kNormalFocus = 1; // a normal window with the focus

} // namespace

QString default_main_program() {
    return platform::app::program_dir() + QStringLiteral("/vrk-mzorplus");
}

void ask_multiplier(ChannelRecord& record) {
    platform::InputBoxRequest req;
    req.title = QStringLiteral("Multiplier");
    // The first and third characters of the name are the two instruments: "A/B" asks for one unit
    // on A divided by one unit on B.
    req.prompt = QStringLiteral("What is (1 unit of CH3 on Zor+-") + record.name.mid(0, 1) +
                 QStringLiteral(") / (") + names::kCrLf + QStringLiteral("1 unit of CH3 on Zor+-") +
                 record.name.mid(2, 1) + u'?';
    req.default_text = tolz::single_text(record.multiplier);
    for (;;) {
        // Cancel gives no value, which becomes an empty string and takes the same way out as an
        // empty answer.
        const QString answer = platform::prompter().input_box(req).value_or(QString());
        if (answer.isEmpty()) return;
        const auto v = tolz::to_double(answer);
        // A number beyond the range of the multiplier is no number for it.
        if (v && std::isfinite(static_cast<Single>(*v))) {
            record.multiplier = static_cast<Single>(*v);
            return;
        }
    }
}

void edit_in_main_program(QWidget* owner, const RecordTable& table, int index) {
    if (index < 0 || index >= static_cast<int>(table.records.size())) return;
    const ChannelRecord& record = table.records[size_t(index)];
    if (record.id.size() != 1) return;

    // The port has to be free before the main program starts, and it stays closed through all
    // retries of the loop.
    modelzorp::close_instrument_port();
    szor::set_comm_id(record.id);
    for (;;) {
        // The path is read anew on each pass, so a path saved at the end of the loop is the one
        // tried next.
        const QString path = tolz::get_or_init_setting(
            names::kMZorPlus, kSettingsSection, kBaseExecutableKey, default_main_program(), false);
        if (tolz::shell_and_wait(path, {kNoLogoArgument}, kNormalFocus)) break;
        QString error;
        const QString chosen =
            tolz::file_dialog(owner, tolz::kInput, QString(), QString(), path, error, QString());
        // Picking the path that has just failed ends the loop too, so it goes round again only
        // with a different path.
        if (chosen.isEmpty() || chosen == path) break;
        tolz::save_setting(names::kMZorPlus, kSettingsSection, kBaseExecutableKey, chosen);
    }
    modelzorp::connect_instrument();
}

} // namespace demobuszor_bas
