// The Gamma function, the logarithm of the factorial, huge factorials as text
// and Euler's constant. Results are rounded back to the caller's
// precisionWords once, at the end; the guard words of each method are noted
// beside it, and the accuracy limits measured against mpmath are stated where
// a method has one.
#pragma once
#include <cstdint>
#include <vector>

#include "floating/BigFloat.h"
#include "floating/Float.h"

namespace kv {

// Gamma(x). Zero at the poles (x a non-positive integer) and for
// x > 86100000. Three methods: the incomplete-gamma decomposition for
// 1 <= x <= 20000 (one guard word), Spouge's approximation above 20000 (two
// guard words; its parameter from outputDigits, so about outputDigits + 3
// correct digits whatever precisionWords is), and the recurrence
// Gamma(x) = Gamma(x + n) / (x (x+1) ... (x+n-1)) below 1.
void FloatGamma(BigFloat& result, const BigFloat& x);

// The lower incomplete gamma function gamma(s, N) by its power series (one
// guard word, result not rounded back); zero when s <= 0 or N <= 0.
void LowerGammaSeries(BigFloat& result, const BigFloat& s, const BigFloat& N);

// The upper incomplete gamma function Gamma(s, N) by Legendre's continued
// fraction, run at twice the entry word count w and compared at 3w/2; the
// result keeps the 3w/2 words. Zero when N <= 0. False when the fraction has
// not settled within its iteration limit (it converges slowly for small N:
// about (bits ln 2)^2 / (16 N) steps).
bool UpperGammaFraction(BigFloat& result, const BigFloat& s, const BigFloat& N);

// ---- Spouge's approximation, shared with complex Gamma ----
// Gamma(z + 1) = (z + a)^(z + 1/2) e^-(z + a) (c0 + sum c_k / (z + k)), k = 1 ... a - 1.
// Parameter a for `digits` correct digits: trunc((D - log10 D) 659/526 - 0.5)
// with D = digits + 3 (three guard digits), at least 2. digits <= 0 counts as 1.
std::int32_t SpougeParameter(std::int32_t digits);
// c[0] = sqrt(2 pi), c[k] = (-1)^(k-1) (a-k)^(k-1/2) e^(a-k) / (k-1)! for
// k = 1 ... a-1, at the current precisionWords. The coefficients alternate
// and grow to about e^a, so callers should work with
// SpougeWords(precisionWords) words to keep the sum's cancellation harmless.
void SpougeCoefficients(std::vector<Float>& c, std::int32_t a);
std::int32_t SpougeWords(std::int32_t words);
// c0 + sum c_k / (z + k) for real z, at SpougeWords(precisionWords) words
// (result keeps them).
void SpougeSum(BigFloat& result, const BigFloat& z, std::int32_t a);

// ln(x!). Returns calcGood: false for x < 0, for x > 9e10000000, and when the
// Stirling series (used above 10^7) has not settled within 500 terms; the
// result is then zero (or the unsettled sum). Up to 10^7 it is ln Gamma(x+1)
// with one guard word, so it has absolute (not relative) accuracy near
// x = 0 and x = 1, where the value is near zero.
bool LnFactorial(BigFloat& result, const BigFloat& x);

// Text of x! as mantissa "e" exponent; "0" for x < 0 (calcGood unchanged),
// "1" for 0 and 1. malloc'ed; the caller frees it.
char* BigFactorialText(const BigFloat& x, bool& calcGood);

// Euler's constant by the five-point central difference of Gamma at 1 with
// a quarter more words; cached with the word count it was computed at.
void FloatEulerGamma(BigFloat& result);

} // namespace kv
