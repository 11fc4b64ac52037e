// The BigComplex record and its arithmetic. Every part is computed with the
// BigFloat operations at the working precision in force; nothing here changes
// precisionWords. Destination first; it may alias an operand.
#pragma once
#include <cstdint>

#include "floating/BigFloat.h"

namespace kv {

// All-zero is 0 + 0i. The record owns the storage of both parts.
struct BigComplex {
    BigFloat re;
    BigFloat im;
};

void ComplexRelease(BigComplex& z);
void ComplexSetZero(BigComplex& z);
// For Scratch<BigComplex> (integer/Scratch.h).
inline void ZeroRecord(BigComplex& z) { ComplexSetZero(z); }
inline void ReleaseRecord(BigComplex& z) { ComplexRelease(z); }
void ComplexCopy(BigComplex& dest, const BigComplex& src);  // exact
inline bool ComplexIsZero(const BigComplex& z) { return FloatIsZero(z.re) && FloatIsZero(z.im); }
// Exact, part by part.
bool ComplexEquals(const BigComplex& z, const BigComplex& w);
// z.re equals FloatFromDouble(d) and z.im is zero.
bool ComplexEquals(const BigComplex& z, double d);
// Both parts from Doubles (through their 15-digit text); false for NaN or infinity.
bool ComplexFromDoubles(BigComplex& z, double re, double im);

void ComplexAdd(BigComplex& r, const BigComplex& z, const BigComplex& w);
void ComplexSub(BigComplex& r, const BigComplex& z, const BigComplex& w);
// Three real multiplications when all four parts are nonzero; a part that is
// mathematically zero comes out exactly zero otherwise.
void ComplexMul(BigComplex& r, const BigComplex& z, const BigComplex& w);
// z / 0 is 0; z / z is exactly 1.
void ComplexDiv(BigComplex& r, const BigComplex& z, const BigComplex& w);
void ComplexNegate(BigComplex& r, const BigComplex& z);
void ComplexConjugate(BigComplex& r, const BigComplex& z);

// Real operands: only the real part takes part in + and -.
void ComplexAdd(BigComplex& r, const BigComplex& z, const BigFloat& x);
void ComplexAdd(BigComplex& r, const BigComplex& z, const BigInteger& x);
void ComplexAdd(BigComplex& r, const BigComplex& z, double x);
void ComplexSub(BigComplex& r, const BigComplex& z, const BigFloat& x);
void ComplexSub(BigComplex& r, const BigComplex& z, const BigInteger& x);
void ComplexSub(BigComplex& r, const BigComplex& z, double x);
void ComplexSub(BigComplex& r, const BigFloat& x, const BigComplex& z);
void ComplexSub(BigComplex& r, const BigInteger& x, const BigComplex& z);
void ComplexSub(BigComplex& r, double x, const BigComplex& z);
// Part by part: two real multiplications.
void ComplexScale(BigComplex& r, const BigComplex& z, const BigFloat& x);
void ComplexScale(BigComplex& r, const BigComplex& z, double x);
// x / z, 0 when z is zero.
void ComplexDiv(BigComplex& r, const BigFloat& x, const BigComplex& z);
void ComplexDiv(BigComplex& r, double x, const BigComplex& z);
void ComplexDiv(BigComplex& r, const BigInteger& x, const BigComplex& z);

// Lexicographic, real part first; exact.
int ComplexCompare(const BigComplex& z, const BigComplex& w);
int ComplexCompare(const BigComplex& z, double x);

// '(re,im)', 're,im' or 're'; parentheses anywhere are ignored and no blank is
// accepted. On failure z is 0 and the result false.
bool ComplexParse(BigComplex& z, const char* text);
// '(re , im)' with `digits` significant digits per part; malloc'ed, caller frees.
char* ComplexToText(const BigComplex& z, std::int32_t digits);

} // namespace kv
