// ln x by the arithmetic-geometric mean: for s = x 2^m >= 2^(W/2),
// ln s = pi / (2 AGM(1, 4/s)) to a relative 2^-W, so ln x = pi / (2 AGM) - m ln 2.
// The mean is homogeneous, AGM(1, 4/s) = (4/s) AGM(s/4, 1), so the steps start
// from s/4 and 1 and pi s / 8 replaces a division by s with a product.
// About 2 log2 W steps of one product and one square root each; the last one
// is a correction at half the precision or less.
#include <algorithm>
#include <bit>

#include "floating/BitBurst.h"
#include "floating/Elementary.h"
#include "floating/FloatToolkit.h"

namespace kv {

void LogAgm(BigFloat& result, const BigFloat& x) {
    Scratch<BigFloat> a, b, t, L, d;
    FloatSub(t, x, FloatConstOne());
    if (FloatIsZero(t)) {
        FloatSetZero(result);
        return;
    }
    // pi / (2 AGM) and m ln 2 are near W/2 while their difference, ln x, is
    // about x - 1 near 1: guard for the bits that cancel, for the size of the
    // two terms, and for the rounding of some 2 log2 W steps.
    const std::int64_t cancelled = std::max<std::int64_t>(0, -TopBit64(t) + 1);
    const std::int64_t callerBits = 32 * static_cast<std::int64_t>(precisionWords);
    const std::int64_t sizeBits = 64 - std::countl_zero(static_cast<std::uint64_t>(callerBits));
    WorkingPrecision wp = WorkingPrecision::Guard(cancelled + 2 * sizeBits + 16);
    const std::int64_t W = 32 * static_cast<std::int64_t>(precisionWords);
    // s = x 2^m >= 2^(W/2 + 2); the steps start from s/4 = x 2^(m - 2) and 1.
    const std::int64_t m = W / 2 + 3 - TopBit64(x);
    FloatCopy(a, x);
    ScaleByPow2(a, m - 2);
    FloatCopy(b, FloatConstOne());
    // The relative gap squares at each step. Once it is below 2^-(W/4) the
    // mean is (a + b)/2 - (a - b)^2 / (16 (a + b)/2) with an error of the
    // order of the gap's fourth power.
    std::int64_t gap = 0;
    for (;;) {
        FloatSub(t, a, b);
        if (FloatIsZero(t)) break;
        gap = TopBit64(a) - TopBit64(t);
        if (gap > W / 4 + 4) break;
        FloatMul(t, a, b);
        FloatAdd(a, a, b);
        ScaleByPow2(a, -1);
        FloatSqrt(b, t);
    }
    FloatAdd(a, a, b);
    if (!FloatIsZero(t)) {
        // (a - b)^2 / (4 (a + b)) is below 2^-(2 gap - 2) of a + b: it needs
        // W - 2 gap bits and a guard word
        WorkingPrecision narrow(static_cast<std::int32_t>(std::max<std::int64_t>(W - 2 * gap + 63, 64) / 32 + 1));
        FloatCopy(d, a);
        FloatNormalize(d);
        FloatMul(t, t, t);
        FloatDiv(t, t, d);
        ScaleByPow2(t, -2);
        narrow.Restore();
        FloatSub(a, a, t);
    }
    // 2 AGM(s/4, 1) is in a; ln s = pi s / (8 AGM(s/4, 1)) = pi x 2^(m - 2) / a
    FloatPi(t);
    FloatMul(t, t, x);
    ScaleByPow2(t, m - 2);
    FloatDiv(a, t, a);
    FloatLn2(L);
    FloatMul(L, L, SmallInt(d, m));
    FloatSub(a, a, L);
    wp.Finish(result, a);
}

} // namespace kv
