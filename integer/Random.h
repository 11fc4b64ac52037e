// The library's one pseudo-random generator, shared by every random function.
#pragma once
#include "integer/BigInteger.h"

namespace kv {

void ResetSeed(std::int32_t seed);  // 0 seeds from the local clock
double RandomDouble();
std::int32_t RandomInteger(std::int32_t n);
bool RandomBelow(BigInteger& dest, const BigInteger& x);
bool RandomWithBits(BigInteger& dest, std::int32_t n);

} // namespace kv
