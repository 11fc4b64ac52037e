// GCDs, modular inverse and power, primality, roots, factorial.
#pragma once
#include "integer/BigInteger.h"

namespace kv {

// Each routine here writes its result through the leading non-const reference parameters and only
// reads the const inputs.
void GreatestCommonDivisor(BigInteger& dest, const BigInteger& a, const BigInteger& b);
// x, y and g are all outputs, filled through non-const references, while a and b are only read.
void ExtendedGCD(BigInteger& x, BigInteger& y, BigInteger& g, const BigInteger& a, const BigInteger& b);
bool InverseModulo(BigInteger& dest, const BigInteger& x, const BigInteger& n);
void PowerModulo(BigInteger& dest, const BigInteger& b, const BigInteger& m, std::int32_t k, const BigInteger& n);
bool MillerRabinTrial(const BigInteger& x);
bool IsProbablePrime(const BigInteger& x, std::int32_t numTrials);
// Besides the bool answer, z is a second result written through a non-const reference.
bool IsSquare(BigInteger& z, const BigInteger& x);
bool IsEven(const BigInteger& x);
void IntegerSqrt(BigInteger& dest, const BigInteger& x);
void IntegerNthRoot(BigInteger& dest, const BigInteger& x, std::int32_t n);
void Factorial(BigInteger& dest, const BigInteger& x);
std::int64_t FloorLog2(const BigInteger& x);

} // namespace kv
