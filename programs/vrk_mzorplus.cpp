// The main program: shows, graphs and saves the three channels of a
// Model Zor+ instrument and edits its configuration:
// vrk-mzorplus [-nologo] [-nonewversioncheck] [-nocommportscan] [FILE.zorp]
#include "dialogs/register_dialogs.h"
#include "link/link_ui.h"
#include "mainwin/frm_mzorplus.h"
#include "platform/application.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vrk-mzorplus"));
    // The program ends through its shutdown task, not when a window closes:
    // a second close request lets the main window go while that task waits.
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();
    // The Edit and File menus open the dialogs through the table they fill.
    dialogs::register_dialogs();
    frm_mzorplus form;
    form.form_load();
    form.showMaximized();
    return app.exec();
}
