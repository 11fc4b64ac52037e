// The exact cases of the complex record operations: which parts come out
// exactly zero or one, text in and out, the order, and the defined values of
// the functions at their singular points and on their cuts.
#include <gtest/gtest.h>

#include <random>

#include "ComplexOracle.h"
#include "complex/Complex.h"
#include "complex/ComplexFunctions.h"

namespace {

using kv::Complex;

// Prints at 16 digits in the '(re , im)' form that the expected strings below use.
std::string s(const Complex& z) { return z.str(16); }
Complex c(const char* text) { return Complex(text); }

// Turns a function that writes into a result record into one that returns a Complex, so table
// entries can be plain expressions.
template <void (*Fn)(kv::BigComplex&, const kv::BigComplex&)> Complex f(const Complex& z) {
    Complex r;
    Fn(r.rec(), z.rec());
    return r;
}

TEST(ComplexCore, ProductsAndQuotientsByCase) {
    // The table also fixes that division by (0,0) yields (0 , 0) rather than failing, and that z /
    // z prints exactly (1 , 0).
    struct Case {
        const char *z, *op, *w, *want;
    } cases[] = {
        {"(3,4)", "*", "(1,-2)", "(11 , -2)"},  // three multiplications
        {"(0,2)", "*", "(3,0)", "(0 , 6)"},
        {"(2,0)", "*", "(0,3)", "(0 , 6)"},
        {"(2,5)", "*", "(3,0)", "(6 , 15)"},
        {"(2,5)", "*", "(0,3)", "(-15 , 6)"},
        {"(6,0)", "/", "(0,3)", "(0 , -2)"},
        {"(0,6)", "/", "(3,0)", "(0 , 2)"},
        {"(6,0)", "/", "(3,0)", "(2 , 0)"},
        {"(0,6)", "/", "(0,3)", "(2 , 0)"},
        {"(11,-2)", "/", "(1,-2)", "(3 , 4)"},
        {"(5,5)", "/", "(0,0)", "(0 , 0)"},
        {"(0.1,-7.3)", "/", "(0.1,-7.3)", "(1 , 0)"},
    };
    for (const auto& k : cases) {
        const Complex r = k.op[0] == '*' ? c(k.z) * c(k.w) : c(k.z) / c(k.w);
        EXPECT_EQ(s(r), k.want) << k.z << k.op << k.w;
    }
    // The zero parts are exact, not merely printed as zero.
    EXPECT_TRUE((c("(0,2)") * c("(3,0)")).re().isZero());
    // 6 / 3i is -2i, so the real part must be an exact zero.
    EXPECT_TRUE((c("(6,0)") / c("(0,3)")).re().isZero());
    // z / z is exactly one for any z, also where the general formula would round.
    std::mt19937_64 g(3);
    for (int i = 0; i < 50; ++i) {
        // g() >> 11 keeps 53 bits, so the conversion to double is exact; scaled by 2^-40 and
        // shifted, the real part lies in [-4096, 4096), and scaled by 2^-60 the imaginary part
        // lies in [0, 2^-7).
        Complex z(std::ldexp(double(g() >> 11), -40) - 4096.0, std::ldexp(double(g() >> 11), -60));
        // Multiplying by (1/3, 0.7) makes both parts rounded results rather than short binary
        // fractions.
        z = z * Complex(1.0 / 3.0, 0.7);
        const Complex q = z / z;
        // Compared with ==, not by printing, so a quotient a few units away from one would fail.
        EXPECT_TRUE(q == Complex(1.0)) << s(z) << " gives " << s(q);
    }
}

TEST(ComplexCore, TextInAndOut) {
    // Accepted: parts with or without outer parentheses, a single real part, exponents and nested
    // parentheses; refused: a space after the comma, empty text, three parts, letters and a
    // missing real part.
    struct Case {
        const char* text;
        bool ok;
        const char* want;
    } cases[] = {
        {"(1.5,-2)", true, "(1.5 , -2)"}, {"1.5,-2", true, "(1.5 , -2)"}, {"(3)", true, "(3 , 0)"},
        {"7", true, "(7 , 0)"},           {"2.5e3", true, "(2500 , 0)"},  {"((1),(2))", true, "(1 , 2)"},
        {"1.5, -2", false, "(0 , 0)"},    {"", false, "(0 , 0)"},         {"(1,2,3)", false, "(0 , 0)"},
        {"(a,1)", false, "(0 , 0)"},      {",1", false, "(0 , 0)"},
    };
    for (const auto& k : cases) {
        kv::BigComplex z{};
        // Seeding the real part with 9 shows that every failing parse, which expects (0 , 0),
        // resets the record rather than leaving it.
        kv::FloatFromDouble(z.re, 9.0);  // a failed parse must not leave this
        EXPECT_EQ(kv::ComplexParse(z, k.text), k.ok) << k.text;
        EXPECT_EQ(s(Complex(z)), k.want) << k.text;
        // z is a bare record, not a Complex, so it is released here on each pass.
        kv::ComplexRelease(z);
    }
    EXPECT_EQ(s(Complex(0.5)), "(0.5 , 0)");
}

TEST(ComplexCore, LexicographicOrder) {
    // Real parts decide first and imaginary parts only break ties, giving -1, 0 or 1.
    EXPECT_EQ(kv::ComplexCompare(c("(1,5)").rec(), c("(2,-7)").rec()), -1);
    EXPECT_EQ(kv::ComplexCompare(c("(2,1)").rec(), c("(2,-7)").rec()), 1);
    EXPECT_EQ(kv::ComplexCompare(c("(2,1)").rec(), c("(2,1)").rec()), 0);
    // Against a double the value acts as (x, 0): (2,-1) is below 2, and (1.9,9) is below 2 because
    // the real part decides.
    EXPECT_EQ(kv::ComplexCompare(c("(2,0)").rec(), 2.0), 0);
    EXPECT_EQ(kv::ComplexCompare(c("(2,-1)").rec(), 2.0), -1);
    EXPECT_EQ(kv::ComplexCompare(c("(2,1)").rec(), 2.0), 1);
    EXPECT_EQ(kv::ComplexCompare(c("(1.9,9)").rec(), 2.0), -1);
}

TEST(ComplexFunctions, DefinedValuesAtSingularPointsAndOnTheCuts) {
    const std::string pi = "3.141592653589793", halfPi = "1.570796326794897";
    const std::string lnTwoPlusRoot3 = "1.316957896924817";
    // Besides the cuts, the table fixes log 0 and atan at i and -i to (0 , 0).
    struct Case {
        const char* name;
        Complex got;
        std::string want;
    } cases[] = {
        {"log 0", f<kv::ComplexLog>(c("0")), "(0 , 0)"},
        {"log -1", f<kv::ComplexLog>(c("-1")), "(0 , " + pi + ")"},
        {"atan i", f<kv::ComplexATan>(c("(0,1)")), "(0 , 0)"},
        {"atan -i", f<kv::ComplexATan>(c("(0,-1)")), "(0 , 0)"},
        {"sqrt -4", f<kv::ComplexSqrt>(c("-4")), "(0 , 2)"},
        {"sqrt 4", f<kv::ComplexSqrt>(c("4")), "(2 , 0)"},
        {"sqrt -4i", f<kv::ComplexSqrt>(c("(0,-4)")), "(1.414213562373095 , -1.414213562373095)"},
        {"asin 2", f<kv::ComplexASin>(c("2")), "(" + halfPi + " , -" + lnTwoPlusRoot3 + ")"},
        {"asin -2", f<kv::ComplexASin>(c("-2")), "(-" + halfPi + " , " + lnTwoPlusRoot3 + ")"},
        {"asin 1", f<kv::ComplexASin>(c("1")), "(" + halfPi + " , 0)"},
        {"asin -1", f<kv::ComplexASin>(c("-1")), "(-" + halfPi + " , 0)"},
        {"acos -0.5", f<kv::ComplexACos>(c("-0.5")), "(2.094395102393195 , 0)"},
        {"acos 0.5", f<kv::ComplexACos>(c("0.5")), "(1.047197551196598 , 0)"},
        {"acos -1", f<kv::ComplexACos>(c("-1")), "(" + pi + " , 0)"},
        {"acos 0", f<kv::ComplexACos>(c("0")), "(" + halfPi + " , 0)"},
        // acosh: the principal value, real part >= 0, also for real z > 1
        // and below the real axis where i acos z is its negative.
        {"acosh 2", f<kv::ComplexACosh>(c("2")), "(" + lnTwoPlusRoot3 + " , 0)"},
        {"acosh 0.5", f<kv::ComplexACosh>(c("0.5")), "(0 , 1.047197551196598)"},
        {"acosh -i", f<kv::ComplexACosh>(c("(0,-1)")), "(0.881373587019543 , -" + halfPi + ")"},
        {"acosh (2,-3)", f<kv::ComplexACosh>(c("(2,-3)")), "(1.983387029916535 , -1.000143542473797)"},
        {"acosh (-2,-3)", f<kv::ComplexACosh>(c("(-2,-3)")), "(1.983387029916535 , -2.141449111115996)"},
    };
    for (const auto& k : cases) EXPECT_EQ(s(k.got), k.want) << k.name;
    // Printing cannot tell a tiny part from zero, so these exact zeros are checked directly.
    EXPECT_TRUE(f<kv::ComplexSqrt>(c("-4")).re().isZero());
    EXPECT_TRUE(f<kv::ComplexSqrt>(c("4")).im().isZero());
    EXPECT_TRUE(f<kv::ComplexACos>(c("-1")).im().isZero());

    kv::Float a;
    // On the negative real axis the argument is +pi, and on the negative imaginary axis it is
    // -pi/2.
    kv::ComplexArg(a.rec(), c("-1").rec());
    EXPECT_EQ(a.str(16), pi);
    kv::ComplexArg(a.rec(), c("(0,-2)").rec());
    EXPECT_EQ(a.str(16), "-" + halfPi);
}

TEST(ComplexFunctions, PowersTakeTheirExactPaths) {
    Complex r;
    kv::ComplexPow(r.rec(), Complex().rec(), Complex().rec());
    EXPECT_EQ(s(r), "(1 , 0)");
    // Zero to a negative integer power gives (0 , 0), by the same rule as division by zero.
    kv::ComplexPowInt(r.rec(), Complex().rec(), -2);
    EXPECT_EQ(s(r), "(0 , 0)");
    // (1+i)^2 = 2i and 2i (1+i) = -2+2i, checked for exact equality.
    kv::ComplexPowInt(r.rec(), c("(1,1)").rec(), 3);
    EXPECT_TRUE(r == Complex(-2.0, 2.0)) << s(r);
    // (1+i)^-2 = 1 / 2i = -0.5i.
    kv::ComplexPowInt(r.rec(), c("(1,1)").rec(), -2);
    EXPECT_EQ(s(r), "(0 , -0.5)");
    // INT32_MIN has no negation representable in int32, so this tests the most negative exponent.
    kv::ComplexPowInt(r.rec(), c("(0.5,0.25)").rec(), INT32_MIN);
    EXPECT_EQ(s(r), "(0 , 0)") << "underflowed to zero, 1/0 gives 0";
}

// The square root near the real axis keeps the digits of its small part,
// which (|z| -+ x) / 2 would lose entirely.
TEST(ComplexFunctions, SquareRootNearTheRealAxis) {
    // In each operand one part is many orders of magnitude below the other; in the last operand it
    // is the real part that is tiny.
    for (const char* text : {"(1,1e-30)", "(-1,1e-30)", "(4,-3e-25)", "(-9,-2e-40)", "(1e-20,1)"}) {
        const Complex z = c(text), r = f<kv::ComplexSqrt>(z);
        kvtest::Mpc a(400), want(400);
        kvtest::toMpc(a.v, z.rec());
        mpc_sqrt(want.v, a.v, MPC_RNDNN);
        EXPECT_EQ(kvtest::partsDisagree(r.rec(), want.v, 16), "") << text;
    }
}

} // namespace
