/*
 * Runs the instrument's end of a pseudo-terminal line. Bytes read from the master end are cut into
 * frames at CR or LF, held until their last character would have arrived on a paced line, and
 * passed to the instruments they address. The reply, changed by the first matching fault if there
 * is one, becomes one or more chunks in an output queue, which a pump writes out at line speed.
 * Opening creates the terminal pair and its symbolic link before the socket notifiers are
 * attached; hanging up removes them in reverse and empties the queues. The log, shared under a
 * mutex, also drives the wait functions.
 */
#include "sim/simulator.h"

#include "sim/pty.h"
#include "sim/stream.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace sim {

namespace {

// The longest frame kept, without its terminator: 512 characters pass, and the 513th discards the
// frame and everything up to the next CR or LF.
constexpr qsizetype kMaxFrame = 512;
// Characters of a paced reply handed over at once.
constexpr qsizetype kReceiveGroup = 8;

// The asterisk counts as an ID character because it addresses every instrument at once.
bool is_id_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*';
}

// Sleeps a wait of less than a millisecond to within microseconds. The
// system's sleep wakes tens of microseconds late, which at fast rates would
// pass for line time; the last stretch is waited out on the clock.
void sleep_exactly(double ms) {
    // A wait of 0.5 ms sleeps for about 0.42 ms and spins for the last 0.08 ms. The spin loop
    // tests the clock, so a sleep cut short by a signal still does not end the wait early.
    constexpr double kSpinMs = 0.08;
    const double until = now_ms() + ms;
    if (ms > kSpinMs) {
        const long ns = long((ms - kSpinMs) * 1e6);
        timespec ts{ns / 1000000000L, ns % 1000000000L};
        nanosleep(&ts, nullptr);
    }
    while (now_ms() < until) {
    }
}

} // namespace

// Milliseconds on the monotonic clock, which setting the system time does not move. Log entries,
// frame due times and chunk start times all use it and can be compared directly.
double now_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

Fault Fault::silence(const QByteArray& match, int times) {
    Fault f;
    f.kind = Kind::Silence;
    f.match = match;
    f.times = times;
    return f;
}

// The delay comes on top of the general response delay and the reply's own busy time, and does not
// replace them.
Fault Fault::late(const QByteArray& match, int delay_ms) {
    Fault f;
    f.kind = Kind::Late;
    f.match = match;
    f.delay_ms = delay_ms;
    return f;
}

// Chunk sizes {2, 3} cut the six bytes "12.34" plus CR into 2, 3 and 1: whatever the sizes leave
// over goes out as a last piece. The pause stands before each piece except the first.
Fault Fault::split(const QByteArray& match, QList<int> chunks, int pause_ms) {
    Fault f;
    f.kind = Kind::Split;
    f.match = match;
    f.chunks = std::move(chunks);
    f.pause_ms = pause_ms;
    return f;
}

Fault Fault::garble(const QByteArray& match, const QByteArray& text, bool with_terminator) {
    Fault f;
    f.kind = Kind::Garble;
    f.match = match;
    f.text = text;
    f.with_terminator = with_terminator;
    return f;
}

Fault Fault::crlf(const QByteArray& match) {
    Fault f;
    f.kind = Kind::CrLf;
    f.match = match;
    return f;
}

// The command is not executed, so no stored value changes. An empty text is answered with the
// usual refusal.
Fault Fault::refuse(const QByteArray& match, const QByteArray& text) {
    Fault f;
    f.kind = Kind::Refuse;
    f.match = match;
    f.text = text;
    return f;
}

// The reopen time is kept in delay_ms; a negative one leaves the line down until reopen() or
// open() is called.
Fault Fault::hang_up(const QByteArray& match, int reopen_after_ms) {
    Fault f;
    f.kind = Kind::HangUp;
    f.match = match;
    f.delay_ms = reopen_after_ms;
    return f;
}

Fault Fault::extra(const QByteArray& match, const QByteArray& text, int pause_ms) {
    Fault f;
    f.kind = Kind::Extra;
    f.match = match;
    f.text = text;
    f.pause_ms = pause_ms;
    return f;
}

