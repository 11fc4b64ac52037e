// The BigFraction record and its core operations, and kv::Fraction, a value
// type over it for the polynomial and matrix layers and for tests.
//
// Arithmetic results are reduced with a positive denominator (zero is 0/1).
// Copies, negation, absolute value and powers keep the form of their operand,
// so a reduced operand gives a reduced result; the host's pair constructors
// store unreduced pairs, which the next arithmetic operation reduces.
// The all-zero record (0 over 0) reads as 0/1 everywhere.
// Destinations come first and may alias an operand. Nothing here raises.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include "integer/BigInteger.h"
#include "integer/Integer.h"
#include "integer/Scratch.h"

namespace kv {

struct BigFraction {
    BigInteger num;  // carries the sign
    BigInteger den;
};

// ---- record management ----
void ReleaseFraction(BigFraction& f);
inline void ReleaseRecord(BigFraction& f) { ReleaseFraction(f); }
// A zero denominator in the copy becomes 1.
void FractionCopy(BigFraction& dest, const BigFraction& src);
void FractionSetInt32(BigFraction& r, std::int32_t n);       // n/1
void FractionSetInteger(BigFraction& r, const BigInteger& n);  // n/1
// trunc(x)/1: toward zero; a finite x outside the 64-bit range converts
// exactly, NaN and the infinities give 0.
void FractionSetDouble(BigFraction& r, double x);
// num/den unreduced, a negative denominator's sign moved to the numerator;
// false (r untouched) when den is 0.
bool FractionSetPair(BigFraction& r, const BigInteger& num, const BigInteger& den);

inline bool FractionIsZero(const BigFraction& x) { return x.num.size == 0; }
inline int FractionSign(const BigFraction& x) { return x.num.size < 0 ? -1 : x.num.size > 0; }
// Denominator 1 (or the all-zero record's 0): the integral fast paths.
inline bool FractionIsIntegral(const BigFraction& x) {
    return x.den.size == 0 || (x.den.size == 1 && x.den.limbs[0] == 1);
}

// Divides num and den by gcd(|num|, den); a zero numerator gives 0/1.
void reduceFraction(BigFraction& r);

// ---- arithmetic (reduced results) ----
void FractionAdd(BigFraction& r, const BigFraction& a, const BigFraction& b);
void FractionSub(BigFraction& r, const BigFraction& a, const BigFraction& b);
void FractionMul(BigFraction& r, const BigFraction& a, const BigFraction& b);
// False, r untouched, when b is 0.
bool FractionDiv(BigFraction& r, const BigFraction& a, const BigFraction& b);
void FractionNegate(BigFraction& r, const BigFraction& x);
void FractionAbs(BigFraction& r, const BigFraction& x);
// -1, 0 or 1.
int FractionCompare(const BigFraction& a, const BigFraction& b);
// x^n componentwise; n < 0 gives (1/x)^|n|. False (r untouched) for a zero
// base with n <= 0, and for |n| = 2^31 unless |x| = 1.
bool FractionPower(BigFraction& r, const BigFraction& x, std::int32_t n);

// ---- text ----
// "n" or "n/d" (each side read by ParseDecimal: blanks, signs, a decimal
// point and an exponent allowed); reduced, positive denominator. On failure
// r holds 0/1.
bool FractionParse(BigFraction& r, const char* text);
// "n" when the denominator is 1 (or 0), else "n/d"; not reduced first.
// A malloc'ed buffer the caller frees.
char* FractionToText(const BigFraction& x);

// A temporary fraction kept between calls (see ScratchInteger).
using ScratchFraction = Owned<BigFraction>;

// ---- value type ----
class Fraction {
public:
    Fraction() { FractionSetInt32(rec_, 0); }
    Fraction(std::int32_t n) { FractionSetInt32(rec_, n); }
    Fraction(const Integer& n) { FractionSetInteger(rec_, n.record()); }
    explicit Fraction(double x) { FractionSetDouble(rec_, x); }
    // Unreadable text gives 0; use Parse to learn whether it was read.
    explicit Fraction(const char* text) { FractionParse(rec_, text); }
    explicit Fraction(const std::string& text) : Fraction(text.c_str()) {}
    explicit Fraction(const BigFraction& r) { FractionCopy(rec_, r); }
    // num/den reduced; a zero denominator gives 0.
    Fraction(const Integer& num, const Integer& den) {
        if (FractionSetPair(rec_, num.record(), den.record())) reduceFraction(rec_);
        else FractionSetInt32(rec_, 0);
    }
    Fraction(const Fraction& o) { FractionCopy(rec_, o.rec_); }
    Fraction(Fraction&& o) noexcept : rec_(o.rec_) { o.rec_ = BigFraction{}; }
    ~Fraction() { ReleaseFraction(rec_); }
    Fraction& operator=(const Fraction& o) {
        FractionCopy(rec_, o.rec_);
        return *this;
    }
    Fraction& operator=(Fraction&& o) noexcept {
        std::swap(rec_, o.rec_);
        return *this;
    }

