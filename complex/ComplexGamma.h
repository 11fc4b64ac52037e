// The Gamma function of a complex argument: the real Gamma on the real axis,
// Spouge's approximation in the right half-plane, reflection in the left.
// Spouge's parameter follows outputDigits (as for the real Gamma), so the
// result is good to about that many digits whatever the working precision.
#pragma once
#include <cstdint>

#include "complex/BigComplex.h"

namespace kv {

void ComplexGamma(BigComplex& r, const BigComplex& z);

// c0 + sum over k = 1 .. a-1 of c_k / (w + k), the real Spouge coefficients
// c_k, so that Gamma(w + 1) ~ (w + a)^(w + 1/2) e^-(w + a) times this sum.
// Works at SpougeWords of the entry precision; the result keeps those words.
void ComplexSpougeSum(BigComplex& r, const BigComplex& w, std::int32_t a);

} // namespace kv
