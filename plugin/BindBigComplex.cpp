// BigComplex: construction, text, parts, comparison and the four operations
// with BigComplex, BigInteger, BigFloat and Double operands on either side.
// A Double that is not finite cannot become a BigFloat: kvBadInputException.
#include <cmath>

#include "complex/ComplexFunctions.h"
#include "floating/Trig.h"
#include "plugin/BindBigComplex.h"

namespace kv::plugin {
namespace {

// One release object for BigComplex records, which pairs the type with ComplexRelease.
const RecordRelease<BigComplex, ComplexRelease> releaseBigComplex;

BigFloat& F(void* o) { return rec<BigFloat>(o); }
BigInteger& I(void* o) { return rec<BigInteger>(o); }

// The converted real operand of one binding call, as x + 0i.
struct RealOperand {
    // Parts keep their storage from one set to the next, because each set overwrites both re and
    // im; ComplexRelease frees them when the holder is destroyed.
    BigComplex v{};
    RealOperand() = default;
    RealOperand(const RealOperand&) = delete;
    ~RealOperand() { ComplexRelease(v); }
    // Each set returns the same record, so the result is only valid until the next set call.
    const BigComplex& set(const BigFloat& x) {
        FloatCopy(v.re, x);
        FloatSetZero(v.im);
        return v;
    }
    const BigComplex& set(const BigInteger& x) {
        FloatFromInteger(v.re, x);
        FloatSetZero(v.im);
        return v;
    }
    const BigComplex& set(double x) {
        FloatFromDouble(v.re, x);
        FloatSetZero(v.im);
        return v;
    }
};
// One converted operand shared by every binding in this file: Mul and Div by a BigInteger,
// BigFloat or Double pass it as x + 0i, while Add and Sub hand the real value straight to their
// ComplexAdd and ComplexSub overloads.
RealOperand operand;

// ---- construction and text ----

void Construct(void*) {}

// A NUL byte makes the text unreadable: zero, as for other unreadable text.
void ConstructFromString(void* self, void* str) {
    // A nil self returns before the text is read, with no exception raised.
    if (!self) return;
    std::string t;
    if (!numberText(str, t)) return ComplexSetZero(C(self));
    // Readable but empty text leaves self as it was constructed. Text that ComplexParse rejects
    // raises BadInput.
    if (t.empty()) return;
    if (!ComplexParse(C(self), t.c_str())) raise(Cls::BadInput);
}

// If either part is a NaN or an infinity, BadInput is raised and self is not written.
void ConstructFromDoubles(void* self, double x, double y) {
    if (!self) return;
    if (!std::isfinite(x) || !std::isfinite(y)) return raise(Cls::BadInput);
    ComplexFromDoubles(C(self), x, y);
}
// A single Double is the real part; the imaginary part is 0.0.
void ConstructFromDouble(void* self, double x) { ConstructFromDoubles(self, x, 0.0); }

// A nil object prints as the empty host string. Otherwise the text carries outputDigits digits.
void* Str(void* x) {
    if (!x) return emptyString();
    return hostString(ComplexToText(C(x), outputDigits));
}

// If either side is nil, NilObject is raised and nothing is copied.
void Convert(void* dest, void* src) {
    if (!dest || !src) return raise(Cls::NilObject);
    ComplexCopy(C(dest), C(src));
}

// Only the imaginary part is written, to 1.0; the real part is whatever make leaves in a new
// record.
void* I_() {
    return make<BigComplex>([](BigComplex& r) { FloatFromDouble(r.im, 1.0); });
}

void* EquateBC_BF(void* x, void* y) {
    // If either part is nil, the lambda returns without writing, so the result is the record as
    // make created it.
    return make<BigComplex>([&](BigComplex& r) {
        if (!x || !y) return;
        FloatCopy(r.re, F(x));
        FloatCopy(r.im, F(y));
    });
}

void* EquateBC_DD(double x, double y) {
    // Non-finite parts fail before any object is made.
    if (!std::isfinite(x) || !std::isfinite(y)) return fail(Cls::BadInput);
    return make<BigComplex>([&](BigComplex& r) { ComplexFromDoubles(r, x, y); });
}

// ---- parts ----

void* Negate(void* self) {
    // A nil receiver gives nil with no exception, and so does Conjugate below.
    if (!self) return nullptr;
    return make<BigComplex>([&](BigComplex& r) { ComplexNegate(r, C(self)); });
}

void* Conjugate(void* self) {
    if (!self) return nullptr;
    return make<BigComplex>([&](BigComplex& r) { ComplexConjugate(r, C(self)); });
}

// A nil operand still gets its (zero) result object, with the exception.
template <bool Re> void* Part(void* self) {
    // The result object is created before self is checked. If newObject gives null, nothing is
    // raised and null comes back.
    void* r = newObject(Cls::BigFloat);
    if (!self) {
        if (r) raise(Cls::NilObject);
        return r;
    }
    // Re picks the part at compile time: Part<true> copies re and Part<false> copies im.
    if (r) FloatCopy(F(r), Re ? C(self).re : C(self).im);
    return r;
}

void* Abs(void* self) {
    if (!self) return nullptr;
    return make<BigFloat>([&](BigFloat& r) { ComplexAbs(r, C(self)); });
}

void* Arg(void* self) {
    if (!self) return nullptr;
    // The argument is atan2(im, re), so the imaginary part is passed first.
    return make<BigFloat>([&](BigFloat& r) { FloatAtan2(r, C(self).im, C(self).re); });
}

// ---- arithmetic ----

// Nil receiver: nil; nil argument: the receiver.
template <class Op> void* binary(void* self, void* x, Op op) {
    // The lambda receives self's record as a, so every op below computes from self and x alone.
    if (!self) return nullptr;
    // The receiver object itself is returned, not a new copy.
    if (!x) return self;
    return makeComplex([&](BigComplex& r) { op(r, C(self)); });
}

void* Add(void* s, void* x) { return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexAdd(r, a, C(x)); }); }
void* Sub(void* s, void* x) { return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexSub(r, a, C(x)); }); }
void* Mul(void* s, void* x) { return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexMul(r, a, C(x)); }); }
void* Div(void* s, void* x) {
    // A zero divisor raises DivideByZero and returns the receiver instead of computing.
    if (s && x && ComplexIsZero(C(x))) return raise(Cls::DivideByZero), s;
    return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexDiv(r, a, C(x)); });
}

