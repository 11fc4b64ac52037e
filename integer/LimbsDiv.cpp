// Division on 64-bit words: schoolbook for short divisors, recursive
// (divide-and-conquer) division in the middle range, and the choice among
// them and the Newton reciprocal (LimbsDivNewton.cpp) for long divisors.
// Every method ends with exact correction steps, so the quotient and
// remainder are those of long division whatever the estimates.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

#include <cstring>

namespace kv::limbs::w64 {

namespace {

using u128 = unsigned __int128;

// Reciprocal for dividing three words by the normalized two-word (d1, d0):
// floor((B^3 - 1) / (d1 B + d0)) - B, after Moller and Granlund, "Improved
// division by invariant integers" (2011). Products replace the hardware
// divide, which takes several times longer here.
Word reciprocal3by2(Word d1, Word d0) {
#if defined(__x86_64__) && defined(__GNUC__)
    // ~d1 < d1 (normalized), so the hardware divide cannot overflow; the
    // compiler would call a general 128-bit division routine instead
    Word v, rem;
    __asm__("divq %[d]" : "=a"(v), "=d"(rem) : "a"(~Word(0)), "d"(~d1), [d] "rm"(d1) : "cc");
    (void)rem;
#else
    Word v = (Word)(((u128)~d1 << 64 | ~Word(0)) / d1);
#endif
    Word p = d1 * v + d0;
    if (p < d0) {
        --v;
        if (p >= d1) {
            --v;
            p -= d1;
        }
        p -= d1;
    }
    u128 t = (u128)v * d0;
    Word t1 = (Word)(t >> 64), t0 = (Word)t;
    p += t1;
    if (p < t1) {
        --v;
        if (p > d1 || (p == d1 && t0 >= d0)) --v;
    }
    return v;
}

// floor((u2 B^2 + u1 B + u0) / (d1 B + d0)) for (u2, u1) < (d1, d0).
inline Word div3by2(Word u2, Word u1, Word u0, Word d1, Word d0, Word v) {
    u128 q = (u128)v * u2 + ((u128)u2 << 64 | u1);
    Word q1 = (Word)(q >> 64), q0 = (Word)q;
    Word r1 = u1 - q1 * d1;
    u128 r = ((u128)r1 << 64 | u0) - (u128)d0 * q1 - ((u128)d1 << 64 | d0);
    // the first adjustment goes either way about equally often: masks, not a branch
    const Word mask = Word(0) - Word((Word)(r >> 64) >= q0);
    q1 += 1 + mask;
    r += (u128)(d1 & mask) << 64 | (d0 & mask);
    if (__builtin_expect(r >= ((u128)d1 << 64 | d0), 0)) ++q1;
    return q1;
}

// Long division of np (nn words) by the normalized dp (dn >= 2 words): the
// quotient's low nn-dn words go to qp, the remainder replaces np[0..dn).
// Returns the top quotient word (0 or 1).
Word sbDivQr(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
    size_t qn = nn - dn;
    Word qh = cmp(np + qn, dp, dn) >= 0;
    if (qh) sub_n(np + qn, np + qn, dp, dn);
    const Word d1 = dp[dn - 1], d0 = dp[dn - 2];
    const Word v = reciprocal3by2(d1, d0);
    for (size_t i = qn; i-- > 0;) {
        // the top three words over the top two give the digit or one more
        Word n2 = np[i + dn], n1 = np[i + dn - 1], n0 = np[i + dn - 2];
        Word q = n2 == d1 && n1 == d0 ? ~Word(0) : div3by2(n2, n1, n0, d1, d0, v);
        Word borrow = submul_1(np + i, dp, dn, q);
        if (np[i + dn] < borrow) {
            --q;
            add_n(np + i, np + i, dp, dn);
        }
        np[i + dn] = 0;
        qp[i] = q;
    }
    return qh;
}

Word dcDivQrN(Word* qp, Word* np, const Word* dp, size_t n, Word* tp);

// Quotient of k <= dn words: np[0..dn+k) by dp, top dn words of np below dp.
void divBlock(Word* qp, Word* np, const Word* dp, size_t dn, size_t k, Word* tp) {
    if (k == dn) {
        dcDivQrN(qp, np, dp, dn, tp);
        return;
    }
    if (k < kDivDcThreshold) {
        sbDivQr(qp, np, dn + k, dp, dn);
        return;
    }
    // estimate from the top 2k words over the top k divisor words, then
    // take off the product with the rest of the divisor
    Word qh = dcDivQrN(qp, np + dn - k, dp + dn - k, k, tp);
    size_t ln = dn - k;
    if (k >= ln) mul(tp, qp, k, dp, ln);
    else mul(tp, dp, ln, qp, k);
    Word cy = sub_n(np, np, tp, dn);
    if (qh) cy += sub_n(np + k, np + k, dp, ln);
    while (cy) {
        qh -= sub_1(qp, qp, k, 1);
        cy -= add_n(np, np, dp, dn);
    }
}

// 2n words by n, in place; returns the top quotient word.
Word dcDivQrN(Word* qp, Word* np, const Word* dp, size_t n, Word* tp) {
    if (n < kDivDcThreshold) return sbDivQr(qp, np, 2 * n, dp, n);
    size_t lo = n / 2, hi = n - lo;
    Word qh = dcDivQrN(qp + lo, np + 2 * lo, dp + lo, hi, tp);
    mul(tp, qp + lo, hi, dp, lo);
    Word cy = sub_n(np + lo, np + lo, tp, n);
    if (qh) cy += sub_n(np + n, np + n, dp, lo);
    while (cy) {
        qh -= sub_1(qp + lo, qp + lo, hi, 1);
        cy -= add_n(np + lo, np + lo, dp, n);
    }
    Word ql = dcDivQrN(qp, np + hi, dp + hi, lo, tp);
    mul(tp, dp, hi, qp, lo);
    cy = sub_n(np, np, tp, n);
    if (ql) cy += sub_n(np + lo, np + lo, dp, hi);
    while (cy) {
        ql -= sub_1(qp, qp, lo, 1);
        cy -= add_n(np, np, dp, n);
    }
    return qh;
}

} // namespace

Word divqr_dc(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
    size_t qn = nn - dn;
    Word qh = cmp(np + qn, dp, dn) >= 0;
    if (qh) sub_n(np + qn, np + qn, dp, dn);
    if (qn == 0) return qh;
    Workspace tp(dn);
    size_t k = qn % dn ? qn % dn : dn;
    for (size_t i = qn; i > 0; k = dn) {
        i -= k;
        divBlock(qp + i, np + i, dp, dn, k, tp.get());
    }
    return qh;
}

namespace {

using Method = Word (*)(Word*, Word*, size_t, const Word*, size_t);

// Normalizes, runs the method on a copy of a, and shifts the remainder back.
void divideWith(Method method, Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn) {
    if (dn == 1) {
        r[0] = divrem_1(q, a, an, d[0]);
        return;
    }
    unsigned s = __builtin_clzll(d[dn - 1]);
    Workspace w((an + 1) + dn);
    Word* np = w.get();
    Word* dp = np + (an + 1);
    if (s) {
        np[an] = lshift(np, a, an, s);
        lshift(dp, d, dn, s);
    } else {
        copyBytes(np, a, an * sizeof(Word));
        np[an] = 0;
        copyBytes(dp, d, dn * sizeof(Word));
    }
    // the extra top word is below the divisor's top word, so the top
    // quotient word of an+1 by dn words is zero; without it the division
    // is one word shorter
    if (np[an]) method(q, np, an + 1, dp, dn);
    else q[an - dn] = method(q, np, an, dp, dn);
    if (s) rshift(r, np, dn, s);
    else copyBytes(r, np, dn * sizeof(Word));
}

Word sbMethod(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) { return sbDivQr(qp, np, nn, dp, dn); }

} // namespace

void divrem_schoolbook(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn) {
    divideWith(sbMethod, q, r, a, an, d, dn);
}

void divrem_dc(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn) {
    divideWith(divqr_dc, q, r, a, an, d, dn);
}

void divrem_newton(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn) {
    divideWith(divqr_newton, q, r, a, an, d, dn);
}

void divrem(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn) {
    if (dn < kDivDcThreshold || an - dn < kDivDcThreshold) divrem_schoolbook(q, r, a, an, d, dn);
    else if (dn < kDivNewtonThreshold) divrem_dc(q, r, a, an, d, dn);
    else divrem_newton(q, r, a, an, d, dn);
}

} // namespace kv::limbs::w64
