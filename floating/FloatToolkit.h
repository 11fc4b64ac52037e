// What the floating functions share, and what the layers above (special
// functions, complex numbers, fractions) build on: scratch values, the
// working-precision guard, series summation, small integers and constants,
// cached constants, and the exponent helpers of the record layer.
//
// The shape of a function built on it (see FloatExp in Elementary.cpp):
//   special cases first; then
//   WorkingPrecision wp = WorkingPrecision::Guard(bits);  // stated guard bits
//   the method on Scratch<BigFloat> temporaries, at the raised precision;
//   wp.Finish(result, value);  // back to the caller's precision, rounded once
#pragma once
#include <cstdint>
#include <utility>

#include "floating/BigFloat.h"
#include "integer/Scratch.h"

namespace kv {

// ---- scratch values: Scratch<BigFloat> (integer/Scratch.h) ----
// Local `Scratch<BigFloat> t;` in anything that may be re-entered: Gamma
// calling itself, a recurrence calling exp and sqrt. Static ones only in
// leaf operations.

// ---- working precision ----

// Raises precisionWords for a scope and puts the caller's value back at its
// end, on every path out.
class WorkingPrecision {
public:
    // precisionWords = words for the scope.
    explicit WorkingPrecision(std::int32_t words) : saved_(precisionWords) { precisionWords = words; }
    // The caller's precision plus at least `bits` guard bits, in whole words.
    static WorkingPrecision Guard(std::int64_t bits) { return WorkingPrecision(GuardedWords(bits)); }
    ~WorkingPrecision() { Restore(); }
    WorkingPrecision(const WorkingPrecision&) = delete;
    WorkingPrecision& operator=(const WorkingPrecision&) = delete;

    // The caller's word count.
    std::int32_t saved() const { return saved_; }
    // Back to the caller's precision before the end of the scope.
    void Restore() { precisionWords = saved_; }
    // Back to the caller's precision, result = value rounded once
    // (FloatNormalize). result may be value.
    void Finish(BigFloat& result, const BigFloat& value) {
        Restore();
        FloatCopy(result, value);
        FloatNormalize(result);
    }
    // precisionWords plus at least `bits` more, clamped to the int32 range.
    static std::int32_t GuardedWords(std::int64_t bits);

private:
    std::int32_t saved_;
};

// ---- series ----

// sum += term_0 + term_1 + ...: next(k) turns term_(k-1) into term_k
// (k = 1, 2, ...). Stops when adding a term leaves the sum unchanged at the
// working precision. Each addition rounds once, so n terms add at most n/2
// units in the last place; with terms shrinking at least geometrically by
// 1/2 the tail after the stop is below one unit. Guard bits must cover both.
template <class Next> void SumSeries(BigFloat& sum, const BigFloat& term, Next next) {
    Scratch<BigFloat> following;
    for (std::int64_t k = 1;; ++k) {
        FloatAdd(following, sum, term);
        if (FloatCompare(following, sum) == 0) return;
        std::swap(sum, following.v);
        next(k);
    }
}

// SumSeries for terms that are quotients: sum += term0 + power_1 / d_1 +
// power_2 / d_2 + ..., where next(k) turns power_(k-1) into power_k and
// returns d_k (a small integer). The same sums as SumSeries with term_k =
// power_k / d_k by FloatDiv, through FloatAddQuotient, which leaves out the
// quotients' bits the sum cannot see.
template <class Next> void SumQuotientSeries(BigFloat& sum, const BigFloat& term0, const BigFloat& power, Next next);

// ---- small integers and constants ----

// The value of a Double that converts exactly (FloatFromDouble gives the
// same value): small constants and the integer divisors of the series.
void FloatFromSmallInt(BigFloat& x, std::int64_t v);
// FloatFromSmallInt into a scratch value, rounded to the working precision.
inline const BigFloat& SmallInt(BigFloat& s, std::int64_t v) {
    FloatFromSmallInt(s, v);
    FloatNormalize(s);
    return s;
}

// Read-only constants: 1 and 0.5 (mantissa 1, exponent 0 / -1).
const BigFloat& FloatConstOne();
const BigFloat& FloatConstHalf();

// A constant made once from a Double at a fixed 64 bits, whatever the
// precision of first use, so that a result never depends on what ran first.
// Meant as `static const DoubleConstant tenth(0.1);` for thresholds and
// exactly representable values (0.75, 1.5, 3); a value such as 0.1 is then
// good to 64 bits only.
class DoubleConstant {
public:
    explicit DoubleConstant(double d);
    ~DoubleConstant() { FloatRelease(v_); }
    DoubleConstant(const DoubleConstant&) = delete;
    DoubleConstant& operator=(const DoubleConstant&) = delete;
    operator const BigFloat&() const { return v_; }

private:
    BigFloat v_{};
};

// A mathematical constant computed on demand and kept at the largest
// precision asked for. compute(out) must be right to within 2^32 units of
// the last place of the working precision it runs at. The value is computed
// with guard words and served correctly rounded (rounding is checked to be
// certain, else recomputed with more words), so the digits at a precision
// never depend on which precisions were asked for before.
class CachedConstant {
public:
    using Compute = void (*)(BigFloat& out);
    explicit constexpr CachedConstant(Compute compute) : compute_(compute) {}
    ~CachedConstant() { FloatRelease(value_); }
    CachedConstant(const CachedConstant&) = delete;
    CachedConstant& operator=(const CachedConstant&) = delete;
    // result = the constant rounded to precisionWords.
    void Get(BigFloat& result);

private:
    Compute compute_;
    BigFloat value_{};
    std::int32_t words_ = 0;
};

template <class Next> void SumQuotientSeries(BigFloat& sum, const BigFloat& term0, const BigFloat& power, Next next) {
    Scratch<BigFloat> following, d;
    FloatAdd(following, sum, term0);
    for (std::int64_t k = 1;; ++k) {
        if (FloatCompare(following, sum) == 0) return;
        std::swap(sum, following.v);
        const std::int64_t dk = next(k);
        FloatAddQuotient(following, sum, power, SmallInt(d, dk));
    }
}

// ---- exponents ----

// Stores e as x's exponent; outside the int32 range x becomes zero and the
// range error is flagged instead of wrapping.
inline bool StoreExponent(BigFloat& x, std::int64_t e) {
    if (e < INT32_MIN || e > INT32_MAX) {
        floatRangeError = true;
        FloatSetZero(x);
        return false;
    }
    x.exponent = static_cast<std::int32_t>(e);
    return true;
}

// x = x * 2^k exactly (the exponent moves); false, x zero and the range
// flag set when the exponent would leave the int32 range.
inline bool ScaleByPow2(BigFloat& x, std::int64_t k) {
    if (FloatIsZero(x)) return true;
    return StoreExponent(x, static_cast<std::int64_t>(x.exponent) + k);
}

// floor(log2 |x|) without the int32 clamp of FloatTopBit; 0 for zero.
std::int64_t TopBit64(const BigFloat& x);

// Rounds the magnitude m (sign in m.size) with exponent e, as FloatNormalize.
void NormalizeParts(BigInteger& m, std::int64_t& e);

} // namespace kv
