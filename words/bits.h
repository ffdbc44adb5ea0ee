#pragma once
// The two bit operations every setting word's pack and unpack is made of.
#include "common/numz.h"
#include "common/types.h"

namespace words {

// The field under the mask, moved down to bit 0 (numz::get_bit_field).
inline int field_of(Long word, Long mask) {
    return static_cast<int>(numz::get_bit_field(word, mask));
}
// The field moved up under its mask, cut to it (numz::put_bit_field).
inline Long field_to(int field, Long mask) {
    return numz::put_bit_field(field, mask);
}
inline bool bit_of(Long word, Long mask) {
    return (word & mask) != 0;
}
inline Long bit_to(bool on, Long mask) {
    return on ? mask : 0;
}

} // namespace words
