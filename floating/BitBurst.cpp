// exp, sin, cos and atan at high precision by the bit-burst method: the
// argument, in fixed point with N fraction bits, is cut into pieces of
// growing length (bits e/2 + 1 .. e after the binary point, or e/4 + 1 .. e);
// the Taylor series
// at each piece p / 2^e has integer terms summed exactly by binary splitting,
// and the pieces are combined: products for exp, angle additions for sin and
// cos, and for atan the rest of the argument is carried by
// atan x = atan u + atan((x - u) / (1 + x u)).
//
// Error: each piece's value is cut once (one unit of 2^-N, relative for the
// fractions of exp) after a tail below 2^-(N+2); each combination cuts once
// more. With about 2 log2 N
// such steps, N = 32 precisionWords + 32 leaves the result within 2^-(32
// precisionWords + 20) of the exact value: relative for exp and atan, and for
// sin and cos absolute in units of min(1, |r|).
#include "floating/BitBurst.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "floating/BinarySplit.h"
#include "floating/Elementary.h"
#include "floating/FloatToolkit.h"
#include "integer/Integer.h"
#include "integer/NumberTheory.h"

namespace kv {

namespace {

constexpr std::int64_t kFixedGuardBits = 32;

std::int64_t BitLength(const Integer& v) {
    const BigInteger& r = v.record();
    const std::int32_t n = r.size < 0 ? -r.size : r.size;
    if (n == 0) return 0;
    return 32 * static_cast<std::int64_t>(n) - std::countl_zero(r.limbs[n - 1]);
}

// v * 2^s for either sign of s (a right shift cuts toward zero).
Integer Shifted(const Integer& v, std::int64_t s) {
    return s >= 0 ? v.shiftLeft(static_cast<std::int32_t>(s)) : v.shiftRight(static_cast<std::int32_t>(-s));
}

// num * 2^s / den cut toward zero, den > 0. For s < 0 the numerator is cut
// first: floor(floor(n / 2^k) / d) = floor(n / (2^k d)), and the divisor
// stays short.
Integer ScaledQuotient(const Integer& num, const Integer& den, std::int64_t s) {
    return Shifted(num, s) / den;
}

// x * 2^n cut toward zero.
Integer FixedFromFloat(const BigFloat& x, std::int64_t n) {
    return Shifted(Integer(x.mantissa), static_cast<std::int64_t>(x.exponent) + n);
}

// v / 2^n at the working precision.
void FloatFromFixed(BigFloat& out, const Integer& v, std::int64_t n) {
    CopyInteger(out.mantissa, v.record());
    out.exponent = 0;
    if (StoreExponent(out, -n)) FloatNormalize(out);
}

Integer PowerOfTwo(std::int64_t n) { return Integer(1).shiftLeft(static_cast<std::int32_t>(n)); }

// The sums of sum_{k=a}^{b-1} prod_{j=a}^{k} p_j / q_j with p_j = c(j) X and
// q_j = d(j) 2^shift (c, d small): T / (Q 2^(shift (b - a))).
template <class C, class D>
void SplitHyper(Integer& T, Integer& Q, std::int64_t a, std::int64_t b, const Integer& X, std::int64_t shift, C c,
                D d) {
    SplitSums sums;
    SplitSeries<false>(
        sums, a, b,
        [&](std::int64_t k, BigInteger& Pk, BigInteger& Qk, BigInteger& Tk, BigInteger&) {
            SetFromInt64(Qk, c(k));
            Multiply(Pk, X.record(), Qk);
            SetFromInt64(Qk, d(k));
            CopyInteger(Tk, Pk);
        },
        false, shift);
    std::swap(T.record(), sums.T.v);
    std::swap(Q.record(), sums.Q.v);
}

// Terms k = 1..K of the series whose ratios are c(k) X / (d(k) 2^shift),
// such that the rest (decreasing at least by halves) is below 2^-(bits + 2).
template <class C, class D>
std::int64_t TermCount(const Integer& X, std::int64_t shift, C c, D d, std::int64_t bits) {
    const double step = static_cast<double>(BitLength(X) - shift);
    double l = 0;
    for (std::int64_t k = 1;; ++k) {
        l += step + std::log2(std::fabs(static_cast<double>(c(k)))) - std::log2(static_cast<double>(d(k)));
        if (l < -static_cast<double>(bits + 3)) return k - 1;
    }
}

// A positive value num / den * 2^exp whose parts are cut to a number of
// bits (a relative 2^-(bits - 1) each time): the pieces of exp multiply
// together as fractions, with one division at the end.
struct Ratio {
    Integer num = 1, den = 1;
    std::int64_t exp = 0;

