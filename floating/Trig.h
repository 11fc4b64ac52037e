// Trigonometric and hyperbolic functions and their inverses. Each has its own
// guard precision and rounding rule (noted per function); outside its domain a
// function leaves the result untouched, and the bindings check domains first.
#pragma once
#include "floating/BigFloat.h"

namespace kv {

void FloatSin(BigFloat& result, const BigFloat& x);   // no guard words
void FloatCos(BigFloat& result, const BigFloat& x);   // one guard word, rounded back
void FloatTan(BigFloat& result, const BigFloat& x);   // untouched when cos x is zero
void FloatAtan(BigFloat& result, const BigFloat& x);  // two guard words, rounded back
void FloatAtan2(BigFloat& result, const BigFloat& y, const BigFloat& x);  // in (-pi, pi]
void FloatAsin(BigFloat& result, const BigFloat& x);  // |x| <= 1
void FloatAcos(BigFloat& result, const BigFloat& x);  // |x| <= 1
void FloatSinh(BigFloat& result, const BigFloat& x);  // no guard words
void FloatCosh(BigFloat& result, const BigFloat& x);
void FloatTanh(BigFloat& result, const BigFloat& x);
// The inverse hyperbolic functions keep their guard words: the result may
// carry one (asinh, acosh) or two (atanh) limbs more than precisionWords.
void FloatAsinh(BigFloat& result, const BigFloat& x);
void FloatAcosh(BigFloat& result, const BigFloat& x);  // x >= 1
void FloatAtanh(BigFloat& result, const BigFloat& x);  // |x| < 1

} // namespace kv