Simulator::Simulator(QObject* parent) : QObject(parent), pty_(std::make_unique<Pty>()) {
    instruments_.push_back(std::make_unique<Instrument>('A'));
    pump_timer_.setSingleShot(true);
    // Qt's default coarse timers may be off by several percent of the interval, too much for
    // character timing.
    pump_timer_.setTimerType(Qt::PreciseTimer);
    connect(&pump_timer_, &QTimer::timeout, this, &Simulator::pump);
    reopen_timer_.setSingleShot(true);
    connect(&reopen_timer_, &QTimer::timeout, this, [this] { reopen(); });
    rx_timer_.setSingleShot(true);
    rx_timer_.setTimerType(Qt::PreciseTimer);
    connect(&rx_timer_, &QTimer::timeout, this, &Simulator::deliver_frames);
    new StreamFeeder(this);
}

// The notifiers go before the descriptor they watch is closed. The link is removed only while it
// is still a symbolic link, so a regular file put in its place survives.
Simulator::~Simulator() {
    detach();
    pty_->close();
    if (!link_path_.isEmpty() && QFileInfo(link_path_).isSymLink()) QFile::remove(link_path_);
}

// Can be called again on an open line: the old notifiers are dropped first because they hold the
// old descriptor.
bool Simulator::open(QString* error) {
    detach();
    if (!pty_->open(error)) return false;
    {
        QMutexLocker lock(&mutex_);
        slave_path_ = pty_->slave_path();
        // Without a link path of its own the simulator makes one in a temporary directory. It is
        // kept for later calls, so line_path() stays the same across a hang-up and reopen although
        // the slave path may change.
        if (link_path_.isEmpty()) {
            auto_link_dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                             QStringLiteral("/zorsim-XXXXXX"));
            if (auto_link_dir_->isValid())
                link_path_ = auto_link_dir_->path() + QStringLiteral("/line");
        }
    }
    update_link();
    return attach();
}

bool Simulator::is_open() const {
    return pty_->is_open();
}

QString Simulator::slave_path() const {
    QMutexLocker lock(&mutex_);
    return slave_path_;
}

bool Simulator::attach() {
    read_notifier_ = new QSocketNotifier(pty_->master_fd(), QSocketNotifier::Read, this);
    connect(read_notifier_, &QSocketNotifier::activated, this, &Simulator::on_readable);
    write_notifier_ = new QSocketNotifier(pty_->master_fd(), QSocketNotifier::Write, this);
    // A terminal is writable nearly all the time, so an enabled write notifier would fire without
    // end. pump() enables it only after a write found the buffer full, and it turns itself off
    // when it fires.
    write_notifier_->setEnabled(false);
    connect(write_notifier_, &QSocketNotifier::activated, this, [this] {
        write_notifier_->setEnabled(false);
        pump();
    });
    return true;
}

// Must run before the terminal is closed. Queued output is left alone here; hang_up() is what
// clears it.
void Simulator::detach() {
    delete read_notifier_;
    delete write_notifier_;
    read_notifier_ = write_notifier_ = nullptr;
    pump_timer_.stop();
}

