#pragma once
// The main window against a simulated instrument on COM1 at 115200 baud,
// with data and configuration folders and port settings of the test's own.
#include "tests/support/registry.h"

#include "common/tolz_files.h"
#include "link/modelzorp.h"
#include "mainwin/frm_mzorplus.h"
#include "platform/env.h"
#include "platform/regional.h"
#include "platform/settings_store.h"
#include "sim/instrument.h"
#include "tests/link/sim_link.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

namespace vrk::test {

class MainFixture {
public:
    std::unique_ptr<SimLink> link;
    std::unique_ptr<frm_mzorplus> w;
    int ended = 0;
    QString data_dir;

    // Fresh settings of the port and the program, a fresh instrument.
    void set_up() {
        ended = 0;
        data_dir = path_of(QStringLiteral("data"));
        QDir().mkpath(data_dir);
        QDir().mkpath(path_of(QStringLiteral("conf")));
        platform::settings::save("MZorPlus", "Directories", "Data Directory", data_dir);
        platform::settings::save("MZorPlus", "Directories", "Configuration Directory",
                                 path_of(QStringLiteral("conf")));
        platform::settings::delete_section("MZorPlus", "buszor-Demo");
        platform::settings::delete_section("MZorPlus", "Other");
        platform::settings::delete_section("MZorPlus-COM1", "Settings");
        platform::settings::delete_section("MZorPlus-COM1", "Graphing Settings");
        platform::app::set_command_line(QStringLiteral("-nologo"));
        set_tech_mode(QStringLiteral("none"));
        link = std::make_unique<SimLink>();
    }
    // As set_up, and without the Save Options dialog's values or data files.
    void set_up_saving() {
        set_up();
        platform::settings::delete_section("MZorPlus", "DataDir Settings");
        for (const QString& f : QDir(data_dir).entryList({"*.csv"}, QDir::Files))
            QFile::remove(data_dir + u'/' + f);
    }
    void tear_down() {
        w.reset();
        link.reset();
        tolz::close_all_files();
        platform::regional::reset_from_system();
    }

    void make_window() {
        w = std::make_unique<frm_mzorplus>();
        w->set_program_end([this] { ++ended; });
    }
    // The Load handler; the first tick is left to the test unless asked.
    void load(bool keep_timer = false) {
        make_window();
        w->form_load();
        if (!keep_timer) w->tmr_graphing->stop();
    }
    void drain_tasks() {
        while (w->next_task() != mainwin::task::kNone) {
        }
    }
};

} // namespace vrk::test
