// Shows a configuration file as the configuration sheet and prints it:
// vrk-printzorplus [PATH], or vrk-printzorplus -p PATH to print and end.
#include "link/link_ui.h"
#include "platform/application.h"
#include "printsheet/frm_printzorplus_init.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vrk-printzorplus"));
    link_ui::install();
    frm_printzorplus_init form;
    form.form_load();
    app.exec();
    return form.exit_code();
}
