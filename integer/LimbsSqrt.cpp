// Integer square root by Zimmermann's recursive method ("Karatsuba Square
// Root", 1999): the root and remainder of the top half, one division by that
// root for the next quarter of the words, and a square to fix the remainder.
// Everything runs in place on spans of words with one scratch area for the
// whole recursion; the two-word base is the hardware square root, fixed up.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

#include <cmath>

namespace kv::limbs {

namespace {

using w64::Word;
using w64::Workspace;
using u128 = unsigned __int128;

// In place on the normalized d: quotient of np (nn words) by d (dn words).
Word divqr(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn) {
    if (dn == 1) {
        const Word d = dp[0];
        Word qh = np[nn - 1] >= d;
        if (qh) np[nn - 1] -= d;
        for (size_t i = nn - 1; i-- > 0;) {
            u128 x = (u128)np[i + 1] << 64 | np[i];
            qp[i] = (Word)(x / d);
            np[i] = (Word)(x % d);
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

// Sign of y - q^2 for y = (uc, u) B^l + a0, u of h <= l + 1 words and q of
// l >= 4 words, from the top words alone: 1 or -1 when they decide it, 0 when
// the two are too close (near a perfect square).
int signFromTopWords(Word uc, const Word* u, size_t h, const Word* q, size_t l) {
    // in units of B^(2l-4): y lies in [U, U + 1), q^2 in [T^2, (T + 1)^2)
    // with U the words of u from l-4 up and T the top two words of q
    Word U[6] = {}, T[3] = {q[l - 2], q[l - 1], 0}, lo[6], hi[6];
    size_t un = h - (l - 4);
    copyBytes(U, u + l - 4, un * sizeof(Word));
    U[un] = uc;
    w64::mul_basecase(lo, T, 3, T, 3);
    w64::add_1(T, T, 3, 1);
    w64::mul_basecase(hi, T, 3, T, 3);
    if (w64::cmp(U, hi, 6) >= 0) return 1;
    w64::add_1(U, U, 6, 1);
    if (w64::cmp(U, lo, 6) <= 0) return -1;
    return 0;
}

// s (m words) = floor(sqrt(a)) for a of 2m words whose top word is at least
// B/4. The remainder a - s^2, at most 2s, replaces a[0..m) with its top bit
// returned; a[m..2m) is left undefined. Without wantRemainder the last square
// is skipped whenever the top words tell the remainder's sign, and a[0..m)
// and the returned bit are undefined. tp: 3 ceil(m/2) words.
Word sqrtRem(Word* s, Word* a, size_t m, Word* tp, bool wantRemainder = true) {
    if (m == 1) return sqrtTwoWords(s, a);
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
    if (!wantRemainder && !qtop && l >= 4) {
        int sign = signFromTopWords(uc, a + l, h, s, l);
        if (sign < 0) w64::sub_1(s, s, m, 1);
        if (sign) return 0;
    }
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

} // namespace

size_t sqrt(Limb* out, const Limb* a, size_t n) {
    size_t aw = (n + 1) / 2, m = (aw + 1) / 2;
    Workspace w(2 * m + m + 3 * ((m + 1) / 2));
    Word* x = w.get();
    Word* s = x + 2 * m;
    Word* tp = s + m;
    // a shifted left by an even number of bits to a top word of at least B/4;
    // the root comes back shifted by half as many
    Word top = n % 2 ? a[n - 1] : (Word(a[n - 1]) << 32 | a[n - 2]);  // the top word
    unsigned lead = __builtin_clzll(top) + (aw % 2 ? 64 : 0);
    unsigned c = lead / 2;
    size_t words = 2 * c / 64, bits = 2 * c % 64;
    fillBytes(x, 0, 2 * m * sizeof(Word));
    copyBytes(x + words, a, n * sizeof(Limb));
    if (bits) w64::lshift(x, x, 2 * m, unsigned(bits));
    sqrtRem(s, x, m, tp, false);
    Word* root = s + c / 64;
    size_t rn = m - c / 64;
    if (c % 64) w64::rshift(root, root, rn, c % 64);
    rn = w64::normalizedSize(root, rn);
    size_t limbs = 2 * rn;
    if (limbs && (root[rn - 1] >> 32) == 0) --limbs;
    copyBytes(out, root, limbs * sizeof(Limb));
    return limbs;
}

} // namespace kv::limbs
