// The serial demo: polls the three channels of the instrument on COM1:
// vrk-demozorplus
#include "demo/frm_demozorplus.h"
#include "platform/application.h"
#include "platform/platform_ui.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vrk-demozorplus"));
    platform_ui::install();
    frm_demozorplus form;
    // A failure during a poll ends the program from inside the event loop.
    QObject::connect(&form, &frm_demozorplus::program_ended, &app, &QCoreApplication::exit);
    if (!form.form_load()) return 1;
    form.show();
    return app.exec();
}
