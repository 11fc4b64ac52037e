// Quotient without remainder. Long division spends as much on the low half
// of the quotient as on the high half, yet the low words depend on the
// divisor's high words only: the high half is divided exactly, the low half
// from the operands cut to three words more than it has, which moves it by
// at most one unit, and so on down. Computed with one word below the point,
// the error shows only in that extra word, so the quotient is exact unless
// the extra word lies within the error of 0 or B: an exact quotient, which
// one product confirms, or about one case in 2^60, left to long division.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

namespace kv::limbs::w64 {

namespace {

void divByRemainder(Word* q, const Word* a, size_t an, const Word* d, size_t dn) {
    Workspace w(dn);
    divrem(q, w.get(), a, an, d, dn);
}

// In place, as divqr_dc, but the quotient within `err` units (err grows by
// one per cut) and np destroyed.
Word divAppr(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn, unsigned& err) {
    const size_t k = nn - dn + 1;  // quotient words with the top one
    const size_t h = k / 2, t = h + 3;
    if (dn < kDivQCutWords || t >= dn || h < 2) return divqr_dc(qp, np, nn, dp, dn);
    // high part: np[h..nn) by dp, its remainder left in np[h..h+dn)
    Word top = divqr_dc(qp + h, np + h, nn - h, dp, dn);
    // low part: that remainder and np[0..h), both operands cut by s words
    const size_t s = dn - t;
    const Word carry = divAppr(qp, np + s, h + t, dp + s, t, err);
    ++err;
    if (carry) top += add_1(qp + h, qp + h, k - 1 - h, carry);
    return top;
}

// Whether q d <= a < (q + 1) d: when the extra word is near 0 or B (exact
// quotients land there), one product confirms q; otherwise long division
// decides.
bool confirmed(const Word* q, size_t qn, const Word* a, size_t an, const Word* d, size_t dn) {
    const size_t n = normalizedSize(q, qn);
    Workspace w(an + 2);
    Word* p = w.get();
    for (size_t i = 0; i < an + 2; ++i) p[i] = 0;
    if (n >= dn) mul(p, q, n, d, dn);
    else if (n) mul(p, d, dn, q, n);
    const size_t pn = normalizedSize(p, an + 2);
    if (pn > an || (pn == an && cmp(p, a, an) > 0)) return false;
    sub(p, a, an, p, pn);
    const size_t rn = normalizedSize(p, an);
    return rn < dn || (rn == dn && cmp(p, d, dn) < 0);
}

} // namespace

void div_q(Word* q, const Word* a, size_t an, const Word* d, size_t dn) {
    const size_t qn = an - dn + 1;
    // From the reciprocal's sizes each cut divisor would need a reciprocal of its own.
    if (dn < kDivQCutWords || dn >= kDivNewtonThreshold || qn < 4) {
        divByRemainder(q, a, an, d, dn);
        return;
    }
    // a B and d, normalized
    const unsigned shift = __builtin_clzll(d[dn - 1]);
    Workspace w((an + 2) + dn + (qn + 1));
    Word* np = w.get();
    Word* dp = np + (an + 2);
    Word* qq = dp + dn;
    np[0] = 0;
    if (shift) {
        np[an + 1] = lshift(np + 1, a, an, shift);
        lshift(dp, d, dn, shift);
    } else {
        copyBytes(np + 1, a, an * sizeof(Word));
        np[an + 1] = 0;
        copyBytes(dp, d, dn * sizeof(Word));
    }
    // the top word is below the divisor's, so without it the quotient has qn + 1 words
    const size_t nn = np[an + 1] ? an + 2 : an + 1;
    unsigned err = 0;
    const Word top = divAppr(qq, np, nn, dp, dn, err);
    if (nn == an + 1) qq[qn] = top;
    // qq = q B + (a B / d mod B) + e with |e| <= err
    copyBytes(q, qq + 1, qn * sizeof(Word));
    const bool clear = qq[0] >= err && qq[0] <= ~Word(0) - err && !(nn == an + 2 && top);
    if (clear || confirmed(q, qn, a, an, d, dn)) return;
    divByRemainder(q, a, an, d, dn);
}

} // namespace kv::limbs::w64