// The old link is removed before the new path is checked, so a refused path leaves no link at all.
// While the line is closed the path is only stored, and open() creates the link.
bool Simulator::set_link_path(const QString& path, QString* error) {
    if (!link_path_.isEmpty() && QFileInfo(link_path_).isSymLink()) QFile::remove(link_path_);
    {
        QMutexLocker lock(&mutex_);
        link_path_ = path;
    }
    if (path.isEmpty()) return true;
    const QFileInfo fi(path);
    if (fi.exists() && !fi.isSymLink()) {
        if (error) *error = QStringLiteral("%1 exists and is not a symbolic link").arg(path);
        QMutexLocker lock(&mutex_);
        link_path_.clear();
        return false;
    }
    update_link();
    // update_link() reports nothing, so success is read from the file system, with a new QFileInfo
    // because the one above may hold cached results.
    if (is_open() && !QFileInfo(path).isSymLink()) {
        if (error) *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    return true;
}

QString Simulator::link_path() const {
    QMutexLocker lock(&mutex_);
    return link_path_;
}

QString Simulator::line_path() const {
    QMutexLocker lock(&mutex_);
    return link_path_.isEmpty() ? slave_path_ : link_path_;
}

void Simulator::update_link() {
    if (link_path_.isEmpty() || !is_open()) return;
    // A new link beside the old one, then renamed over it: the path never
    // goes missing while it is repointed.
    const QByteArray target = QFile::encodeName(slave_path());
    const QByteArray link = QFile::encodeName(link_path_);
    // The temporary name is unlinked first, since symlink() fails when a leftover from an earlier
    // run still exists.
    const QByteArray tmp = link + ".new";
    ::unlink(tmp.constData());
    if (::symlink(target.constData(), tmp.constData()) == 0)
        ::rename(tmp.constData(), link.constData());
}

// Unsent replies and half-received or waiting frames are lost, as when a cable is pulled. Faults,
// their counters, the log and the instruments' values stay.
void Simulator::hang_up() {
    if (!is_open()) return;
    detach();
    // The link must not point at the old pseudo-terminal while the line is
    // down: the kernel may give that number to somebody else's new one.
    if (!link_path_.isEmpty() && QFileInfo(link_path_).isSymLink()) QFile::remove(link_path_);
    pty_->close();
    out_.clear();
    pending_ = 0;
    rx_.clear();
    rx_overflow_ = false;
    rx_frames_.clear();
    rx_timer_.stop();
    append_log(LogEntry::Dir::Event, "hang-up");
}

bool Simulator::reopen(QString* error) {
    // Cancels a reopening still scheduled by a hang-up fault, which would otherwise cut the new
    // line again.
    reopen_timer_.stop();
    if (is_open()) hang_up();
    if (!open(error)) return false;
    append_log(LogEntry::Dir::Event, "reopen " + QFile::encodeName(slave_path()));
    return true;
}

Instrument* Simulator::instrument(char id) {
    for (auto& i : instruments_)
        if (i->id() == id) return i.get();
    return nullptr;
}

// The returned reference stays good while others are added, because the list holds pointers;
// removing the instrument ends it. IDs are not checked for duplicates: two instruments with one ID
// both execute its commands, and the earlier one answers.
Instrument& Simulator::add_instrument(char id) {
    instruments_.push_back(std::make_unique<Instrument>(id));
    return *instruments_.back();
}

bool Simulator::remove_instrument(char id) {
    for (auto it = instruments_.begin(); it != instruments_.end(); ++it) {
        if ((*it)->id() == id) {
            instruments_.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<Instrument*> Simulator::instruments() {
    std::vector<Instrument*> v;
    for (auto& i : instruments_)
        v.push_back(i.get());
    return v;
}

// Faults are tried in the order they were added. IDs count up and are not reused after a removal.
int Simulator::add_fault(const Fault& fault) {
    faults_.push_back({next_fault_id_, fault});
    return next_fault_id_++;
}

void Simulator::remove_fault(int id) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->id == id) {
            faults_.erase(it);
            return;
        }
    }
}

void Simulator::clear_faults() {
    faults_.clear();
}

// Also 0 for an ID that was removed or never given, so read the count before removing the fault.
int Simulator::fault_hits(int id) const {
    for (const auto& f : faults_)
        if (f.id == id) return f.hits;
    return 0;
}

QList<LogEntry> Simulator::log() const {
    QMutexLocker lock(&mutex_);
    return log_;
}

QList<QByteArray> Simulator::received() const {
    QMutexLocker lock(&mutex_);
    QList<QByteArray> r;
    for (const auto& e : log_)
        if (e.dir == LogEntry::Dir::Received) r << e.bytes;
    return r;
}

QList<QByteArray> Simulator::sent() const {
    QMutexLocker lock(&mutex_);
    QList<QByteArray> r;
    for (const auto& e : log_)
        if (e.dir == LogEntry::Dir::Sent) r << e.bytes;
    return r;
}

int Simulator::received_count() const {
    QMutexLocker lock(&mutex_);
    int n = 0;
    for (const auto& e : log_)
        n += e.dir == LogEntry::Dir::Received;
    return n;
}

int Simulator::sent_count() const {
    QMutexLocker lock(&mutex_);
    int n = 0;
    for (const auto& e : log_)
        n += e.dir == LogEntry::Dir::Sent;
    return n;
}

void Simulator::clear_log() {
    QMutexLocker lock(&mutex_);
    log_.clear();
}

// A negative limit keeps everything and 0 keeps nothing. Lowering it to 3 with five entries stored
// drops the two oldest at once.
void Simulator::set_log_limit(qsizetype entries) {
    QMutexLocker lock(&mutex_);
    log_limit_ = entries;
    if (log_limit_ >= 0 && log_.size() > log_limit_) log_.remove(0, log_.size() - log_limit_);
}

void Simulator::set_log_sink(std::function<void(const LogEntry&)> sink) {
    log_sink_ = std::move(sink);
}

void Simulator::append_log(LogEntry::Dir dir, const QByteArray& bytes, char id, bool unasked) {
    const LogEntry entry{now_ms(), dir, bytes, id, unasked};
    {
        QMutexLocker lock(&mutex_);
        if (log_limit_ != 0) log_.push_back(entry);
        if (log_limit_ >= 0 && log_.size() > log_limit_) log_.removeFirst();
    }
    // The sink and the signal run after the mutex is released, so they may call log() or
    // received() without a deadlock.
    if (log_sink_) log_sink_(entry);
    emit logged();
}

// The nested event loop keeps timers and notifiers of the calling thread running during the wait.
// The condition is tested again only when something is logged and once after the timeout, so a
// change that logs nothing is noticed late.
bool Simulator::wait_for(const std::function<bool()>& done, int timeout_ms) const {
    if (done()) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject context; // lives in the calling thread, so the check runs there
    connect(this, &Simulator::logged, &context, [&] {
        if (done()) loop.quit();
    });
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeout_ms);
    if (done()) // it may have come true between the first look and the connection
        return true;
    loop.exec();
    return done();
}

