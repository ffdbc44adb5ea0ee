// Fuzzes the bus monitor's readers of outside input: its reading of a "DC0"
// reply with what the poll cycle does with an entry (the label's text, the
// graph's height), the graph settings as the settings store keeps them, and
// the hex word of an "IO" or "ST0" reply. The selector byte picks one; the
// rest is the reply or the stored text.
//
// Invariants: nothing ends the program or fails; a read "DC0" has exactly
// three entries, as received and only printable ASCII, whose values read
// back from their text and fit a Single; a graph height is within -10..10;
// stored settings that are taken give a text that reads back to the same
// text, with a colour index of 0 to 15; a hex word is the link's value.
#include "busmon/dc0_reply.h"
#include "busmon/demobuszor_bas.h"
#include "common/tolz_text.h"
#include "fuzz/fuzz_input.h"
#include "link/hexstr.h"

#include <QStringList>
#include <cmath>
#include <limits>

using namespace demobuszor_bas;

namespace {

ChannelRecord record_for(uint8_t selector) {
    static const Single steps[] = {0.1f, 1.0f / 65536, 0.0f, 100.0f};
    static const char* formats[] = {"0.0", "", "#,##0.000", "0.00E+00"};
    ChannelRecord r;
    r.id = QStringLiteral("A");
    r.name = QStringLiteral("1");
    r.type = (selector & 0x80) ? QStringLiteral("NONE") : QStringLiteral("DCSB");
    r.display_step = steps[(selector >> 2) & 3];
    r.format = QString::fromLatin1(formats[(selector >> 4) & 3]);
    r.lower_limit = (selector & 0x40) ? 5.0f : -100.0f;
    r.upper_limit = (selector & 0x40) ? 5.0f : 100.0f;
    return r;
}

void dc0(uint8_t selector, const QString& reply) {
    const auto d = decode_dc0(reply);
    const QStringList entries = tolz::split_list(reply, QStringLiteral(","), 5);
    if (!d) {
        bool hostile = false;
        for (const QString& e : entries)
            hostile = hostile || !tolz::is_printable_ascii(e);
        if (entries.size() == 3 && !hostile) fuzz::fail("DC0 refused", reply);
        return;
    }
    if (entries.size() != 3) fuzz::fail("DC0 entry count", reply);
    const ChannelRecord rec = record_for(selector);
    for (size_t c = 0; c < 3; ++c) {
        const Dc0Entry& e = (*d)[c];
        if (e.text != entries[qsizetype(c)] || !tolz::is_printable_ascii(e.text))
            fuzz::fail("DC0 entry text", reply);
        if (!e.value) continue;
        if (tolz::to_double_dot(e.text) != e.value ||
            !(std::fabs(*e.value) <= double(std::numeric_limits<Single>::max())))
            fuzz::fail("DC0 entry value", reply);
        display_text(rec, *e.value);
        const double y = graph_y(rec, *e.value);
        if (!(y >= -10 && y <= 10)) fuzz::fail("graph height", reply);
    }
}

bool same_settings(const ChannelRecord& a, const ChannelRecord& b) {
    return graph_settings_text(a) == graph_settings_text(b) && a.colour == b.colour;
}

void stored_settings(uint8_t selector, const QString& stored) {
    const bool none_rule = selector & 0x04;
    ChannelRecord rec = record_for(selector);
    if (!apply_graph_settings(rec, stored, none_rule)) return;
    if (rec.colour_index < 0 || rec.colour_index > 15) fuzz::fail("colour index", stored);
    if (rec.colour != palette_colour(rec.colour_index)) fuzz::fail("colour", stored);
    const QString text = graph_settings_text(rec);
    ChannelRecord again = record_for(selector);
    if (!apply_graph_settings(again, text, none_rule)) fuzz::fail("stored text refused", text);
    if (!same_settings(rec, again)) fuzz::fail("stored text read back", stored);
    limit_number(stored);
}

void hex_reply(const QString& reply) {
    const auto w = hex_word(reply);
    if (!w) return;
    const auto link = hexstr::parse_hex_long(reply);
    if (!link || static_cast<uint32_t>(*link) != *w) fuzz::fail("hex word", reply);
    for (int j = 0; j < 3; ++j)
        lamp_colour(*w, j);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input in = fuzz::input_of(data, size);
    const QString text = in.text();
    switch (in.selector & 3) {
    case 0:
    case 1:
        dc0(in.selector, text);
        break;
    case 2:
        stored_settings(in.selector, text);
        break;
    default:
        hex_reply(text);
        break;
    }
    return 0;
}
