// Every printed digit is right: with p digits of precision and p digits of
// output, results agree with MPFR's correctly rounded value to within one
// unit in the last digit, and the result record is within one unit of its
// last place (the stated error of every function). A table of arguments
// across each function's range at p = 1..40, 50, 64, 100, 200, 1000; random
// arguments at a few precisions; and the same digits whatever ran before.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "FloatOracle.h"
#include "floating/Elementary.h"
#include "floating/Float.h"
#include "floating/Trig.h"

namespace {

using kv::BigFloat;
using kv::Float;
using kvtest::Mpfr;

// Sets both the working and the output precision to `digits` for one scope; the destructor puts
// both back to 16, not to whatever was set before.
struct Settings {
    explicit Settings(int digits) {
        kv::SetPrecision(digits);
        kv::SetOutputPrecision(digits);
    }
    ~Settings() {
        kv::SetPrecision(16);
        kv::SetOutputPrecision(16);
    }
};

// Four bits per decimal digit is more than log2(10), and 256 bits sit on top, so MPFR's value is
// far finer than the p digits compared: p = 40 gives 416 bits, p = 1000 gives 4256.
mpfr_prec_t OracleBits(int digits) { return digits * 4 + 256; }

// Checks the text at `digits` digits and the record against the exact value.
void CheckAgainst(const std::string& what, const Float& ours, const mpfr_t exact, int digits) {
    // digitsDisagree yields empty text when the printed digits agree; anything else it returns
    // shows up in the failure message.
    EXPECT_EQ(kvtest::digitsDisagree(ours.str(digits), exact, digits), "") << what << " at " << digits << " digits";
    // The record is measured in units of the last place at the current word count, precisionWords,
    // not at the decimal precision.
    EXPECT_LE(kvtest::ulpsOff(ours.rec(), exact, kv::precisionWords), 1.0) << what << " at " << digits << " digits";
}

// An argument made at the precision under test from text; `digits` lets the
// text depend on it (1 - 10^-p and the like).
using ArgText = std::function<std::string(int digits)>;
// Ignores the precision and always yields the same text; the captured pointer comes from string
// literals, which live for the whole run.
ArgText T(const char* s) { return [s](int) { return std::string(s); }; }

// Nines(3) is "0.999", that is 1 - 10^-3, which moves closer to 1 as the precision grows.
std::string Nines(int n) { return "0." + std::string(static_cast<std::size_t>(n), '9'); }

// n * pi + d, written with digits + 10 digits by MPFR.
std::string NearMultipleOfPi(double n, const char* d, int digits) {
    // 128 bits beyond the oracle's precision, so n * pi + d is formed more finely than the
    // argument it becomes; at p = 20 that is 80 + 256 + 128 = 464 bits.
    Mpfr v(OracleBits(digits) + 128), t(OracleBits(digits) + 128);
    mpfr_const_pi(v.v, MPFR_RNDN);
    mpfr_mul_d(v.v, v.v, n, MPFR_RNDN);
    mpfr_set_str(t.v, d, 10, MPFR_RNDN);
    mpfr_add(v.v, v.v, t.v, MPFR_RNDN);
    mpfr_exp_t e;
    // With a null buffer MPFR allocates the string itself; it returns bare digits and an exponent
    // e with value 0.digits × 10^e, which is why "0." and "e" are put around them.
    char* s = mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(digits + 10), v.v, MPFR_RNDN);
    std::string out = std::string("0.") + s + "e" + std::to_string(e);
    // The string came from MPFR's allocator, so it is released through MPFR.
    mpfr_free_str(s);
    return out;
}

// Pairs our function (result, argument) with the MPFR function meant to give the same value; the
// arguments are text produced per precision.
struct Unary {
    const char* name;
    void (*ours)(BigFloat&, const BigFloat&);
    int (*theirs)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
    std::vector<ArgText> args;
    // Only the first fewAt1000 entries of args run at 1000 digits or more, so the order of the
    // list decides which ones are kept.
    int fewAt1000;  // arguments kept at 1000 digits
};

