/*
 * Computes sinh x and cosh x together; cosh is always (e^x + e^-x) / 2. Above |x| = 0.1 sinh is
 * (e^x - e^-x) / 2, and at or below it sinh is x times a series.
 */
#include "floating/FloatSinhCosh.h"

#include "floating/Elementary.h"
#include "floating/FloatToolkit.h"

namespace kv {

void FloatSinhCosh(BigFloat& sinh, BigFloat& cosh, const BigFloat& x) {
    static const DoubleConstant threshold(0.1);
    Scratch<BigFloat> ax, e, inv, r, a, q, b;
    FloatAbs(ax, x);
    if (FloatCompare(ax, threshold) > 0) {
        FloatExp(e, x);
        FloatDiv(inv, FloatConstOne(), e);
        FloatSub(r, e, inv);
        FloatMul(r, r, FloatConstHalf());
    } else {
        // sinh x / x = sum of x^2k / (2k+1)!
        FloatSetZero(r);
        FloatCopy(a, FloatConstOne());
        FloatMul(q, x, x);
        for (double k = 2;; k += 2) {
            FloatAdd(b, r, a);
            // Stops once adding the term leaves the sum unchanged at the working precision.
            if (FloatCompare(b, r) == 0) break;
            FloatCopy(r, b);
            FloatMul(a, a, q);
            // a becomes x^2k / (2k+1)!: k = 2 divides by 6, k = 4 by 20, giving x^4 / 120.
            FloatDiv(a, a, (k + 1) * k);
        }
        FloatMul(r, x, r);
        FloatExp(e, x);
        FloatDiv(inv, FloatConstOne(), e);
    }
    FloatAdd(cosh, e, inv);
    FloatMul(cosh, cosh, FloatConstHalf());
    FloatCopy(sinh, r);
}

} // namespace kv
