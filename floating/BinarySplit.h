// Sums of series with rational terms by binary splitting: the range of terms
// is halved recursively and the halves are joined with full products, so the
// sum of N terms costs O(M(n) log^2 n) instead of N full-precision divisions.
//
// The series is S = sum_{k=a}^{b-1} c(k)/d(k) * p(a) p(a+1) ... p(k) / (q(a) ... q(k))
// with small integers p, q, c, d given by a leaf function. The split gives
// integers P = prod p, Q = prod q, D = prod d and T with S = T / (D Q).
// Series without denominators (d = 1) leave D out altogether. A power of two
// common to every q (q(k) = q'(k) 2^shift, as in a series in p / 2^e) is
// kept out of Q: then S = T / (D Q 2^(shift (b - a))), and Q stays short.
#pragma once
#include <cstdint>

#include "floating/BigFloat.h"
#include "integer/MulDiv.h"
#include "integer/Scratch.h"

namespace kv {

// P, Q, T (and D when the series has denominators) of a range of terms.
struct SplitSums {
    Scratch<BigInteger> P, Q, T, D;
};

// v = an integer of up to 128 bits.
inline void SetFromInt128(BigInteger& v, __int128 x) {
    const bool negative = x < 0;
    unsigned __int128 m = negative ? -static_cast<unsigned __int128>(x) : static_cast<unsigned __int128>(x);
    const Limb l[4] = {static_cast<Limb>(m), static_cast<Limb>(m >> 32), static_cast<Limb>(m >> 64),
                       static_cast<Limb>(m >> 96)};
    AssignLimbs(v, l, 4, negative);
}

// Leaf(k, P, Q, T, D) sets P = p(k), Q = q(k), T = c(k) p(k) and, when
// kDenominators, D = d(k). needP = false skips P on the right-most spine, where
// the caller does not want it (the largest products of the split).
template <bool kDenominators, class Leaf>
void SplitSeries(SplitSums& out, std::int64_t a, std::int64_t b, const Leaf& leaf, bool needP = true,
                 std::int64_t shift = 0) {
    if (b - a == 1) {
        leaf(a, out.P.v, out.Q.v, out.T.v, out.D.v);
        return;
    }
    const std::int64_t m = a + (b - a) / 2;
    SplitSums right;
    SplitSeries<kDenominators>(out, a, m, leaf, true, shift);
    SplitSeries<kDenominators>(right, m, b, leaf, needP, shift);
    Scratch<BigInteger> t;
    if constexpr (kDenominators) {
        // T = D2 Q2 T1 + D1 P1 T2, D = D1 D2.
        Multiply(out.T, out.T, right.Q);
        Multiply(out.T, out.T, right.D);
        if (shift) ShiftLeft(out.T, out.T, static_cast<std::int32_t>(shift * (b - m)));
        Multiply(t, out.P, right.T);
        Multiply(t, t, out.D);
        Multiply(out.D, out.D, right.D);
    } else {
        // T = Q2 T1 + P1 T2.
        Multiply(out.T, out.T, right.Q);
        if (shift) ShiftLeft(out.T, out.T, static_cast<std::int32_t>(shift * (b - m)));
        Multiply(t, out.P, right.T);
    }
    AddSigned(out.T, out.T, t);
    Multiply(out.Q, out.Q, right.Q);
    if (needP) Multiply(out.P, out.P, right.P);
}

} // namespace kv
