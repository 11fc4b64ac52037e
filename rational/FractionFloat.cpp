#include "rational/FractionFloat.h"

namespace kv {

void FractionToFloat(BigFloat& r, const BigFraction& f) {
    Owned<BigFloat> num, den;
    FloatFromInteger(num, f.num);
    FloatFromInteger(den, f.den);
    // A zero denominator gives zero rather than failing.
    if (!FloatDiv(r, num, den)) FloatSetZero(r);
}

} // namespace kv
