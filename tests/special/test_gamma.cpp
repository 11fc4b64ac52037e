// Gamma, ln x!, huge factorials and Euler's constant against mpmath at 10,
// 16, 30 and 100 digits: random arguments in every branch and both sides of
// the switching points.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "MpmathOracle.h"
#include "../floating/FloatOracle.h"
#include "floating/FloatToolkit.h"
#include "special/Gamma.h"

namespace {

using kv::Float;
using kvtest::OracleCase;

Float gamma(const Float& x) {
    Float r;
    kv::FloatGamma(r.rec(), x.rec());
    return r;
}

TEST(Gamma, AgreesWithMpmathInEveryBranch) {
    std::mt19937_64 rng(1301);
    std::vector<OracleCase> cases;
    for (int d : kvtest::testDigits()) {
        auto add = [&](const Float& x) { cases.push_back({d, "mp.gamma(a)", {x}}); };
        for (const char* x : {"0.5", "-0.5", "1.5", "19999.5", "20000.5", "20000", "1e-30", "-1000.25", "-1001.75"})
            add(Float(x));
        for (int i = 0; i < 3; ++i) {
            add(kvtest::randomIn(rng, 1, 30));           // incomplete gamma, few products
            add(kvtest::randomIn(rng, 30, 20000));       // many products
            add(kvtest::randomIn(rng, -30, 1));          // recurrence
            add(kvtest::randomIn(rng, -1e6, -1000));     // reflection
            add(kvtest::randomIn(rng, 20000, 1e6));      // Spouge
        }
        add(kvtest::randomIn(rng, 1e6, 86100000));
        add(Float(std::to_string(20 + rng() % 500).c_str()));  // integers: exact products
    }
    kvtest::checkAgainstMpmath(cases, [](const OracleCase& c, Float& r) {
        r = gamma(c.args[0]);
        return true;
    });
}

TEST(Gamma, ExactValuesPolesAndRange) {
    EXPECT_EQ(gamma(Float(5)).str(), "24");
    for (const char* pole : {"0", "-1", "-7", "-1e20"}) EXPECT_TRUE(gamma(Float(pole)).isZero()) << pole;
    EXPECT_TRUE(gamma(Float("90000000")).isZero());
    EXPECT_FALSE(gamma(Float("86100000")).isZero());
    EXPECT_TRUE(gamma(Float("-90000000.5")).isZero());  // below the exponent range
}

TEST(Gamma, HighPrecisionUsesTheContinuedFractionTail) {
    // More than 15 words: the lower series is cut at 300 and the tail added.
    std::vector<OracleCase> cases;
    for (const char* x : {"0.3", "2.75", "123.456"}) cases.push_back({200, "mp.gamma(a)", {Float(x)}});
    kvtest::checkAgainstMpmath(cases, [](const OracleCase& c, Float& r) {
        r = gamma(c.args[0]);
        return true;
    });
}

TEST(Gamma, SpougeCoefficientsRebuildTheGammaFunction) {
    // What complex Gamma relies on: c0 + sum c_k/(z+k) with the power and exponential.
    kvtest::Digits d(30);
    const std::int32_t a = kv::SpougeParameter(30);
    std::vector<Float> c;
    kv::WorkingPrecision w(kv::SpougeWords(kv::precisionWords));
    kv::SpougeCoefficients(c, a);
    ASSERT_EQ(c.size(), static_cast<std::size_t>(a));
    const Float z("3.25");
    Float sum = c[0];
    for (std::int32_t k = 1; k < a; ++k) sum += c[static_cast<std::size_t>(k)] / (z + Float(k));
    Float s;
    kv::SpougeSum(s.rec(), z.rec(), a);
    EXPECT_EQ(s.str(40), sum.str(40));
    const Float za = z + Float(a);
    const Float g = sum * exp((z + Float("0.5")) * log(za) - za);
    EXPECT_EQ(g.str(30), gamma(Float("4.25")).str(30));
    EXPECT_EQ(kv::SpougeParameter(0), kv::SpougeParameter(1));
}

TEST(LnFactorial, AgreesWithMpmathOnBothBranches) {
    std::mt19937_64 rng(1302);
    std::vector<OracleCase> cases;
    for (int d : kvtest::testDigits()) {
        auto add = [&](const Float& x) { cases.push_back({d, "mp.loggamma(a+1)", {x}}); };
        for (const char* x : {"10000000", "10000001", "1e15", "1e300", "12345678901234567890.5"}) add(Float(x));
        for (int i = 0; i < 3; ++i) {
            add(kvtest::randomIn(rng, 2, 1e7));
            add(kvtest::randomIn(rng, 1.01, 1.99) * Float(Float("1e7")));
        }
    }
    kvtest::checkAgainstMpmath(cases, [](const OracleCase& c, Float& r) {
        return kv::LnFactorial(r.rec(), c.args[0].rec());
    });
}

TEST(LnFactorial, FlagsAndSpecialArguments) {
    Float r;
    struct Case { const char* x; bool good; bool zero; } cases[] = {
        {"0", true, true}, {"1", true, true}, {"-0.5", false, true}, {"-3", false, true},
        {"1e20000", true, false},          // the Bernoulli series is skipped
        {"9.1e10000000", false, true},     // beyond the range
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::LnFactorial(r.rec(), Float(c.x).rec()), c.good) << c.x;
        EXPECT_EQ(r.isZero(), c.zero) << c.x;
    }
    // ln(10^20000!) = 10^20000 (20000 ln 10 - 1) + ...: check the leading digits.
    kv::LnFactorial(r.rec(), Float("1e20000").rec());
    EXPECT_EQ(r.str(12), "4.60507018599e20004");
}

