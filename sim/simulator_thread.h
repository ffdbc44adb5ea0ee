#pragma once
// A Simulator served from a thread of its own, for tests whose code under
// test sleeps without serving events (the link's plain pauses between
// retries): the instrument keeps answering while the test's thread sleeps.
//
// Thread-safety: call() runs a function on the simulator's thread and waits
// for it; everything that changes the simulator or reads its instruments
// goes through it. The members of Simulator marked "any thread" (the log,
// counters, slave_path, the waits) may be called directly on simulator().
#include "sim/simulator.h"

#include <QThread>
#include <functional>
#include <utility>

namespace sim {

class SimulatorThread {
public:
    // Starts the thread and opens the line in it.
    SimulatorThread();
    ~SimulatorThread();
    SimulatorThread(const SimulatorThread&) = delete;
    SimulatorThread& operator=(const SimulatorThread&) = delete;

    bool is_open() const { return open_; }
    QString error() const { return error_; }
    QString slave_path() const { return sim_->slave_path(); }
    QString line_path() const { return sim_->line_path(); }

    // Runs f(simulator) on the simulator's thread and returns when it is done.
    void call(const std::function<void(Simulator&)>& f);
    template <class F> auto get(F f) -> decltype(f(std::declval<Simulator&>())) {
        decltype(f(std::declval<Simulator&>())) result{};
        call([&](Simulator& s) { result = f(s); });
        return result;
    }

    // For the "any thread" members only.
    const Simulator& simulator() const { return *sim_; }

private:
    QThread thread_;
    QObject* anchor_ = nullptr; // lives in thread_; the target of call()
    Simulator* sim_ = nullptr;
    bool open_ = false;
    QString error_;
};

} // namespace sim
