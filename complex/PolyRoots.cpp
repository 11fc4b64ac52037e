#include "complex/PolyRoots.h"

#include <utility>
#include <vector>

#include "complex/Complex.h"
#include "complex/ComplexFunctions.h"
#include "floating/Elementary.h"

namespace kv {

namespace {

Float absOf(const Complex& z) {
    Float r;
    ComplexAbs(r.rec(), z.rec());
    return r;
}

Complex sqrtOf(const Complex& z) {
    Complex r;
    ComplexSqrt(r.rec(), z.rec());
    return r;
}

std::vector<Complex> copyOf(const BigComplex* a, std::int32_t count) {
    std::vector<Complex> v;
    v.reserve(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) v.emplace_back(a[k]);
    return v;
}

// 10^(-8 words - 2): the relative size of a value that rounds away at the
// working precision, with two digits to spare.
Float convergenceEpsilon() {
    Float e;
    FloatPow(e.rec(), Float(10.0).rec(), Float(-32.0 * precisionWords / 4.0).rec());
    return e / Float(10.0) / Float(10.0);
}

// What rounding alone may leave of p(x) next to the sum of the terms' sizes:
// about 2n roundings, each of a mantissa that may hold as few as 32 (w - 1)
// + 1 bits. At a multiple root the iterates wander at this level: they never
// reach eps (which assumes 32 w bits), nor stop moving.
Float evaluationNoise(std::int32_t n) {
    return Float::pow2(-32 * (precisionWords - 1)) * Float(4.0 * n);
}

} // namespace

void EvalPolyAt(BigComplex& r, const BigComplex* a, std::int32_t n, const BigComplex& x) {
    const Complex xv(x);
    Complex s(a[n]);
    for (std::int32_t k = n - 1; k >= 0; --k) s = s * xv + Complex(a[k]);
    std::swap(r, s.rec());
}

void DeflateByRoot(BigComplex* a, std::int32_t n, const BigComplex& root) {
    const Complex x(root);
    Complex s(a[n]);
    ComplexSetZero(a[n]);
    for (std::int32_t k = n - 1; k >= 0; --k) {
        Complex t(a[k]);
        ComplexCopy(a[k], s.rec());
        s = s * x + t;
    }
}

bool LaguerreRoot(const BigComplex* a, std::int32_t n, BigComplex& x, const BigFloat& m) {
    if (n <= 0) return false;
    const Float eps = convergenceEpsilon();
    const Float noise = evaluationNoise(n);
    const std::int64_t limit = 5 * std::int64_t{n} + std::int64_t{n} * n / 2 + 400;
    if (ComplexIsZero(a[0])) {
        ComplexSetZero(x);
        return true;
    }
    const Float mv(m);
    const Complex nc{Float(n)};
    Complex xv(x), best;
    Float bestSize;
    bool ok = false, atNoise = false;
    for (std::int64_t iter = 0; iter < limit; ++iter) {
        Complex b(a[n]), d, f;
        Float err = absOf(b);
        const Float ax = absOf(xv);
        for (std::int32_t j = n - 1; j >= 0; --j) {
            f = xv * f + d;
            d = xv * d + b;
            b = xv * b + Complex(a[j]);
            err = ax * err + absOf(b);
        }
        const Float size = absOf(b);
        if (size <= err * eps) {
            ok = true;
            break;
        }
        // Down at the rounding noise, a step that does not lower |p| ends the
        // search at the best iterate: only noise is left to follow.
        if (size <= err * noise) {
            if (atNoise && size >= bestSize) {
                xv = best;
                ok = true;
                break;
            }
            if (!atNoise || size < bestSize) {
                best = xv;
                bestSize = size;
            }
            atNoise = true;
        }
        const Complex G = d / b;
        const Complex G2 = G * G;
        const Complex H = G2 - (f / b) * mv;
        const Complex sq = sqrtOf((H * Float(n) - G2) * Float(n - 1));
        Complex gp = G + sq;
        const Complex gm = G - sq;
        if (absOf(gp) < absOf(gm)) gp = gm;
        // No step can be taken (p' and p'' vanish where p does not, as for a
        // zero leading coefficient): this start has failed, it has not converged.
        if (gp.isZero()) break;
        const Complex x1 = xv - nc / gp;
        if (x1 == xv) {
            ok = true;
            break;
        }
        xv = x1;
    }
    std::swap(x, xv.rec());
    return ok;
}

bool FindRoots(BigComplex* a, std::int32_t n, BigComplex* roots) {
    const Float one(1.0), oneHalf(1.5), two(2.0);
    std::int32_t found = 0;
    while (n > 0) {
        Complex x = ComplexIsZero(a[0]) ? Complex() : Complex(0.271828, 0.031416);
        bool ok = LaguerreRoot(a, n, x.rec(), one.rec()) || LaguerreRoot(a, n, x.rec(), oneHalf.rec());
        if (!ok) {
            x = Complex(-0.0271828, 0.0);
            ok = LaguerreRoot(a, n, x.rec(), one.rec()) || LaguerreRoot(a, n, x.rec(), two.rec());
        }
        if (!ok) return false;
        ComplexCopy(roots[found++], x.rec());
        DeflateByRoot(a, n, x.rec());
        --n;
    }
    return true;
}

void SortRoots(BigComplex* roots, std::int32_t count) {
    // Selection by decreasing real part; the first of equal real parts stays first.
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t best = i;
        for (std::int32_t j = i + 1; j < count; ++j)
            if (FloatCompare(roots[j].re, roots[best].re) > 0) best = j;
        for (std::int32_t j = best; j > i; --j) std::swap(roots[j], roots[j - 1]);
    }
    for (std::int32_t k = 0; k < count - 1;) {
        if (FloatCompare(roots[k].re, roots[k + 1].re) != 0) {
            ++k;
            continue;
        }
        if (FloatCompare(roots[k].im, roots[k + 1].im) < 0) std::swap(roots[k], roots[k + 1]);
        k += 2;
    }
}