// Counts come from the log: clear_log() starts them again, and with a log limit of 2 a wait for
// three frames runs into its timeout.
bool Simulator::wait_for_frames(int n, int timeout_ms) const {
    return wait_for([&] { return received_count() >= n; }, timeout_ms);
}

bool Simulator::wait_for_sent(int n, int timeout_ms) const {
    return wait_for([&] { return sent_count() >= n; }, timeout_ms);
}

bool Simulator::wait_until_idle(int timeout_ms) const {
    return wait_for([&] { return idle(); }, timeout_ms);
}

void Simulator::on_readable() {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(pty_->master_fd(), buf, sizeof buf);
        if (n > 0) {
            // A paced line carries the host's characters one after another,
            // not while the line is busy with a reply: each has arrived only
            // one character time after the one before.
            const double cm = char_ms();
            const double now = now_ms();
            for (ssize_t i = 0; i < n; ++i) {
                const char c = buf[i];
                // Each character ends one character time after the latest of three moments: now,
                // the end of the previous host character, and the end of the last reply. At 9600
                // baud "SS" and its CR, read at 100 ms on a free line, are complete at 100 + 3 *
                // 1.0417 = 103.125 ms.
                if (cm > 0) rx_line_ms_ = std::max({now, rx_line_ms_, line_free_ms_}) + cm;
                if (c == '\n' || c == '\r') {
                    // An empty frame is skipped, so the LF of a CR LF pair does not count as a
                    // second command.
                    if (!rx_.isEmpty() && !rx_overflow_) {
                        // Even without pacing a frame queues behind frames still waiting, for
                        // instance after pacing was switched off; handling it at once would swap
                        // the order of commands.
                        if (cm > 0 || !rx_frames_.empty()) {
                            rx_frames_.push_back({rx_ + c, cm > 0 ? rx_line_ms_ : now});
                        } else {
                            on_frame(rx_ + c);
                        }
                    }
                    rx_.clear();
                    rx_overflow_ = false;
                    // The descriptor is closed by then, so neither the rest of the buffer nor
                    // another read belongs to this line.
                    if (!is_open()) return; // the frame hung the line up
                } else if (!rx_overflow_) {
                    rx_ += c;
                    if (rx_.size() > kMaxFrame) {
                        rx_.clear();
                        rx_overflow_ = true;
                    }
                }
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        // End of file or an error: the slave side is gone. Stop listening
        // rather than be woken for ever; reopen() starts again.
        if (read_notifier_) read_notifier_->setEnabled(false);
        break;
    }
    deliver_frames();
}

// Handles frames in order as they fall due. The line is tested on each round because a frame can
// hang it up.
void Simulator::deliver_frames() {
    rx_timer_.stop();
    while (!rx_frames_.empty() && is_open()) {
        const double wait = rx_frames_.front().due_ms - now_ms();
        if (wait > 0) {
            // As in pump(): below a millisecond a timer would be late by up
            // to one, so the rest is slept exactly.
            if (wait < 1.0) {
                sleep_exactly(wait);
                continue;
            }
            // Rounded up, so the timer does not fire before the last character is due: 3.2 ms
            // waits 4.
            rx_timer_.start(int(std::ceil(wait)));
            return;
        }
        // Copied and removed before it is handled, because a hang-up during on_frame() clears this
        // queue and would destroy the frame in use.
        const QByteArray raw = rx_frames_.front().raw;
        rx_frames_.pop_front();
        on_frame(raw);
    }
}

// Finds who executes a frame and strips the ID where there is one; the first entry is the one that
// answers. The frame must not be empty, which on_readable() ensures. An empty result means that
// nobody reacts.
std::vector<Instrument*> Simulator::targets(const QByteArray& frame, QByteArray* command) {
    std::vector<Instrument*> t;
    if (instruments_.empty()) return t;
    const char first = frame[0];
    if (first == '*') {
        *command = frame.mid(1);
        for (auto& i : instruments_)
            t.push_back(i.get());
        return t;
    }
    // A letter that belongs to a present instrument is taken as its ID even if the frame would
    // also start with a known code: with instrument A, "AS" gives the command "S".
    if (is_id_char(first)) {
        for (auto& i : instruments_)
            if (i->id() == first) t.push_back(i.get());
        if (!t.empty()) {
            *command = frame.mid(1);
            return t;
        }
    }
    const bool p2p = unprefixed_ == Unprefixed::Answer ||
                     (unprefixed_ == Unprefixed::Auto && instruments_.size() == 1);
    if (!p2p) return t;
    Instrument* only = instruments_.front().get();
    if (is_id_char(first)) {
        // The first letter may be the ID of an absent instrument or the start of a code. With only
        // A present and "DC" known but "C1" not, "DC1" is a command without ID. "BDC1" has a known
        // code after its first letter, so it is taken as meant for B and gets no answer.
        const bool whole_is_code = only->entry_of(frame.left(2)) != nullptr;
        const bool rest_is_code = frame.size() >= 3 && only->entry_of(frame.mid(1, 2)) != nullptr;
        if (!whole_is_code || rest_is_code) return t;
    }
    *command = frame;
    t.push_back(only);
    return t;
}

// The first fault that still applies takes the command; later ones neither see nor count it. With
// skip 1 and times 2, the first matching command passes, the second and third are hit, and from
// the fourth on the search goes to the next fault. Negative times means no limit.
Simulator::ActiveFault* Simulator::fault_for(const QByteArray& command, char id) {
    for (auto& f : faults_) {
        if (f.fault.id && f.fault.id != id) continue;
        if (!command.startsWith(f.fault.match)) continue;
        ++f.seen;
        if (f.seen <= f.fault.skip) continue;
        if (f.fault.times >= 0 && f.hits >= f.fault.times) continue;
        ++f.hits;
        return &f;
    }
    return nullptr;
}

void Simulator::on_frame(const QByteArray& raw) {
    // Its destructor runs on every return path, so data injected while the frame was handled goes
    // out after the reply, and also when there is no reply. The flag is cleared first, so that
    // later injections are queued directly.
    struct Flush {
        Simulator* s;
        ~Flush() {
            s->in_frame_ = false;
            std::deque<Chunk> d;
            d.swap(s->deferred_);
            if (!d.empty()) s->enqueue(std::move(d));
        }
    } flush{this};
    in_frame_ = true;
    const double arrived = now_ms();
    const QByteArray frame = raw.chopped(1);
    QByteArray command;
    const std::vector<Instrument*> to = targets(frame, &command);
    // Logged before the command runs, so the received entry stands ahead of its reply. ID 0 marks
    // a frame that reached nobody.
    append_log(LogEntry::Dir::Received, raw, to.empty() ? 0 : to.front()->id());
    if (to.empty()) return;
    Instrument& answerer = *to.front();
    // The reply is logged under the ID the frame reached, also when the
    // command gives the instrument a new one.
    const char answer_id = answerer.id();
    const ActiveFault* af = fault_for(command, answerer.id());
    const Fault* f = af ? &af->fault : nullptr;
    using K = Fault::Kind;
    if (f && f->kind == K::HangUp) {
        hang_up();
        if (f->delay_ms >= 0) reopen_timer_.start(f->delay_ms);
        return;
    }
    if (f && f->kind == K::Refuse) {
        const QByteArray text = f->text.isEmpty() ? QByteArray(kRefused) : f->text;
        Chunk c;
        c.bytes = text + answerer.terminator();
        c.earliest_ms = arrived + response_delay_ms_;
        c.id = answer_id;
        enqueue({c});
        return;
    }
    // A Silence fault with execute set goes on: the command takes effect and only its reply is
    // withheld.
    if (f && f->kind == K::Silence && !f->execute) return;
    Reply reply;
    for (std::size_t i = 0; i < to.size(); ++i) {
        // All addressed instruments execute the command with the same arrival time, but only the
        // first one's reply is sent, so a broadcast gets a single answer.
        Reply r = to[i]->execute(command, arrived);
        if (i == 0) reply = r;
    }
    if (reply.silent || (f && f->kind == K::Silence)) return;
    // The line end is read after execution, so a command that changes bit 0x4000 of "SS" is
    // already answered with the new one.
    QByteArray bytes = reply.text + answerer.terminator();
    double delay = response_delay_ms_ + reply.delay_ms;
    std::deque<Chunk> pieces;
    if (f) {
        switch (f->kind) {
        case K::Garble:
            bytes = f->text;
            if (f->with_terminator) bytes += answerer.terminator();
            break;
        case K::CrLf:
            bytes = reply.text + "\r\n";
            break;
        case K::Late:
            delay += f->delay_ms;
            break;
        case K::Split: {
            QList<int> sizes = f->chunks;
            // Without sizes the reply is cut in the middle: "OK" and its CR, three bytes, give
            // pieces of 1 and 2.
            if (sizes.isEmpty()) sizes << int(bytes.size() / 2);
            qsizetype pos = 0;
            for (int s : sizes) {
                if (s <= 0 || pos >= bytes.size()) continue;
                Chunk c;
                c.bytes = bytes.mid(pos, s);
                c.gap_ms = pieces.empty() ? 0 : f->pause_ms;
                pieces.push_back(c);
                pos += c.bytes.size();
            }
            if (pos < bytes.size()) {
                Chunk c;
                c.bytes = bytes.mid(pos);
                c.gap_ms = pieces.empty() ? 0 : f->pause_ms;
                pieces.push_back(c);
            }
            break;
        }
        case K::Extra: {
            Chunk reply_piece;
            reply_piece.bytes = bytes;
            pieces.push_back(reply_piece);
            Chunk stray;
            stray.bytes = f->text + answerer.terminator();
            stray.gap_ms = f->pause_ms;
            pieces.push_back(stray);
            break;
        }
        default:
            break;
        }
    }
    if (pieces.empty()) {
        Chunk c;
        c.bytes = bytes;
        pieces.push_back(c);
    }
    if (pieces.front().bytes.isEmpty()) return; // a garble to nothing
    for (Chunk& c : pieces)
        c.id = answer_id;
    // Only the first piece has an absolute time. The others follow by their gap after the piece
    // before has left the line.
    pieces.front().earliest_ms = arrived + delay;
    enqueue(std::move(pieces));
}

// Sends bytes that answer no command. With ID 0 they are logged under the first instrument's ID.
void Simulator::inject(const QByteArray& bytes, int delay_ms, char id) {
    if (bytes.isEmpty()) return;
    Chunk c;
    c.bytes = bytes;
    c.earliest_ms = now_ms() + delay_ms;
    c.id = id != 0 || instruments_.empty() ? id : instruments_.front()->id();
    c.unasked = true;
    if (in_frame_)
        deferred_.push_back(c); // a handler's stream follows the reply to its frame
    else
        enqueue({c});
}

// pending_ rises here and falls in pump() together with out_; hang_up() resets both. Chunks for a
// closed line are dropped.
void Simulator::enqueue(std::deque<Chunk> chunks) {
    if (!is_open()) return;
    for (auto& c : chunks) {
        out_.push_back(std::move(c));
        ++pending_;
    }
    pump();
}

// One character is ten bits: start, eight data, stop. 9600 baud gives 1.0417 ms. Zero means no
// pacing, also when the line's rate is unknown.
double Simulator::char_ms() const {
    int baud = pacing_baud_;
    if (baud == kLineBaud) baud = pty_->line_baud();
    return baud > 0 ? 10.0 * 1000.0 / baud : 0.0;
}

void Simulator::pump() {
    if (!is_open()) return;
    // The write notifier and enqueue() call this too, so a timer from an earlier round may still
    // be running.
    pump_timer_.stop();
    while (!out_.empty()) {
        Chunk& c = out_.front();
        const double now = now_ms();
        if (!c.started) {
            // With the line free at 200 ms and a gap of 50 the chunk starts at 250, unless its
            // earliest time is later. The planned start is kept even when the wake-up comes late,
            // so delays do not add up. The rate is fixed here for the whole chunk.
            const double start = std::max(c.earliest_ms, line_free_ms_ + c.gap_ms);
            if (now < start) {
                pump_timer_.start(std::max(0, int(std::ceil(start - now))));
                return;
            }
            c.started = true;
            c.start_ms = start;
            c.char_ms = char_ms();
        }
        const qsizetype len = c.bytes.size();
        qsizetype due = len;
        if (c.char_ms > 0) {
            // A character is there once its ten bits have gone down the line.
            const double sent = std::floor((now - c.start_ms) / c.char_ms + 1e-9);
            // Limited while still a double, so a very large count is never converted to an integer
            // it does not fit. At 9600 baud, 11 ms into a reply of 20 characters, 10 have gone,
            // and rounding to whole groups makes 8 due.
            due = sent < 0 ? 0 : std::min<qsizetype>(len, qsizetype(std::min(sent, double(len))));
            // The host gets them in groups, as from a UART's receive FIFO,
            // and the last group the moment its last character is there:
            // never before a character's time, and no wake-up for each one.
            if (due < len) due -= due % kReceiveGroup;
        }
        while (c.written < due) {
            const ssize_t n = ::write(pty_->master_fd(), c.bytes.constData() + c.written,
                                      size_t(due - c.written));
            if (n > 0) {
                c.written += n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                // The terminal's buffer is full. The chunk stays at the front with its written
                // count, and pump() goes on from there once the notifier fires.
                write_notifier_->setEnabled(true);
                return;
            }
            // The line cannot take it: the piece is lost as on a cut cable.
            c.written = len;
            due = len;
        }
        if (c.written < len) {
            // With 8 of 20 characters written the next wake-up is for character 16, then for 20,
            // the short last group.
            const qsizetype group_end = std::min<qsizetype>(len, c.written + kReceiveGroup);
            const double next = c.start_ms + double(group_end) * c.char_ms;
            const double wait = next - now_ms();
            // A timer wakes on whole milliseconds, which at rates above
            // 10000 baud would hold each character back by up to one; there
            // the waits are slept exactly instead.
            if (c.char_ms < 1.0 && wait > 0 && wait < 1.0) {
                sleep_exactly(wait);
                continue;
            }
            pump_timer_.start(std::max(0, int(std::ceil(wait))));
            return;
        }
        // A paced line becomes free at the computed end of the chunk, not when the last write
        // happened, so the next chunk follows without extra delay.
        line_free_ms_ = c.char_ms > 0 ? c.start_ms + double(len) * c.char_ms : now;
        // Taken off the queue before it is logged: a log sink may call inject(), which enters
        // pump() again and must find neither this chunk nor an old line_free_ms_.
        const Chunk done = std::move(c);
        out_.pop_front();
        --pending_;
        append_log(LogEntry::Dir::Sent, done.bytes, done.id, done.unasked);
    }
}

} // namespace sim
