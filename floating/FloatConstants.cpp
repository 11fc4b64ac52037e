// The constants pi, e and ln 2, each kept at the largest precision asked for
// and served correctly rounded (CachedConstant). Short precisions sum the
// series term by term; from kSplitWords on, the series are summed by binary
// splitting and divided once.
#include "floating/FloatConstants.h"

#include <cmath>

#include "floating/BinarySplit.h"
#include "floating/Elementary.h"
#include "floating/FloatNewton.h"
#include "floating/FloatToolkit.h"

namespace kv {

namespace {

// Where binary splitting takes over from summing term by term.
constexpr std::int32_t kSplitWords = 40;
// Where Newton's reciprocal and reciprocal root take over from the truncated
// quotient and root for pi's last steps.
constexpr std::int32_t kNewtonWords = 2000;

// Terms of a series whose terms shrink by at least 2^-bitsPerTerm each, for
// the working precision plus a guard word.
std::int64_t TermsFor(double bitsPerTerm) {
    return static_cast<std::int64_t>(std::ceil((32.0 * precisionWords + 32) / bitsPerTerm)) + 2;
}

// result = T / Q at the working precision; each operand is rounded first.
void SplitQuotient(BigFloat& result, const BigInteger& T, const BigInteger& Q) {
    Scratch<BigFloat> num, den;
    FloatFromInteger(num, T);
    FloatNormalize(num);
    FloatFromInteger(den, Q);
    FloatNormalize(den);
    FloatDiv(result, num, den);
}

// Chudnovsky: 1/pi = 12 / C^(3/2) sum (-1)^k (6k)! (A + B k) / ((3k)! (k!)^3 C^(3k))
// with A = 13591409, B = 545140134, C = 640320; about 47.1 bits a term. With
// the series as T/Q, pi = sqrt(C^3 / 12) Q / T = 426880 sqrt(10005) Q / T.
// Error: the tail, the two roundings of T and Q, the root and the product
// and quotient: a few units in the last place.
void ChudnovskyPi(BigFloat& result) {
    constexpr std::int64_t A = 13591409, B = 545140134;
    // q(k) = k^3 C^3 / 24 = k^3 * 333833583375 * 2^15: the power of two is
    // common to every q but q(0) = 1, and stays out of Q (see SplitSeries).
    constexpr std::int64_t kOddPart = 333833583375, kShift = 15;
    const std::int64_t terms = TermsFor(47.11);  // below 2^24 at any allowed precision
    SplitSums s;
    SplitSeries<false>(s, 0, terms, [&](std::int64_t k, BigInteger& P, BigInteger& Q, BigInteger& T, BigInteger&) {
        if (k == 0) {
            SetFromInt64(P, 1);
            SetFromInt64(Q, 1);
            SetFromInt64(T, A);
            return;
        }
        const __int128 p = -static_cast<__int128>(6 * k - 5) * (2 * k - 1) * (6 * k - 1);
        SetFromInt128(P, p);
        SetFromInt128(Q, static_cast<__int128>(k) * k * k * kOddPart);
        Scratch<BigInteger> c;
        SetFromInt128(c, A + static_cast<__int128>(B) * k);
        Multiply(T, P, c);
    }, false, kShift);
    ShiftLeft(s.Q, s.Q, static_cast<std::int32_t>(kShift * (terms - 1)));
    Scratch<BigFloat> root, a, t;
    FloatFromSmallInt(a, 1823176476672000);  // 426880^2 * 10005
    if (precisionWords < kNewtonWords) {
        FloatSqrt(root, a);
        FloatNormalize(root);
        SplitQuotient(result, s.Q, s.T);
        FloatMul(result, result, root);
        return;
    }
    // sqrt(a) Q / T = a (1 / sqrt(a)) Q (1 / T), with a guard word for the
    // four roundings and the two Newton results (two units each).
    WorkingPrecision wp = WorkingPrecision::Guard(32);
    FloatReciprocalSqrt(root, a);
    FloatFromInteger(t, s.T);
    FloatNormalize(t);
    FloatReciprocal(t, t);
    FloatFromInteger(result, s.Q);
    FloatNormalize(result);
    FloatMul(result, result, t);
    FloatMul(result, result, root);
    FloatMul(result, result, a);
    wp.Finish(result, result);
}

// e = sum 1/k!, as T/Q with p = 1, q(k) = k.
void SplitE(BigFloat& result) {
    // Terms until log2 k! passes the working precision (lgamma is exact enough
    // for a count).
    const double bits = 32.0 * precisionWords + 32;
    std::int64_t n = 2;
    while (std::lgamma(static_cast<double>(n) + 1) / std::log(2.0) < bits) n += 1 + n / 8;
    SplitSums s;
    SplitSeries<false>(s, 0, n + 1, [](std::int64_t k, BigInteger& P, BigInteger& Q, BigInteger& T, BigInteger&) {
        SetFromInt64(P, 1);
        SetFromInt64(Q, k == 0 ? 1 : k);
        SetFromInt64(T, 1);
    }, false);
    SplitQuotient(result, s.T, s.Q);
}

// ln 2 = 3/4 sum (-1)^k (k!)^2 / (2^k (2k+1)!): each term is the one before
// times -k / (4 (2k+1)), 3 bits a term.
void SplitLn2(BigFloat& result) {
    SplitSums s;
    SplitSeries<false>(s, 0, TermsFor(3.0), [](std::int64_t k, BigInteger& P, BigInteger& Q, BigInteger& T, BigInteger&) {
        SetFromInt64(P, k == 0 ? 1 : -k);
        SetFromInt64(Q, k == 0 ? 1 : 8 * k + 4);
        CopyInteger(T, P);
    }, false);
    Scratch<BigInteger> three;
    SetFromInt64(three, 3);
    Multiply(s.T, s.T, three);
    SplitQuotient(result, s.T, s.Q);
    ScaleByPow2(result, -2);
}

} // namespace

// Below kSplitWords, Bailey-Borwein-Plouffe: sum of 16^-k (4/(8k+1) - 2/(8k+4) - 1/(8k+5) - 1/(8k+6)).
// About P/4 terms of a few roundings each.
void ComputePi(BigFloat& s) {
    if (precisionWords >= kSplitWords) {
        ChudnovskyPi(s);
        return;
    }
    Scratch<BigFloat> prev, power, t, u, d, c4, c2;
    SmallInt(c4, 4);
    SmallInt(c2, 2);
    FloatFromSmallInt(s, 47);
    FloatDiv(s, s, SmallInt(d, 15));
    FloatCopy(prev, s);
    FloatCopy(power, FloatConstOne());
    for (std::int64_t k = 1;; ++k) {
        ScaleByPow2(power, -4);
        FloatDiv(t, c4, SmallInt(d, 8 * k + 1));
        FloatDiv(u, c2, SmallInt(d, 8 * k + 4));
        FloatSub(t, t, u);
        FloatDiv(u, FloatConstOne(), SmallInt(d, 8 * k + 5));
        FloatSub(t, t, u);
        FloatDiv(u, FloatConstOne(), SmallInt(d, 8 * k + 6));
        FloatSub(t, t, u);
        FloatMul(t, t, power);
        FloatAdd(s, s, t);
        if (FloatCompare(s, prev) == 0) break;
        FloatCopy(prev, s);
    }
}

// Below kSplitWords, e = 1 + 1 + 1/2 + 1/6 + ... term by term.
void ComputeE(BigFloat& sum) {
    if (precisionWords >= kSplitWords) {
        SplitE(sum);
        return;
    }
    Scratch<BigFloat> term, d;
    FloatCopy(sum, FloatConstOne());
    FloatCopy(term, FloatConstOne());
    SumSeries(sum, term, [&](std::int64_t k) { FloatDiv(term, term, SmallInt(d, k + 1)); });
}

// Below kSplitWords, ln 2 = 2 atanh(1/3) = 2 (1/3 + 1/(3 * 3^3) + 1/(5 * 3^5) + ...).
void ComputeLn2(BigFloat& sum) {
    if (precisionWords >= kSplitWords) {
        SplitLn2(sum);
        return;
    }
    Scratch<BigFloat> term, power, d, ninth;
    FloatDiv(power, FloatConstOne(), SmallInt(d, 3));
    FloatDiv(ninth, FloatConstOne(), SmallInt(d, 9));
    FloatSetZero(sum);
    FloatCopy(term, power);
    SumSeries(sum, term, [&](std::int64_t k) {
        FloatMul(power, power, ninth);
        FloatDiv(term, power, SmallInt(d, 2 * k + 1));
    });
    ScaleByPow2(sum, 1);
}

namespace {

CachedConstant cachedPi(ComputePi), cachedE(ComputeE), cachedLn2(ComputeLn2);

} // namespace

void FloatPi(BigFloat& result) { cachedPi.Get(result); }
void FloatE(BigFloat& result) { cachedE.Get(result); }
void FloatLn2(BigFloat& result) { cachedLn2.Get(result); }

} // namespace kv
