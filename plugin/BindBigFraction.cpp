// BigFraction: construction, text, parts, sign, powers and comparison.
#include <algorithm>
#include <cmath>

#include "integer/MulDiv.h"
#include "integer/Scratch.h"
#include "plugin/Binding.h"
#include "rational/Fraction.h"

namespace kv::plugin {
namespace {

const RecordRelease<BigFraction, ReleaseFraction> releaseBigFraction;

BigFraction& frac(void* object) { return rec<BigFraction>(object); }

void* makeFraction(void (*op)(BigFraction&, const BigFraction&), const BigFraction& x) {
    return make<BigFraction>([&](BigFraction& r) { op(r, x); });
}

// ---- constructors ----

void Construct(void* self) {
    if (self) FractionSetInt32(frac(self), 0);
}

// An empty text stores 0/1; unreadable text also leaves 0/1.
void ConstructFromString(void* self, void* str) {
    if (!self) return;
    const std::string t = text(str);
    if (t.empty()) FractionSetInt32(frac(self), 0);
    else if (!FractionParse(frac(self), t.c_str())) raise(Cls::BadInput);
}

void ConstructFromInteger(void* self, void* x) {
    if (self && x) FractionSetInteger(frac(self), rec<BigInteger>(x));
}

void ConstructFromInt(void* self, std::int32_t x) {
    if (self) FractionSetInt32(frac(self), x);
}

void ConstructFromDouble(void* self, double x) {
    if (self) FractionSetDouble(frac(self), x);
}

// The pair forms store the pair unreduced; a zero denominator leaves the
// receiver as it was.
void setPair(void* self, const BigInteger& num, const BigInteger& den) {
    if (!FractionSetPair(frac(self), num, den)) raise(Cls::DivideByZero);
}

void ConstructFromIntegers(void* self, void* x, void* y) {
    if (self && x && y) setPair(self, rec<BigInteger>(x), rec<BigInteger>(y));
}

void ConstructFromInts(void* self, std::int32_t x, std::int32_t y) {
    if (!self) return;
    static ScratchInteger n, d;
    SetFromInt32(n, x);
    SetFromInt32(d, y);
    setPair(self, n, d);
}

void ConstructFromDoubles(void* self, double x, double y) {
    if (!self) return;
    static ScratchInteger n, d;
    SetFromDouble(n, x);
    SetFromDouble(d, y);
    setPair(self, n, d);
}

// ---- copies, text, parts ----

void* Copy(void* self) {
    if (!self) return nullptr;
    return makeFraction(FractionCopy, frac(self));
}

void* Str(void* self) {
    if (!self) return emptyString();
    return hostString(FractionToText(frac(self)));
}

void* Num(void* self) {
    if (!self) return nilObject();
    return make<BigInteger>([&](BigInteger& r) { CopyInteger(r, frac(self).num); });
}

void* Den(void* self) {
    if (!self) return nilObject();
    const BigFraction& f = frac(self);
    return make<BigInteger>([&](BigInteger& r) {
        if (f.den.size == 0) SetFromInt32(r, 1);
        else CopyInteger(r, f.den);
    });
}

void* Negate(void* self) {
    if (!self) return nullptr;
    return makeFraction(FractionNegate, frac(self));
}

void* Abs(void* self) {
    if (!self) return nullptr;
    return makeFraction(FractionAbs, frac(self));
}

void* Sqr(void* self) {
    if (!self) return nullptr;
    const BigFraction& x = frac(self);
    return make<BigFraction>([&](BigFraction& r) { FractionMul(r, x, x); });
}

// ---- power ----

// The exponent is the Double truncated toward zero; outside the signed
// 32-bit range it saturates (NaN counts as 0).
std::int32_t exponentOf(double y) {
    if (std::isnan(y)) return 0;
    if (y >= 2147483647.0) return INT32_MAX;
    if (y <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(y);
}

std::uint64_t bitLength(const BigInteger& v) {
    const std::uint64_t n = v.size < 0 ? -static_cast<std::int64_t>(v.size) : v.size;
    return n ? 32 * (n - 1) + WordBitLength(v.limbs[n - 1]) : 0;
}

// Powers are refused beyond 2^31 bits (256 MB) per part: far past any
// useful size, and short of what would exhaust the machine.
bool tooLarge(const BigFraction& x, std::int32_t n) {
    const std::uint64_t m = n < 0 ? 0u - static_cast<std::uint64_t>(static_cast<std::int64_t>(n)) : n;
    const std::uint64_t bits = std::max(bitLength(x.num), bitLength(x.den));
    // Units (bit length 1) stay units.
    return bits > 1 && bits * m > (std::uint64_t{1} << 31);
}

// A negative exponent raises the reciprocal to |n|, so zero to a negative
// power is a division by zero; zero to the power 0 has no value.
void* Pow(void* self, double y) {
    if (!self) return nullptr;
    if (y == 1.0) return self;
    const std::int32_t n = exponentOf(y);
    const BigFraction& x = frac(self);
    if ((FractionIsZero(x) && n <= 0) || tooLarge(x, n)) {
        raise(FractionIsZero(x) && n < 0 ? Cls::DivideByZero : Cls::BadEntryNumber);
        return self;
    }
    return make<BigFraction>([&](BigFraction& r) { FractionPower(r, x, n); });
}

// ---- comparison ----

std::int32_t Compare(void* self, void* x) {
    if (!self || !x) return 0;
    return FractionCompare(frac(self), frac(x));
}

std::int32_t CompareInt(void* self, std::int32_t x) {
    if (!self) return 0;
    static ScratchFraction b;
    FractionSetInt32(b, x);
    return FractionCompare(frac(self), b);
}

std::int32_t CompareDouble(void* self, double x) {
    if (!self) return 0;
    static ScratchFraction b;
    FractionSetDouble(b, x);
    return FractionCompare(frac(self), b);
}

// ---- globals: a nil argument raises kvNilObjectException ----

void* AbsGlobal(void* x) { return x ? Abs(x) : nilObject(); }
void* SqrGlobal(void* x) { return x ? Sqr(x) : nilObject(); }
void* PowGlobal(void* x, double y) { return x ? Pow(x, y) : nilObject(); }

void* EquateBFR_D(double x) {
    return make<BigFraction>([&](BigFraction& r) { FractionSetDouble(r, x); });
}

void* EquateBFR_Int(std::int32_t x) {
    return make<BigFraction>([&](BigFraction& r) { FractionSetInt32(r, x); });
}

const Bindings methods(Cls::BigFraction, {
    {"Constructor()", Construct},
    {"Constructor(inputString As String)", ConstructFromString},
    {"Constructor(x As BigInteger, y As BigInteger)", ConstructFromIntegers},
    {"Constructor(x As BigInteger)", ConstructFromInteger},
    {"Constructor(x As Double, y As Double)", ConstructFromDoubles},
    {"Constructor(x As Integer, y As Integer)", ConstructFromInts},
    {"Constructor(x As Double)", ConstructFromDouble},
    {"Constructor(x As Integer)", ConstructFromInt},
    {"Operator_Convert() As BigFraction", Copy},
    {"Str() As String", Str},
    {"Num() As BigInteger", Num},
    {"Den() As BigInteger", Den},
    {"Operator_Negate() As BigFraction", Negate},
    {"Abs() As BigFraction", Abs},
    {"Operator_Power(x As Double) As BigFraction", Pow},
    {"Sqr() As BigFraction", Sqr},
    {"Operator_Compare(x As BigFraction) As Integer", Compare},
    {"Operator_Compare(x As Integer) As Integer", CompareInt},
    {"Operator_Compare(x As Double) As Integer", CompareDouble},
});

const Bindings globals(Table::BigFraction, {
    {"Str(x As BigFraction) As String", Str},
    {"kvNum(x As BigFraction) As BigInteger", Num},
    {"kvDen(x As BigFraction) As BigInteger", Den},
    {"kvAbsBFR(x As BigFraction) As BigFraction", AbsGlobal},
    {"kvPowBFR(x As BigFraction, y As Double) As BigFraction", PowGlobal},
    {"kvSqrBFR(x As BigFraction) As BigFraction", SqrGlobal},
    {"kvEquateBFR_D(x As Double) As BigFraction", EquateBFR_D},
    {"kvEquateBFR_Int(x As Integer) As BigFraction", EquateBFR_Int},
});

} // namespace
} // namespace kv::plugin
