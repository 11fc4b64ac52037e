// Products, quotients, balanced residues, shifts and powers of BigInteger.
#pragma once
#include "integer/BigInteger.h"

namespace kv {

void Multiply(BigInteger& dest, const BigInteger& a, const BigInteger& b);
void ShiftLeft(BigInteger& dest, const BigInteger& a, std::int32_t n);
void ShiftRight(BigInteger& dest, const BigInteger& a, std::int32_t n);
int NormalizeLeft(BigInteger& dest, const BigInteger& a);
// r2:r1:r0 are the top three limbs of the running remainder, d1:d0 the top two
// of the (normalized) divisor; the estimate is never below the true digit.
Limb EstimateQuotientDigit(Limb r2, Limb r1, Limb r0, Limb d1, Limb d0);
bool Divide(BigInteger& dest, const BigInteger& a, const BigInteger& b);
bool DivRem(BigInteger& q, BigInteger& r, const BigInteger& a, const BigInteger& b);
void Modulo(BigInteger& dest, const BigInteger& a, const BigInteger& m);
void ModuloByDouble(BigInteger& dest, const BigInteger& a, double x);
bool Power(BigInteger& dest, const BigInteger& base, std::int32_t n);
bool PowerBigExponent(BigInteger& dest, const BigInteger& base, const BigInteger& e);

// Position of the highest set bit counted from 1 (0 for 0).
int WordBitLength(std::uint32_t w);
// Bit length of |v|; 0 for 0 and for -2^31.
int IntBitLength(std::int32_t v);

} // namespace kv
