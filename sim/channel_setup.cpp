#include "sim/channel_setup.h"

#include "sim/instrument.h"

namespace sim {

namespace {

// The RPN text of a built-in formula: codes 0 to 12 divide a base formula by
// constant A, codes 13 to 25 multiply it by A; "" for any other code.
QByteArray canonical_rpn(int code) {
    static const char* const base[13] = {"12*", "12/", "21/", "1q2*", "2q1*", "12+", "12-",
                                         "1",   "1D*", "1q",  "2",    "2D*",  "2q"};
    if (code < 0 || code > 25) return QByteArray();
    return QByteArray(base[code % 13]) + (code < 13 ? "A/" : "A*");
}

// The RPN text as "@B" keeps it: 20 characters as 40 upper-case hex digits.
QByteArray rpn_word(const QByteArray& text) {
    return text.left(20).toHex().toUpper().leftJustified(40, '0');
}

} // namespace

void install_channel_setup_handlers(Instrument& instrument) {
    instrument.on("CF", [](Instrument& in, const Command& c) {
        const Reply r = in.execute_stored(c);
        if (c.is_query() || r.text != "OK") return r;
        if (!in.channel_type(c.address.channel).startsWith("CAL")) return r;
        const uint word = in.value(c.address.key()).toUInt(nullptr, 16);
        const QByteArray rpn = canonical_rpn(static_cast<int>((word >> 24) & 0x7F));
        if (!rpn.isEmpty())
            in.set_value("@B" + QByteArray::number(c.address.channel), rpn_word(rpn));
        return r;
    });
}

} // namespace sim
