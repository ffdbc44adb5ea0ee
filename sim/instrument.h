#pragma once
// One simulated instrument: its ID letter, its table of stored replies, its
// module types and identity, and the handlers of its action codes. It knows
// nothing of the line: it takes one command text (without ID byte and
// terminator) and gives the reply text; the simulator frames it.
//
// Commands: the two-character code, the channel (or output) digit and row
// letter its address takes, then the value. An empty value queries the
// stored reply; any other value sets it and is answered "OK". Trailing TABs
// and blanks of a value are dropped (uploads keep the TABs that stood before
// a line's description). Hex words must have exactly their digit count
// ("SS" 4, "CT" 2, "CF" 8, "@B" 40, ...) and are kept in upper case; numbers
// and texts are kept as sent. Everything the instrument does not take is
// answered "?": an unknown code, a bad address, a read-only value ("VR",
// "TY1".."TY3", "AM1", "AM2", "T?", "L1", "L2", "FM") set, a malformed value.
#include "sim/codes.h"
#include "sim/stream.h"

#include <QByteArray>
#include <functional>
#include <map>
#include <vector>

namespace sim {

class Instrument;

// The text the instrument answers to commands it does not take: an unknown
// code, a malformed address, a set of a read-only value, a value it refuses.
inline constexpr char kRefused[] = "?";

struct Reply {
    QByteArray text;     // without terminator
    bool silent = false; // no answer at all
    int delay_ms = 0;    // time the instrument is busy before it answers

    static Reply ok() { return {QByteArrayLiteral("OK"), false, 0}; }
    static Reply refused() { return {QByteArray(kRefused), false, 0}; }
    static Reply silence() { return {QByteArray(), true, 0}; }
    static Reply text_of(const QByteArray& t) { return {t, false, 0}; }
};

struct Command {
    QByteArray text;       // the whole command as received (no ID, no terminator)
    const CodeSpec* entry; // the code's entry
    Address address;
    QByteArray value;  // what follows the address, trailing TABs and blanks removed
    double now_ms = 0; // monotonic time of arrival
    bool is_query() const { return value.isEmpty(); }
};

using Handler = std::function<Reply(Instrument&, const Command&)>;

// What a slot of type "NONE" does with the commands of its channel.
enum class EmptySlotPolicy {
    Refuse,  // answers "?" (default): programs that ask an empty slot see a refusal
    Silence, // no answer at all
};

class Instrument {
public:
    explicit Instrument(char id = 'A');

    char id() const { return id_; }
    // Any letter "A"-"Z" or "a"-"z".
    void set_id(char id) { id_ = id; }

    // Runs one command and gives the reply.
    Reply execute(const QByteArray& command, double now_ms);
    // The plain table behaviour of a Stored or ReadOnly code, for handlers
    // that add to it.
    Reply execute_stored(const Command& cmd);

    // The table of stored replies by key ("FS1", "CC2A", "SS", "SP`"). Reads
    // and writes here bypass the read-only rule and the value checks.
    QByteArray value(const QByteArray& key) const;
    bool has_value(const QByteArray& key) const;
    void set_value(const QByteArray& key, const QByteArray& value);
    // Sets a value the way a set command over the line does (checks, upper-
    // case hex), but also for read-only codes; false when refused.
    bool store(const QByteArray& key_and_value);
    const std::map<QByteArray, QByteArray>& values() const { return values_; }

    // Identity reply to "VR" (default "Model 1200+ v1.32").
    QByteArray version_reply() const { return value("VR"); }
    void set_version_reply(const QByteArray& vr) { set_value("VR", vr); }
    // Module code of slot 1 to 3 ("DCSB", "ACUA", ..., "NONE"). Setting it
    // fits a new module: the slot's settings go back to that module's
    // defaults.
    QByteArray channel_type(int channel) const;
    void set_channel_type(int channel, const QByteArray& type);
    // Sets every stored value back to its default for the present types.
    void reset_to_defaults();

    // Reply line end: LF while bit 0x4000 of "SS" is set, else CR.
    char terminator() const;

    // Non-volatile save: "@@" starts a save that takes this long; "@@?"
    // answers "1" while it runs and "2" when it is complete (also before any
    // save). Default 100 ms.
    void set_save_duration_ms(int ms) { save_duration_ms_ = ms; }
    int save_count() const { return save_count_; }
    int restart_count() const { return restart_count_; }
    // Time a calibration step "CL<n><step>" takes before its "OK" (default 0).
    void set_calibration_ms(int ms) { calibration_ms_ = ms; }

    void set_empty_slot_policy(EmptySlotPolicy p) { empty_slot_ = p; }
    EmptySlotPolicy empty_slot_policy() const { return empty_slot_; }

    // Vocabulary: the entry of a code (nullptr when unknown), and a way to add
    // or replace one.
    const CodeSpec* entry_of(const QByteArray& code) const;
    void define_code(const CodeSpec& entry);
    // Registers the handler of a code; it then takes every command of that
    // code (queries and sets). An empty handler removes it.
    void on(const QByteArray& code, Handler handler);
    // The handler of a code; empty when it has none.
    Handler handler_of(const QByteArray& code) const;

    // The sample stream that "ZZ" sets up (sim/stream.h).
    StreamState& stream() { return stream_; }
    const StreamState& stream() const { return stream_; }

private:
    void seed(const CodeSpec& entry, int only_channel);
    QByteArray default_for(const QByteArray& key) const;
    void install_builtin_handlers();

    char id_;
    std::vector<CodeSpec> codes_;
    std::map<QByteArray, Handler> handlers_;
    std::map<QByteArray, QByteArray> values_;
    EmptySlotPolicy empty_slot_ = EmptySlotPolicy::Refuse;
    int save_duration_ms_ = 100;
    double save_started_ms_ = -1;
    double save_done_ms_ = -1;
    int save_count_ = 0;
    int restart_count_ = 0;
    int calibration_ms_ = 0;
    StreamState stream_;
};

} // namespace sim
