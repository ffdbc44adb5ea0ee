/*
 * Runs a Simulator's whole life, from construction to deletion, inside its own thread by posting
 * blocking calls to an anchor object there.
 */
#include "sim/simulator_thread.h"

#include <QMetaObject>

namespace sim {

SimulatorThread::SimulatorThread() {
    thread_.setObjectName(QStringLiteral("zorsim"));
    thread_.start();
    anchor_ = new QObject;
    anchor_->moveToThread(&thread_);
    // Blocks until the lambda ends, so sim_, open_ and error_ are set before the constructor
    // returns.
    QMetaObject::invokeMethod(
        anchor_,
        [this] {
            sim_ = new Simulator;
            open_ = sim_->open(&error_);
        },
        Qt::BlockingQueuedConnection);
}

SimulatorThread::~SimulatorThread() {
    // Notifiers and timers must go in the thread that owns them.
    QMetaObject::invokeMethod(
        anchor_,
        [this] {
            delete sim_;
            sim_ = nullptr;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    // Deleted from outside its thread, which is possible only because wait() has seen that thread
    // finish.
    delete anchor_;
}

void SimulatorThread::call(const std::function<void(Simulator&)>& f) {
    // A nested call runs directly, since a blocking queued call to the current thread would
    // deadlock.
    if (QThread::currentThread() == &thread_) {
        f(*sim_);
        return;
    }
    QMetaObject::invokeMethod(
        anchor_, [&] { f(*sim_); }, Qt::BlockingQueuedConnection);
}

} // namespace sim
