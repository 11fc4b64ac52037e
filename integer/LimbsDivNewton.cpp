// Division by a Newton reciprocal, for long divisors. The reciprocal of the
// divisor's top k words doubles its words per Newton step; each block of k
// quotient words then costs a k by k product for the estimate and a product
// of the estimate with the divisor for the remainder. Near a reciprocal and a
// remainder both products have a known top, so they are taken modulo B^M - 1
// with M just above the divisor's length (or a little below it, the lowest
// words then coming from a short product) whenever that transform is shorter
// than the full product's. Exact correction steps end every block, so the
// quotient and remainder are those of long division whatever the estimates;
// a caller that wants no remainder can stop at the last block's estimate.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

namespace kv::limbs::w64 {

namespace {

constexpr Word kSign = Word(1) << 63;

// How to take a product X of an by bn words when only Y = c - X is wanted,
// for a c at hand and |Y| < B^(need - 1): modulo B^M - 1 by the transform,
// with M + t >= need, and Y's lowest t words from a product of t-word ends
// when a transform t words shorter costs less (lengths come in steps of up to
// a third, and a short product of up to need/16 words costs far less than a
// step). M = 0: the full product is as cheap. The wrapped transform beats the
// product methods below the plain transform's threshold too, once neither
// operand is short.
struct WrapShape {
    size_t M = 0, t = 0;
};

WrapShape wrapShape(size_t an, size_t bn, size_t need) {
    if (an < kDivWrapWords || bn < kDivWrapWords) return {};
    size_t M = ntt_size(need);
    if (M >= ntt_size(an + bn - 1)) return {};
    size_t shorter = ntt_size(need - need / 16);
    if (shorter < M) return {shorter, need - shorter};
    return {M, 0};
}

// r[0..t) := (a b) mod B^t, with a, b at least t words long together; r has
// 2t words.
void lowProduct(Word* r, const Word* a, size_t an, const Word* b, size_t bn, size_t t) {
    if (an > t) an = t;
    if (bn > t) bn = t;
    if (an >= bn) mul(r, a, an, b, bn);
    else mul(r, b, bn, a, an);
    if (an + bn < t) fillBytes(r + an + bn, 0, (t - an - bn) * sizeof(Word));
}

// y[0..M) holds Y modulo B^M - 1 and lo Y modulo B^t, |Y| < B^(M+t-1): y
// (M + t words) := Y in two's complement. Y = y + j (B^M - 1) for a j below
// B^t / 2 in size, and modulo B^t that reads j = y - lo; lo is clobbered.
void unwrap(Word* y, size_t M, Word* lo, size_t t) {
    if (t == 0) {
        if (y[M - 1] & kSign) add_1(y, y, M, 1);
        return;
    }
    sub_n(lo, y, lo, t);
    const bool negative = (lo[t - 1] & kSign) != 0;
    copyBytes(y + M, lo, t * sizeof(Word));
    sub(y, y, M + t, lo, t);
    if (negative) add_1(y + t, y + t, M, 1);
}

// a (an words) as an operand of a product modulo B^M - 1, which takes at most
// M words: folded into spare (M words) when longer.
const Word* wrapOperand(const Word* a, size_t& an, Word* spare, size_t M) {
    if (an <= M) return a;
    wrap_fold(spare, a, an, M);
    an = M;
    return spare;
}

// v (n+1 words) within a few units of B^(2n)/d for the normalized d of n words.
void invert(Word* v, const Word* d, size_t n) {
    if (n < 2 * kDivDcThreshold) {
        Workspace w(2 * n);
        Word* np = w.get();
        for (size_t i = 0; i < 2 * n; ++i) np[i] = ~Word(0);
        v[n] = divqr_dc(v, np, 2 * n, d, n);
        return;
    }
    // one guard word: from exactly half the precision the step would square
    // the error of the half-size reciprocal, and errors would grow per level
    size_t h = n / 2 + 1;
    const WrapShape ws = wrapShape(n, h + 1, n + 2);
    const size_t M = ws.M, t = ws.t;
    size_t pn = M ? M + t : n + h + 1;
    Workspace w((h + 1) + pn + (2 * n + 4));
    Word* vh = w.get();
    Word* p = vh + (h + 1);
    Word* c = p + pn;
    invert(vh, d + n - h, h);
    // e = B^(n+h) - d*vh is below a few B^n in size, so its sign and
    // magnitude follow from d*vh modulo B^M - 1 (and B^t) for M + t > n + 1
    bool negative;
    if (M) {
        size_t dwn = n;
        const Word* dw = wrapOperand(d, dwn, c, M);
        mul_ntt_wrap(p, dw, dwn, vh, h + 1, M);
        // p := B^(n+h) - p modulo B^M - 1; B^(n+h) is B^j there
        size_t j = n + h >= M ? n + h - M : n + h;
        for (size_t i = 0; i < M; ++i) p[i] = ~p[i];
        Word cy = add_1(p + j, p + j, M - j, 1);
        while (cy) cy = add_1(p, p, M, cy);
        if (t) {
            // e modulo B^t is -d*vh there, n + h being above t
            lowProduct(c, d, n, vh, h + 1, t);
            for (size_t i = 0; i < t; ++i) c[i] = ~c[i];
            add_1(c, c, t, 1);
        }
        unwrap(p, M, c, t);
        negative = (p[pn - 1] & kSign) != 0;
        if (negative) {
            for (size_t i = 0; i < pn; ++i) p[i] = ~p[i];
            add_1(p, p, pn, 1);
        }
    } else {
        mul(p, d, n, vh, h + 1);
        negative = p[n + h] != 0;
        if (negative) {
            p[n + h] -= 1;
        } else {
            for (size_t i = 0; i < n + h; ++i) p[i] = ~p[i];
            add_1(p, p, n + h, 1);
        }
    }
    size_t en = normalizedSize(p, pn);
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

// Scratch words one block needs.
size_t blockScratch(size_t dn, size_t k) {
    const WrapShape ws = wrapShape(dn, k, dn + 2);
    return 2 * k + 1 + (ws.M ? 2 * ws.M + ws.t : dn + k);
}

// One block of k quotient words: np[0..dn+k) by dp (dn words), the top dn
// words of np below dp, with v (k+1 words) the reciprocal of dp's top k
// words. Quotient to qp (k words), remainder to np[0..dn), np[dn..dn+k) zeroed;
// without `remainder` only the estimate, np untouched.
void reciprocalBlock(Word* qp, Word* np, const Word* dp, size_t dn, const Word* v, size_t k, Word* tp,
                     bool remainder = true) {
    // estimate: the top k words of np times v, over B^k; v = v[k] B^k + the rest
    const Word* top = np + dn;
    mul(tp, top, k, v, k);
    tp[2 * k] = addmul_1(tp + k, top, k, v[k]);
    if (tp[2 * k]) {
        for (size_t i = 0; i < k; ++i) qp[i] = ~Word(0);
    } else {
        copyBytes(qp, tp + k, k * sizeof(Word));
    }
    if (!remainder) return;
    const WrapShape ws = wrapShape(dn, k, dn + 2);
    if (ws.M) {
        // np - q d lies within a few d of zero, so its values modulo B^M - 1
        // and B^t for M + t > dn + 1 determine it
        const size_t M = ws.M, t = ws.t, xn = M + t;
        Word* x = tp + 2 * k + 1;
        Word* y = x + xn;
        // folded operands go to x until np's fold goes there, and to the
        // spent estimate (2k + 1 words)
        size_t dwn = dn, qwn = k;
        const Word* dw = wrapOperand(dp, dwn, x, M);
        const Word* qw = wrapOperand(qp, qwn, tp, M);
        mul_ntt_wrap(y, dw, dwn, qw, qwn, M);
        wrap_fold(x, np, dn + k, M);
        if (sub_n(x, x, y, M)) sub_1(x, x, M, 1);
        if (t) {
            lowProduct(y, dp, dn, qp, k, t);
            sub_n(y, np, y, t);
        }
        unwrap(x, M, y, t);
        while (x[xn - 1] & kSign) {
            sub_1(qp, qp, k, 1);
            add(x, x, xn, dp, dn);
        }
        while (normalizedSize(x + dn, xn - dn) != 0 || cmp(x, dp, dn) >= 0) {
            add_1(qp, qp, k, 1);
            sub(x, x, xn, dp, dn);
        }
        copyBytes(np, x, dn * sizeof(Word));
        fillBytes(np + dn, 0, k * sizeof(Word));
        return;
    }
    Word* prod = tp + 2 * k + 1;
    mul(prod, dp, dn, qp, k);
    Word cy = sub_n(np, np, prod, dn + k);
    while (cy) {
        sub_1(qp, qp, k, 1);
        Word c = add_n(np, np, dp, dn);
        if (add_1(np + dn, np + dn, k, c)) cy = 0;
    }
    while (normalizedSize(np + dn, k) != 0 || cmp(np, dp, dn) >= 0) {
        add_1(qp, qp, k, 1);
        Word b = sub_n(np, np, dp, dn);
        sub_1(np + dn, np + dn, k, b);
    }
}

// The quotient words of np[0..qn+dn) by dp, k words at a time with v the
// reciprocal of dp's top k words; the top dn words of np are below dp. A
// first, shorter block of j words takes the top j + 1 words of v as the
// reciprocal of dp's top j words: within a few units of it, which the
// corrections absorb. Without lastRemainder the lowest block is the estimate.
void blocksWithReciprocal(Word* qp, Word* np, size_t qn, const Word* dp, size_t dn, const Word* v, size_t k,
                          bool lastRemainder = true) {
    Workspace w(blockScratch(dn, k));
    Word* tp = w.get();
    size_t j = qn % k ? qn % k : k;
    size_t i = qn - j;
    reciprocalBlock(qp + i, np + i, dp, dn, v + (k - j), j, tp, lastRemainder || i > 0);
    while (i > 0) {
        i -= k;
        reciprocalBlock(qp + i, np + i, dp, dn, v, k, tp, lastRemainder || i > 0);
    }
}

Word newtonDivQr(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn, bool remainder = true);

// Quotient of fewer words than the divisor: the top 2 qn words over the top
// qn divisor words, exactly, then the product of that quotient with the rest
// of the divisor taken off the remainder (the quotient is then at most two
// units high, a borrow each). Divide-and-conquer does the same for a short
// quotient.
void newtonShortQuotient(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
    size_t qn = nn - dn, ln = dn - qn;
    if (qn < kDivNewtonThreshold) {
        divqr_dc(qp, np, nn, dp, dn);
        return;
    }
    Word qh = newtonDivQr(qp, np + ln, 2 * qn, dp + ln, qn);
    Workspace w(dn);
    Word* prod = w.get();
    if (qn >= ln) mul(prod, qp, qn, dp, ln);
    else mul(prod, dp, ln, qp, qn);
    Word cy = sub_n(np, np, prod, dn);
    if (qh) cy += sub_n(np + qn, np + qn, dp, ln);
    while (cy) {
        qh -= sub_1(qp, qp, qn, 1);
        cy -= add_n(np, np, dp, dn);
    }
}

// Words per block for qn quotient words by dn: as many equal blocks as the
// quotient has divisor lengths, but at least two, since a reciprocal of half
// the words costs about half as much and two half blocks cost about one
// whole one.
size_t blockWords(size_t qn, size_t dn) {
    size_t b = (qn + dn - 1) / dn;
    if (b < 2) b = 2;
    size_t k = (qn + b - 1) / b;
    return k < 2 ? 2 : k;
}

Word newtonDivQr(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn, bool remainder) {
    size_t qn = nn - dn;
    Word qh = cmp(np + qn, dp, dn) >= 0;
    if (qh) sub_n(np + qn, np + qn, dp, dn);
    if (qn == 0) return qh;
    if (qn + 2 < dn) {
        newtonShortQuotient(qp, np, nn, dp, dn);
        return qh;
    }
    size_t k = blockWords(qn, dn);
    if (k > dn) k = dn;
    Workspace w(k + 1);
    invert(w.get(), dp + dn - k, k);
    blocksWithReciprocal(qp, np, qn, dp, dn, w.get(), k, remainder);
    return qh;
}

} // namespace

void wrap_fold(Word* r, const Word* x, size_t xn, size_t M) {
    if (xn <= M) {
        copyBytes(r, x, xn * sizeof(Word));
        fillBytes(r + xn, 0, (M - xn) * sizeof(Word));
        return;
    }
    copyBytes(r, x, M * sizeof(Word));
    for (size_t i = M; i < xn; i += M) {
        size_t len = xn - i < M ? xn - i : M;
        Word c = add(r, r, M, x + i, len);
        while (c) c = add_1(r, r, M, c);
    }
}

Word divqr_newton(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
    if (dn < 4) return divqr_dc(qp, np, nn, dp, dn);
    return newtonDivQr(qp, np, nn, dp, dn);
}

Word divappr_newton(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
    if (dn < 4) return divqr_dc(qp, np, nn, dp, dn);
    return newtonDivQr(qp, np, nn, dp, dn, false);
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
    if (qn) blocksWithReciprocal(q, np, qn, d, dn, v, dn);
    copyBytes(r, np, dn * sizeof(Word));
}

} // namespace kv::limbs::w64
