// Gaussian elimination on matrices of fractions and what is built on it:
// echelon forms, the null space, determinant and inverse.
//
// The echelon forms and the null space's basis depend on the pivoting, so
// they follow one fixed order (largest absolute value first, ties to the
// earlier row). A determinant and an inverse do not: above a small size they
// come from the multimodular integer kernels instead.
#pragma once
#include <cstdint>

#include "rational/Fraction.h"
#include "rational/Matrix.h"

namespace kv {

// Row echelon form over the rationals with partial pivoting; parity is the
// sign of the row permutation (+1 or -1). Pivots are not scaled.
void eliminate(BigMatrix& e, const BigMatrix& a, std::int32_t& parity);
// The same pivot order with fraction-free row updates whose numerators are
// reduced to balanced residues modulo q (truncated toward zero).
void eliminateModQ(BigMatrix& e, const BigMatrix& a, double q);
// Treating (k, k) as the pivot of row k: non-zero diagonal pivots scaled to 1
// and cleared above. The reduced row echelon form when every pivot lies on
// the diagonal.
void reduceDiagonal(BigMatrix& r, const BigMatrix& m);

// reduceDiagonal(eliminate(a)) in one pass.
void eliminateAndReduce(BigMatrix& r, const BigMatrix& a);

// The forms above work on integer rows over one divisor each and reduce every
// entry once at the end, whenever the input's entries are reduced (and, for
// reduceDiagonal, zero left of the diagonal); these do every step in fraction
// arithmetic, as the others do for other input. They give the same records.
void eliminateWithFractions(BigMatrix& e, const BigMatrix& a, std::int32_t& parity);
void reduceDiagonalWithFractions(BigMatrix& r, const BigMatrix& m);
bool eliminateFractionFree(BigMatrix& e, const BigMatrix& a, std::int32_t& parity);
bool reduceDiagonalFractionFree(BigMatrix& r, const BigMatrix& a);
bool eliminateAndReduceFractionFree(BigMatrix& r, const BigMatrix& a);

// For an m×n a: basis := an n×count matrix whose columns are integer vectors
// v with a·v = 0 (the 1×1 zero matrix when count = 0), reduced := the reduced
// form of [aᵀ | I] they were read from. Returns count.
std::int32_t nullSpace(BigMatrix& basis, BigMatrix& reduced, const BigMatrix& a);
// The same with eliminateModQ, basis entries reduced modulo q.
std::int32_t nullSpaceModQ(BigMatrix& basis, BigMatrix& reduced, const BigMatrix& a, double q);

// Gauss-Jordan with full pivoting. Square a only. On a non-singular a: inverse
// and det written, true. Singular: det := 0, inverse untouched, false.
bool invertWithDeterminant(BigMatrix& inverse, BigFraction& det, const BigMatrix& a);

// Square a only. det(a), or a⁻¹ (false, r untouched, when a is singular);
// the method depends on the size, the result does not.
void MatrixDeterminant(BigFraction& det, const BigMatrix& a);
bool MatrixInverse(BigMatrix& r, const BigMatrix& a);

// From this size on, MatrixDeterminant and MatrixInverse clear denominators
// and use the multimodular integer kernels.
inline constexpr std::int32_t kMultimodularFrom = 6;
// The same two with the method chosen by the caller (for tests and benches).
void MatrixDeterminantMultimodular(BigFraction& det, const BigMatrix& a);
bool MatrixInverseMultimodular(BigMatrix& r, const BigMatrix& a);

} // namespace kv
