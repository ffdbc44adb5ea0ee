// Fuzzes the main program's readers of the instrument's replies, as the poll
// cycle and the connection see them: "EC0" (tick counter and three values),
// "ST0" (three status words), the displayed value's text, the identity reply
// to "VR" and the "FM" reply. The selector byte picks one; the rest is the
// reply as the serial layer reads it.
//
// Invariants: nothing ends the program or fails; a read "EC0" has exactly
// four fields, its counter read alike by the link's hex parser and only
// printable ASCII in its values, and a refused one says why; a read "ST0"
// holds the three fields' hex values; a value label's text is "Overload",
// a number, or a prefix of the reply, never longer than 8 characters unless
// it ends in ".".
#include "common/tolz_text.h"
#include "fuzz/fuzz_input.h"
#include "link/hexstr.h"
#include "link/zorp_words.h"
#include "mainwin/live_display.h"

#include <QStringList>

namespace live = mainwin::live;

namespace {

void ec0(const QString& reply) {
    QString why;
    const auto r = live::parse_ec0(reply, &why);
    const QStringList f = reply.split(u',');
    if (!r) {
        if (why.isEmpty()) fuzz::fail("EC0 refused without a reason", reply);
        return;
    }
    if (f.size() != 4) fuzz::fail("EC0 field count", reply);
    const auto ticks = hexstr::parse_hex_long(f[0]);
    if (!ticks || static_cast<uint32_t>(*ticks) != r->ticks) fuzz::fail("EC0 counter", reply);
    for (int i = 0; i < 3; ++i) {
        const QString& v = r->values[size_t(i)];
        if (v != f[i + 1] || !tolz::is_printable_ascii(v)) fuzz::fail("EC0 value", reply);
    }
    if (live::current_data_of(reply) != f.mid(1).join(u',')) fuzz::fail("EC0 current data", reply);
    live::TickCounter counter;
    counter.extend(r->ticks);
    live::seconds_text(counter.value(), 7812.5);
}

void st0(const QString& reply) {
    const auto s = live::parse_st0(reply);
    const auto three = live::split_three(reply);
    if (s && !three) fuzz::fail("ST0 read but not three fields", reply);
    if (!s) return;
    for (size_t i = 0; i < 3; ++i) {
        const auto v = live::parse_hex_field((*three)[i]);
        if (!v || *v != (*s)[i]) fuzz::fail("ST0 field", reply);
        live::lamp_colours((*s)[i]);
    }
}

void value_label(uint8_t selector, const QString& v) {
    static const Single steps[] = {0.001f, 1e-6f, 0.5f, 1.0f, 5.0f, 100.0f, 0.0f, 1e-30f};
    static const char* patterns[] = {"",  "0.000",    "#,##0.0", "0.00E+00",
                                     "0", "##0.0###", "#",       "0."};
    const uint32_t status = (selector & 0x08) ? live::kOverload : 0;
    const bool current = selector & 0x10;
    const Single step = steps[(selector >> 5) & 7];
    const QString pattern =
        QString::fromLatin1(patterns[(selector >> 2) & 1 ? (selector >> 5) & 7 : 1]);
    const bool unrounded = selector & 0x04;
    const live::ValueText t = live::value_text(v, status, current, step, pattern, unrounded);
    if (t.text.size() > 8 && !t.text.endsWith(u'.')) fuzz::fail("value text too long", t.text);
    if ((status & live::kOverload) && current) {
        if (t.text != QLatin1String("Overload") || t.shown) fuzz::fail("overload", v);
        return;
    }
    if (!t.shown && !v.startsWith(t.text)) fuzz::fail("value text not the reply's", v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input in = fuzz::input_of(data, size);
    const QString text = in.text();
    switch (in.selector & 3) {
    case 0:
        ec0(text);
        break;
    case 1:
        st0(text);
        break;
    case 2:
        value_label(in.selector, text);
        break;
    default: {
        QString version;
        const QString error = modelzorp::identity_error(text, version);
        if (error.isEmpty() && !text.contains(version))
            fuzz::fail("version not in the reply", text);
        live::fm_value(text);
        live::shunt_key(text);
        live::asks_shunt_state(version);
        break;
    }
    }
    return 0;
}
