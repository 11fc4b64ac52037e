// The BigFloat record, the global precision settings and the arithmetic every
// floating layer builds on. Core operations take the destination first; the
// destination may alias an operand. Nothing here throws: operations that can
// fail return false, and a result whose binary exponent would leave the 32-bit
// range sets floatRangeError (the value is then zero) for the binding to report.
#pragma once
#include <cstdint>
#include "integer/BigInteger.h"

namespace kv {

// value = mantissa * 2^exponent. The representation is not unique: compare
// values with FloatCompare, never field by field. All-zero is the value 0.
struct BigFloat {
    BigInteger mantissa;
    std::int32_t exponent;
};

// ---- settings (one set for the whole library) ----
extern std::int32_t precisionDigits;  // last kvSetPrecision argument
extern std::int32_t precisionWords;   // limbs kept by FloatNormalize
extern std::int32_t outputDigits;     // significant digits of text output
// Sticky: set when a result's binary exponent would leave the int32 range.
// Bindings clear it before a computation and raise an overflow after one.
extern bool floatRangeError;

// The largest digit counts the host may set (kvSetPrecision, kvSetOutputPrecision):
// at 10^7 digits one division takes a fraction of a second and one value
// 4 MiB, while printing it takes seconds; far beyond, a single 1/3 could run
// for minutes and exhaust memory.
constexpr std::int32_t kMaxPrecisionDigits = 10000000;

// kvSetPrecision: words = n / 8 + 1, at least 1 (n below -7 would give none).
void SetPrecision(std::int32_t digits);
void SetOutputPrecision(std::int32_t digits);  // stored unchanged
void FloatStartupDefaults();                   // 16 output digits, 3 words

// ---- record management ----
void FloatRelease(BigFloat& x);
void FloatSetZero(BigFloat& x);  // keeps the allocation
void FloatCopy(BigFloat& dest, const BigFloat& src);  // exact, not rounded
inline bool FloatIsZero(const BigFloat& x) { return x.mantissa.size == 0; }
inline bool FloatIsNegative(const BigFloat& x) { return x.mantissa.size < 0; }
// For Scratch<BigFloat> (integer/Scratch.h).
inline void ZeroRecord(BigFloat& x) { FloatSetZero(x); }
inline void ReleaseRecord(BigFloat& x) { FloatRelease(x); }

// ---- rounding, comparison ----
void FloatNormalize(BigFloat& x);
int FloatCompare(const BigFloat& x, const BigFloat& y);
int FloatCompareMagnitude(const BigFloat& x, const BigFloat& y);
std::int32_t FloatTopBit(const BigFloat& x);

// ---- arithmetic (results rounded to precisionWords) ----
void FloatAdd(BigFloat& result, const BigFloat& x, const BigFloat& y);
void FloatSub(BigFloat& result, const BigFloat& x, const BigFloat& y);
void FloatMul(BigFloat& result, const BigFloat& x, const BigFloat& y);
bool FloatDiv(BigFloat& result, const BigFloat& x, const BigFloat& y);
// result = x y / d for an integer d: FloatMul, then FloatDiv by d as
// SmallInt makes it, bit for bit, without storing the product.
void FloatMulDiv(BigFloat& result, const BigFloat& x, const BigFloat& y, std::int64_t d);
// result = sum + x / d with the quotient rounded first: FloatDiv then
// FloatAdd, bit for bit, but when the sum cannot see the quotient's low part
// that part is not divided out. False (result untouched) for d = 0.
bool FloatAddQuotient(BigFloat& result, const BigFloat& sum, const BigFloat& x, const BigFloat& d);
bool FloatPowInt(BigFloat& result, const BigFloat& base, std::int32_t n);
void FloatNegate(BigFloat& result, const BigFloat& x);  // not rounded
void FloatAbs(BigFloat& result, const BigFloat& x);     // not rounded
void FloatPow2(BigFloat& result, std::int32_t k);       // mantissa 1, exponent k

// ---- conversions with BigInteger ----
void FloatFromInteger(BigFloat& result, const BigInteger& v);  // exact
void FloatToInteger(BigInteger& result, const BigFloat& x);    // cut toward zero
std::int32_t FloatToInt(const BigFloat& x);                     // lowest limb, signed

// ---- mixed operands: BigInteger through FloatFromInteger, Double (and host
// Integer) through FloatFromDouble's 15-digit text ----
void FloatAdd(BigFloat& result, const BigFloat& x, const BigInteger& y);
void FloatSub(BigFloat& result, const BigFloat& x, const BigInteger& y);
void FloatSub(BigFloat& result, const BigInteger& x, const BigFloat& y);
void FloatMul(BigFloat& result, const BigFloat& x, const BigInteger& y);
bool FloatDiv(BigFloat& result, const BigFloat& x, const BigInteger& y);
bool FloatDiv(BigFloat& result, const BigInteger& x, const BigFloat& y);
void FloatAdd(BigFloat& result, const BigFloat& x, double y);
void FloatSub(BigFloat& result, const BigFloat& x, double y);
void FloatSub(BigFloat& result, double x, const BigFloat& y);
void FloatMul(BigFloat& result, const BigFloat& x, double y);
bool FloatDiv(BigFloat& result, const BigFloat& x, double y);
bool FloatDiv(BigFloat& result, double x, const BigFloat& y);
int FloatCompare(const BigFloat& x, const BigInteger& y);
int FloatCompare(const BigFloat& x, double y);

// ---- integer-valued operations ----
void FloatFloor(BigFloat& result, const BigFloat& x);
void FloatCeil(BigFloat& result, const BigFloat& x);
void FloatTrunc(BigFloat& result, const BigFloat& x);  // kvTrunc: exact integer part
void FloatRound(BigFloat& result, const BigFloat& x);  // kvRound: halves away from zero
bool FloatIsInteger(const BigFloat& x);
bool FloatIsEven(const BigFloat& x);  // x an integer with exponent >= 0
bool FloatAsInt32(const BigFloat& x, std::int32_t& n);

// ---- text and Double (FloatText.cpp) ----
bool FloatParse(BigFloat& x, const char* text);
bool FloatFromDouble(BigFloat& x, double d);
char* FloatToText(const BigFloat& x, std::int32_t digits);  // malloc'ed, caller frees
bool FloatToDouble(const BigFloat& x, double& out);

} // namespace kv
