// BigPoly: Euclidean division, remainders, GCDs and modular powers. Division
// by the zero polynomial gives zero results; a Double modulus that is NaN or
// infinite raises kvBadInputException and gives the first operand.
#include "integer/MulDiv.h"
#include "plugin/Binding.h"
#include "rational/Poly.h"

namespace kv::plugin {
namespace {

BigPoly& poly(void* object) { return rec<BigPoly>(object); }

template <class F> void* makePoly(F&& compute) { return make<BigPoly>(compute); }

void* Divide(void* self, void* x) {
    if (!self) return nullptr;
    if (!x) return self;
    return makePoly([&](BigPoly& q) {
        BigPoly r{};
        divEuclid(q, r, poly(self), poly(x));
        ReleasePoly(r);
    });
}

// Nil first operand: nil; nil second: the first.
void* Gcd(void* x, void* y) {
    if (!x || !y) return x;
    return makePoly([&](BigPoly& r) { polyGCD(r, poly(x), poly(y)); });
}

void* GcdMod(void* x, void* y, double q) {
    if (!x || !y || notFinite(q)) return x;
    return makePoly([&](BigPoly& r) { polyGCD(r, poly(x), poly(y), q); });
}

// The remainder goes into r's record, the quotient is returned.
void* DivEuclid(void* r, void* x, void* y) {
    if (!r) return nilObject();
    if (!x || !y) return r;
    return makePoly([&](BigPoly& q) { divEuclid(q, poly(r), poly(x), poly(y)); });
}

void* DivEuclidMod(void* r, void* x, void* y, double m) {
    if (!r) return nilObject();
    if (!x || !y || notFinite(m)) return r;
    return makePoly([&](BigPoly& q) { divEuclid(q, poly(r), poly(x), poly(y), m); });
}

void* PolyMod(void* x, void* y) {
    if (!x || !y) return x;
    return makePoly([&](BigPoly& r) { polyRemainder(r, poly(x), poly(y)); });
}

// The rational remainder with its numerators reduced modulo q, stripped.
void* PolyModMod(void* x, void* y, double q) {
    if (!x || !y || notFinite(q)) return x;
    return makePoly([&](BigPoly& r) {
        polyRemainder(r, poly(x), poly(y));
        PolyModulo(r, r, q);
        PolyStrip(r);
    });
}

// Over Q a constant n/d is raised as n^p before the remainder is taken;
// beyond 2^31 bits that is refused with kvBadEntryNumberException.
bool powerTooLarge(const BigPoly& x, std::int32_t p) {
    if (x.degree != 0 || p <= 1) return false;
    const BigInteger& n = PolyCoeff(x, 0).num;
    const std::uint64_t limbs = n.size < 0 ? -static_cast<std::int64_t>(n.size) : n.size;
    if (limbs == 0 || (limbs == 1 && n.limbs[0] == 1)) return false;
    const std::uint64_t bits = 32 * (limbs - 1) + WordBitLength(n.limbs[limbs - 1]);
    return bits * static_cast<std::uint64_t>(p) > (std::uint64_t{1} << 31);
}

void* PowerMod(void* x, std::int32_t p, void* y) {
    if (!x || !y) return x;
    if (powerTooLarge(poly(x), p)) return fail(Cls::BadEntryNumber);
    return makePoly([&](BigPoly& r) { polyPowerMod(r, poly(x), p, poly(y)); });
}

void* PowerModMod(void* x, std::int32_t p, void* y, double q) {
    if (!x || !y || notFinite(q)) return x;
    return makePoly([&](BigPoly& r) { polyPowerMod(r, poly(x), p, poly(y), q); });
}

const Bindings methods(Cls::BigPoly, {
    {"Operator_Divide(x As BigPoly) As BigPoly", guard<Divide>},
    {"GCD(x As BigPoly) As BigPoly", guard<Gcd>},
    {"GCD(x As BigPoly, q As Double) As BigPoly", guard<GcdMod>},
});

const Bindings globals(Table::BigPoly, {
    {"kvGCD(x As BigPoly, y As BigPoly) As BigPoly", guard<Gcd>},
    {"kvGCD(x As BigPoly, y As BigPoly, q As Double) As BigPoly", guard<GcdMod>},
    {"kvDivEuclid(r As BigPoly, x As BigPoly, y As BigPoly) As BigPoly", guard<DivEuclid>},
    {"kvDivEuclid(r As BigPoly, x As BigPoly, y As BigPoly, q As Double) As BigPoly", guard<DivEuclidMod>},
    {"kvPolyMod(x As BigPoly, y As BigPoly) As BigPoly", guard<PolyMod>},
    {"kvPolyMod(x As BigPoly, y As BigPoly, q As Double) As BigPoly", guard<PolyModMod>},
    {"kvPolyPowerMod(x As BigPoly, p As Integer, y As BigPoly) As BigPoly", guard<PowerMod>},
    {"kvPolyPowerMod(x As BigPoly, p As Integer, y As BigPoly, q As Double) As BigPoly", guard<PowerModMod>},
});

} // namespace
} // namespace kv::plugin
