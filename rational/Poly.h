// The BigPoly record (fraction coefficients, constant term first) and its core
// operations, and kv::Poly, a value type over it.
//
// The array always holds degree + 1 coefficients. Stripping lowers the stored
// degree while the top coefficient is zero (the array is not shrunk); the zero
// polynomial is degree 0 with coefficient 0. Sums, differences, products,
// powers, Norm and the text reader strip; coefficient replacement, the
// coefficient-wise remainders and adding a fraction keep the stored degree.
// The all-zero record (no array) is the zero polynomial. Coefficient records
// above the stored degree own nothing (stripping releases them), so a record
// is released from its stored degree.
// Destinations come first and may alias an operand. Nothing here raises.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "rational/Fraction.h"

namespace kv {

struct BigPoly {
    BigFraction* coeffs;  // degree + 1 of them
    std::int32_t degree;
};

// ---- record management ----
void ReleasePoly(BigPoly& p);
inline void ReleaseRecord(BigPoly& p) { ReleasePoly(p); }
void PolySetZero(BigPoly& r);
void PolySetConstant(BigPoly& r, const BigFraction& c);
// Coefficients from the constant term up; an empty list gives zero. Not stripped.
void PolySetCoeffs(BigPoly& r, const std::vector<BigFraction>& c);
void PolyCopy(BigPoly& dest, const BigPoly& src);  // deep, fraction copies
// Coefficient i (0 <= i <= degree; the all-zero record has coefficient 0).
const BigFraction& PolyCoeff(const BigPoly& p, std::int32_t i);
// Copy of p with coefficient i := c; false (r untouched) when i is outside
// 0..degree.
bool PolyPutCoeff(BigPoly& r, const BigPoly& p, const BigFraction& c, std::int32_t i);

void PolyStrip(BigPoly& p);
void PolyNorm(BigPoly& r, const BigPoly& p);  // stripped copy
bool PolyIsZero(const BigPoly& p);            // every coefficient zero
bool PolyIsIntegral(const BigPoly& p);        // every denominator 1
bool PolyEqual(const BigPoly& a, const BigPoly& b);

// ---- arithmetic ----
void PolyAdd(BigPoly& r, const BigPoly& a, const BigPoly& b);
void PolySub(BigPoly& r, const BigPoly& a, const BigPoly& b);
void PolyMul(BigPoly& r, const BigPoly& a, const BigPoly& b);
void PolyNegate(BigPoly& r, const BigPoly& a);  // degree kept
// With a fraction f: a + f and a - f change the constant term only; f - a is
// -(a - f); f * a multiplies every coefficient and strips; a / f divides every
// coefficient (f = 0 gives zero); f / a is f / k for a non-zero constant k and
// zero otherwise.
void PolyAddFraction(BigPoly& r, const BigPoly& a, const BigFraction& f);
void PolySubFraction(BigPoly& r, const BigPoly& a, const BigFraction& f);
void PolyFractionSub(BigPoly& r, const BigFraction& f, const BigPoly& a);
void PolyMulFraction(BigPoly& r, const BigPoly& a, const BigFraction& f);
void PolyDivFraction(BigPoly& r, const BigPoly& a, const BigFraction& f);
void PolyFractionDiv(BigPoly& r, const BigFraction& f, const BigPoly& a);

// p^y of the primitive part of p (content and sign dropped); a constant n/d
// gives n^y (the denominator dropped); y = 0 gives 1, y < 0 zero.
void PolyPower(BigPoly& r, const BigPoly& p, std::int32_t y);
// Roughly how many bits PolyPower(p, y) would occupy, for callers that must
// refuse absurd sizes before trying.
double PolyPowerBits(const BigPoly& p, std::int32_t y);

// The integer polynomial with content 1 and positive top (stored) coefficient
// that is a rational multiple of p; zero stays zero, a non-zero constant is 1.
void primitivePart(BigPoly& r, const BigPoly& p);
// The formal derivative, stripped.
void derivative(BigPoly& r, const BigPoly& p);
// Numerators replaced by their balanced residues modulo q (a Double modulus
// is truncated; one <= 0 or truncating to 0, or a BigInteger 0, gives 0);
// denominators and the stored degree kept.
void PolyModulo(BigPoly& r, const BigPoly& p, const BigInteger& q);
void PolyModulo(BigPoly& r, const BigPoly& p, double q);

// ---- division, GCD, modular powers ----
// Euclidean division over Q: x = Q y + R with deg R < deg y. Division by the
// zero polynomial gives Q = R = 0. Q and R must be distinct records; either
// may alias x or y.
void divEuclid(BigPoly& Q, BigPoly& R, const BigPoly& x, const BigPoly& y);
// The same with arithmetic modulo q (meant prime; integer coefficients): the
// quotient steps use the inverse of y's top numerator modulo trunc(q) and
// every updated coefficient is reduced. A divisor whose top coefficient
// vanishes modulo q is divided by its reduction modulo q (of lower degree;
// zero gives Q = R = 0). A top numerator that is non-zero but not invertible
// (q not prime) also gives Q = R = 0.
void divEuclid(BigPoly& Q, BigPoly& R, const BigPoly& x, const BigPoly& y, double q);
void polyRemainder(BigPoly& R, const BigPoly& x, const BigPoly& y);
// p / x^k for the largest such k, which is returned (0 for the zero polynomial).
std::int32_t divideOutX(BigPoly& r, const BigPoly& p);
// Greatest common divisor, normalized: primitive integer coefficients,
// positive top coefficient. gcd(0, 0) = 0.
void polyGCD(BigPoly& r, const BigPoly& a, const BigPoly& b);
void polyGCD(BigPoly& r, const BigPoly& a, const BigPoly& b, double q);
// (primitive part of x)^p modulo y; a constant x = n/d uses n^p. p < 0 gives 0.
// The q form reduces the numerators modulo q after every step.
void polyPowerMod(BigPoly& r, const BigPoly& x, std::int32_t p, const BigPoly& y);
void polyPowerMod(BigPoly& r, const BigPoly& x, std::int32_t p, const BigPoly& y, double q);

// ---- text ----
// Comma-separated coefficients from the constant term up, each "n" or "n/d"
// (blanks around numbers allowed; an empty field is 0; an unreadable
// numerator reads as 0). False for a zero or unreadable denominator, and r is
// then the zero polynomial. Stripped; coefficients stored as read.
bool PolyParse(BigPoly& r, const char* text);
// Coefficients separated by ", "; a malloc'ed buffer the caller frees.
char* PolyToText(const BigPoly& p);

// A temporary polynomial kept between calls (see ScratchInteger).
using ScratchPoly = Owned<BigPoly>;

// ---- value type ----
class Poly {
public:
    Poly() = default;
    // Unreadable text gives zero; use Parse to learn whether it was read.
    explicit Poly(const char* text) { PolyParse(rec_, text); }
    explicit Poly(const std::string& text) : Poly(text.c_str()) {}
    explicit Poly(const BigPoly& r) { PolyCopy(rec_, r); }
    Poly(const Fraction& c) { PolySetConstant(rec_, c.record()); }
    Poly(std::int32_t c) : Poly(Fraction(c)) {}
    // Coefficients from the constant term up; stripped.
    explicit Poly(const std::vector<Fraction>& c) {
        std::vector<BigFraction> recs;
        for (const Fraction& f : c) recs.push_back(f.record());
        PolySetCoeffs(rec_, recs);
        PolyStrip(rec_);
    }
    Poly(const Poly& o) { PolyCopy(rec_, o.rec_); }
    Poly(Poly&& o) noexcept : rec_(o.rec_) { o.rec_ = BigPoly{}; }
    ~Poly() { ReleasePoly(rec_); }
    Poly& operator=(const Poly& o) {
        PolyCopy(rec_, o.rec_);
        return *this;
    }
    Poly& operator=(Poly&& o) noexcept {
        std::swap(rec_, o.rec_);
        return *this;
    }

