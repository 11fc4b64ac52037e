// The Beta function and the (unnormalised) incomplete beta integral
// B(x; a, b) = int_0^x t^(a-1) (1-t)^(b-1) dt.
#pragma once
#include "floating/BigFloat.h"

namespace kv {

// Gamma(a) Gamma(b) / Gamma(a + b); when a + b is beyond the range of Gamma
// (above 86100000) the same through ln Gamma. Always succeeds.
bool Beta(BigFloat& result, const BigFloat& a, const BigFloat& b);

// The continued fraction of I_x(a, b) at one guard word, on (b, a, 1 - x)
// when x is past (a + 1)/(a + b + 1), times B(a, b). False for x outside
// [0, 1] (result 0) and when the fraction has not settled within its limit.
bool IncompleteBeta(BigFloat& result, const BigFloat& a, const BigFloat& b, const BigFloat& x);

} // namespace kv