    void Cut(std::int64_t bits) {
        if (const std::int64_t extra = BitLength(num) - bits; extra > 0) {
            num = num.shiftRight(static_cast<std::int32_t>(extra));
            exp += extra;
        }
        if (const std::int64_t extra = BitLength(den) - bits; extra > 0) {
            den = den.shiftRight(static_cast<std::int32_t>(extra));
            exp -= extra;
        }
    }
    void MultiplyBy(Ratio& r, std::int64_t bits) {
        r.Cut(bits);
        num *= r.num;
        den *= r.den;
        exp += r.exp;
        Cut(bits);
    }
};

// e^(p / 2^e), |p| / 2^e < 1/2, to a relative 2^-N: 1 + T / (Q 2^(eK)).
Ratio ExpPiece(const Integer& p, std::int64_t e, std::int64_t N) {
    auto c = [](std::int64_t) -> std::int64_t { return 1; };
    auto d = [](std::int64_t k) -> std::int64_t { return k; };
    const std::int64_t K = TermCount(p, e, c, d, N);
    Ratio r;
    if (K == 0) return r;
    Integer T;
    SplitHyper(T, r.den, 1, K + 1, p, e, c, d);
    r.num = Shifted(r.den, e * K) + T;
    r.exp = -e * K;
    return r;
}

// 2^N sin(p / 2^e) and 2^N cos(p / 2^e), 0 < p / 2^e < 1.
void SinCosPiece(Integer& s, Integer& co, const Integer& p, std::int64_t e, std::int64_t N) {
    auto c = [](std::int64_t) -> std::int64_t { return -1; };
    auto d = [](std::int64_t k) -> std::int64_t { return (2 * k) * (2 * k + 1); };
    const Integer X = p * p;
    const std::int64_t K = TermCount(X, 2 * e, c, d, N);
    if (K == 0) {
        s = Shifted(p, N - e);
    } else {
        // sin u = u (1 + T / (Q 2^(2eK)))
        Integer T, Q;
        SplitHyper(T, Q, 1, K + 1, X, 2 * e, c, d);
        s = ScaledQuotient(p * (Shifted(Q, 2 * e * K) + T), Q, N - e - 2 * e * K);
    }
    // cos u = sqrt(1 - sin^2 u) > 1/2: the root's error is at most the sine's.
    const Integer one2 = PowerOfTwo(2 * N) - s * s;
    IntegerSqrt(co.record(), one2.record());
}

// 2^N atan(p / 2^e), 0 < |p| / 2^e < 2^-4.
Integer AtanPiece(const Integer& p, std::int64_t e, std::int64_t N) {
    // Terms u^(2k+1) / (2k+1), u < 2^-(e - bits(p)).
    const std::int64_t drop = e - BitLength(p);
    const std::int64_t K = (N + 3 + drop - 1) / (2 * drop) + 1;
    // sum_{k<K} X^k / ((2k+1) 2^(2ek)) with X = -p^2, as T / (D 2^(2e(K-1)))
    // (the split's Q is 1, and its power of two counts the k = 0 term too).
    const Integer X = -(p * p);
    SplitSums t;
    SplitSeries<true>(
        t, 0, K,
        [&](std::int64_t k, BigInteger& Pk, BigInteger& Qk, BigInteger& Tk, BigInteger& Dk) {
            if (k == 0) SetFromInt64(Pk, 1);
            else CopyInteger(Pk, X.record());
            SetFromInt64(Qk, 1);
            CopyInteger(Tk, Pk);
            SetFromInt64(Dk, 2 * k + 1);
        },
        false, 2 * e);
    // atan u = u T / (D 2^(2e(K-1)))
    const Integer T(t.T.v), D(t.D.v);
    return ScaledQuotient(p * T, D, N - e - 2 * e * (K - 1));
}

// |x| to about 2^-60 relative, from the top 64 bits of the mantissa.
double ApproxDouble(const BigFloat& x) {
    const std::int32_t n = x.mantissa.size < 0 ? -x.mantissa.size : x.mantissa.size;
    if (n == 0) return 0;
    const Limb* l = x.mantissa.limbs;
    const double top = n >= 2 ? std::ldexp(static_cast<double>(l[n - 1]), 32) + l[n - 2] : l[n - 1];
    return std::ldexp(top, x.exponent + 32 * (n >= 2 ? n - 2 : 0));
}

// Piece lengths: the first piece p / 2^8 has a series of some N / 8 terms
// with small powers. Exp doubles the lengths; sin and cos, which pay a square
// root and three products per piece, quadruple them (half as many pieces,
// each with a longer series).
constexpr std::int64_t kFirstPieceBits = 8;
constexpr std::int64_t kExpGrowth = 2;
constexpr std::int64_t kSinCosGrowth = 4;

} // namespace

void ExpBitBurst(BigFloat& result, const BigFloat& r) {
    const std::int64_t N = 32 * static_cast<std::int64_t>(precisionWords) + kFixedGuardBits;
    Integer rest = FixedFromFloat(r, N);
    const bool negative = rest.sign() < 0;
    if (negative) rest = -rest;
    Ratio acc;
    for (std::int64_t e = kFirstPieceBits; !rest.isZero(); e *= kExpGrowth) {
        if (e > N) e = N;
        Integer p = rest.shiftRight(static_cast<std::int32_t>(N - e));
        if (p.isZero()) continue;
        rest -= p.shiftLeft(static_cast<std::int32_t>(N - e));
        if (negative) p = -p;
        Ratio piece = ExpPiece(p, e, N);
        acc.MultiplyBy(piece, N);
    }
    FloatFromFixed(result, ScaledQuotient(acc.num, acc.den, N + acc.exp), N);
}

void SinCosBitBurst(BigFloat* sine, BigFloat* cosine, const BigFloat& r) {
    // The sine of a small r is small: fixed point with as many more bits.
    const std::int64_t N = 32 * static_cast<std::int64_t>(precisionWords) + kFixedGuardBits +
                           (FloatIsZero(r) ? 0 : std::max<std::int64_t>(0, -TopBit64(r)));
    Integer rest = FixedFromFloat(r, N);
    const bool negative = rest.sign() < 0;
    if (negative) rest = -rest;
    Integer C = PowerOfTwo(N), S = 0, s, c;
    for (std::int64_t e = kFirstPieceBits; !rest.isZero(); e *= kSinCosGrowth) {
        if (e > N) e = N;
        const Integer p = rest.shiftRight(static_cast<std::int32_t>(N - e));
        if (p.isZero()) continue;
        rest -= p.shiftLeft(static_cast<std::int32_t>(N - e));
        SinCosPiece(s, c, p, e, N);
        // (C + iS)(c + is) = (C + iS) + (C + iS)(c' + is) with c' = c - 1, which
        // like s is short for the later pieces; three products:
        // C c' - S s = k1 - k3, S c' + C s = k1 + k2.
        c -= PowerOfTwo(N);
        const Integer k1 = c * (C + S), k2 = C * (s - c), k3 = S * (c + s);
        C += (k1 - k3).shiftRight(static_cast<std::int32_t>(N));
        S += (k1 + k2).shiftRight(static_cast<std::int32_t>(N));
    }
    if (negative) S = -S;
    if (sine) FloatFromFixed(*sine, S, N);
    if (cosine) FloatFromFixed(*cosine, C, N);
}

void AtanBitBurst(BigFloat& result, const BigFloat& p) {
    const std::int64_t N = 32 * static_cast<std::int64_t>(precisionWords) + kFixedGuardBits - TopBit64(p);
    Integer x = FixedFromFloat(p, N), acc = 0;
    // First the angle to 8 bits from a Double: atan p = u0 + atan(p'), with
    // p' = tan(atan p - u0) = (p cos u0 - sin u0) / (cos u0 + p sin u0) below
    // 2^-7 (of either sign, the Double being right to 2^-50). sin u0, cos u0
    // come from one short series, far cheaper than the atan series of a piece
    // that large.
    const std::int64_t u0 = static_cast<std::int64_t>(std::floor(std::atan(ApproxDouble(p)) * 256));
    if (u0 > 0) {
        Integer s, c;
        SinCosPiece(s, c, Integer(static_cast<std::int32_t>(u0)), 8, N);
        const Integer num = x * c - s.shiftLeft(static_cast<std::int32_t>(N));
        const Integer den = (c.shiftLeft(static_cast<std::int32_t>(N)) + x * s).shiftRight(static_cast<std::int32_t>(N));
        x = num / den;
        acc = Integer(static_cast<std::int32_t>(u0)).shiftLeft(static_cast<std::int32_t>(N - 8));
    }
    // The rest is kept as a fraction xn / xd (xd near 2^N): then
    // (x - u) / (1 + x u) costs two products by the short u, and u itself,
    // from the top bits of both, a short division. A u one unit off leaves a
    // rest below 2^-(e-1) instead of 2^-e, which the next piece's series
    // length and the last step allow for.
    Integer xd = PowerOfTwo(N);
    for (std::int64_t below = 7; !x.isZero(); below *= 2) {
        if (2 * below >= N) {
            acc += x.shiftLeft(static_cast<std::int32_t>(N)) / xd;  // atan x = x - x^3/3 + ..., x^3 below 2^-3N/2 + 3
            break;
        }
        const std::int64_t e = 2 * below;
        const std::int64_t top = std::max<std::int64_t>(0, BitLength(xd) - (e + 64));
        const Integer u = x.shiftRight(static_cast<std::int32_t>(top)).shiftLeft(static_cast<std::int32_t>(e)) /
                          xd.shiftRight(static_cast<std::int32_t>(top));
        if (u.isZero()) continue;
        acc += AtanPiece(u, e, N);
        // x = (x - u / 2^e) / (1 + x u / 2^e), both parts cut alike to N + 64 bits.
        Integer num = x.shiftLeft(static_cast<std::int32_t>(e)) - u * xd;
        Integer den = xd.shiftLeft(static_cast<std::int32_t>(e)) + x * u;
        const std::int64_t cut = std::max<std::int64_t>(0, BitLength(den) - (N + 64));
        x = num.shiftRight(static_cast<std::int32_t>(cut));
        xd = den.shiftRight(static_cast<std::int32_t>(cut));
    }
    FloatFromFixed(result, acc, N);
}

} // namespace kv
