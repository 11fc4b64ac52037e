// Gamma by range: incomplete-gamma decomposition, Spouge, recurrence (or the
// reflection formula far below zero); the Stirling series for ln x! beyond
// the range of Gamma; Euler's constant from Gamma near 1, and by the
// Brent-McMillan series with binary splitting from kEulerSplitWords on.
#include "special/Gamma.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "floating/Elementary.h"
#include "floating/FloatToolkit.h"
#include "integer/MulDiv.h"
#include "floating/Trig.h"
#include "special/Bernoulli.h"
#include "special/SpecialCommon.h"

namespace kv {

using special::Int;
using special::RoundTo;

namespace {

const double kGammaSpougeFrom = 20000;
const double kGammaZeroAbove = 86100000;
// Below this the recurrence would take more than a thousand divisions; the
// reflection formula costs one Gamma, one sine and one division.
const std::int32_t kReflectBelow = -1000;

// Gamma(x) for 1 <= x <= 20000 at the current precision.
void GammaIncomplete(Float& r, const Float& x) {
    std::int32_t m;
    if (FloatAsInt32(x.rec(), m)) {  // (m-1)!, exact while it fits the words
        r = Int(1);
        for (std::int32_t j = 2; j < m; ++j) r *= Int(j);
        return;
    }
    special::TruncInt32(x.rec(), m);
    const Float s = x - Int(m) + Int(1);  // 1 < s < 2, exact
    const std::int32_t N = 20 * precisionWords;
    Float g;
    if (N <= 300) {
        LowerGammaSeries(g.rec(), s.rec(), Int(N).rec());
    } else {
        // The tail beyond 300 is below e^-300 of the whole, so it needs
        // about 13.5 words fewer.
        const Float n300 = Int(300);
        LowerGammaSeries(g.rec(), s.rec(), n300.rec());
        Float tail;
        {
            WorkingPrecision tailWords(std::max(precisionWords - 15, 2));
            UpperGammaFraction(tail.rec(), s.rec(), n300.rec());
        }
        g += tail;
    }
    for (std::int32_t j = 0; j <= m - 2; ++j) g *= s + Int(j);
    r = g;
}

// Gamma(x) for 20000 < x <= 86100000: Spouge with z = x - 1. The power and
// the exponential are taken as one exponential, since (z+a)^(z+1/2) alone
// leaves the exponent range near the top of the interval.
void GammaSpouge(Float& r, const Float& x) {
    const std::int32_t a = SpougeParameter(outputDigits);
    const Float z = x - Int(1);
    Float S;
    SpougeSum(S.rec(), z.rec(), a);
    const Float za = z + Int(a);
    Float half(FloatConstHalf());
    r = S * exp((z + half) * log(za) - za);
}

} // namespace

void LowerGammaSeries(BigFloat& result, const BigFloat& s, const BigFloat& N) {
    if (FloatIsNegative(s) || FloatIsZero(s) || FloatIsNegative(N) || FloatIsZero(N)) {
        FloatSetZero(result);
        return;
    }
    WorkingPrecision guard(precisionWords + 1);
    const Float S(s), n(N);
    Float sum, term = Int(1) / S, z = S, next;
    const std::int64_t limit = special::SeriesLimit(n.toDouble());
    for (std::int64_t i = 0; i < limit; ++i) {
        next = sum + term;
        if (next == sum) break;
        std::swap(sum, next);
        ++z;
        term = term * n / z;
    }
    FloatMul(result, sum.rec(), exp(S * log(n) - n).rec());
}

bool UpperGammaFraction(BigFloat& result, const BigFloat& s, const BigFloat& N) {
    if (FloatIsNegative(N) || FloatIsZero(N)) {
        FloatSetZero(result);
        return true;
    }
    const std::int32_t w = precisionWords;
    const Float S(s), n(N);
    WorkingPrecision work(2 * w);
    Float A0, B0 = Int(1), A1 = Int(1), B1 = n, f = A1 / B1, t;
    // Legendre's fraction converges like exp(-4 sqrt(b N)).
    const double bits = 32.0 * 2 * w * 0.6931;
    const double need = bits * bits / (16.0 * std::max(n.toDouble(), 1e-300)) + 64.0 * 32 * w + 100;
    const std::int64_t limit = need > 2e7 ? 20000000 : static_cast<std::int64_t>(need);
    bool settled = false;
    for (std::int64_t b = 1; b <= limit; ++b) {
        const Float B = Int(b);
        const Float bs = B - S;
        A0 = A1 + bs * A0;
        B0 = B1 + bs * B0;
        A1 = B * A1 + n * A0;
        B1 = B * B1 + n * B0;
        t = A1 / B1;
        precisionWords = w * 3 / 2;
        if (t == f) {
            settled = true;
            break;
        }
        precisionWords = 2 * w;
        std::swap(f, t);
    }
    precisionWords = std::max(w * 3 / 2, 1);
    FloatMul(result, f.rec(), exp(S * log(n) - n).rec());
    return settled;
}

std::int32_t SpougeParameter(std::int32_t digits) {
    const double D = std::max(digits, 1) + 3.0;
    const double a = std::trunc((D - std::log(D) / std::log(10.0)) * 659.0 / 526.0 - 0.5);
    return std::max(static_cast<std::int32_t>(a), 2);
}

std::int32_t SpougeWords(std::int32_t words) {
    // The largest coefficient has about 1.9 a bits; a ~ 1.25 digits.
    const std::int32_t a = SpougeParameter(outputDigits);
    return std::max(words * 14 / 10, words + 2 + (19 * a / 10 + 31) / 32);
}

void SpougeCoefficients(std::vector<Float>& c, std::int32_t a) {
    c.assign(static_cast<std::size_t>(std::max(a, 1)), Float());
    c[0] = sqrt(Int(2) * Float::pi());
    if (a < 2) return;
    const Float E = Float::e();
    Float P = exp(-Int(a - 1));  // (k-1)! e^(k-a)
    c[1] = sqrt(Int(a - 1)) / P;
    for (std::int32_t k = 2; k < a; ++k) {
        P = P * Int(k - 1) * E;
        Float t = pow(Int(a - k), Int(2 * k - 1) / Int(2)) / P;
        c[static_cast<std::size_t>(k)] = k % 2 == 0 ? -t : t;
    }
}

void SpougeSum(BigFloat& result, const BigFloat& z, std::int32_t a) {
    // One set of coefficients per (a, words), as Gamma calls this in a row.
    static std::vector<Float> coef;
    static std::int32_t coefA = -1, coefWords = -1;
    const Float Z(z);
    WorkingPrecision work(SpougeWords(precisionWords));  // the result keeps these words
    if (coefA != a || coefWords != precisionWords) {
        SpougeCoefficients(coef, a);
        coefA = a;
        coefWords = precisionWords;
    }
    Float sum = coef[0];
    for (std::int32_t k = 1; k < a; ++k) sum += coef[static_cast<std::size_t>(k)] / (Z + Int(k));
    FloatCopy(result, sum.rec());
}

void FloatGamma(BigFloat& result, const BigFloat& x) {
    const Float X(x);
    if (X > Int(static_cast<std::int64_t>(kGammaZeroAbove))) {
        FloatSetZero(result);
        return;
    }
    const std::int32_t W = precisionWords;
    Float r;
    if (X >= Int(1)) {
        if (X > Int(static_cast<std::int64_t>(kGammaSpougeFrom))) {
            WorkingPrecision guard(W + 2);
            GammaSpouge(r, X);
        } else {
            WorkingPrecision guard(W + 1);
            GammaIncomplete(r, X);
        }
        RoundTo(result, r);
        return;
    }
    if (FloatIsInteger(x)) {  // pole
        FloatSetZero(result);
        return;
    }
    std::int32_t t;
    if (!special::TruncInt32(x, t) || t < kReflectBelow) {
        // Gamma(x) = pi / (sin(pi x) Gamma(1 - x)); pi x needs the words of
        // x's integer part on top.
        const Float oneMinus = Int(1) - X;
        if (oneMinus > Int(static_cast<std::int64_t>(kGammaZeroAbove))) {  // below the exponent range
            FloatSetZero(result);
            return;
        }
        WorkingPrecision guard(W + 2 + static_cast<std::int32_t>(special::Log2Abs(X) / 32));
        Float g, s;
        FloatGamma(g.rec(), oneMinus.rec());
        const Float pi = Float::pi();
        FloatSin(s.rec(), (pi * X).rec());
        r = pi / (s * g);
        precisionWords = W;
        RoundTo(result, r);
        return;
    }
    WorkingPrecision guard(W + 2);
    const std::int32_t n = 2 - t;
    const Float y = X + Int(n);  // 1 < y < 3
    GammaIncomplete(r, y);
    for (std::int32_t i = 0; i < n; ++i) r /= X + Int(i);
    precisionWords = W;
    RoundTo(result, r);
}

// ---------------------------------------------------------------- ln x!

namespace {

// B_2h / ((2h - 1) 2h), h = 1 ... 500, read at the largest word count used so
// far (a table read once at a low precision would spoil later, longer sums).
struct StirlingTable {
    std::vector<Float> coef;
    std::int32_t words = 0;
    void fill() {
        if (precisionWords <= words) return;
        coef.assign(bernoulliCount, Float());
        Float num, den;
        for (int h = 1; h < bernoulliCount; ++h) {
            FloatParse(num.rec(), bernoulliTable[h].numerator);
            FloatParse(den.rec(), bernoulliTable[h].denominator);
            coef[static_cast<std::size_t>(h)] = num / den / Int(static_cast<std::int64_t>(2 * h - 1) * (2 * h));
        }
        words = precisionWords;
    }
};

} // namespace

bool LnFactorial(BigFloat& result, const BigFloat& x) {
    const Float X(x);
    if (X.isZero() || X == Int(1)) {
        FloatSetZero(result);
        return true;
    }
    if (X.isNegative()) {
        FloatSetZero(result);
        return false;
    }
    const std::int32_t W = precisionWords;
    Float ten = Int(10);
    if (X > Int(9) * pow(ten, 10000000)) {
        FloatSetZero(result);
        return false;
    }
    if (X <= Int(10000000)) {
        Float g, l;
        {
            WorkingPrecision guard(W + 1);
            FloatGamma(g.rec(), (X + Int(1)).rec());
            l = log(g);
        }
        RoundTo(result, l);
        return true;
    }
    WorkingPrecision guard(W + 2);
    static StirlingTable table;
    const Float z = X + Int(1);
    const Float half(FloatConstHalf());
    Float a = (z - half) * log(z) - z + half * log(Int(2) * Float::pi());
    bool good = true;
    if (z <= pow(ten, 10000)) {
        table.fill();
        good = false;
        Float d = z, prev = a;
        const Float v = Int(1) / (z * z);
        for (int h = 1; h < bernoulliCount; ++h) {
            d *= v;
            a += d * table.coef[static_cast<std::size_t>(h)];
            if (a == prev) {
                good = true;
                break;
            }
            prev = a;
        }
    }
    precisionWords = W;
    RoundTo(result, a);
    return good;
}

char* BigFactorialText(const BigFloat& x, bool& calcGood) {
    auto copy = [](const char* s) {
        char* t = static_cast<char*>(std::malloc(std::strlen(s) + 1));
        if (t) std::strcpy(t, s);
        return t;
    };
    if (FloatIsNegative(x)) return copy("0");
    if (FloatIsZero(x) || FloatCompare(x, FloatConstOne()) == 0) return copy("1");
    Float L;
    calcGood = LnFactorial(L.rec(), x);
    return FloatNumberFromLog(L.rec());
}

namespace {

constexpr std::int32_t kEulerSplitWords = 40;

// Brent-McMillan: with a_k = (n^k / k!)^2 and H_k = 1 + 1/2 + ... + 1/k,
// gamma = sum a_k H_k / sum a_k - ln n, to within pi e^(-4n), summing k up
// to about 4.97 n (where the terms have fallen by e^(-6n)).
// Over a range [a, b) of k the split keeps integers with
//   P = n^(2(b-a)), Q = prod k^2, D = prod k, C = D (sum 1/k),
//   T / Q = sum of the terms' ratios to a_(a-1),
//   V / (D Q) = the same weighted by the range's part of H_k;
// then gamma = V / (D (Q + T)) - ln n over k = 1 .. K.
struct EulerSums {
    Scratch<BigInteger> P, Q, D, C, T, V;
};

void SplitEuler(EulerSums& s, std::int64_t a, std::int64_t b, const BigInteger& n2) {
    if (b - a == 1) {
        CopyInteger(s.P, n2);
        SetFromInt64(s.Q, a * a);
        SetFromInt64(s.D, a);
        SetFromInt64(s.C, 1);
        CopyInteger(s.T, n2);
        CopyInteger(s.V, n2);
        return;
    }
    const std::int64_t m = a + (b - a) / 2;
    EulerSums r;
    SplitEuler(s, a, m, n2);
    SplitEuler(r, m, b, n2);
    Scratch<BigInteger> u, w;
    // V = D2 Q2 V1 + P1 (C1 D2 T2 + D1 V2)
    Multiply(u, s.C, r.D);
    Multiply(u, u, r.T);
    Multiply(w, s.D, r.V);
    AddSigned(u, u, w);
    Multiply(u, u, s.P);
    Multiply(w, r.D, r.Q);
    Multiply(s.V, s.V, w);
    AddSigned(s.V, s.V, u);
    // T = T1 Q2 + P1 T2
    Multiply(s.T, s.T, r.Q);
    Multiply(u, s.P, r.T);
    AddSigned(s.T, s.T, u);
    // C = C1 D2 + C2 D1
    Multiply(s.C, s.C, r.D);
    Multiply(u, r.C, s.D);
    AddSigned(s.C, s.C, u);
    Multiply(s.D, s.D, r.D);
    Multiply(s.Q, s.Q, r.Q);
    Multiply(s.P, s.P, r.P);
}

// The quotient loses the bits of ln n to the cancellation with ln n, a few
// dozen at most; the guard word and a half cover them and the roundings.
void ComputeEulerGamma(BigFloat& result) {
    WorkingPrecision wp = WorkingPrecision::Guard(48);
    const double bits = 32.0 * precisionWords;
    const std::int64_t n = static_cast<std::int64_t>(std::ceil((bits + 4) * std::log(2.0) / 4)) + 1;
    const std::int64_t K = static_cast<std::int64_t>(std::ceil(4.970625759544232 * static_cast<double>(n))) + 1;
    Scratch<BigInteger> n2;
    SetFromInt64(n2, n * n);
    EulerSums s;
    SplitEuler(s, 1, K + 1, n2);
    Scratch<BigFloat> num, den, d, logN;
    FloatFromInteger(num, s.V);
    FloatNormalize(num);
    AddSigned(s.Q, s.Q, s.T);
    FloatFromInteger(den, s.Q);
    FloatNormalize(den);
    FloatFromInteger(d, s.D);
    FloatNormalize(d);
    FloatMul(den, den, d);
    FloatDiv(num, num, den);
    FloatFromSmallInt(logN, n);
    FloatLog(logN, logN);
    FloatSub(num, num, logN);
    wp.Finish(result, num);
}

CachedConstant cachedEuler(ComputeEulerGamma);

} // namespace

void FloatEulerGamma(BigFloat& result) {
    if (precisionWords >= kEulerSplitWords) {
        cachedEuler.Get(result);
        return;
    }
    static Float cache;
    static std::int32_t cacheWords = 0;
    const std::int32_t w = precisionWords;
    if (w > cacheWords) {
        WorkingPrecision work(w + w / 4);
        const double g = std::trunc(32.0 * w / 5) * 2.09 / 5;
        Float minusG;
        FloatFromDouble(minusG.rec(), -g);
        const Float h = pow(Int(10), minusG);
        auto gamma = [](const Float& v) {
            Float r;
            FloatGamma(r.rec(), v.rec());
            return r;
        };
        const Float one = Int(1), h2 = h * Int(2);
        const Float d1 = gamma(one + h) - gamma(one - h);
        const Float d2 = gamma(one + h2) - gamma(one - h2);
        cache = -Int(2) * (d1 - d2 / Int(8)) / (Int(3) * h);
        cacheWords = w;
    }
    RoundTo(result, cache);
}

} // namespace kv
