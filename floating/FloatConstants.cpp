// The constants pi, e and ln 2, each kept at the largest precision asked for
// and served correctly rounded (CachedConstant).
#include "floating/FloatConstants.h"

#include "floating/FloatToolkit.h"

namespace kv {

namespace {

// Bailey-Borwein-Plouffe: sum of 16^-k (4/(8k+1) - 2/(8k+4) - 1/(8k+5) - 1/(8k+6)).
// About P/4 terms of a few roundings each.
void ComputePi(BigFloat& s) {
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

// e = 1 + 1 + 1/2 + 1/6 + ...
void ComputeE(BigFloat& sum) {
    Scratch<BigFloat> term, d;
    FloatCopy(sum, FloatConstOne());
    FloatCopy(term, FloatConstOne());
    SumSeries(sum, term, [&](std::int64_t k) { FloatDiv(term, term, SmallInt(d, k + 1)); });
}

// ln 2 = 2 atanh(1/3) = 2 (1/3 + 1/(3 * 3^3) + 1/(5 * 3^5) + ...).
void ComputeLn2(BigFloat& sum) {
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

CachedConstant cachedPi(ComputePi), cachedE(ComputeE), cachedLn2(ComputeLn2);

} // namespace

void FloatPi(BigFloat& result) { cachedPi.Get(result); }
void FloatE(BigFloat& result) { cachedE.Get(result); }
void FloatLn2(BigFloat& result) { cachedLn2.Get(result); }

} // namespace kv
