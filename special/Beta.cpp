/*
 * Computes Euler's Beta function from Gamma values, or from exponentiated log-Gamma values for
 * large arguments, and the incomplete Beta integral as B(a, b) times a ratio found by a continued
 * fraction. The continued fraction runs on x or, when x lies beyond a threshold, on 1 - x with a
 * and b swapped, and the ratio is then taken from 1. Convergents are built by three-term
 * recurrences and compared at the caller's words to decide convergence.
 */
#include "special/Beta.h"

#include <cmath>

#include "floating/Elementary.h"
#include "special/Gamma.h"
#include "special/SpecialCommon.h"

namespace kv {

using special::Int;

namespace {

Float GammaOf(const Float& x) {
    Float r;
    FloatGamma(r.rec(), x.rec());
    return r;
}

Float LnGamma(const Float& x) {  // ln Gamma(x) = ln (x - 1)!
    Float r;
    // ln Gamma(x) is ln((x - 1)!), so the argument passed is x - 1.
    LnFactorial(r.rec(), (x - Int(1)).rec());
    return r;
}

} // namespace

bool Beta(BigFloat& result, const BigFloat& a, const BigFloat& b) {
    const std::int32_t W = precisionWords;
    const Float A(a), B(b);
    Float r;
    {
        WorkingPrecision guard(W + 1);
        const Float s = A + B;
        if (s > Int(86100000)) {
            // ln Gamma of arguments near 10^8 is about 2^31 in size: its
            // exponential needs that many bits more.
            WorkingPrecision wide(W + 3);
            r = exp(LnGamma(A) + LnGamma(B) - LnGamma(s));
        } else {
            // Below the threshold the three Gamma values are taken directly at one guard word.
            r = GammaOf(A) * GammaOf(B) / GammaOf(s);
        }
    }
    special::RoundTo(result, r);
    return true;
}

bool IncompleteBeta(BigFloat& result, const BigFloat& a, const BigFloat& b, const BigFloat& x) {
    const Float X(x);
    if (X.isZero()) {
        FloatSetZero(result);
        return true;
    }
    if (X.isNegative() || X > Int(1)) {
        FloatSetZero(result);
        return false;
    }
    const std::int32_t W = precisionWords;
    Float r;
    bool settled = false;
    {
        WorkingPrecision guard(W + 1);
        Float A(a), B(b), bab;
        // B(a, b) is computed with precisionWords already at W + 1, so Beta builds its own guard
        // on top of these words.
        Beta(bab.rec(), a, b);
        if (X == Int(1)) {
            // x = 1 gives B(a, b) itself; the words go back to W before rounding.
            precisionWords = W;
            special::RoundTo(result, bab);
            return true;
        }
        // x^a (1 - x)^b is taken before the swap; swapping a with b and x with 1 - x leaves it
        // unchanged.
        Float m = pow(X, A) * pow(Int(1) - X, B);
        Float xx = X;
        // Mirrors to 1 - x with a and b exchanged when x exceeds (a + 1)/(a + b + 1); a = b = 1
        // puts this at 2/3.
        const bool swap = X > (A + Int(1)) / (A + B + Int(1));
        if (swap) {
            std::swap(A, B);
            xx = Int(1) - X;
        }
        // 1/(1 + d1/(1 + d2/(1 + ...))): A_n = A_{n-1} + d_n A_{n-2}, likewise B.
        Float a0 = Int(1), b0 = Int(1), a1 = Int(1), b1, f, prev, d;
        const Float ab = A + B;
        d = -(A * ab * xx) / (A * (A + Int(1)));
        b1 = Int(1) + d;
        prev = a1 / b1;
        const double size = std::fabs(A.toDouble()) + std::fabs(B.toDouble());
        const std::int64_t limit = special::SeriesLimit(std::sqrt(size) * 64);
        // k = n/2: n = 2 gives d_2 = (b - 1) x / ((a + 1)(a + 2)), n = 3 gives d_3 = -(a + 1)(a +
        // b + 1) x / ((a + 2)(a + 3)).
        for (std::int64_t n = 2; n <= 2 * limit; ++n) {
            const std::int64_t k = n / 2;
            const Float K = Int(k);
            if (n % 2 == 0)  // d_2k
                d = K * (B - K) * xx / ((A + Int(2 * k - 1)) * (A + Int(2 * k)));
            else  // d_2k+1
                d = -((A + K) * (ab + K) * xx) / ((A + Int(2 * k)) * (A + Int(2 * k + 1)));
            Float a2 = a1 + d * a0, b2 = b1 + d * b0;
            a0 = std::move(a1);
            b0 = std::move(b1);
            a1 = std::move(a2);
            b1 = std::move(b2);
            f = a1 / b1;
            // Compared at the caller's words: the guard word takes the
            // rounding jitter of the recurrences.
            {
                WorkingPrecision compare(W);
                if (f == prev) {
                    settled = true;
                    break;
                }
            }
            prev = f;
        }
        // The ratio is x^a (1 - x)^b f / (a B(a, b)), with a after any swap; the mirrored case
        // subtracts it from 1 before scaling back by B(a, b).
        Float I = m * f / (A * bab);
        if (swap) I = Int(1) - I;
        r = bab * I;
    }
    special::RoundTo(result, r);
    // false when the bound ran out before two convergents agreed at the caller's words.
    return settled;
}

} // namespace kv
