// Products, quotients, balanced residues, shifts and powers on the record
// layer; the limb work is done by the dispatching kernels of Limbs.h.
#include "integer/MulDiv.h"

#include <cmath>
#include <cstring>

#include "integer/Limbs.h"
#include "integer/Scratch.h"

namespace kv {

// The zero test is needed because __builtin_clz is undefined for 0; for w = 0x80, clz is 24,
// giving 8.
int WordBitLength(std::uint32_t w) {
    return w ? 32 - __builtin_clz(w) : 0;
}

int IntBitLength(std::int32_t v) {
    // -2^31 has no positive counterpart in 32 bits and reports 0.
    if (v == INT32_MIN) return 0;
    // The earlier return keeps -v from overflowing; for v = -5 the magnitude 5 gives 3.
    return WordBitLength(static_cast<std::uint32_t>(v < 0 ? -v : v));
}

static void SetZero(BigInteger& r) {
    r.size = 0;
    Resize(r);
}

// ---------------------------------------------------------------- products

void Multiply(BigInteger& dest, const BigInteger& a, const BigInteger& b) {
    const std::size_t an = Magnitude(a), bn = Magnitude(b);
    if (an == 0 || bn == 0) {
        SetZero(dest);
        return;
    }
    const bool negative = (a.size < 0) != (b.size < 0);
    const std::size_t n = CheckedLimbCount(an + bn);
    static ScratchArray<Limb> product;
    // When dest is also an input, writing into its limbs would overwrite an operand that mul is
    // still reading. The product therefore goes to static scratch and is copied over by
    // AssignLimbs.
    const bool aliased = &dest == &a || &dest == &b;
    Limb* r = aliased ? product.get(n) : DestinationLimbs(dest, n);
    // A record times itself, or two records sharing the same limbs and length, takes the squaring
    // kernel.
    if (&a == &b || (a.limbs == b.limbs && an == bn)) {
        limbs::sqr(r, a.limbs, an);
    } else if (an >= bn) {
        limbs::mul(r, a.limbs, an, b.limbs, bn);
    } else {
        limbs::mul(r, b.limbs, bn, a.limbs, an);
    }
    if (aliased) {
        AssignLimbs(dest, r, n, negative);
    } else {
        // The limbs already sit in dest, so only the size is set. A product of an and bn limbs can
        // have an + bn - 1 significant limbs, so the top limb may be zero and is dropped.
        SetSizeNormalized(dest, n, negative);
    }
}

void ShiftLeft(BigInteger& dest, const BigInteger& a, std::int32_t n) {
    const std::size_t an = Magnitude(a);
    if (an == 0) {
        SetZero(dest);
        return;
    }
    // k is |n| computed in unsigned arithmetic, so INT32_MIN gives 2^31 without overflow; a
    // negative n shifts left by its magnitude as well.
    const std::uint32_t k = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    if (k == 0) {
        CopyInteger(dest, a);
        return;
    }
    // k splits into whole limbs and bits: k = 70 gives L = 2 and s = 6.
    const std::size_t L = k / 32;
    const unsigned s = k % 32;
    // The extra limb receives the bits pushed out of the top by the s-bit shift.
    const std::size_t total = CheckedLimbCount(an + L + 1);
    const bool negative = a.size < 0;
    // lshift runs from the top down, so moving limbs upward in place is safe.
    Limb* r;
    const Limb* src;
    if (&dest == &a) {
        r = GrowKeep(dest, total);
        src = r;
    } else {
        r = DestinationLimbs(dest, total);
        src = a.limbs;
    }
    if (s) {
        // lshift returns the bits shifted out of the top limb, which become the new top limb at an
        // + L.
        r[an + L] = limbs::lshift(r + L, src, an, s);
    } else {
        // memmove, because in place the source and destination ranges overlap.
        std::memmove(r + L, src, an * sizeof(Limb));
        r[an + L] = 0;
    }
    // The low L limbs are cleared only after the move, since in place they still hold source limbs
    // that the move reads.
    std::memset(r, 0, L * sizeof(Limb));
    SetSizeNormalized(dest, total, negative);
}

void ShiftRight(BigInteger& dest, const BigInteger& a, std::int32_t n) {
    const std::size_t an = Magnitude(a);
    const std::uint32_t k = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    // When the shift covers every limb, the result is zero; for example an = 2 and k = 64.
    if (an == 0 || k / 32 >= an) {
        SetZero(dest);
        return;
    }
    if (k == 0) {
        CopyInteger(dest, a);
        return;
    }
    const std::size_t L = k / 32;
    const unsigned s = k % 32;
    const std::size_t m = an - L;
    const bool negative = a.size < 0;
    // rshift runs from the bottom up, so moving limbs downward in place is safe.
    Limb* r = &dest == &a ? dest.limbs : DestinationLimbs(dest, m);
    const Limb* src = (&dest == &a ? dest.limbs : a.limbs) + L;
    if (s) {
        limbs::rshift(r, src, m, s);
    } else {
        std::memmove(r, src, m * sizeof(Limb));
    }
    // The magnitude is shifted and the sign kept, so -5 shifted by 1 gives -2 (rounding toward
    // zero). The top limb may now be zero, which normalization drops.
    SetSizeNormalized(dest, m, negative);
}

int NormalizeLeft(BigInteger& dest, const BigInteger& a) {
    const std::size_t an = Magnitude(a);
    int count = 0;
    std::size_t i = an;
    // Zero top limbs each add 32; then the clz of the first nonzero limb is added. A top limb of
    // 0x00012345 adds 15, which moves its highest bit to bit 31.
    while (i > 0 && a.limbs[i - 1] == 0) {
        count += 32;
        --i;
    }
    if (i > 0) count += __builtin_clz(a.limbs[i - 1]);
    ShiftLeft(dest, a, count);
    return count;
}

Limb EstimateQuotientDigit(Limb r2, Limb r1, Limb r0, Limb d1, Limb d0) {
    const double two32 = 4294967296.0;
    const double num = (static_cast<double>(r2) * two32 + static_cast<double>(r1)) * two32 + static_cast<double>(r0);
    const double den = static_cast<double>(d1) * two32 + static_cast<double>(d0);
    const double q = num / den + 0.01;
    // Written as !(q < two32) so that a NaN or infinite quotient, as from d1 = d0 = 0, also yields
    // the cap of 0xFFFFFFFF.
    if (!(q < two32)) return 0xFFFFFFFFu;
    return static_cast<Limb>(q);
}

// ---------------------------------------------------------------- division

namespace {
// Quotient and remainder magnitudes of the last DivideMagnitudes call.
struct Quotient {
    // q and r point into the static scratch arrays of DivideMagnitudes, so they must be copied out
    // before that function runs again.
    Limb* q;
    std::size_t qn;
    Limb* r;
    std::size_t rn;
};
}  // namespace

// |a| / |b| for |b| >= 1 limb and |a| >= |b| limbs, into scratch arrays that
// stay valid until the next call.
static Quotient DivideMagnitudes(const BigInteger& a, std::size_t an, const BigInteger& b, std::size_t bn) {
    static ScratchArray<Limb> qs, rs;
    // The quotient has up to an - bn + 1 limbs (an = 5, bn = 2 gives 4), and the remainder has bn
    // limbs.
    const std::size_t qn = an - bn + 1;
    Limb* q = qs.get(qn);
    Limb* r = rs.get(bn);
    limbs::divrem(q, r, a.limbs, an, b.limbs, bn);
    return {q, qn, r, bn};
}

bool Divide(BigInteger& dest, const BigInteger& a, const BigInteger& b) {
    const std::size_t an = UsedSize(a), bn = UsedSize(b);
    if (bn == 0) return false;
    if (an == 0 || an < bn) {
        SetZero(dest);
        return true;
    }
    if (bn == 1) {
        // The sign of b is read before the call, since dest may be b. DivideBySmall sees only the
        // unsigned limb, so the quotient is negated afterwards.
        const bool bNeg = b.size < 0;
        DivideBySmall(dest, a, b.limbs[0]);
        if (bNeg) dest.size = -dest.size;
        return true;
    }
    const bool negative = (a.size < 0) != (b.size < 0);
    static ScratchArray<Limb> qs;
    const std::size_t qn = an - bn + 1;
    Limb* q = qs.get(qn);
    limbs::div_q(q, a.limbs, an, b.limbs, bn);
    AssignLimbs(dest, q, qn, negative);
    return true;
}

bool DivRem(BigInteger& q, BigInteger& r, const BigInteger& a, const BigInteger& b) {
    const std::size_t an = UsedSize(a), bn = UsedSize(b);
    if (bn == 0) return false;
    if (an < bn) {  // includes a = 0
        // r is set from a before q is cleared, so a q that aliases a is still read intact.
        CopyInteger(r, a);
        Normalize(r);
        SetZero(q);
        return true;
    }
    const bool aNeg = a.size < 0;
    const bool negative = aNeg != (b.size < 0);
    const Quotient d = DivideMagnitudes(a, an, b, bn);
    AssignLimbs(q, d.q, d.qn, negative);
    // Truncated division gives the remainder the sign of a: -7 by 2 has magnitudes 3 rem 1, so q =
    // -3 and r = -1.
    AssignLimbs(r, d.r, d.rn, aNeg);
    return true;
}

// Balanced residue of a modulo the positive magnitude at m (mn limbs), given
// rm = |a| mod M: with a >= 0 it is rm when 2rm <= M, else rm - M; with a < 0
// it is -rm when 2rm < M, else M - rm. Either way the result lies in
// [-floor((M-1)/2), floor(M/2)].
static void Balance(BigInteger& dest, const Limb* rm, std::size_t rn, bool aNeg,
                    const Limb* m, std::size_t mn) {
    rn = limbs::normalizedSize(rm, rn);
    if (rn == 0) {
        SetZero(dest);
        return;
    }
    static ScratchArray<Limb> twice, diff;
    Limb* t = twice.get(mn + 1);
    std::memset(t, 0, (mn + 1) * sizeof(Limb));
    // t holds 2rm in mn + 1 zeroed limbs, and the shifted-out bit lands at t[rn]. Since rn <= mn,
    // a nonzero t[mn] means 2rm exceeds M.
    t[rn] = limbs::lshift(t, rm, rn, 1);
    int c = t[mn] ? 1 : limbs::cmp(t, m, mn);  // sign of 2rm - M
    // With M = 5 and rm = 3, c = 1. For a >= 0 this gives -(5 - 3) = -2; for a < 0 it gives +2.
    // For a tie such as M = 4, rm = 2, both signs give +2.
    const bool keep = aNeg ? c < 0 : c <= 0;
    if (keep) {
        AssignLimbs(dest, rm, rn, aNeg);
        return;
    }
    Limb* dlimbs = diff.get(mn);
    limbs::sub(dlimbs, m, mn, rm, rn);
    AssignLimbs(dest, dlimbs, mn, !aNeg);
}

static void ModuloMagnitude(BigInteger& dest, const BigInteger& a, const Limb* m, std::size_t mn) {
    const std::size_t an = UsedSize(a);
    const bool aNeg = a.size < 0;
    if (an < mn) {
        static ScratchArray<Limb> copy;
        Limb* c = copy.get(an);
        // |a| < M, so |a| is its own residue. It is copied first because dest may be a, and
        // Balance writes dest while reading rm.
        std::memcpy(c, a.limbs, an * sizeof(Limb));
        Balance(dest, c, an, aNeg, m, mn);
        return;
    }
    static ScratchArray<Limb> rem;
    Limb* r = rem.get(mn);
    if (mn == 1) {
        static ScratchArray<Limb> quot;
        // The single-limb path takes the remainder from the return value of divrem_1; the quotient
        // is discarded into scratch.
        r[0] = limbs::divrem_1(quot.get(an), a.limbs, an, m[0]);
    } else {
        static ScratchArray<Limb> quot;
        limbs::divrem(quot.get(an - mn + 1), r, a.limbs, an, m, mn);
    }
    Balance(dest, r, mn, aNeg, m, mn);
}

void Modulo(BigInteger& dest, const BigInteger& a, const BigInteger& m) {
    const std::size_t mn = UsedSize(m);
    // A zero modulus returns with dest unchanged.
    if (mn == 0) return;
    if (a.size == 0) {
        SetZero(dest);
        return;
    }
    // The modulus may be the destination: keep its limbs apart first.
    static ScratchArray<Limb> mod;
    Limb* mc = mod.get(mn);
    std::memcpy(mc, m.limbs, mn * sizeof(Limb));
    ModuloMagnitude(dest, a, mc, mn);
}

void ModuloByDouble(BigInteger& dest, const BigInteger& a, double x) {
    // !(x > 0) also catches NaN, so a NaN, zero or negative x gives zero.
    if (!(x > 0) || a.size == 0) {
        SetZero(dest);
        return;
    }
    static ScratchInteger M;
    SetFromDouble(M, x);
    // A modulus that converts to zero also gives zero, so no division by zero is attempted.
    if (M->size == 0) {
        SetZero(dest);
        return;
    }
    ModuloMagnitude(dest, a, M->limbs, Magnitude(M));
}

// ---------------------------------------------------------------- powers

bool Power(BigInteger& dest, const BigInteger& base, std::int32_t n) {
    const bool baseIsOne = base.size == 1 && base.limbs[0] == 1;
    // The order of these tests sets the edge cases: 0^1 copies the zero; 1^-3 is 1; x^-k is 0 and
    // fails only for base 0; 0^0 gives 1 but returns false.
    if (n == 1) {
        CopyInteger(dest, base);
        return true;
    }
    if (baseIsOne) {
        SetFromInt32(dest, 1);
        return true;
    }
    if (n < 0) {
        SetZero(dest);
        return base.size != 0;
    }
    if (n == 0) {
        SetFromInt32(dest, 1);
        return base.size != 0;
    }
    const std::size_t bn = Magnitude(base);
    if (bn == 0) {
        SetZero(dest);
        return true;
    }
    // Left-to-right binary powering on limb arrays: |base|^n has at most
    // n * bitlength(|base|) bits.
    const std::uint64_t bits = static_cast<std::uint64_t>(n) *
        (32 * (bn - 1) + static_cast<std::uint64_t>(WordBitLength(base.limbs[bn - 1])));
    // Limbs for the bit bound plus a spare: a 2-bit base with n = 5 needs 10 bits, so cap is 2.
    const std::size_t cap = CheckedLimbCount(bits / 32 + 2);
    static ScratchArray<Limb> bufA, bufB, baseCopy;
    Limb* p = bufA.get(cap);
    Limb* t = bufB.get(cap);
    Limb* b = baseCopy.get(bn);
    std::memcpy(b, base.limbs, bn * sizeof(Limb));
    const bool negative = base.size < 0 && (n & 1);
    std::uint32_t word = static_cast<std::uint32_t>(n);
    const int k = WordBitLength(word);
    // The leading 1 of n moves to bit 31 and is consumed by the copy into p. For n = 5 (101b), the
    // loop squares twice and multiplies once on the last bit, giving b^2 and then b^5.
    word <<= 32 - k;
    // The top bit gives p = base directly.
    std::memcpy(p, b, bn * sizeof(Limb));
    std::size_t pn = bn;
    word <<= 1;
    for (int i = 1; i < k; ++i) {
        limbs::sqr(t, p, pn);
        // The square of pn limbs fits in 2pn limbs, and its top limb may be zero.
        pn = limbs::normalizedSize(t, 2 * pn);
        std::swap(p, t);
        if (word & 0x80000000u) {
            if (pn >= bn) {
                limbs::mul(t, p, pn, b, bn);
            } else {
                limbs::mul(t, b, bn, p, pn);
            }
            pn = limbs::normalizedSize(t, pn + bn);
            std::swap(p, t);
        }
        word <<= 1;
    }
    AssignLimbs(dest, p, pn, negative);
    return true;
}

bool PowerBigExponent(BigInteger& dest, const BigInteger& base, const BigInteger& e) {
    std::int64_t v = 0;
    if (e.size == 1 || e.size == -1) {
        // A one-limb exponent of up to 2^32 - 1 can exceed INT32_MAX and is refused below. An
        // exponent of more limbs returns false without touching dest, and a zero exponent becomes
        // Power with n = 0.
        v = e.size < 0 ? -static_cast<std::int64_t>(e.limbs[0]) : e.limbs[0];
    } else if (e.size != 0) {
        return false;
    }
    if (v < INT32_MIN || v > INT32_MAX) return false;
    return Power(dest, base, static_cast<std::int32_t>(v));
}

} // namespace kv
