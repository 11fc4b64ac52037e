// The error function and its complement. erf below |x| = 1000 comes from
// Kummer's M(1, 3/2, x^2) with one guard word; from 1000 on, and wherever
// erfc(|x|) is below the working precision anyway, 1 - erfc. erfc from 1000
// on is its asymptotic series; below 1000 it is 1 - erf with as many more
// words as the cancellation costs (about x^2 / 22 words), or the asymptotic
// series once that converges at the working precision (x^2 above about
// 22 words' worth of bits), so it keeps its relative accuracy there too.
// Results are rounded back to the caller's words. erfc beyond about
// x = 38000 is below the exponent range and is zero.
#pragma once
#include "floating/BigFloat.h"

namespace kv {

bool Erf(BigFloat& result, const BigFloat& x);
bool Erfc(BigFloat& result, const BigFloat& x);
// x > 0: sum (-1)^k (2k-1)!! / (2x^2)^k times e^(-x^2) / (x sqrt(pi)). False
// (the partial sum is kept) when a term is at least as large as the one
// before it before the sum settles.
bool ErfcAsymptotic(BigFloat& result, const BigFloat& x);

} // namespace kv
