// Square-free decomposition over the rationals, and lists of polynomials
// packed into matrices one per row.
#pragma once
#include <cstdint>
#include <vector>

#include "rational/Matrix.h"
#include "rational/Poly.h"

namespace kv {

// Yun's decomposition with gcd(f, f') kept first: (a0, a1, ..., ak) where
// a1 ... ak are the non-constant square-free parts of f in order of
// increasing multiplicity (a multiplicity without a part leaves no entry).
// A polynomial of stored degree 1 or less gives (f).
std::vector<Poly> squareFreeParts(const BigPoly& f);

// The multiplicity of each a_i (i >= 1): how often it divides a0, plus one.
// For a one-entry list, (1).
std::vector<std::int32_t> squareFreeExponents(const std::vector<Poly>& parts);

// "(a1) (a2)^2 ..." with the exponents above 1; the text of f alone for a
// one-entry list.
std::string squareFreeText(const std::vector<Poly>& parts, const std::vector<std::int32_t>& exponents);

// k polynomials as a k×(w + 1) matrix, w the largest stored degree, each row
// the coefficients from the constant term up, padded with zeros.
void polyListMatrix(BigMatrix& r, const std::vector<Poly>& list);
// Row i of m (cols − 1 its stored degree), stripped.
Poly polyFromMatrixRow(const BigMatrix& m, std::int32_t i);

} // namespace kv
