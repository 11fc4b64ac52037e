#include "special/Kummer.h"

#include <algorithm>
#include <cmath>

#include "special/SpecialCommon.h"

namespace kv {

using special::Int;

namespace {

// One pass of the series at the current precision; `lossBits` is how far the
// largest term stood above the sum.
bool SumKummer(Float& sum, const Float& a, const Float& b, const Float& z, double& lossBits) {
    const double size = std::fabs(z.toDouble()) + std::fabs(a.toDouble()) + std::fabs(b.toDouble());
    const std::int64_t limit = special::SeriesLimit(size);
    Float term = Int(1), prev = Int(1), k;
    sum = Int(1);
    double top = 0;
    for (std::int64_t i = 1; i <= limit; ++i) {
        k = Int(i);
        term = term * (a + k - Int(1)) / (b + k - Int(1)) * z / k;
        top = std::max(top, special::Log2Abs(term));
        sum += term;
        if (sum == prev) {
            lossBits = top - special::Log2Abs(sum);
            return true;
        }
        prev = sum;
    }
    lossBits = 0;
    return false;
}

} // namespace

bool KummerMDefined(const BigFloat& a, const BigFloat& b) {
    if (FloatIsZero(b)) return FloatIsZero(a);
    if (FloatIsNegative(b) && FloatIsInteger(b))
        return FloatIsInteger(a) && FloatCompare(a, b) >= 0 && (FloatIsNegative(a) || FloatIsZero(a));
    return true;
}

bool KummerM(BigFloat& result, const BigFloat& a, const BigFloat& b, const BigFloat& z) {
    if (FloatIsZero(z) || (FloatIsZero(a) && FloatIsZero(b))) {
        FloatCopy(result, FloatConstOne());
        return true;
    }
    if (!KummerMDefined(a, b)) {
        FloatCopy(result, FloatConstOne());
        return false;
    }
    const std::int32_t W = precisionWords;
    const Float A(a), B(b), Z(z);
    Float sum;
    double loss = 0;
    bool ok;
    {
        WorkingPrecision guard(W + 1);
        ok = SumKummer(sum, A, B, Z, loss);
    }
    if (ok && loss > 16) {
        // A sum at (or exactly on) a zero of M would ask for any number of
        // words; beyond a few times the precision the caller gets what's there.
        loss = std::min(loss, 64.0 * W + 256);
        WorkingPrecision guard(W + 2 + static_cast<std::int32_t>(loss / 32));
        ok = SumKummer(sum, A, B, Z, loss);
    }
    special::RoundTo(result, sum);
    return ok;
}

} // namespace kv
