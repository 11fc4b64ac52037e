// Roots, powers, exponential, logarithm and the cached constants pi, e and
// ln 2. Each result is computed with guard bits and rounded once to the
// working precision (precisionWords), within a unit or so of its last place;
// the constants are correctly rounded.
#pragma once
#include <cstdint>

#include "floating/BigFloat.h"
#include "floating/FloatConstants.h"

namespace kv {

// Square root cut toward zero, from the integer root of the mantissa padded
// by whole limbs to at least 64 bits per word (so at least 32 bits per word
// in the root); not rounded afterwards. x < 0: result untouched.
void FloatSqrt(BigFloat& result, const BigFloat& x);

void FloatExp(BigFloat& result, const BigFloat& x);
void FloatLog(BigFloat& result, const BigFloat& x);  // x <= 0: result untouched
// ln(1 + t), right to the last place however small t is; t <= -1: untouched.
void FloatLogOnePlus(BigFloat& result, const BigFloat& t);

// x^n by binary powering; false (result zero) when |n| * FloatTopBit(x)
// exceeds the int32 range.
bool FloatPowI(BigFloat& result, const BigFloat& x, std::int32_t n);
// x^y; false (result zero) for a negative x with a non-integer y.
bool FloatPow(BigFloat& result, const BigFloat& x, const BigFloat& y);
bool FloatPowD(BigFloat& result, const BigFloat& x, double y);

// Decimal text of e^logNumber without forming it (malloc'ed, caller frees).
char* FloatNumberFromLog(const BigFloat& logNumber);

} // namespace kv
