// Square root, exponential, logarithm and powers. Each function
// computes at the caller's precision plus stated guard bits and rounds once;
// the series divide by one-limb integers, so a term costs a single-limb
// division.
#include "floating/Elementary.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "floating/BitBurst.h"
#include "floating/FloatToolkit.h"
#include "integer/Limbs.h"
#include "integer/NumberTheory.h"

namespace kv {

namespace {

// Guard bits of a function whose method adds a few units in the last place
// per series term: 64 bits cover series of up to 2^40 terms with room for
// the printed digits.
constexpr std::int64_t kGuardBits = 64;

// Bits needed to hold |v| (0 for 0).
std::int64_t BitLength(std::int64_t v) {
    const std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return 64 - std::countl_zero(m);
}

// 2 atanh z = 2 (z + z^3/3 + z^5/5 + ...) for |z| <= 1/5: at least 4.6 bits
// per term.
void TwiceAtanhSeries(BigFloat& result, const BigFloat& z) {
    Scratch<BigFloat> power, q;
    FloatSetZero(result);
    FloatCopy(power, z);
    FloatMul(q, z, z);
    SumQuotientSeries(result, z, power, [&](std::int64_t k) {
        FloatMul(power, power, q);
        return 2 * k + 1;
    });
    ScaleByPow2(result, 1);
}

// ln(1 + t) for -1/4 <= t <= 1/2 at the working precision, from t itself:
// z = t / (2 + t) keeps its relative accuracy however small t is.
void LogNearOne(BigFloat& result, const BigFloat& t) {
    Scratch<BigFloat> z, d;
    FloatAdd(d, t, SmallInt(z, 2));
    FloatDiv(z, t, d);
    TwiceAtanhSeries(result, z);
}

// ln x for x > 0 at a high working precision: the AGM, or within
// 2^-(P/16) of 1 (where the AGM would need many more bits) the atanh
// series, which needs only some 8 terms there.
void LogHighPrecision(BigFloat& result, const BigFloat& x) {
    Scratch<BigFloat> t;
    FloatSub(t, x, FloatConstOne());
    if (!FloatIsZero(t) && TopBit64(t) < -2 * static_cast<std::int64_t>(precisionWords)) {
        LogNearOne(result, t);
        return;
    }
    LogAgm(result, x);
}

// ln x for x > 0 at the working precision, which must carry the guard bits
// for i ln 2 (see FloatLog); `fast` from kLogAgmWords of the caller's words.
void LogPositive(BigFloat& result, const BigFloat& x, bool fast) {
    static const DoubleConstant threeQuarters(0.75), threeHalves(1.5);
    if (fast) {
        LogHighPrecision(result, x);
        return;
    }
    Scratch<BigFloat> y, t, L, d;
    std::int64_t i = 0;
    FloatCopy(y, x);
    if (FloatCompare(x, threeQuarters) < 0 || FloatCompare(x, threeHalves) >= 0) {
        // y = 2^-i x is exact; then 0.75 <= y < 1.5.
        i = TopBit64(x);
        ScaleByPow2(y, -i);
        if (FloatCompare(y, threeHalves) >= 0) {
            ScaleByPow2(y, -1);
            ++i;
        }
    }
    FloatSub(t, y, FloatConstOne());  // exact but for an operand longer than the precision
    LogNearOne(result, t);
    if (i != 0) {
        FloatLn2(L);
        FloatMul(L, L, SmallInt(d, i));
        FloatAdd(result, result, L);
    }
}

// Bits above the binary point of |x| (0 below 1): the guard that a reduction
// by multiples of a constant needs.
std::int64_t IntegerBits(const BigFloat& x) { return FloatIsZero(x) ? 0 : std::max<std::int64_t>(TopBit64(x) + 1, 0); }

} // namespace

void FloatSqrt(BigFloat& result, const BigFloat& x) {
    if (FloatIsNegative(x)) return;
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    // Whole limbs of padding until the argument has 64 bits per word: the
    // root then has at least 32 bits per word, even for short mantissas.
    static Scratch<BigInteger> padded, root;
    const std::size_t n = limbs::normalizedSize(x.mantissa.limbs, Magnitude(x.mantissa));
    const std::int64_t bits = 32 * static_cast<std::int64_t>(n) - std::countl_zero(x.mantissa.limbs[n - 1]);
    const std::int64_t wantBits = 64 * static_cast<std::int64_t>(precisionWords);
    const std::size_t pad = bits < wantBits ? static_cast<std::size_t>((wantBits - bits + 31) / 32) : 0;
    std::int64_t e = static_cast<std::int64_t>(x.exponent) - 32 * static_cast<std::int64_t>(pad);
    const bool odd = (e & 1) != 0;
    Limb* p = GrowKeep(padded, n + pad + 1);
    std::memset(p, 0, pad * sizeof(Limb));
    std::memcpy(p + pad, x.mantissa.limbs, n * sizeof(Limb));
    p[n + pad] = odd ? limbs::lshift(p, p, n + pad, 1) : 0;
    if (odd) --e;
    SetSizeNormalized(padded, n + pad + 1, false);
    IntegerSqrt(root, padded);
    AssignLimbs(result.mantissa, root->limbs, Magnitude(root), false);
    result.exponent = static_cast<std::int32_t>(e / 2);  // |e/2| fits: e was an int32 less 32*pad
}

// e^x = 2^k e^r with k = round(x / ln 2) and |r| <= ln 2 / 2; e^r is the
// square, s times, of the Taylor series at r / 2^s. Guard bits: 64 for the
// series, s for the squarings (each doubles the relative error), and the
// bits of k for k ln 2.
void FloatExp(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        FloatCopy(result, FloatConstOne());
        return;
    }
    const std::int64_t top = TopBit64(x);
    if (top >= 31) {
        // |x| >= 2^31: the result's binary exponent is beyond 2^31 either way.
        floatRangeError = true;
        FloatSetZero(result);
        return;
    }
    if (top < -32 * static_cast<std::int64_t>(precisionWords) - 2) {
        // 1 + x is within a quarter unit of 1.
        FloatCopy(result, FloatConstOne());
        return;
    }
    const std::int64_t halvings = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::sqrt(32.0 * precisionWords) / 2));
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits + halvings + IntegerBits(x) + 1);
    Scratch<BigFloat> r, L, t, sum, term, d;
    std::int64_t k = 0;
    if (top >= -1) {
        FloatLn2(L);
        FloatDiv(t, x, L);
        FloatRound(t, t);
        std::int32_t k32 = 0;
        if (!FloatAsInt32(t, k32)) {
            // |k| >= 2^31: e^x leaves the exponent range, up or down.
            wp.Restore();
            floatRangeError = true;
            FloatSetZero(result);
            return;
        }
        k = k32;
        FloatMul(t, L, SmallInt(d, k));
        FloatSub(r, x, t);
    } else {
        FloatCopy(r, x);
        FloatNormalize(r);
    }
    if (wp.saved() >= kExpBitBurstWords) {
        ExpBitBurst(sum, r);
        wp.Finish(result, sum);
        ScaleByPow2(result, k);
        return;
    }
    const std::int64_t s = std::clamp<std::int64_t>(halvings + (FloatIsZero(r) ? 0 : TopBit64(r) + 1), 0, halvings);
    ScaleByPow2(r, -s);
    FloatCopy(sum, FloatConstOne());
    FloatCopy(term, r);
    SumSeries(sum, term, [&](std::int64_t j) {
        FloatMulDiv(term, term, r, j + 1);
    });
    for (std::int64_t i = 0; i < s; ++i) FloatMul(sum, sum, sum);
    wp.Finish(result, sum);
    ScaleByPow2(result, k);
}

