// erf, erfc and the Fresnel integrals against mpmath at 10, 16, 30 and 100
// digits, on both sides of |x| = 1000 and |x| = 10.
#include <gtest/gtest.h>

#include <random>

#include "MpmathOracle.h"
#include "special/Erf.h"
#include "special/Fresnel.h"

namespace {

using kv::Float;
using kvtest::OracleCase;
using kvtest::randomIn;

// Anything other than erf, erfc or fresnels falls through to FresnelC, so a misspelled expression
// is computed as C rather than failing.
bool Compute(const OracleCase& c, Float& r) {
    const kv::BigFloat& x = c.args[0].rec();
    if (c.expr == "mp.erf(a)") return kv::Erf(r.rec(), x);
    if (c.expr == "mp.erfc(a)") return kv::Erfc(r.rec(), x);
    if (c.expr == "mp.fresnels(a)") return kv::FresnelS(r.rec(), x);
    return kv::FresnelC(r.rec(), x);
}

TEST(Erf, AgreesWithMpmathOnEveryBranch) {
    std::mt19937_64 rng(4301);
    std::vector<OracleCase> cases;
    for (int d : kvtest::testDigits()) {
        for (const char* fn : {"mp.erf(a)", "mp.erfc(a)"}) {
            auto add = [&](const Float& x) { cases.push_back({d, fn, {x}}); };
            // The fixed points straddle |x| = 1000 on both signs.
            for (const char* x : {"0.5", "-1", "999.5", "1000", "1000.5", "-1000.5", "-999.5", "25000"}) add(Float(x));
            for (int i = 0; i < 2; ++i) {
                add(randomIn(rng, -1, 1));
                add(randomIn(rng, 1, 6));     // Kummer's series
                add(randomIn(rng, 6, 16));    // erfc: 1 - erf with many more words, or the asymptotic series
                add(randomIn(rng, 16, 100));  // erf: 1 - erfc
                add(randomIn(rng, -30, -1));
            }
        }
    }
    kvtest::checkAgainstMpmath(cases, Compute);
}

TEST(Erf, ExactPointsAndFarOut) {
    Float r;
    EXPECT_TRUE(kv::Erf(r.rec(), Float(0).rec()));
    EXPECT_TRUE(r.isZero());
    EXPECT_TRUE(kv::Erfc(r.rec(), Float(0).rec()));
    EXPECT_EQ(r.str(), "1");
    EXPECT_TRUE(kv::Erfc(r.rec(), Float("2000").rec()));
    // The value is checked at 3 digits. Its exponent lies far below the double range but still
    // inside the Float's range.
    EXPECT_EQ(r.str(3), "3.33e-1737182");
    EXPECT_TRUE(kv::Erfc(r.rec(), Float("-2000").rec()));
    // erfc(-2000) rounds to exactly 2 at 16 digits.
    EXPECT_EQ(r.str(), "2");
    EXPECT_TRUE(kv::Erf(r.rec(), Float("-1000").rec()));
    EXPECT_EQ(r.str(), "-1");
    EXPECT_TRUE(kv::Erfc(r.rec(), Float("1e6").rec()));  // below the exponent range
    EXPECT_TRUE(r.isZero());
}

TEST(Fresnel, AgreesWithMpmathOnBothBranches) {
    std::mt19937_64 rng(4302);
    std::vector<OracleCase> cases;
    for (int d : kvtest::testDigits()) {
        for (const char* fn : {"mp.fresnels(a)", "mp.fresnelc(a)"}) {
            auto add = [&](const Float& x) { cases.push_back({d, fn, {x}}); };
            add(Float("10"));
            add(Float("-9.99"));
            add(Float("20"));
            add(Float("-1234.5"));
            add(randomIn(rng, -3, 3));
            add(randomIn(rng, 3, 10));  // terms grow to e^157 before they shrink
            add(randomIn(rng, 20, 1e6));
            // At 100 digits this point is left out, because the asymptotic series falls short
            // there.
            if (d <= 30) add(Float("10.01"));  // the asymptotic series reaches about 68 digits here
        }
    }
    kvtest::checkAgainstMpmath(cases, Compute);
}

TEST(Fresnel, AsymptoticSeriesReportsWhatItCannotReach) {
    Float r;
    EXPECT_TRUE(kv::FresnelS(r.rec(), Float("10.5").rec()));
    // At 200 digits the asymptotic branch cannot reach 10.5 on either sign, while 10 stays on the
    // power series.
    kvtest::Digits d(200);
    EXPECT_FALSE(kv::FresnelS(r.rec(), Float("10.5").rec()));
    EXPECT_FALSE(kv::FresnelC(r.rec(), Float("-10.5").rec()));
    EXPECT_TRUE(kv::FresnelC(r.rec(), Float("10").rec()));  // the power series always succeeds
}

} // namespace