    static bool Parse(Poly& out, const char* text) { return PolyParse(out.rec_, text); }

    BigPoly& record() { return rec_; }
    const BigPoly& record() const { return rec_; }
    std::int32_t degree() const { return rec_.degree; }
    Fraction coeff(std::int32_t i) const { return Fraction(PolyCoeff(rec_, i)); }
    bool isZero() const { return PolyIsZero(rec_); }
    std::string str() const {
        char* t = PolyToText(rec_);
        std::string s(t);
        std::free(t);
        return s;
    }

    template <class F> static Poly of(F&& compute) {
        Poly r;
        compute(r.rec_);
        return r;
    }
    Poly operator-() const { return of([&](BigPoly& r) { PolyNegate(r, rec_); }); }
    Poly norm() const { return of([&](BigPoly& r) { PolyNorm(r, rec_); }); }
    Poly pow(std::int32_t y) const { return of([&](BigPoly& r) { PolyPower(r, rec_, y); }); }
    Poly primitive() const { return of([&](BigPoly& r) { primitivePart(r, rec_); }); }
    Poly derivative() const { return of([&](BigPoly& r) { kv::derivative(r, rec_); }); }
    Poly operator%(double q) const { return of([&](BigPoly& r) { PolyModulo(r, rec_, q); }); }

    friend Poly operator+(const Poly& a, const Poly& b) { return of([&](BigPoly& r) { PolyAdd(r, a.rec_, b.rec_); }); }
    friend Poly operator-(const Poly& a, const Poly& b) { return of([&](BigPoly& r) { PolySub(r, a.rec_, b.rec_); }); }
    friend Poly operator*(const Poly& a, const Poly& b) { return of([&](BigPoly& r) { PolyMul(r, a.rec_, b.rec_); }); }
    // Quotient and remainder of Euclidean division over Q.
    friend Poly operator/(const Poly& a, const Poly& b) {
        Poly q, rem;
        divEuclid(q.rec_, rem.rec_, a.rec_, b.rec_);
        return q;
    }
    friend Poly operator%(const Poly& a, const Poly& b) {
        return of([&](BigPoly& r) { polyRemainder(r, a.rec_, b.rec_); });
    }
    friend Poly gcd(const Poly& a, const Poly& b) { return of([&](BigPoly& r) { polyGCD(r, a.rec_, b.rec_); }); }
    friend bool operator==(const Poly& a, const Poly& b) { return PolyEqual(a.rec_, b.rec_); }
    friend bool operator!=(const Poly& a, const Poly& b) { return !PolyEqual(a.rec_, b.rec_); }

private:
    BigPoly rec_{};
};

} // namespace kv
