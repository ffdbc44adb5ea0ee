/*
 * Translates one channel's option bytes between the packed number and structs of named fields, and
 * builds the texts its lists and unit name field show. A byte is meant to go through unpack, a
 * change to some fields, then pack, so both directions must cover the same masks. The filter list
 * is built item by item from the corner frequency calculation, with setting 0 handled apart.
 * Nothing is kept between calls.
 */
#include "words/chn.h"

#include "common/numz.h"
#include "common/tolz_text.h"
#include "words/bits.h"
#include "words/text.h"

namespace words::chn {

// 0x35 gives absolute and latch_low set and limit_data 3, since bits 4 and 5 form the field's
// value.
LimitOptions unpack_lc(Long byte) {
    LimitOptions o;
    o.absolute = bit_of(byte, kLcAbsolute);
    o.latch_high = bit_of(byte, kLcLatchHigh);
    o.latch_low = bit_of(byte, kLcLatchLow);
    o.no_flash = bit_of(byte, kLcNoFlash);
    o.limit_data = field_of(byte, kLcLimitData);
    o.spare = bit_of(byte, kLcSpare);
    return o;
}

Long pack_lc(const LimitOptions& o) {
    // Adding works like OR here only because the masks share no bit; two overlapping masks would
    // carry into a neighbouring field.
    return bit_to(o.absolute, kLcAbsolute) + bit_to(o.latch_high, kLcLatchHigh) +
           bit_to(o.latch_low, kLcLatchLow) + bit_to(o.no_flash, kLcNoFlash) +
           field_to(o.limit_data, kLcLimitData) + bit_to(o.spare, kLcSpare);
}

QStringList limit_data_texts() {
    return {QStringLiteral("Current Data"), QStringLiteral("Max Data"), QStringLiteral("Min Data"),
            QStringLiteral("Spread Data"), QStringLiteral("Held Data")};
}

KeyOptions unpack_ck(Long byte) {
    KeyOptions o;
    o.no_tare = bit_of(byte, kCkNoTare);
    o.reset_keeps_tare = bit_of(byte, kCkResetKeepsTare);
    o.maxmin_raw = bit_of(byte, kCkMaxMinRaw);
    o.reset_counter = bit_of(byte, kCkResetCounter);
    o.resolution = field_of(byte, kCkResolution);
    return o;
}

Long pack_ck(const KeyOptions& o) {
    return bit_to(o.no_tare, kCkNoTare) + bit_to(o.reset_keeps_tare, kCkResetKeepsTare) +
           bit_to(o.maxmin_raw, kCkMaxMinRaw) + bit_to(o.reset_counter, kCkResetCounter) +
           field_to(o.resolution, kCkResolution);
}

int resolution_item_count(bool technician) {
    return technician ? kResolutionNoneIndex + 1 : 7;
}

QString resolution_item_text(double full_scale, double step) {
    // A step of 0 gives the ratio 0 instead of a division by zero. Rounding to a whole number
    // removes the floating-point residue of steps such as 0.1.
    const double ratio = tolz::round_half_even(step != 0 ? full_scale / step : 0);
    return tolz::format_pattern(step, tolz::sig_digits_pattern(full_scale, 6, false)) +
           QStringLiteral("   (1:") + tolz::format_grouped(ratio, 0) + u')';
}

bool channel_has_filter(Integer channel) {
    return channel != 3;
}

int filter_item_count(bool technician) {
    return technician ? 14 : 11;
}

// Setting 1 uses factor 3. Setting 0 has no corner frequency from this formula, so
// filter_item_text returns before it gets here.
double filter_corner_hz(int setting) {
    return 7812.5 / numz::filter_factor(setting + 2);
}

QString filter_item_text(const QString& type_code, int setting, bool technician) {
    if (setting == 0) {
        if (type_code == QLatin1String("UDCA") || type_code == QLatin1String("CTUA"))
            return QStringLiteral("NONE");
        if (type_code == QLatin1String("DCSB")) return QStringLiteral("1000 Hz");
        return QStringLiteral("200 Hz");
    }
    double f = filter_corner_hz(setting);
    if (!technician) f = numz::nice_step(f);
    Integer decimals = -2;
    return tolz::format_fixed(f, 4, decimals, false, QStringLiteral(" ")) + QStringLiteral(" Hz");
}

QStringList filter_items(const QString& type_code, bool technician) {
    QStringList items;
    // The loop index is the setting itself, so an item's position in the list is the value of
    // "FL".
    for (int s = 0; s < filter_item_count(technician); ++s)
        items << filter_item_text(type_code, s, technician);
    return items;
}

QString unit_name_chars() {
    QString chars;
    for (char c = 'A'; c <= 'Z'; ++c)
        chars += QLatin1Char(c);
    for (char c = 'a'; c <= 'z'; ++c)
        chars += QLatin1Char(c);
    for (char c = '0'; c <= '9'; ++c)
        chars += QLatin1Char(c);
    return chars + QStringLiteral(" [\\]`#@&.%^-+/*_");
}

// An empty name passes, as the loop finds nothing to reject; unit_name_to_send then turns it into
// a blank.
bool unit_name_ok(const QString& name) {
    const QString allowed = unit_name_chars();
    for (QChar c : name)
        if (!allowed.contains(c)) return false;
    return true;
}

QString unit_name_message() {
    return QStringLiteral("Unit name may only contain letters, numbers, spaces, and\r\n"
                          " the characters # @ & . % ^ - + / * _");
}

QString unit_name_from_reply(const QString& reply) {
    // This also turns the single blank sent for an empty name back into an empty one.
    return without_trailing_blanks(reply);
}

QString unit_name_to_send(const QString& name) {
    return name.isEmpty() ? QStringLiteral(" ") : name;
}

} // namespace words::chn
