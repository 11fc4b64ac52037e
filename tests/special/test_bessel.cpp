// J, Y, I, K, their zeros and the spherical functions against mpmath at 10,
// 16, 30 and 100 digits: every branch, both sides of |x| = 40, and the
// places where the asymptotic sums cannot reach the precision.
#include <gtest/gtest.h>

#include <random>

#include "MpmathOracle.h"
#include "special/Bessel.h"

namespace {

using kv::Float;
using kvtest::OracleCase;
using kvtest::randomIn;

// Maps each oracle expression back to the function under test, with args[0] as the order and
// args[1] as the argument. The spherical expressions are matched by substring because they include
// the sqrt(pi/(2b)) factor. An unknown expression fails the test and returns false.
bool Compute(const OracleCase& c, Float& r) {
    const kv::BigFloat &n = c.args[0].rec(), &x = c.args[1].rec();
    const std::string& e = c.expr;
    if (e == "mp.besselj(a, b)") return kv::BesselJ(r.rec(), n, x);
    // The "gp:" prefix sends the Y and K references to PARI/GP instead of mpmath.
    if (e == "gp:bessely(a, b)") return kv::BesselY(r.rec(), n, x);
    if (e == "mp.besseli(a, b)") return kv::BesselI(r.rec(), n, x);
    if (e == "gp:besselk(a, b)") return kv::BesselK(r.rec(), n, x);
    if (e.find("besselj(a+0.5") != std::string::npos) return kv::SphericalBesselJ(r.rec(), n, x);
    if (e.find("bessely(a+0.5") != std::string::npos) return kv::SphericalBesselY(r.rec(), n, x);
    ADD_FAILURE() << e;
    return false;
}

// An order: an integer half of the time.
Float Order(std::mt19937_64& rng, double lo, double hi) {
    // On odd draws the order is an integer lo + rng() % (hi - lo + 1): for (-6, 6) that is one of
    // the 13 values -6..6. Otherwise it is a random decimal in [lo, hi).
    if (rng() % 2) return Float(static_cast<int>(lo + static_cast<double>(rng() % static_cast<unsigned>(hi - lo + 1))));
    return randomIn(rng, lo, hi);
}

TEST(Bessel, JAgreesWithMpmathOnEveryBranch) {
    std::mt19937_64 rng(4201);
    std::vector<OracleCase> cases;
    for (int d : kvtest::testDigits()) {
        auto add = [&](const Float& n, const Float& x) { cases.push_back({d, "mp.besselj(a, b)", {n, x}}); };
        // Hankel's sums reach about e^-2x: far enough out for this precision.
        const double far = d <= 16 ? 40 : (d <= 30 ? 60 : 160);
        // This point lies just below the |x| = 40 split named in the header.
        add(Float(0), Float("39.99"));
        add(Float(-41), Float("40.5"));    // order above the argument: the series
        add(Float("60.5"), Float(far + 5));
        for (int i = 0; i < 3; ++i) {
            add(Order(rng, -6, 6), randomIn(rng, 0, 40));
            add(Order(rng, 0, 30), randomIn(rng, far, far * 4));  // Hankel and the upward recurrence
            // A non-integer negative order, reached by recurring downward from above.
            add(randomIn(rng, -12, 0), randomIn(rng, far, far * 4));  // downward to a negative order
            add(Float(static_cast<int>(rng() % 7)), randomIn(rng, -40, 0));  // J_n(-x)
        }
    }
    // All digit levels go in one batch, so mpmath and gp are each started only once.
    kvtest::checkAgainstMpmath(cases, Compute);
}

// Y and K from PARI/GP: mpmath needs tens of seconds for their integer orders.
TEST(Bessel, YIKAgreeWithMpmathAndPari) {
    std::mt19937_64 rng(4202);
    std::vector<OracleCase> cases;
    for (int d : kvtest::testDigits()) {
        const double far = d <= 16 ? 40 : (d <= 30 ? 60 : 160);
        auto add = [&](const char* e, const Float& n, const Float& x) { cases.push_back({d, e, {n, x}}); };
        add("gp:bessely(a, b)", Float("2.5"), Float(3));    // half-integer: from J
        add("gp:bessely(a, b)", Float("-3.5"), Float(3));
        // An order this close to 0 tests the branch next to the integer case.
        add("gp:bessely(a, b)", Float("0.0001"), Float(2));  // near an integer order
        add("gp:besselk(a, b)", Float("-1.5"), Float(2));
        for (int i = 0; i < 2; ++i) {
            add("gp:bessely(a, b)", Order(rng, -5, 5), randomIn(rng, 0.01, 40));
            add("gp:bessely(a, b)", Order(rng, 0, 20), randomIn(rng, far, 4 * far));
            add("mp.besseli(a, b)", Order(rng, -5, 10), randomIn(rng, 0, 30));
            // The lower bound uses integer division: at 10 digits it is 16*2+30 = 62, and at 100
            // digits it is 16*13+30 = 238.
            add("mp.besseli(a, b)", Order(rng, 0, 5), randomIn(rng, 16.0 * (d / 8 + 1) + 30, 2000));  // asymptotic
            add("gp:besselk(a, b)", Order(rng, 0, 8), randomIn(rng, 0.01, 10));
            add("gp:besselk(a, b)", Order(rng, 0, 8), randomIn(rng, 10, 200));
        }
    }
    kvtest::checkAgainstMpmath(cases, Compute);
}

TEST(Bessel, SphericalFunctionsAgreeWithMpmath) {
    std::mt19937_64 rng(4203);
    std::vector<OracleCase> cases;
    for (int d : kvtest::testDigits()) {
        for (int i = 0; i < 2; ++i) {
            const Float n = Float(static_cast<int>(rng() % 6)), x = randomIn(rng, 0.1, 30);
            cases.push_back({d, "mp.sqrt(mp.pi/(2*b))*mp.besselj(a+0.5, b)", {n, x}});
            cases.push_back({d, "mp.sqrt(mp.pi/(2*b))*mp.bessely(a+0.5, b)", {n, x}});
        }
    }
    kvtest::checkAgainstMpmath(cases, Compute);
}

TEST(Bessel, ZerosByNewton) {
    // Each zero has a kind (y true for Y), an order, a Newton starting point and the reference
    // expression. The cases carry no arguments.
    struct Case { bool y; const char* nu; const char* start; const char* expr; } zeros[] = {
        {false, "0", "2", "mp.besseljzero(0, 1)"},
        {false, "1.5", "4.4", "mp.besseljzero(1.5, 1)"},
        {false, "3", "50", "mp.besseljzero(3, 15)"},  // Hankel's sums: 100 digits need x above 150
        {true, "0", "1", "gp:solve(t=0.5, 1.5, bessely(0, t))"},
        {true, "2", "9.8", "gp:solve(t=9.5, 10.5, bessely(2, t))"},
    };
    std::vector<OracleCase> cases;
    std::vector<const Case*> which;
    for (int d : kvtest::testDigits())
        for (const auto& z : zeros) {
            // This start is skipped at 100 digits because it is expected to fail there; see below.
            if (d == 100 && std::string(z.start) == "50") continue;
            cases.push_back({d, z.expr, {}});
            which.push_back(&z);
        }
    // which[i] lines up with cases[i], because checkAgainstMpmath calls compute once per case in
    // order.
    std::size_t i = 0;
    kvtest::checkAgainstMpmath(cases, [&](const OracleCase&, Float& r) {
        const Case& z = *which[i++];
        return kv::BesselZero(r.rec(), z.y, Float(z.nu).rec(), Float(z.start).rec());
    });
    Float r;
    EXPECT_FALSE(kv::BesselZero(r.rec(), false, Float(0).rec(), Float("3.7").rec()));  // steps below zero
    {   // J_3 near 51 is out of Hankel's reach at 100 digits: no zero is claimed.
        kvtest::Digits d(100);
        EXPECT_FALSE(kv::BesselZero(r.rec(), false, Float(3).rec(), Float(50).rec()));
    }
    // A Y zero with a negative starting point is refused.
    EXPECT_FALSE(kv::BesselZero(r.rec(), true, Float(0).rec(), Float(-1).rec()));
}

TEST(Bessel, ExactValuesSymmetriesAndFailures) {
    Float r, s;
    EXPECT_TRUE(kv::BesselJ(r.rec(), Float(0).rec(), Float(0).rec()));
    EXPECT_EQ(r.str(), "1");
    EXPECT_TRUE(kv::BesselJ(r.rec(), Float("2.5").rec(), Float(0).rec()));
    EXPECT_TRUE(r.isZero());
    for (const char* x : {"7.25", "55.5"}) {
        kv::BesselJ(r.rec(), Float(-3).rec(), Float(x).rec());
        kv::BesselJ(s.rec(), Float(3).rec(), Float(x).rec());
        // J_{-3}(x) = -J_3(x) must hold bit for bit, on both sides of |x| = 40.
        EXPECT_EQ(r, -s) << x;
    }
    kv::BesselK(r.rec(), Float("-1.5").rec(), Float("2.5").rec());
    kv::BesselK(s.rec(), Float("1.5").rec(), Float("2.5").rec());
    // K does not depend on the sign of its order.
    EXPECT_EQ(r, s);
    EXPECT_TRUE(kv::SphericalBesselJ(r.rec(), Float(0).rec(), Float(0).rec()));
    EXPECT_EQ(r.str(), "1");
    // What the binding turns into kvPrecisionNotMetException:
    EXPECT_FALSE(kv::BesselY(r.rec(), Float(1).rec(), Float(0).rec()));
    EXPECT_FALSE(kv::BesselK(r.rec(), Float(0).rec(), Float(0).rec()));
    EXPECT_FALSE(kv::SphericalBesselY(r.rec(), Float(0).rec(), Float(0).rec()));
    EXPECT_FALSE(kv::SphericalBesselJ(r.rec(), Float(0).rec(), Float(-1).rec()));
    // At the default 16 digits, 40.01 is within reach.
    EXPECT_TRUE(kv::BesselJ(r.rec(), Float(0).rec(), Float("40.01").rec()));  // Hankel reaches 34 digits
    // The digits stay at 30 until the end of the test, and the destructor restores 16.
    kvtest::Digits d(30);
    EXPECT_FALSE(kv::BesselJ(r.rec(), Float(0).rec(), Float("40.01").rec()));
    EXPECT_FALSE(kv::BesselY(r.rec(), Float(1).rec(), Float("40.01").rec()));
    EXPECT_TRUE(kv::BesselJ(r.rec(), Float(0).rec(), Float("39.99").rec()));  // the series always succeeds
    // A non-integer order with a negative argument is refused. An integer order is accepted only
    // when the third argument is true.
    EXPECT_FALSE(kv::BesselArgumentsAccepted(Float("0.5").rec(), Float(-1).rec(), true));
    EXPECT_TRUE(kv::BesselArgumentsAccepted(Float(2).rec(), Float(-1).rec(), true));
    EXPECT_FALSE(kv::BesselArgumentsAccepted(Float(2).rec(), Float(-1).rec(), false));
}

} // namespace
