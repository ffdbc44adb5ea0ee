#pragma once
// The value types the instrument and the stored files speak in.
#include <cstdint>

using Integer = int16_t; // 16-bit signed
using Long = int32_t;    // 32-bit signed
using Single = float;    // IEEE 754 single precision
using Byte = uint8_t;

// Truth values that are stored or sent as numbers: -1 true, 0 false.
constexpr Integer kTrue = -1;
constexpr Integer kFalse = 0;
