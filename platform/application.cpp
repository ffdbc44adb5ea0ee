#include "platform/application.h"

#include "platform/input_hold.h"

#include <QEvent>

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (!input_hold::is_user_input(event->type())) return QApplication::notify(receiver, event);
    const input_hold::Delivery delivery;
    return QApplication::notify(receiver, event);
}

} // namespace platform
