// Complex Gamma against mpmath: Spouge in the right half-plane, reflection in
// the left, the real Gamma on the axis.
#include <gtest/gtest.h>

#include "complex/Complex.h"
#include "complex/ComplexGamma.h"
#include "special/Gamma.h"
#include "special/MpmathOracle.h"

namespace {

using kv::Complex;
using kv::Float;

Complex gammaOf(const Complex& z) {
    Complex r;
    kv::ComplexGamma(r.rec(), z.rec());
    return r;
}

TEST(ComplexGamma, AgreesWithMpmathOffTheAxis) {
    std::mt19937_64 g(1216);
    std::vector<kvtest::OracleCase> cases;
    // Four regions: the right half-plane near the origin, the right half-plane with |Im| up to 40,
    // the left half-plane where reflection applies, and a strip just above the real axis.
    struct Region {
        double lo, hi, ilo, ihi;
    } regions[] = {{0.0, 3.0, -3.0, 3.0}, {3.0, 60.0, -40.0, 40.0}, {-30.0, 0.0, -5.0, 5.0}, {-3.0, 3.0, 0.001, 0.1}};
    // 16 appears three times, giving three times as many 16-digit points as 50-digit ones.
    for (int digits : {16, 16, 16, 50}) {
        for (const Region& r : regions) {
            for (int i = 0; i < 4; ++i) {
                const Float x = kvtest::randomIn(g, r.lo, r.hi), y = kvtest::randomIn(g, r.ilo, r.ihi);
                // Each point gives two cases, one per part, with the same arguments.
                cases.push_back({digits, "mp.gamma(mp.mpc(a, b)).real", {x, y}});
                cases.push_back({digits, "mp.gamma(mp.mpc(a, b)).imag", {x, y}});
            }
        }
    }
    kvtest::checkAgainstMpmath(cases, [](const kvtest::OracleCase& c, Float& out) {
        const Complex r = gammaOf(Complex(c.args[0], c.args[1]));
        // The part returned is chosen by whether the expression names real.
        out = c.expr.find("real") != std::string::npos ? r.re() : r.im();
        return true;
    });
}

TEST(ComplexGamma, KnownValuesAndTheRealAxis) {
    EXPECT_EQ(gammaOf(Complex(1.0, 1.0)).str(10), "(0.4980156681 , -0.1549498283)");
    const Complex d = gammaOf(Complex(-0.5, 1.0)) - Complex(-0.4602521505, -0.0705685420);  // by reflection
    // The reference has ten digits, so the sum of the part errors is held below 1e-10.
    EXPECT_LT(abs(d.re()).toDouble() + abs(d.im()).toDouble(), 1e-10);
    for (double x : {0.5, 7.25, -2.5, 30.0}) {
        Float want;
        kv::FloatGamma(want.rec(), Float(x).rec());
        const Complex r = gammaOf(Complex(x));
        // On the real axis the result must equal the real Gamma exactly, with an exact zero
        // imaginary part.
        EXPECT_TRUE(r.re() == want && r.im().isZero()) << x;
    }
    EXPECT_TRUE(gammaOf(Complex(-3.0)).isZero()) << "a pole gives the real Gamma's zero";
}

} // namespace
