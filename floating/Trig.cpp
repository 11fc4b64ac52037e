// Trigonometric and hyperbolic functions and their inverses. Each computes at
// the caller's precision plus stated guard bits and rounds once.
#include "floating/Trig.h"

#include <algorithm>
#include <bit>

#include "floating/BitBurst.h"
#include "floating/Elementary.h"
#include "floating/FloatToolkit.h"

namespace kv {

namespace {

// Guard bits for a method of a few dozen roundings: see Elementary.cpp.
constexpr std::int64_t kGuardBits = 64;

// Arguments with more integer bits than this are refused (range error): the
// reduction would need pi to as many bits.
constexpr std::int64_t kMaxReductionBits = std::int64_t(1) << 18;

std::int64_t IntegerBits(const BigFloat& x) { return FloatIsZero(x) ? 0 : std::max<std::int64_t>(TopBit64(x) + 1, 0); }

// sin r = r - r^3/3! + r^5/5! - ... for |r| <= pi/2 (terms shrink by 0.41 or
// more from the first).
void SineSeries(BigFloat& result, const BigFloat& r) {
    Scratch<BigFloat> term, q;
    FloatCopy(term, r);
    FloatMul(q, r, r);
    FloatNegate(q, q);
    FloatSetZero(result);
    SumSeries(result, term, [&](std::int64_t k) {
        FloatMulDiv(term, term, q, (2 * k) * (2 * k + 1));
    });
}

// sin x and cos x at the working precision from x = c pi/2 + r, |r| <= pi/4.
// The reduction gets pi with the integer bits of x as extra bits; when x is
// so close to a multiple of pi/2 that r lost more than the guard bits, it is
// done again with that many more bits.
// Returns false (range error flagged) for arguments beyond kMaxReductionBits.
// `fast`: bit-burst (kSinCosBitBurstWords of the caller's words and up).
bool SinCos(BigFloat* sine, BigFloat* cosine, const BigFloat& x, bool fast) {
    Scratch<BigFloat> r, s, c, t, h, q;
    const std::int64_t xBits = IntegerBits(x);
    if (xBits > kMaxReductionBits) {
        floatRangeError = true;
        return false;
    }
    int quadrant = 0;
    if (TopBit64(x) < 0) {
        FloatCopy(r, x);
        FloatNormalize(r);
    } else {
        std::int64_t extra = xBits + 8;
        for (;;) {
            WorkingPrecision reduce = WorkingPrecision::Guard(extra);
            FloatPi(h);
            ScaleByPow2(h, -1);
            FloatDiv(q, x, h);
            FloatRound(q, q);
            FloatMul(t, q, h);
            FloatSub(r, x, t);
            // |error of r| <= 2^(top(x) + 2 - working bits); r must keep `wanted` bits.
            const std::int64_t lost = FloatIsZero(r) ? 32 * precisionWords : TopBit64(x) - TopBit64(r);
            if (lost + 4 <= extra) {
                // The quadrant is q mod 4 (q is an integer, exact).
                Scratch<BigFloat> four;
                FloatCopy(t, q);
                ScaleByPow2(t, -2);
                FloatFloor(four, t);
                ScaleByPow2(four, 2);
                FloatSub(t, q, four);
                quadrant = FloatToInt(t) & 3;
                reduce.Restore();
                FloatNormalize(r);
                break;
            }
            extra = lost + 16 + xBits / 8;
        }
    }
    // Below 2^-(P/4) the series needs two or three terms.
    fast = fast && !FloatIsZero(r) && TopBit64(r) >= -8 * static_cast<std::int64_t>(precisionWords);
    if (fast) {
        SinCosBitBurst(&s.v, &c.v, r);
    } else {
        SineSeries(s, r);
    }
    if (!fast && ((sine && (quadrant & 1)) || (cosine && !(quadrant & 1)))) {
        // cos r = sqrt((1 - sin r)(1 + sin r)) >= 0.7 for |r| <= pi/4.
        FloatSub(t, FloatConstOne(), s);
        FloatAdd(c, FloatConstOne(), s);
        FloatMul(c, c, t);
        FloatSqrt(c, c);
    }
    // sin x, cos x for quadrants 0..3: (s, c), (c, -s), (-s, -c), (-c, s).
    if (sine) {
        FloatCopy(*sine, (quadrant & 1) ? c.v : s.v);
        if (quadrant >= 2) FloatNegate(*sine, *sine);
    }
    if (cosine) {
        FloatCopy(*cosine, (quadrant & 1) ? s.v : c.v);
        if (quadrant == 1 || quadrant == 2) FloatNegate(*cosine, *cosine);
    }
    return true;
}

// atan p for 0 < p < 1 at the working precision: halve the angle with
// atan p = 2 atan(p / (1 + sqrt(1 + p^2))) until p <= 1/100, then the series.
void AtanBelowOne(BigFloat& result, const BigFloat& p0) {
    static const DoubleConstant hundredth(0.01);
    Scratch<BigFloat> p, t, power, q;
    FloatCopy(p, p0);
    std::int64_t count = 0;
    while (FloatCompare(p, hundredth) > 0) {
        FloatMul(t, p, p);
        FloatAdd(t, t, FloatConstOne());
        FloatSqrt(t, t);
        FloatAdd(t, t, FloatConstOne());
        FloatDiv(p, p, t);
        ++count;
    }
    FloatCopy(power, p);
    FloatMul(q, p, p);
    FloatNegate(q, q);
    FloatSetZero(result);
    SumQuotientSeries(result, p, power, [&](std::int64_t k) {
        FloatMul(power, power, q);
        return 2 * k + 1;
    });
    ScaleByPow2(result, count);
}

// atan p for 0 < p < 1; `fast`: bit-burst (kAtanBitBurstWords and up).
void AtanBelowOne(BigFloat& result, const BigFloat& p, bool fast) {
    // Below 2^-(P/4) the series needs two or three terms.
    if (fast && TopBit64(p) >= -8 * static_cast<std::int64_t>(precisionWords)) AtanBitBurst(result, p);
    else AtanBelowOne(result, p);
}

// atan x at the working precision; `fast` as in AtanBelowOne.
void AtanWorking(BigFloat& result, const BigFloat& x, bool fast) {
    Scratch<BigFloat> p, t;
    const bool negative = FloatIsNegative(x);
    FloatAbs(p, x);
    const int vsOne = FloatCompare(p, FloatConstOne());
    if (vsOne == 0) {
        FloatPi(result);
        ScaleByPow2(result, -2);
    } else if (vsOne < 0) {
        AtanBelowOne(result, p, fast);
    } else {
        // atan p = pi/2 - atan(1/p)
        FloatDiv(p, FloatConstOne(), p);
        AtanBelowOne(t, p, fast);
        FloatPi(result);
        ScaleByPow2(result, -1);
        FloatSub(result, result, t);
    }
    if (negative) FloatNegate(result, result);
}

// sqrt((1 - p)(1 + p)) for 0 <= p <= 1: 1 - p is exact near 1.
void CoSide(BigFloat& result, const BigFloat& p) {
    Scratch<BigFloat> a, b;
    FloatSub(a, FloatConstOne(), p);
    FloatAdd(b, FloatConstOne(), p);
    FloatMul(a, a, b);
    FloatSqrt(result, a);
}

// Bits beyond which 1/x^2 no longer counts at the working precision.
bool BeyondSquare(const BigFloat& x) { return TopBit64(x) > 16 * static_cast<std::int64_t>(precisionWords) + 2; }

} // namespace

void FloatSin(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    Scratch<BigFloat> s;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    if (!SinCos(&s.v, nullptr, x, wp.saved() >= kSinCosBitBurstWords)) {
        wp.Restore();
        FloatSetZero(result);
        return;
    }
    wp.Finish(result, s);
}

void FloatCos(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        FloatCopy(result, FloatConstOne());
        return;
    }
    Scratch<BigFloat> c;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    if (!SinCos(nullptr, &c.v, x, wp.saved() >= kSinCosBitBurstWords)) {
        wp.Restore();
        FloatSetZero(result);
        return;
    }
    wp.Finish(result, c);
}

