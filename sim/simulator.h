#pragma once
// The simulated instrument line: a pseudo-terminal whose master end this
// object serves from the event loop of the thread it lives in, with one or
// more instruments on it, byte pacing, a response delay, faults on request
// and a log of every frame received and every reply sent.
//
// Frames: an optional ID byte ("A"-"Z", "a"-"z", "*"), the command, and LF
// or CR. Rules of addressing:
// - An ID letter addresses the instruments that have that ID now; a frame
//   for an ID no instrument has gets silence.
// - "*" addresses every instrument: all act on the command, only the first
//   instrument of the line answers (so a lone instrument answers "*" frames
//   and on a bus the others keep the line free).
// - On a point-to-point line (see Unprefixed) a frame without ID byte is a
//   command to the instrument. A frame whose first character is a letter but
//   not the instrument's ID is taken as such a command when it starts with a
//   known code and what follows its first character does not ("VR", "FS1"),
//   else as addressed to another ID (silence): "BVR" stays silent, as does a
//   frame under an ID the instrument has just left.
// - A frame of two instruments with the same ID is answered by the first.
// - Empty frames (the LF of a CR LF pair) get no answer and are not logged;
//   a frame longer than 512 characters is dropped up to its terminator.
//
// Replies: the answering instrument's reply text and exactly one terminator,
// CR, or LF while bit 0x4000 of its "SS" word is set (as it stands after the
// command, so "SS4000" is answered "OK" LF). Replies leave in the order of
// their frames: a reply that is late or slow holds back the replies of the
// frames that arrived meanwhile, as an instrument busy with one command does.
//
// Thread-safety: the simulator lives in one thread and every member must be
// called from it, except those marked "any thread" (the log, the counters,
// the slave path and the waits), which lock. To run it beside code that
// sleeps without serving events, see SimulatorThread.
#include "sim/instrument.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace sim {

class Pty;

// Monotonic milliseconds (CLOCK_MONOTONIC), the clock of the frame log.
double now_ms();

struct LogEntry {
    enum class Dir {
        Received, // a frame from the host, terminator included
        Sent,     // bytes written to the host in one piece (a reply, or one chunk of a split)
        Event,    // "hang-up" or "reopen <path>"
    };
    double ms = 0; // now_ms() when the frame's terminator arrived / the last byte went out
    Dir dir = Dir::Received;
    QByteArray bytes;
    // The instrument: the one that takes a frame (the one that answers it),
    // whose reply it is, or whose bytes went out unasked; 0 for a frame no
    // instrument takes and for events.
    char id = 0;
    bool unasked = false; // Sent: a stream line or other bytes nobody asked for (inject)
};

// A fault acts on frames that some instrument takes and whose command (the
// text after the ID byte) starts with `match`; an empty match takes every
// such frame, so `skip` and `times` then count frames on the line.
struct Fault {
    enum class Kind {
        Silence, // no reply; the command is lost unless `execute`
        Late,    // the reply comes delay_ms after its normal time
        Split,   // the reply goes out in chunks with pause_ms between them
        Garble,  // `text` is sent in place of the reply
        CrLf,    // the reply ends in CR LF
        Refuse,  // the command is not carried out; answered `text` ("?" when empty)
        HangUp,  // the line is closed as the frame arrives; reopened after delay_ms
                 // unless that is negative
        Extra,   // the reply goes out, then pause_ms later `text` and the
                 // instrument's terminator as a line of its own (a stray line)
    };
    Kind kind = Kind::Silence;
    QByteArray match;
    char id = 0;   // only frames taken by the instrument with this ID; 0: any
    int skip = 0;  // matching frames let through before the fault acts
    int times = 1; // matching frames it acts on; negative: every one
    int delay_ms = 0;
    int pause_ms = 0;
    QList<int> chunks; // Split: sizes of the leading chunks, the rest goes last; empty: two halves
    QByteArray text;
    bool with_terminator = true; // Garble: the instrument's terminator follows `text`
    bool execute = false;        // Silence: the command is carried out, only the reply is lost

