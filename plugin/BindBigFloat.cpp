// BigFloat: construction, conversions, settings, the four operations with
// every operand type, comparison, powers, and text.
#include <cmath>

#include "floating/Elementary.h"
#include "plugin/BindBigFloat.h"

namespace kv::plugin {
namespace {

// A dying value's mantissa limbs serve a later result (see RecycleInteger).
void RecycleFloat(BigFloat& x) {
    // The mantissa goes to RecycleInteger, and the exponent is reset to 0 so the record no longer
    // carries a scale.
    RecycleInteger(x.mantissa);
    x.exponent = 0;
}
// Pairs BigFloat records with RecycleFloat, in the same way the fraction bindings pair BigFraction
// with ReleaseFraction.
const RecordRelease<BigFloat, RecycleFloat> releaseBigFloat;

BigFloat& F(void* o) { return rec<BigFloat>(o); }

// ---- construction and conversion ----

void Construct(void* self) {
    // FloatRelease leaves the record at zero, the same state parseInto gives for empty text.
    if (self) FloatRelease(F(self));
}

// Empty text is zero; unreadable text leaves zero and reports false.
// Raises for text holding a NUL byte or too large to hold.
bool parseInto(BigFloat& r, void* str) {
    std::string t;
    // When numberText fails, this returns true so that callers add no BadInput of their own for
    // that text.
    if (!numberText(str, t)) return true;
    if (t.empty()) {
        FloatRelease(r);
        return true;
    }
    bool ok = true;
    // ok starts true, so a computation that fails inside guarded is reported as success with r
    // released to zero. It is never reported as unreadable text.
    if (!guarded([&] { ok = FloatParse(r, t.c_str()); })) FloatRelease(r);
    return ok;
}

void ConstructFromString(void* self, void* str) {
    if (self && !parseInto(F(self), str)) raise(Cls::BadInput);
}

void ConstructFromDouble(void* self, double x) {
    // Non-finite doubles leave the receiver as this function found it.
    if (self && !notFinite(x)) FloatFromDouble(F(self), x);
}

void ConvertFromFloat(void* dest, void* src) {
    // dest is the receiver being converted into. A nil on either side raises NilObject before any
    // copy.
    if (!dest || !src) return raise(Cls::NilObject);
    FloatCopy(F(dest), F(src));
}

void ConvertFromDouble(void* self, double x) {
    if (!self || notFinite(x)) return;
    // Unlike the constructor, the receiver here may already hold a value, so it is released to
    // zero before FloatFromDouble writes into it.
    FloatRelease(F(self));
    FloatFromDouble(F(self), x);
}

void* EquateBF_BF(void* x) {
    // Global conversions answer a nil argument with nilObject(), the same result the global
    // wrapper below gives.
    if (!x) return nilObject();
    return make<BigFloat>([&](BigFloat& r) { FloatCopy(r, F(x)); });
}

void* EquateBF_D(double x) {
    // NaN and the infinities give nil rather than an object.
    if (notFinite(x)) return nullptr;
    return make<BigFloat>([&](BigFloat& r) { FloatFromDouble(r, x); });
}

// The new object is returned even when the text is unreadable, holding 0.
void* EquateBF_S(void* str) {
    return make<BigFloat>([&](BigFloat& r) {
        if (!parseInto(r, str)) raise(Cls::BadInput);
    });
}

void* EquateBF_BI(void* x) {
    if (!x) return nilObject();
    return make<BigFloat>([&](BigFloat& r) { FloatFromInteger(r, rec<BigInteger>(x)); });
}

void* EquateBI_BF(void* x) {
    if (!x) return nilObject();
    return make<BigInteger>([&](BigInteger& r) { FloatToInteger(r, F(x)); });
}

double EquateD_BF(void* x) {
    if (!x) {
        // The return value is required even after raising, so 0.0 stands in as the result.
        raise(Cls::NilObject);
        return 0.0;
    }
    double d;
    FloatToDouble(F(x), d);
    return d;
}

void* Str(void* x) {
    if (!x) return emptyString();
    char* t = nullptr;
    // The digit count comes from the current output precision setting. A failure inside
    // FloatToText gives an empty string instead of text.
    if (!guarded([&] { t = FloatToText(F(x), outputDigits); })) return emptyString();
    return hostString(t);
}

// ---- settings ----

// Digit counts beyond kMaxPrecisionDigits are refused, and so are those that
// leave nothing to keep (below -7, which gives no word) or to print (0 and
// below); a refused count changes no setting.
void SetPrecision_(std::int32_t n) {
    if (n < -7 || n > kMaxPrecisionDigits) return raise(Cls::BadEntryNumber);
    SetPrecision(n);
}
std::int32_t GetPrecision() { return precisionDigits; }
void SetOutputPrecision_(std::int32_t n) {
    // The accepted range is 1 to kMaxPrecisionDigits inclusive.
    if (n <= 0 || n > kMaxPrecisionDigits) return raise(Cls::BadEntryNumber);
    SetOutputPrecision(n);
}
std::int32_t GetOutputPrecision() { return outputDigits; }

// ---- arithmetic ----

void* Negate(void* self) {
    // This uses make directly, so floatRangeError is neither cleared nor checked for negation.
    if (!self) return nullptr;
    return make<BigFloat>([&](BigFloat& r) { FloatNegate(r, F(self)); });
}

// Class-method binary operations: nil receiver gives nil, nil argument the
// receiver. Op computes r from the receiver's record and the argument.
template <class Op> void* binary(void* self, void* x, Op op) {
    if (!self) return nullptr;
    if (!x) return self;
    // makeFloatReusing seeds r.mantissa before op runs and turns a range error into
    // OverflowOrNegative. The argument x reaches the operation only through the caller's lambda.
    return makeFloatReusing([&](BigFloat& r) { op(r, F(self)); });
}
template <class Op> void* binaryValue(void* self, double x, Op op) {
    // Unlike binary, a bad plain argument gives nil instead of the receiver. Example: f + NaN is
    // nil.
    if (!self || notFinite(x)) return nullptr;
    return makeFloatReusing([&](BigFloat& r) { op(r, F(self)); });
}

void* Add(void* s, void* x) { return binary(s, x, [&](BigFloat& r, BigFloat& a) { FloatAdd(r, a, F(x)); }); }
void* Sub(void* s, void* x) { return binary(s, x, [&](BigFloat& r, BigFloat& a) { FloatSub(r, a, F(x)); }); }
void* Mul(void* s, void* x) { return binary(s, x, [&](BigFloat& r, BigFloat& a) { FloatMul(r, a, F(x)); }); }
void* Div(void* s, void* x) {
    // The zero check runs only when both sides are present, so binary's nil rules still hold. f /
    // nil is f; f / 0 fails with DivideByZero.
    if (s && x && FloatIsZero(F(x))) return fail(Cls::DivideByZero);
    return binary(s, x, [&](BigFloat& r, BigFloat& a) { FloatDiv(r, a, F(x)); });
}

BigInteger& I(void* o) { return rec<BigInteger>(o); }
void* AddBI(void* s, void* x) { return binary(s, x, [&](BigFloat& r, BigFloat& a) { FloatAdd(r, a, I(x)); }); }
void* SubBI(void* s, void* x) { return binary(s, x, [&](BigFloat& r, BigFloat& a) { FloatSub(r, a, I(x)); }); }
// The Right forms put the argument on the left. For 5 - f the host calls f's SubtractRight, which
// computes I(x) - a.
void* SubRightBI(void* s, void* x) { return binary(s, x, [&](BigFloat& r, BigFloat& a) { FloatSub(r, I(x), a); }); }
void* MulBI(void* s, void* x) { return binary(s, x, [&](BigFloat& r, BigFloat& a) { FloatMul(r, a, I(x)); }); }
void* DivBI(void* s, void* x) {
    // A BigInteger is zero when size is 0; the sign is carried in size.
    if (s && x && I(x).size == 0) return fail(Cls::DivideByZero);
    return binary(s, x, [&](BigFloat& r, BigFloat& a) { FloatDiv(r, a, I(x)); });
}
void* DivRightBI(void* s, void* x) {
    // In the Right form the receiver is the divisor, so it is the receiver that is tested for
    // zero.
    if (s && x && FloatIsZero(F(s))) return fail(Cls::DivideByZero);
    return binary(s, x, [&](BigFloat& r, BigFloat& a) { FloatDiv(r, I(x), a); });
}

// Host Integer operands take the Double path; every int32 converts exactly.
void* AddD(void* s, double x) { return binaryValue(s, x, [&](BigFloat& r, BigFloat& a) { FloatAdd(r, a, x); }); }
void* SubD(void* s, double x) { return binaryValue(s, x, [&](BigFloat& r, BigFloat& a) { FloatSub(r, a, x); }); }
void* SubRightD(void* s, double x) { return binaryValue(s, x, [&](BigFloat& r, BigFloat& a) { FloatSub(r, x, a); }); }
void* MulD(void* s, double x) { return binaryValue(s, x, [&](BigFloat& r, BigFloat& a) { FloatMul(r, a, x); }); }
void* DivD(void* s, double x) {
    // -0.0 == 0.0, so negative zero also fails here. NaN is not equal to 0.0, so it passes this
    // check and binaryValue then returns nil.
    if (s && x == 0.0) return fail(Cls::DivideByZero);
    return binaryValue(s, x, [&](BigFloat& r, BigFloat& a) { FloatDiv(r, a, x); });
}
void* DivRightD(void* s, double x) {
    // The receiver is tested before x is checked. A zero receiver with a NaN x therefore fails
    // with DivideByZero instead of returning nil.
    if (s && FloatIsZero(F(s))) return fail(Cls::DivideByZero);
    return binaryValue(s, x, [&](BigFloat& r, BigFloat& a) { FloatDiv(r, x, a); });
}
// Each int32 widens to double implicitly. DivInt(s, 0) reaches DivD with 0.0 and fails with
// DivideByZero.
void* AddInt(void* s, std::int32_t x) { return AddD(s, x); }
void* SubInt(void* s, std::int32_t x) { return SubD(s, x); }
void* SubRightInt(void* s, std::int32_t x) { return SubRightD(s, x); }
void* MulInt(void* s, std::int32_t x) { return MulD(s, x); }
void* DivInt(void* s, std::int32_t x) { return DivD(s, x); }
void* DivRightInt(void* s, std::int32_t x) { return DivRightD(s, x); }

std::int32_t Compare(void* s, void* x) {
    // A nil on either side compares as equal (0).
    if (!s || !x) return 0;
    return FloatCompare(F(s), F(x));
}
// A non-finite double also compares as equal (0).
std::int32_t CompareD(void* s, double x) { return s && !notFinite(x) ? FloatCompare(F(s), x) : 0; }
std::int32_t CompareInt(void* s, std::int32_t x) { return CompareD(s, x); }

// ---- powers and squares ----

// 0^n is 0 for every n here, 0^0 included.
void* PowInt(void* s, std::int32_t n) {
    if (!s) return nullptr;
    bool ok = true;
    void* r = makeFloat([&](BigFloat& r) { ok = FloatPowI(r, F(s), n); });
    // The object is dropped for OverflowOrNegative when FloatPowI reports false, even though
    // makeFloat already built it.
    return r && !ok ? fail(Cls::OverflowOrNegative) : r;
}

// A zero base with an integral exponent n <= 0 fails in FloatPowInt.
void* PowDouble(void* s, double y) {
    // A non-finite exponent gives nil with no exception.
    if (!s || notFinite(y)) return nullptr;
    const BigFloat& x = F(s);
    if (std::abs(y) < 2147483648.0 && y == std::trunc(y)) {
        const auto n = static_cast<std::int32_t>(y);
        // Traced: a zero base with y = 0.0 or y = -1.0 fails here, before FloatPowInt is ever
        // called.
        if (FloatIsZero(x) && n <= 0) return fail(Cls::OverflowOrNegative);
        return makeFloat([&](BigFloat& r) { FloatPowInt(r, x, n); });
    }
    // Non-integral exponents need a non-negative base. y = -2147483648.0 skips the integer branch
    // (2^31 is not below 2^31), so a negative base fails here even for that whole exponent.
    if (FloatIsNegative(x)) return fail(Cls::NegativeNumber);
    return makeFloat([&](BigFloat& r) { FloatPowD(r, x, y); });
}

void* PowFloat(void* s, void* y) {
    if (!s) return nullptr;
    // A nil exponent returns the base object itself.
    if (!y) return s;
    std::int32_t n;
    // A BigFloat exponent that fits in int32 takes PowInt, so a zero base with a zero exponent
    // goes through FloatPowI there.
    if (FloatAsInt32(F(y), n)) return PowInt(s, n);
    if (FloatIsNegative(F(s))) return fail(Cls::NegativeNumber);
    return makeFloat([&](BigFloat& r) { FloatPow(r, F(s), F(y)); });
}

void* Sqrt(void* x) {
    if (!x) return nullptr;
    // The sign test runs before any object is made, so a refused root allocates nothing.
    if (FloatIsNegative(F(x))) return fail(Cls::NegativeNumber);
    return makeFloat([&](BigFloat& r) { FloatSqrt(r, F(x)); });
}

void* Sqr(void* x) {
    if (!x) return nullptr;
    // The same record is passed as both operands. This uses makeFloat, not makeFloatReusing, so no
    // kept buffer is seeded.
    return makeFloat([&](BigFloat& r) { FloatMul(r, F(x), F(x)); });
}

// The global forms answer a nil argument with nilObject(), where the method forms return nil.
template <void* (*Fn)(void*)> void* global(void* x) { return x ? Fn(x) : nilObject(); }
void* PowIntGlobal(void* x, std::int32_t n) { return x ? PowInt(x, n) : nilObject(); }
void* PowDoubleGlobal(void* x, double y) { return x ? PowDouble(x, y) : nilObject(); }
// A nil exponent also gives nilObject() here, whereas the method form returns the base.
void* PowFloatGlobal(void* x, void* y) { return x && y ? PowFloat(x, y) : nilObject(); }

// AddRight and MultiplyRight reuse the left-hand functions because the order does not matter.
// Subtract and Divide each need their own Right variant.
const Bindings methods(Cls::BigFloat, {
    {"Constructor()", guard<Construct>},
    {"Operator_Negate() As BigFloat", guard<Negate>},
    {"Operator_Add(x As BigFloat) As BigFloat", guard<Add>},
    {"Operator_Subtract(x As BigFloat) As BigFloat", guard<Sub>},
    {"Operator_Multiply(x As BigFloat) As BigFloat", guard<Mul>},
    {"Operator_Divide(x As BigFloat) As BigFloat", guard<Div>},
    {"Operator_Add(x As BigInteger) As BigFloat", guard<AddBI>},
    {"Operator_AddRight(x As BigInteger) As BigFloat", guard<AddBI>},
    {"Operator_Subtract(x As BigInteger) As BigFloat", guard<SubBI>},
    {"Operator_SubtractRight(x As BigInteger) As BigFloat", guard<SubRightBI>},
    {"Operator_Multiply(x As BigInteger) As BigFloat", guard<MulBI>},
    {"Operator_MultiplyRight(x As BigInteger) As BigFloat", guard<MulBI>},
    {"Operator_Divide(x As BigInteger) As BigFloat", guard<DivBI>},
    {"Operator_DivideRight(x As BigInteger) As BigFloat", guard<DivRightBI>},
    {"Operator_Add(x As Integer) As BigFloat", guard<AddInt>},
    {"Operator_AddRight(x As Integer) As BigFloat", guard<AddInt>},
    {"Operator_Subtract(x As Integer) As BigFloat", guard<SubInt>},
    {"Operator_SubtractRight(x As Integer) As BigFloat", guard<SubRightInt>},
    {"Operator_Multiply(x As Integer) As BigFloat", guard<MulInt>},
    {"Operator_MultiplyRight(x As Integer) As BigFloat", guard<MulInt>},
    {"Operator_Divide(x As Integer) As BigFloat", guard<DivInt>},
    {"Operator_DivideRight(x As Integer) As BigFloat", guard<DivRightInt>},
    {"Operator_Add(x As Double) As BigFloat", guard<AddD>},
    {"Operator_AddRight(x As Double) As BigFloat", guard<AddD>},
    {"Operator_Subtract(x As Double) As BigFloat", guard<SubD>},
    {"Operator_SubtractRight(x As Double) As BigFloat", guard<SubRightD>},
    {"Operator_Multiply(x As Double) As BigFloat", guard<MulD>},
    {"Operator_MultiplyRight(x As Double) As BigFloat", guard<MulD>},
    {"Operator_Divide(x As Double) As BigFloat", guard<DivD>},
    {"Operator_DivideRight(x As Double) As BigFloat", guard<DivRightD>},
    {"Operator_Compare(x As BigFloat) As Integer", guard<Compare>},
    {"Operator_Compare(x As Integer) As Integer", guard<CompareInt>},
    {"Operator_Compare(x As Double) As Integer", guard<CompareD>},
    {"Constructor(inputString As String)", guard<ConstructFromString>},
    {"Constructor(x As Double)", guard<ConstructFromDouble>},
    {"Operator_Convert() As BigFloat", guard<ConvertFromFloat>},
    {"Operator_Convert(x As Double)", guard<ConvertFromDouble>},
    {"kvSqrt() As BigFloat", guard<Sqrt>},
    {"Operator_Power(x As Integer) As BigFloat", guard<PowInt>},
    {"Operator_Power(x As Double) As BigFloat", guard<PowDouble>},
    {"Operator_Power(x As BigFloat) As BigFloat", guard<PowFloat>},
    {"kvSqr() As BigFloat", guard<Sqr>},
    {"Str() As String", guard<Str>},
});

const Bindings globals(Table::BigFloat, {
    {"kvSetPrecision(prec As Integer)", guard<SetPrecision_>},
    {"kvGetPrecision() As Integer", guard<GetPrecision>},
    {"kvSetOutputPrecision(prec As Integer)", guard<SetOutputPrecision_>},
    {"kvGetOutputPrecision() As Integer", guard<GetOutputPrecision>},
    {"kvEquateBF_BF(x As BigFloat) As BigFloat", guard<EquateBF_BF>},
    {"kvEquateBF_D(x As Double) As BigFloat", guard<EquateBF_D>},
    {"kvEquateBF_S(inputString As String) As BigFloat", guard<EquateBF_S>},
    {"kvEquateBF_BI(x As BigInteger) As BigFloat", guard<EquateBF_BI>},
    {"kvEquateBI_BF(x As BigFloat) As BigInteger", guard<EquateBI_BF>},
    {"kvEquateD_BF(x As BigFloat) As Double", guard<EquateD_BF>},
    {"Str(x As BigFloat) As String", guard<Str>},
    {"kvSqrt(x As BigFloat) As BigFloat", guard<global<Sqrt>>},
    {"kvSqr(x As BigFloat) As BigFloat", guard<global<Sqr>>},
    {"kvPow(x As BigFloat, y As Integer) As BigFloat", guard<PowIntGlobal>},
    {"kvPow(x As BigFloat, y As Double) As BigFloat", guard<PowDoubleGlobal>},
    {"kvPow(x As BigFloat, y As BigFloat) As BigFloat", guard<PowFloatGlobal>},
});

} // namespace
} // namespace kv::plugin
