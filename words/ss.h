#pragma once
// The system settings word "SS" and the display contrast "CT": what the
// instrument does at power-up, which functions follow the logic I/O, the
// backlight, the state machine and the serial line end. The system options
// dialog, the patterns dialog, the configuration sheets and the data logger
// read or change these bits.
//
// "SS" unpacks into a struct that keeps all 16 bits, so packing what was
// unpacked gives back the word read.
#include "common/types.h"

#include <QStringList>

namespace words::ss {

// System commands: no channel digit.
inline constexpr char kSs[] = "SS";
inline constexpr char kCt[] = "CT";
inline constexpr Integer kSsDigits = 4;
inline constexpr Integer kCtDigits = 2;

// ---- System settings word "SS" -------------------------------------------------------
//
//   bit 0    0x0001  power up in test mode
//   bits 1-2 0x0006  power-up view (power_up_view_texts)
//   bits 3-4 0x0018  power-up channel, 0 to 2 for channels 1 to 3
//   bits 5-7 0x00E0  power-up data (power_up_data_texts)
//   bit 8    0x0100  the limits are checked only under logic I/O control
//   bit 9    0x0200  max and min are followed only under logic I/O control
//   bit 10   0x0400  backlight on
//   bit 11   0x0800  no logo at power-up
//   bit 12   0x1000  values shown with a plus sign
//   bit 13   0x2000  state machine active: the patterns are states
//   bit 14   0x4000  replies end with LF (else CR)
//   bit 15   0x8000  no meaning; kept as the instrument holds it

inline constexpr Long kTestModeAtPowerUp = 0x0001;
inline constexpr Long kPowerUpView = 0x0006;
inline constexpr Long kPowerUpChannel = 0x0018;
inline constexpr Long kPowerUpData = 0x00E0;
inline constexpr Long kLimitsUnderIo = 0x0100;
inline constexpr Long kMaxMinUnderIo = 0x0200;
inline constexpr Long kBacklight = 0x0400;
inline constexpr Long kNoLogo = 0x0800;
inline constexpr Long kPlusSign = 0x1000;
inline constexpr Long kStateMachine = 0x2000;
inline constexpr Long kLineEndLf = 0x4000;
inline constexpr Long kSpare = 0x8000;

struct SystemSettings {
    bool test_mode_at_power_up = false;
    int power_up_view = 0;    // 0 to 3
    int power_up_channel = 0; // 0 to 3; 3 names no channel
    int power_up_data = 0;    // 0 to 7; 6 and 7 name nothing
    bool limits_under_io = false;
    bool maxmin_under_io = false;
    bool backlight = false;
    bool no_logo = false;
    bool plus_sign = false;
    bool state_machine = false;
    bool line_end_lf = false;
    bool spare = false;
};

// Bits above 15 of the value are not part of the word.
SystemSettings unpack_ss(Long word);
Long pack_ss(const SystemSettings& settings);

// The power-up list items, by field value.
// "Current data", "Max data", "Min data", "Spread data", "Held data", "Tare data".
QStringList power_up_data_texts();
// "2 Channel Display", "Limit Status Display", "I/O Status Display", "1 Channel Display".
QStringList power_up_view_texts();
// "CH1", "CH2", "CH3".
QStringList power_up_channel_texts();

// ---- Contrast "CT" ------------------------------------------------------------------------
//
// 1 to 100, as 2 hex digits ("01" to "64").

inline constexpr int kContrastMin = 1;
inline constexpr int kContrastMax = 100;
inline constexpr int kContrastDefault = 50;
// The contrast a read value shows as: 0 and values above 100 show the default.
int contrast_shown(Long value);

} // namespace words::ss
