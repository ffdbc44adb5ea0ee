// Writes the connected instrument's configuration into a configuration file:
// vrk-fromzorplus [PATH]
// Exit status 0 when the whole configuration was written, else 1.
#include "link/link_ui.h"
#include "platform/application.h"
#include "utilities/copy/frm_zorplus.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vrk-fromzorplus"));
    // The program ends when its window's work is done, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();
    frm_zorplus form(frm_zorplus::Direction::FromZor);
    form.form_load();
    return form.exit_code();
}
