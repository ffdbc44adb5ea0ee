// Uploads a configuration file to the connected instrument:
// vrk-tozorplus [PATH]
// Exit status 0 when the whole file was uploaded, else 1.
#include "link/link_ui.h"
#include "platform/application.h"
#include "utilities/copy/frm_zorplus.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vrk-tozorplus"));
    // The program ends when its window's work is done, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();
    frm_zorplus form(frm_zorplus::Direction::ToZor);
    form.form_load();
    return form.exit_code();
}
