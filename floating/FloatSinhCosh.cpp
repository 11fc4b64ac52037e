#include "floating/FloatSinhCosh.h"

#include "floating/Elementary.h"
#include "floating/FloatToolkit.h"

namespace kv {

// One exponential for both: (e^x -+ e^-x) / 2, the sine's series near 0
// (|x| <= 0.1, where the difference would cancel). 64 guard bits, each
// result rounded once.
void FloatSinhCosh(BigFloat& sinh, BigFloat& cosh, const BigFloat& x) {
    static const DoubleConstant tenth(0.1);
    Scratch<BigFloat> e, inv, s, c, term, q, d;
    WorkingPrecision wp = WorkingPrecision::Guard(64);
    FloatExp(e, x);
    if (FloatIsZero(e)) {  // out of the exponent range
        wp.Restore();
        FloatSetZero(sinh);
        FloatSetZero(cosh);
        return;
    }
    FloatDiv(inv, FloatConstOne(), e);
    FloatAdd(c, e, inv);
    ScaleByPow2(c, -1);
    if (FloatCompareMagnitude(x, tenth) > 0) {
        FloatSub(s, e, inv);
        ScaleByPow2(s, -1);
    } else {
        // sinh x / x = sum of x^2k / (2k+1)!
        FloatCopy(s, FloatConstOne());
        FloatMul(q, x, x);
        FloatDiv(term, q, SmallInt(d, 6));
        SumSeries(s, term, [&](std::int64_t k) {
            FloatMul(term, term, q);
            FloatDiv(term, term, SmallInt(d, (2 * k + 2) * (2 * k + 3)));
        });
        FloatMul(s, s, x);
    }
    wp.Restore();
    FloatCopy(sinh, s);
    FloatNormalize(sinh);
    FloatCopy(cosh, c);
    FloatNormalize(cosh);
}

} // namespace kv
