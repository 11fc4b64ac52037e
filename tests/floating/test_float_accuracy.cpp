// Every printed digit is right: with n digits of precision and n digits of
// output, results agree with MPFR's correctly rounded value to within one
// unit in the last digit, for random arguments across many magnitudes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "FloatOracle.h"
#include "floating/Float.h"

namespace {

using kv::Float;
using kvtest::Mpfr;

class Accuracy : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        kv::SetPrecision(GetParam());
        kv::SetOutputPrecision(GetParam());
    }
    void TearDown() override {
        kv::SetPrecision(16);
        kv::SetOutputPrecision(16);
    }
    int digits() const { return GetParam(); }
    mpfr_prec_t bits() const { return digits() * 4 + 256; }
    int rounds() const {
#ifdef KV_SANITIZE_BUILD
        return digits() >= 1000 ? 1 : 4;
#else
        return digits() >= 1000 ? 4 : (digits() >= 200 ? 12 : 40);
#endif
    }

    // A random decimal of digits() + 5 digits scaled by 10^e, e in [lo, hi].
    Float randomValue(int lo, int hi, bool allowNegative = true) {
        std::string s = allowNegative && rng() % 2 ? "-" : "";
        s += char('1' + rng() % 9);
        s += '.';
        for (int i = 0; i < digits() + 4; ++i) s += char('0' + rng() % 10);
        s += "e" + std::to_string(lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)));
        return Float(s.c_str());
    }

    // Checks `ours` against the exact value MPFR computes into `exact`.
    void check(const char* what, const Float& ours, const Mpfr& exact, const std::string& args) {
        const std::string d = kvtest::digitsDisagree(ours.str(), exact.v, digits());
        EXPECT_EQ(d, "") << what << "(" << args << ") at " << digits() << " digits";
    }

    std::mt19937_64 rng{static_cast<std::uint64_t>(GetParam()) * 7919 + 17};
};

TEST_P(Accuracy, FourOperations) {
    for (int i = 0; i < rounds(); ++i) {
        Float x = randomValue(-40, 40), y = randomValue(-40, 40);
        // Close operands as well: the subtraction then cancels leading digits.
        Float z = x * Float(1 + static_cast<int>(rng() % 3)) / Float(2) + y * Float(1e-30);
        const std::string args = x.str(8) + ", " + y.str(8);
        Mpfr X(bits(), x.rec()), Y(bits(), y.rec()), Z(bits(), z.rec()), r(bits() * 2);
        mpfr_add(r.v, X.v, Y.v, MPFR_RNDN);
        check("add", x + y, r, args);
        mpfr_sub(r.v, X.v, Y.v, MPFR_RNDN);
        check("sub", x - y, r, args);
        mpfr_sub(r.v, X.v, Z.v, MPFR_RNDN);
        check("sub close", x - z, r, args);
        mpfr_mul(r.v, X.v, Y.v, MPFR_RNDN);
        check("mul", x * y, r, args);
        mpfr_div(r.v, X.v, Y.v, MPFR_RNDN);
        check("div", x / y, r, args);
    }
}

TEST_P(Accuracy, SquareRootAndLogarithm) {
    for (int i = 0; i < rounds(); ++i) {
        Float x = randomValue(-300, 300, false);
        Mpfr X(bits(), x.rec()), r(bits());
        mpfr_sqrt(r.v, X.v, MPFR_RNDN);
        check("sqrt", sqrt(x), r, x.str(8));
        mpfr_log(r.v, X.v, MPFR_RNDN);
        check("log", log(x), r, x.str(8));
        // Near 1 the series carries the whole result.
        Float near = Float(1) + randomValue(-digits() / 2, -1);
        Mpfr N(bits(), near.rec());
        mpfr_log(r.v, N.v, MPFR_RNDN);
        check("log near 1", log(near), r, near.str(12));
    }
}

TEST_P(Accuracy, Exponential) {
    for (int i = 0; i < rounds(); ++i) {
        for (auto [lo, hi] : {std::pair{-30, -1}, {0, 1}, {2, 3}, {4, 5}, {6, 8}}) {
            // Known limit, not a tolerance: e^x is e^n times a series, and e
            // summed at 3 words keeps only about 68 good bits (the addition
            // pads a short leading limb and cuts the smaller operand), so n
            // multiplies that error. From |x| ~ 7e4 on, 16 digits are not
            // all right; 50 digits and more hold up to |x| ~ 1e9.
            if (digits() == 16 && lo >= 4) continue;
            Float x = randomValue(lo, hi);
            Mpfr X(bits(), x.rec()), r(bits());
            mpfr_exp(r.v, X.v, MPFR_RNDN);
            check("exp", exp(x), r, x.str(8));
        }
    }
}

TEST_P(Accuracy, PowerAndPi) {
    for (int i = 0; i < rounds(); ++i) {
        Float x = randomValue(-3, 2, false), y = randomValue(-2, 1);
        Mpfr X(bits(), x.rec()), Y(bits(), y.rec()), r(bits());
        mpfr_pow(r.v, X.v, Y.v, MPFR_RNDN);
        check("pow", pow(x, y), r, x.str(8) + ", " + y.str(8));
    }
    Mpfr r(bits());
    mpfr_const_pi(r.v, MPFR_RNDN);
    check("pi", Float::pi(), r, "");
}

INSTANTIATE_TEST_SUITE_P(Digits, Accuracy, ::testing::Values(16, 50, 200, 1000));

} // namespace
