#include "complex/ComplexGamma.h"

#include <utility>
#include <vector>

#include "complex/Complex.h"
#include "complex/ComplexFunctions.h"
#include "floating/FloatToolkit.h"
#include "special/Gamma.h"

namespace kv {

namespace {

void store(BigComplex& r, Complex&& v) { std::swap(r, v.rec()); }

Complex apply(void (*fn)(BigComplex&, const BigComplex&), const Complex& z) {
    Complex r;
    fn(r.rec(), z.rec());
    return r;
}

// Gamma(z) for Re z >= 0, one guard word, rounded back. The power and the
// exponential are one exponential: (w + a)^(w + 1/2) alone may leave the
// exponent range where the product does not.
Complex Spouge(const Complex& z) {
    Complex result;
    {
        WorkingPrecision guard(precisionWords + 1);
        const std::int32_t a = SpougeParameter(outputDigits);
        const Complex w = z - Float(1.0);
        Complex s;
        ComplexSpougeSum(s.rec(), w.rec(), a);
        const Complex wa = w + Float(a);
        const Complex e = (w + Float(0.5)) * apply(ComplexLog, wa) - wa;
        result = s * apply(ComplexExp, e);
    }
    FloatNormalize(result.rec().re);
    FloatNormalize(result.rec().im);
    return result;
}

} // namespace

void ComplexSpougeSum(BigComplex& r, const BigComplex& w, std::int32_t a) {
    // One set of coefficients per (a, words): a caller often runs several.
    static std::vector<Float> coef;
    static std::int32_t coefA = -1, coefWords = -1;
    const Complex W(w);
    WorkingPrecision work(SpougeWords(precisionWords));
    if (coefA != a || coefWords != precisionWords) {
        SpougeCoefficients(coef, a);
        coefA = a;
        coefWords = precisionWords;
    }
    Complex sum(coef[0]);
    for (std::int32_t k = 1; k < a; ++k) sum += coef[static_cast<std::size_t>(k)] / (W + Float(k));
    store(r, std::move(sum));
}

void ComplexGamma(BigComplex& r, const BigComplex& z) {
    const Complex v(z);
    if (v.im().isZero()) {
        Float g;
        FloatGamma(g.rec(), z.re);
        store(r, Complex(g));
        return;
    }
    if (v.re().isNegative()) {
        // Gamma(z) Gamma(1 - z) = pi / sin(pi z), and sin(pi (1 - z)) = sin(pi z)
        const Complex u = Float(1.0) - v;
        const Float pi = Float::pi();
        store(r, pi / (Spouge(u) * apply(ComplexSin, u * pi)));
        return;
    }
    store(r, Spouge(v));
}

} // namespace kv