void FloatTan(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    Scratch<BigFloat> s, c;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    if (!SinCos(&s.v, &c.v, x, wp.saved() >= kSinCosBitBurstWords)) {
        wp.Restore();
        FloatSetZero(result);
        return;
    }
    if (FloatIsZero(c)) return;
    FloatDiv(s, s, c);
    wp.Finish(result, s);
}

void FloatAtan(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    Scratch<BigFloat> a;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    AtanWorking(a, x, wp.saved() >= kAtanBitBurstWords);
    wp.Finish(result, a);
}

void FloatAtan2(BigFloat& result, const BigFloat& y, const BigFloat& x) {
    const bool yZero = FloatIsZero(y), xZero = FloatIsZero(x);
    const bool yNeg = FloatIsNegative(y), xNeg = FloatIsNegative(x);
    Scratch<BigFloat> a, pi;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    if (yZero && xZero) {
        FloatSetZero(a);
    } else if (xZero) {
        FloatPi(a);
        ScaleByPow2(a, -1);
        if (yNeg) FloatNegate(a, a);
    } else if (yZero) {
        if (xNeg) FloatPi(a);
        else FloatSetZero(a);
    } else {
        if (TopBit64(y) - TopBit64(x) > 32 * static_cast<std::int64_t>(precisionWords) + 2) {
            FloatPi(a);  // |y/x| beyond 2^P: the angle is pi/2 to the last place
            ScaleByPow2(a, -1);
        } else {
            FloatDiv(a, y, x);
            FloatAbs(a, a);
            AtanWorking(a, a, wp.saved() >= kAtanBitBurstWords);
        }
        if (xNeg) {
            FloatPi(pi);
            FloatSub(a, pi, a);
        }
        if (yNeg) FloatNegate(a, a);
    }
    wp.Finish(result, a);
}