bool FindPolyRoots(BigComplex* r, BigComplex* P, const BigComplex* cf, std::int32_t n, bool roundToZero) {
    if (n < 0) return false;
    // The caller's polynomial, kept apart: r and P may share its storage.
    const std::vector<Complex> p = copyOf(cf, n + 1);
    std::vector<Complex> a = p;
    std::vector<Complex> roots(static_cast<std::size_t>(n));

    Float s = absOf(a[0]);
    const bool scaled = s > Float(1e20);
    if (scaled) {
        Float root;
        FloatPow(root.rec(), s.rec(), (Float(1.0) / Float(n)).rec());
        s = root;
        const Float q = Float(1.0) / s;
        Float factor = q;
        for (std::int32_t k = n - 1; k >= 0; --k) {
            a[k] = a[k] * factor;
            factor = factor * q;
        }
    }
    // Complex wraps the record alone, so the vectors are arrays of records.
    static_assert(sizeof(Complex) == sizeof(BigComplex));
    if (!FindRoots(&a[0].rec(), n, n ? &roots[0].rec() : nullptr)) return false;
    if (scaled)
        for (Complex& x : roots) x = x * s;

    if (roundToZero) {
        auto value = [&](const Complex& x) {
            Complex v;
            EvalPolyAt(v.rec(), &p[0].rec(), n, x.rec());
            return v;
        };
        auto apart = [](const Float& u, const Float& v) {
            return static_cast<std::int64_t>(u.topBit()) - v.topBit();
        };
        for (Complex& x : roots) {
            Float u = x.re(), v = x.im();
            if (apart(u, v) > 56) {
                const Complex f = value(x), g = value(Complex(u));
                const Float rf = f.re(), rg = g.re();
                const std::int64_t d = apart(rf, rg);
                if (abs(rg) <= abs(rf) || (d <= 1 && d >= -1)) v = Float();
            }
            if (apart(v, u) > 56) {
                const Complex f = value(Complex(u, v)), g = value(Complex(Float(), v));
                const Float jf = f.im(), jg = g.im();
                const std::int64_t d = apart(jf, jg);
                if (abs(jg) <= abs(jf) || (d <= 1 && d >= -1)) u = Float();
            }
            x = Complex(u, v);
        }
    }
    if (n) SortRoots(&roots[0].rec(), n);
    for (std::int32_t k = 0; k < n; ++k) {
        Complex v;
        EvalPolyAt(v.rec(), &p[0].rec(), n, roots[k].rec());
        ComplexCopy(r[k], roots[k].rec());
        std::swap(P[k], v.rec());
    }
    return true;
}

} // namespace kv
