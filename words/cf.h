#pragma once
// The calibration flag word "CF" of a channel: 32 bits, 8 hex digits, whose
// fields depend on the module type. Each namespace below holds one family's
// fields and the texts of their values as its dialog lists them:
// words::amp (ACU, DCS, DCV), words::ctu (CTU), words::udc (UDC); the
// calculation channel's formula field is in words/calc.h. The DC current
// amplifier (DCI) keeps nothing of its own in the word.
//
// Unpacking keeps, beside the named fields, every other bit of the word in
// `other_bits`, so packing what was unpacked gives back the word read. The
// dialogs that write the whole word from their controls clear what they must
// not write.
#include "common/types.h"

#include <QString>
#include <QStringList>

namespace words::cf {

inline constexpr char kCf[] = "CF";
inline constexpr Integer kCfDigits = 8;
// The calibration constants (a row letter follows the channel digit: "CC2C")
// and the calibration steps; step "A" (CL<n>A) makes the channel take the
// values and flags just set.
inline constexpr char kCc[] = "CC";
inline constexpr char kTakeCalibration[] = "CLA";

// Bits 24-26, the calibration type of the amplifier families; the
// configuration sheet reads it for every family.
inline constexpr Long kCalTypeMask = 0x07000000;
int cal_type_index(Long word);

} // namespace words::cf

namespace words::amp {

// ---- Amplifiers: ACU, DCS, DCV ----------------------------------------------------------
//
//   bits 0-23  0x00FFFFFF  the module's own; written back as read
//   bit 24     0x01000000  positive calibration only (no negative value)
//   bit 25     0x02000000  load calibration: real loads, one step per button
//   bit 26     0x04000000  mV/V calibration: values in mV/V, not scaled by the
//                          full scale
//   bits 27-31 0xF8000000  not used
//
// Bits 24-26 read together are the calibration type code, which is also the
// position in the type list: 0 shunt (remote for DCV) pos/neg, 1 shunt
// positive, 2 load pos/neg, 3 load positive, 4 mV/V pos/neg, 5 mV/V positive
// (4 and 5 on DCS only); 6 and 7 are never offered.

inline constexpr Long kPositiveOnly = 0x01000000;
inline constexpr Long kLoad = 0x02000000;
inline constexpr Long kMvPerV = 0x04000000;
inline constexpr Long kTypeMask = cf::kCalTypeMask;
inline constexpr Long kModuleBits = 0x00FFFFFF;

struct AmpFlags {
    int type = 0;        // 0 to 7
    Long module = 0;     // bits 0-23
    Long other_bits = 0; // bits 27-31, in place
};
AmpFlags unpack(Long word);
Long pack(const AmpFlags& flags);

bool is_positive_only(int type);
bool is_load(int type);
bool is_mv_per_v(int type);

// The type list of a family by the first three letters of its type code:
// four entries for "ACU" and "DCV", six for "DCS", none for any other.
QStringList type_texts(const QString& prefix);

} // namespace words::amp

namespace words::ctu {

// ---- Frequency input: CTU ------------------------------------------------------------------
//
//   bits 8-15  0x0000FF00  input type (input_type_texts); 7 and up name nothing
//   bit 24     0x01000000  lowest frequency 0.01% of full scale (else 1%)
//   bit 25     0x02000000  inverted polarity
//   bit 26     0x04000000  filtered input
//   every other bit        not used

inline constexpr Long kInputType = 0x0000FF00;
inline constexpr Long kLowestFine = 0x01000000;
inline constexpr Long kInverted = 0x02000000;
inline constexpr Long kFiltered = 0x04000000;

struct FrequencyFlags {
    int input_type = 0; // 0 to 255
    bool lowest_fine = false;
    bool inverted = false;
    bool filtered = false;
    Long other_bits = 0;
};
FrequencyFlags unpack(Long word);
Long pack(const FrequencyFlags& flags);

// "TTL", "TTL (Quadrature)", "10mVp-p", "20mVp-p", "50mVp-p", "100mVp-p", "200mVp-p".
QStringList input_type_texts();
// "1% of FS", "0.01% of FS".
QStringList lowest_frequency_texts();
inline constexpr char kInvertedCaption[] = "Inverted Polarity";
inline constexpr char kFilteredCaption[] = "Filtered ";

} // namespace words::ctu

namespace words::udc {

// ---- Up/down counter: UDC --------------------------------------------------------------------
//
//   bits 16-17 0x00030000  count mode
//   bit 18     0x00040000  counted edge (event mode)
//   bit 19     0x00080000  plus direction (quadrature modes)
//   bits 20-21 0x00300000  reset signal
//   bits 22-23 0x00C00000  reset arm signal
//   bits 24-27 0x0F000000  reset position
//   bit 28     0x10000000  software reset
//   every other bit        not used
//
// Each field's value is the position of its item in the field's list
// (field_items); a value past the list names nothing.

enum Field {
    kCountMode,
    kCountEdge,
    kDirection,
    kResetSignal,
    kResetArm,
    kResetPosition,
    kSoftwareReset,
    kFieldCount
};
Long field_mask(Field f);
// The list's caption: "Count Mode", "Count Edge", "+ Direction", "Reset
// Signal", "ResetArm Signal", "Reset Position", "Software Reset".
QString field_title(Field f);
QStringList field_items(Field f);

// Count mode 3 counts events on signal A (the edge field applies); modes 0 to
// 2 count quadrature (the direction field applies).
inline constexpr int kEventMode = 3;
// Reset signal 2: the reset signal is ignored (the reset position has no use).
inline constexpr int kResetIgnored = 2;

struct CounterFlags {
    int fields[kFieldCount] = {};
    Long other_bits = 0;
};
CounterFlags unpack(Long word);
Long pack(const CounterFlags& flags);

} // namespace words::udc