// ln x = i ln 2 + ln y with y = 2^-i x in [0.75, 1.5), ln y = 2 atanh((y-1)/(y+1)).
// Guard bits: 64 for the series and the bits of i for i ln 2.
void FloatLog(BigFloat& result, const BigFloat& x) {
    if (FloatIsNegative(x) || FloatIsZero(x)) return;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits + BitLength(TopBit64(x) + 1));
    Scratch<BigFloat> v;
    LogPositive(v, x, wp.saved() >= kLogAgmWords);
    wp.Finish(result, v);
}

void FloatLogOnePlus(BigFloat& result, const BigFloat& t) {
    static const DoubleConstant quarter(-0.25), half(0.5);
    if (FloatIsNegative(t) && FloatCompareMagnitude(t, FloatConstOne()) >= 0) return;  // t <= -1
    if (FloatIsZero(t)) {
        FloatSetZero(result);
        return;
    }
    Scratch<BigFloat> v, y;
    if (FloatCompare(t, quarter) >= 0 && FloatCompare(t, half) <= 0) {
        if (precisionWords >= kLogAgmWords && TopBit64(t) >= -2 * static_cast<std::int64_t>(precisionWords)) {
            // 1 + t exactly (t's bits below the unit's last place count), then
            // the AGM; nearer to 1 the series below is short.
            WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits - TopBit64(t));
            FloatAdd(y, t, FloatConstOne());
            LogAgm(v, y);
            wp.Finish(result, v);
            return;
        }
        WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
        LogNearOne(v, t);
        wp.Finish(result, v);
        return;
    }
    // Away from 0, rounding 1 + t costs less than a unit of ln(1 + t).
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits + BitLength(TopBit64(t) + 2));
    FloatAdd(y, t, FloatConstOne());
    LogPositive(v, y, wp.saved() >= kLogAgmWords);
    wp.Finish(result, v);
}

