/*
 * Runs commands against three tables: the known codes, the stored values and the handlers. A
 * command is split into address and value, checked against its channel slot, and then goes to the
 * handler of its code or, without one, to the plain query-or-set path. Configuration loading and
 * the handlers can also write values directly, past the command path. Construction fills in the
 * channel types before the defaults, because some defaults depend on the type.
 */
#include "sim/instrument.h"

#include "sim/analog.h"
#include "sim/bus.h"
#include "sim/calibration.h"
#include "sim/channel_settings.h"
#include "sim/channel_setup.h"
#include "sim/diagnostics.h"
#include "sim/front_panel.h"
#include "sim/main_poll.h"
#include "sim/poll.h"
#include "sim/stream.h"

namespace sim {

namespace {

const QByteArray kDefaultTypes[3] = {"DCSB", "ACUA", "CALC"};

// Nominal DAC counts of the analog output calibration points A to F.
const char* const kNominalDac[6] = {"11673.5", "32971.6", "54269.8",
                                    "19462.1", "37343.2", "55224.4"};

bool is_id_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Goes by the first three letters of the type; types outside the listed families, such as "DCSB"
// or "CALC", get "lb".
QByteArray unit_for(const QByteArray& type) {
    const QByteArray family = type.left(3);
    if (family == "DCV") return "V";
    if (family == "DCI") return "mA";
    if (family == "CTU") return "Hz";
    if (family == "UDC") return "cnt";
    return "lb";
}

} // namespace

Instrument::Instrument(char id) : id_(id), codes_(default_codes()) {
    // The identity and the types are set here because the reset to defaults leaves both alone.
    values_["VR"] = "Model 1200+ v1.32";
    for (int ch = 1; ch <= 3; ++ch)
        values_["TY" + QByteArray::number(ch)] = kDefaultTypes[ch - 1];
    reset_to_defaults();
    install_builtin_handlers();
}

const CodeSpec* Instrument::entry_of(const QByteArray& code) const {
    for (const auto& s : codes_)
        if (s.code == code) return &s;
    return nullptr;
}

// Replaces an entry in place, so that a code has one entry and the lookup, which takes the first
// match, finds the new one. No values are filled in for the code; until one is set, a plain query
// is refused.
void Instrument::define_code(const CodeSpec& entry) {
    for (auto& s : codes_) {
        if (s.code == entry.code) {
            s = entry;
            return;
        }
    }
    codes_.push_back(entry);
}

// A later handler replaces an earlier one for the same code, and an empty one removes it, which
// brings back the plain table behaviour.
void Instrument::on(const QByteArray& code, Handler handler) {
    if (handler)
        handlers_[code] = std::move(handler);
    else
        handlers_.erase(code);
}

Handler Instrument::handler_of(const QByteArray& code) const {
    auto it = handlers_.find(code);
    return it == handlers_.end() ? Handler() : it->second;
}

// A missing key gives an empty text just as an empty value does; has_value() tells them apart.
QByteArray Instrument::value(const QByteArray& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? QByteArray() : it->second;
}

bool Instrument::has_value(const QByteArray& key) const {
    return values_.count(key) != 0;
}

// Writes the text as it is, with no check of the code or the format, and creates the key when
// needed.
void Instrument::set_value(const QByteArray& key, const QByteArray& value) {
    values_[key] = value;
}

bool Instrument::store(const QByteArray& key_and_value) {
    const CodeSpec* entry = entry_of(key_and_value.left(2));
    // Read-only codes pass here although a set command for them is refused, so a configuration
    // file can set them. No handler runs and an empty slot is not checked. Anything refused leaves
    // the table unchanged.
    if (!entry || entry->access == Access::Action) return false;
    QByteArray rest;
    auto addr = parse_address(*entry, key_and_value, &rest);
    if (!addr) return false;
    auto v = accept_value(*entry, strip_trailing_blanks(rest));
    if (!v) return false;
    values_[addr->key()] = *v;
    return true;
}

QByteArray Instrument::channel_type(int channel) const {
    if (channel < 1 || channel > 3) return "NONE";
    return value("TY" + QByteArray::number(channel));
}

void Instrument::set_channel_type(int channel, const QByteArray& type) {
    if (channel < 1 || channel > 3) return;
    // The type has to be in place before the defaults are filled in, since the unit name follows
    // it: a "CTU" type gives "Hz".
    values_["TY" + QByteArray::number(channel)] = type;
    for (const auto& s : codes_)
        if (s.unit == Unit::Channel && s.code != "TY") seed(s, channel);
}

void Instrument::reset_to_defaults() {
    for (const auto& s : codes_)
        if (s.access != Access::Action && s.code != "VR" && s.code != "TY") seed(s, 0);
}

void Instrument::seed(const CodeSpec& entry, int only_channel) {
    for (const QByteArray& key : keys_of(entry)) {
        // Channel 0 stands for all keys. Otherwise index 2 is the channel digit, which is there
        // because the caller passes channel codes alone in that case.
        if (only_channel && key[2] - '0' != only_channel) continue;
        const QByteArray d = default_for(key);
        // A null default means there is none: the key keeps its old value or stays absent.
        if (!d.isNull()) values_[key] = d;
    }
}

// Values of a freshly set-up instrument: what the maker's defaults plausibly
// are, in the formats the instrument answers with.
QByteArray Instrument::default_for(const QByteArray& key) const {
    const QByteArray code = key.left(2);
    // Only a key with both digit and row has four characters; "CC1A" gives 'A', while "SS" and
    // "FS1" give 0.
    const char row = key.size() > 3 ? key[3] : 0;
    if (code == "FS" || code == "HL") return "10000";
    if (code == "LL") return "-10000";
    if (code == "HH" || code == "LH") return "0";
    if (code == "UN") return unit_for(channel_type(key[2] - '0'));
    if (code == "LC" || code == "CK") return "00";
    if (code == "FL") return "04";
    if (code == "CF") return "00000000";
    // Rows C and D, and E and F, are pairs of a fraction of full scale and its reading: 16384 at
    // 0.5 and -16384 at -0.5 both put full scale at 32768 counts.
    if (code == "CC") {
        switch (row) {
        case 'C':
            return "0.5";
        case 'D':
            return "16384";
        case 'E':
            return "-0.5";
        case 'F':
            return "-16384";
        default:
            return "0";
        }
    }
    if (code == "GN") return "2048";
    if (code == "GM") return row == 'A' ? "1" : "0";
    if (code == "@B") return QByteArray(40, '0');
    if (code == "SS") return "0400";
    if (code == "CT") return "32";
    if (code == "BL") return "80";
    if (code == "LB") return "0";
    if (code == "A1") return "00";
    if (code == "A2") return "01";
    if (code == "AM") return "0";
    if (code == "AU") {
        static const char* const au[4] = {"0", "10", "4", "20"};
        // The row letter is used as an index, so the table fits rows A to D and has to grow with
        // the row range of the code; "AU1C" gives "4". The same holds for the six DAC values
        // below.
        return au[row - 'A'];
    }
    if (code == "AT") return kNominalDac[row - 'A'];
    if (code == "IA" || code == "OE" || code == "SP" || code == "IO") return "0000";
    if (code == "FM") return "0";
    if (code == "T?") return "0";
    if (code == "L1") return resting_display_line(1);
    if (code == "L2") return resting_display_line(2);
    if (code == "AS") return "A";
    return QByteArray();
}

char Instrument::terminator() const {
    bool ok = false;
    const unsigned ss = value("SS").toUInt(&ok, 16);
    // "4400" has the bit set and selects LF; the default "0400" does not and gives CR. Text that
    // is not hex also gives CR.
    return ok && (ss & 0x4000u) ? '\n' : '\r';
}

Reply Instrument::execute(const QByteArray& command, double now_ms) {
    if (command.size() < 2) return Reply::refused();
    const CodeSpec* entry = entry_of(command.left(2));
    if (!entry) return Reply::refused();
    QByteArray rest;
    auto addr = parse_address(*entry, command, &rest);
    if (!addr) return Reply::refused();
    Command cmd{command, entry, *addr, strip_trailing_blanks(rest), now_ms};
    // Checked before the handlers, so those for channel codes need not look for an empty slot
    // themselves. "TY" is let through so that a program can still ask what is in the slot.
    if (addr->channel && entry->code != "TY" && channel_type(addr->channel) == "NONE")
        return empty_slot_ == EmptySlotPolicy::Silence ? Reply::silence() : Reply::refused();
    auto h = handlers_.find(entry->code);
    if (h != handlers_.end()) return h->second(*this, cmd);
    // An action has no stored value to fall back on, so it is refused when it has no handler.
    if (entry->access == Access::Action) return Reply::refused();
    return execute_stored(cmd);
}

// The path for codes without a handler, and also the way for a handler to get the normal behaviour
// and add to it; going through execute() would call the same handler again.
Reply Instrument::execute_stored(const Command& cmd) {
    const QByteArray key = cmd.address.key();
    if (cmd.is_query()) return has_value(key) ? Reply::text_of(value(key)) : Reply::refused();
    if (cmd.entry->access != Access::Stored) return Reply::refused();
    auto v = accept_value(*cmd.entry, cmd.value);
    if (!v) return Reply::refused();
    values_[key] = *v;
    return Reply::ok();
}

void Instrument::install_builtin_handlers() {
    on("@@", [](Instrument& in, const Command& c) {
        if (c.value.isEmpty()) {
            in.save_started_ms_ = c.now_ms;
            in.save_done_ms_ = c.now_ms + in.save_duration_ms_;
            ++in.save_count_;
            return Reply::ok();
        }
        if (c.value == "?") {
            // Nothing runs in the background: the answer comes from comparing times. A save at
            // 1000 ms lasting 500 ms is busy at 1499 and done at 1500. A negative start time
            // counts as no save, and a new save starts the period again.
            const bool busy = in.save_started_ms_ >= 0 && c.now_ms < in.save_done_ms_;
            return Reply::text_of(busy ? "1" : "2");
        }
        return Reply::refused();
    });
    // Only the counter changes; the stored values stay as they are.
    on("RS", [](Instrument& in, const Command& c) {
        if (!c.value.isEmpty()) return Reply::refused();
        ++in.restart_count_;
        return Reply::ok();
    });
    on("ID", [](Instrument& in, const Command& c) {
        // The "OK" goes out under the old letter; from the next frame on the
        // instrument answers to the new one.
        if (c.value.size() != 1 || !is_id_letter(c.value[0])) return Reply::refused();
        in.id_ = c.value[0];
        return Reply::ok();
    });
    on("T0", [](Instrument& in, const Command& c) {
        if (!c.value.isEmpty()) return Reply::refused();
        // The two switching commands write the key that "T?" reads, straight into the table
        // without a value check.
        in.values_["T?"] = "0";
        return Reply::ok();
    });
    on("T1", [](Instrument& in, const Command& c) {
        if (!c.value.isEmpty()) return Reply::refused();
        in.values_["T?"] = "1";
        return Reply::ok();
    });
    on("CL", [](Instrument& in, const Command& c) {
        if (!c.value.isEmpty()) return Reply::refused();
        Reply r = Reply::ok();
        // The handler does not wait; it puts the delay into the reply for the sender to apply.
        r.delay_ms = in.calibration_ms_;
        return r;
    });
    // These run after the handlers above, so an installer that registers the same code again takes
    // it over; the order matters wherever two of them share a code.
    install_poll_handlers(*this);
    install_front_panel_handlers(*this);
    install_bus_handlers(*this);
    install_main_poll_handlers(*this);
    install_channel_settings_handlers(*this);
    install_analog_handlers(*this);
    install_stream_handlers(*this);
    install_channel_setup_handlers(*this);
    install_calibration_handlers(*this);
    install_diagnostics_handlers(*this);
}

} // namespace sim
