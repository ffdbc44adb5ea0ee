/*
 * Keeps one set of link settings in memory and in the settings store together. load_comm_settings
 * passes each stored value through its setter, which checks it, changes the static State and saves
 * it; a refused value changes neither. The getters and port_settings_app read only State, so until
 * loading they give the defaults: port 1, 38400, n,8 and A.
 */
#include "link/szor.h"

#include "common/names.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"

namespace szor {
namespace {

const QString kSection = QStringLiteral("Communications");
const QString kPortKey = QStringLiteral("Port Number");
const QString kBaudKey = QStringLiteral("Baud");
const QString kParityKey = QStringLiteral("Parity-Bits");
const QString kIdKey = QStringLiteral("ID");

const QString kDefaultBaud = QStringLiteral("38400");
const QString kDefaultParity = QStringLiteral("n,8");
const QString kDefaultId = QStringLiteral("A");

struct State {
    Integer port = 1;
    QString baud = kDefaultBaud;
    QString parity = kDefaultParity;
    QString id = kDefaultId;
};
State& state() {
    static State s;
    return s;
}

bool is_id_letter(const QString& id) {
    if (id.size() != 1) return false;
    const QChar c = id[0];
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

void load_comm_settings() {
    Integer lo = 1, hi = 0; // no clamp of its own
    const Integer port = tolz::get_int_setting(names::kMZorPlus, kSection, kPortKey, 1, lo, hi);
    // An out-of-range port falls back to 1, not to the nearest bound: a stored 300 becomes 1, not
    // 255.
    if (!set_comm_port(port)) set_comm_port(1);
    if (!set_comm_baud(tolz::get_setting(names::kMZorPlus, kSection, kBaudKey, kDefaultBaud)))
        set_comm_baud(kDefaultBaud);
    if (!set_comm_parity_bits(
            tolz::get_setting(names::kMZorPlus, kSection, kParityKey, kDefaultParity)))
        set_comm_parity_bits(kDefaultParity);
    if (!set_comm_id(tolz::get_setting(names::kMZorPlus, kSection, kIdKey, kDefaultId)))
        set_comm_id(kDefaultId);
}

bool set_comm_port(Integer port) {
    if (port < 1 || port > 255) return false;
    state().port = port;
    tolz::save_int_setting(names::kMZorPlus, kSection, kPortKey, port);
    return true;
}

bool set_comm_baud(const QString& baud) {
    if (!tolz::is_numeric(baud)) return false;
    Integer next = 0;
    const Long b = tolz::parse_long(baud, next);
    // The number must use up the whole string: next is the one-based position after it, so "38400"
    // with its five characters needs next = 6. State keeps the string as given, not one rebuilt
    // from b.
    if (next != baud.size() + 1 || b < 300 || b > 256000) return false;
    state().baud = baud;
    tolz::save_setting(names::kMZorPlus, kSection, kBaudKey, baud);
    return true;
}

bool set_comm_parity_bits(const QString& parity_bits) {
    // The list runs the choices n,8 o,8 e,8 o,7 and e,7 together without a separator. The length
    // test turns away shorter and longer strings, such as "n" or "n,8o,8", before the search.
    if (parity_bits.size() != 3 ||
        !tolz::is_in_list(parity_bits, QStringLiteral("n,8o,8e,8o,7e,7"), QString()))
        return false;
    state().parity = parity_bits;
    tolz::save_setting(names::kMZorPlus, kSection, kParityKey, parity_bits);
    return true;
}

bool set_comm_id(const QString& id) {
    if (!is_id_letter(id)) return false;
    state().id = id;
    tolz::save_setting(names::kMZorPlus, kSection, kIdKey, id);
    return true;
}

Integer comm_port() {
    return state().port;
}
QString comm_baud() {
    return state().baud;
}
QString comm_parity_bits() {
    return state().parity;
}
QString comm_id() {
    return state().id;
}

QString port_settings_app() {
    return names::kMZorPlus + QStringLiteral("-COM") + QString::number(state().port);
}

} // namespace szor
