#include "link/rs232.h"
#include "common/names.h"

#include "common/end_program.h"
#include "common/gib.h"
#include "common/program_faults.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "link/hexstr.h"
#include "link/link_screen.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <cmath>
#include <deque>
#include <functional>

namespace rs232 {
namespace {

struct State {
    // Not owned: attach_port stores the address, so the port object has to outlive its use here.
    platform::SerialPort* port = nullptr;
    // Empty or a single character, written in front of every command.
    QString prefix;
    // The shortest wait for a reply in ms. apply_port_settings recomputes it with the rate; until
    // then it is 0 and the caller's time-out stands alone.
    Long min_timeout = 0;
    bool busy = false;
    // Exchanges begun since the last reply that started with "!". The current one is already
    // counted, which is why the retry trace shows one less.
    Long good = 0;
    // Frames sent since the program started.
    uint64_t frames = 0;
    // What the last opening asked for, so a reset can reopen a port whose
    // state can no longer be read.
    Long last_baud = 0;
};
State& st() {
    static State s;
    return s;
}

const QString kNotOpenText = QStringLiteral("Operation valid iff port is open");

bool ends_with_terminator(const QString& s) {
    // Either character ends a reply, and the callers remove exactly one: "OK\r" becomes "OK".
    return !s.isEmpty() && (s.back() == u'\r' || s.back() == u'\n');
}

QString not_open_text(const platform::SerialPort* port) {
    // The text has no terminator. When a reset fails to reopen the port, exchange therefore takes
    // this text as one more failed try and not as a reply.
    return u'!' + (port ? port->port_name() : QStringLiteral("COM0")) +
           QStringLiteral(" Not Open!");
}

// The command as the user may see it: a confidential command keeps its
// two-letter code and hides the rest.
QString shown_text(const QString& command, Shown shown) {
    if (shown == Shown::Plain || command.size() <= 2) return command;
    // The length stays visible: a confidential "PWabc" is shown as "PW***".
    return command.left(2) + QString(command.size() - 2, u'*');
}

QString escaped(const QString& s) {
    // Keeps a traced reply on one line and makes its terminator visible.
    QString out = s;
    out.replace(u'\r', QStringLiteral("\\r"));
    out.replace(u'\n', QStringLiteral("\\n"));
    return out;
}

QString tail_from_comma(const QString& settings) {
    const qsizetype comma = settings.indexOf(u',');
    // "9600,n,8,1" gives ",n,8,1". Without a comma the result is empty, and apply_port_settings
    // then fills in its default.
    return comma < 0 ? QString() : settings.mid(comma);
}

// Sleeps until characters arrive, the line goes away or ms pass. Timers and
// painting go on meanwhile; user input waits until the exchange is over.
void wait_for_input(platform::SerialPort& port, double ms) {
    // Nothing is returned about why the wait ended; the caller reads the port and the clock again.
    // The loop is the receiver of both connections, so they end with it.
    QEventLoop loop;
    QObject::connect(&port, &platform::SerialPort::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&port, &platform::SerialPort::hangup, &loop, &QEventLoop::quit);
    // Rounded up, so that a remaining 0.4 ms waits 1 ms and does not become a wait of 0 that would
    // spin.
    platform::clock::run_loop_for(loop, static_cast<int>(std::ceil(ms)),
                                  QEventLoop::ExcludeUserInputEvents);
}

// Work that asked for the link while an exchange waited, in order.
struct Pending {
    // Becomes null when the object is destroyed, and run_pending then drops the work.
    QPointer<QObject> context;
    std::function<void()> work;
};
std::deque<Pending>& pending() {
    static std::deque<Pending> p;
    return p;
}
bool running_pending = false;

void run_pending() {
    if (running_pending) return; // the loop below goes on once its work returns
    running_pending = true;
    // This call may arrive while another exchange waits in its event loop. The busy test then
    // leaves the queue alone, and the guard of that exchange posts a new run when it ends.
    while (!st().busy && !pending().empty()) {
        // Taken off the queue before it runs, because the work may itself add entries through
        // when_idle.
        Pending p = std::move(pending().front());
        pending().pop_front();
        if (p.context) p.work();
    }
    running_pending = false;
}

// Holds the busy flag for one exchange, however it ends (an Abort in a test
// ends it with an exception); then the work that waited for the link may run.
struct BusyGuard {
    BusyGuard() { st().busy = true; }
    ~BusyGuard() {
        st().busy = false;
        // Posted to the event loop and not run here, so the waiting work does not start inside a
        // destructor while the exchange is still returning its result.
        if (!pending().empty() && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), run_pending,
                                      Qt::QueuedConnection);
    }
    // A copy would clear the flag in its own destructor while the exchange is still running.
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
};

// An exchange asked for while another waits cannot be served without mixing
// two on the wire: it is refused, and the refusal is a fault of the caller's.
QString refused_text() {
    return u'!' + (st().port ? st().port->port_name() : QStringLiteral("COM0")) +
           QStringLiteral(" Busy!");
}
void refuse(const QString& command, Shown shown) {
    // Both the trace and the fault use the masked text, so a confidential command does not leak
    // through a refusal.
    tolz::debug_trace(QStringLiteral("RS232 BUSY, refused ") + shown_text(command, shown), false);
    tolz::program_fault(QStringLiteral("an exchange was asked for while another waited: ") +
                        st().prefix + shown_text(command, shown));
}

// Ends a transaction: lets the input that was held back during the exchange
// through, unless the exchange runs inside the handling of an input event;
// then that input waits in the window system's queue until the handler
// returns, so that it comes in its order (a release never before its press).
void end_transaction() {
    st().busy = false;
    platform::clock::process_pending_events();
}

} // namespace

