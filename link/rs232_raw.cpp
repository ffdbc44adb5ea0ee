#include "link/rs232_raw.h"

#include "common/tolz_time.h"
#include "link/rs232.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

#include <QEventLoop>
#include <algorithm>
#include <cmath>

namespace rs232_raw {
namespace {

bool busy_flag = false;

platform::SerialPort* open_port() {
    platform::SerialPort* port = rs232::attached_port();
    return port && port->port_open() ? port : nullptr;
}

bool is_terminator(QChar c) {
    return c == u'\r' || c == u'\n';
}

QString escaped(QString s) {
    s.replace(u'\r', QStringLiteral("\\r"));
    s.replace(u'\n', QStringLiteral("\\n"));
    return s;
}

// Sorts received text into the reply and what goes aside, keeping the
// order of everything that goes aside.
class LineSorter {
public:
    LineSorter(const Accept& accept, const Aside& aside) : accept_(accept), aside_(aside) {}

    // True once the reply is found; what follows it goes aside at once.
    bool take(QString text) {
        // The LF of a CR LF pair that ended the last piece's reply.
        if (lf_due_ && !text.isEmpty()) {
            if (text[0] == u'\n') text.remove(0, 1);
            lf_due_ = false;
        }
        if (found_) {
            pass(text);
            return true;
        }
        pending_ += text;
        qsizetype kept = 0;  // the start of what has yet to go aside
        qsizetype start = 0; // the start of the line being read
        qsizetype i = 0;
        while (i < pending_.size()) {
            if (!is_terminator(pending_[i])) {
                ++i;
                continue;
            }
            const QString line = pending_.mid(start, i - start);
            qsizetype end = i + 1;
            const bool reply = accept_(line);
            // The reply, and a reply of the wrong kind (a refusal, a late
            // answer), are no part of the stream.
            if (reply || !looks_like_stream(line)) {
                // A CR LF pair ends such a line as one line end.
                if (pending_[i] == u'\r') {
                    if (end == pending_.size())
                        lf_due_ = true;
                    else if (pending_[end] == u'\n')
                        ++end;
                }
                pass(pending_.mid(kept, start - kept));
                kept = end;
                if (reply) {
                    reply_ = line;
                    found_ = true;
                    pass(pending_.mid(end));
                    pending_.clear();
                    return true;
                }
                other_ = line;
            }
            start = end;
            i = end;
        }
        // Whole lines of the stream go aside now; a partial one waits, as
        // it may be the start of the reply.
        pass(pending_.mid(kept, start - kept));
        pending_.remove(0, start);
        return false;
    }
    // The exchange is over: a partial line left belongs to the stream.
    void finish() {
        pass(pending_);
        pending_.clear();
    }
    bool found() const { return found_; }
    QString reply() const { return reply_; }
    QString other() const { return other_; }

private:
    void pass(const QString& text) {
        if (!text.isEmpty() && aside_) aside_(text);
    }

    const Accept& accept_;
    const Aside& aside_;
    QString pending_;
    QString reply_;
    QString other_;
    bool found_ = false;
    bool lf_due_ = false;
};

// Runs the loop until it is quit, ms pass, the line goes away or (when
// wake_on_input) characters arrive.
void run_wait(QEventLoop& loop, platform::SerialPort* port, double ms, bool wake_on_input,
              QEventLoop::ProcessEventsFlags flags) {
    if (port) {
        if (wake_on_input)
            QObject::connect(port, &platform::SerialPort::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(port, &platform::SerialPort::hangup, &loop, &QEventLoop::quit);
    }
    platform::clock::run_loop_for(loop, static_cast<int>(std::ceil(std::max(ms, 0.0))), flags);
}

struct BusyGuard {
    BusyGuard() { busy_flag = true; }
    ~BusyGuard() { busy_flag = false; }
};

} // namespace

int bytes_waiting() {
    platform::SerialPort* port = open_port();
    return port ? port->in_buffer_count() : 0;
}

QString read_all() {
    platform::SerialPort* port = open_port();
    return port ? port->input() : QString();
}

void move_pending_aside(const Aside& aside) {
    if (bytes_waiting() == 0) return;
    const QString text = read_all();
    if (!text.isEmpty() && aside) aside(text);
}

void wait(QEventLoop& loop, double ms, bool wake_on_input) {
    run_wait(loop, rs232::attached_port(), ms, wake_on_input, QEventLoop::AllEvents);
}

void take_in_blocks(int ms) {
    platform::clock::sleep_ms(ms);
    platform::clock::process_pending_events();
}

bool looks_like_stream(const QString& line) {
    for (QChar c : line) {
        const char16_t u = c.unicode();
        const bool hex =
            (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
        if (!hex && u != u',') return false;
    }
    return true;
}

Outcome exchange(const QString& command, double timeout_ms, const Accept& accept,
                 const Aside& aside) {
    Outcome out;
    platform::SerialPort* port = open_port();
    if (!port || busy_flag || rs232::busy()) {
        tolz::debug_trace(QStringLiteral("RS232RAW refused ") + command, false);
        return out;
    }
    BusyGuard guard;
    move_pending_aside(aside);
    const QString frame = rs232::id_prefix() + command;
    port->set_output(frame + u'\n');
    tolz::debug_trace(QStringLiteral("SENT ") + frame, false);
    const double wait_ms = std::max(timeout_ms, static_cast<double>(rs232::min_timeout_ms()));
    const double deadline = tolz::ms_clock() + wait_ms;
    LineSorter sorter(accept, aside);
    for (;;) {
        if (sorter.take(read_all())) break;
        const double remaining = deadline - tolz::ms_clock();
        if (remaining <= 0 || !port->port_open()) break;
        // Input from the user waits until the exchange is over, so that a
        // click can never start a second exchange in the middle of this one.
        QEventLoop loop;
        run_wait(loop, port, remaining, true, QEventLoop::ExcludeUserInputEvents);
    }
    sorter.finish();
    out.got = sorter.found();
    out.reply = sorter.reply();
    out.other = sorter.other();
    tolz::debug_trace(out.got ? QStringLiteral("GOT \"") + escaped(out.reply) + u'"'
                              : QStringLiteral("GOT nothing, last \"") + escaped(out.other) + u'"',
                      false);
    return out;
}

bool send_until_ok(const QString& command, double timeout_ms, Integer tries, const Aside& aside) {
    const Integer series = std::max<Integer>(tries, 1);
    const Accept ok = [](const QString& line) { return line == QLatin1String("OK"); };
    const double shown_ms = std::max(timeout_ms, static_cast<double>(rs232::min_timeout_ms()));
    for (;;) {
        QString got;
        for (Integer i = 0; i < series; ++i) {
            const Outcome o = exchange(command, timeout_ms, ok, aside);
            if (o.got) return true;
            got = o.other;
        }
        if (rs232::failure_prompt(command, got, series, shown_ms, QStringLiteral("\"OK\"")) == 2)
            return false;
    }
}

QString query(const QString& command, double timeout_ms, Integer tries, const Accept& accept,
              const Aside& aside) {
    QString other;
    for (Integer i = 0; i < std::max<Integer>(tries, 1); ++i) {
        const Outcome o = exchange(command, timeout_ms, accept, aside);
        if (o.got) return o.reply;
        if (!o.other.isEmpty()) other = o.other;
    }
    return other;
}

bool busy() {
    return busy_flag;
}

} // namespace rs232_raw
