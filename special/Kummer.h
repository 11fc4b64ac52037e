// Kummer's confluent hypergeometric function M(a, b, z) = sum (a)_k/(b)_k z^k/k!.
#pragma once
#include "floating/BigFloat.h"

namespace kv {

// True when the series is defined: b not zero, and b a negative integer only
// with a an integer in [b, 0] (the series then ends before its zero divisor).
bool KummerMDefined(const BigFloat& a, const BigFloat& b);

// M(a, b, z) by its series. Result 1 without a series for z = 0 and for
// a = b = 0. False where it is not defined (result 1) or when the series has
// not settled within its limit (result the partial sum). The series is
// summed at one guard word; when its terms outgrow the sum (z < 0 with
// alternating terms, or a sum near a zero of M) it is summed again with as
// many more words as the cancellation cost, so the result keeps its
// relative accuracy. Rounded back to the caller's words.
bool KummerM(BigFloat& result, const BigFloat& a, const BigFloat& b, const BigFloat& z);

} // namespace kv
