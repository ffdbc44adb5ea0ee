#include "platform/application.h"

#include "platform/input_hold.h"

#include <QEvent>
#include <csignal>

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // Past a file-size limit the system's default for SIGXFSZ ends the
    // program mid-row; ignored, the write fails with EFBIG and the file
    // layer asks about it as about a full disk.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, nullptr);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (!input_hold::is_user_input(event->type())) return QApplication::notify(receiver, event);
    const input_hold::Delivery delivery;
    return QApplication::notify(receiver, event);
}

} // namespace platform
