// The high-precision methods of exp, log, sin, cos and atan: binary splitting
// of the Taylor series on pieces of the argument of doubling length (the
// bit-burst method), and log by the arithmetic-geometric mean. They run at the
// working precision and are right to a few units of 2^-(32 precisionWords)
// relative (absolute for sin and cos); the callers in Elementary.cpp and
// Trig.cpp keep their guard bits and their one rounding, and choose these
// methods from the word counts below up.
#pragma once
#include <cstdint>

#include "floating/BigFloat.h"

namespace kv {

// Words of the caller's precision from which each method takes over: below
// them the term-by-term series are as fast (measured crossovers), and their
// results stay exactly what they were.
constexpr std::int32_t kLogAgmWords = 40;
constexpr std::int32_t kSinCosBitBurstWords = 50;
constexpr std::int32_t kAtanBitBurstWords = 100;
constexpr std::int32_t kExpBitBurstWords = 256;

// e^r for |r| < 1.
void ExpBitBurst(BigFloat& result, const BigFloat& r);
// sin r and cos r for |r| < 1 (either pointer may be null).
void SinCosBitBurst(BigFloat* sine, BigFloat* cosine, const BigFloat& r);
// atan p for 0 < p < 1.
void AtanBitBurst(BigFloat& result, const BigFloat& p);
// ln x for x > 0, relative error a few units of the working precision however
// close x is to 1.
void LogAgm(BigFloat& result, const BigFloat& x);

} // namespace kv
