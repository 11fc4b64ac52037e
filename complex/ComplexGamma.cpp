#include "complex/ComplexGamma.h"

#include <cmath>
#include <utility>

#include "complex/Complex.h"
#include "complex/ComplexFunctions.h"
#include "floating/Elementary.h"

namespace kv {

namespace {

void store(BigComplex& r, Complex&& v) { std::swap(r, v.rec()); }

Complex apply(void (*fn)(BigComplex&, const BigComplex&), const Complex& z) {
    Complex r;
    fn(r.rec(), z.rec());
    return r;
}

// Gamma(z) for Re z >= 0 by Spouge's approximation, one guard word, rounded back.
Complex Spouge(const Complex& z) {
    Complex result;
    {
        WorkingPrecision guard(precisionWords + 1);
        const std::int32_t a = SpougeTerms(outputDigits);
        const Complex w = z - Float(1.0);
        Complex s;
        ComplexSpougeSum(s.rec(), w.rec(), a);
        const Complex wa = w + Float(a);
        Complex p;
        ComplexPow(p.rec(), wa.rec(), (w + Float(0.5)).rec());
        result = (s * p) * apply(ComplexExp, -wa);
    }
    FloatNormalize(result.rec().re);
    FloatNormalize(result.rec().im);
    return result;
}

} // namespace

std::int32_t SpougeTerms(std::int32_t digits) {
    // Below one digit the formula means nothing; use the start-up 16.
    const double d = digits < 1 ? 16.0 : digits;
    return static_cast<std::int32_t>((d - std::log(d) / std::log(10.0)) * 659.0 / 526.0 - 0.5) + 1;
}

void ComplexSpougeSum(BigComplex& r, const BigComplex& w, std::int32_t a) {
    Complex sum;
    {
        WorkingPrecision guard(static_cast<std::int32_t>(1.4 * precisionWords));
        const Complex wv(w);
        const Float E = Float::e();
        Float b = exp(Float(1.0 - a));
        sum = Complex(sqrt(Float(2.0) * Float::pi()));
        if (a > 1) sum += sqrt(Float(a - 1.0)) / ((wv + Float(1.0)) * b);
        for (std::int32_t k = 2; k <= a - 1; ++k) {
            b = b * Float(k - 1.0) * E;
            Float t;
            FloatPowD(t.rec(), Float(a - k + 0.0).rec(), k - 0.5);
            t = t / b;
            if (k % 2 == 0) t = -t;
            sum += t / (wv + Float(k + 0.0));
        }
    }
    store(r, std::move(sum));
}

void ComplexGamma(BigComplex& r, const BigComplex& z) {
    const Complex v(z);
    if (v.re().isNegative()) {
        // Gamma(z) Gamma(1 - z) = pi / sin(pi z)
        const Complex u = Float(1.0) - v;
        const Float pi = Float::pi();
        const Complex s = apply(ComplexSin, u * pi);
        store(r, pi / (Spouge(u) * s));
        return;
    }
    store(r, Spouge(v));
}

} // namespace kv