    static Fault silence(const QByteArray& match = {}, int times = 1);
    static Fault late(const QByteArray& match, int delay_ms);
    static Fault split(const QByteArray& match, QList<int> chunks, int pause_ms);
    static Fault garble(const QByteArray& match, const QByteArray& text,
                        bool with_terminator = true);
    static Fault crlf(const QByteArray& match = {});
    static Fault refuse(const QByteArray& match, const QByteArray& text = {});
    static Fault hang_up(const QByteArray& match = {}, int reopen_after_ms = -1);
    static Fault extra(const QByteArray& match, const QByteArray& text, int pause_ms = 0);
    Fault& after(int frames) {
        skip = frames;
        return *this;
    }
    Fault& count(int n) {
        times = n;
        return *this;
    }
    Fault& only_id(char c) {
        id = c;
        return *this;
    }
};

// Whether the line answers frames without ID byte.
enum class Unprefixed {
    Auto,   // yes while exactly one instrument is on the line (RS-232), no on a bus
    Answer, // always (the first instrument answers)
    Ignore, // never
};

// Pacing rate meaning "the baud rate the program under test set on its port".
inline constexpr int kLineBaud = -1;

class Simulator : public QObject {
    Q_OBJECT
public:
    // One instrument with ID "A" and default settings; the line is not open.
    explicit Simulator(QObject* parent = nullptr);
    ~Simulator() override;

    // Opens the pseudo-terminal and starts serving it.
    bool open(QString* error = nullptr);
    bool is_open() const;
    // The path the program under test opens, e.g. /dev/pts/7 (any thread).
    QString slave_path() const;
    // Keeps a symbolic link at `path` pointing at the present slave, also
    // across reopen(): a stable port name for tests of hang-ups. An empty
    // path removes it. The link is removed with the simulator.
    bool set_link_path(const QString& path, QString* error = nullptr);
    QString link_path() const;
    // The path a program under test should open: the link path, which open()
    // creates in a private temporary folder when none was set. A port opened
    // by this name has a lock file of its own, so parallel tests never trip
    // over a lock left on a pseudo-terminal number the kernel gave out again
    // (any thread).
    QString line_path() const;
    // Closes the line: pending output is dropped and whoever holds the slave
    // sees a hang-up (reads give end of file or EIO, writes EIO). The link
    // path is gone until reopen(), so nobody opens the old number through it.
    void hang_up();
    // Opens a new pseudo-terminal after a hang-up. The kernel picks its
    // number: it is the old path again only when nobody holds the old slave
    // any more, so compare slave_path() or use set_link_path().
    bool reopen(QString* error = nullptr);

    // The instruments, in line order; the first answers "*" frames.
    Instrument& instrument() { return *instruments_.front(); }
    Instrument* instrument(char id);
    Instrument& add_instrument(char id);
    bool remove_instrument(char id);
    std::vector<Instrument*> instruments();
    void set_unprefixed(Unprefixed u) { unprefixed_ = u; }

    // The line at `baud` (10 bits a character), both ways: a reply's bytes
    // reach the host no sooner than their time on the line, in groups of
    // eight as from a UART's receive FIFO and the last group the moment its
    // last character is there; a frame from the host counts as received only
    // once its characters' time has passed, after the line was free. 0
    // (default) sends and takes at once, kLineBaud follows the rate the
    // slave's settings name.
    void set_pacing_baud(int baud) { pacing_baud_ = baud; }
    int pacing_baud() const { return pacing_baud_; }
    // Time from a frame's terminator to the first byte of its reply (default 0).
    void set_response_delay_ms(int ms) { response_delay_ms_ = ms; }

    // Puts bytes on the line as the instrument's own, unasked for (a data
    // stream): after the replies already waiting and `delay_ms` from now,
    // paced like a reply and logged as sent and unasked, under instrument
    // `id` (0: the first one).
    void inject(const QByteArray& bytes, int delay_ms = 0, char id = 0);

