// Euclidean division over Q and modulo q, remainders, the GCD and modular
// powers of polynomials.
#include <algorithm>
#include <climits>

#include "integer/MulDiv.h"
#include "integer/NumberTheory.h"
#include "integer/Scratch.h"
#include "rational/PolyInternal.h"

namespace kv {

using namespace poly;

namespace {

// Drops the top coefficient (which the caller knows to be zero); coefficients
// above the stored degree own nothing.
void dropTop(BigPoly& p) {
    // Releasing the fraction before lowering the degree keeps the rule that coefficient records
    // above the stored degree own nothing.
    ReleaseFraction(p.coeffs[p.degree]);
    --p.degree;
}

void strip(BigPoly& p) { PolyStrip(p); }

void setZero(BigPoly& Q, BigPoly& R) {
    PolySetZero(Q);
    PolySetZero(R);
}

// The steps shared by both forms; mod is null over Q.
void divide(BigPoly& Qout, BigPoly& Rout, const BigPoly& x, const BigPoly& y, const double* mod) {
    // A record with no array is the zero polynomial, so it counts as degree 0.
    const std::int32_t dx = x.coeffs ? x.degree : 0, dy = y.coeffs ? y.degree : 0;
    if (dx < dy) {
        // Rout is filled before Qout is cleared, so the remainder is still read correctly when
        // Qout aliases x.
        PolyCopy(Rout, x);
        PolySetZero(Qout);
        return;
    }
    // For a constant divisor the quotient is x scaled by 1/y0 and the remainder is zero. A zero
    // constant gives Q = R = 0.
    if (dy == 0) {
        const BigFraction& y0 = PolyCoeff(y, 0);
        if (FractionIsZero(y0)) {
            setZero(Qout, Rout);
            return;
        }
        static ScratchFraction c;
        FractionCopy(c, y0);  // y may be Qout
        PolyDivFraction(Qout, x, c);
        PolySetZero(Rout);
        return;
    }
    // The work happens on owned copies, and the outputs are written only at the end, so Qout and
    // Rout may alias x or y.
    Owned<BigPoly> heldR, heldY;
    BigPoly &R = heldR, &Y = heldY;
    PolyNorm(R, x);
    strip(R);
    if (mod) {
        // A top coefficient that vanishes modulo q leaves a divisor of lower
        // degree modulo q.
        PolyModulo(Y, y, *mod);
    } else {
        PolyCopy(Y, y);
    }
    strip(Y);
    // These are kept between calls; inverse is valid only after the InverseModulo below.
    static ScratchInteger M, inverse;
    bool zeroResult = PolyIsZero(Y);
    if (!zeroResult && mod) {
        SetFromDouble(M, *mod);
        // The quotient steps multiply by this inverse rather than dividing. For example, with q =
        // 7 and a top numerator of 3 the inverse is 5, since 3 * 5 = 15 ≡ 1.
        zeroResult = !InverseModulo(inverse, Y.coeffs[Y.degree].num, M);
    }
    if (zeroResult || R.degree < Y.degree) {
        if (zeroResult) PolySetZero(Rout);
        else PolyCopy(Rout, R);
        PolySetZero(Qout);
        return;
    }
    // Every coefficient starts at 0/1, so quotient positions that no step writes stay zero.
    Owned<BigPoly> heldQ(fresh(R.degree - Y.degree));
    BigPoly& Q = heldQ;
    const BigFraction& lead = Y.coeffs[Y.degree];
    static ScratchFraction t, p;
    // Each pass cancels R's top term. For example, over Q with R = 2x^2 + 3x + 1 and Y = x + 1: t
    // = 2, shift = 1, Q[1] = 2, and subtracting 2x(x + 1) leaves x + 1.
    while (!PolyIsZero(R) && R.degree >= Y.degree) {
        const std::int32_t shift = R.degree - Y.degree;
        if (mod) {
            FractionCopy(t, R.coeffs[R.degree]);
            Multiply(t.v.num, t.v.num, inverse);
            ModuloByDouble(t.v.num, t.v.num, *mod);
        } else {
            FractionDiv(t, R.coeffs[R.degree], lead);
        }
        FractionCopy(Q.coeffs[shift], t);
        // This subtracts t * x^shift * Y from coefficients shift..R.degree, top first.
        for (std::int32_t j = R.degree; j >= shift; --j) {
            FractionMul(p, t, Y.coeffs[j - shift]);
            FractionSub(R.coeffs[j], R.coeffs[j], p);
            if (mod) ModuloByDouble(R.coeffs[j].num, R.coeffs[j].num, *mod);
        }
        if (R.degree == 0) {  // a constant divisor modulo q takes everything
            FractionSetInt32(R.coeffs[0], 0);
            break;
        }
        // The subtraction has made the top coefficient zero, modulo q when mod is set. Stripping
        // then removes any further zero terms.
        dropTop(R);
        strip(R);
    }
    strip(Q);
    assign(Qout, Q);
    assign(Rout, R);
}

// True when every numerator is divisible by q, or when the record has no array.
bool reducesToZero(const BigPoly& p, double q) {
    static ScratchInteger r;
    for (std::int32_t i = 0; p.coeffs && i <= p.degree; ++i) {
        ModuloByDouble(r, p.coeffs[i].num, q);
        if (r->size != 0) return false;
    }
    return true;
}

void gcd(BigPoly& r, const BigPoly& a, const BigPoly& b, const double* mod) {
    Owned<BigPoly> heldA, heldB;
    BigPoly &A = heldA, &B = heldB;
    PolyNorm(A, a);
    PolyNorm(B, b);
    const bool za = PolyIsZero(A), zb = PolyIsZero(B);
    if (za && zb) {
        PolySetZero(r);
        return;
    }
    // The GCD's power of x is the smaller of the two counts. A zero operand reports INT32_MAX, so
    // the other operand's count wins.
    const std::int32_t ka = za ? INT32_MAX : divideOutX(A, A);
    const std::int32_t kb = zb ? INT32_MAX : divideOutX(B, B);
    const std::int32_t m = std::min(ka, kb);
    // After the swap A has the higher degree.
    if (A.degree < B.degree) std::swap(A, B);
    Owned<BigPoly> heldQ, heldR;
    BigPoly &Q = heldQ, &R = heldR;
    if (!mod && !PolyIsZero(B)) {
        // Over Q the normalized GCD is that of the primitive parts, which
        // word-sized primes find without Euclid's coefficient growth.
        primitivePart(A, A);
        primitivePart(B, B);
        GcdIntegral(A, A, B);
        PolySetZero(B);
    }
    // A divisor that vanishes modulo q counts as zero there: the GCD is A.
    while (!PolyIsZero(B) && !(mod && reducesToZero(B, *mod))) {
        divide(Q, R, A, B, mod);
        // These two swaps rotate (A, B, R) to (B, R, old A), which reuses the records without
        // copying.
        std::swap(A, B);
        std::swap(B, R);
    }
    primitivePart(A, A);
    // Multiplies by x^m by moving A's coefficients up m places. For example, m = 1 and A = x + 1
    // give x^2 + x.
    Owned<BigPoly> heldG(fresh(A.degree + m));
    BigPoly& G = heldG;
    for (std::int32_t i = 0; i <= A.degree; ++i) std::swap(G.coeffs[i + m], A.coeffs[i]);
    assign(r, G);
}

void powerMod(BigPoly& r, const BigPoly& x, std::int32_t p, const BigPoly& y, const double* mod) {
    if (p < 0) {
        PolySetZero(r);
        return;
    }
    static ScratchPoly base, acc;
    // Each intermediate result is reduced modulo y, and modulo q in the q form, which bounds the
    // degree at every step.
    auto reduce = [&](BigPoly& v) {
        polyRemainder(v, v, y);
        if (mod) PolyModulo(v, v, *mod);
    };
    // When p = 0 or the base is constant, the power is a number computed directly. It is still
    // reduced by y, so a constant y gives 0.
    if (p == 0 || !x.coeffs || x.degree == 0) {
        static ScratchFraction c;
        if (p == 0) {
            FractionSetInt32(c, 1);
        } else if (mod) {
            // Only the residue of n^p matters: powers by squaring modulo q.
            static ScratchInteger n, v;
            ModuloByDouble(n, PolyCoeff(x, 0).num, *mod);
            SetFromInt32(v, 1);
            // This scans all 32 bits; leading zero bits only square 1. For example, p = 5 (binary
            // 101) gives n, n^2, n^5.
            for (std::int32_t k = 31; k >= 0; --k) {
                Multiply(v, v, v);
                ModuloByDouble(v, v, *mod);
                if (p >> k & 1) {
                    Multiply(v, v, n);
                    ModuloByDouble(v, v, *mod);
                }
            }
            FractionSetInteger(c, v);
        } else {
            Power(c.v.num, PolyCoeff(x, 0).num, p);
            SetFromInt32(c.v.den, 1);
        }
        PolySetConstant(acc, c);
        reduce(acc);
        PolyCopy(r, acc);
        return;
    }
    primitivePart(base, x);
    static ScratchFraction one;
    FractionSetInt32(one, 1);
    PolySetConstant(acc, one);
    std::int32_t k = 31;
    while (!(p >> k & 1)) --k;
    for (; k >= 0; --k) {
        PolyMul(acc, acc, acc);
        reduce(acc);
        if (p >> k & 1) {
            PolyMul(acc, acc, base);
            reduce(acc);
        }
    }
    PolyCopy(r, acc);
}

} // namespace

void divEuclid(BigPoly& Q, BigPoly& R, const BigPoly& x, const BigPoly& y) { divide(Q, R, x, y, nullptr); }

void divEuclid(BigPoly& Q, BigPoly& R, const BigPoly& x, const BigPoly& y, double q) { divide(Q, R, x, y, &q); }

void polyRemainder(BigPoly& R, const BigPoly& x, const BigPoly& y) {
    // The quotient lands in a record kept between calls and is discarded.
    static ScratchPoly Q;
    divide(Q, R, x, y, nullptr);
}

std::int32_t divideOutX(BigPoly& r, const BigPoly& p) {
    const std::int32_t d = p.coeffs ? p.degree : 0;
    std::int32_t k = 0;
    while (k < d && FractionIsZero(p.coeffs[k])) ++k;
    // The record is built separately, so r may alias p. For example, p = 2x^2 + 3x^3 gives k = 2
    // and r = 2 + 3x.
    Owned<BigPoly> heldT(fresh(d - k));
    BigPoly& t = heldT;
    for (std::int32_t i = 0; i <= t.degree; ++i) FractionCopy(t.coeffs[i], PolyCoeff(p, i + k));
    assign(r, t);
    return k;
}

void polyGCD(BigPoly& r, const BigPoly& a, const BigPoly& b) { gcd(r, a, b, nullptr); }

void polyGCD(BigPoly& r, const BigPoly& a, const BigPoly& b, double q) { gcd(r, a, b, &q); }

void polyPowerMod(BigPoly& r, const BigPoly& x, std::int32_t p, const BigPoly& y) { powerMod(r, x, p, y, nullptr); }

void polyPowerMod(BigPoly& r, const BigPoly& x, std::int32_t p, const BigPoly& y, double q) {
    powerMod(r, x, p, y, &q);
}

} // namespace kv
