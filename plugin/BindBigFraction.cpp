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

// An empty text stores 0/1; unreadable text (a NUL byte in it included) also
// leaves 0/1. A value too large to hold leaves the receiver as it was.
void ConstructFromString(void* self, void* str) {
    if (!self) return;
    std::string t;
    if (!numberText(str, t)) FractionSetInt32(frac(self), 0);
    else if (t.empty()) FractionSetInt32(frac(self), 0);
    else if (!FractionParse(frac(self), t.c_str())) raise(Cls::BadInput);
}

void ConstructFromInteger(void* self, void* x) {
    if (self && x) FractionSetInteger(frac(self), rec<BigInteger>(x));
}

void ConstructFromInt(void* self, std::int32_t x) {
    if (self) FractionSetInt32(frac(self), x);
}

void ConstructFromDouble(void* self, double x) {
    if (self && !notFinite(x)) FractionSetDouble(frac(self), x);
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
    if (!self || notFinite(x) || notFinite(y)) return;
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

// The exponent is the Double truncated toward zero. One outside the signed
// 32-bit range cannot be applied (kvBadEntryNumberException), NaN and the
// infinities are no exponents (kvBadInputException); a saturated exponent
// would report a wrong power, (-1)^(1e10) = -1, as a success.
// A negative exponent raises the reciprocal to |n|, so zero to a negative
// power is a division by zero; zero to the power 0 has no value.
void* Pow(void* self, double y) {
    if (!self) return nullptr;
    if (y == 1.0) return self;
    if (notFinite(y)) return self;
    if (!(std::trunc(y) >= -2147483648.0 && std::trunc(y) <= 2147483647.0)) {
        raise(Cls::BadEntryNumber);
        return self;
    }
    const auto n = static_cast<std::int32_t>(y);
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
    if (!self || notFinite(x)) return 0;
    static ScratchFraction b;
    FractionSetDouble(b, x);
    return FractionCompare(frac(self), b);
}

// ---- globals: a nil argument raises kvNilObjectException ----

void* AbsGlobal(void* x) { return x ? Abs(x) : nilObject(); }
void* SqrGlobal(void* x) { return x ? Sqr(x) : nilObject(); }
void* PowGlobal(void* x, double y) { return x ? Pow(x, y) : nilObject(); }

void* EquateBFR_D(double x) {
    if (notFinite(x)) return nullptr;
    return make<BigFraction>([&](BigFraction& r) { FractionSetDouble(r, x); });
}

void* EquateBFR_Int(std::int32_t x) {
    return make<BigFraction>([&](BigFraction& r) { FractionSetInt32(r, x); });
}

const Bindings methods(Cls::BigFraction, {
    {"Constructor()", guard<Construct>},
    {"Constructor(inputString As String)", guard<ConstructFromString>},
    {"Constructor(x As BigInteger, y As BigInteger)", guard<ConstructFromIntegers>},
    {"Constructor(x As BigInteger)", guard<ConstructFromInteger>},
    {"Constructor(x As Double, y As Double)", guard<ConstructFromDoubles>},
    {"Constructor(x As Integer, y As Integer)", guard<ConstructFromInts>},
    {"Constructor(x As Double)", guard<ConstructFromDouble>},
    {"Constructor(x As Integer)", guard<ConstructFromInt>},
    {"Operator_Convert() As BigFraction", guard<Copy>},
    {"Str() As String", guard<Str>},
    {"Num() As BigInteger", guard<Num>},
    {"Den() As BigInteger", guard<Den>},
    {"Operator_Negate() As BigFraction", guard<Negate>},
    {"Abs() As BigFraction", guard<Abs>},
    {"Operator_Power(x As Double) As BigFraction", guard<Pow>},
    {"Sqr() As BigFraction", guard<Sqr>},
    {"Operator_Compare(x As BigFraction) As Integer", guard<Compare>},
    {"Operator_Compare(x As Integer) As Integer", guard<CompareInt>},
    {"Operator_Compare(x As Double) As Integer", guard<CompareDouble>},
});

const Bindings globals(Table::BigFraction, {
    {"Str(x As BigFraction) As String", guard<Str>},
    {"kvNum(x As BigFraction) As BigInteger", guard<Num>},
    {"kvDen(x As BigFraction) As BigInteger", guard<Den>},
    {"kvAbsBFR(x As BigFraction) As BigFraction", guard<AbsGlobal>},
    {"kvPowBFR(x As BigFraction, y As Double) As BigFraction", guard<PowGlobal>},
    {"kvSqrBFR(x As BigFraction) As BigFraction", guard<SqrGlobal>},
    {"kvEquateBFR_D(x As Double) As BigFraction", guard<EquateBFR_D>},
    {"kvEquateBFR_Int(x As Integer) As BigFraction", guard<EquateBFR_Int>},
});

} // namespace
} // namespace kv::plugin