void* AddBI(void* s, void* x) { return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexAdd(r, a, I(x)); }); }
void* SubBI(void* s, void* x) { return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexSub(r, a, I(x)); }); }
// The right-hand form swaps the order, giving x - self. The operand order is the only difference
// from SubBI.
void* SubRightBI(void* s, void* x) {
    return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexSub(r, I(x), a); });
}
void* MulBI(void* s, void* x) {
    return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexMul(r, a, operand.set(I(x))); });
}
void* DivBI(void* s, void* x) {
    // A BigInteger is zero exactly when its size is 0.
    if (s && x && I(x).size == 0) return raise(Cls::DivideByZero), s;
    return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexDiv(r, a, operand.set(I(x))); });
}
void* DivRightBI(void* s, void* x) {
    // In the right-hand forms self is the divisor, so the zero test is on self.
    if (s && x && ComplexIsZero(C(s))) return raise(Cls::DivideByZero), s;
    return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexDiv(r, operand.set(I(x)), a); });
}

void* AddBF(void* s, void* x) { return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexAdd(r, a, F(x)); }); }
void* SubBF(void* s, void* x) { return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexSub(r, a, F(x)); }); }
void* SubRightBF(void* s, void* x) {
    return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexSub(r, F(x), a); });
}
void* MulBF(void* s, void* x) {
    return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexMul(r, a, operand.set(F(x))); });
}
void* DivBF(void* s, void* x) {
    if (s && x && FloatIsZero(F(x))) return raise(Cls::DivideByZero), s;
    return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexDiv(r, a, operand.set(F(x))); });
}
void* DivRightBF(void* s, void* x) {
    if (s && x && ComplexIsZero(C(s))) return raise(Cls::DivideByZero), s;
    return binary(s, x, [&](BigComplex& r, BigComplex& a) { ComplexDiv(r, operand.set(F(x)), a); });
}

