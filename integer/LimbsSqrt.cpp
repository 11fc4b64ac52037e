// Integer square root by Zimmermann's recursive method ("Karatsuba Square
// Root", 1999): the root and remainder of the top half, one division by that
// root for the next quarter of the words, and a square to fix the remainder.
// Everything runs in place on spans of words with one scratch area for the
// whole recursion; the two-word base is the hardware square root, fixed up.
// Long levels estimate their quotient as well and take the remainder from a
// square of the whole root modulo B^M - 1, where the high words cancel.
// The caller wants no remainder, so the top step estimates its quotient
// (its low half from truncated operands) and forms neither the remainder
// nor the square: it roots a B^2 instead of a, and the extra low word says
// whether the estimate can have crossed a unit of the wanted root.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

#include <cmath>
#include <utility>

namespace kv::limbs {

namespace {

using w64::Word;
using w64::Workspace;
using u128 = unsigned __int128;

// Root words from which the top step estimates its quotient (sqrtApprox),
// the estimate's error bound in units of the extra low word (the proven
// bound is the quotient's levels plus one), and the quotient words below
// which the estimate is the exact quotient.
constexpr size_t kApproxRootWords = 8;
constexpr Word kApproxRootError = 1024;
constexpr size_t kApproxQuotientWords = 16;

// In place on the normalized d: quotient of np (nn words) by d (dn words).
Word divqr(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
    if (dn == 1) {
        const Word d = dp[0];
        Word qh = np[nn - 1] >= d;
        if (qh) np[nn - 1] -= d;
        for (size_t i = nn - 1; i-- > 0;) {
            qp[i] = w64::divWord(np[i + 1], np[i], d, np[i]);  // np[i + 1] < d
            np[i + 1] = 0;
        }
        return qh;
    }
    if (dn < w64::kDivNewtonThreshold) return w64::divqr_dc(qp, np, nn, dp, dn);
    return w64::divqr_newton(qp, np, nn, dp, dn);
}

// s = floor(sqrt(a)) for a two-word a >= B^2/4; a[0] := the low word of a - s^2,
// which is at most 2s, and its 65th bit is returned.
Word sqrtTwoWords(Word* s, Word* a) {
    u128 x = (u128)a[1] << 64 | a[0];
    double d = std::sqrt((double)x);
    Word t = d >= 18446744073709551615.0 ? ~Word(0) : (Word)d;
    // the double has 53 bits of the 64: one Newton correction from the
    // remainder leaves the root within a unit or two
    double corr = (double)(__int128)(x - (u128)t * t) / (2.0 * (double)t);
    if (corr < 0) t -= (Word)-corr;
    else t = corr >= double(~t) ? ~Word(0) : t + (Word)corr;
    while ((u128)t * t > x) --t;
    while (t != ~Word(0) && (u128)(t + 1) * (t + 1) <= x) ++t;
    u128 rem = x - (u128)t * t;
    *s = t;
    a[0] = (Word)rem;
    return (Word)(rem >> 64);
}

void sqrtApprox(Word* s, Word* a, size_t m, Word* tp);
Word sqrtRemWrapped(Word* s, Word* a, size_t m, Word* tp);

// s (m words) = floor(sqrt(a)) for a of 2m words whose top word is at least
// B/4. The remainder a - s^2, at most 2s, replaces a[0..m) with its top bit
// returned; a[m..2m) is left undefined. tp: 3 ceil(m/2) words.
Word sqrtRem(Word* s, Word* a, size_t m, Word* tp) {
    if (m == 1) return sqrtTwoWords(s, a);
    if (m >= w64::kWrapRootWords) return sqrtRemWrapped(s, a, m, tp);
    size_t l = m / 2, h = m - l;
    Word c1 = sqrtRem(s + l, a + 2 * l, h, tp);
    const Word* s1 = s + l;
    // (r1 B^l + a1) / (2 s1) is (r1 B^l + a1) / s1 halved, and s1 is
    // normalized where 2 s1 is not; the remainder gains s1 when the
    // quotient by s1 is odd
    if (c1) w64::sub_n(a + 2 * l, a + 2 * l, s1, h);
    Word* qb = tp;
    Word qh = c1 + divqr(qb, a + l, m, s1, h);
    Word odd = qb[0] & 1;
    w64::rshift(s, qb, l, 1);
    s[l - 1] |= (qh & 1) << 63;
    Word qtop = qh >> 1;  // q = B^l
    Word uc = odd ? w64::add_n(a + l, a + l, s1, h) : 0;
    if (qtop) w64::add_1(s + l, s + l, h, 1);
    // remainder u B^l + a0 - q^2, one step down when negative
    Word* q2 = tp;
    size_t q2n = 2 * l;
    Word borrow = 0;
    if (qtop) {
        fillBytes(q2, 0, 2 * l * sizeof(Word));
        if (2 * l < m) q2[q2n++] = 1;
        else borrow = 1;
    } else {
        w64::sqr(q2, s, l);
    }
    borrow += w64::sub(a, a, m, q2, q2n);
    std::int64_t rc = std::int64_t(uc) - std::int64_t(borrow);
    if (rc < 0) {
        // (s - 1)^2 = s^2 - 2(s - 1) - 1
        w64::sub_1(s, s, m, 1);
        rc += std::int64_t(w64::addmul_1(a, s, m, 2));
        rc += std::int64_t(w64::add_1(a, a, m, 1));
    }
    return Word(rc);
}

// Within a few units of floor(np / dp) for the normalized dp: the top half
// of the quotient words exactly, the low half from the remainder's top words
// by dp's top words, recursively. Each truncated level is off by at most one
// (the dropped words move the quotient by less than one unit either way), so
// the quotient is within the number of levels, plus the few units of Newton's
// estimate where that ends the recursion, of the true one. np clobbered;
// qp gets nn - dn words and the top word is returned.
Word approxQuotient(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
    size_t qn = nn - dn;
    size_t k = qn / 2;
    // where division goes by Newton, its blocks (products modulo B^M - 1 from
    // the transform's sizes) beat an exact top half and its full product
    if (dn >= w64::kDivNewtonThreshold) return w64::divappr_newton(qp, np, nn, dp, dn);
    if (qn < kApproxQuotientWords || dn < 2) return divqr(qp, np, nn, dp, dn);
    Word qh = divqr(qp + k, np + k, nn - k, dp, dn);
    // np[0..k+dn) is left, its top dn words below dp; k + 2 words of the
    // divisor keep the truncation error under one unit
    size_t t = k + 2 < dn ? k + 2 : dn;
    if (approxQuotient(qp, np + (dn - t), k + t, dp + (dn - t), t))
        for (size_t i = 0; i < k; ++i) qp[i] = ~Word(0);  // the true words are below B^k
    return qh;
}

// s (m words) within kApproxRootError of floor(sqrt(a)), a of 2m words with a
// top word of at least B/4, as sqrtRem's step with the quotient estimated:
// the remainder is not formed. a is clobbered; tp: 3 ceil(m/2) words.
void sqrtApprox(Word* s, Word* a, size_t m, Word* tp) {
    size_t l = m / 2, h = m - l;
    Word c1 = sqrtRem(s + l, a + 2 * l, h, tp);
    const Word* s1 = s + l;
    if (c1) w64::sub_n(a + 2 * l, a + 2 * l, s1, h);
    Word* qb = tp;
    Word qh = c1 + approxQuotient(qb, a + l, m, s1, h);
    w64::rshift(s, qb, l, 1);
    s[l - 1] |= (qh & 1) << 63;
    // past the largest root of 2m words only by the estimate's error
    if ((qh >> 1) && w64::add_1(s + l, s + l, h, qh >> 1))
        for (size_t i = 0; i < m; ++i) s[i] = ~Word(0);
}

// sqrtRem for long roots: the estimate of sqrtApprox, then the remainder
// a - s^2 from a and s^2 modulo B^M - 1. The estimate is within
// kApproxRootError of the root, so |a - s^2| < B^(m+1) <= B^(M-1) and the
// top bit of the residue gives its sign; unit steps of s then bring the
// remainder into [0, 2s].
Word sqrtRemWrapped(Word* s, Word* a, size_t m, Word* tp) {
    const size_t M = w64::ntt_size(m + 2);
    Workspace w(2 * M);
    Word* x = w.get();
    Word* y = x + M;
    w64::wrap_fold(x, a, 2 * m, M);
    sqrtApprox(s, a, m, tp);
    w64::mul_ntt_wrap(y, s, m, s, m, M);
    // x := a - s^2 in two's complement on M words (both forms of zero
    // modulo B^M - 1 come out as 0)
    if (w64::sub_n(x, x, y, M)) w64::sub_1(x, x, M, 1);
    if (x[M - 1] >> 63) w64::add_1(x, x, M, 1);
    while (x[M - 1] >> 63) {
        // (s - 1)^2 = s^2 - 2(s - 1) - 1
        w64::sub_1(s, s, m, 1);
        w64::add_1(x + m, x + m, M - m, w64::addmul_1(x, s, m, 2));
        w64::add_1(x, x, M, 1);
    }
    for (;;) {
        // (s + 1)^2 = s^2 + 2s + 1: step up while that leaves a remainder >= 0
        copyBytes(y, x, M * sizeof(Word));
        w64::sub_1(y + m, y + m, M - m, w64::submul_1(y, s, m, 2));
        w64::sub_1(y, y, M, 1);
        if (y[M - 1] >> 63) break;
        w64::add_1(s, s, m, 1);
        std::swap(x, y);
    }
    copyBytes(a, x, m * sizeof(Word));
    return x[m];
}

} // namespace

size_t sqrt(Limb* out, const Limb* a, size_t n) {
    size_t aw = (n + 1) / 2, m = (aw + 1) / 2;
    // From kApproxRootWords the root of a B^2 is estimated, one word longer:
    // its low word tells floor(sqrt(a)) unless it lies within the estimate's
    // error of a multiple of B.
    const bool approx = m >= kApproxRootWords;
    const size_t below = approx ? 2 : 0, mm = m + (approx ? 1 : 0);
    Workspace w(2 * mm + mm + 3 * ((mm + 1) / 2));
    Word* x = w.get();
    Word* s = x + 2 * mm;
    Word* tp = s + mm;
    // a shifted left by an even number of bits to a top word of at least B/4;
    // the root comes back shifted by half as many
    Word top = n % 2 ? a[n - 1] : (Word(a[n - 1]) << 32 | a[n - 2]);  // the top word
    unsigned lead = __builtin_clzll(top) + (aw % 2 ? 64 : 0);
    unsigned c = lead / 2;
    auto shifted = [&](Word* to) {
        size_t words = 2 * c / 64, bits = 2 * c % 64;
        fillBytes(to, 0, 2 * m * sizeof(Word));
        copyBytes(to + words, a, n * sizeof(Limb));
        if (bits) w64::lshift(to, to, 2 * m, unsigned(bits));
    };
    fillBytes(x, 0, below * sizeof(Word));
    shifted(x + below);
    Word* root = s;
    if (!approx) {
        sqrtRem(s, x, m, tp);
    } else {
        sqrtApprox(s, x, mm, tp);
        root = s + 1;
        const Word low = s[0];
        if (low < kApproxRootError || low > ~Word(0) - kApproxRootError) {
            // near a multiple of B: the root is t or t - 1 for that multiple t B
            Workspace v(4 * m);
            Word* sq = v.get();
            Word* am = sq + 2 * m;
            bool over = low > ~Word(0) - kApproxRootError && w64::add_1(root, root, m, 1);
            if (!over) {
                w64::sqr(sq, root, m);
                shifted(am);
                over = w64::cmp(sq, am, 2 * m) > 0;
            }
            if (over) w64::sub_1(root, root, m, 1);
        }
    }
    size_t rn = m - c / 64;
    root += c / 64;
    if (c % 64) w64::rshift(root, root, rn, c % 64);
    rn = w64::normalizedSize(root, rn);
    size_t limbs = 2 * rn;
    if (limbs && (root[rn - 1] >> 32) == 0) --limbs;
    copyBytes(out, root, limbs * sizeof(Limb));
    return limbs;
}

} // namespace kv::limbs
