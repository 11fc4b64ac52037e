// Helpers shared by the polynomial sources.
#pragma once
#include "rational/Poly.h"

namespace kv::poly {

extern const BigFraction kZero;

// A record of the given degree whose coefficients are all 0/1.
BigPoly fresh(std::int32_t degree);
// Replaces dest by built (released first); built is left empty.
void assign(BigPoly& dest, BigPoly& built);
std::int32_t strippedDegree(const BigPoly& p);
// t (fresh, degree da + db) := a * b for integer coefficients.
void MultiplyIntegral(BigPoly& t, const BigPoly& a, std::int32_t da, const BigPoly& b, std::int32_t db);

// G := the GCD of two non-zero primitive integer polynomials (stripped),
// primitive with a positive top coefficient.
void GcdIntegral(BigPoly& G, const BigPoly& A, const BigPoly& B);

inline bool isUnitInteger(const BigInteger& v) { return v.size == 1 && v.limbs[0] == 1; }

} // namespace kv::poly
