// Fuzzes the setting words as the dialogs read them from the instrument's
// replies: the reply's hex text read by the link's parser, then unpacked and
// packed again ("SS", "LC", "CK", the calibration flag word of each family,
// the logic I/O bits, the patterns' words), and the texts: the RPN string
// "@B" both ways and the unit name "UN". The selector byte picks one; the
// rest is the reply (for the patterns, replies separated by ",").
//
// Invariants: nothing ends the program or fails; packing what was unpacked
// gives back the word read, as far as the word's bits go; a decoded RPN
// string holds only printable ASCII and no trailing blank, and one of at most
// 20 characters survives the wire both ways; the wire form is always 40
// upper-case hex digits; a unit name from a reply has no trailing blank.
#include "common/tolz_text.h"
#include "fuzz/fuzz_input.h"
#include "link/hexstr.h"
#include "words/calc.h"
#include "words/cf.h"
#include "words/chn.h"
#include "words/io.h"
#include "words/sp.h"
#include "words/ss.h"

#include <QStringList>

namespace {

void expect(bool ok, const char* what, const QString& reply) {
    if (!ok) fuzz::fail(what, reply);
}

void word(uint8_t family, Long w, const QString& reply) {
    switch (family % 7) {
    case 0:
        expect(words::ss::pack_ss(words::ss::unpack_ss(w)) == (w & 0xFFFF), "SS", reply);
        words::ss::contrast_shown(w);
        break;
    case 1:
        expect(words::chn::pack_lc(words::chn::unpack_lc(w)) == (w & 0xFF), "LC", reply);
        expect(words::chn::pack_ck(words::chn::unpack_ck(w)) == (w & 0xFF), "CK", reply);
        break;
    case 2:
        expect(words::amp::pack(words::amp::unpack(w)) == w, "CF amplifier", reply);
        words::cf::cal_type_index(w);
        break;
    case 3:
        expect(words::ctu::pack(words::ctu::unpack(w)) == w, "CF frequency", reply);
        expect(words::udc::pack(words::udc::unpack(w)) == w, "CF counter", reply);
        break;
    case 4: {
        const int f = words::calc::formula_of(w);
        expect(words::calc::formula_of(words::calc::word_of(f)) == f, "CF formula", reply);
        words::calc::formula_caption(f);
        break;
    }
    case 5:
        for (const Long mask :
             {words::io::kOutputs, words::io::kMatrix, words::io::kInputs, words::io::kWord})
            expect(words::io::word_of_bit_string(words::io::bit_string(w, mask), mask) ==
                       (w & mask),
                   "IO bits", reply);
        break;
    default: {
        const words::sp::Definition d = words::sp::unpack_definition(w, w >> 16);
        expect(words::sp::definition_from_string(words::sp::definition_string(d)) == d,
               "SP definition", reply);
        expect((words::sp::definition_value(d) & ~words::sp::definition_care(d)) == 0,
               "SP value outside care", reply);
        break;
    }
    }
}

void patterns(const QString& replies) {
    words::sp::Words ws{};
    const QStringList parts = replies.split(u',');
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(ws.size()); ++i)
        ws[size_t(i)] = hexstr::parse_hex_long(parts[i]).value_or(0);
    const words::sp::Words back = words::sp::pack_patterns(words::sp::unpack_patterns(ws));
    for (int p = 1; p <= words::sp::kPatternCount; ++p) {
        const Long care = ws[size_t(words::sp::word_index(p, words::sp::kCare))] & 0xFFFF;
        const Long value = ws[size_t(words::sp::word_index(p, words::sp::kValue))] & care;
        expect(back[size_t(words::sp::word_index(p, words::sp::kCare))] == care, "SP care",
               replies);
        expect(back[size_t(words::sp::word_index(p, words::sp::kValue))] == value, "SP value",
               replies);
    }
    for (int r = 0; r < words::sp::kOutputRows; ++r) {
        const size_t i = size_t(words::sp::output_row_word(r));
        expect(back[i] == (ws[i] & words::sp::kOutputBits), "SP output", replies);
    }
}

void rpn(const QString& reply) {
    const QString wire = words::calc::rpn_to_wire(reply);
    expect(wire.size() == 40 && hexstr::is_hex_text(wire) && wire == wire.toUpper(), "@B wire",
           reply);
    const auto decoded = words::calc::rpn_from_wire(reply);
    if (!decoded) return;
    expect(tolz::is_printable_ascii(*decoded) && !decoded->endsWith(u' '), "@B decoded", reply);
    if (decoded->size() <= words::calc::kRpnWireChars)
        expect(words::calc::rpn_from_wire(words::calc::rpn_to_wire(*decoded)) == decoded,
               "@B both ways", reply);
    words::calc::check_rpn(*decoded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input in = fuzz::input_of(data, size);
    const QString text = in.text();
    switch (in.selector & 3) {
    case 0:
    case 1:
        if (const auto w = hexstr::parse_hex_long(text)) word(in.selector >> 2, *w, text);
        break;
    case 2:
        patterns(text);
        break;
    default:
        if (in.selector & 4) {
            rpn(text);
        } else {
            const QString name = words::chn::unit_name_from_reply(text);
            expect(!name.endsWith(u' '), "UN trailing blank", text);
            expect(!words::chn::unit_name_to_send(name).isEmpty(), "UN to send", text);
        }
        break;
    }
    return 0;
}
