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
Word reciprocal3by2Compute(Word d1, Word d0) {
    Word rem;
    Word v = divWord(~d1, ~Word(0), d1, rem);  // ~d1 < d1 (normalized): no overflow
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

// The divide-and-conquer division and the square root's levels divide by
// the same top two words again and again; one remembered pair saves the
// hardware divide, which costs as much as a short row of products.
Word reciprocal3by2(Word d1, Word d0) {
    thread_local Word lastD1 = 0, lastD0 = 0, lastV = 0;
    if (d1 == lastD1 && d0 == lastD0) return lastV;
    Word v = reciprocal3by2Compute(d1, d0);
    lastD1 = d1;
    lastD0 = d0;
    lastV = v;
    return v;
}

// floor((u2 B^2 + u1 B + u0) / (d1 B + d0)) for (u2, u1) < (d1, d0), with the
// two-word remainder in (r1, r0).
inline Word div3by2(Word& r1, Word& r0, Word u2, Word u1, Word u0, Word d1, Word d0, Word v) {
    u128 q = (u128)v * u2 + ((u128)u2 << 64 | u1);
    Word q1 = (Word)(q >> 64), q0 = (Word)q;
    Word t1 = u1 - q1 * d1;
    u128 r = ((u128)t1 << 64 | u0) - (u128)d0 * q1 - ((u128)d1 << 64 | d0);
    // the first adjustment goes either way about equally often: masks, not a branch
    const Word mask = Word(0) - Word((Word)(r >> 64) >= q0);
    q1 += 1 + mask;
    r += (u128)(d1 & mask) << 64 | (d0 & mask);
    if (__builtin_expect(r >= ((u128)d1 << 64 | d0), 0)) {
        ++q1;
        r -= (u128)d1 << 64 | d0;
    }
    r1 = (Word)(r >> 64);
    r0 = (Word)r;
    return q1;
}

// Long division of np (nn words) by the normalized dp (dn >= 2 words): the
// quotient's low nn-dn words go to qp, the remainder replaces np[0..dn).
// Returns the top quotient word (0 or 1). The division step leaves the
// partial remainder's top two words in registers, so each row's product
// runs over the dn - 2 words below them.
Word sbDivQr(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
    size_t qn = nn - dn;
    Word qh = cmp(np + qn, dp, dn) >= 0;
    if (qh) sub_n(np + qn, np + qn, dp, dn);
    const Word d1 = dp[dn - 1], d0 = dp[dn - 2];
    const Word v = reciprocal3by2(d1, d0);
    const size_t low = dn - 2;
    Word n1 = np[qn + dn - 1];  // the remainder's top word, below d1 or equal
    for (size_t i = qn; i-- > 0;) {
        Word* r = np + i;  // this row: r[0..dn], r[dn] == n1
        Word n0 = r[dn - 1], q;
        if (__builtin_expect(n1 == d1 && n0 == d0, 0)) {
            // the digit is B - 1: (n1, n0, ...) - (B - 1) D = (n1, n0, ...) - D B + D
            q = ~Word(0);
            submul_1(r, dp, dn, q);
            n1 = r[dn - 1];
        } else {
            Word r0;
            q = div3by2(n1, r0, n1, n0, r[dn - 2], d1, d0, v);
            Word cy = low ? submul_1(r, dp, low, q) : 0;
            Word b0 = r0 < cy;
            r0 -= cy;
            Word b1 = n1 < b0;
            n1 -= b0;
            r[dn - 2] = r0;
            if (__builtin_expect(b1, 0)) {
                // one too many: add the divisor back, its carry out cancels the borrow
                n1 += d1 + add_n(r, r, dp, dn - 1);
                --q;
            }
        }
        r[dn] = 0;
        qp[i] = q;
    }
    np[dn - 1] = n1;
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
