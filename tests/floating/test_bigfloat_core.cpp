// The BigFloat record operations: the rounding rule, the addition's
// exact-then-rounded sums, products and quotients against exact GMP values,
// powers, the integer-valued operations, the square root's bit pattern,
// text in and out, and the cached constants.
#include <gtest/gtest.h>
#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FloatOracle.h"
#include "floating/Float.h"
#include "floating/FloatToolkit.h"
#include "integer/BigInteger.h"
#include "integer/Scratch.h"

namespace {

using kv::BigFloat;
using kv::Float;
using kv::Limb;

class Core : public ::testing::Test {
protected:
    void SetUp() override { kv::SetPrecision(16), kv::outputDigits = 16, kv::floatRangeError = false; }
    void TearDown() override { kv::SetPrecision(16), kv::outputDigits = 16, kv::floatRangeError = false; }
};

// A record with the given magnitude limbs (least significant first).
Float fromLimbs(std::vector<Limb> limbs, std::int32_t exponent, bool negative = false) {
    Float f;
    kv::AssignLimbs(f.rec().mantissa, limbs.data(), limbs.size(), negative);
    f.rec().exponent = exponent;
    return f;
}

std::vector<Limb> limbsOf(const Float& f) {
    const auto& m = f.rec().mantissa;
    return std::vector<Limb>(m.limbs, m.limbs + std::abs(m.size));
}

// The exact value m * 2^e as GMP integer and exponent.
void exact(const Float& f, mpz_t m) {
    const auto& r = f.rec().mantissa;
    mpz_import(m, static_cast<std::size_t>(std::abs(r.size)), -1, sizeof(Limb), 0, 0, r.limbs);
    if (r.size < 0) mpz_neg(m, m);
}

TEST_F(Core, RoundingRule) {
    kv::precisionWords = 1;
    struct Case { std::vector<Limb> in; bool negative; std::vector<Limb> out; std::int32_t exponent; };
    const Case cases[] = {
        {{1, 1}, false, {0x80000001}, 1},             // 2^32 + 1: the discarded half rounds up to 2^32 + 2
        {{1, 1}, true, {0x80000001}, 1},
        {{0x80000000, 0xFFFFFFFF}, false, {1}, 64},   // all ones carry: 2^64
        {{0x7FFFFFFF, 0xFFFFFFFF}, false, {0xFFFFFFFF}, 32},
        {{0, 0, 3}, false, {0xC0000000}, 34},         // left-aligned, then the zero low limbs leave
        {{5}, false, {5}, 0},                         // fits: unchanged
    };
    for (const Case& c : cases) {
        Float f = fromLimbs(c.in, 0, c.negative);
        kv::FloatNormalize(f.rec());
        EXPECT_EQ(limbsOf(f), c.out);
        EXPECT_EQ(f.rec().exponent, c.exponent);
        EXPECT_EQ(f.isNegative(), c.negative);
    }
    kv::precisionWords = 3;
    Float unrounded = fromLimbs({0, 7}, -3);
    kv::FloatNormalize(unrounded.rec());
    EXPECT_EQ(limbsOf(unrounded), (std::vector<Limb>{0, 7})) << "a mantissa that fits is left exactly";
    Float zero = fromLimbs({0, 0}, 12);
    zero.rec().mantissa.size = 2;
    kv::FloatNormalize(zero.rec());
    EXPECT_TRUE(zero.isZero());
    EXPECT_EQ(zero.rec().exponent, 0);
}

// m := m rounded to p significant bits, ties away from zero; returns the
// number of low bits removed (the value is then m * 2^shift).
long roundAway(mpz_t m, mp_bitcnt_t p) {
    const bool negative = mpz_sgn(m) < 0;
    mpz_abs(m, m);
    long shift = static_cast<long>(mpz_sizeinbase(m, 2)) - static_cast<long>(p);
    if (shift <= 0) shift = 0;
    else {
        const bool up = mpz_tstbit(m, static_cast<mp_bitcnt_t>(shift - 1));
        mpz_fdiv_q_2exp(m, m, static_cast<mp_bitcnt_t>(shift));
        if (up) mpz_add_ui(m, m, 1);
    }
    if (negative) mpz_neg(m, m);
    return shift;
}

// True when f holds exactly the value m * 2^e.
bool holds(const Float& f, const mpz_t m, long e) {
    mpz_t a, b;
    mpz_inits(a, b, nullptr);
    exact(f, a);
    mpz_set(b, m);
    long ef = f.isZero() ? e : f.rec().exponent;
    if (ef > e) mpz_mul_2exp(a, a, static_cast<mp_bitcnt_t>(ef - e));
    else mpz_mul_2exp(b, b, static_cast<mp_bitcnt_t>(e - ef));
    const bool same = mpz_cmp(a, b) == 0;
    mpz_clears(a, b, nullptr);
    return same;
}

TEST_F(Core, AdditionIsExactThenRounded) {
    const Float one(1);
    // 1 + 2^-k at 96 bits: exact up to k = 95, a tie (away from zero) at 96,
    // and 1 beyond, however far away the small operand is.
    struct Case { int k; int roundedK; };
    for (Case c : {Case{95, 95}, Case{96, 95}, Case{97, 0}, Case{129, 0}, Case{1000000, 0}, Case{64, 64}}) {
        Float sum = one + Float::pow2(-c.k);
        Float want = c.roundedK ? one + Float::pow2(-c.roundedK) : one;
        mpz_t m;
        mpz_init(m);
        exact(want, m);
        EXPECT_TRUE(holds(sum, m, want.rec().exponent)) << "1 + 2^-" << c.k;
        mpz_clear(m);
    }
    // The smaller operand counts below the working precision: a tie that it
    // breaks rounds toward it, and a whole limb of it is not dropped.
    Float tie = fromLimbs({1, 0, 0, 1}, -96);  // 1 + 2^-96, held unrounded
    EXPECT_EQ(compare(tie - Float::pow2(-300), one), 0);
    EXPECT_EQ(compare(tie + Float::pow2(-300), one + Float::pow2(-95)), 0);
    kv::precisionWords = 1;
    EXPECT_EQ((Float(1) / Float(3) + Float(1)).str(9), "1.33333333");

    // Random operands of every layout, close and far apart, against the
    // exact sum rounded by hand.
    std::mt19937_64 rng(4412);
    for (int words : {1, 2, 3, 5, 17}) {
        kv::precisionWords = words;
        const mp_bitcnt_t p = 32 * static_cast<mp_bitcnt_t>(words);
        for (int i = 0; i < 300; ++i) {
            auto random = [&](std::int32_t e) {
                std::vector<Limb> l(1 + rng() % (words + 3));
                for (Limb& v : l) v = static_cast<Limb>(rng() >> (rng() % 3 == 0 ? rng() % 32 : 0));
                if (rng() % 4 == 0) l[0] = 0;
                if (l.back() == 0) l.back() = 1;
                return fromLimbs(l, e, rng() % 2);
            };
            const std::int32_t ex = static_cast<std::int32_t>(rng() % 200) - 100;
            const int spread = i % 3 == 0 ? 40 : (i % 3 == 1 ? 300 : 5000);
            Float x = random(ex), y = random(ex + static_cast<std::int32_t>(rng() % (2 * spread)) - spread);
            if (i % 5 == 0) y = -x + random(ex - static_cast<std::int32_t>(rng() % 200));  // cancellation
            for (bool subtract : {false, true}) {
                if (compare(abs(x), abs(y)) == 0) continue;  // the equal-operands rule
                mpz_t mx, my, sum;
                mpz_inits(mx, my, sum, nullptr);
                exact(x, mx);
                exact(y, my);
                const long ex0 = x.rec().exponent, ey0 = y.rec().exponent, e = std::min(ex0, ey0);
                mpz_mul_2exp(mx, mx, static_cast<mp_bitcnt_t>(ex0 - e));
                mpz_mul_2exp(my, my, static_cast<mp_bitcnt_t>(ey0 - e));
                if (subtract) mpz_sub(sum, mx, my);
                else mpz_add(sum, mx, my);
                const long shift = roundAway(sum, p);
                Float z = subtract ? x - y : x + y;
                EXPECT_TRUE(holds(z, sum, e + shift)) << "words " << words << " round " << i << (subtract ? " sub" : " add");
                mpz_clears(mx, my, sum, nullptr);
            }
        }
    }
    kv::precisionWords = 3;

    Float x = Float(1) / Float(3);
    Float twice = x + x;
    EXPECT_EQ(limbsOf(twice), limbsOf(x));
    EXPECT_EQ(twice.rec().exponent, x.rec().exponent + 1);
    for (const Float& z : {x - x, x + (-x)}) {
        EXPECT_TRUE(z.isZero());
        EXPECT_EQ(z.rec().exponent, 0);
    }
    // Operands equal at the working precision are treated as equal even when
    // their unrounded mantissas differ.
    Float close = fromLimbs({1, 0, 0, 0x01000000}, -120);  // 1 + 2^-120
    EXPECT_TRUE((close - one).isZero());
    EXPECT_EQ(compare(close + one, Float(2)), 0) << "exact doubling of the first operand";
    // A zero operand passes the other one through unrounded.
    Float longValue = fromLimbs({1, 2, 3, 4, 5}, -7);
    EXPECT_EQ(limbsOf(Float(0) + longValue), limbsOf(longValue));
    EXPECT_EQ(limbsOf(Float(0) - longValue), limbsOf(longValue));
    EXPECT_TRUE((Float(0) - longValue).isNegative());
}

TEST_F(Core, ComparisonRoundsBothSides) {
    kv::BigInteger big{}, bigPlusOne{};
    ASSERT_TRUE(kv::ParseDecimal(big, "1234567890123456789012345678901234567890"));
    ASSERT_TRUE(kv::ParseDecimal(bigPlusOne, "1234567890123456789012345678901234567891"));
    Float a(big), b(bigPlusOne);
    EXPECT_EQ(a.rec().mantissa.size, 5) << "FloatFromInteger keeps every limb";
    EXPECT_EQ(compare(a, b), 0) << "equal at 3 words";
    kv::precisionWords = 5;
    EXPECT_EQ(compare(a, b), -1);
    EXPECT_EQ(kv::FloatCompare(b.rec(), big), 1);
    kv::ReleaseInteger(big);
    kv::ReleaseInteger(bigPlusOne);
    kv::precisionWords = 3;
    EXPECT_EQ(compare(Float(-2), Float(1)), -1);
    EXPECT_EQ(compare(Float(0), Float(-1e-300)), 1);
    EXPECT_EQ(kv::FloatCompareMagnitude(Float(-3).rec(), Float(2).rec()), 1);
    EXPECT_EQ(kv::FloatCompare(Float(0.1).rec(), 0.1), 0);
}

// FloatMul is the exact product rounded to 32 * precisionWords bits, ties
// away from zero; FloatDiv is within one unit of the last kept bit.
TEST_F(Core, ProductsAndQuotientsAgainstGmp) {
    std::mt19937_64 rng(3301);
    for (int words : {1, 2, 3, 7, 40}) {
        kv::precisionWords = words;
        const mp_bitcnt_t p = 32 * static_cast<mp_bitcnt_t>(words);
        for (int i = 0; i < 60; ++i) {
            auto random = [&] {
                std::vector<Limb> l(1 + rng() % (words + 3));
                for (Limb& v : l) v = static_cast<Limb>(rng());
                if (rng() % 4 == 0) l.back() = 0xFFFFFFFF;
                if (l.back() == 0) l.back() = 1;
                return fromLimbs(l, static_cast<std::int32_t>(rng() % 200) - 100, rng() % 2);
            };
            Float x = random(), y = random();
            mpz_t mx, my, prod, q, r, diff;
            mpz_inits(mx, my, prod, q, r, diff, nullptr);
            exact(x, mx);
            exact(y, my);
            // Product: round |mx*my| to p bits by hand, ties away from zero.
            mpz_mul(prod, mx, my);
            const long shift = roundAway(prod, p);
            EXPECT_TRUE(holds(x * y, prod, shift + x.rec().exponent + y.rec().exponent)) << "words " << words << " round " << i;

            // Quotient: |x/y - z| <= 2^(top(z) - p + 1).
            Float d = x / y;
            kvtest::Mpfr X(64 * (words + 4), x.rec()), Y(64 * (words + 4), y.rec()), D(64 * (words + 4), d.rec()),
                e(64 * (3 * words + 8));
            mpfr_div(e.v, X.v, Y.v, MPFR_RNDN);
            mpfr_sub(e.v, e.v, D.v, MPFR_RNDN);
            if (!mpfr_zero_p(e.v)) {
                EXPECT_LE(mpfr_get_exp(e.v), d.topBit() + 2 - static_cast<long>(p));
            }
            mpz_clears(mx, my, prod, q, r, diff, nullptr);
        }
    }
}

// A one-limb divisor gives exactly the truncated quotient of the dividend
// over as many zero limbs as make precisionWords + 1 or + 2 quotient limbs,
// rounded once: divisors at the edges of normalization, dividends of odd and
// even lengths, precisions past the stack buffers.
TEST_F(Core, OneLimbDivisorQuotientIsExact) {
    std::mt19937_64 rng(3307);
    const Limb divisors[] = {1, 2, 3, 10, 0x10001, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0, 0};
    for (int words : {1, 2, 3, 8, 13, 16, 300}) {
        kv::precisionWords = words;
        const mp_bitcnt_t p = 32 * static_cast<mp_bitcnt_t>(words);
        for (Limb d : divisors) {
            for (int i = 0; i < 6; ++i) {
                const Limb divisor = d ? d : static_cast<Limb>(rng() | 1);
                std::vector<Limb> l(1 + rng() % (words + 3));
                for (Limb& v : l) v = static_cast<Limb>(rng());
                if (i == 0) std::fill(l.begin(), l.end(), 0xFFFFFFFF);
                if (l.back() == 0) l.back() = 1;
                Float x = fromLimbs(l, static_cast<std::int32_t>(rng() % 200) - 100, rng() % 2);
                Float y = fromLimbs({divisor}, static_cast<std::int32_t>(rng() % 20) - 10, rng() % 2);
                const long zeros = std::max<long>(0, words - static_cast<long>(l.size()) + 2);
                mpz_t q;
                mpz_init(q);
                exact(x, q);
                mpz_mul_2exp(q, q, static_cast<mp_bitcnt_t>(32 * zeros));
                mpz_tdiv_q_ui(q, q, divisor);
                if (y.rec().mantissa.size < 0) mpz_neg(q, q);
                const long shift = roundAway(q, p);
                EXPECT_TRUE(holds(x / y, q, shift + x.rec().exponent - 32 * zeros - y.rec().exponent))
                    << "words " << words << " divisor " << divisor << " round " << i;
                mpz_clear(q);
            }
        }
    }
}

// Precisions of a few dozen limbs take word paths: products from the top
// columns only (all-ones runs defeat the carry test and force the whole
// product), sums rounded inside the larger operand's window (a carry or a
// borrow that moves the top falls back to the exact sum), and quotients added
// without their low part, products divided without being stored. Each
// against the exact value rounded by hand, or the fused operations against
// the two they stand for, limb for limb.
TEST_F(Core, WordPathEdges) {
    std::mt19937_64 rng(5501);
    auto runs = [&](std::size_t n, bool top) {
        std::vector<Limb> l(n);
        const int mode = static_cast<int>(rng() % 3);
        for (Limb& v : l) {
            const int k = static_cast<int>(rng() % 4);
            v = mode == 0 ? 0xFFFFFFFF : (k == 0 ? 0xFFFFFFFF : k == 1 ? 0 : static_cast<Limb>(rng()));
        }
        if (top) l.back() |= 0x80000000;
        if (l.back() == 0) l.back() = 1;
        return l;
    };
    for (int words : {7, 8, 15, 16, 33, 64, 65}) {
        kv::precisionWords = words;
        const mp_bitcnt_t p = 32 * static_cast<mp_bitcnt_t>(words);
        const std::vector<Limb> ones(static_cast<std::size_t>(words), 0xFFFFFFFF);
        std::vector<Limb> onesPlus(ones);
        onesPlus[0] = 0xFFFFFFFE;
        for (int i = 0; i < 120; ++i) {
            Float x = fromLimbs(i == 0 ? ones : runs(1 + rng() % (words + 2), rng() % 2), -7, rng() % 2);
            Float y = fromLimbs(i == 0 ? onesPlus : runs(i % 4 ? x.rec().mantissa.size * (x.isNegative() ? -1 : 1) : 1 + rng() % words, rng() % 2), 3, rng() % 2);
            mpz_t m, mx, my;
            mpz_inits(m, mx, my, nullptr);
            exact(x, mx);
            exact(y, my);
            mpz_mul(m, mx, my);
            const long shift = roundAway(m, p);
            EXPECT_TRUE(holds(x * y, m, shift - 4)) << "product, words " << words << " round " << i;

            // A window-filling sum and an operand a few to a few hundred bits below it.
            Float h = fromLimbs(i % 3 == 0 ? ones : runs(static_cast<std::size_t>(words), true), 0, rng() % 2);
            if (i % 3 == 1) {  // just the top bit and the lowest: a borrow moves the top down
                std::vector<Limb> l(static_cast<std::size_t>(words), 0);
                l.back() = 0x80000000;
                l[0] = 1;
                h = fromLimbs(l, 0, rng() % 2);
            }
            const std::int32_t below = static_cast<std::int32_t>(2 + rng() % (i % 2 ? 70 : 32 * words + 80));
            Float l = fromLimbs(runs(1 + rng() % (words + 2), rng() % 2), 0, rng() % 2);
            l.rec().exponent = static_cast<std::int32_t>(h.topBit() - below - l.topBit());
            for (bool subtract : {false, true}) {
                mpz_t a, b;
                mpz_inits(a, b, nullptr);
                exact(h, a);
                exact(l, b);
                const long e = std::min<long>(0, l.rec().exponent);
                mpz_mul_2exp(a, a, static_cast<mp_bitcnt_t>(-e));
                mpz_mul_2exp(b, b, static_cast<mp_bitcnt_t>(l.rec().exponent - e));
                if (subtract) mpz_sub(a, a, b);
                else mpz_add(a, a, b);
                const long sh = roundAway(a, p);
                EXPECT_TRUE(holds(subtract ? h - l : h + l, a, e + sh)) << "sum, words " << words << " round " << i;
                mpz_clears(a, b, nullptr);
            }

            // sum + x / d: the quotient 40 to 32 words + 100 bits below the sum.
            Float d = fromLimbs({static_cast<Limb>(i % 5 ? 1 + rng() % 300 : rng() | 1)}, 0, rng() % 4 == 0);
            Float q = fromLimbs(runs(rng() % 4 ? static_cast<std::size_t>(words) : 1 + rng() % (words + 2), rng() % 2), 0, rng() % 2);
            q.rec().exponent = static_cast<std::int32_t>(h.topBit() - 40 - rng() % (32 * words + 100) - q.topBit());
            // x y / d with the product rounded first, against the two operations.
            const std::int64_t small = i % 7 ? static_cast<std::int64_t>(1 + rng() % 5000) : static_cast<std::int64_t>(rng() % 0x1FFFFFFFF);
            Float product = x * y, twoSteps, fusedProduct;
            kv::Scratch<BigFloat> divisor;
            kv::FloatDiv(twoSteps.rec(), product.rec(), kv::SmallInt(divisor, small));
            kv::FloatMulDiv(fusedProduct.rec(), x.rec(), y.rec(), small);
            EXPECT_EQ(limbsOf(fusedProduct), limbsOf(twoSteps)) << "product over " << small << ", words " << words;
            EXPECT_EQ(fusedProduct.rec().exponent, twoSteps.rec().exponent);
            EXPECT_EQ(fusedProduct.isNegative(), twoSteps.isNegative());

            Float viaDivision = h + q / d, fused;
            ASSERT_TRUE(kv::FloatAddQuotient(fused.rec(), h.rec(), q.rec(), d.rec()));
            EXPECT_EQ(limbsOf(fused), limbsOf(viaDivision)) << "quotient sum, words " << words << " round " << i;
            EXPECT_EQ(fused.rec().exponent, viaDivision.rec().exponent);
            EXPECT_EQ(fused.isNegative(), viaDivision.isNegative());
            mpz_clears(m, mx, my, nullptr);
        }
    }
    // Products just above a tie, which the low columns decide: x odd with its
    // top bit set and y = (2^(N-2) + 1) / x mod 2^(N-1) + 2^(N-1), so that
    // x y is 2^(N-2) + 1 modulo 2^(N-1): without the low columns' carry the
    // rounding bit would read 0.
    for (int words : {8, 16, 33, 64}) {
        kv::precisionWords = words;
        const mp_bitcnt_t N = 32 * static_cast<mp_bitcnt_t>(words);
        int ties = 0;
        while (ties < 8) {
            std::vector<Limb> l = runs(static_cast<std::size_t>(words), true);
            l[0] |= 1;
            Float x = fromLimbs(l, 0);
            mpz_t mx, my, m, mod;
            mpz_inits(mx, my, m, mod, nullptr);
            exact(x, mx);
            mpz_setbit(mod, N - 1);
            mpz_invert(my, mx, mod);
            mpz_setbit(m, N - 2);
            mpz_add_ui(m, m, 1);
            mpz_mul(my, my, m);
            mpz_mod(my, my, mod);
            mpz_add(my, my, mod);
            mpz_mul(m, mx, my);
            if (mpz_sizeinbase(m, 2) == 2 * N - 1) {  // the tie sits at the rounding bit
                std::vector<Limb> yl(static_cast<std::size_t>(words));
                mpz_export(yl.data(), nullptr, -1, sizeof(Limb), 0, 0, my);
                const long shift = roundAway(m, N);
                EXPECT_TRUE(holds(x * fromLimbs(yl, 0), m, shift)) << "tie, words " << words;
                ++ties;
            }
            mpz_clears(mx, my, m, mod, nullptr);
        }
    }
    Float r(7);
    EXPECT_FALSE(kv::FloatAddQuotient(r.rec(), Float(1).rec(), Float(1).rec(), Float(0).rec()));
    EXPECT_EQ(r.str(), "7") << "a zero divisor leaves the result alone";
}

TEST_F(Core, DivisionAndPowerFailures) {
    Float r(7);
    EXPECT_FALSE(kv::FloatDiv(r.rec(), Float(1).rec(), Float(0).rec()));
    EXPECT_EQ(r.str(), "7") << "a failed division leaves the result alone";
    EXPECT_FALSE(kv::FloatPowInt(r.rec(), Float(0).rec(), 0));
    EXPECT_TRUE(r.isZero());
    EXPECT_FALSE(kv::FloatPowInt(r.rec(), Float(0).rec(), -3));
    EXPECT_TRUE(kv::FloatPowInt(r.rec(), Float(0).rec(), 3));
    EXPECT_TRUE(kv::FloatPowInt(r.rec(), Float(-1).rec(), INT32_MIN));
    EXPECT_EQ(r.str(), "1") << "-2^31 powers by its unsigned magnitude";
    EXPECT_TRUE(kv::FloatPowInt(r.rec(), Float(-1).rec(), INT32_MAX));
    EXPECT_EQ(r.str(), "-1");
    EXPECT_EQ(pow(Float(2), -3).str(), "0.125");
    EXPECT_EQ(pow(Float(1.5), 0).str(), "1");
    // Leaving the exponent range flags the result instead of wrapping it.
    EXPECT_FALSE(kv::floatRangeError);
    Float huge = Float::pow2(INT32_MAX - 5);
    Float sq = huge * huge;
    EXPECT_TRUE(kv::floatRangeError);
    EXPECT_TRUE(sq.isZero());
}

TEST_F(Core, IntegerValuedOperations) {
    struct Case { const char* x; const char* floor; const char* ceil; const char* round; const char* trunc; };
    const Case cases[] = {
        {"-0.5", "-1", "0", "-1", "0"},  {"-3.5", "-4", "-3", "-4", "-3"}, {"3.5", "3", "4", "4", "3"},
        {"0.25", "0", "1", "0", "0"},    {"2.5", "2", "3", "3", "2"},      {"-2.5", "-3", "-2", "-3", "-2"},
        {"2.4999", "2", "3", "2", "2"},  {"-2.7", "-3", "-2", "-3", "-2"}, {"-3", "-3", "-3", "-3", "-3"},
        {"-3.0", "-3", "-3", "-3", "-3"}, {"0", "0", "0", "0", "0"},        {"1e-300", "0", "1", "0", "0"},
        {"-1e-300", "-1", "0", "0", "0"}, {"1e30", "1.e30", "1.e30", "1.e30", "1.e30"},
    };
    for (const Case& c : cases) {
        Float x(c.x);
        EXPECT_EQ(floor(x).str(), c.floor) << c.x;
        EXPECT_EQ(ceil(x).str(), c.ceil) << c.x;
        EXPECT_EQ(round(x).str(), c.round) << c.x;
        EXPECT_EQ(trunc(x).str(), c.trunc) << c.x;
    }
    // The same integer in three representations.
    for (const Float& three : {Float(3), Float("3.0"), Float(-6) / Float(-2), fromLimbs({0, 6}, -33)}) {
        EXPECT_TRUE(isInteger(three));
        EXPECT_EQ(floor(three).str(), "3");
        EXPECT_EQ(ceil(three).str(), "3");
    }
    EXPECT_FALSE(isInteger(Float(3.5)));
    EXPECT_FALSE(isInteger(Float::pow2(-40)));
    EXPECT_TRUE(isInteger(Float::pow2(40)));

    struct AsInt { const char* x; bool ok; std::int32_t n; };
    for (AsInt c : {AsInt{"2147483647", true, 2147483647}, AsInt{"2147483648", false, 0}, AsInt{"-2147483647", true, -2147483647},
                    AsInt{"-2147483648", false, 0}, AsInt{"7.5", false, 0}, AsInt{"0", true, 0}, AsInt{"-12", true, -12},
                    AsInt{"0.5", false, 0}, AsInt{"1e40", false, 0}}) {
        std::int32_t n = 99;
        EXPECT_EQ(kv::FloatAsInt32(Float(c.x).rec(), n), c.ok) << c.x;
        if (c.ok) {
            EXPECT_EQ(n, c.n) << c.x;
        }
    }
    EXPECT_TRUE(kv::FloatIsEven(floor(Float(4)).rec()));
    EXPECT_FALSE(kv::FloatIsEven(floor(Float(-7)).rec()));
    EXPECT_TRUE(kv::FloatIsEven(Float::pow2(5).rec()));
    EXPECT_EQ(kv::FloatToInt(Float(-2.7).rec()), -2);
    EXPECT_EQ(kv::FloatToInt(Float(4294967301.0).rec()), 5) << "the lowest limb, wrapped";
}

// The root is floor(sqrt(m * 2^(32 pad) [* 2])): the mantissa padded by whole
// limbs to at least 64 bits per word, cut toward zero, not rounded afterwards.
TEST_F(Core, SquareRootBitPattern) {
    Float two(2);
    Float r = sqrt(two);
    mpz_t m, want;
    mpz_inits(m, want, nullptr);
    exact(r, m);
    mpz_ui_pow_ui(want, 2, 193);  // 2 padded by 6 limbs to 194 bits
    mpz_sqrt(want, want);
    EXPECT_EQ(mpz_cmp(m, want), 0);
    EXPECT_EQ(r.rec().exponent, -96);
    EXPECT_EQ(mpz_sizeinbase(m, 2), 97u);
    Float aligned = sqrt(Float(4) / Float(2));  // 2 held left-aligned
    exact(aligned, m);
    EXPECT_EQ(mpz_sizeinbase(m, 2), 96u);
    EXPECT_EQ(sqrt(Float(4)).str(), "2");
    std::mt19937_64 rng(77);
    // and full mantissas of 10^4 and 10^5 digits, where the root's long
    // levels take their remainders modulo B^M - 1
    const std::pair<int, int> sizes[] = {{1, 30}, {3, 30}, {10, 30}, {1251, 3}, {12501, 2}};
    for (auto [words, cases] : sizes) {
        kv::precisionWords = words;
        for (int i = 0; i < cases; ++i) {
            std::vector<Limb> l(words > 10 ? words + rng() % 2 : 1 + rng() % (2 * words + 2));
            for (Limb& v : l) v = static_cast<Limb>(rng() >> (rng() % 32));
            if (l.back() == 0) l.back() = 1;
            const std::int32_t e = static_cast<std::int32_t>(rng() % 101) - 50;
            Float x = fromLimbs(l, e);
            Float s = sqrt(x);
            exact(x, m);
            const long bits = static_cast<long>(mpz_sizeinbase(m, 2));
            long pad = std::max<long>(0, (64 * words - bits + 31) / 32);
            long ex = e - 32 * pad;
            mpz_mul_2exp(m, m, static_cast<mp_bitcnt_t>(32 * pad));
            if (ex & 1) mpz_mul_2exp(m, m, 1), --ex;
            mpz_sqrt(want, m);
            exact(s, m);
            EXPECT_EQ(mpz_cmp(m, want), 0);
            EXPECT_EQ(s.rec().exponent, ex / 2);
        }
    }
    Float untouched(5);
    kv::FloatSqrt(untouched.rec(), Float(-1).rec());
    kv::FloatLog(untouched.rec(), Float(0).rec());
    EXPECT_EQ(untouched.str(), "5");
    mpz_clears(m, want, nullptr);
}

TEST_F(Core, TextInput) {
    struct Case { const char* text; bool ok; const char* value; };
    const Case cases[] = {
        {"1.5e3", true, "1500"}, {"1E3", true, "1000"}, {"1e+5", true, "1.e5"}, {"-.5", true, "-0.5"},
        {".5", true, "0.5"}, {"5.", true, "5"}, {"5.e2", true, "500"}, {"0012", true, "12"}, {".5.3", false, "0"},
        {"..5", false, "0"}, {"..", false, "0"}, {"-.", false, "0"}, {"+", false, "0"}, {".", false, "0"},
        {"1e0000000000000000000005", true, "1.e5"}, {"1.e-0000000000000000000000001", true, "0.1"},
        {"e5", false, "0"}, {"1e", false, "0"}, {"1e5.0", false, "0"}, {"1.2.3", false, "0"}, {"+-1", false, "0"},
        {"1-2", false, "0"}, {"1,5", false, "0"}, {"abc", false, "0"}, {"1 ", false, "0"}, {"1ee3", false, "0"},
        {"", false, "0"}, {"nan", false, "0"}, {"1e2147483648", false, "0"}, {"1e2147483647", false, "0"},
    };
    for (const Case& c : cases) {
        Float x(2);
        EXPECT_EQ(kv::FloatParse(x.rec(), c.text), c.ok) << c.text;
        EXPECT_EQ(x.str(), c.value) << c.text;
    }
    kv::BigInteger i{};
    for (auto [text, value] : {std::pair{"1e3", "1000"}, {"2.5E1", "25"}, {"1e-3", "0"}, {"-2.5e2", "-250"}}) {
        ASSERT_TRUE(kv::ParseDecimal(i, text)) << text;
        char* t = kv::FormatDecimal(i);
        EXPECT_STREQ(t, value);
        std::free(t);
    }
    EXPECT_FALSE(kv::ParseDecimal(i, "1e"));
    kv::ReleaseInteger(i);
}

TEST_F(Core, DoublesEnterThroughFifteenDigits) {
    auto eq = [](const Float& a, const Float& b) { return compare(a, b) == 0; };
    EXPECT_TRUE(eq(Float(0.5), Float::pow2(-1)));
    EXPECT_TRUE(eq(Float(-2.5), Float(-5) * Float::pow2(-1)));
    EXPECT_TRUE(eq(Float(0.1), Float("1.e-001")));
    EXPECT_FALSE(eq(Float(0.1), Float("0.1000000000000000055511151231257827")));
    Float big(2147483647);
    EXPECT_EQ(limbsOf(big), std::vector<Limb>{2147483647u});
    EXPECT_EQ(big.rec().exponent, 0);
    // 2^60 has 19 digits; only 15 survive.
    EXPECT_EQ(Float(1152921504606846976.0).str(20), "1.15292150460685e18");
    std::mt19937_64 rng(5);
    for (int i = 0; i < 200; ++i) {
        double d = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 200) - 100 - 53);
        if (rng() % 2) d = -d;
        char text[40];
        std::snprintf(text, sizeof text, "%.14e", d);
        EXPECT_TRUE(eq(Float(d), Float(text))) << text;
        // Through 16 digits of text: within one unit of the nearest Double.
        double back;
        ASSERT_TRUE(kv::FloatToDouble(Float(text).rec(), back));
        kvtest::Mpfr exactValue(256, Float(text).rec());
        const double nearest = mpfr_get_d(exactValue.v, MPFR_RNDN);
        EXPECT_TRUE(back == nearest || back == std::nextafter(nearest, 0.0) || back == std::nextafter(nearest, 2 * nearest))
            << text << ": " << back << " vs " << nearest;
    }
    Float x(3);
    EXPECT_FALSE(kv::FloatFromDouble(x.rec(), INFINITY));
    EXPECT_TRUE(x.isZero());
    double d;
    EXPECT_TRUE(kv::FloatToDouble((Float(1) / Float(3)).rec(), d));
    EXPECT_EQ(d, 0.3333333333333333);
}