// ---- The port -------------------------------------------------------------------

void attach_port(platform::SerialPort* port, const QString& id) {
    // Neither opens nor checks the port. The exchanges use whatever port was attached last.
    st().port = port;
    set_id_prefix(id);
}

platform::SerialPort* attached_port() {
    return st().port;
}

void set_id_prefix(const QString& id) {
    if (id.isEmpty()) {
        st().prefix.clear();
        return;
    }
    // Only the first character counts: "b7" gives "b", while "7" is not accepted and gives "A".
    const QChar c = id[0];
    const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'*';
    st().prefix = ok ? QString(c) : QStringLiteral("A");
}

QString id_prefix() {
    return st().prefix;
}
Long min_timeout_ms() {
    return st().min_timeout;
}

double line_time_ms(Long baud) {
    // 7,680,000 divided by the rate: 800 ms at 9600 baud, about 67 ms at 115200. The rate must not
    // be 0.
    return 768.0 * 10 * 1000 / static_cast<double>(baud);
}

Long floor_ms(Long baud) {
    // At 9600 baud this is 800 ms plus the margin.
    return static_cast<Long>(tolz::round_half_even(line_time_ms(baud) + kFloorMarginMs));
}

bool port_is_open(const platform::SerialPort& port) {
    return port.port_open();
}
QString port_name(const platform::SerialPort& port) {
    return port.port_name();
}
QString port_settings(const platform::SerialPort& port) {
    return port.settings();
}

void apply_port_settings(platform::SerialPort& port, const QString& text) {
    Integer next = 0;
    Long b = tolz::parse_long(text, next);
    // The control's settings cannot name the fast rates; open_at_baud sets
    // those on the open device.
    if (b > kFastestSettingsBaud || b <= 0) b = kSlowSettingsBaud;
    // parse_long reports a position counted from 1. For "9600,n,8,1" it is 5, so mid(4) gives
    // ",n,8,1".
    const QString rest = text.mid(next - 1);
    const QString settings =
        QString::number(b) + (rest.size() >= 2 ? rest : QStringLiteral(",n,8,1"));
    // Follows the rate after the replacement above, not the one asked for, and is set before
    // set_settings, which may throw.
    st().min_timeout = floor_ms(b);
    port.set_settings(settings);
}

