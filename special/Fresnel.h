// The Fresnel integrals S(x) = int_0^x sin(pi t^2 / 2) dt and C(x) (cos).
// Up to |x| = 10 their power series, whose alternating terms grow to about
// e^(pi x^2 / 2) before they shrink: it runs with that many bits more than
// the caller's words (at least twice the words), so every digit survives.
// Beyond 10 the asymptotic form 1/2 - f cos(theta) - g sin(theta) with the
// auxiliary series f and g, which cannot get below about e^(-pi x^2 / 2)
// relative size: at x = 10.5 about 75 digits, so asking for more there fails
// (false). Results are rounded back to the caller's words.
#pragma once
#include "floating/BigFloat.h"

namespace kv {

bool FresnelS(BigFloat& result, const BigFloat& x);
bool FresnelC(BigFloat& result, const BigFloat& x);
// x > 0; false (the partial sum is kept) when a term grows before the sum settles.
bool FresnelAuxF(BigFloat& result, const BigFloat& x);
bool FresnelAuxG(BigFloat& result, const BigFloat& x);

} // namespace kv