    static bool Parse(Fraction& out, const char* text) { return FractionParse(out.rec_, text); }

    BigFraction& record() { return rec_; }
    const BigFraction& record() const { return rec_; }
    Integer num() const { return Integer(rec_.num); }
    Integer den() const { return rec_.den.size ? Integer(rec_.den) : Integer(1); }
    bool isZero() const { return FractionIsZero(rec_); }
    bool isIntegral() const { return FractionIsIntegral(rec_); }
    int sign() const { return FractionSign(rec_); }
    std::string str() const {
        char* t = FractionToText(rec_);
        std::string s(t);
        std::free(t);
        return s;
    }

    Fraction operator-() const {
        Fraction r;
        FractionNegate(r.rec_, rec_);
        return r;
    }
    Fraction abs() const {
        Fraction r;
        FractionAbs(r.rec_, rec_);
        return r;
    }
    Fraction sqr() const { return *this * *this; }
    // A zero base with n <= 0 gives 0.
    Fraction pow(std::int32_t n) const {
        Fraction r;
        FractionPower(r.rec_, rec_, n);
        return r;
    }

    Fraction& operator+=(const Fraction& b) {
        FractionAdd(rec_, rec_, b.rec_);
        return *this;
    }
    Fraction& operator-=(const Fraction& b) {
        FractionSub(rec_, rec_, b.rec_);
        return *this;
    }
    Fraction& operator*=(const Fraction& b) {
        FractionMul(rec_, rec_, b.rec_);
        return *this;
    }
    // Division by zero leaves the value unchanged.
    Fraction& operator/=(const Fraction& b) {
        FractionDiv(rec_, rec_, b.rec_);
        return *this;
    }
    friend Fraction operator+(const Fraction& a, const Fraction& b) {
        Fraction r;
        FractionAdd(r.rec_, a.rec_, b.rec_);
        return r;
    }
    friend Fraction operator-(const Fraction& a, const Fraction& b) {
        Fraction r;
        FractionSub(r.rec_, a.rec_, b.rec_);
        return r;
    }
    friend Fraction operator*(const Fraction& a, const Fraction& b) {
        Fraction r;
        FractionMul(r.rec_, a.rec_, b.rec_);
        return r;
    }
    // Division by zero gives 0.
    friend Fraction operator/(const Fraction& a, const Fraction& b) {
        Fraction r;
        FractionDiv(r.rec_, a.rec_, b.rec_);
        return r;
    }

    friend int compare(const Fraction& a, const Fraction& b) { return FractionCompare(a.rec_, b.rec_); }
    friend bool operator==(const Fraction& a, const Fraction& b) { return compare(a, b) == 0; }
    friend bool operator!=(const Fraction& a, const Fraction& b) { return compare(a, b) != 0; }
    friend bool operator<(const Fraction& a, const Fraction& b) { return compare(a, b) < 0; }
    friend bool operator<=(const Fraction& a, const Fraction& b) { return compare(a, b) <= 0; }
    friend bool operator>(const Fraction& a, const Fraction& b) { return compare(a, b) > 0; }
    friend bool operator>=(const Fraction& a, const Fraction& b) { return compare(a, b) >= 0; }

    friend std::ostream& operator<<(std::ostream& os, const Fraction& x) { return os << x.str(); }
    // Reads one word of at most 511 characters.
    friend std::istream& operator>>(std::istream& is, Fraction& x) {
        std::string word;
        is >> word;
        if (word.size() > 511) word.resize(511);
        if (!FractionParse(x.rec_, word.c_str())) std::cout << "conversion error!" << std::endl;
        return is;
    }

private:
    BigFraction rec_{};
};

} // namespace kv