QString open_at_baud(platform::SerialPort& port, Long baud) {
    // From kDeviceOnlyBaud up the settings text stays as it is, and the rate is set on the open
    // device further down.
    if (baud < kDeviceOnlyBaud)
        apply_port_settings(port, QString::number(baud) + tail_from_comma(port.settings()));
    port.set_port_open(true);
    // Reached only if the opening did not throw, so a throwing attempt leaves the earlier rate in
    // place for reset_port.
    st().last_baud = baud;
    tolz::debug_trace(QStringLiteral("OPEN ") + port.port_name() + u' ' + port.settings(), false);
    QString error;
    // 0 stands for success to the end of the function; each failure sets both the text and a code.
    int code = 0;
    if (port.port_open()) {
        int actual = 0;
        try {
            actual = port.baud_rate();
        } catch (const platform::SerialError& e) {
            error =
                QStringLiteral("Could not read state of the port:") + QString::number(e.os_error());
            code = platform::SerialError::kGetStateFailed;
        }
        // Skipped when the rate could not be read, since actual would still be 0 and would look
        // like a difference.
        if (code == 0 && actual != baud) {
            try {
                port.set_baud_rate(baud);
            } catch (const platform::SerialError& e) {
                error = QStringLiteral("Could not set baud rate of ") + QString::number(baud) +
                        u':' + QString::number(e.os_error());
                code = platform::SerialError::kSetStateFailed;
            }
        }
        // A port that cannot run at the asked rate is closed again, so that
        // the caller's next attempt starts clean; one whose state could not
        // be read stays open.
        if (code == platform::SerialError::kSetStateFailed) port.set_port_open(false);
    } else {
        error = kNotOpenText;
        code = platform::SerialError::kPortNotOpen;
    }
    // Callers test for an empty text, so success must return nothing else. A failure gives its
    // text, a line break and the code.
    if (code == 0) return QString();
    return error + names::kCrLf + QStringLiteral("Error Code:") + QString::number(code);
}

QString open_port(platform::SerialPort& port, const QString& text) {
    Integer next = 0;
    // The asked rate is kept here because apply_port_settings may put another one into the
    // settings; open_at_baud needs the real one.
    const Long full = tolz::parse_long(text, next);
    try {
        apply_port_settings(port, text);
        return open_at_baud(port, full);
    } catch (const platform::SerialError&) {
        return QStringLiteral("Unable to open ") + port.port_name();
    }
}

void close_port(platform::SerialPort& port) {
    // The port stays attached after closing, so reset_port and later exchanges still find it.
    port.set_port_open(false);
    tolz::debug_trace(QStringLiteral("CLOS ") + port.port_name() + u' ' + port.settings(), false);
}

Long port_baud(const platform::SerialPort& port) {
    const QString source = port.objectName();
    // A closed port has no rate to read, so callers must be ready for the exception;
    // check_identity and reset_port both catch it.
    if (!port.port_open())
        throw platform::SerialError(platform::SerialError::kPortNotOpen, kNotOpenText, source);
    try {
        return port.baud_rate();
    } catch (const platform::SerialError& e) {
        // Raised anew with one code and text for every read failure, but the system's error number
        // is carried over.
        platform::SerialError raised(platform::SerialError::kGetStateFailed,
                                     QStringLiteral("Could not read state of the port"), source);
        raised.set_os_error(e.os_error());
        throw raised;
    }
}

QString read_input(platform::SerialPort& port) {
    // Does not wait: an empty text means that nothing has arrived yet.
    if (port.in_buffer_count() == 0) return QString();
    return port.input();
}

void write_output(platform::SerialPort& port, const QString& text) {
    port.set_output(text);
}

