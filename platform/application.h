#pragma once
// The application object of every windowed program: a QApplication that
// marks each delivery of user input, so that the waits and yields made while
// one is handled leave later input queued (platform/input_hold.h).
#include <QApplication>

namespace platform {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