// Double operands: nil receiver gives nil; a NaN or infinity kvBadInputException.
template <class Op> void* withDouble(void* self, double x, Op op) {
    // A nil receiver gives nil before x is checked, so a non-finite x with a nil receiver raises
    // nothing.
    if (!self) return nullptr;
    if (!std::isfinite(x)) return fail(Cls::BadInput);
    return makeComplex([&](BigComplex& r) { op(r, C(self)); });
}
void* AddD(void* s, double x) { return withDouble(s, x, [&](BigComplex& r, BigComplex& a) { ComplexAdd(r, a, x); }); }
void* SubD(void* s, double x) { return withDouble(s, x, [&](BigComplex& r, BigComplex& a) { ComplexSub(r, a, x); }); }
void* SubRightD(void* s, double x) {
    return withDouble(s, x, [&](BigComplex& r, BigComplex& a) { ComplexSub(r, x, a); });
}
void* MulD(void* s, double x) {
    return withDouble(s, x, [&](BigComplex& r, BigComplex& a) { ComplexMul(r, a, operand.set(x)); });
}
void* DivD(void* s, double x) {
    // Zero is checked before finiteness, so DivD(s, 0.0) raises DivideByZero; a NaN divisor
    // reaches withDouble and gets BadInput.
    if (s && x == 0.0) return raise(Cls::DivideByZero), s;
    return withDouble(s, x, [&](BigComplex& r, BigComplex& a) { ComplexDiv(r, a, operand.set(x)); });
}
void* DivRightD(void* s, double x) {
    // The isfinite test sends a NaN or infinite dividend on to withDouble for BadInput, and a zero
    // self raises DivideByZero only for a finite x.
    if (s && std::isfinite(x) && ComplexIsZero(C(s))) return raise(Cls::DivideByZero), s;
    return withDouble(s, x, [&](BigComplex& r, BigComplex& a) { ComplexDiv(r, operand.set(x), a); });
}

// If either side is nil the comparison reports equal (0).
std::int32_t Compare(void* s, void* x) { return s && x ? ComplexCompare(C(s), C(x)) : 0; }
std::int32_t CompareD(void* s, double x) {
    if (!s) return 0;
    // A NaN raises BadInput and compares as 0.
    if (std::isnan(x)) return raise(Cls::BadInput), 0;
    // An infinity compares without ComplexCompare: +inf is above every receiver (-1) and -inf
    // below it (1).
    if (std::isinf(x)) return x > 0 ? -1 : 1;
    return ComplexCompare(C(s), x);
}

