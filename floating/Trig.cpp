#include "floating/Trig.h"

#include "floating/Elementary.h"
#include "floating/FloatInternal.h"

namespace kv {

namespace {

// Thresholds, made once from Doubles (and 10^30000 from text) at the precision
// of first use; they only steer the choice of method.
struct Constants {
    BigFloat three{}, tenth{}, hundredth{}, huge{};
    Constants() {
        FloatFromDouble(three, 3.0);
        FloatFromDouble(tenth, 0.1);
        FloatFromDouble(hundredth, 0.01);
        FloatParse(huge, "1e30000");
    }
    ~Constants() {
        FloatRelease(three);
        FloatRelease(tenth);
        FloatRelease(hundredth);
        FloatRelease(huge);
    }
};

const Constants& K() {
    static Constants k;
    return k;
}

void DivideBySmall(BigFloat& result, const BigFloat& x, std::int64_t d) {
    static ScratchFloat divisor;
    FloatFromSmallInt(divisor, d);
    FloatDiv(result, x, divisor);
}

// pi with its exponent lowered by one: pi/2 with no rounding step.
void HalfPi(BigFloat& result) {
    FloatPi(result);
    --result.exponent;
}

// sum := term_0 + term_1 + ... until the partial sum stops changing;
// advance(term, i) turns term_i into term_(i+1). Each caller's lambda type
// gets its own scratch value.
template <class Advance> void SumSeries(BigFloat& sum, BigFloat& term, Advance advance) {
    static ScratchFloat next;
    FloatSetZero(sum);
    for (std::int64_t i = 0;; ++i) {
        FloatAdd(next, sum, term);
        if (FloatCompare(next, sum) == 0) break;
        FloatCopy(sum, next);
        advance(term, i);
    }
}

// sin r = r - r^3/3! + r^5/5! - ...
void SineSeries(BigFloat& result, const BigFloat& r) {
    static ScratchFloat sum, term, q;
    FloatCopy(term, r);
    FloatMul(q, r, r);
    SumSeries(sum, term, [](BigFloat& t, std::int64_t i) {
        const std::int64_t k = 2 * i + 3;
        FloatMul(t, t, q);
        DivideBySmall(t, t, (k - 1) * k);
        FloatNegate(t, t);
    });
    FloatCopy(result, sum);
}

// Raises precisionWords by `extra` until restore() or the end of the scope;
// restore() comes first where a result is finished at the caller's precision.
class Guard {
public:
    explicit Guard(std::int32_t extra) : saved_(precisionWords) { precisionWords += extra; }
    ~Guard() { restore(); }
    void restore() { precisionWords = saved_; }
private:
    std::int32_t saved_;
};

} // namespace

void FloatSin(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    static ScratchFloat r, u, s, pi;
    // Only 1 <= |x| < 2 needs the square: below, x^2 < 1; above, x^2 > 3
    // (and a square of a huge x could leave the exponent range).
    bool small = FloatTopBit(x) < 0;
    if (FloatTopBit(x) == 0) {
        FloatMul(u, x, x);
        small = FloatCompare(u, K().three) < 0;
    }
    if (small) {
        FloatCopy(r, x);
    } else {
        FloatPi(pi);
        FloatDiv(u, x, pi);
        FloatFloor(s, u);
        FloatSub(r, u, s);
        if (FloatCompare(r, FloatConstHalf()) > 0) {
            FloatAdd(s, s, FloatConstOne());
            FloatSub(r, u, s);
        }
        FloatMul(r, pi, r);
        if (!FloatIsZero(s) && !FloatIsEven(s)) FloatNegate(r, r);
    }
    SineSeries(result, r);
}

void FloatCos(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        FloatFromSmallInt(result, 1);
        return;
    }
    static ScratchFloat r, u, s, pi;
    {
        Guard g(1);
        // cos x = (-1)^(s+1) sin((u - s - 1/2) pi) with u = x/pi, s = floor(u)
        FloatPi(pi);
        FloatDiv(u, x, pi);
        FloatFloor(s, u);
        FloatAdd(r, s, FloatConstHalf());
        FloatSub(r, u, r);
        FloatMul(r, r, pi);
        if (FloatIsZero(s) || FloatIsEven(s)) FloatNegate(r, r);
        SineSeries(u, r);
    }
    FloatCopy(result, u);
    FloatNormalize(result);
}

