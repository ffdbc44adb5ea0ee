#include "words/cf.h"

#include "words/bits.h"

namespace words::cf {

int cal_type_index(Long word) {
    return field_of(word, kCalTypeMask);
}

} // namespace words::cf

namespace words::amp {

AmpFlags unpack(Long word) {
    AmpFlags f;
    // The word 0x05ABCDEF gives type 5 and module 0xABCDEF, with no other bits.
    f.type = field_of(word, kTypeMask);
    f.module = word & kModuleBits;
    f.other_bits = word & ~(kTypeMask | kModuleBits);
    return f;
}

Long pack(const AmpFlags& f) {
    // The masks keep stray bits in module or other_bits from altering the type.
    return field_to(f.type, kTypeMask) | (f.module & kModuleBits) |
           (f.other_bits & ~(kTypeMask | kModuleBits));
}

bool is_positive_only(int type) {
    // The masks are laid out for the whole word, but type is already moved down to bit 0, so they
    // are shifted by 24 as well. Type 3 has bits 0 and 1 set: a load calibration, positive only.
    return bit_of(type, kPositiveOnly >> 24);
}
bool is_load(int type) {
    return bit_of(type, kLoad >> 24);
}
bool is_mv_per_v(int type) {
    return bit_of(type, kMvPerV >> 24);
}

QStringList type_texts(const QString& prefix) {
    const QString shunt =
        prefix == QLatin1String("DCV") ? QStringLiteral("Remote") : QStringLiteral("Shunt");
    QStringList t;
    // The comparison is exact, so a longer type code or lower-case letters give an empty list.
    if (prefix != QLatin1String("ACU") && prefix != QLatin1String("DCS") &&
        prefix != QLatin1String("DCV"))
        return t;
    // An entry's position is its type code, so the order is fixed.
    t << shunt + QStringLiteral("-Pos/Neg Calibration")
      << shunt + QStringLiteral("-Positive Calibration")
      << QStringLiteral("Load-Pos/Neg Calibration") << QStringLiteral("Load-Positive Calibration");
    // These two come last, as codes 4 and 5, which leaves the first four positions the same in
    // every family.
    if (prefix == QLatin1String("DCS"))
        t << QStringLiteral("mV/V-Pos/Neg Calibration")
          << QStringLiteral("mV/V-Positive Calibration");
    return t;
}

} // namespace words::amp

namespace words::ctu {

namespace {
// Every named mask must be listed. A field left out would also stay in other_bits, and pack would
// merge its old bits back in after the field was cleared.
constexpr Long kNamed = kInputType | kLowestFine | kInverted | kFiltered;
}

FrequencyFlags unpack(Long word) {
    FrequencyFlags f;
    // Values 7 to 255 have no text but are kept and packed back unchanged. A word with 0x0300 in
    // this field gives 3, "20mVp-p".
    f.input_type = field_of(word, kInputType);
    f.lowest_fine = bit_of(word, kLowestFine);
    f.inverted = bit_of(word, kInverted);
    f.filtered = bit_of(word, kFiltered);
    f.other_bits = word & ~kNamed;
    return f;
}

Long pack(const FrequencyFlags& f) {
    return field_to(f.input_type, kInputType) | bit_to(f.lowest_fine, kLowestFine) |
           bit_to(f.inverted, kInverted) | bit_to(f.filtered, kFiltered) | (f.other_bits & ~kNamed);
}

QStringList input_type_texts() {
    // The position is the stored input type, so a new text can only go at the end.
    return {QStringLiteral("TTL"),     QStringLiteral("TTL (Quadrature)"),
            QStringLiteral("10mVp-p"), QStringLiteral("20mVp-p"),
            QStringLiteral("50mVp-p"), QStringLiteral("100mVp-p"),
            QStringLiteral("200mVp-p")};
}

QStringList lowest_frequency_texts() {
    // Position 0 stands for lowest_fine off and position 1 for on.
    return {QStringLiteral("1% of FS"), QStringLiteral("0.01% of FS")};
}

} // namespace words::ctu

namespace words::udc {

namespace {
// The items are a function, so a list is built only when asked for; the lambdas in the table
// capture nothing and convert to this pointer type.
struct FieldSpec {
    Long mask;
    const char* title;
    QStringList (*items)();
};

const FieldSpec& field_spec(Field f) {
    static const FieldSpec specs[kFieldCount] = {
        {0x00030000, "Count Mode",
         [] {
             return QStringList{
                 QStringLiteral("1x (Quadrature)"), QStringLiteral("2x (Quadrature)"),
                 QStringLiteral("4x (Quadrature)"), QStringLiteral("Event (Signal A)")};
         }},
        {0x00040000, "Count Edge",
         [] {
             return QStringList{QStringLiteral("Rising Edge"), QStringLiteral("Falling Edge")};
         }},
        {0x00080000, "+ Direction",
         [] {
             return QStringList{QStringLiteral("B leads A"), QStringLiteral("A leads B")};
         }},
        {0x00300000, "Reset Signal",
         [] {
             return QStringList{QStringLiteral("TTL High Resets"), QStringLiteral("TTL Low Resets"),
                                QStringLiteral("Ignored")};
         }},
        {0x00C00000, "ResetArm Signal",
         [] {
             return QStringList{QStringLiteral("Ignored"), QStringLiteral("TTL High Arms"),
                                QStringLiteral("TTL Low Arms")};
         }},
        {0x0F000000, "Reset Position",
         [] {
             return QStringList{QStringLiteral("Leading Edge"),
                                QStringLiteral("Level"),
                                QStringLiteral("A and B"),
                                QStringLiteral("A and /B"),
                                QStringLiteral("/A and B"),
                                QStringLiteral("/A and /B"),
                                QStringLiteral("A"),
                                QStringLiteral("/A"),
                                QStringLiteral("B"),
                                QStringLiteral("/B")};
         }},
        {0x10000000, "Software Reset",
         [] {
             return QStringList{QStringLiteral("Level"), QStringLiteral("Edge")};
         }},
    };
    return specs[f];
}

Long named_bits() {
    Long m = 0;
    for (int f = 0; f < kFieldCount; ++f)
        m |= field_spec(static_cast<Field>(f)).mask;
    return m;
}
} // namespace

Long field_mask(Field f) {
    return field_spec(f).mask;
}
QString field_title(Field f) {
    return QString::fromLatin1(field_spec(f).title);
}
QStringList field_items(Field f) {
    return field_spec(f).items();
}

CounterFlags unpack(Long word) {
    CounterFlags c;
    for (int f = 0; f < kFieldCount; ++f)
        c.fields[f] = field_of(word, field_spec(static_cast<Field>(f)).mask);
    c.other_bits = word & ~named_bits();
    return c;
}

Long pack(const CounterFlags& c) {
    Long w = c.other_bits & ~named_bits();
    for (int f = 0; f < kFieldCount; ++f)
        w |= field_to(c.fields[f], field_spec(static_cast<Field>(f)).mask);
    return w;
}

} // namespace words::udc
