#include "special/ExpIntegral.h"

#include <algorithm>
#include <cmath>

#include "floating/Elementary.h"
#include "special/Gamma.h"
#include "special/SpecialCommon.h"

namespace kv {

using special::Int;

namespace {

// E_n(x) by its power series at the current precision; `lossBits` is how far
// the largest part stood above the result.
//   n not a positive integer: x^(n-1) Gamma(1-n) - sum (-x)^k / (k! (1-n+k))
//   n a positive integer:     (-x)^(n-1)/(n-1)! (psi(n) - ln x) - sum_{k != n-1} (-x)^k / (k! (k-n+1))
void Series(Float& r, const Float& n, const Float& x, double& lossBits) {
    std::int32_t ni = 0;
    const bool integer = FloatAsInt32(n.rec(), ni) && ni >= 1;
    Float sum, p = Int(1), prev, t;  // p = (-x)^k / k!
    double top = -1e9;
    const std::int64_t limit = special::SeriesLimit(x.toDouble());
    for (std::int64_t k = 0; k <= limit; ++k) {
        if (k > 0) p = -p * x / Int(k);
        if (!(integer && k == ni - 1)) {
            t = p / (Int(k + 1) - n);
            top = std::max(top, special::Log2Abs(t));
            prev = sum;
            sum -= t;
            if (k > ni && sum == prev) break;
        }
    }
    Float lead;
    if (integer) {
        Float psi, g;
        FloatEulerGamma(g.rec());
        psi = -g;
        for (std::int32_t j = 1; j < ni; ++j) psi += Int(1) / Int(j);
        Float pn = Int(1);  // (-x)^(n-1)/(n-1)!
        for (std::int32_t j = 1; j < ni; ++j) pn = -pn * x / Int(j);
        lead = pn * (psi - log(x));
    } else {
        Float g;
        FloatGamma(g.rec(), (Int(1) - n).rec());
        lead = pow(x, n - Int(1)) * g;
    }
    top = std::max(top, special::Log2Abs(lead));
    r = lead + sum;
    lossBits = top - special::Log2Abs(r);
}

} // namespace

bool ExpIntegral(BigFloat& result, const BigFloat& n, const BigFloat& x) {
    const Float N(n), X(x);
    if (X.isNegative() || (X.isZero() && N <= Int(1))) {
        FloatSetZero(result);
        return false;
    }
    const std::int32_t W = precisionWords;
    Float r;
    bool ok = true;
    if (X.isZero()) {
        WorkingPrecision guard(W + 1);
        r = Int(1) / (N - Int(1));
    } else if (X < Int(2 + W) && N < Int(100000)) {
        double loss;
        {
            WorkingPrecision guard(W + 1);
            Series(r, N, X, loss);
        }
        if (loss > 16) {
            loss = std::min(loss, 64.0 * W + 256);
            WorkingPrecision guard(W + 2 + static_cast<std::int32_t>(loss / 32));
            Series(r, N, X, loss);
        }
    } else {
        WorkingPrecision guard(W + 1);
        Float g;
        ok = UpperGammaFraction(g.rec(), (Int(1) - N).rec(), x);
        r = g * pow(X, N - Int(1));
    }
    special::RoundTo(result, r);
    return ok;
}

} // namespace kv
