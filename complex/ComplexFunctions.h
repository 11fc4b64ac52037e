// Elementary functions of BigComplex values, built from the real functions
// and the complex arithmetic at the working precision, without guard words.
// None fails: singular points give a defined value (0 for log 0, tan at a zero
// cosine, atan at +-i). Destination first; it may alias the argument.
#pragma once
#include <cstdint>

#include "complex/BigComplex.h"

namespace kv {

void ComplexAbs(BigFloat& r, const BigComplex& z);   // sqrt(x^2 + y^2), unscaled
void ComplexArg(BigFloat& r, const BigComplex& z);   // in (-pi, pi]; 0 for 0
void ComplexPolar(BigFloat& abs, BigFloat& arg, const BigComplex& z);

void ComplexSqrt(BigComplex& r, const BigComplex& z);  // principal; sqrt(-4) = 2i
void ComplexSqr(BigComplex& r, const BigComplex& z);
void ComplexExp(BigComplex& r, const BigComplex& z);
void ComplexLog(BigComplex& r, const BigComplex& z);   // principal; log 0 = 0
void ComplexPow(BigComplex& r, const BigComplex& z, const BigComplex& w);  // 0^0 = 1, 0^w = 0
void ComplexPowInt(BigComplex& r, const BigComplex& z, std::int32_t n);    // 0^n = 0 for n != 0

void ComplexSin(BigComplex& r, const BigComplex& z);
void ComplexCos(BigComplex& r, const BigComplex& z);
void ComplexTan(BigComplex& r, const BigComplex& z);
void ComplexSinh(BigComplex& r, const BigComplex& z);
void ComplexCosh(BigComplex& r, const BigComplex& z);
void ComplexTanh(BigComplex& r, const BigComplex& z);

void ComplexASin(BigComplex& r, const BigComplex& z);
void ComplexACos(BigComplex& r, const BigComplex& z);  // real part in [0, pi]
void ComplexATan(BigComplex& r, const BigComplex& z);
void ComplexASinh(BigComplex& r, const BigComplex& z);
void ComplexACosh(BigComplex& r, const BigComplex& z);  // real part >= 0
void ComplexATanh(BigComplex& r, const BigComplex& z);

} // namespace kv
