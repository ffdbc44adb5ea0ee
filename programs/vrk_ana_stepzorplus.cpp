// Steps the analog outputs of the connected instrument through 31 fixed
// levels, and opens the front-panel keypad: vrk-ana_stepzorplus
#include "link/link_ui.h"
#include "link/modelzorp.h"
#include "platform/application.h"
#include "utilities/ana_step/frm_ana_stepzorplus.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vrk-ana_stepzorplus"));
    // The program ends from its loop, after "AO-1", not when its window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();
    frm_ana_stepzorplus form;
    form.form_load();
    const int status = app.exec();
    modelzorp::close_instrument_port();
    return status;
}
