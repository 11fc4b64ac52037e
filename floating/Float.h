// kv::Float: a value type over the BigFloat record for the upper layers and
// tests. Every operation is the core operation of the same name, so results
// are rounded to the working precision exactly as the record operations are.
#pragma once
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include "floating/BigFloat.h"
#include "floating/Elementary.h"

namespace kv {

// Owns one BigFloat record, r_, and gives it value semantics: copies go through FloatCopy, moves
// hand the record over, and the destructor releases it with FloatRelease.
class Float {
public:
    Float() = default;
    // Whole numbers under 10^15 come in exactly; anything else is printed as %.14e and parsed, so
    // 0.1 becomes the decimal 0.1 at the working precision, not the binary double's value.
    Float(double d) { FloatFromDouble(r_, d); }  // through 15 decimal digits
    // Every int is below 10^15 in magnitude, so FloatFromDouble takes its integer path and skips
    // the text; 1000000 comes in exact.
    Float(int v) { FloatFromDouble(r_, v); }
    explicit Float(const char* text) { FloatParse(r_, text); }  // unreadable: 0
    explicit Float(const BigInteger& v) { FloatFromInteger(r_, v); }
    explicit Float(const BigFloat& v) { FloatCopy(r_, v); }
    Float(const Float& o) { FloatCopy(r_, o.r_); }
    // Copies o's record field by field and resets o's to the empty record, so this object alone
    // holds the storage afterwards.
    Float(Float&& o) noexcept : r_(o.r_) { o.r_ = {}; }
    Float& operator=(const Float& o) {
        FloatCopy(r_, o.r_);
        return *this;
    }
    Float& operator=(Float&& o) noexcept {
        // Swapping hands this object's old record to o, whose destructor releases it.
        std::swap(r_, o.r_);
        return *this;
    }
    ~Float() { FloatRelease(r_); }

    // Direct access for calling the core functions; writing through it changes this value in
    // place.
    BigFloat& rec() { return r_; }
    const BigFloat& rec() const { return r_; }
    bool isZero() const { return FloatIsZero(r_); }
    bool isNegative() const { return FloatIsNegative(r_); }
    std::int32_t topBit() const { return FloatTopBit(r_); }

    // Text with `digits` significant digits (outputDigits by default).
    std::string str(std::int32_t digits) const {
        // FloatToText allocates the text with the C allocator, so it is freed here once copied; a
        // zero value or digits <= 0 gives "0".
        char* t = FloatToText(r_, digits);
        std::string s(t);
        std::free(t);
        return s;
    }
    std::string str() const { return str(outputDigits); }
    double toDouble() const {
        double d;
        // FloatToDouble reads back 16-digit text with sscanf; a zero value, or text that cannot be
        // read, leaves d at 0.0.
        FloatToDouble(r_, d);
        return d;
    }

    Float operator-() const { return make([&](BigFloat& r) { FloatNegate(r, r_); }); }
    friend Float operator+(const Float& a, const Float& b) { return make([&](BigFloat& r) { FloatAdd(r, a.r_, b.r_); }); }
    friend Float operator-(const Float& a, const Float& b) { return make([&](BigFloat& r) { FloatSub(r, a.r_, b.r_); }); }
    friend Float operator*(const Float& a, const Float& b) { return make([&](BigFloat& r) { FloatMul(r, a.r_, b.r_); }); }
    // Division by zero gives zero; callers that care test the divisor.
    friend Float operator/(const Float& a, const Float& b) { return make([&](BigFloat& r) { FloatDiv(r, a.r_, b.r_); }); }
    // Compound forms compute straight into r_, with no temporary Float.
    Float& operator+=(const Float& b) { FloatAdd(r_, r_, b.r_); return *this; }
    Float& operator-=(const Float& b) { FloatSub(r_, r_, b.r_); return *this; }
    Float& operator*=(const Float& b) { FloatMul(r_, r_, b.r_); return *this; }
    Float& operator/=(const Float& b) { FloatDiv(r_, r_, b.r_); return *this; }
    Float& operator++() { FloatAdd(r_, r_, 1.0); return *this; }  // the Double 1
    Float& operator--() { FloatSub(r_, r_, 1.0); return *this; }

    // Comparisons at the working precision (FloatCompare), no tolerance.
    friend int compare(const Float& a, const Float& b) { return FloatCompare(a.r_, b.r_); }
    friend bool operator==(const Float& a, const Float& b) { return compare(a, b) == 0; }
    friend bool operator!=(const Float& a, const Float& b) { return compare(a, b) != 0; }
    friend bool operator<(const Float& a, const Float& b) { return compare(a, b) < 0; }
    friend bool operator<=(const Float& a, const Float& b) { return compare(a, b) <= 0; }
    friend bool operator>(const Float& a, const Float& b) { return compare(a, b) > 0; }
    friend bool operator>=(const Float& a, const Float& b) { return compare(a, b) >= 0; }

    friend Float abs(const Float& x) { return make([&](BigFloat& r) { FloatAbs(r, x.r_); }); }
    friend Float floor(const Float& x) { return make([&](BigFloat& r) { FloatFloor(r, x.r_); }); }
    friend Float ceil(const Float& x) { return make([&](BigFloat& r) { FloatCeil(r, x.r_); }); }
    friend Float trunc(const Float& x) { return make([&](BigFloat& r) { FloatTrunc(r, x.r_); }); }
    friend Float round(const Float& x) { return make([&](BigFloat& r) { FloatRound(r, x.r_); }); }
    friend Float sqrt(const Float& x) { return make([&](BigFloat& r) { FloatSqrt(r, x.r_); }); }
    friend Float exp(const Float& x) { return make([&](BigFloat& r) { FloatExp(r, x.r_); }); }
    friend Float log(const Float& x) { return make([&](BigFloat& r) { FloatLog(r, x.r_); }); }
    friend Float pow(const Float& x, std::int32_t n) { return make([&](BigFloat& r) { FloatPowI(r, x.r_, n); }); }
    friend Float pow(const Float& x, const Float& y) { return make([&](BigFloat& r) { FloatPow(r, x.r_, y.r_); }); }
    friend bool isInteger(const Float& x) { return FloatIsInteger(x.r_); }
    // Served from the constant caches: the first call at a precision computes the value, later
    // calls take the kept one, correctly rounded.
    static Float pi() { return make([](BigFloat& r) { FloatPi(r); }); }
    static Float e() { return make([](BigFloat& r) { FloatE(r); }); }
    static Float ln2() { return make([](BigFloat& r) { FloatLn2(r); }); }
    static Float pow2(std::int32_t k) { return make([&](BigFloat& r) { FloatPow2(r, k); }); }

    // Text streams (not reachable from the host): outputDigits digits out;
    // one word in, "conversion error!" when it cannot be read.
    friend std::ostream& operator<<(std::ostream& os, const Float& x) { return os << x.str(); }
    // Reads one whitespace-separated word; if the read fails x is unchanged, and if the word is
    // not a number FloatParse leaves x zero while the stream stays good.
    friend std::istream& operator>>(std::istream& is, Float& x) {
        std::string word;
        if (is >> word && !FloatParse(x.r_, word.c_str())) std::cerr << "conversion error!" << std::endl;
        return is;
    }

private:
    // Builds a result: out starts with the empty record, f writes the core operation's result into
    // it, and it leaves by return value.
    template <class F> static Float make(F&& f) {
        Float out;
        f(out.r_);
        return out;
    }
    // Value-initialized, so a default Float holds the empty record.
    BigFloat r_{};
};

} // namespace kv
