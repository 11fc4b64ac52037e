// BigPoly: construction, text, coefficients, ring operations, operations with
// a fraction or a Double, powers and coefficient-wise remainders.
// The global forms share the class methods' bindings, nil outcomes included.
#include "integer/Scratch.h"
#include "plugin/Binding.h"
#include "rational/Poly.h"

namespace kv::plugin {
namespace {

const RecordRelease<BigPoly, ReleasePoly> releaseBigPoly;

BigPoly& poly(void* object) { return rec<BigPoly>(object); }

template <class F> void* makePoly(F&& compute) { return make<BigPoly>(compute); }

void Construct(void* self) {
    if (self) PolySetZero(poly(self));
}

// A rejected text leaves the zero polynomial.
void ConstructFromString(void* self, void* str) {
    if (!self) return;
    const std::string t = text(str);
    if (t.empty()) PolySetZero(poly(self));
    else if (!PolyParse(poly(self), t.c_str())) raise(Cls::BadInput);
}

void* Str(void* self) {
    if (!self) return emptyString();
    return hostString(PolyToText(poly(self)));
}

std::int32_t Deg(void* self) { return self ? poly(self).degree : 0; }

void* Norm(void* self) {
    if (!self) return nullptr;
    return makePoly([&](BigPoly& r) { PolyNorm(r, poly(self)); });
}

void* GetCoeff(void* self, std::int32_t i) {
    if (!self || i < 0 || i > poly(self).degree) return nullptr;
    return make<BigFraction>([&](BigFraction& r) { FractionCopy(r, PolyCoeff(poly(self), i)); });
}

void* PutCoeff(void* self, void* c, std::int32_t i) {
    if (!self || !c || i < 0 || i > poly(self).degree) return nullptr;
    return makePoly([&](BigPoly& r) { PolyPutCoeff(r, poly(self), rec<BigFraction>(c), i); });
}

void* Negate(void* self) {
    if (!self) return nullptr;
    return makePoly([&](BigPoly& r) { PolyNegate(r, poly(self)); });
}

void* ModuloDouble(void* self, double q) {
    if (!self) return nullptr;
    return makePoly([&](BigPoly& r) { PolyModulo(r, poly(self), q); });
}

void* ModuloInteger(void* self, void* q) {
    if (!self || !q) return self;
    return makePoly([&](BigPoly& r) { PolyModulo(r, poly(self), rec<BigInteger>(q)); });
}

template <void (*Op)(BigPoly&, const BigPoly&, const BigPoly&)>
void* withPoly(void* self, void* x) {
    if (!self) return nullptr;
    if (!x) return self;
    return makePoly([&](BigPoly& r) { Op(r, poly(self), poly(x)); });
}

// The forms with a fraction, and with a Double truncated toward zero to n/1
// (exactly, whatever its size; NaN is 0).
#define KV_POLY_FRACTION(name, call)                                                  \
    void* name(void* self, void* x) {                                                 \
        if (!self) return nullptr;                                                    \
        if (!x) return self;                                                          \
        const BigFraction& f = rec<BigFraction>(x);                                   \
        return makePoly([&](BigPoly& r) { call; });                                   \
    }                                                                                 \
    void* name##Double(void* self, double x) {                                        \
        if (!self) return nullptr;                                                    \
        static ScratchFraction scratch;                                               \
        FractionSetDouble(scratch, x);                                                \
        const BigFraction& f = scratch;                                               \
        return makePoly([&](BigPoly& r) { call; });                                   \
    }

KV_POLY_FRACTION(AddFraction, PolyAddFraction(r, poly(self), f))
KV_POLY_FRACTION(SubFraction, PolySubFraction(r, poly(self), f))
KV_POLY_FRACTION(SubFractionRight, PolyFractionSub(r, f, poly(self)))
KV_POLY_FRACTION(MulFraction, PolyMulFraction(r, poly(self), f))
KV_POLY_FRACTION(DivFraction, PolyDivFraction(r, poly(self), f))
KV_POLY_FRACTION(DivFractionRight, PolyFractionDiv(r, f, poly(self)))
#undef KV_POLY_FRACTION

// Powers are refused (kvBadEntryNumberException, the receiver returned)
// beyond about 2^33 bits (1 GB) of coefficients.
void* Pow(void* self, std::int32_t y) {
    if (!self) return nullptr;
    if (y == 1) return self;
    const BigPoly& p = poly(self);
    if (PolyPowerBits(p, y) > 8589934592.0) {
        raise(Cls::BadEntryNumber);
        return self;
    }
    return makePoly([&](BigPoly& r) { PolyPower(r, p, y); });
}

const Bindings methods(Cls::BigPoly, {
    {"Constructor()", Construct},
    {"Constructor(inputString As String)", ConstructFromString},
    {"Str() As String", Str},
    {"Deg() As Integer", Deg},
    {"Norm() As BigPoly", Norm},
    {"GetCoeff(i As Integer) As BigFraction", GetCoeff},
    {"PutCoeff(theCoeff As BigFraction, i As Integer) As BigPoly", PutCoeff},
    {"Operator_Negate() As BigPoly", Negate},
    {"Operator_Modulo(q As Double) As BigPoly", ModuloDouble},
    {"Operator_Add(x As BigPoly) As BigPoly", withPoly<PolyAdd>},
    {"Operator_Subtract(x As BigPoly) As BigPoly", withPoly<PolySub>},
    {"Operator_Multiply(x As BigPoly) As BigPoly", withPoly<PolyMul>},
    {"Operator_Add(x As BigFraction) As BigPoly", AddFraction},
    {"Operator_AddRight(x As BigFraction) As BigPoly", AddFraction},
    {"Operator_Subtract(x As BigFraction) As BigPoly", SubFraction},
    {"Operator_SubtractRight(x As BigFraction) As BigPoly", SubFractionRight},
    {"Operator_Multiply(x As BigFraction) As BigPoly", MulFraction},
    {"Operator_MultiplyRight(x As BigFraction) As BigPoly", MulFraction},
    {"Operator_Divide(x As BigFraction) As BigPoly", DivFraction},
    {"Operator_DivideRight(x As BigFraction) As BigPoly", DivFractionRight},
    {"Operator_Add(x As Double) As BigPoly", AddFractionDouble},
    {"Operator_AddRight(x As Double) As BigPoly", AddFractionDouble},
    {"Operator_Subtract(x As Double) As BigPoly", SubFractionDouble},
    {"Operator_SubtractRight(x As Double) As BigPoly", SubFractionRightDouble},
    {"Operator_Multiply(x As Double) As BigPoly", MulFractionDouble},
    {"Operator_MultiplyRight(x As Double) As BigPoly", MulFractionDouble},
    {"Operator_Divide(x As Double) As BigPoly", DivFractionDouble},
    {"Operator_DivideRight(x As Double) As BigPoly", DivFractionRightDouble},
    {"Operator_Power(y As Integer) As BigPoly", Pow},
});

const Bindings globals(Table::BigPoly, {
    {"Str(x As BigPoly) As String", Str},
    {"kvDeg(x As BigPoly) As Integer", Deg},
    {"kvNorm(x As BigPoly) As BigPoly", Norm},
    {"kvGetBigPolyCoeff(x As BigPoly, i As Integer) As BigFraction", GetCoeff},
    {"kvPutBigPolyCoeff(x As BigPoly, theCoeff As BigFraction, i As Integer) As BigPoly", PutCoeff},
    {"kvPow(x As BigPoly, y As Integer) As BigPoly", Pow},
    {"kvPolyMod(x As BigPoly, y As BigInteger) As BigPoly", ModuloInteger},
    {"kvPolyMod(x As BigPoly, y As Double) As BigPoly", ModuloDouble},
});

} // namespace
} // namespace kv::plugin
