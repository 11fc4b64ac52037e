// Polynomials with complex coefficients typed as text: as terms in x
// ('3x^2-(1,2)x+5') or as coefficient fields from the highest power down
// ('1;(0,1);-3/4'). Coefficients are real or '(re, im)' pairs whose parts may
// be fractions of reals ('1/2', '1.5e2/7').
#pragma once
#include <cstdint>

#include "complex/BigComplex.h"

namespace kv {

// One coefficient: empty or "+" is 1, "-" is -1. False on any unreadable
// part or a zero denominator.
bool CoefficientFromText(BigComplex& c, const char* text);

// Highest power of x in a term text; false (n = 0) for a text without "x",
// without a readable exponent after "^", or with nothing after it.
bool TermTextDegree(std::int32_t& n, const char* text);
// Fields at `sep` minus one (minus two when the last is empty); true unless
// that is 0.
bool FieldTextDegree(std::int32_t& n, const char* sep, const char* text);

// What a reader did with the slots s[0..n].
enum class PolyTextRead {
    Polynomial,     // read, and some power >= 1 has a nonzero coefficient
    NotPolynomial,  // unreadable text, or a constant: s holds what was read
    OutOfRange,     // a power above n: s unchanged
};

// Terms added into s[0..n] (zeroed first), so a power named twice gets the
// sum. Blanks may stand inside a coefficient; a term without a coefficient
// needs its "x" right after the sign.
PolyTextRead PolyFromTermText(BigComplex* s, std::int32_t n, const char* text);
// Field k (1-based) into s[n - k + 1]; an empty or missing field is 1. The
// first unreadable field ends the reading, earlier slots stay written.
PolyTextRead PolyFromFieldText(BigComplex* s, std::int32_t n, const char* sep, const char* text);

} // namespace kv