// Each entry pairs a host method signature with its guarded function. AddRight and MultiplyRight
// reuse the left-hand functions because those operations commute; SubtractRight and DivideRight
// need their own, with the operands swapped.
const Bindings methods(Cls::BigComplex, {
    {"Constructor()", guard<Construct>},
    {"Constructor(inputString As String)", guard<ConstructFromString>},
    {"Constructor(x As Double)", guard<ConstructFromDouble>},
    {"Constructor(x As Double, y As Double)", guard<ConstructFromDoubles>},
    {"Str() As String", guard<Str>},
    {"Operator_Negate() As BigComplex", guard<Negate>},
    {"kvConjugate() As BigComplex", guard<Conjugate>},
    {"kvRe() As BigFloat", guard<Part<true>>},
    {"kvIm() As BigFloat", guard<Part<false>>},
    {"kvAbs() As BigFloat", guard<Abs>},
    {"kvArg() As BigFloat", guard<Arg>},
    {"Operator_Convert() As BigComplex", guard<Convert>},
    {"Operator_Add(x As BigComplex) As BigComplex", guard<Add>},
    {"Operator_Subtract(x As BigComplex) As BigComplex", guard<Sub>},
    {"Operator_Multiply(x As BigComplex) As BigComplex", guard<Mul>},
    {"Operator_Divide(x As BigComplex) As BigComplex", guard<Div>},
    {"Operator_Add(x As BigInteger) As BigComplex", guard<AddBI>},
    {"Operator_AddRight(x As BigInteger) As BigComplex", guard<AddBI>},
    {"Operator_Subtract(x As BigInteger) As BigComplex", guard<SubBI>},
    {"Operator_SubtractRight(x As BigInteger) As BigComplex", guard<SubRightBI>},
    {"Operator_Multiply(x As BigInteger) As BigComplex", guard<MulBI>},
    {"Operator_MultiplyRight(x As BigInteger) As BigComplex", guard<MulBI>},
    {"Operator_Divide(x As BigInteger) As BigComplex", guard<DivBI>},
    {"Operator_DivideRight(x As BigInteger) As BigComplex", guard<DivRightBI>},
    {"Operator_Add(x As BigFloat) As BigComplex", guard<AddBF>},
    {"Operator_AddRight(x As BigFloat) As BigComplex", guard<AddBF>},
    {"Operator_Subtract(x As BigFloat) As BigComplex", guard<SubBF>},
    {"Operator_SubtractRight(x As BigFloat) As BigComplex", guard<SubRightBF>},
    {"Operator_Multiply(x As BigFloat) As BigComplex", guard<MulBF>},
    {"Operator_MultiplyRight(x As BigFloat) As BigComplex", guard<MulBF>},
    {"Operator_Divide(x As BigFloat) As BigComplex", guard<DivBF>},
    {"Operator_DivideRight(x As BigFloat) As BigComplex", guard<DivRightBF>},
    {"Operator_Add(x As Double) As BigComplex", guard<AddD>},
    {"Operator_AddRight(x As Double) As BigComplex", guard<AddD>},
    {"Operator_Subtract(x As Double) As BigComplex", guard<SubD>},
    {"Operator_SubtractRight(x As Double) As BigComplex", guard<SubRightD>},
    {"Operator_Multiply(x As Double) As BigComplex", guard<MulD>},
    {"Operator_MultiplyRight(x As Double) As BigComplex", guard<MulD>},
    {"Operator_Divide(x As Double) As BigComplex", guard<DivD>},
    {"Operator_DivideRight(x As Double) As BigComplex", guard<DivRightD>},
    {"Operator_Compare(x As BigComplex) As Integer", guard<Compare>},
    {"Operator_Compare(x As Double) As Integer", guard<CompareD>},
});

// The global forms reuse the method functions, with the argument x taking the receiver's place as
// the first parameter.
const Bindings globals(Table::BigComplex, {
    {"Str(x As BigComplex) As String", guard<Str>},
    {"kvConjugate(x As BigComplex) As BigComplex", guard<Conjugate>},
    {"kvRe(x As BigComplex) As BigFloat", guard<Part<true>>},
    {"kvIm(x As BigComplex) As BigFloat", guard<Part<false>>},
    {"kvAbs(x As BigComplex) As BigFloat", guard<Abs>},
    {"kvArg(x As BigComplex) As BigFloat", guard<Arg>},
    {"kvI() As BigComplex", guard<I_>},
    {"kvEquateBC_BF(x As BigFloat, y As BigFloat) As BigComplex", guard<EquateBC_BF>},
    {"kvEquateBC_DD(x As Double, y As Double) As BigComplex", guard<EquateBC_DD>},
});

} // namespace
} // namespace kv::plugin
