// A fraction as a BigFloat at the working precision.
#pragma once
#include "floating/BigFloat.h"
#include "rational/Fraction.h"

namespace kv {

// r := num / den rounded to precisionWords; a zero denominator gives 0.
void FractionToFloat(BigFloat& r, const BigFraction& f);

} // namespace kv
