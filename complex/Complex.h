// kv::Complex: a value type over the BigComplex record for the upper layers
// and tests. Each operator is the record operation of the same meaning, so
// results round exactly as the record operations do.
#pragma once
#include <cstdlib>
#include <string>
#include <utility>

#include "complex/BigComplex.h"
#include "floating/Float.h"

namespace kv {

// Complex owns one BigComplex record and forwards every operation to the record functions, so each
// result rounds at the working precision in force. Binary operators build a fresh value through
// make, which hands a zeroed record to the record operation as its destination. Compound
// assignments write into r_ itself, since the record operations allow the destination to alias an
// operand. Copying is an exact ComplexCopy, moving hands over the record's storage, and the
// destructor releases it.
class Complex {
public:
    Complex() = default;
    Complex(double re, double im = 0.0) { ComplexFromDoubles(r_, re, im); }
    Complex(const Float& re, const Float& im = Float()) {
        FloatCopy(r_.re, re.rec());
        FloatCopy(r_.im, im.rec());
    }
    explicit Complex(const BigComplex& z) { ComplexCopy(r_, z); }
    explicit Complex(const char* text) { ComplexParse(r_, text); }  // unreadable: 0
    Complex(const Complex& o) { ComplexCopy(r_, o.r_); }
    // The source is reset to the all-zero record so that its destructor releases nothing now owned
    // by this value; otherwise both would free the same storage.
    Complex(Complex&& o) noexcept : r_(o.r_) { o.r_ = {}; }
    Complex& operator=(const Complex& o) {
        ComplexCopy(r_, o.r_);
        return *this;
    }
    // The swap hands this value's old storage to o, whose destructor then releases it.
    Complex& operator=(Complex&& o) noexcept {
        std::swap(r_, o.r_);
        return *this;
    }
    ~Complex() { ComplexRelease(r_); }

    BigComplex& rec() { return r_; }
    const BigComplex& rec() const { return r_; }
    Float re() const { return Float(r_.re); }
    Float im() const { return Float(r_.im); }
    bool isZero() const { return ComplexIsZero(r_); }

    // ComplexToText returns malloc'ed text, so it is copied into the string and freed here.
    std::string str(std::int32_t digits) const {
        char* t = ComplexToText(r_, digits);
        std::string s(t);
        std::free(t);
        return s;
    }
    std::string str() const { return str(outputDigits); }

    Complex operator-() const { return make([&](BigComplex& r) { ComplexNegate(r, r_); }); }
    friend Complex operator+(const Complex& a, const Complex& b) { return make([&](BigComplex& r) { ComplexAdd(r, a.r_, b.r_); }); }
    friend Complex operator-(const Complex& a, const Complex& b) { return make([&](BigComplex& r) { ComplexSub(r, a.r_, b.r_); }); }
    friend Complex operator*(const Complex& a, const Complex& b) { return make([&](BigComplex& r) { ComplexMul(r, a.r_, b.r_); }); }
    friend Complex operator/(const Complex& a, const Complex& b) { return make([&](BigComplex& r) { ComplexDiv(r, a.r_, b.r_); }); }
    friend Complex operator*(const Complex& a, const Float& x) { return make([&](BigComplex& r) { ComplexScale(r, a.r_, x.rec()); }); }
    // Scaling works part by part, so the operand order does not change the result and the other
    // overload is reused.
    friend Complex operator*(const Float& x, const Complex& a) { return a * x; }
    friend Complex operator+(const Complex& a, const Float& x) { return make([&](BigComplex& r) { ComplexAdd(r, a.r_, x.rec()); }); }
    friend Complex operator-(const Complex& a, const Float& x) { return make([&](BigComplex& r) { ComplexSub(r, a.r_, x.rec()); }); }
    friend Complex operator-(const Float& x, const Complex& a) { return make([&](BigComplex& r) { ComplexSub(r, x.rec(), a.r_); }); }
    friend Complex operator/(const Float& x, const Complex& a) { return make([&](BigComplex& r) { ComplexDiv(r, x.rec(), a.r_); }); }
    Complex& operator+=(const Complex& b) { ComplexAdd(r_, r_, b.r_); return *this; }
    Complex& operator-=(const Complex& b) { ComplexSub(r_, r_, b.r_); return *this; }
    Complex& operator*=(const Complex& b) { ComplexMul(r_, r_, b.r_); return *this; }
    Complex& operator/=(const Complex& b) { ComplexDiv(r_, r_, b.r_); return *this; }

    friend bool operator==(const Complex& a, const Complex& b) { return ComplexEquals(a.r_, b.r_); }
    friend bool operator!=(const Complex& a, const Complex& b) { return !ComplexEquals(a.r_, b.r_); }

private:
    // out starts as the all-zero record 0 + 0i, so f always writes into a valid destination that
    // the returned value then owns.
    template <class F> static Complex make(F&& f) {
        Complex out;
        f(out.r_);
        return out;
    }
    // The all-zero initializer is 0 + 0i holding no storage, which the defaulted constructor
    // relies on.
    BigComplex r_{};
};

} // namespace kv
