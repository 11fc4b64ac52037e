// Square root, constants, exponential, logarithm and powers. The series are
// summed at the working precision on scratch values; their integer divisors
// are one-limb values, so each term costs a single-limb division.
#include "floating/Elementary.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "floating/FloatInternal.h"
#include "integer/Limbs.h"
#include "integer/NumberTheory.h"

namespace kv {

namespace {

// FloatFromDouble(v) for an integer v below 10^15, without the text.
const BigFloat& SmallInt(ScratchFloat& s, std::int64_t v) {
    FloatFromSmallInt(s, v);
    FloatNormalize(s);
    return s.v;
}

// A constant made once with FloatFromDouble.
struct DoubleConstant {
    ScratchFloat s;
    explicit DoubleConstant(double d) { FloatFromDouble(s, d); }
    operator const BigFloat&() const { return s.v; }
};

const BigFloat& Sixteenth() {
    static Limb limb = 1;
    static const BigFloat v{{1, 1, &limb}, -4};
    return v;
}

// One cached constant with the word count it was computed at.
struct Cached {
    BigFloat value{};
    std::int32_t words = 0;
    ~Cached() { FloatRelease(value); }
};

template <class Compute> void FromCache(BigFloat& result, Cached& c, Compute compute) {
    if (precisionWords > c.words) {
        compute(c.value);
        c.words = precisionWords;
    }
    FloatCopy(result, c.value);
    FloatNormalize(result);
}

// Adds term, then next(j) for j = 2, 3, ... makes the following term, until
// the sum stops changing at the working precision.
template <class Next> void SumSeries(BigFloat& sum, const BigFloat& term, Next next) {
    static ScratchFloat following;
    for (std::int64_t j = 2;; ++j) {
        FloatAdd(following, sum, term);
        if (FloatCompare(following, sum) == 0) return;
        std::swap(sum, following.v);
        next(j);
    }
}

// Bailey-Borwein-Plouffe: sum of 16^-k (4/(8k+1) - 2/(8k+4) - 1/(8k+5) - 1/(8k+6)).
void ComputePi(BigFloat& s) {
    static ScratchFloat prev, power, t, u, d, c4, c2, c47, c15;
    SmallInt(c4, 4);
    SmallInt(c2, 2);
    FloatMul(s, FloatConstOne(), SmallInt(c47, 47));
    FloatDiv(s, s, SmallInt(c15, 15));
    FloatCopy(prev, s);
    FloatCopy(power, FloatConstOne());
    for (std::int64_t k = 1;; ++k) {
        FloatMul(power, power, Sixteenth());
        FloatDiv(t, c4, SmallInt(d, 8 * k + 1));
        FloatDiv(u, c2, SmallInt(d, 8 * k + 4));
        FloatSub(t, t, u);
        FloatDiv(u, FloatConstOne(), SmallInt(d, 8 * k + 5));
        FloatSub(t, t, u);
        FloatDiv(u, FloatConstOne(), SmallInt(d, 8 * k + 6));
        FloatSub(t, t, u);
        FloatMul(t, t, power);
        FloatAdd(s, s, t);
        if (FloatCompare(s, prev) == 0) break;
        FloatCopy(prev, s);
    }
}

// e = 1 + 1 + 1/2 + 1/6 + ...
void ComputeE(BigFloat& sum) {
    static ScratchFloat term, d;
    FloatCopy(sum, FloatConstOne());
    FloatCopy(term, FloatConstOne());
    SumSeries(sum, term, [&](std::int64_t j) { FloatDiv(term, term, SmallInt(d, j)); });
}

// ln 2 = sum of 2^-k / k.
void ComputeLn2(BigFloat& sum) {
    static ScratchFloat term, power, d;
    FloatSetZero(sum);
    FloatCopy(term, FloatConstHalf());
    FloatCopy(power, FloatConstHalf());
    SumSeries(sum, term, [&](std::int64_t j) {
        FloatMul(power, power, FloatConstHalf());
        FloatDiv(term, power, SmallInt(d, j));
    });
}

} // namespace

void FloatPi(BigFloat& result) {
    static Cached pi;
    FromCache(result, pi, ComputePi);
}

void FloatE(BigFloat& result) {
    static Cached e;
    FromCache(result, e, ComputeE);
}

void FloatLn2(BigFloat& result) {
    static Cached ln2;
    FromCache(result, ln2, ComputeLn2);
}

void FloatSqrt(BigFloat& result, const BigFloat& x) {
    if (FloatIsNegative(x)) return;
    if (FloatIsZero(x)) {
        FloatSetZero(result);
        return;
    }
    static ScratchInteger padded, root;
    const std::size_t words = 2 * static_cast<std::size_t>(precisionWords);
    const std::size_t n = limbs::normalizedSize(x.mantissa.limbs, Magnitude(x.mantissa));
    const std::size_t pad = n < words ? words - n : 0;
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

void FloatExp(BigFloat& result, const BigFloat& x) {
    const double top = static_cast<double>(TopBit64(x));
    constexpr double kLimit = 1481763716.4299998;  // 0.69 * (2^31 - 1)
    if (top > kLimit) {
        // e^x for |x| this large leaves the exponent range, up or down.
        floatRangeError = true;
        FloatSetZero(result);
        return;
    }
    if (-top > kLimit) {
        // |x| this small: e^x is 1 at any precision.
        FloatCopy(result, FloatConstOne());
        return;
    }
    static ScratchFloat q, p, E, sum, term, d;
    FloatFloor(q, x);
    std::int32_t n;
    if (!FloatAsInt32(q, n)) {
        // |x| >= 2^31: the result's binary exponent is beyond 2^31 either way.
        floatRangeError = true;
        FloatSetZero(result);
        return;
    }
    FloatSub(p, x, q);
    FloatE(E);
    FloatPowInt(E, E, n);
    FloatSetZero(sum);
    FloatCopy(term, FloatConstOne());
    SumSeries(sum, term, [&](std::int64_t j) {
        FloatMul(term, term, p);
        FloatDiv(term, term, SmallInt(d, j - 1));
    });
    FloatMul(result, E, sum);
}

void FloatLog(BigFloat& result, const BigFloat& x) {
    if (FloatIsNegative(x) || FloatIsZero(x)) return;
    static DoubleConstant threeQuarters(0.75), threeHalves(1.5);
    static ScratchFloat y, t, sum, term, power, L, d;
    std::int64_t i = 0;
    if (FloatCompare(x, threeQuarters) < 0 || FloatCompare(x, threeHalves) >= 0) {
        // y = 2^-i x is exact: the power of two has mantissa 1.
        i = TopBit64(x);
        FloatCopy(y, x);
        if (StoreExponent(y, static_cast<std::int64_t>(x.exponent) - i)) FloatNormalize(y);
        while (FloatCompare(y, threeHalves) > 0) {
            FloatMul(y, y, FloatConstHalf());
            ++i;
        }
    } else {
        FloatCopy(y, x);
    }
    FloatSub(t, FloatConstOne(), y);
    // -ln(1 - t) = t + t^2/2 + t^3/3 + ...
    FloatSetZero(sum);
    FloatCopy(term, t);
    FloatCopy(power, t);
    SumSeries(sum, term, [&](std::int64_t j) {
        FloatMul(power, power, t);
        FloatDiv(term, power, SmallInt(d, j));
    });
    if (i != 0) {
        FloatLn2(L);
        FloatMul(L, L, SmallInt(d, i < 0 ? -i : i));
        if (i < 0) L->mantissa.size = -L->mantissa.size;
    } else {
        FloatSetZero(L);
    }
    FloatSub(result, L, sum);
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
    return FloatPowInt(result, x, n);
}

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
        static ScratchFloat whole;
        FloatFloor(whole, y);
        negate = !FloatIsEven(whole);
    }
    static ScratchFloat a, r;
    {
        WorkingPrecision guard(precisionWords + 1);
        FloatAbs(a, x);
        FloatLog(r, a);
        FloatMul(r, r, y);
        FloatExp(r, r);
    }
    FloatNormalize(r);
    FloatCopy(result, r);
    if (negate) result.mantissa.size = -result.mantissa.size;
    return true;
}

bool FloatPowD(BigFloat& result, const BigFloat& x, double y) {
    static ScratchFloat yf;
    FloatFromDouble(yf, y);
    return FloatPow(result, x, yf);
}

} // namespace kv