const std::vector<Unary>& UnaryTable() {
    static const std::vector<Unary> table = {
        {"sqrt", kv::FloatSqrt, mpfr_sqrt, {T("2"), T("0.5"), T("1e-30"), T("123456.789"), T("3e300")}, 2},
        {"exp", kv::FloatExp, mpfr_exp,
         {T("1"), T("-1"), T("100.3"), T("1e-20"), T("0.5"), T("-745.1"), T("1e6"), T("-1e6"), T("12345.678")}, 3},
        {"log", kv::FloatLog, mpfr_log,
         {T("2"), T("0.5"), T("1.00000000000000000001"), T("1e50"), T("1e-50"), T("0.999"), T("7"),
          [](int p) { return "1." + std::string(static_cast<std::size_t>(p), '0') + "3"; }},
         3},
        {"sin", kv::FloatSin, mpfr_sin,
         {T("1"), T("0.001"), T("1e-20"), T("1000"), T("1e30"), T("1.7"),
          [](int p) { return NearMultipleOfPi(1e6, "1e-20", p); }, [](int p) { return NearMultipleOfPi(7, "0", p); }},
         3},
        {"cos", kv::FloatCos, mpfr_cos,
         {T("1"), T("1e-20"), T("1000"), T("1e30"), [](int p) { return NearMultipleOfPi(1000.5, "0", p); }}, 2},
        {"tan", kv::FloatTan, mpfr_tan, {T("1"), T("-0.3"), T("1e30"), [](int p) { return NearMultipleOfPi(0.5, "0", p); }}, 2},
        {"atan", kv::FloatAtan, mpfr_atan, {T("0.001"), T("1"), T("1e10"), T("-3.7"), T("0.99"), T("1e-25")}, 2},
        {"asin", kv::FloatAsin, mpfr_asin, {T("0.5"), T("-0.3"), T("1e-10"), [](int p) { return Nines(p); }, T("-1")}, 2},
        {"acos", kv::FloatAcos, mpfr_acos, {T("0.5"), T("-0.3"), T("1e-10"), [](int p) { return Nines(p); }, T("-0.999")}, 2},
        {"sinh", kv::FloatSinh, mpfr_sinh, {T("0.05"), T("1"), T("-7.5"), T("100"), T("1e-15"), T("-3e5")}, 2},
        {"cosh", kv::FloatCosh, mpfr_cosh, {T("0.05"), T("1"), T("-7.5"), T("3e5"), T("1e-15")}, 2},
        {"tanh", kv::FloatTanh, mpfr_tanh, {T("0.05"), T("0.5"), T("-7.5"), T("1e-15"), T("30"), T("1e6")}, 2},
        {"asinh", kv::FloatAsinh, mpfr_asinh, {T("1e-10"), T("0.5"), T("1e10"), T("-3"), T("1e300")}, 2},
        {"acosh", kv::FloatAcosh, mpfr_acosh,
         {T("2"), T("1e20"), T("1.5"), [](int p) { return "1." + std::string(static_cast<std::size_t>(p), '0') + "7"; }}, 2},
        {"atanh", kv::FloatAtanh, mpfr_atanh, {T("0.5"), T("-1e-8"), T("0.1"), [](int p) { return Nines(p); }}, 2},
    };
    return table;
}

// Here ours works on Float values and returns the result, so the operators and pow can be used
// directly.
struct Binary {
    const char* name;
    std::function<Float(const Float&, const Float&)> ours;
    int (*theirs)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
    std::vector<std::pair<ArgText, ArgText>> args;
};

const std::vector<Binary>& BinaryTable() {
    // Sums of operands whose exponents differ by less and by more than a word.
    static const std::vector<std::pair<ArgText, ArgText>> sums = {
        {T("1.2345"), T("3.1e-5")}, {T("7.77"), T("1.1e-12")}, {T("1"), T("1e-40")}, {T("1e10"), T("-9.99999e9")},
        {T("-2.5"), T("3.3e-20")},  {T("123.456"), T("-0.000789")}};
    static const std::vector<Binary> table = {
        {"add", [](const Float& a, const Float& b) { return a + b; }, mpfr_add, sums},
        {"sub", [](const Float& a, const Float& b) { return a - b; }, mpfr_sub, sums},
        {"mul", [](const Float& a, const Float& b) { return a * b; }, mpfr_mul, {{T("1.1"), T("3.3")}, {T("-7e-30"), T("2.5e40")}}},
        {"div", [](const Float& a, const Float& b) { return a / b; }, mpfr_div, {{T("1"), T("3")}, {T("2"), T("-3")}, {T("1e-30"), T("7")}}},
        {"pow", [](const Float& a, const Float& b) { return pow(a, b); }, mpfr_pow,
         {{T("2"), T("0.5")}, {T("10"), T("100.5")}, {T("1.0001"), T("1e6")}, {T("0.5"), T("-300.25")}, {T("3"), T("1000")},
          {T("1.5"), T("-12345")}, {T("7.25"), T("3.125")}, {T("-2"), T("7")}}},
        {"atan2", [](const Float& y, const Float& x) {
             // FloatAtan2 writes into a BigFloat, so the lambda wraps it; y comes before x, the
             // same order as mpfr_atan2.
             Float r;
             kv::FloatAtan2(r.rec(), y.rec(), x.rec());
             return r;
         },
         mpfr_atan2, {{T("1"), T("-1")}, {T("-3"), T("-4e-5")}, {T("2e-30"), T("-1")}, {T("-5"), T("2")}}},
    };
    return table;
}