// The n digits written are those of the stored value correctly rounded (MPFR
// decides), and read back they write the same text.
TEST_F(Core, TextOutputIsTheValueRounded) {
    std::mt19937_64 rng(11);
    for (int digits : {1, 5, 16, 30, 100}) {
        kv::SetPrecision(digits + 10);
        for (int i = 0; i < 40; ++i) {
            std::string s = rng() % 2 ? "-" : "";
            for (int k = 0; k < digits + 3; ++k) s += char('0' + rng() % 10);
            s += 'e';
            s += std::to_string(static_cast<int>(rng() % 2000) - 1000);
            const Float x(s.c_str());
            const std::string t = x.str(digits);
            EXPECT_EQ(Float(t.c_str()).str(digits), t) << s;
            kvtest::Mpfr exactValue(64, x.rec()), ours(64 * kv::precisionWords + 64), want(64 * kv::precisionWords + 64);
            mpfr_exp_t e10;
            char* ref = mpfr_get_str(nullptr, &e10, 10, static_cast<std::size_t>(digits), exactValue.v, MPFR_RNDN);
            const std::string refText = std::string(ref[0] == '-' ? "-0." : "0.") + (ref + (ref[0] == '-')) + "e" + std::to_string(e10);
            mpfr_free_str(ref);
            mpfr_set_str(want.v, refText.c_str(), 10, MPFR_RNDN);
            mpfr_set_str(ours.v, t.c_str(), 10, MPFR_RNDN);
            EXPECT_TRUE(mpfr_equal_p(ours.v, want.v)) << s << ": " << t << " vs " << refText;
        }
    }
    kv::SetPrecision(16);
    EXPECT_EQ(Float(7).str(0), "0");
    EXPECT_EQ(Float(7).str(-3), "0");
    EXPECT_EQ(Float("9.99999999999999999").str(16), "10");
    EXPECT_EQ(Float("0.00099999999999999999").str(16), "0.001");
    EXPECT_EQ(Float("99999.999999999999999").str(5), "1.e5");
    EXPECT_EQ(Float("1e100").str(), "1.e100");
    EXPECT_EQ(Float(1234.5).str(3), "1230") << "0 <= a <= 3 writes the zeros";
    EXPECT_EQ(Float(12345).str(3), "12300");
    EXPECT_EQ(Float(1234567).str(3), "1.23e6");
}

