// Bitwise operations on BigInteger. Integers are sign and magnitude, so a
// negative operand takes part through a two's complement form of a chosen
// number of limbs, and every result is non-negative. Reading, counting and
// comparing bits look at the magnitude only. Shifts live in MulDiv.h.
#pragma once
#include "integer/BigInteger.h"

namespace kv {

// 2^(32*m) - |x| with m = max(numBlocks, limbs of x); 0 for x = 0.
void TwosComplement(BigInteger& dest, const BigInteger& x, std::int32_t numBlocks);
void TwosComplementOwn(BigInteger& dest, const BigInteger& x);

// For a two-operand operation a negative operand is replaced by its two's
// complement over m = max(limbs of a, limbs of b) limbs.
void BitAnd(BigInteger& dest, const BigInteger& a, const BigInteger& b);
void BitOr(BigInteger& dest, const BigInteger& a, const BigInteger& b);
void BitXor(BigInteger& dest, const BigInteger& a, const BigInteger& b);
void BitAndInt(BigInteger& dest, const BigInteger& a, std::int32_t v);
void BitOrInt(BigInteger& dest, const BigInteger& a, std::int32_t v);
void BitXorInt(BigInteger& dest, const BigInteger& a, std::int32_t v);

// Counts are 64-bit: a value may have up to 2^32 bits.
std::int64_t NumBits(const BigInteger& x);                 // 1 for zero
int GetBit(const BigInteger& x, std::int32_t i);            // bit i of |x|
void SetBit(BigInteger& dest, const BigInteger& x, std::int32_t i);
void ClearBit(BigInteger& dest, const BigInteger& x, std::int32_t i);
void FlipBit(BigInteger& dest, const BigInteger& x, std::int32_t i);
std::int64_t CountOnes(const BigInteger& x);
// Positions low..high (inclusive) where the magnitudes agree; 0 for low < 0.
std::int64_t CompareBits(const BigInteger& x, const BigInteger& y, std::int32_t low, std::int32_t high);

} // namespace kv