void FloatAsin(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    const int vsOne = FloatCompareMagnitude(x, FloatConstOne());
    if (vsOne > 0) return;
    Scratch<BigFloat> p, s;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    if (vsOne == 0) {
        FloatPi(s);
        ScaleByPow2(s, -1);
    } else {
        // asin p = atan(p / sqrt(1 - p^2))
        FloatAbs(p, x);
        CoSide(s, p);
        FloatDiv(s, p, s);
        AtanWorking(s, s, wp.saved() >= kAtanBitBurstWords);
    }
    if (FloatIsNegative(x)) FloatNegate(s, s);
    wp.Finish(result, s);
}

void FloatAcos(BigFloat& result, const BigFloat& x) {
    if (FloatCompareMagnitude(x, FloatConstOne()) > 0) return;
    Scratch<BigFloat> p, s, pi;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    if (FloatIsZero(x)) {
        FloatPi(s);
        ScaleByPow2(s, -1);
    } else {
        // acos p = atan(sqrt(1 - p^2) / p), reflected for negative x
        FloatAbs(p, x);
        CoSide(s, p);
        FloatDiv(s, s, p);
        AtanWorking(s, s, wp.saved() >= kAtanBitBurstWords);
        if (FloatIsNegative(x)) {
            FloatPi(pi);
            FloatSub(s, pi, s);
        }
    }
    wp.Finish(result, s);
}

// sinh x = x (1 + x^2/3! + x^4/5! + ...) for |x| <= 0.1, (e^x - e^-x)/2 above
// (losing at most 4 bits to the difference).
void FloatSinh(BigFloat& result, const BigFloat& x) {
    static const DoubleConstant tenth(0.1);
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    Scratch<BigFloat> e, ie, sum, term, q, d;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    if (FloatCompareMagnitude(x, tenth) > 0) {
        FloatExp(e, x);
        if (FloatIsZero(e)) {
            wp.Restore();
            FloatSetZero(result);
            return;
        }
        FloatDiv(ie, FloatConstOne(), e);
        FloatSub(e, e, ie);
        ScaleByPow2(e, -1);
        wp.Finish(result, e);
        return;
    }
    FloatCopy(sum, FloatConstOne());
    FloatMul(q, x, x);
    FloatDiv(term, q, SmallInt(d, 6));
    SumSeries(sum, term, [&](std::int64_t k) {
        FloatMulDiv(term, term, q, (2 * k + 2) * (2 * k + 3));
    });
    FloatMul(sum, sum, x);
    wp.Finish(result, sum);
}