// Text output rounds halves away from zero: values that are exact decimal
// ties in binary, just below and just above them, at several precisions.
TEST_F(Core, TextRoundsHalvesAwayFromZero) {
    struct Case { const char* value; int digits; const char* text; };
    const Case ties[] = {
        {"0.125", 2, "0.13"},   {"-0.125", 2, "-0.13"}, {"2.5", 1, "3"},         {"-2.5", 1, "-3"},
        {"0.375", 2, "0.38"},   {"1.5", 1, "2"},        {"1234.5", 4, "1235"},   {"0.0009765625", 6, "0.000976563"},
        {"9.5", 1, "10"},     {"99.5", 2, "100"},     {"0.15625", 4, "0.1563"}, {"-1.03125", 5, "-1.0313"},
    };
    for (int words : {1, 3, 12}) {
        kv::precisionWords = words;
        for (const Case& c : ties) {
            const Float x(c.value);
            EXPECT_EQ(x.str(c.digits), c.text) << c.value << " at " << words << " words";
            // A hair below the tie (toward zero, and exactly representable)
            // rounds toward zero.
            const Float below = x - x * Float::pow2(12 - 32 * words);
            EXPECT_NE(below.str(c.digits), c.text) << c.value << " less a little, at " << words << " words";
        }
    }
    kv::SetPrecision(60);
    // 2^-60 = 8.67361737988403547205962240695953369140625e-19 (42 digits).
    EXPECT_EQ(Float::pow2(-60).str(41), "8.6736173798840354720596224069595336914063e-19");
    EXPECT_EQ(Float::pow2(-60).str(42), "8.67361737988403547205962240695953369140625e-19");
    EXPECT_EQ((-Float::pow2(-60)).str(41), "-8.6736173798840354720596224069595336914063e-19");
}

