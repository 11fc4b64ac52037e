// Roots of polynomials with complex coefficients: Laguerre's method with
// deflation at the working precision. Coefficients a[0..n], a[k] the
// coefficient of x^k.
#pragma once
#include <cstdint>

#include "complex/BigComplex.h"

namespace kv {

// p(x) by Horner's rule.
void EvalPolyAt(BigComplex& r, const BigComplex* a, std::int32_t n, const BigComplex& x);

// a := a / (x - root), degree n - 1 (the remainder is dropped; a[n] becomes 0).
void DeflateByRoot(BigComplex* a, std::int32_t n, const BigComplex& root);

// One Laguerre search from x; m weighs the second derivative (1 is the
// textbook half). On success x is a root; on failure x is the last iterate.
bool LaguerreRoot(const BigComplex* a, std::int32_t n, BigComplex& x, const BigFloat& m);

// All n roots of a (which it deflates), in the order found. False when no
// start of the four converges for some root.
bool FindRoots(BigComplex* a, std::int32_t n, BigComplex* roots);

// Decreasing real part; a pair with equal real parts lists the larger
// imaginary part first.
void SortRoots(BigComplex* roots, std::int32_t count);

// Roots r[0..n-1] of cf[0..n] and the values P[k] = p(r[k]). A constant term
// above 10^20 is scaled away before the search. With roundToZero a part far
// below the other is dropped when the polynomial's value does not get worse.
// r and P may be the same storage as cf.
bool FindPolyRoots(BigComplex* r, BigComplex* P, const BigComplex* cf, std::int32_t n, bool roundToZero);

} // namespace kv
