// BigPoly: construction, text, coefficients, ring operations, operations with
// a fraction or a Double, powers and coefficient-wise remainders.
// The global forms share the class methods' bindings, nil outcomes included.
#include "integer/Scratch.h"
#include "plugin/Binding.h"
#include "rational/Poly.h"

namespace kv::plugin {
namespace {

// Its construction pairs the BigPoly record type with ReleasePoly. Nothing in this file names it
// again.
const RecordRelease<BigPoly, ReleasePoly> releaseBigPoly;

BigPoly& poly(void* object) { return rec<BigPoly>(object); }

// Every operation builds a fresh BigPoly through make and fills it from the lambda.
template <class F> void* makePoly(F&& compute) { return make<BigPoly>(compute); }

void Construct(void* self) {
    // A nil receiver is skipped. Otherwise the polynomial starts as zero.
    if (self) PolySetZero(poly(self));
}

// A rejected text (a NUL byte in it included) leaves the zero polynomial.
void ConstructFromString(void* self, void* str) {
    // Text that numberText rejects, and empty text, give zero without raising. Only a failed
    // PolyParse raises kvBadInputException.
    if (!self) return;
    std::string t;
    if (!numberText(str, t) || t.empty()) PolySetZero(poly(self));
    else if (!PolyParse(poly(self), t.c_str())) raise(Cls::BadInput);
}

void* Str(void* self) {
    // A nil receiver gives an empty host string instead of nil.
    if (!self) return emptyString();
    return hostString(PolyToText(poly(self)));
}

// A nil receiver reports 0, the same degree a constant has, so the two cases cannot be told apart
// here.
std::int32_t Deg(void* self) { return self ? poly(self).degree : 0; }

void* Norm(void* self) {
    if (!self) return nullptr;
    return makePoly([&](BigPoly& r) { PolyNorm(r, poly(self)); });
}

void* GetCoeff(void* self, std::int32_t i) {
    // An index outside 0..degree gives nil rather than raising. For a degree-2 polynomial only 0,
    // 1 and 2 are accepted.
    if (!self || i < 0 || i > poly(self).degree) return nullptr;
    return make<BigFraction>([&](BigFraction& r) { FractionCopy(r, PolyCoeff(poly(self), i)); });
}

void* PutCoeff(void* self, void* c, std::int32_t i) {
    // A coefficient can only be replaced within the current degree, so PutCoeff never extends the
    // polynomial.
    if (!self || !c || i < 0 || i > poly(self).degree) return nullptr;
    return makePoly([&](BigPoly& r) { PolyPutCoeff(r, poly(self), rec<BigFraction>(c), i); });
}

void* Negate(void* self) {
    if (!self) return nullptr;
    return makePoly([&](BigPoly& r) { PolyNegate(r, poly(self)); });
}

void* ModuloDouble(void* self, double q) {
    if (!self) return nullptr;
    // A non-finite q returns the receiver itself, with no new polynomial made.
    if (notFinite(q)) return self;
    return makePoly([&](BigPoly& r) { PolyModulo(r, poly(self), q); });
}

void* ModuloInteger(void* self, void* q) {
    // If either operand is nil this returns self, which is nil when the receiver is nil.
    if (!self || !q) return self;
    return makePoly([&](BigPoly& r) { PolyModulo(r, poly(self), rec<BigInteger>(q)); });
}

// This is the shared shape of polynomial–polynomial operators: a nil receiver gives nil, a nil
// argument gives the receiver, and otherwise Op fills a new polynomial.
template <void (*Op)(BigPoly&, const BigPoly&, const BigPoly&)>
void* withPoly(void* self, void* x) {
    if (!self) return nullptr;
    if (!x) return self;
    return makePoly([&](BigPoly& r) { Op(r, poly(self), poly(x)); });
}

// The forms with a fraction, and with a Double truncated toward zero to n/1
// (exactly, whatever its size; NaN and the infinities raise
// kvBadInputException).
#define KV_POLY_FRACTION(name, call)                                                  \
    void* name(void* self, void* x) {                                                 \
        if (!self) return nullptr;                                                    \
        if (!x) return self;                                                          \
        const BigFraction& f = rec<BigFraction>(x);                                   \
        return makePoly([&](BigPoly& r) { call; });                                   \
    }                                                                                 \
    void* name##Double(void* self, double x) {                                        \
        if (!self) return nullptr;                                                    \
        if (notFinite(x)) return self;                                                \
        static ScratchFraction scratch;                                               \
        FractionSetDouble(scratch, x);                                                \
        const BigFraction& f = scratch;                                               \
        return makePoly([&](BigPoly& r) { call; });                                   \
    }

// AddRight and MultiplyRight reuse the left forms, while SubtractRight and DivideRight call the
// operand-swapped routines. Each Double form keeps one static scratch fraction that every call to
// that form overwrites.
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
    // An exponent of 1 returns the receiver itself, not a copy.
    if (y == 1) return self;
    const BigPoly& p = poly(self);
    // The estimate is checked before anything is allocated, and 8589934592 is 2^33. An estimate of
    // 2^34 bits raises and hands back the receiver.
    if (PolyPowerBits(p, y) > 8589934592.0) {
        raise(Cls::BadEntryNumber);
        return self;
    }
    // The computation sees p, the receiver's record, and writes only into the new r.
    return makePoly([&](BigPoly& r) { PolyPower(r, p, y); });
}

