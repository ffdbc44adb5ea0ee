#pragma once
// What the dialogs' tests share: the main window's services as a test sees
// them, and the edit-menu lock set without asking.
#include "tests/support/scripted_prompter.h"

#include "common/passwordzorplus.h"
#include "mainwin/main_services.h"

#include <QString>

namespace vrk::test {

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

} // namespace vrk::test
