/*
 * Splits the system settings word into named fields and joins them again, and supplies the texts
 * for its power-up fields and the contrast to show. A field's value is the position of its text in
 * the matching list, so the order of those texts must follow the bit values. Fields can hold
 * values that have no text, and these survive a round trip unchanged.
 */
#include "words/ss.h"

#include "words/bits.h"

namespace words::ss {

// 0x2412 gives view 1, channel 2 (the third channel), data 0, backlight on and state machine
// active.
SystemSettings unpack_ss(Long w) {
    SystemSettings s;
    s.test_mode_at_power_up = bit_of(w, kTestModeAtPowerUp);
    s.power_up_view = field_of(w, kPowerUpView);
    s.power_up_channel = field_of(w, kPowerUpChannel);
    s.power_up_data = field_of(w, kPowerUpData);
    s.limits_under_io = bit_of(w, kLimitsUnderIo);
    s.maxmin_under_io = bit_of(w, kMaxMinUnderIo);
    s.backlight = bit_of(w, kBacklight);
    s.no_logo = bit_of(w, kNoLogo);
    s.plus_sign = bit_of(w, kPlusSign);
    s.state_machine = bit_of(w, kStateMachine);
    s.line_end_lf = bit_of(w, kLineEndLf);
    s.spare = bit_of(w, kSpare);
    return s;
}

Long pack_ss(const SystemSettings& s) {
    // The sum is right only while the masks stay disjoint and each field fits its own mask.
    return bit_to(s.test_mode_at_power_up, kTestModeAtPowerUp) +
           field_to(s.power_up_view, kPowerUpView) + field_to(s.power_up_channel, kPowerUpChannel) +
           field_to(s.power_up_data, kPowerUpData) + bit_to(s.limits_under_io, kLimitsUnderIo) +
           bit_to(s.maxmin_under_io, kMaxMinUnderIo) + bit_to(s.backlight, kBacklight) +
           bit_to(s.no_logo, kNoLogo) + bit_to(s.plus_sign, kPlusSign) +
           bit_to(s.state_machine, kStateMachine) + bit_to(s.line_end_lf, kLineEndLf) +
           bit_to(s.spare, kSpare);
}

QStringList power_up_data_texts() {
    return {QStringLiteral("Current data"), QStringLiteral("Max data"),
            QStringLiteral("Min data"),     QStringLiteral("Spread data"),
            QStringLiteral("Held data"),    QStringLiteral("Tare data")};
}

QStringList power_up_view_texts() {
    return {QStringLiteral("2 Channel Display"), QStringLiteral("Limit Status Display"),
            QStringLiteral("I/O Status Display"), QStringLiteral("1 Channel Display")};
}

// The two-bit field can also hold 3, one past the end of this list, so check the range before
// using it as an index.
QStringList power_up_channel_texts() {
    return {QStringLiteral("CH1"), QStringLiteral("CH2"), QStringLiteral("CH3")};
}

int contrast_shown(Long value) {
    // The range is tested on the full Long before the cast, so a large value cannot be narrowed
    // into a valid one; 100 stays 100, 101 shows 50.
    return value < kContrastMin || value > kContrastMax ? kContrastDefault
                                                        : static_cast<int>(value);
}

} // namespace words::ss
