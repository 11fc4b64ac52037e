// Conversion between decimal digit strings and limbs, shared by the decimal
// reader and writer. Digits are ASCII '0'..'9' without sign.
#pragma once
#include <cstddef>

#include "integer/Limbs.h"

namespace kv {

// Limbs enough for any number of `digits` decimal digits.
std::size_t DecimalLimbBound(std::size_t digits);
// Writes the value of the `len` digits at s into out (DecimalLimbBound(len)
// limbs); returns the normalized limb count.
std::size_t DecimalToLimbs(limbs::Limb* out, const char* s, std::size_t len);
// Writes the decimal digits of the n-limb magnitude a (n > 0, top limb non-zero)
// to out, without leading zeros and without a terminator; returns the count.
// out needs room for 10 * n digits.
std::size_t LimbsToDecimal(char* out, const limbs::Limb* a, std::size_t n);

} // namespace kv
