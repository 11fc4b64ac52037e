// kv::Integer: a value type over the BigInteger record for upper layers and
// tests. Every operation is one core operation into a fresh or the same record.
#pragma once
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include "integer/BigInteger.h"
#include "integer/MulDiv.h"

namespace kv {

// Wraps one BigInteger record and gives it value semantics: copies go through CopyInteger, a move
// hands the record over and leaves the source empty, and the destructor releases it with
// ReleaseInteger. The record's size field carries the sign, negative for negative values and zero
// for zero. Compound operators write the result back into this object's own record, while binary
// operators write into a fresh record that is returned by value. Every comparison derives from the
// sign of CompareSigned, and text goes in through ParseDecimal and out through FormatDecimal.
class Integer {
public:
    Integer() = default;
    // Not explicit, so plain int operands convert implicitly in mixed expressions such as a + 5 or
    // a == 0.
    Integer(std::int32_t v) { SetFromInt32(rec_, v); }
    explicit Integer(double x) { SetFromDouble(rec_, x); }
    // Unreadable text leaves zero; use Parse to learn whether it was read.
    explicit Integer(const char* text) { ParseDecimal(rec_, text); }
    explicit Integer(const std::string& text) : Integer(text.c_str()) {}
    explicit Integer(const BigInteger& r) { CopyInteger(rec_, r); }
    Integer(const Integer& o) { CopyInteger(rec_, o.rec_); }
    // Resetting the source to an empty record keeps its destructor from releasing the storage that
    // now belongs to this object.
    Integer(Integer&& o) noexcept : rec_(o.rec_) { o.rec_ = BigInteger{}; }
    ~Integer() { ReleaseInteger(rec_); }

    Integer& operator=(const Integer& o) {
        CopyInteger(rec_, o.rec_);
        return *this;
    }
    Integer& operator=(Integer&& o) noexcept {
        // Swapping hands the old value to o, whose destructor then releases it, so no release is
        // needed here.
        std::swap(rec_, o.rec_);
        return *this;
    }
    Integer& operator=(double x) {
        SetFromDouble(rec_, x);
        return *this;
    }
    Integer& operator=(std::int32_t v) {
        SetFromInt32(rec_, v);
        return *this;
    }

    // Unlike the text constructor, this reports failure through ParseDecimal's result.
    static bool Parse(Integer& out, const char* text) { return ParseDecimal(out.rec_, text); }

    BigInteger& record() { return rec_; }
    const BigInteger& record() const { return rec_; }
    bool isZero() const { return rec_.size == 0; }
    // A positive size converts from bool to 1, so the result is -1, 0 or 1.
    int sign() const { return rec_.size < 0 ? -1 : rec_.size > 0; }

    std::string str() const {
        // FormatDecimal returns a heap buffer; it is copied into s before std::free, and freeing
        // it first would leave s reading freed memory.
        char* t = FormatDecimal(rec_);
        std::string s(t);
        std::free(t);
        return s;
    }

    Integer operator-() const {
        Integer r(*this);
        // Only the sign of size flips, and the limbs are untouched; zero stays zero because -0 is
        // 0.
        r.rec_.size = -r.rec_.size;
        return r;
    }

    Integer& operator+=(const Integer& b) {
        // The left operand's record is also the output, so no temporary Integer is made.
        AddSigned(rec_, rec_, b.rec_);
        return *this;
    }
    Integer& operator-=(const Integer& b) {
        SubtractSigned(rec_, rec_, b.rec_);
        return *this;
    }
    Integer& operator*=(const Integer& b) {
        Multiply(rec_, rec_, b.rec_);
        return *this;
    }
    // Division by zero leaves the value unchanged.
    Integer& operator/=(const Integer& b) {
        Divide(rec_, rec_, b.rec_);
        return *this;
    }

    friend Integer operator+(const Integer& a, const Integer& b) {
        // r starts as an empty record, and the core operation fills it.
        Integer r;
        AddSigned(r.rec_, a.rec_, b.rec_);
        return r;
    }
    friend Integer operator-(const Integer& a, const Integer& b) {
        Integer r;
        SubtractSigned(r.rec_, a.rec_, b.rec_);
        return r;
    }
    friend Integer operator*(const Integer& a, const Integer& b) {
        Integer r;
        Multiply(r.rec_, a.rec_, b.rec_);
        return r;
    }
    // Truncated quotient; by zero gives 0.
    friend Integer operator/(const Integer& a, const Integer& b) {
        Integer r;
        Divide(r.rec_, a.rec_, b.rec_);
        return r;
    }
    // Balanced residue modulo |m|; by zero gives 0.
    friend Integer operator%(const Integer& a, const Integer& m) {
        Integer r;
        Modulo(r.rec_, a.rec_, m.rec_);
        return r;
    }
    friend Integer operator%(const Integer& a, double m) {
        Integer r;
        ModuloByDouble(r.rec_, a.rec_, m);
        return r;
    }

    // Passes the same record as both operands of one Multiply.
    Integer sqr() const { return *this * *this; }
    // base^n; 0^0 gives 1 and 0^negative 0 (Power reports those as failures).
    Integer pow(std::int32_t n) const {
        Integer r;
        Power(r.rec_, rec_, n);
        return r;
    }
    // An exponent outside the signed 32-bit range gives 0.
    Integer pow(const Integer& e) const {
        Integer r;
        PowerBigExponent(r.rec_, rec_, e.rec_);
        return r;
    }
    Integer shiftLeft(std::int32_t n) const {
        Integer r;
        ShiftLeft(r.rec_, rec_, n);
        return r;
    }
    Integer shiftRight(std::int32_t n) const {
        Integer r;
        ShiftRight(r.rec_, rec_, n);
        return r;
    }

    // Each relational operator below compares this one result with zero, so all of them agree with
    // CompareSigned.
    friend int compare(const Integer& a, const Integer& b) { return CompareSigned(a.rec_, b.rec_); }
    friend bool operator==(const Integer& a, const Integer& b) { return compare(a, b) == 0; }
    friend bool operator!=(const Integer& a, const Integer& b) { return compare(a, b) != 0; }
    friend bool operator<(const Integer& a, const Integer& b) { return compare(a, b) < 0; }
    friend bool operator<=(const Integer& a, const Integer& b) { return compare(a, b) <= 0; }
    friend bool operator>(const Integer& a, const Integer& b) { return compare(a, b) > 0; }
    friend bool operator>=(const Integer& a, const Integer& b) { return compare(a, b) >= 0; }

    friend std::ostream& operator<<(std::ostream& os, const Integer& x) { return os << x.str(); }
    // Reads one word of at most 1024 characters.
    friend std::istream& operator>>(std::istream& is, Integer& x) {
        std::string word;
        is >> word;
        // Longer words keep only their first 1024 characters; for example, a 1500-digit word is
        // read as its leading 1024 digits.
        if (word.size() > 1024) word.resize(1024);
        // A failed parse prints a message on std::cout, and the stream's state is left unchanged.
        if (!ParseDecimal(x.rec_, word.c_str())) std::cout << "conversion error!\n";
        return is;
    }

private:
    // Empty-initialized, so a default-constructed Integer has size 0, which is zero.
    BigInteger rec_{};
};

} // namespace kv
