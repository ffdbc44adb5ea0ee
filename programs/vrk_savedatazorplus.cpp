// The data logger: records the instrument's sample stream into a capture
// file and converts it into engineering units on exit. No command line.
#include "link/link_ui.h"
#include "platform/application.h"
#include "utilities/savedata/frm_savedatazorplus.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vrk-savedatazorplus"));
    // The program ends when its window's work is done, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();
    frm_savedatazorplus form;
    return form.run();
}
