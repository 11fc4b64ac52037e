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

// g := gcd(u, v) for u, v >= 0, by Lehmer's batches; with sg, also the s with
// g = s*p (mod q) for the multiples su >= 0 >= sv of p that u and v are (as
// HalfGcdReduce leaves them, or 1 and 0 at the start).
void LehmerGcd(BigInteger& g, BigInteger* sg, const BigInteger& u, const BigInteger& v, const BigInteger* su,
               const BigInteger* sv);

// Whether HalfGcdReduce does anything for operands of these limb counts.
bool HalfGcdWorthIt(std::size_t uLimbs, std::size_t vLimbs);

// The crossovers in force, from Thresholds.h; the tuning program in bench/
// changes them to measure.
struct HalfGcdCrossovers {
    std::size_t halfWords;  // half-GCD above this many words of the smaller operand
    std::size_t baseWords;  // Lehmer's batches inside the half-GCD at this many words to go
};
HalfGcdCrossovers& HalfGcdTuning();

} // namespace kv
