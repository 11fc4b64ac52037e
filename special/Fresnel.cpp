/*
 * Computes the Fresnel integrals S and C. Up to |x| = 10 they come from the power series at
 * widened precision; beyond that, the auxiliary series f and g are combined with the sine and
 * cosine of pi y^2 / 2, and the sign is flipped for negative x. AuxiliaryAt gives f or g with one
 * guard word. Every path rounds back to the caller's words.
 */
#include "special/Fresnel.h"

#include <algorithm>
#include <cmath>

#include "floating/Elementary.h"
#include "floating/Trig.h"
#include "special/SpecialCommon.h"

namespace kv {

using special::Int;

namespace {

const double kAsymptoticAbove = 10;

// The power series of S (sine) or C at the current precision.
Float PowerSeries(const Float& x, bool sine) {
    const Float pi = Float::pi();
    const Float h = pi * x * x / Int(2);
    // Each step multiplies the term by q = (pi x^2 / 2)^2 times a rational factor. For the sine
    // the first term 1/3, scaled by pi x^3 / 2 at the end, gives the leading pi x^3 / 6.
    const Float q = h * h;
    Float term = sine ? Int(1) / Int(3) : Int(1);
    Float sum = term, prev = sum;
    const std::int64_t limit = special::SeriesLimit(q.toDouble());
    for (std::int64_t k = 1; k <= limit; ++k) {
        if (sine)
            term = -term * q * Int(4 * k - 1) / (Int(4 * k + 3) * Int(2 * k) * Int(2 * k + 1));
        else
            term = -term * q * Int(4 * k - 3) / (Int(4 * k + 1) * Int(2 * k) * Int(2 * k - 1));
        sum += term;
        // Stops once a term no longer changes the sum; otherwise it stops after SeriesLimit(q)
        // terms.
        if (sum == prev) break;
        prev = sum;
    }
    return sine ? sum * pi * x * x * x / Int(2) : sum * x;
}

// The auxiliary series: f (g = false) or g, at the current precision.
bool Auxiliary(Float& r, const Float& x, bool isG) {
    const Float pi = Float::pi();
    const Float px = pi * x * x;
    const Float q = px * px;
    Float sum = Int(1), prev = Int(1), term = Int(1), t;
    bool ok = false;
    const std::int64_t limit = special::SeriesLimit();
    for (std::int64_t k = 1; k <= limit; ++k) {
        if (isG)
            t = -term * Int(4 * k - 1) * Int(4 * k + 1) / q;
        else
            t = -term * Int(4 * k - 3) * Int(4 * k - 1) / q;
        sum += t;
        if (sum == prev) {
            ok = true;
            break;
        }
        // The series diverges: after its smallest term the terms grow. A growing term ends the
        // loop with ok false, and the partial sum is kept.
        if (FloatCompareMagnitude(t.rec(), term.rec()) > 0) break;
        term = t;
        prev = sum;
    }
    r = isG ? sum / (pi * pi * x * x * x) : sum / (pi * x);
    return ok;
}

bool Fresnel(BigFloat& result, const BigFloat& x, bool sine) {
    const std::int32_t W = precisionWords;
    const Float X(x);
    const Float y = abs(X);
    Float v;
    bool ok = true;
    if (y <= Int(static_cast<std::int64_t>(kAsymptoticAbove))) {
        const double h = 1.5707963267948966 * y.toDouble() * y.toDouble();
        // Extra words are h log2(e) / 32 for terms near e^h. At y = 10, h is about 157, so about 7
        // words, giving W + 9 unless 2W is larger.
        WorkingPrecision work(std::max(2 * W, W + 2 + static_cast<std::int32_t>(h * 1.4426950408889634 / 32)));
        v = PowerSeries(X, sine);
        precisionWords = W;
        special::RoundTo(result, v);
        return true;
    }
    {
        WorkingPrecision guard(W + 1);
        Float f, g;
        ok = Auxiliary(f, y, false);
        // Both series always run; ok is true only if both settled.
        ok = Auxiliary(g, y, true) && ok;
        // theta = pi y^2 / 2 with the bits of its integer part on top, so that
        // its sine and cosine keep the working precision.
        Float s, c;
        {
            // Log2Abs(y) doubled is about the bit count of theta's integer part.
            WorkingPrecision wide(W + 2 + static_cast<std::int32_t>((2 * special::Log2Abs(y) + 34) / 32));
            const Float theta = Float::pi() * y * y / Int(2);
            FloatSin(s.rec(), theta.rec());
            FloatCos(c.rec(), theta.rec());
        }
        const Float half(FloatConstHalf());
        v = sine ? half - f * c - g * s : half + f * s - g * c;
        // S and C are odd, so the value for |x| is negated.
        if (X.isNegative()) v = -v;
    }
    special::RoundTo(result, v);
    return ok;
}

bool AuxiliaryAt(BigFloat& result, const BigFloat& x, bool isG) {
    const std::int32_t W = precisionWords;
    Float r;
    bool ok;
    {
        WorkingPrecision guard(W + 1);
        ok = Auxiliary(r, Float(x), isG);
    }
    special::RoundTo(result, r);
    return ok;
}

} // namespace

bool FresnelS(BigFloat& result, const BigFloat& x) { return Fresnel(result, x, true); }
bool FresnelC(BigFloat& result, const BigFloat& x) { return Fresnel(result, x, false); }
bool FresnelAuxF(BigFloat& result, const BigFloat& x) { return AuxiliaryAt(result, x, false); }
bool FresnelAuxG(BigFloat& result, const BigFloat& x) { return AuxiliaryAt(result, x, true); }

} // namespace kv