TEST(BigFactorial, TextOfHugeFactorials) {
    bool good = false;
    auto text = [&](const char* x) {
        char* t = kv::BigFactorialText(Float(x).rec(), good);
        std::string s(t);
        std::free(t);
        return s;
    };
    EXPECT_EQ(text("1000"), "4.0238726007709377354e2567");
    EXPECT_TRUE(good);
    good = true;
    EXPECT_EQ(text("-5"), "0");
    EXPECT_EQ(text("1"), "1");
    EXPECT_EQ(text("0"), "1");
    // 10^100! = 1.588...e9956570551809674817...: no room left for mantissa digits.
    EXPECT_EQ(text("1e100").substr(0, 20), "1e995657055180967481");
}

TEST(EulerGamma, AgreesWithMpmathAndIsCached) {
    std::vector<OracleCase> cases;
    for (int d : {10, 16, 30, 100, 300}) cases.push_back({d, "mp.euler", {}});
    kvtest::checkAgainstMpmath(cases, [](const OracleCase&, Float& r) {
        kv::FloatEulerGamma(r.rec());
        return true;
    });
    Float r;
    kv::FloatEulerGamma(r.rec());  // from the 300-digit cache, rounded
    EXPECT_EQ(r.str(), "0.5772156649015329");
}

// From 40 words the Brent-McMillan series: correctly rounded at each size
// (raised each time, so each is computed afresh) and rounded from the cache.
TEST(EulerGamma, SeriesCorrectlyRoundedAgainstMpfr) {
    const std::int32_t saved = kv::precisionWords;
    for (std::int32_t words : {40, 41, 47, 64, 130, 512, 2100, 45}) {
        kv::precisionWords = words;
        Float r;
        kv::FloatEulerGamma(r.rec());
        kvtest::Mpfr exact(32 * words + 128);
        mpfr_const_euler(exact.v, MPFR_RNDN);
        EXPECT_LE(kvtest::ulpsOff(r.rec(), exact.v, words), 0.5) << words << " words";
    }
    kv::precisionWords = saved;
}

} // namespace