// A function that runs again while its scratch values are in use (it calls
// itself, or a series calls it back) gets fresh ones at each depth, and the
// working precision comes back on every path.
kv::BigFloat* SumOfExps(int depth, kv::BigFloat& out) {
    kv::Scratch<kv::BigFloat> mine, term;
    kv::WorkingPrecision wp = kv::WorkingPrecision::Guard(64);
    kv::FloatFromSmallInt(mine, depth);
    if (depth > 0) SumOfExps(depth - 1, term);  // must not clobber `mine`
    kv::FloatExp(term, mine.v);  // e^depth, computed after the inner calls
    kv::FloatCopy(out, term);
    if (depth > 0) {
        kv::Scratch<kv::BigFloat> inner;
        SumOfExps(depth - 1, inner);
        kv::FloatAdd(out, out, inner);
    }
    wp.Finish(out, out);
    return &out;
}

TEST_F(Core, ScratchValuesAreFreshAtEachDepth) {
    Float r;
    SumOfExps(4, r.rec());
    EXPECT_EQ(kv::precisionWords, 3);
    // e^4 + (e^3 + (e^2 + (e + 1))).
    kvtest::Mpfr want(400), t(400);
    mpfr_set_ui(want.v, 0, MPFR_RNDN);
    for (int k = 0; k <= 4; ++k) {
        mpfr_set_ui(t.v, static_cast<unsigned long>(k), MPFR_RNDN);
        mpfr_exp(t.v, t.v, MPFR_RNDN);
        mpfr_add(want.v, want.v, t.v, MPFR_RNDN);
    }
    EXPECT_EQ(kvtest::digitsDisagree(r.str(), want.v, 16), "");
    // A series whose terms call a function that sums a series of its own.
    Float sum, term(1), x("0.5");
    kv::SumSeries(sum.rec(), term.rec(), [&](std::int64_t k) {
        term = exp(x) * pow(x, static_cast<std::int32_t>(k)) / exp(Float(1));
    });
    // sum of e^0.5 0.5^k / e over k >= 1, plus the first term 1: 1 + e^-0.5.
    kvtest::Mpfr s(400);
    mpfr_set_d(s.v, -0.5, MPFR_RNDN);
    mpfr_exp(s.v, s.v, MPFR_RNDN);
    mpfr_add_ui(s.v, s.v, 1, MPFR_RNDN);
    EXPECT_EQ(kvtest::digitsDisagree(sum.str(), s.v, 16), "");
}

