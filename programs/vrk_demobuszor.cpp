// The RS-485 bus monitor: watches several instruments on one line.
// vrk-demobuszor [-nologo]
#include "busmon/frm_demobuszor.h"
#include "link/link_ui.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vrk-demobuszor"));
    // The poll loop ends the program once it has closed the window: a window
    // closed while the loop still runs must not end it under the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();
    frm_demobuszor form;
    QObject::connect(&form, &frm_demobuszor::program_ended, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    form.form_load();
    form.showMaximized();
    return app.exec();
}