void FloatTan(BigFloat& result, const BigFloat& x) {
    static ScratchFloat c, s;
    FloatCos(c, x);
    if (FloatIsZero(c)) return;
    FloatSin(s, x);
    FloatDiv(result, s, c);
}

void FloatAtan(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    static ScratchFloat p, r, t, sum, prev, power, q;
    const bool negative = FloatIsNegative(x);
    Guard g(2);
    FloatAbs(p, x);
    const int vsOne = FloatCompare(p, FloatConstOne());
    if (vsOne == 0) {
        FloatPi(t);
        g.restore();
        DivideBySmall(result, t, 4);
        if (negative) FloatNegate(result, result);
        return;
    }
    const bool reflect = vsOne > 0;
    if (reflect) FloatDiv(p, FloatConstOne(), p);
    // atan p = 2 atan(p / (1 + sqrt(1 + p^2))): halve until the series is short.
    std::int32_t count = 0;
    while (FloatCompare(p, K().hundredth) > 0) {
        FloatDiv(r, FloatConstOne(), p);
        FloatMul(t, r, r);
        FloatAdd(t, t, FloatConstOne());
        FloatSqrt(t, t);
        FloatAdd(t, r, t);
        FloatDiv(p, FloatConstOne(), t);
        ++count;
    }
    FloatCopy(sum, p);
    FloatCopy(prev, p);
    FloatCopy(power, p);
    FloatMul(q, p, p);
    FloatNegate(q, q);
    for (std::int64_t j = 0;; j += 2) {
        FloatMul(power, power, q);
        DivideBySmall(t, power, j + 3);
        FloatAdd(sum, sum, t);
        if (FloatCompare(sum, prev) == 0) break;
        FloatCopy(prev, sum);
    }
    FloatPow2(t, count);
    FloatMul(sum, sum, t);
    if (reflect) {
        HalfPi(t);
        FloatSub(sum, t, sum);
    }
    if (negative) FloatNegate(sum, sum);
    g.restore();
    FloatCopy(result, sum);
    FloatNormalize(result);
}

void FloatAtan2(BigFloat& result, const BigFloat& y, const BigFloat& x) {
    static ScratchFloat a, pi;
    const bool yZero = FloatIsZero(y), xZero = FloatIsZero(x);
    const bool yNeg = FloatIsNegative(y), xNeg = FloatIsNegative(x);
    if (yZero && xZero) {
        FloatSetZero(result);
    } else if (xZero) {
        FloatPi(pi);
        DivideBySmall(result, pi, 2);
        if (yNeg) FloatNegate(result, result);
    } else if (yZero) {
        if (xNeg) FloatPi(result);
        else FloatSetZero(result);
    } else {
        FloatDiv(a, y, x);
        FloatAbs(a, a);
        FloatAtan(a, a);
        if (xNeg) {
            FloatPi(pi);
            if (yNeg) FloatSub(result, a, pi);
            else FloatSub(result, pi, a);
        } else {
            if (yNeg) FloatNegate(result, a);
            else FloatCopy(result, a);
        }
    }
}

void FloatAsin(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    const int vsOne = FloatCompareMagnitude(x, FloatConstOne());
    if (vsOne > 0) return;
    static ScratchFloat p, s;
    const bool negative = FloatIsNegative(x);
    {
        Guard g(2);
        if (vsOne == 0) {
            HalfPi(s);
        } else {
            // asin p = atan(p / sqrt(1 - p^2))
            FloatAbs(p, x);
            FloatMul(s, p, p);
            FloatSub(s, FloatConstOne(), s);
            FloatSqrt(s, s);
            FloatDiv(s, p, s);
            FloatAtan(s, s);
        }
        if (negative) FloatNegate(s, s);
    }
    FloatCopy(result, s);
    FloatNormalize(result);
}

void FloatAcos(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        HalfPi(result);
        return;
    }
    if (FloatCompareMagnitude(x, FloatConstOne()) > 0) return;
    static ScratchFloat p, s, pi;
    const bool negative = FloatIsNegative(x);
    {
        Guard g(2);
        // acos p = atan(sqrt(1 - p^2) / p), reflected for negative x
        FloatAbs(p, x);
        FloatMul(s, p, p);
        FloatSub(s, FloatConstOne(), s);
        FloatSqrt(s, s);
        FloatDiv(s, s, p);
        FloatAtan(s, s);
        if (negative) {
            FloatPi(pi);
            FloatSub(s, pi, s);
        }
    }
    FloatCopy(result, s);
    FloatNormalize(result);
}

