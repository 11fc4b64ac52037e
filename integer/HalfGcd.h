// Subquadratic reduction of a pair for the GCD routines of NumberTheory.cpp.
#pragma once
#include "integer/BigInteger.h"

namespace kv {

// u, v > 0 (magnitudes). Replaces the pair by a smaller pair with the same
// GCD through unimodular steps, until the smaller of the two has at most
// kGcdHalfWords words; Euclid then takes over. When su and sv are given, they
// follow the pair as multiples of one of the original operands p modulo the
// other q: u = su*p (mod q) and v = sv*p (mod q) before and after.
void HalfGcdReduce(BigInteger& u, BigInteger& v, BigInteger* su, BigInteger* sv);

// Whether HalfGcdReduce does anything for operands of these limb counts.
bool HalfGcdWorthIt(std::size_t uLimbs, std::size_t vLimbs);

} // namespace kv