TEST_F(Core, CachedConstantsFollowThePrecision) {
    const std::string pi3 = Float::pi().str(28);
    kv::precisionWords = 20;
    Float pi20 = Float::pi();
    kvtest::Mpfr ours(700, pi20.rec()), ref(700);
    mpfr_const_pi(ref.v, MPFR_RNDN);
    mpfr_sub(ref.v, ref.v, ours.v, MPFR_RNDN);
    EXPECT_LT(mpfr_get_exp(ref.v), -32 * 20 + 40) << "raising the precision recomputes pi";
    kv::precisionWords = 3;
    Float lowered = Float::pi();
    Float rounded(pi20.rec());
    kv::FloatNormalize(rounded.rec());
    EXPECT_EQ(limbsOf(lowered), limbsOf(rounded)) << "lowering rounds the cached value";
    EXPECT_EQ(pi3.substr(0, 18), lowered.str(28).substr(0, 18));
    EXPECT_EQ(Float::pi().str(), "3.141592653589793");
    EXPECT_EQ(exp(Float(0)).str(), "1");
    EXPECT_EQ(exp(Float(1)).str(), Float::e().str());
    EXPECT_EQ(log(Float(1)).str(), "0");
    EXPECT_EQ(log(Float(0.5)).str(), "-0.6931471805599453");
    EXPECT_EQ(log(Float(1.6)).str(), "0.4700036292457356");
}