class AccuracyTable : public ::testing::TestWithParam<int> {};

TEST_P(AccuracyTable, EveryPrintedDigitRight) {
    const int p = GetParam();
    Settings settings(p);
    const mpfr_prec_t bits = OracleBits(p);
    for (const Unary& f : UnaryTable()) {
        int used = 0;
        for (const ArgText& a : f.args) {
            // The post-increment counts arguments: with fewAt1000 = 2, used is 0 and then 1 for
            // the first two, and the third breaks out.
            if (p >= 1000 && used++ >= f.fewAt1000) break;
            const std::string text = a(p);
            // MPFR receives x.rec(), the argument already rounded to p digits, not the text, so
            // both sides start from the same value; the text only labels failures.
            Float x(text.c_str()), r;
            f.ours(r.rec(), x.rec());
            Mpfr X(bits, x.rec()), want(bits);
            f.theirs(want.v, X.v, MPFR_RNDN);
            CheckAgainst(std::string(f.name) + "(" + text + ")", r, want.v, p);
        }
    }
    for (const Binary& f : BinaryTable()) {
        int used = 0;
        for (const auto& [a, b] : f.args) {
            // Binary functions keep only their first two pairs at 1000 digits.
            if (p >= 1000 && used++ >= 2) break;
            const std::string ta = a(p), tb = b(p);
            Float x(ta.c_str()), y(tb.c_str());
            Mpfr X(bits, x.rec()), Y(bits, y.rec()), want(bits);
            f.theirs(want.v, X.v, Y.v, MPFR_RNDN);
            CheckAgainst(std::string(f.name) + "(" + ta + ", " + tb + ")", f.ours(x, y), want.v, p);
        }
    }
    Mpfr pi(bits);
    mpfr_const_pi(pi.v, MPFR_RNDN);
    CheckAgainst("pi", Float::pi(), pi.v, p);
    // An integer power through FloatPowI, large enough to need its guard.
    Float x("1.0000001"), r = pow(x, 1234567);
    Mpfr X(bits, x.rec()), want(bits);
    // mpfr_pow_ui takes the exponent as an exact integer, so the reference value has no rounding
    // in the power itself.
    mpfr_pow_ui(want.v, X.v, 1234567, MPFR_RNDN);
    CheckAgainst("1.0000001^1234567", r, want.v, p);
}

// 1 through 40 and then 50, 64, 100, 200 and 1000: 45 precisions in all.
std::vector<int> TablePrecisions() {
    std::vector<int> v;
    for (int p = 1; p <= 40; ++p) v.push_back(p);
    for (int p : {50, 64, 100, 200, 1000}) v.push_back(p);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Digits, AccuracyTable, ::testing::ValuesIn(TablePrecisions()));

// Random arguments across many magnitudes.
class Accuracy : public ::testing::TestWithParam<int> {
protected:
    // Does the same as Settings but through the fixture, so it covers every test in this suite.
    void SetUp() override {
        kv::SetPrecision(GetParam());
        kv::SetOutputPrecision(GetParam());
    }
    void TearDown() override {
        kv::SetPrecision(16);
        kv::SetOutputPrecision(16);
    }
    int digits() const { return GetParam(); }
    mpfr_prec_t bits() const { return OracleBits(digits()); }
    // Sanitizer builds run fewer rounds; otherwise 50 digits gives 40 rounds, 200 gives 12 and
    // 1000 gives 4.
    int rounds() const {
#ifdef KV_SANITIZE_BUILD
        return digits() >= 1000 ? 1 : 4;
#else
        return digits() >= 1000 ? 4 : (digits() >= 200 ? 12 : 40);
#endif
    }