    // Faults act in the order added; the first that matches a frame takes it.
    int add_fault(const Fault& fault);
    void remove_fault(int id);
    void clear_faults();
    // How often a fault has acted.
    int fault_hits(int id) const;

    // The frame log (any thread).
    QList<LogEntry> log() const;
    QList<QByteArray> received() const; // raw frames, terminator included
    QList<QByteArray> sent() const;     // raw replies and chunks
    int received_count() const;
    int sent_count() const;
    void clear_log();
    // Keeps only the newest `entries` log entries in memory (a long run of
    // the program); negative (the default) keeps them all. The counts and
    // waits above see only what is kept.
    void set_log_limit(qsizetype entries);
    // Called with every log entry as it is made, in the simulator's thread
    // (whatever the limit): a traffic log written as it happens.
    void set_log_sink(std::function<void(const LogEntry&)> sink);
    // Nothing waits to be sent (any thread).
    bool idle() const { return pending_ == 0; }

    // Waits, running an event loop of the calling thread, until the log holds
    // n received frames / n sent pieces, the output is idle, or `done` holds;
    // false on time-out (any thread).
    bool wait_for_frames(int n, int timeout_ms) const;
    bool wait_for_sent(int n, int timeout_ms) const;
    bool wait_until_idle(int timeout_ms) const;
    bool wait_for(const std::function<bool()>& done, int timeout_ms) const;

signals:
    // Emitted after every log entry and when the output becomes idle.
    void logged();

private:
    struct Chunk {
        QByteArray bytes;
        double earliest_ms = 0; // not before this
        double gap_ms = 0;      // not before the previous piece ended plus this
        bool started = false;
        double start_ms = 0;
        double char_ms = 0; // pacing of this piece
        qsizetype written = 0;
        char id = 0;          // whose bytes, for the log
        bool unasked = false; // injected, not a reply
    };
    struct ActiveFault {
        int id;
        Fault fault;
        int seen = 0;
        int hits = 0;
    };

    void on_readable();
    // Hands over the received frames whose characters have all arrived.
    void deliver_frames();
    void on_frame(const QByteArray& raw);
    void pump();
    void enqueue(std::deque<Chunk> chunks);
    void append_log(LogEntry::Dir dir, const QByteArray& bytes, char id = 0, bool unasked = false);
    bool attach();
    void detach();
    void update_link();
    double char_ms() const;
    std::vector<Instrument*> targets(const QByteArray& frame, QByteArray* command);
    ActiveFault* fault_for(const QByteArray& command, char id);

    std::unique_ptr<Pty> pty_;
    QSocketNotifier* read_notifier_ = nullptr;
    QSocketNotifier* write_notifier_ = nullptr;
    QTimer pump_timer_;
    QTimer reopen_timer_;
    std::vector<std::unique_ptr<Instrument>> instruments_;
    Unprefixed unprefixed_ = Unprefixed::Auto;
    int pacing_baud_ = 0;
    int response_delay_ms_ = 0;
    std::vector<ActiveFault> faults_;
    int next_fault_id_ = 1;
    QByteArray rx_;
    bool rx_overflow_ = false;
    struct PendingFrame {
        QByteArray raw;
        double due_ms = 0; // its terminator's last bit has arrived
    };
    std::deque<PendingFrame> rx_frames_;
    double rx_line_ms_ = 0; // the last received character has arrived by then
    QTimer rx_timer_;
    std::deque<Chunk> out_;
    bool in_frame_ = false;      // a frame's commands are being carried out
    std::deque<Chunk> deferred_; // bytes injected meanwhile
    double line_free_ms_ = 0;
    std::atomic<int> pending_{0};
    QString link_path_;
    std::unique_ptr<QTemporaryDir> auto_link_dir_;

    std::function<void(const LogEntry&)> log_sink_;
    mutable QMutex mutex_; // guards log_, log_limit_ and slave_path_
    QList<LogEntry> log_;
    qsizetype log_limit_ = -1;
    QString slave_path_;
};

} // namespace sim