TEST_F(Core, NumberFromLog) {
    auto text = [](const Float& L) {
        char* t = kv::FloatNumberFromLog(L.rec());
        std::string s(t);
        std::free(t);
        return s;
    };
    EXPECT_EQ(text(Float(0)), "1");
    // 100000.5 ln 10: 18 digits of 10^0.5, exponent written out in full.
    const std::string s = text(Float(100000.5) * log(Float(10)));
    EXPECT_EQ(s.substr(0, 16), "3.16227766016837");
    EXPECT_EQ(s.substr(s.size() - 7), "e100000");
    EXPECT_EQ(s.size(), 19u + 7u);
    EXPECT_EQ(text(Float(1000) * log(Float(10))), "1e1000");
}

} // namespace

namespace {

TEST(FloatStreams, WriteOutputDigitsAndReadOneWord) {
    std::ostringstream out;
    out << kv::Float(1) / kv::Float(3);
    EXPECT_EQ(out.str(), "0.3333333333333333");
    std::istringstream in("2.5e1 x7");
    kv::Float a, b(9);
    in >> a >> b;
    EXPECT_EQ(a.str(), "25");
    EXPECT_EQ(b.str(), "0") << "unreadable text leaves zero";
    EXPECT_EQ((++a).str(), "26");
    EXPECT_EQ((--(--a)).str(), "24");
}

} // namespace