    // A random decimal of digits() + 5 digits scaled by 10^e, e in [lo, hi].
    Float randomValue(int lo, int hi, bool allowNegative = true) {
        // && binds tighter than ?:, so the sign is drawn only when negatives are allowed;
        // otherwise rng() is not called, which shifts the rest of the random sequence.
        std::string s = allowNegative && rng() % 2 ? "-" : "";
        // A leading digit of 1 to 9 followed by digits() + 4 more gives exactly digits() + 5
        // significant digits, a few beyond the working precision.
        s += char('1' + rng() % 9);
        s += '.';
        for (int i = 0; i < digits() + 4; ++i) s += char('0' + rng() % 10);
        s += 'e';
        // hi - lo + 1 possible exponents: for -40..40 that is 81.
        s += std::to_string(lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)));
        return Float(s.c_str());
    }

    void check(const char* what, const Float& ours, const Mpfr& exact, const std::string& args) {
        CheckAgainst(std::string(what) + "(" + args + ")", ours, exact.v, digits());
    }

    // The seed depends only on the precision (16 gives 16 * 7919 + 17 = 126721), so each run
    // repeats the same arguments, and each test starts its own fresh sequence.
    std::mt19937_64 rng{static_cast<std::uint64_t>(GetParam()) * 7919 + 17};
};

TEST_P(Accuracy, FourOperations) {
    for (int i = 0; i < rounds(); ++i) {
        Float x = randomValue(-40, 40), y = randomValue(-40, 40);
        // Close operands as well: the subtraction then cancels leading digits.
        Float z = x * Float(1 + static_cast<int>(rng() % 3)) / Float(2) + y * Float(1e-30);
        const std::string args = x.str(8) + ", " + y.str(8);
        // The shared result holder has twice the oracle's bits, so the exact sum and difference of
        // the two operands suffer little rounding before comparison.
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
        // Positive only, since sqrt and log are tested on positive arguments.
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
        // Each band of exponents gives |x| from about 1e-30 up to below 1e9, with either sign.
        for (auto [lo, hi] : {std::pair{-30, -1}, {0, 1}, {2, 3}, {4, 5}, {6, 8}}) {
            Float x = randomValue(lo, hi);
            Mpfr X(bits(), x.rec()), r(bits());
            mpfr_exp(r.v, X.v, MPFR_RNDN);
            check("exp", exp(x), r, x.str(8));
        }
    }
}

TEST_P(Accuracy, PowerAndPi) {
    for (int i = 0; i < rounds(); ++i) {
        // x is positive, roughly 1e-3 to 1e3; y takes either sign, roughly 1e-2 to 1e2.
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

// The digits of a result depend on its arguments and the settings only: not
// on the precisions earlier calls used (cached constants, scratch values).
TEST(History, SameDigitsWhateverRanBefore) {
    // Runs fixed work at 20 digits and prints 25 digits, more than the precision, so a change in
    // trailing digits left by earlier calls would show in the text.
    auto program = [] {
        Settings s(20);
        std::string out;
        Float x("1.234567");
        for (const Float& v : {exp(x), log(x), Float::pi(), Float::e(), Float::ln2(), pow(x, Float("2.5")),
                               exp(Float("100.3")), log(Float("1e50"))})
            out += v.str(25) + " ";
        for (auto f : {kv::FloatSin, kv::FloatCos, kv::FloatAtan, kv::FloatSinh, kv::FloatAsinh}) {
            Float r;
            f(r.rec(), x.rec());
            out += r.str(25) + " ";
        }
        // The returned buffer is appended and then released with std::free.
        char* t = kv::FloatNumberFromLog(Float("1000").rec());
        out += t;
        std::free(t);
        return out;
    };
    const std::string first = program();
    // Precisions above and below 20 in mixed order. The inner block closes, and Settings resets to
    // 16, before program sets its own 20.
    for (int warm : {300, 45, 21, 1000, 3}) {
        {
            Settings s(warm);
            Float::pi();
            Float::e();
            Float::ln2();
            log(Float("3"));
            Float r;
            kv::FloatSin(r.rec(), Float("1e20").rec());
        }
        // Each run after warm-up work must reproduce the first output character for character.
        EXPECT_EQ(program(), first) << "after work at " << warm << " digits";
    }
}

} // namespace