void FloatCosh(BigFloat& result, const BigFloat& x) {
    Scratch<BigFloat> e, ie;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    FloatExp(e, x);
    if (FloatIsZero(e)) {
        wp.Restore();
        FloatSetZero(result);
        return;
    }
    FloatDiv(ie, FloatConstOne(), e);
    FloatAdd(e, e, ie);
    ScaleByPow2(e, -1);
    wp.Finish(result, e);
}

// tanh x = sinh x / cosh x near 0; (e^2|x| - 1) / (e^2|x| + 1) with the sign
// of x above 0.1; +-1 once 2 e^-2|x| is below the last guard bit.
void FloatTanh(BigFloat& result, const BigFloat& x) {
    static const DoubleConstant tenth(0.1);
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    Scratch<BigFloat> a, b, e;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    if (FloatCompareMagnitude(x, tenth) <= 0) {
        FloatSinh(a, x);
        FloatCosh(b, x);
        FloatDiv(a, a, b);
    } else if (TopBit64(x) >= 64 - std::countl_zero(static_cast<std::uint64_t>(32 * precisionWords + 3))) {
        // |x| > (P + 3) / 2: 2 e^-2|x| < 2^-(P + 2)
        FloatCopy(a, FloatConstOne());
        if (FloatIsNegative(x)) FloatNegate(a, a);
    } else {
        FloatAbs(e, x);
        ScaleByPow2(e, 1);
        FloatExp(e, e);
        FloatSub(a, e, FloatConstOne());
        FloatAdd(b, e, FloatConstOne());
        FloatDiv(a, a, b);
        if (FloatIsNegative(x)) FloatNegate(a, a);
    }
    wp.Finish(result, a);
}

// asinh p = ln(1 + t) with t = p + p^2 / (1 + sqrt(1 + p^2)), right near 0;
// ln 2p once 1/p^2 no longer counts.
void FloatAsinh(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    Scratch<BigFloat> p, t, u;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    FloatAbs(p, x);
    if (BeyondSquare(p)) {
        ScaleByPow2(p, 1);
        FloatLog(t, p);
    } else {
        FloatMul(u, p, p);
        FloatAdd(t, u, FloatConstOne());
        FloatSqrt(t, t);
        FloatAdd(t, t, FloatConstOne());
        FloatDiv(u, u, t);
        FloatAdd(u, u, p);
        FloatLogOnePlus(t, u);
    }
    if (FloatIsNegative(x)) FloatNegate(t, t);
    wp.Finish(result, t);
}

// acosh x = ln(1 + t) with t = (x - 1) + sqrt((x - 1)(x + 1)), right near 1;
// ln 2x once 1/x^2 no longer counts.
void FloatAcosh(BigFloat& result, const BigFloat& x) {
    const int vsOne = FloatCompare(x, FloatConstOne());
    if (vsOne < 0) return;
    if (vsOne == 0) {
        FloatSetZero(result);
        return;
    }
    Scratch<BigFloat> t, u, v;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    if (BeyondSquare(x)) {
        FloatCopy(u, x);
        ScaleByPow2(u, 1);
        FloatLog(t, u);
    } else {
        FloatSub(u, x, FloatConstOne());
        FloatAdd(v, x, FloatConstOne());
        FloatMul(v, v, u);
        FloatSqrt(v, v);
        FloatAdd(u, u, v);
        FloatLogOnePlus(t, u);
    }
    wp.Finish(result, t);
}

// atanh p = ln(1 + 2p / (1 - p)) / 2; 1 - p is exact near 1.
void FloatAtanh(BigFloat& result, const BigFloat& x) {
    if (FloatCompareMagnitude(x, FloatConstOne()) >= 0) return;
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    Scratch<BigFloat> p, t, u;
    WorkingPrecision wp = WorkingPrecision::Guard(kGuardBits);
    FloatAbs(p, x);
    FloatSub(u, FloatConstOne(), p);
    FloatCopy(t, p);
    ScaleByPow2(t, 1);
    FloatDiv(t, t, u);
    FloatLogOnePlus(u, t);
    ScaleByPow2(u, -1);
    if (FloatIsNegative(x)) FloatNegate(u, u);
    wp.Finish(result, u);
}

} // namespace kv