void FloatSinh(BigFloat& result, const BigFloat& x) {
    static ScratchFloat e, ie, sum, term, q;
    if (FloatCompareMagnitude(x, K().tenth) > 0) {
        FloatExp(e, x);
        FloatDiv(ie, FloatConstOne(), e);
        FloatSub(e, e, ie);
        DivideBySmall(result, e, 2);
        return;
    }
    // sinh x = x (1 + x^2/3! + x^4/5! + ...)
    FloatFromSmallInt(term, 1);
    FloatMul(q, x, x);
    SumSeries(sum, term, [](BigFloat& t, std::int64_t i) {
        const std::int64_t k = 2 * i + 2;
        FloatMul(t, t, q);
        DivideBySmall(t, t, (k + 1) * k);
    });
    FloatMul(result, x, sum);
}

void FloatCosh(BigFloat& result, const BigFloat& x) {
    static ScratchFloat e, ie;
    FloatExp(e, x);
    FloatDiv(ie, FloatConstOne(), e);
    FloatAdd(e, e, ie);
    DivideBySmall(result, e, 2);
}

void FloatTanh(BigFloat& result, const BigFloat& x) {
    static ScratchFloat s, c;
    FloatSinh(s, x);
    FloatCosh(c, x);
    FloatDiv(result, s, c);
}

void FloatAsinh(BigFloat& result, const BigFloat& x) {
    static ScratchFloat p, t, sum, term, q;
    const bool negative = FloatIsNegative(x);
    Guard g(1);
    FloatAbs(p, x);
    if (FloatCompare(p, K().tenth) > 0) {
        if (FloatCompare(p, K().huge) > 0) {
            FloatAdd(t, p, p);  // asinh p = log 2p once x^2 + 1 is x^2
        } else {
            FloatMul(t, x, x);
            FloatAdd(t, t, FloatConstOne());
            FloatSqrt(t, t);
            FloatAdd(t, p, t);
        }
        FloatLog(result, t);
        if (negative) FloatNegate(result, result);
        return;
    }
    // asinh x = x (1 - x^2/6 + 3x^4/40 - ...): term ratio -x^2 (k-1)^2 / ((k+1) k)
    FloatFromSmallInt(term, 1);
    FloatMul(q, x, x);
    FloatNegate(q, q);
    SumSeries(sum, term, [](BigFloat& u, std::int64_t i) {
        const std::int64_t k = 2 * i + 2;
        FloatMul(u, u, q);
        FloatFromSmallInt(t, (k - 1) * (k - 1));
        FloatMul(u, u, t);
        DivideBySmall(u, u, (k + 1) * k);
    });
    FloatMul(result, x, sum);
}

void FloatAcosh(BigFloat& result, const BigFloat& x) {
    const int vsOne = FloatCompare(x, FloatConstOne());
    if (vsOne < 0) return;
    if (vsOne == 0) {
        FloatSetZero(result);
        return;
    }
    static ScratchFloat t;
    Guard g(1);
    if (FloatCompare(x, K().huge) > 0) {
        FloatAdd(t, x, x);
    } else {
        FloatMul(t, x, x);
        FloatSub(t, t, FloatConstOne());
        FloatSqrt(t, t);
        FloatAdd(t, x, t);
    }
    FloatLog(result, t);
}

void FloatAtanh(BigFloat& result, const BigFloat& x) {
    if (FloatCompareMagnitude(x, FloatConstOne()) >= 0) return;
    static ScratchFloat p, t, u, sum, term, power, q;
    const bool negative = FloatIsNegative(x);
    Guard g(2);
    FloatAbs(p, x);
    if (FloatCompare(p, K().tenth) < 0) {
        // atanh p = p (1 + p^2/3 + p^4/5 + ...)
        FloatFromSmallInt(term, 1);
        FloatFromSmallInt(power, 1);
        FloatMul(q, p, p);
        SumSeries(sum, term, [](BigFloat& v, std::int64_t i) {
            FloatMul(power, power, q);
            DivideBySmall(v, power, 2 * i + 3);
        });
        FloatMul(t, p, sum);
    } else {
        // atanh p = log((1 + p) / (1 - p)) / 2
        FloatAdd(t, FloatConstOne(), p);
        FloatSub(u, FloatConstOne(), p);
        FloatDiv(t, t, u);
        FloatLog(u, t);
        DivideBySmall(t, u, 2);
    }
    if (negative) FloatNegate(t, t);
    FloatCopy(result, t);
}

} // namespace kv
