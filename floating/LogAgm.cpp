// ln x by the arithmetic-geometric mean: for s = x 2^m >= 2^(W/2),
// ln s = pi / (2 AGM(1, 4/s)) to a relative 2^-W, so ln x = pi / (2 AGM) - m ln 2.
// About log2 W steps of one product and one square root each.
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
    // s = x 2^m >= 2^(W/2 + 2), and 4/s = 2^(2 - m) / x.
    const std::int64_t m = W / 2 + 3 - TopBit64(x);
    FloatDiv(b, FloatConstOne(), x);
    ScaleByPow2(b, 2 - m);
    FloatCopy(a, FloatConstOne());
    // The relative gap squares at each step: once it is below 2^-(W/2), the
    // next arithmetic mean is the limit to 2^-W.
    for (;;) {
        FloatSub(t, a, b);
        if (FloatIsZero(t) || TopBit64(t) < TopBit64(a) - W / 2 - 4) break;
        FloatMul(t, a, b);
        FloatAdd(a, a, b);
        ScaleByPow2(a, -1);
        FloatSqrt(b, t);
    }
    FloatAdd(a, a, b);
    FloatPi(t);
    FloatDiv(a, t, a);  // pi / (2 AGM) with the 2 of the last mean
    FloatLn2(L);
    FloatMul(L, L, SmallInt(d, m));
    FloatSub(a, a, L);
    wp.Finish(result, a);
}

} // namespace kv
