// The generalised exponential integral E_n(x) = int_1^inf e^(-xt) t^(-n) dt
// for real n >= 0 and x >= 0, as x^(n-1) Gamma(1 - n, x).
#pragma once
#include "floating/BigFloat.h"

namespace kv {

// False for x < 0 and for x = 0 with n <= 1 (result 0), and when the
// continued fraction of Gamma(1 - n, x) has not settled within its limit. For
// x below 1 the power series is used instead: the fraction needs about
// (bits ln 2)^2 / (16 x) steps there. Rounded back to the caller's words.
bool ExpIntegral(BigFloat& result, const BigFloat& n, const BigFloat& x);

} // namespace kv
