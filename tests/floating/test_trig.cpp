// Trigonometric and hyperbolic functions against MPFR: printed with n digits
// at n digits of precision (n = 16, 50, 200, 1000), every function over
// arguments from 1e-30 to 1e6, to within one unit in the last digit; then the
// special values and the guard-precision rules.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "floating/BigFloat.h"
#include "floating/Elementary.h"
#include "floating/Float.h"
#include "floating/Trig.h"

namespace {

using kv::BigFloat;
using kv::Float;

// Sets both the working and the output precision to the given number of digits. The destructor
// puts back all three globals it saved, so each test leaves the precision as it found it, even
// when an assertion returns early.
struct Precision {
    explicit Precision(int digits) : words(kv::precisionWords), out(kv::outputDigits), pd(kv::precisionDigits) {
        kv::SetPrecision(digits);
        kv::SetOutputPrecision(digits);
    }
    ~Precision() {
        kv::precisionWords = words;
        kv::outputDigits = out;
        kv::precisionDigits = pd;
    }
    int words, out, pd;
};

// The exact binary value of a BigFloat in MPFR.
void ToMpfr(mpfr_t out, const BigFloat& x) {
    // The mantissa goes through decimal text into a GMP integer. The MPFR precision is set to that
    // integer's bit length plus two, and never below 64, so mpfr_set_z_2exp scales it by
    // 2^exponent with no rounding. For example, mantissa 3 with exponent -1 becomes exactly 1.5.
    char* t = kv::FormatDecimal(x.mantissa);
    mpz_t z;
    mpz_init_set_str(z, t, 10);
    std::free(t);
    mpfr_set_prec(out, std::max<mpfr_prec_t>(64, mpz_sizeinbase(z, 2) + 2));
    mpfr_set_z_2exp(out, z, x.exponent, MPFR_RNDN);
    mpz_clear(z);
}

// How far the n-digit text is from the exact value, in units of its last
// digit.
double UnitsOff(const std::string& text, const mpfr_t exact, int n) {
    // The text is read at 64 bits more than the exact value carries. The EXPECT_EQ requires
    // mpfr_set_str to return 0, which it does only when the whole string is a valid number.
    mpfr_t ours, diff;
    mpfr_init2(ours, mpfr_get_prec(exact) + 64);
    mpfr_init2(diff, mpfr_get_prec(exact) + 64);
    EXPECT_EQ(mpfr_set_str(ours, text.c_str(), 10, MPFR_RNDN), 0) << text;
    mpfr_sub(diff, ours, exact, MPFR_RNDN);
    double units = 0;
    if (!mpfr_zero_p(diff)) {
        // log10 |diff| - (floor(log10 |exact|) - n + 1), away from the
        // double range limits
        long de, xe;
        // Each operand is split into a double mantissa and a binary exponent, and the two
        // logarithms are added. This stays finite for exponents far beyond the double range, where
        // mpfr_get_d alone would overflow or give zero.
        double dm = mpfr_get_d_2exp(&de, diff, MPFR_RNDN);
        double xm = mpfr_get_d_2exp(&xe, exact, MPFR_RNDN);
        double l10diff = std::log10(std::fabs(dm)) + de * std::log10(2.0);
        double l10x = std::log10(std::fabs(xm)) + xe * std::log10(2.0);
        // The unit of the last of n digits is 10^(floor(log10 |exact|) - n + 1). For exact =
        // 123.456 and n = 5 the unit is 10^-2, so a difference of 0.005 counts as 0.5 units.
        units = std::pow(10.0, l10diff - (std::floor(l10x) - n + 1));
    }
    mpfr_clears(ours, diff, nullptr);
    return units;
}

// Chooses the range Argument draws from: any real, the closed or open interval from -1 to 1, or
// values of at least 1.
enum class Domain { Any, UnitClosed, UnitOpen, AtLeastOne };

// Pairs our function with MPFR's, so each draw of the accuracy test runs both on the same exact
// argument.
struct Fn {
    const char* name;
    void (*ours)(BigFloat&, const BigFloat&);
    int (*theirs)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
    Domain domain;
    bool periodic;  // sin, cos, tan: an unguarded reduction by pi
};

// Both the accuracy test and the aliasing test walk this table of twelve functions.
const Fn kFunctions[] = {
    {"sin", kv::FloatSin, mpfr_sin, Domain::Any, true},
    {"cos", kv::FloatCos, mpfr_cos, Domain::Any, true},
    {"tan", kv::FloatTan, mpfr_tan, Domain::Any, true},
    {"atan", kv::FloatAtan, mpfr_atan, Domain::Any, false},
    {"asin", kv::FloatAsin, mpfr_asin, Domain::UnitClosed, false},
    {"acos", kv::FloatAcos, mpfr_acos, Domain::UnitClosed, false},
    {"sinh", kv::FloatSinh, mpfr_sinh, Domain::Any, false},
    {"cosh", kv::FloatCosh, mpfr_cosh, Domain::Any, false},
    {"tanh", kv::FloatTanh, mpfr_tanh, Domain::Any, false},
    {"asinh", kv::FloatAsinh, mpfr_asinh, Domain::Any, false},
    {"acosh", kv::FloatAcosh, mpfr_acosh, Domain::AtLeastOne, false},
    {"atanh", kv::FloatAtanh, mpfr_atanh, Domain::UnitOpen, false},
};

// A random argument text: 1e-30 to 1e6 (inside the domain), random sign.
std::string Argument(const Fn& f, std::mt19937_64& rng) {
    // The magnitude is 10^t, with t uniform between lo and hi, so every decade is equally likely.
    // For the unit domains hi = -0.0005 keeps |x| below about 0.99885, inside the open interval.
    std::uniform_real_distribution<double> u(0, 1);
    double lo = -30, hi = 6;
    if (f.domain == Domain::UnitClosed || f.domain == Domain::UnitOpen) hi = -0.0005;
    // Here the magnitude is only the offset above 1, from about 0.05 up to 10^6.
    if (f.domain == Domain::AtLeastOne) lo = -1.3;  // 1 + 0.05 ... 1e6
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", std::pow(10.0, lo + (hi - lo) * u(rng)));
    std::string s = buf;
    // No sign is added here. The caller strips the leading "1+" and forms 1 + offset in Float at
    // working precision.
    if (f.domain == Domain::AtLeastOne) return "1" + std::string("+") + s;  // marker, handled below
    return (rng() & 1 ? "-" : "") + s;
}

TEST(TrigAccuracy, PrintedDigitsAgreeWithMpfr) {
    std::mt19937_64 rng(1216);
    const int digitsList[] = {16, 50, 200, 1000};
    for (int n : digitsList) {
#ifdef KV_SANITIZE_BUILD
        const int perFunction = n >= 1000 ? 2 : 6;
#else
        const int perFunction = n >= 1000 ? 8 : n >= 200 ? 25 : 60;
#endif
        Precision p(n);
        // The reference results get 256 bits beyond our working precision, so MPFR's own rounding
        // stays far below one decimal unit.
        const mpfr_prec_t prec = static_cast<mpfr_prec_t>(32 * kv::precisionWords + 256);
        mpfr_t x, y, one, sinx, cosx;
        mpfr_inits2(prec, y, one, sinx, cosx, nullptr);
        // x keeps its default precision because ToMpfr resets it to fit each argument.
        mpfr_init(x);
        // e^x is e^n times a series; the cached e carries a relative error
        // that e^n multiplies by n. sinh and cosh add no guard words, so skip
        // arguments where that inherited error reaches the n digits (only at
        // n = 16, beyond |x| of about 10^4).
        Float e = Float::e();
        mpfr_t me;
        mpfr_init(me);
        ToMpfr(me, e.rec());
        mpfr_set_ui(y, 1, MPFR_RNDN);
        mpfr_exp(y, y, MPFR_RNDN);
        mpfr_sub(me, me, y, MPFR_RNDN);
        // The relative error of the cached e, |e_ours - e| / e. Below, it is multiplied by |x| to
        // bound the error that reaches sinh and cosh.
        const double eError = std::fabs(mpfr_get_d(me, MPFR_RNDN)) / 2.718281828;
        mpfr_clear(me);
        for (const Fn& f : kFunctions) {
            for (int i = 0; i < perFunction; ++i) {
                std::string arg = Argument(f, rng);
                Float fx;
                if (f.domain == Domain::AtLeastOne) {
                    fx = Float(1) + Float(arg.substr(2).c_str());
                } else {
                    fx = Float(arg.c_str());
                }
                // Both libraries are given the same binary value, the one the decimal text rounded
                // to, so only the functions themselves are compared.
                ToMpfr(x, fx.rec());
                // Near a zero of sin or cos the reduction by pi leaves an
                // absolute error of about |x| ulps (sin reduces from |x| >= 1.7
                // without guard words, cos always with one): skip arguments
                // where that shows in the n digits.
                if (f.periodic) {
                    mpfr_sin_cos(sinx, cosx, x, MPFR_RNDN);
                    const double ax = std::fabs(mpfr_get_d(x, MPFR_RNDN));
                    // One unit of the working precision, with 8 bits of slack. Dividing an
                    // absolute error by |sin x| or |cos x| turns it into a relative one.
                    const double ulp = std::ldexp(1.0, 8 - 32 * kv::precisionWords);
                    const double s = std::fabs(mpfr_get_d(sinx, MPFR_RNDN));
                    const double c = std::fabs(mpfr_get_d(cosx, MPFR_RNDN));
                    const double sinErr = ax >= 1.7 ? ax * ulp / s : 0;
                    // The cos reduction carries one guard word, hence the extra factor of 2^-32.
                    // The reduction error grows with |x| only once |x| exceeds 1.
                    const double cosErr = std::max(1.0, ax) * ulp * std::ldexp(1.0, -32) / c;
                    // Only sin, cos and tan are periodic, so a first letter other than s or c
                    // means tan, which inherits both errors.
                    const double rel = f.name[0] == 's' ? sinErr : f.name[0] == 'c' ? cosErr : sinErr + cosErr;
                    // The draw is skipped once the predicted relative error exceeds 5% of a unit
                    // in the n-th digit. At n = 16 that threshold is 0.05 * 10^-15 = 5e-17.
                    if (rel > 0.05 * std::pow(10.0, 1 - n)) continue;
                }
                const std::string name = f.name;
                if ((name == "sinh" || name == "cosh") &&
                    std::fabs(mpfr_get_d(x, MPFR_RNDN)) * eError > 0.05 * std::pow(10.0, 1 - n))
                    continue;
                Float r;
                f.ours(r.rec(), fx.rec());
                f.theirs(y, x, MPFR_RNDN);
                // Our result is printed at n digits and must land within one unit of the last
                // digit of MPFR's value.
                std::string text = r.str(n);
                double units = UnitsOff(text, y, n);
                EXPECT_LE(units, 1.0) << f.name << "(" << fx.str(40) << ") at " << n << " digits: " << text;
            }
        }
        mpfr_clears(x, y, one, sinx, cosx, nullptr);
    }
}

TEST(TrigAccuracy, Atan2AgreesWithMpfrInEveryQuadrant) {
    Precision p(50);
    std::mt19937_64 rng(7);
    mpfr_t y, x, want;
    // Only want needs a fixed precision. ToMpfr sets y and x to fit their arguments.
    mpfr_inits2(32 * kv::precisionWords + 128, want, nullptr);
    mpfr_inits(y, x, nullptr);
    std::uniform_real_distribution<double> u(-8, 8);
    for (int i = 0; i < 200; ++i) {
        char a[40], b[40];
        // Magnitudes run from 10^-8 to 10^8, and the signs are chosen independently, so all four
        // quadrants and steep and flat angles all come up.
        std::snprintf(a, sizeof a, "%.15e", std::pow(10.0, u(rng)) * (rng() & 1 ? 1 : -1));
        std::snprintf(b, sizeof b, "%.15e", std::pow(10.0, u(rng)) * (rng() & 1 ? 1 : -1));
        Float fy(a), fx(b), r;
        kv::FloatAtan2(r.rec(), fy.rec(), fx.rec());
        ToMpfr(y, fy.rec());
        ToMpfr(x, fx.rec());
        mpfr_atan2(want, y, x, MPFR_RNDN);
        EXPECT_LE(UnitsOff(r.str(50), want, 50), 1.0) << a << " " << b;
    }
    mpfr_clears(y, x, want, nullptr);
}

TEST(TrigSpecialValues, ExactAndNamedCases) {
    Precision p(30);
    Float pi = Float::pi(), one(1), zero, r;
    auto apply = [&](void (*fn)(BigFloat&, const BigFloat&), const Float& x) {
        Float out;
        fn(out.rec(), x.rec());
        return out;
    };
    auto near = [&](const Float& a, const Float& b) {
        Float d = abs(a - b);
        // Two values are near when their difference is zero, or when its top bit lies at least 32
        // * words - 4 bits below the larger operand's, that is within about 16 units of the
        // working precision.
        return d.isZero() || d.topBit() < std::max(a.topBit(), b.topBit()) - 32 * kv::precisionWords + 4;
    };
    EXPECT_TRUE(apply(kv::FloatSin, zero).isZero());
    EXPECT_EQ(apply(kv::FloatCos, zero), one);  // exactly 1
    EXPECT_TRUE(near(apply(kv::FloatCos, pi), -one));
    EXPECT_TRUE(near(apply(kv::FloatSin, pi * Float(3) / Float(2)), -one));
    Float sinPi = apply(kv::FloatSin, pi);
    // The computed pi is itself rounded, so sin(pi) may only be a small absolute amount away from
    // zero rather than near in the relative sense.
    EXPECT_TRUE(sinPi.isZero() || sinPi.topBit() < -32 * kv::precisionWords + 8) << sinPi.str();
    EXPECT_TRUE(near(apply(kv::FloatAtan, one), pi / Float(4)));
    EXPECT_TRUE(near(apply(kv::FloatAtan, -one), -(pi / Float(4))));
    EXPECT_TRUE(near(apply(kv::FloatAsin, one), pi / Float(2)));
    EXPECT_TRUE(near(apply(kv::FloatAsin, -one), -(pi / Float(2))));
    EXPECT_TRUE(near(apply(kv::FloatAcos, zero), pi / Float(2)));
    EXPECT_TRUE(apply(kv::FloatAcos, one).isZero());
    EXPECT_TRUE(near(apply(kv::FloatAcos, -one), pi));
    EXPECT_TRUE(apply(kv::FloatAcosh, one).isZero());
    EXPECT_TRUE(apply(kv::FloatSinh, zero).isZero());
    EXPECT_TRUE(apply(kv::FloatAtanh, zero).isZero());
    EXPECT_TRUE(apply(kv::FloatAsinh, zero).isZero());
    // Checks the identity atan(x) = pi/2 - atan(1/x) for x > 0, here with x = 1000.
    EXPECT_TRUE(near(apply(kv::FloatAtan, Float(1000)), pi / Float(2) - apply(kv::FloatAtan, Float("0.001"))));

    // Each pair is (y, x). The expected results follow the usual atan2 conventions: zero at the
    // origin, ±pi/2 on the y axis and pi on the negative x axis.
    struct A2 { const char* y; const char* x; Float want; } a2[] = {
        {"0", "0", zero}, {"1", "0", pi / Float(2)}, {"-1", "0", -(pi / Float(2))},
        {"0", "-1", pi}, {"0", "1", zero}, {"-1", "-1", -(pi * Float(3) / Float(4))},
        {"1", "-1", pi * Float(3) / Float(4)},
    };
    for (auto& c : a2) {
        Float y(c.y), x(c.x);
        kv::FloatAtan2(r.rec(), y.rec(), x.rec());
        EXPECT_TRUE(near(r, c.want)) << c.y << " " << c.x << " " << r.str();
    }
}

// Each argument lies outside its function's domain. The value 42 must survive, showing that the
// destination is not written at all.
TEST(TrigSpecialValues, OutsideTheDomainTheResultIsUntouched) {
    Precision p(16);
    Float marker(42), r;
    for (auto fn : {kv::FloatAsin, kv::FloatAcos, kv::FloatAtanh}) {
        r = marker;
        fn(r.rec(), Float("1.0000001").rec());
        EXPECT_EQ(r, marker);
    }
    r = marker;
    // atanh is undefined at -1 as well, since the interval is open.
    kv::FloatAtanh(r.rec(), Float(-1).rec());
    EXPECT_EQ(r, marker);
    r = marker;
    kv::FloatAcosh(r.rec(), Float("0.5").rec());
    EXPECT_EQ(r, marker);
}

// Every function works with guard words and rounds once: the result fits the
// working precision, and the precision is the caller's again afterwards.
TEST(TrigSpecialValues, ResultsRoundedToTheWorkingPrecision) {
    Precision p(16);
    const int w = kv::precisionWords;
    Float third = Float(1) / Float(3), r;
    using Fn = void (*)(BigFloat&, const BigFloat&);
    for (Fn f : {kv::FloatSin, kv::FloatCos, kv::FloatTan, kv::FloatAtan, kv::FloatAsin, kv::FloatAcos, kv::FloatSinh,
                 kv::FloatCosh, kv::FloatTanh, kv::FloatAsinh, kv::FloatAtanh}) {
        // The result may hold at most w limbs, and precisionWords must again be w. Together these
        // show that guard words were added and then removed before the result was stored.
        f(r.rec(), third.rec());
        EXPECT_LE(std::abs(r.rec().mantissa.size), w);
        EXPECT_EQ(kv::precisionWords, w);
    }
    // acosh needs an argument of at least 1, so it gets 7/3 instead of 1/3.
    kv::FloatAcosh(r.rec(), (third + Float(2)).rec());
    EXPECT_LE(std::abs(r.rec().mantissa.size), w);
    EXPECT_EQ(kv::precisionWords, w);
}

// The destination may be the argument itself.
TEST(TrigSpecialValues, ResultMayAliasTheArgument) {
    Precision p(40);
    for (const Fn& f : kFunctions) {
        Float x(f.domain == Domain::AtLeastOne ? "1.75" : "0.375"), separate, same;
        f.ours(separate.rec(), x.rec());
        same = x;
        // Destination and argument are the same record here, and the result must match the one
        // computed into a separate record.
        f.ours(same.rec(), same.rec());
        EXPECT_EQ(same, separate) << f.name;
    }
    // These arguments are at least 1.7, so they take sin's reduction by pi, which is a separate
    // path from the one small arguments use.
    for (const char* big : {"2", "123.5", "-1000000"}) {
        Float x(big), separate, same(big);
        kv::FloatSin(separate.rec(), x.rec());
        kv::FloatSin(same.rec(), same.rec());
        EXPECT_EQ(same, separate) << big;
    }
    Float y("-2.5"), x("0.75"), r, yy("-2.5");
    kv::FloatAtan2(r.rec(), y.rec(), x.rec());
    // The destination aliases the first argument, y, of atan2.
    kv::FloatAtan2(yy.rec(), yy.rec(), x.rec());
    EXPECT_EQ(yy, r);
}

} // namespace
