// The RS-485 bus monitor: watches several instruments on one line.
// vrk-demobuszor [-nologo]
#include "busmon/bus_parts.h"
#include "busmon/frm_demobuszor.h"
#include "link/link_ui.h"
#include "platform/application.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vrk-demobuszor"));
    // The poll loop ends the program once it has closed the window: a window
    // closed while the loop still runs must not end it under the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();
    // The parts outlive the window: a data file still open at the end is
    // closed with every row written.
    BusParts parts;
    frm_demobuszor form;
    form.set_services(&parts);
    QObject::connect(&form, &frm_demobuszor::program_ended, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    form.form_load();
    form.showMaximized();
    return app.exec();
}