// Each right-hand Add or Multiply form maps to the same function as its left form.
const Bindings methods(Cls::BigPoly, {
    {"Constructor()", guard<Construct>},
    {"Constructor(inputString As String)", guard<ConstructFromString>},
    {"Str() As String", guard<Str>},
    {"Deg() As Integer", guard<Deg>},
    {"Norm() As BigPoly", guard<Norm>},
    {"GetCoeff(i As Integer) As BigFraction", guard<GetCoeff>},
    {"PutCoeff(theCoeff As BigFraction, i As Integer) As BigPoly", guard<PutCoeff>},
    {"Operator_Negate() As BigPoly", guard<Negate>},
    {"Operator_Modulo(q As Double) As BigPoly", guard<ModuloDouble>},
    {"Operator_Add(x As BigPoly) As BigPoly", guard<withPoly<PolyAdd>>},
    {"Operator_Subtract(x As BigPoly) As BigPoly", guard<withPoly<PolySub>>},
    {"Operator_Multiply(x As BigPoly) As BigPoly", guard<withPoly<PolyMul>>},
    {"Operator_Add(x As BigFraction) As BigPoly", guard<AddFraction>},
    {"Operator_AddRight(x As BigFraction) As BigPoly", guard<AddFraction>},
    {"Operator_Subtract(x As BigFraction) As BigPoly", guard<SubFraction>},
    {"Operator_SubtractRight(x As BigFraction) As BigPoly", guard<SubFractionRight>},
    {"Operator_Multiply(x As BigFraction) As BigPoly", guard<MulFraction>},
    {"Operator_MultiplyRight(x As BigFraction) As BigPoly", guard<MulFraction>},
    {"Operator_Divide(x As BigFraction) As BigPoly", guard<DivFraction>},
    {"Operator_DivideRight(x As BigFraction) As BigPoly", guard<DivFractionRight>},
    {"Operator_Add(x As Double) As BigPoly", guard<AddFractionDouble>},
    {"Operator_AddRight(x As Double) As BigPoly", guard<AddFractionDouble>},
    {"Operator_Subtract(x As Double) As BigPoly", guard<SubFractionDouble>},
    {"Operator_SubtractRight(x As Double) As BigPoly", guard<SubFractionRightDouble>},
    {"Operator_Multiply(x As Double) As BigPoly", guard<MulFractionDouble>},
    {"Operator_MultiplyRight(x As Double) As BigPoly", guard<MulFractionDouble>},
    {"Operator_Divide(x As Double) As BigPoly", guard<DivFractionDouble>},
    {"Operator_DivideRight(x As Double) As BigPoly", guard<DivFractionRightDouble>},
    {"Operator_Power(y As Integer) As BigPoly", guard<Pow>},
});

// The BigInteger modulus form of kvPolyMod exists only as a global.
const Bindings globals(Table::BigPoly, {
    {"Str(x As BigPoly) As String", guard<Str>},
    {"kvDeg(x As BigPoly) As Integer", guard<Deg>},
    {"kvNorm(x As BigPoly) As BigPoly", guard<Norm>},
    {"kvGetBigPolyCoeff(x As BigPoly, i As Integer) As BigFraction", guard<GetCoeff>},
    {"kvPutBigPolyCoeff(x As BigPoly, theCoeff As BigFraction, i As Integer) As BigPoly", guard<PutCoeff>},
    {"kvPow(x As BigPoly, y As Integer) As BigPoly", guard<Pow>},
    {"kvPolyMod(x As BigPoly, y As BigInteger) As BigPoly", guard<ModuloInteger>},
    {"kvPolyMod(x As BigPoly, y As Double) As BigPoly", guard<ModuloDouble>},
});

} // namespace
} // namespace kv::plugin
