#include "special/Erf.h"

#include <cmath>

#include "floating/Elementary.h"
#include "special/Kummer.h"
#include "special/SpecialCommon.h"

namespace kv {

using special::Int;

namespace {

const double kAsymptoticFrom = 1000;

Float Abs(const Float& x) { return abs(x); }

// erfc(|x|) by the asymptotic series converges to `words` words once its
// smallest term, about e^-x^2, is below them (with a margin).
bool AsymptoticConverges(const Float& x, std::int32_t words) {
    const double x2 = x.toDouble() * x.toDouble();
    return x2 > (32.0 * words + 24) * 0.6931471805599453;
}

// 2 x M(1, 3/2, x^2) e^(-x^2) / sqrt(pi) at the current precision.
bool ErfKummer(Float& r, const Float& x) {
    const Float x2 = x * x;
    Float m;
    const Float threeHalves = Int(3) / Int(2);
    const bool ok = KummerM(m.rec(), Int(1).rec(), threeHalves.rec(), x2.rec());
    r = m * Int(2) * x * exp(-x2) / sqrt(Float::pi());
    return ok;
}

} // namespace

bool ErfcAsymptotic(BigFloat& result, const BigFloat& x) {
    const std::int32_t W = precisionWords;
    const Float X(x);
    // e^-x^2 needs the bits of x^2 on top of the result's.
    WorkingPrecision guard(W + 1 + static_cast<std::int32_t>((2 * special::Log2Abs(X) + 33) / 32));
    const Float e = Int(2) * X * X;
    Float sum = Int(1), prev = Int(1), term = Int(1), t;
    bool ok = false;
    const std::int64_t limit = special::SeriesLimit(e.toDouble());
    for (std::int64_t k = 1; k <= limit; ++k) {
        t = -term * Int(2 * k - 1) / e;
        sum += t;
        if (sum == prev) {
            ok = true;
            break;
        }
        if (FloatCompareMagnitude(t.rec(), term.rec()) >= 0) break;
        term = t;
        prev = sum;
    }
    const Float r = sum * exp(-(X * X)) / (X * sqrt(Float::pi()));
    precisionWords = W;
    special::RoundTo(result, r);
    return ok;
}

bool Erf(BigFloat& result, const BigFloat& x) {
    const std::int32_t W = precisionWords;
    const Float X(x);
    const Float ax = Abs(X);
    bool ok;
    Float r;
    if (ax >= Int(static_cast<std::int64_t>(kAsymptoticFrom)) || AsymptoticConverges(ax, W + 2)) {
        // erf is 1 - erfc with erfc below the working precision: the
        // asymptotic series says so at once, where Kummer's would take
        // about e x^2 terms.
        Float c;
        {
            WorkingPrecision guard(W + 1);
            ok = ErfcAsymptotic(c.rec(), ax.rec());
            r = Int(1) - c;
        }
        if (ok || ax >= Int(static_cast<std::int64_t>(kAsymptoticFrom))) {
            if (X.isNegative()) r = -r;
            special::RoundTo(result, r);
            return ok;
        }
    }
    {
        WorkingPrecision guard(W + 1);
        ok = ErfKummer(r, X);
    }
    special::RoundTo(result, r);
    return ok;
}

bool Erfc(BigFloat& result, const BigFloat& x) {
    const std::int32_t W = precisionWords;
    const Float X(x);
    const Float limit = Int(static_cast<std::int64_t>(kAsymptoticFrom));
    Float r;
    bool ok;
    if (X >= limit) return ErfcAsymptotic(result, x);
    if (X <= -limit) {
        {
            WorkingPrecision guard(W + 1);
            ok = ErfcAsymptotic(r.rec(), (-X).rec());
            r = Int(2) - r;
        }
        special::RoundTo(result, r);
        return ok;
    }
    if (X.isNegative() || X.isZero()) {  // 1 + erf|x|: nothing cancels
        WorkingPrecision guard(W + 1);
        ok = Erf(r.rec(), x);
        r = Int(1) - r;
    } else if (AsymptoticConverges(X, W + 1) && ErfcAsymptotic(result, x)) {
        return true;
    } else {
        // 1 - erf x loses about x^2 log2(e) bits.
        const double x2 = X.toDouble() * X.toDouble();
        WorkingPrecision guard(W + 2 + static_cast<std::int32_t>(x2 * 1.4426950408889634 / 32));
        ok = ErfKummer(r, X);
        r = Int(1) - r;
    }
    special::RoundTo(result, r);
    return ok;
}

} // namespace kv