bool FloatPowI(BigFloat& result, const BigFloat& x, std::int32_t n) {
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return true;
    }
    if (n == 0 || FloatCompare(x, FloatConstOne()) == 0) {
        FloatCopy(result, FloatConstOne());
        return true;
    }
    const std::int64_t magnitude = n < 0 ? -static_cast<std::int64_t>(n) : n;
    if (magnitude * static_cast<std::int64_t>(FloatTopBit(x)) > INT32_MAX) {
        FloatSetZero(result);
        return false;
    }
    // Binary powering multiplies the relative error of each step by the rest
    // of the exponent: guard with the bits of n.
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits + BitLength(magnitude));
    Scratch<BigFloat> p;
    FloatPowInt(p, x, n);
    wp.Finish(result, p);
    return true;
}

// x^y = e^(y ln |x|): an absolute error in y ln |x| is a relative error of
// the result, so ln |x| gets the bits of y ln |x| as extra guard bits.
bool FloatPow(BigFloat& result, const BigFloat& x, const BigFloat& y) {
    if (FloatIsZero(y) || FloatCompare(x, FloatConstOne()) == 0) {
        FloatCopy(result, FloatConstOne());
        return true;
    }
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return true;
    }
    std::int32_t n;
    if (FloatAsInt32(y, n)) {
        // An integer power beyond the guard leaves the exponent range.
        if (!FloatPowI(result, x, n)) floatRangeError = true;
        return true;
    }
    const bool integral = FloatIsInteger(y);
    const bool negative = FloatIsNegative(x);
    if (!integral && negative) {
        FloatSetZero(result);
        return false;
    }
    // Integral exponents of 2^31 or more go the exp/log way too, with the sign
    // of an odd power, instead of keeping only the low 32 bits of y.
    bool negate = false;
    if (integral && negative) {
        Scratch<BigFloat> whole;
        FloatFloor(whole, y);
        negate = !FloatIsEven(whole);
    }
    // |y ln x| < 2^(top(y) + 1) * (|top(x)| + 1).
    const std::int64_t magnitudeBits = std::max<std::int64_t>(0, TopBit64(y) + 1 + BitLength(TopBit64(x)) + 1);
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits + magnitudeBits + BitLength(TopBit64(x) + 1));
    Scratch<BigFloat> a, r;
    FloatAbs(a, x);
    LogPositive(r, a, wp.saved() >= kLogAgmWords);
    FloatMul(r, r, y);
    FloatExp(r, r);
    wp.Finish(result, r);
    if (negate) result.mantissa.size = -result.mantissa.size;
    return true;
}

bool FloatPowD(BigFloat& result, const BigFloat& x, double y) {
    Scratch<BigFloat> yf;
    FloatFromDouble(yf, y);
    return FloatPow(result, x, yf);
}

} // namespace kv
