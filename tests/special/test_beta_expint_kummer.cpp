// Beta, incomplete Beta, E_n and Kummer's M against mpmath at 10, 16, 30 and
// 100 digits, with the terminating and undefined cases of M.
#include <gtest/gtest.h>

#include <random>

#include "MpmathOracle.h"
#include "special/Beta.h"
#include "special/ExpIntegral.h"
#include "special/Kummer.h"

namespace {

using kv::Float;
using kvtest::OracleCase;
using kvtest::randomIn;

TEST(Beta, AgreesWithMpmath) {
    std::mt19937_64 rng(4401);
    std::vector<OracleCase> cases;
    for (int d : kvtest::testDigits()) {
        cases.push_back({d, "mp.beta(a, b)", {Float("0.5"), Float("0.5")}});
        // An argument this large needs the logarithm path.
        cases.push_back({d, "mp.beta(a, b)", {Float("100000000"), Float("2.5")}});  // beyond Gamma: logarithms
        for (int i = 0; i < 3; ++i) cases.push_back({d, "mp.beta(a, b)", {randomIn(rng, 0.01, 60), randomIn(rng, 0.01, 60)}});
        for (int i = 0; i < 4; ++i)
            cases.push_back({d, "mp.betainc(a, b, 0, c)", {randomIn(rng, 0.2, 30), randomIn(rng, 0.2, 30), randomIn(rng, 0, 1)}});
        cases.push_back({d, "mp.betainc(a, b, 0, c)", {Float(2), Float(3), Float("0.5")}});  // direct
        cases.push_back({d, "mp.betainc(a, b, 0, c)", {Float(2), Float(3), Float("0.9")}});  // swapped
        // The upper limit x = 1 is the endpoint of the interval.
        cases.push_back({d, "mp.betainc(a, b, 0, c)", {Float("0.5"), Float("7.5"), Float(1)}});
    }
    // The number of arguments picks the function: two means Beta, three means the regularized
    // incomplete Beta.
    kvtest::checkAgainstMpmath(cases, [](const OracleCase& c, Float& r) {
        if (c.args.size() == 2) return kv::Beta(r.rec(), c.args[0].rec(), c.args[1].rec());
        return kv::IncompleteBeta(r.rec(), c.args[0].rec(), c.args[1].rec(), c.args[2].rec());
    });
    Float r;
    // x = 0 gives an exact zero, while x = 1.5 lies outside [0, 1] and is refused.
    EXPECT_TRUE(kv::IncompleteBeta(r.rec(), Float(2).rec(), Float(3).rec(), Float(0).rec()));
    EXPECT_TRUE(r.isZero());
    EXPECT_FALSE(kv::IncompleteBeta(r.rec(), Float(2).rec(), Float(3).rec(), Float("1.5").rec()));
    kv::Beta(r.rec(), Float(2).rec(), Float(3).rec());
    // B(2,3) = 1!*2!/4! = 2/24 = 1/12, printed to the default 16 digits.
    EXPECT_EQ(r.str(), "0.08333333333333333");
}

TEST(ExpIntegral, AgreesWithMpmathOnSeriesAndFraction) {
    std::mt19937_64 rng(4402);
    std::vector<OracleCase> cases;
    for (int d : kvtest::testDigits()) {
        auto add = [&](const Float& n, const Float& x) { cases.push_back({d, "mp.expint(a, b)", {n, x}}); };
        add(Float(1), Float(1));
        add(Float("0.5"), Float(2));
        add(Float(0), Float("0.25"));
        add(Float(3), Float("0.001"));
        add(Float("2.0000001"), Float("0.5"));  // near an integer order: Gamma(1-n) cancels
        for (int i = 0; i < 2; ++i) {
            // Integer orders 1..5 near zero exercise the series with the logarithmic term.
            add(Float(1 + static_cast<int>(rng() % 5)), randomIn(rng, 0.001, 2));
            add(randomIn(rng, 0, 6), randomIn(rng, 0.001, 2));
            add(randomIn(rng, 0, 6), randomIn(rng, 2, 20));
            // Large x with orders up to 30 uses the continued fraction.
            add(randomIn(rng, 0, 30), randomIn(rng, 20, 300));
        }
    }
    kvtest::checkAgainstMpmath(cases, [](const OracleCase& c, Float& r) {
        return kv::ExpIntegral(r.rec(), c.args[0].rec(), c.args[1].rec());
    });
    Float r;
    // E_n(0) = 1/(n-1), so n = 2 gives exactly 1. E_1(0) diverges and a negative x is refused.
    EXPECT_TRUE(kv::ExpIntegral(r.rec(), Float(2).rec(), Float(0).rec()));
    EXPECT_EQ(r.str(), "1");
    EXPECT_FALSE(kv::ExpIntegral(r.rec(), Float(1).rec(), Float(0).rec()));
    EXPECT_FALSE(kv::ExpIntegral(r.rec(), Float(1).rec(), Float(-1).rec()));
}

TEST(KummerM, AgreesWithMpmathIncludingCancellingSums) {
    std::mt19937_64 rng(4403);
    std::vector<OracleCase> cases;
    for (int d : kvtest::testDigits()) {
        auto add = [&](const Float& a, const Float& b, const Float& z) {
            cases.push_back({d, "mp.hyp1f1(a, b, c)", {a, b, z}});
        };
        add(Float(1), Float("1.5"), Float(1));
        add(Float(1), Float(2), Float(-50));  // alternating terms near e^50 for a sum near 1/50
        for (int i = 0; i < 3; ++i) {
            add(randomIn(rng, -5, 5), randomIn(rng, 0.1, 10), randomIn(rng, -40, 40));
            // A negative non-integer b gives divisors that change sign without reaching zero.
            add(randomIn(rng, -5, 5), randomIn(rng, -9.9, -0.1), randomIn(rng, -10, 10));
        }
    }
    kvtest::checkAgainstMpmath(cases, [](const OracleCase& c, Float& r) {
        return kv::KummerM(r.rec(), c.args[0].rec(), c.args[1].rec(), c.args[2].rec());
    });
}

TEST(KummerM, TerminatingAndUndefinedSeries) {
    Float r;
    const Float z("3.75");
    // With a = -1 the second term's numerator is 0, so M = 1 + (-1)/(-2)*z = 1 + z/2.
    EXPECT_TRUE(kv::KummerM(r.rec(), Float(-1).rec(), Float(-2).rec(), z.rec()));
    EXPECT_EQ(r, Float(1) + z / Float(2));
    // With a = 0 every term after the first vanishes.
    EXPECT_TRUE(kv::KummerM(r.rec(), Float(0).rec(), Float(-3).rec(), z.rec()));
    EXPECT_EQ(r.str(), "1");
    EXPECT_TRUE(kv::KummerM(r.rec(), Float(-2).rec(), Float(-2).rec(), z.rec()));  // a = b: stops at the zero divisor
    EXPECT_EQ(r, Float(1) + z + z * z / Float(2));
    // With a = b = 0 the zero numerator comes first, so the result is 1.
    EXPECT_TRUE(kv::KummerM(r.rec(), Float(0).rec(), Float(0).rec(), z.rec()));
    EXPECT_EQ(r.str(), "1");
    // In each pair a zero divisor is reached before the series ends. For a = -3 the series would
    // end after z^3, but b = -2 makes the third divisor zero first.
    for (auto [a, b] : {std::pair{"0.5", "-2"}, {"1", "0"}, {"-3", "-2"}}) {
        EXPECT_FALSE(kv::KummerMDefined(Float(a).rec(), Float(b).rec())) << a << " " << b;
        EXPECT_FALSE(kv::KummerM(r.rec(), Float(a).rec(), Float(b).rec(), z.rec())) << a << " " << b;
    }
}

} // namespace
