// Uploads a configuration file to the connected instrument:
// vrk-tozorplus [PATH]
#include "link/link_ui.h"
#include "utilities/copy/frm_zorplus.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vrk-tozorplus"));
    // The program ends when its window's work is done, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();
    frm_zorplus form(frm_zorplus::Direction::ToZor);
    form.form_load();
    return 0;
}
