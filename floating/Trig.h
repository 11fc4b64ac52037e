// Trigonometric and hyperbolic functions and their inverses. Each computes
// with guard bits and rounds once to the working precision, within a unit or
// so of the last place; the reduction of sin, cos and tan takes pi with as
// many more bits as the argument has above the binary point, and arguments
// of more than 2^18 such bits are refused with the range error (result zero).
// Outside its domain a function leaves the result untouched; the bindings
// check domains first. Exponential overflow (sinh, cosh of huge arguments)
// sets the range error.
#pragma once
#include "floating/BigFloat.h"

namespace kv {

void FloatSin(BigFloat& result, const BigFloat& x);
void FloatCos(BigFloat& result, const BigFloat& x);
void FloatTan(BigFloat& result, const BigFloat& x);   // untouched when cos x is zero
void FloatAtan(BigFloat& result, const BigFloat& x);  // in [-pi/2, pi/2]
void FloatAtan2(BigFloat& result, const BigFloat& y, const BigFloat& x);  // in (-pi, pi]
void FloatAsin(BigFloat& result, const BigFloat& x);  // |x| <= 1
void FloatAcos(BigFloat& result, const BigFloat& x);  // |x| <= 1
void FloatSinh(BigFloat& result, const BigFloat& x);
void FloatCosh(BigFloat& result, const BigFloat& x);
void FloatTanh(BigFloat& result, const BigFloat& x);
void FloatAsinh(BigFloat& result, const BigFloat& x);
void FloatAcosh(BigFloat& result, const BigFloat& x);  // x >= 1
void FloatAtanh(BigFloat& result, const BigFloat& x);  // |x| < 1

} // namespace kv
