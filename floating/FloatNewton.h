// Reciprocal and reciprocal square root by Newton's iteration, each step at
// about twice the precision of the one before, so that the whole costs a few
// products at the working precision. Within two units in the last place of
// the working precision: approximations for constants and series, not the
// exact quotient of FloatDiv.
#pragma once

#include "floating/BigFloat.h"

namespace kv {

// result = 1 / x; false (result untouched) for x = 0.
bool FloatReciprocal(BigFloat& result, const BigFloat& x);
// result = 1 / sqrt(x); false (result untouched) for x <= 0.
bool FloatReciprocalSqrt(BigFloat& result, const BigFloat& x);

} // namespace kv
