// Determinant and adjugate of square integer matrices by elimination modulo
// many word-sized primes and Chinese remaindering. The results are unique, so
// this is what the rational determinant and inverse use for larger matrices;
// the echelon forms, whose output depends on the pivoting, do not.
#pragma once
#include <cstdint>
#include <vector>

#include "integer/BigInteger.h"

namespace kv {

// a is n×n, row-major. det := det(a).
void IntegerDeterminant(BigInteger& det, const BigInteger* a, std::int32_t n);

// a is n×n, row-major. On a non-singular a: det := det(a), adj (n·n records,
// row-major, resized by the call and owned by the caller) := the adjugate, so
// that a · adj = det · I; returns true. A singular a gives det := 0 and false,
// adj untouched.
bool IntegerAdjugate(std::vector<BigInteger>& adj, BigInteger& det, const BigInteger* a, std::int32_t n);

} // namespace kv
