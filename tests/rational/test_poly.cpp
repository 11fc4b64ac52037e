// Polynomial core against Python's fractions: ring operations, Euclidean
// division, GCDs and modular powers; then the rules an oracle cannot see.
#include <gtest/gtest.h>

#include <random>

#include "Oracle.h"
#include "rational/Poly.h"

using kv::Fraction;
using kv::Poly;

namespace {

Poly parse(const std::string& t) {
    Poly p;
    EXPECT_TRUE(Poly::Parse(p, t.c_str())) << t;
    return p;
}

TEST(Poly, AgreesWithPythonFractions) {
    for (const auto& c : kvtest::oracleCases("poly", 6, 100)) {
        ASSERT_EQ(c.size(), 8u);
        const Poly a = parse(c[0]), b = parse(c[1]);
        SCOPED_TRACE(c[0] + "  |  " + c[1]);
        EXPECT_EQ((a + b).str(), c[2]);
        EXPECT_EQ((a - b).str(), c[3]);
        EXPECT_EQ((a * b).str(), c[4]);
        Poly q, r;
        kv::divEuclid(q.record(), r.record(), a.record(), b.record());
        EXPECT_EQ(q.str(), c[5]);
        EXPECT_EQ(r.str(), c[6]);
        if (!b.isZero()) {
            EXPECT_TRUE(q * b + r == a) << "Q y + R = x";
            EXPECT_TRUE(r.isZero() || r.degree() < b.norm().degree()) << "deg R < deg y";
        }
        EXPECT_EQ(gcd(a, b).str(), c[7]);
        // In place: the remainder written over the dividend.
        Poly x = a;
        kv::divEuclid(q.record(), x.record(), x.record(), b.record());
        EXPECT_EQ(x.str(), c[6]);
    }
}

TEST(Poly, PowerModAgreesWithRepeatedMultiplication) {
    for (const auto& c : kvtest::oracleCases("powmod", 9, 80)) {
        ASSERT_EQ(c.size(), 4u);
        const Poly x = parse(c[0]), y = parse(c[2]);
        const int p = std::stoi(c[1]);
        Poly r;
        kv::polyPowerMod(r.record(), x.record(), p, y.record());
        EXPECT_EQ(r.str(), c[3]) << c[0] << " ^ " << p << " mod " << c[2];
    }
    // Modulo q with monic divisors: square-and-multiply against p plain
    // multiplications, each reduced.
    const Poly ys[] = {parse("3, 0, 1"), parse("-5, 7, 2, 1"), parse("1, 1, 0, 0, 0, 1")};
    const Poly xs[] = {parse("2, 3"), parse("-4, 0, 9, 1"), parse("6")};
    for (double q : {7.0, 13.0, 101.0}) {
        for (const Poly& y : ys) {
            for (const Poly& x : xs) {
                const Poly base = x.degree() > 0 ? x.primitive() : x;
                Poly want(1);
                for (int p = 0; p <= 30; ++p) {
                    Poly got;
                    kv::polyPowerMod(got.record(), x.record(), p, y.record(), q);
                    // The stored degree depends on the path: compare stripped.
                    Poly w = (want % y) % q;
                    EXPECT_EQ(got.norm().str(), w.norm().str()) << x.str() << " ^ " << p << " mod " << y.str() << ", " << q;
                    want = ((want * base) % y) % q;
                }
            }
        }
    }
}

kv::Integer valueAt(const Poly& p, const kv::Integer& x) {
    kv::Integer v(0);
    for (std::int32_t i = p.degree(); i >= 0; --i) v = v * x + p.coeff(i).num();
    return v;
}

// Large integer products go through one integer product; evaluation at a few
// points (one far beyond any slot width) checks every coefficient's sign and carry.
TEST(Poly, IntegerProductsAgreeAtManyPoints) {
    std::mt19937_64 rng(41);
    for (int round = 0; round < 12; ++round) {
        Poly f[2];
        for (Poly& p : f) {
            const int degree = 3 + static_cast<int>(rng() % 70);
            std::string text;
            for (int i = 0; i <= degree; ++i) {
                const int digits = round % 3 == 0 ? 1 : static_cast<int>(rng() % 40) + 1;
                std::string c = rng() % 2 ? "-" : "";
                for (int k = 0; k < digits; ++k) c += char('0' + (k == 0 && rng() % 4 == 0 ? 9 : rng() % 10));
                if (rng() % 6 == 0) c = "0";
                text += (i ? "," : "") + c;
            }
            p = parse(text + ",1");
        }
        const Poly prod = f[0] * f[1];
        ASSERT_EQ(prod.degree(), f[0].degree() + f[1].degree());
        for (const char* x : {"-1", "1", "2", "-3", "1000000007", "-340282366920938463463374607431768211457"}) {
            const kv::Integer k(x);
            EXPECT_EQ(valueAt(prod, k), valueAt(f[0], k) * valueAt(f[1], k)) << "round " << round << " at " << x;
        }
    }
}

TEST(Poly, DivisionModuloQ) {
    struct Case { const char* x; const char* y; double q; const char* quot; const char* rem; };
    const Case cases[] = {
        {"100, 0, 10", "0, 1", 7, "0, 3", "100"},          // untouched coefficients keep their values
        {"1, 0, 1", "3, 1", 5, "2, 1", "0"},               // x^2 + 1 = (x + 3)(x - 3) + 10
        {"1, 2, 3", "4", 7, "1/4, 1/2, 3/4", "0"},         // a constant divisor divides over Q
        {"1, 2", "0, 0, 1", 7, "0", "1, 2"},               // deg x < deg y: x unreduced
        {"1, 2, 3, 4", "1, 1, 5", 5, "-2, -1, -1", "-2"},  // top 5 vanishes: divided by x + 1
        {"1, 2, 3", "0, 5", 5, "0", "0"},                  // divisor zero modulo q
        {"1, 2, 3", "1, 3", 6, "0", "0"},                  // 3 not invertible modulo 6
    };
    for (const Case& c : cases) {
        Poly q, r;
        kv::divEuclid(q.record(), r.record(), parse(c.x).record(), parse(c.y).record(), c.q);
        EXPECT_EQ(q.str(), c.quot) << c.x << " / " << c.y << " mod " << c.q;
        EXPECT_EQ(r.str(), c.rem) << c.x << " / " << c.y << " mod " << c.q;
    }
    struct GcdCase { const char* a; const char* b; double q; const char* g; };
    const GcdCase gcds[] = {
        {"1, 0, 1", "3, 1", 5, "3, 1"},
        {"-1, 0, 1", "1, -2, 1", 7, "-1, 1"},
        {"0, 0, 1, 1", "0, 1, 1", 3, "0, 1, 1"},
        {"1, 0, 1", "10, 5", 5, "1, 0, 1"},  // the second vanishes modulo 5
    };
    for (const GcdCase& c : gcds) {
        Poly g;
        kv::polyGCD(g.record(), parse(c.a).record(), parse(c.b).record(), c.q);
        EXPECT_EQ(g.str(), c.g) << c.a << " , " << c.b << " mod " << c.q;
    }
}

TEST(Poly, StorageRules) {
    // Stripping releases dropped coefficients and keeps the array; PutCoeff keeps the degree.
    Poly p = parse("1, 0, 1");
    Poly put;
    ASSERT_TRUE(kv::PolyPutCoeff(put.record(), p.record(), Fraction(0).record(), 2));
    EXPECT_EQ(put.degree(), 2);
    EXPECT_EQ(put.str(), "1, 0, 0");
    EXPECT_EQ(put.norm().degree(), 0);
    EXPECT_FALSE(kv::PolyPutCoeff(put.record(), p.record(), Fraction(0).record(), 3));
    // Powers are of the primitive part; constants drop their denominator.
    EXPECT_EQ(parse("2, 2").pow(2).str(), "1, 2, 1");
    EXPECT_EQ(parse("0, -1").pow(2).str(), "0, 0, 1");
    EXPECT_EQ(parse("1/2").pow(2).str(), "1");
    EXPECT_EQ(parse("3, 1").pow(0).str(), "1");
    EXPECT_EQ(parse("3, 1").pow(-1).str(), "0");
    EXPECT_EQ(parse("-3/2, 0, 1/2").primitive().str(), "-3, 0, 1");
    EXPECT_EQ(parse("1, 0, -1").primitive().str(), "-1, 0, 1");
    EXPECT_EQ(parse("4, 6").primitive().str(), "2, 3");
    EXPECT_EQ(parse("1/3, 1/2, 1/6").derivative().str(), "1/2, 1/3");
    // The all-zero record is the zero polynomial.
    kv::BigPoly zero{};
    char* t = kv::PolyToText(zero);
    EXPECT_STREQ(t, "0");
    std::free(t);
    EXPECT_EQ((Poly(zero) + parse("1, 1")).str(), "1, 1");
    Poly g;
    kv::polyGCD(g.record(), zero, parse("0, 0, 2, 4").record());
    EXPECT_EQ(g.str(), "0, 0, 1, 2");
}

} // namespace