void reset_port(const QString& where) {
    platform::SerialPort* port = st().port;
    if (!port) return;
    tolz::debug_trace(QStringLiteral("RS232 Resetting ") + port->port_name() +
                          QStringLiteral(" in ") + where,
                      false);
    // Rate and settings have to be collected before closing, because port_baud throws on a closed
    // port. The rate comes from the device, as the settings text cannot name the fast ones.
    Long baud = 0;
    try {
        baud = port_baud(*port);
    } catch (const platform::SerialError&) {
        // The port did not reopen last time: use what was last applied.
        baud = st().last_baud > 0 ? st().last_baud : 9600;
    }
    const QString settings = port->settings();
    close_port(*port);
    tolz::wait_ms(kResetPauseMs, 0);
    // The result is not passed on. If the port stays closed, the next try in exchange gets the
    // "Not Open!" text and counts as failed.
    open_port(*port, QString::number(baud) + tail_from_comma(settings));
}

// ---- Exchanges --------------------------------------------------------------------

namespace {

// A reply is collected up to the bound and no further: beyond it the rest of
// the line, up to its terminator, is read and thrown away, and the pass is a
// miss. What was kept is the start of the line, without a line end of its
// own, so that nobody takes it for a complete reply.
class ReplyText {
public:
    // Takes what arrived; true once the reply is complete, or the over-long
    // line it began has ended.
    bool take(const QString& chunk_in) {
        QStringView chunk(chunk_in);
        if (skipping_) {
            // The rest of an over-long line from an earlier pass, and the
            // line ends after it, answer no command.
            qsizetype end = 0;
            while (end < chunk.size() && chunk[end] != u'\r' && chunk[end] != u'\n')
                ++end;
            if (end == chunk.size()) return false;
            while (end < chunk.size() && (chunk[end] == u'\r' || chunk[end] == u'\n'))
                ++end;
            skipping_ = false;
            chunk = chunk.mid(end);
        }
        if (chunk.isEmpty()) return done();
        if (overlong_) {
            if (contains_terminator(chunk)) ended_ = true;
            return ended_;
        }
        text_ += chunk;
        const qsizetype body = text_.size() - (ends_with_terminator(text_) ? 1 : 0);
        if (body <= kMaxReplyChars) return ends_with_terminator(text_);
        overlong_ = true;
        ended_ = contains_terminator(QStringView(text_).mid(kMaxReplyChars));
        text_.truncate(kMaxReplyChars);
        while (ends_with_terminator(text_))
            text_.chop(1);
        return ended_;
    }
    // A reply to a command sent while an over-long line of an earlier pass
    // may still be arriving: it starts after that line's end.
    void skip_first_line() { skipping_ = true; }
    bool done() const { return overlong_ ? ended_ : ends_with_terminator(text_); }
    // A complete reply of at most the bound.
    bool complete() const { return !overlong_ && ends_with_terminator(text_); }
    bool overlong() const { return overlong_; }
    // An over-long line that has ended leaves nothing for the next pass.
    bool finished_overlong() const { return overlong_ && ended_; }
    const QString& text() const { return text_; }

private:
    static bool contains_terminator(QStringView s) {
        return s.contains(u'\r') || s.contains(u'\n');
    }
    QString text_;
    bool skipping_ = false;
    bool overlong_ = false;
    bool ended_ = false;
};

// Input that is waiting before a command goes out belongs to no exchange of
// this command (a late reply, the second half of a CR LF pair, noise): taken
// for its reply, it would answer the wrong command.
void drop_stale_input(platform::SerialPort& port, const QString& command, Shown shown) {
    const QString stale = read_input(port);
    if (stale.isEmpty()) return;
    constexpr qsizetype kShownChars = 80;
    tolz::debug_trace(QStringLiteral("RS232 STALE ") + QString::number(stale.size()) +
                          QStringLiteral(" chars thrown away before ") + st().prefix +
                          shown_text(command, shown) + QStringLiteral(": \"") +
                          escaped(stale.left(kShownChars)) +
                          (stale.size() > kShownChars ? QStringLiteral("...") : QString()) + u'"',
                      false);
}

// One send and one wait; reply collects what arrives, bounded.
void send_and_wait_now(const QString& command, double timeout_ms, Shown shown, ReplyText& reply) {
    platform::SerialPort* port = st().port;
    write_output(*port, st().prefix + command + u'\n');
    ++st().frames;
    tolz::debug_trace(QStringLiteral("SENT ") + st().prefix + shown_text(command, shown), false);
    const double wait = std::max(timeout_ms, static_cast<double>(st().min_timeout));
    const double start = tolz::ms_clock();
    for (;;) {
        if (reply.take(read_input(*port))) break;
        const double remaining = start + wait - tolz::ms_clock();
        if (remaining <= 0) break;
        wait_for_input(*port, remaining);
    }
    tolz::debug_trace(QStringLiteral("GOT \"") + escaped(reply.text()) + u'"' +
                          (reply.overlong() ? QStringLiteral(" (over-long, cut)") : QString()),
                      false);
    // Only a complete "OK": without its terminator the instrument may not
    // have taken the new letter.
    if (command.size() == 3 && command.startsWith(QLatin1String("ID")) && reply.complete() &&
        reply.text().chopped(1) == QLatin1String("OK"))
        set_id_prefix(command.mid(2, 1));
}
} // namespace

