// Division on 64-bit words: schoolbook for short divisors, recursive
// (divide-and-conquer) division in the middle range, and a Newton reciprocal
// for long divisors. Every method ends with exact correction steps, so the
// quotient and remainder are those of long division whatever the estimates.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

#include <cstring>

namespace kv::limbs::w64 {

namespace {

using u128 = unsigned __int128;

// (hi:lo) / d for hi < d.
inline Word div128(Word hi, Word lo, Word d, Word* rem) {
#if defined(__x86_64__) && defined(__GNUC__)
    Word q, r;
    __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
    *rem = r;
    return q;
#else
    u128 n = ((u128)hi << 64) | lo;
    *rem = (Word)(n % d);
    return (Word)(n / d);
#endif
}

// Long division of np (nn words) by the normalized dp (dn >= 2 words): the
// quotient's low nn-dn words go to qp, the remainder replaces np[0..dn).
// Returns the top quotient word (0 or 1).
Word sbDivQr(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
    size_t qn = nn - dn;
    Word qh = cmp(np + qn, dp, dn) >= 0;
    if (qh) sub_n(np + qn, np + qn, dp, dn);
    const Word d1 = dp[dn - 1], d0 = dp[dn - 2];
    for (size_t i = qn; i-- > 0;) {
        Word n2 = np[i + dn], n1 = np[i + dn - 1], n0 = np[i + dn - 2];
        Word q;
        u128 rhat;
        if (n2 >= d1) {
            q = ~Word(0);
            rhat = (((u128)n2 << 64) | n1) - (u128)q * d1;
        } else {
            Word r;
            q = div128(n2, n1, d1, &r);
            rhat = r;
        }
        while ((rhat >> 64) == 0 && (u128)q * d0 > ((rhat << 64) | n0)) {
            --q;
            rhat += d1;
        }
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

// nn words by the normalized dn words, in place; returns the top quotient word.
Word dcDivQr(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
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

// v (n+1 words) close to B^(2n)/d for the normalized d of n words: within a
// few units, which the correction steps of the division absorb.
void invert(Word* v, const Word* d, size_t n) {
    if (n < 2 * kDivDcThreshold) {
        Workspace w(2 * n);
        Word* np = w.get();
        for (size_t i = 0; i < 2 * n; ++i) np[i] = ~Word(0);
        v[n] = dcDivQr(v, np, 2 * n, d, n);
        return;
    }
    // one guard word: from exactly half the precision the step would square
    // the error of the half-size reciprocal, and errors would grow per level
    size_t h = n / 2 + 1;
    Workspace w((h + 1) + (n + h + 1) + (2 * n + 4));
    Word* vh = w.get();
    Word* p = vh + (h + 1);
    Word* c = p + (n + h + 1);
    invert(vh, d + n - h, h);
    // e = B^(n+h) - d*vh, small: its size is about n words
    mul(p, d, n, vh, h + 1);
    bool negative = p[n + h] != 0;
    if (negative) {
        p[n + h] -= 1;
    } else {
        for (size_t i = 0; i < n + h; ++i) p[i] = ~p[i];
        add_1(p, p, n + h, 1);
    }
    size_t en = normalizedSize(p, n + h + 1);
    // v = vh B^(n-h) + vh*e / B^(2h); the lowest h-1 words of e cannot reach the result
    fillBytes(v, 0, (n - h) * sizeof(Word));
    copyBytes(v + n - h, vh, (h + 1) * sizeof(Word));
    if (en <= h - 1) return;
    const Word* et = p + (h - 1);
    size_t etn = en - (h - 1);
    if (etn <= h + 1) mul(c, vh, h + 1, et, etn);
    else mul(c, et, etn, vh, h + 1);
    size_t cn = normalizedSize(c, etn + h + 1);
    if (cn <= h + 1) return;
    const Word* corr = c + h + 1;
    size_t corrn = cn - (h + 1);
    if (corrn > n + 1) corrn = n + 1;
    if (negative) sub(v, v, n + 1, corr, corrn);
    else add(v, v, n + 1, corr, corrn);
}

// np[0..2n) by dp (n words, normalized) with its reciprocal v; the top n words
// of np are below dp. Quotient n words, remainder in np[0..n).
void newtonBlock(Word* qp, Word* np, const Word* dp, size_t n, const Word* v, Word* tp) {
    mul(tp, v, n + 1, np + n, n);
    Word* qhat = tp + n;  // words n .. 2n of the product
    if (qhat[n]) {
        for (size_t i = 0; i < n; ++i) qp[i] = ~Word(0);
    } else {
        copyBytes(qp, qhat, n * sizeof(Word));
    }
    size_t M = ntt_size(n + 2);
    if (n >= kNttThreshold && M < 2 * n) {
        // N - q d is small (a few d), so its value modulo B^M - 1 for M > n + 1
        // words determines it: half the transform length of the full product
        mul_ntt_wrap(tp, qp, n, dp, n, M);
        Word c = add(np, np, M, np + M, 2 * n - M);
        while (c) c = add_1(np, np, M, c);
        fillBytes(np + M, 0, (2 * n - M) * sizeof(Word));
        if (sub_n(np, np, tp, M)) sub_1(np, np, M, 1);
        // a set top bit is a negative remainder r = x + 1 - B^M
        const Word sign = Word(1) << 63;
        if (np[M - 1] & sign) add_1(np, np, M, 1);
        while (np[M - 1] & sign) {
            sub_1(qp, qp, n, 1);
            add(np, np, M, dp, n);
        }
        while (normalizedSize(np + n, M - n) != 0 || cmp(np, dp, n) >= 0) {
            add_1(qp, qp, n, 1);
            sub(np, np, M, dp, n);
        }
        return;
    }
    mul(tp, qp, n, dp, n);
    Word cy = sub_n(np, np, tp, 2 * n);
    while (cy) {
        sub_1(qp, qp, n, 1);
        Word c = add_n(np, np, dp, n);
        if (add_1(np + n, np + n, n, c)) cy = 0;
    }
    while (normalizedSize(np + n, n) != 0 || cmp(np, dp, n) >= 0) {
        add_1(qp, qp, n, 1);
        Word b = sub_n(np, np, dp, n);
        sub_1(np + n, np + n, n, b);
    }
}

// The quotient words of np[0..qn+dn) by dp, a block of dn words at a time
// with the reciprocal v; the top dn words of np are below dp.
void blocksWithReciprocal(Word* qp, Word* np, size_t qn, const Word* dp, size_t dn, const Word* v) {
    Workspace w((2 * dn + 1) + 2 * dn + dn);
    Word* tp = w.get();
    Word* pad = tp + (2 * dn + 1);
    Word* qpad = pad + 2 * dn;
    size_t k = qn % dn ? qn % dn : dn;
    size_t i = qn - k;
    if (k < dn) {
        // the first, partial block as a full one with zero words on top
        fillBytes(pad, 0, 2 * dn * sizeof(Word));
        copyBytes(pad, np + i, (dn + k) * sizeof(Word));
        newtonBlock(qpad, pad, dp, dn, v, tp);
        copyBytes(qp + i, qpad, k * sizeof(Word));
        copyBytes(np + i, pad, dn * sizeof(Word));
        fillBytes(np + i + dn, 0, k * sizeof(Word));
    } else {
        newtonBlock(qp + i, np + i, dp, dn, v, tp);
    }
    while (i > 0) {
        i -= dn;
        newtonBlock(qp + i, np + i, dp, dn, v, tp);
    }
}

Word newtonDivQr(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn, bool always = false);

// Quotient of fewer words than the divisor: divide the top words only, then
// correct with the whole divisor.
void newtonShortQuotient(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
    size_t qn = nn - dn;
    size_t t = qn + 2;
    // padded top: 2t words, the top t - qn of them zero
    Workspace w(2 * t + t + (nn + 1));
    Word* top = w.get();
    Word* q = top + 2 * t;
    Word* prod = q + t;
    fillBytes(top, 0, 2 * t * sizeof(Word));
    copyBytes(top, np + nn - (qn + t), (qn + t) * sizeof(Word));
    newtonDivQr(q, top, 2 * t, dp + dn - t, t);
    // q has t words; anything at or above B^qn is an over-estimate
    if (normalizedSize(q + qn, t - qn) != 0)
        for (size_t i = 0; i < qn; ++i) q[i] = ~Word(0);
    copyBytes(qp, q, qn * sizeof(Word));
    size_t qs = normalizedSize(qp, qn);
    Word cy = 0;
    if (qs) {
        mul(prod, dp, dn, qp, qs);
        fillBytes(prod + dn + qs, 0, (nn - dn - qs) * sizeof(Word));
        cy = sub_n(np, np, prod, nn);
    }
    while (cy) {
        sub_1(qp, qp, qn, 1);
        Word c = add_n(np, np, dp, dn);
        if (add_1(np + dn, np + dn, nn - dn, c)) cy = 0;
    }
    while (normalizedSize(np + dn, nn - dn) != 0 || cmp(np, dp, dn) >= 0) {
        add_1(qp, qp, qn, 1);
        Word b = sub_n(np, np, dp, dn);
        sub_1(np + dn, np + dn, nn - dn, b);
    }
}

Word newtonDivQr(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn, bool always) {
    if (!always && dn < kDivNewtonThreshold) return dcDivQr(qp, np, nn, dp, dn);
    size_t qn = nn - dn;
    Word qh = cmp(np + qn, dp, dn) >= 0;
    if (qh) sub_n(np + qn, np + qn, dp, dn);
    if (qn == 0) return qh;
    if (qn < dn) {
        if (qn + 2 < dn) {
            newtonShortQuotient(qp, np, nn, dp, dn);
            return qh;
        }
    }
    Workspace w(dn + 1);
    invert(w.get(), dp, dn);
    blocksWithReciprocal(qp, np, qn, dp, dn, w.get());
    return qh;
}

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
Word newtonMethod(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
    return newtonDivQr(qp, np, nn, dp, dn, dn >= 4);
}

} // namespace

void divrem_schoolbook(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn) {
    divideWith(sbMethod, q, r, a, an, d, dn);
}

void divrem_dc(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn) {
    divideWith(dcDivQr, q, r, a, an, d, dn);
}

void divrem_newton(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn) {
    divideWith(newtonMethod, q, r, a, an, d, dn);
}

void reciprocal(Word* v, const Word* d, size_t n) { invert(v, d, n); }

void divrem_reciprocal(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn, const Word* v) {
    Workspace w(an);
    Word* np = w.get();
    copyBytes(np, a, an * sizeof(Word));
    size_t qn = an - dn;
    Word qh = cmp(np + qn, d, dn) >= 0;
    if (qh) sub_n(np + qn, np + qn, d, dn);
    q[qn] = qh;
    if (qn) blocksWithReciprocal(q, np, qn, d, dn, v);
    copyBytes(r, np, dn * sizeof(Word));
}

void divrem(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn) {
    if (dn < kDivDcThreshold || an - dn < kDivDcThreshold) divrem_schoolbook(q, r, a, an, d, dn);
    else if (dn < kDivNewtonThreshold) divrem_dc(q, r, a, an, d, dn);
    else divrem_newton(q, r, a, an, d, dn);
}

} // namespace kv::limbs::w64
