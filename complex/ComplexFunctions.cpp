#include "complex/ComplexFunctions.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "complex/Complex.h"
#include "floating/Elementary.h"
#include "floating/FloatSinhCosh.h"
#include "floating/FloatToolkit.h"
#include "floating/Trig.h"

namespace kv {

namespace {

template <void (*Fn)(BigFloat&, const BigFloat&)> Float real(const Float& x) {
    Float r;
    Fn(r.rec(), x.rec());
    return r;
}
template <void (*Fn)(BigComplex&, const BigComplex&)> Complex apply(const Complex& z) {
    Complex r;
    Fn(r.rec(), z.rec());
    return r;
}

Float halfPi() { return Float::pi() * Float(0.5); }

// i*z and -i*z without arithmetic.
Complex timesI(const Complex& z) { return Complex(-z.im(), z.re()); }
Complex timesMinusI(const Complex& z) { return Complex(z.im(), -z.re()); }

// z is exactly d + 0i.
bool isReal(const Complex& z, double d) { return ComplexEquals(z.rec(), d); }

void store(BigComplex& r, Complex&& v) { std::swap(r, v.rec()); }

} // namespace

void ComplexAbs(BigFloat& r, const BigComplex& z) {
    const Float x(z.re), y(z.im);
    FloatSqrt(r, (x * x + y * y).rec());
}

void ComplexArg(BigFloat& r, const BigComplex& z) {
    const Float x(z.re), y(z.im);
    Float out;
    if (x.isZero() && y.isZero()) {
    } else if (x.isZero()) {
        out = y.isNegative() ? -halfPi() : halfPi();
    } else if (y.isZero()) {
        if (x.isNegative()) out = Float::pi();
    } else {
        const Float t = real<FloatAtan>(abs(y / x));
        if (x.isNegative()) out = y.isNegative() ? t - Float::pi() : Float::pi() - t;
        else out = y.isNegative() ? -t : t;
    }
    std::swap(r, out.rec());
}

void ComplexPolar(BigFloat& abs, BigFloat& arg, const BigComplex& z) {
    ComplexArg(arg, z);  // before abs: abs may alias a part of z
    ComplexAbs(abs, z);
}

// The larger part comes from sqrt((|z| + |x|) / 2), the smaller one from
// |y| / (2 * larger): taking both from (|z| +- x) / 2 would cancel near the
// real axis and lose every digit of the small part.
void ComplexSqrt(BigComplex& r, const BigComplex& z) {
    const Float x(z.re), y(z.im);
    if (x.isZero() && y.isZero()) return ComplexSetZero(r);
    Float m;
    ComplexAbs(m.rec(), z);
    const Float big = sqrt((m + abs(x)) * Float(0.5));
    Float small = y.isZero() ? Float() : abs(y) / (big + big);
    Float re = big, im = small;
    if (x.isNegative()) std::swap(re, im);
    if (y.isNegative()) im = -im;
    store(r, Complex(re, im));
}

void ComplexSqr(BigComplex& r, const BigComplex& z) { ComplexMul(r, z, z); }

void ComplexExp(BigComplex& r, const BigComplex& z) {
    const Float x(z.re), y(z.im);
    const Float e = exp(x);
    store(r, Complex(e * real<FloatCos>(y), e * real<FloatSin>(y)));
}

void ComplexLog(BigComplex& r, const BigComplex& z) {
    const Float x(z.re), y(z.im);
    if (x.isZero() && y.isZero()) return ComplexSetZero(r);
    if (!y.isZero() || x <= Float()) {
        Float m, a;
        ComplexAbs(m.rec(), z);
        ComplexArg(a.rec(), z);
        store(r, Complex(log(m), a));
    } else {
        store(r, Complex(log(x)));
    }
}

void ComplexPow(BigComplex& r, const BigComplex& z, const BigComplex& w) {
    if (ComplexIsZero(w)) return store(r, Complex(1.0));
    if (ComplexIsZero(z)) return ComplexSetZero(r);
    if (ComplexEquals(z, 1.0)) return store(r, Complex(1.0));
    const Complex p = Complex(w) * apply<ComplexLog>(Complex(z));
    ComplexExp(r, p.rec());
}

void ComplexPowInt(BigComplex& r, const BigComplex& z, std::int32_t n) {
    if (n == 0 || ComplexEquals(z, 1.0)) return store(r, Complex(1.0));
    if (ComplexIsZero(z)) return ComplexSetZero(r);
    std::uint32_t m = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    const int bits = std::bit_width(m);
    m <<= 32 - bits;
    const Complex base(z);
    Complex p(1.0);
    for (int i = 0; i < bits; ++i, m <<= 1) {
        p *= p;
        if (m & 0x80000000u) p *= base;
    }
    if (n < 0) p = Complex(1.0) / p;
    store(r, std::move(p));
}

void ComplexSin(BigComplex& r, const BigComplex& z) {
    const Float x(z.re), y(z.im);
    Float sh, ch;
    FloatSinhCosh(sh.rec(), ch.rec(), y.rec());
    store(r, Complex(real<FloatSin>(x) * ch, real<FloatCos>(x) * sh));
}

void ComplexCos(BigComplex& r, const BigComplex& z) {
    const Float x(z.re), y(z.im);
    Float sh, ch;
    FloatSinhCosh(sh.rec(), ch.rec(), y.rec());
    store(r, Complex(real<FloatCos>(x) * ch, -real<FloatSin>(x) * sh));
}

void ComplexTan(BigComplex& r, const BigComplex& z) {
    const Complex q = apply<ComplexCos>(Complex(z));
    if (q.isZero()) return ComplexSetZero(r);
    store(r, apply<ComplexSin>(Complex(z)) / q);
}

void ComplexSinh(BigComplex& r, const BigComplex& z) {
    store(r, timesMinusI(apply<ComplexSin>(timesI(Complex(z)))));
}

void ComplexCosh(BigComplex& r, const BigComplex& z) { store(r, apply<ComplexCos>(timesI(Complex(z)))); }

void ComplexTanh(BigComplex& r, const BigComplex& z) {
    store(r, timesMinusI(apply<ComplexTan>(timesI(Complex(z)))));
}

namespace {

// The inverse functions go through atan((1 - y + ix) / (1 + y - ix)), which
// cancels for arguments near 0, far from 0, near the singular points of the
// quotient and with parts of very different size; without guard words some
// of their printed digits are wrong. The guard grows with those ratios
// (capped) and the result is rounded back to the working precision.
std::int32_t InverseGuardWords(const BigComplex& z) {
    const bool re = !FloatIsZero(z.re), im = !FloatIsZero(z.im);
    std::int64_t bits = 64;
    std::int64_t top = 0;
    if (re && im) {
        const std::int64_t a = FloatTopBit(z.re), b = FloatTopBit(z.im);
        bits += a > b ? a - b : b - a;
        top = a > b ? a : b;
    } else if (re || im) {
        top = FloatTopBit(re ? z.re : z.im);
    }
    bits += 2 * (top < 0 ? -top : top);
    const std::int64_t words = std::min<std::int64_t>(bits / 32 + 1, 64);
    return static_cast<std::int32_t>(words);
}

template <Complex (*Fn)(const Complex&)> void guarded(BigComplex& r, const BigComplex& z) {
    Complex v;
    {
        WorkingPrecision guard(precisionWords + InverseGuardWords(z));
        v = Fn(Complex(z));
    }
    FloatNormalize(v.rec().re);
    FloatNormalize(v.rec().im);
    store(r, std::move(v));
}

Complex atanOf(const Complex& z) {
    const Float x = z.re(), y = z.im();
    if (x.isZero() && (y.isZero() || y == Float(-1.0))) return Complex();
    const Float one(1.0);
    const Complex n(one - y, x), d(one + y, -x);
    const Complex L = apply<ComplexLog>(n / d);
    Float im = y.isZero() ? Float() : -L.re() * Float(0.5);
    return Complex(L.im() * Float(0.5), im);
}

// sqrt(1 - z^2), with 1 - z^2 as (1 - re) + i(-im).
Complex cosineOf(const Complex& z) {
    const Complex z2 = z * z;
    return apply<ComplexSqrt>(Complex(Float(1.0) - z2.re(), -z2.im()));
}

Complex asinOf(const Complex& v) {
    if (v.isZero()) return Complex();
    if (isReal(v, 1.0)) return Complex(halfPi());
    if (isReal(v, -1.0)) return Complex(-halfPi());
    if (v.im().isZero() && v.re() < Float(-1.0)) return -asinOf(-v);
    return atanOf(v / cosineOf(v));
}

Complex acosOf(const Complex& v) {
    if (isReal(v, 1.0)) return Complex();
    if (isReal(v, -1.0)) return Complex(Float::pi());
    if (v.isZero()) return Complex(halfPi());
    Complex w = atanOf(cosineOf(v) / v);
    if (v.re().isNegative()) w = Complex(w.re() + Float::pi(), w.im());
    return w;
}

Complex asinhOf(const Complex& z) { return timesMinusI(asinOf(timesI(z))); }

// acosh z = +-i acos z; the sign that gives a real part >= 0 is the principal
// value (i acos z alone is its negative for real z > 1 and below the axis).
Complex acoshOf(const Complex& z) {
    const Complex q = acosOf(z);
    return q.im() > Float() ? timesMinusI(q) : timesI(q);
}

Complex atanhOf(const Complex& z) { return timesMinusI(atanOf(timesI(z))); }

} // namespace

void ComplexATan(BigComplex& r, const BigComplex& z) { guarded<atanOf>(r, z); }
void ComplexASin(BigComplex& r, const BigComplex& z) { guarded<asinOf>(r, z); }
void ComplexACos(BigComplex& r, const BigComplex& z) { guarded<acosOf>(r, z); }
void ComplexASinh(BigComplex& r, const BigComplex& z) { guarded<asinhOf>(r, z); }
void ComplexACosh(BigComplex& r, const BigComplex& z) { guarded<acoshOf>(r, z); }
void ComplexATanh(BigComplex& r, const BigComplex& z) { guarded<atanhOf>(r, z); }

} // namespace kv