QString send_and_wait(const QString& command, double timeout_ms, Shown shown) {
    if (st().busy) {
        refuse(command, shown);
        return refused_text();
    }
    const BusyGuard busy;
    platform::SerialPort* port = st().port;
    if (!port || !port->port_open()) return not_open_text(port);
    drop_stale_input(*port, command, shown);
    ReplyText reply;
    send_and_wait_now(command, timeout_ms, shown, reply);
    return reply.text();
}

QString read_reply_once(const QString& command, double timeout_ms) {
    QString r = send_and_wait(command, timeout_ms);
    // A text without a terminator, such as a partial or refused one, is returned whole.
    if (ends_with_terminator(r)) r.chop(1);
    return r;
}

QString transact(const QString& command, double timeout_ms, Shown shown) {
    // The outcome is lost here: a skipped exchange looks like an empty reply. Callers that need
    // the difference use exchange.
    return exchange(command, timeout_ms, shown).text;
}

Exchange exchange(const QString& command, double timeout_ms, Shown shown) {
    State& s = st();
    if (s.busy) {
        // Only a timer or another non-input handler can get here while an
        // exchange waits (user input is held back meanwhile).
        refuse(command, shown);
        return {Outcome::Refused, refused_text()};
    }
    const BusyGuard busy;
    ++s.good;
    if (!s.port || !s.port->port_open()) return {Outcome::NotOpen, not_open_text(s.port)};
    Long failures = 0;
    link_screen::Screen& screen = link_screen::screen();
    QPointer<QObject> window;
    bool have_title = false;
    QString saved_title;
    ReplyText received;
    auto restore_title = [&](const QString& suffix) {
        if (have_title && window) {
            screen.set_window_title(window, saved_title);
            tolz::debug_trace(QStringLiteral("RS232 WHANDLE:") +
                                  QString::number(reinterpret_cast<quintptr>(window.data()), 16) +
                                  QStringLiteral(" RESTORE:") + saved_title + suffix,
                              false);
        }
    };
    // Only the first send of a transaction throws away what is waiting; on
    // a retry pass what has arrived since is the start of this command's
    // late reply.
    drop_stale_input(*s.port, command, shown);
    bool first_pass = true;
    for (;;) {
        const QString waiting =
            first_pass || !s.port->port_open() ? QString() : read_input(*s.port);
        first_pass = false;
        if (!waiting.isEmpty()) {
            if (received.finished_overlong()) received = ReplyText();
            received.take(waiting);
        } else if (!s.port->port_open()) {
            // A reset that could not reopen the port: this pass is a miss.
            received = ReplyText();
            received.take(not_open_text(s.port));
        } else {
            const bool tail_to_come = received.overlong() && !received.finished_overlong();
            received = ReplyText();
            if (tail_to_come) received.skip_first_line();
            send_and_wait_now(command, timeout_ms, shown, received);
        }
        if (received.complete()) {
            const QString& text = received.text();
            if (text.startsWith(u'!')) s.good = 0;
            restore_title(QString());
            end_transaction();
            return {Outcome::Reply, text.chopped(1)};
        }
        ++failures;
        tolz::debug_trace(QStringLiteral("RS232 REPT") +
                              QStringLiteral("%1").arg(failures, 4, 10, QLatin1Char('0')) + u' ' +
                              s.prefix + shown_text(command, shown) + u'(' +
                              tolz::double_text(timeout_ms) + QStringLiteral(") GOT\"") +
                              escaped(received.text()) + QStringLiteral("\" ") +
                              QString::number(s.good - 1) + QStringLiteral(" good messages"),
                          false);
        if (!window) {
            window = screen.active_window();
            if (!window) tolz::debug_trace(QStringLiteral("RS232 whandle=0 0"), false);
        }
        if (window) {
            if (!have_title) {
                saved_title = screen.window_title(window).left(127).trimmed();
                have_title = true;
                tolz::debug_trace(
                    QStringLiteral("RS232 WHANDLE:") +
                        QString::number(reinterpret_cast<quintptr>(window.data()), 16) +
                        QStringLiteral("   TITLE:") + saved_title,
                    false);
            }
            screen.set_window_title(window,
                                    QStringLiteral("No replie to \"") + shown_text(command, shown) +
                                        QStringLiteral("\"  Recieved \"") + received.text() + u'"');
            screen.flash_window(window);
        }
        if (failures % 3 == 0 &&
            failure_prompt(command, received.text(), failures, timeout_ms, QString(), shown) == 2)
            break;
        tolz::wait_ms(kResetPauseMs, 0);
        reset_port(QStringLiteral("get_reply"));
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    restore_title(QStringLiteral("   FAIL"));
    end_transaction();
    return {Outcome::Skipped, QString()};
}

void when_idle(QObject* context, std::function<void()> work) {
    // On a free link the work runs inside this call. Otherwise it runs later from the event loop,
    // and only if context still exists, so queued work needs a live object.
    if (!st().busy) {
        work();
        return;
    }
    pending().push_back({context, std::move(work)});
}

Integer failure_prompt(const QString& command, const QString& got, Long retries, double timeout_ms,
                       const QString& what, Shown shown) {
    const QString port = st().port ? st().port->port_name() : QStringLiteral("COM0");
    QString text = QStringLiteral("Communications Failure on ") + port + names::kCrLf +
                   QStringLiteral("   Sent    :\"") + st().prefix + shown_text(command, shown) +
                   u'"' + names::kCrLf + QStringLiteral("   Got     :\"") + got + u'"' +
                   names::kCrLf + QStringLiteral("   Retries :") + QString::number(retries) +
                   names::kCrLf + QStringLiteral("   Timeout :") + tolz::double_text(timeout_ms) +
                   QStringLiteral(" ms") + names::kCrLf + QStringLiteral("   ExitFlag:False") +
                   names::kCrLf;
    if (!what.isEmpty()) {
        // "integer number" gives "an integer number", "long number" gives "a long number". The
        // quoted "OK" starts with a quotation mark and gets "a".
        const QChar first = what[0];
        const bool vowel = QStringLiteral("aeiou").contains(first);
        text += QStringLiteral("   Expecting ") +
                (vowel ? QStringLiteral("an") : QStringLiteral("a")) + u' ' + what + u'.' +
                names::kCrLf;
    }
    // The answer is the index of the button: 0 Abort, 1 Retry, 2 Skip. Abort ends the program
    // below, so callers only compare with 2.
    const Integer r = gib::gmb_show({text, QStringLiteral("Abort|Retry|Skip"), 0, QString(),
                                     QString::fromLatin1(gib::kDefaultFont)});
    if (r == 0) tolz::end_program_now(1);
    return r;
}

// ---- Typed readers ------------------------------------------------------------------

namespace {

// The common frame of the decimal readers: repeat until `accept` takes the
// reply; the port is reset after every second bad reply and the user asked
// after every third.
template <class Accept>
bool read_decimal(const QString& command, double timeout_ms, const QString& what,
                  const QString& reset_word, Accept accept) {
    // Counts replies that arrived but were not accepted; exchange counts its own time-outs apart.
    // A Skip there returns an empty text, which goes to accept like any other.
    Long bad = 0;
    for (;;) {
        const Exchange e = exchange(command, timeout_ms);
        // A refused exchange is no reply: no reset, no prompt.
        if (e.outcome == Outcome::Refused) return false;
        const QString& reply = e.text;
        if (accept(reply)) return true;
        ++bad;
        // Resets fall on 2, 4, 6 and prompts on 3, 6, 9. At the sixth bad reply the port is reset
        // first and the user asked afterwards.
        if (bad % 2 == 0) reset_port(reset_word);
        if (bad % 3 == 0 && failure_prompt(command, reply, bad, timeout_ms, what) == 2)
            return false;
    }
}

// The hex readers ask after every bad reply.
template <class Accept>
bool read_hex(const QString& command, double timeout_ms, const QString& what, Accept accept) {
    Long bad = 0;
    for (;;) {
        const Exchange e = exchange(command, timeout_ms);
        if (e.outcome == Outcome::Refused) return false;
        const QString& reply = e.text;
        if (accept(reply)) return true;
        ++bad;
        // There is no reset here; a port reset happens only inside exchange, when no terminated
        // reply came.
        if (failure_prompt(command, reply, bad, timeout_ms, what) == 2) return false;
    }
}

bool numeric_reply(const QString& r) {
    return tolz::to_double_dot(r).has_value();
}

} // namespace

QString query_numeric(const QString& command, double timeout_ms, const QString& what) {
    QString value;
    if (!read_decimal(command, timeout_ms, what, QStringLiteral("get_numeric"),
                      [&](const QString& r) {
                          if (!numeric_reply(r)) return false;
                          // The instrument's own text is kept, so that query_single and
                          // query_double convert it themselves.
                          value = r;
                          return true;
                      }))
        return QStringLiteral("0");
    return value;
}

Single query_single(const QString& command, double timeout_ms) {
    const QString t =
        query_numeric(command, timeout_ms, QStringLiteral("32-bit floating point number"));
    return static_cast<Single>(tolz::to_double_dot(t).value_or(0));
}

double query_double(const QString& command, double timeout_ms) {
    const QString t =
        query_numeric(command, timeout_ms, QStringLiteral("64-bit floating point number"));
    return tolz::to_double_dot(t).value_or(0);
}

Long query_long(const QString& command, double timeout_ms) {
    Long value = 0;
    if (!read_decimal(command, timeout_ms, QStringLiteral("long number"),
                      QStringLiteral("get_si32"), [&](const QString& r) {
                          Integer next = 0;
                          const Long v = tolz::parse_long(r, next);
                          // The whole reply must be the number. For "123" the position after it is
                          // 4, which is the size plus 1; a number with text behind it is rejected.
                          if (next != r.size() + 1) return false;
                          value = v;
                          return true;
                      }))
        return 0;
    return value;
}

Integer query_integer(const QString& command, double timeout_ms) {
    Integer value = 0;
    if (!read_decimal(command, timeout_ms, QStringLiteral("integer number"),
                      QStringLiteral("get_si16"), [&](const QString& r) {
                          // Parsed into a local, so a rejected reply cannot change the result.
                          Integer v = 0, next = 0;
                          if (!tolz::parse_int_whole(r, v, next)) return false;
                          value = v;
                          return true;
                      }))
        return 0;
    return value;
}

bool send_until_ok(const QString& command, double timeout_ms, Integer tries, Shown shown) {
    // At least one try is made, even for a count of 0 or less.
    const Integer series = tries < 1 ? Integer(1) : tries;
    for (;;) {
        QString last;
        for (Integer i = 0; i < series; ++i) {
            const Exchange e = exchange(command, timeout_ms, shown);
            if (e.outcome == Outcome::Refused) return false;
            last = e.text;
            // Must match exactly; the terminator is already gone. Any other text, also the one for
            // a closed port, uses up a try.
            if (last == QLatin1String("OK")) return true;
            tolz::debug_trace(QStringLiteral("RS232 OK-RETRY:SENT") + st().prefix +
                                  shown_text(command, shown) + QStringLiteral(" GOT") + last,
                              false);
        }
        // Retry starts a new series of the same length. The prompt shows the length of the series,
        // not the total of all tries.
        if (failure_prompt(command, last, series, timeout_ms, QStringLiteral("\"OK\""), shown) == 2)
            return false;
    }
}

namespace {
// A hex reader: the reply must be hex text of a length `fits` accepts;
// nothing after Skip.
template <class T, class Fits, class Convert>
std::optional<T> read_hex_value(const QString& command, double timeout_ms, const QString& what,
                                Fits fits, Convert convert) {
    T value = 0;
    if (!read_hex(command, timeout_ms, what, [&](const QString& r) {
            // Both tests come before convert, so only hex text of an accepted length is converted.
            if (!hexstr::is_hex_text(r) || !fits(r.size())) return false;
            value = static_cast<T>(convert(r));
            return true;
        }))
        return std::nullopt;
    return value;
}
} // namespace

std::optional<Long> read_hex_long(const QString& command, double timeout_ms, bool allow_long) {
    // Up to eight digits, the width of a 32-bit value, unless allow_long lifts the limit. An empty
    // result lets the caller tell Skip from a real 0.
    return read_hex_value<Long>(
        command, timeout_ms, QStringLiteral("hex-long32"),
        [&](qsizetype n) { return allow_long || n <= 8; }, hexstr::hex_to_long);
}

Long query_hex_long(const QString& command, double timeout_ms, bool allow_long) {
    return read_hex_long(command, timeout_ms, allow_long).value_or(0);
}

Integer query_hex_int16(const QString& command, double timeout_ms, bool allow_long) {
    // Four digits are the width of 16 bits; allow_long lifts the limit here too. Skip gives 0.
    return read_hex_value<Integer>(
               command, timeout_ms, QStringLiteral("hex-int16"),
               [&](qsizetype n) { return allow_long || n <= 4; }, hexstr::hex_to_int16)
        .value_or(0);
}

Integer query_hex_int(const QString& command, double timeout_ms) {
    return read_hex_value<Integer>(
               command, timeout_ms, QStringLiteral("hex-int"), [](qsizetype) { return true; },
               hexstr::hex_to_int16)
        .value_or(0);
}

Integer query_hex_byte(const QString& command, double timeout_ms) {
    // Exactly two characters: "0F" is taken, "F" is a bad reply and brings up the prompt.
    return read_hex_value<Integer>(
               command, timeout_ms, QStringLiteral("hex-int8"), [](qsizetype n) { return n == 2; },
               hexstr::hex_to_int16)
        .value_or(0);
}

bool busy() {
    return st().busy;
}
Long good_messages() {
    return st().good;
}
uint64_t frames_sent() {
    // Repeats count as well: a command answered at the third sending adds 3.
    return st().frames;
}

} // namespace rs232
