// Factorization of square-free polynomials modulo a prime by Berlekamp's
// method: the matrix of x^(q·j) modulo f, the null space of that matrix
// minus the identity, and GCDs of f with shifted null vectors.
#pragma once
#include <cstdint>
#include <vector>

#include "rational/Matrix.h"
#include "rational/Poly.h"

namespace kv {

// n×n for f of stored degree n: column j holds the coefficients of x^j modulo
// f over the rationals (the identity for a stripped f); degree 0 gives the
// empty matrix.
void calcQ(BigMatrix& r, const BigPoly& f);
// The same with x^(q·j) modulo f and modulo q: column 1 from x^q mod f, each
// further column the previous one times it.
void calcQ(BigMatrix& r, const BigPoly& f, std::int32_t q);

// The first non-constant gcd(f, v − s) modulo q over the null vectors v in
// columns 1, 2, ... of nullVectors and s = 0, 1, ... below q, made monic with
// balanced residues; the last (constant) GCD when none is. With fewer than two
// columns, or q <= 0, nothing is tried and f itself is the result.
Poly findFactor(const Poly& f, const BigMatrix& nullVectors, double q);
// k = the columns of nullVectors: (f) for k = 1, else k calls of findFactor,
// each on the quotient left by the previous factor.
std::vector<Poly> splitFactors(const Poly& f, const BigMatrix& nullVectors, double q);

// The first probable prime at or above 2B + 1, B the largest numerator of f.
void factorPrime(BigInteger& p, const BigPoly& f);
// Berlekamp modulo factorPrime(f); false when that prime does not fit a
// 32-bit Integer (nothing written). A polynomial of degree 1 or less is its
// own single factor.
bool findPolyFactors(std::vector<Poly>& factors, const BigPoly& f);

} // namespace kv
