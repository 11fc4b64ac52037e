// Number texts in any base through the host: kvConvBase (plain, exponent,
// ratio and Gray forms), the BigInteger constructor with a base and Str with a
// base, checked against GMP and MPFR; and a fixed-seed fuzz of the readers.
#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <random>
#include <string>

#include "PluginTestUtil.h"

namespace {

using host::Value;
using kvtest::call;
using kvtest::exceptionName;

// Checks the plugin's base conversions through the host against GMP and MPFR: kvConvBase in its
// plain, ratio, exponent and base-1 Gray code forms, and the BigInteger constructor and Str with a
// base. ConvBase and ConstructInBase wrap the host calls and return a TextResult holding both the
// text and the exception name. This lets a row check that a failure leaves empty text or a zero
// value. Fixed seeds make every random case repeat exactly, including a final fuzz of both readers
// over odd characters and invalid bases.
host::Runtime& rt() { return kvtest::shared(); }

// The full declaration text is how the global method is named to call.
const char* kConvBase =
    "kvConvBase(inStr As String, baseTo As Integer, baseFrom As Integer, numPlaces As Integer, "
    "toUpperCase As Boolean) As String";

// exception is empty when the call raised nothing; the tests compare it against "".
struct TextResult {
    std::string text;
    std::string exception;
};

// A global method is called with an empty class name and a null receiver; places defaults to 0 and
// upper to true.
TextResult ConvBase(const std::string& in, int to, int from, int places = 0, bool upper = true) {
    auto r = call(rt(), "", kConvBase, host::ObjRef(),
                  {kvtest::str(rt(), in), Value::integer(to), Value::integer(from), Value::integer(places),
                   Value::boolean(upper)});
    // The text is read even when the call raised, so tests can require that a failure returns
    // empty text.
    return {std::string(r.value.str.bytes()), exceptionName(r)};
}

host::ObjRef NewBig() { return rt().newObject(rt().findClass("BigInteger")); }

std::string Text(const host::ObjRef& o) {
    return std::string(call(rt(), "BigInteger", "Str() As String", o).value.str.bytes());
}

// The text is taken from the receiver whatever the constructor did, so a failed construction shows
// what the object holds afterward. out, if given, receives the object for further Str calls.
TextResult ConstructInBase(const std::string& in, int base, host::ObjRef* out = nullptr) {
    host::ObjRef o = NewBig();
    auto r = call(rt(), "BigInteger", "Constructor(inputString As String, baseFrom As Integer)", o,
                  {kvtest::str(rt(), in), Value::integer(base)});
    if (out) *out = o;
    return {Text(o), exceptionName(r)};
}

// A negative base makes GMP write upper-case digits; a positive base gives lower case.
std::string ZText(const mpz_t z, int base) {
    char* t = mpz_get_str(nullptr, base, z);
    std::string s(t);
    void (*freefunc)(void*, size_t);
    // The buffer is released with GMP's own free function, which is given the size including the
    // terminating NUL.
    mp_get_memory_functions(nullptr, nullptr, &freefunc);
    freefunc(t, s.size() + 1);
    return s;
}

// Worked rows. 100 = 2·40 + 20 gives "2<20>". 0.1 in binary is 0.000110011…, and its ninth place
// rounds the eighth up, giving 0.00011010. .F8 is 0.96875, which rounds to 1 at one place. FF/10
// in hex is 255/16 = 15.9375. 1500 = 0x5DC gives 5.DCb^2. 7·8^-3 = 0.013671875. 1.01b^11 in binary
// is 1.25·2^3 = 10. Base 1 is Gray code, so 5 = 101 becomes 111.
TEST(PluginConvBase, Examples) {
    struct Case { const char* in; int to, from, places; bool upper; const char* want; } cases[] = {
        {"255", 16, 10, 0, false, "ff"},
        {"-255", 2, 10, 0, true, "-11111111"},
        {"100", 40, 10, 0, true, "2<20>"},
        {"0.1", 2, 10, 8, true, "0.00011010"},
        {".F8", 10, 16, 1, true, "1"},
        {"  1 2 ", 10, 10, 0, true, "12"},
        {" f f ", 10, 16, 0, true, "255"},
        {"5", 1, 10, 0, true, "111"},
        {"111", 10, 1, 0, true, "5"},
        {"0", 1, 10, 0, true, "0"},
        {"10110", 1, 1, 0, true, "10110"},
        {"FF/10", 10, 16, 5, true, "15.9375"},
        {"1/3", 2, 10, 8, true, "0.01010101"},
        {"-1 / 4", 2, 10, 4, true, "-0.01"},
        {"1.5e3", 16, 10, 2, true, "5.DCb^2"},
        {"1.5E3", 16, 10, 2, false, "5.DCb^2"},  // exponent forms are upper case regardless
        {"7b^-3", 10, 8, 12, true, "1.3671875e-2"},
        {"1.01b^11", 10, 2, 10, true, "1e1"},
        {"-0.0e7", 16, 10, 4, true, "0"},       // zero mantissa
        {"1e100", 16, 10, 10, true, "1.249AD2594Cb^53"},
    };
    // Every row must convert without raising.
    for (const auto& c : cases) {
        TextResult r = ConvBase(c.in, c.to, c.from, c.places, c.upper);
        EXPECT_EQ(r.text, c.want) << c.in;
        EXPECT_EQ(r.exception, "") << c.in;
    }
}

TEST(PluginConvBase, FailuresRaiseBadEntryNumber) {
    // Each row must give empty text with kvBadEntryNumberException. The rows include a digit
    // outside the base, a second point, a zero denominator, a digit 2 in base 1, a fraction or a
    // negative into base 1, base 0 or 65537, a bare or missing exponent, an oversized exponent, a
    // dangling slash, and blank text.
    struct Case { const char* in; int to, from; } cases[] = {
        {"G", 10, 16}, {"1.2.3", 16, 10}, {"1/0", 10, 10}, {"1.5/2", 10, 10}, {"1/2^3", 10, 10},
        {"102", 10, 1}, {"1.5", 1, 10}, {"-5", 1, 10}, {"12", 10, 0}, {"12", 65537, 10},
        {"12", 1, 0}, {"^5", 10, 2}, {"1b^", 10, 2}, {"1e99999999999", 2, 10}, {"<99999>", 10, 40},
        {"1/", 10, 10}, {"   ", 16, 10},
    };
    for (const auto& c : cases) {
        TextResult r = ConvBase(c.in, c.to, c.from, 4);
        EXPECT_EQ(r.text, "") << c.in;
        EXPECT_EQ(r.exception, "kvBadEntryNumberException") << c.in << " " << c.to << " " << c.from;
    }
    // The empty string returns empty text without raising, unlike blank text.
    TextResult r = ConvBase("", 16, 10);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.exception, "");
}

// Exponent forms against MPFR: the exponent is floor(log_baseTo |v|) and the
// mantissa, read back in baseTo, is v / baseTo^g to the places asked for.
TEST(PluginConvBase, ExponentFormsAgreeWithMpfr) {
    std::mt19937 rng(31);
    mpfr_t v, m, t;
    mpfr_inits2(400, v, m, t, nullptr);
    for (int i = 0; i < 150; ++i) {
        // Both bases fall in 2..36; strtol below reads the exponent in base to and supports only
        // up to 36.
        int from = 2 + rng() % 35, to = 2 + rng() % 35;
        if (from == to || from == 10) continue;  // base 10 input reads 'e' as the marker
        // The mantissa ranges from -1000000 to 999999; zero is skipped because it has no
        // logarithm.
        long mant = static_cast<long>(rng() % 2000000) - 1000000;
        if (mant == 0) continue;
        long exp = static_cast<long>(rng() % 400) - 200;
        int places = 5 + rng() % 30;
        mpz_t zm, ze;
        mpz_init_set_si(zm, mant);
        mpz_init_set_si(ze, exp);
        // For example, mant -255 with exp 3 in base 16 gives "-FFb^3", with both parts written in
        // base from.
        std::string in = ZText(zm, -from) + "b^" + ZText(ze, -from);
        mpz_clears(zm, ze, nullptr);
        TextResult r = ConvBase(in, to, from, places);
        ASSERT_EQ(r.exception, "") << in;
        // The output marker is "e" in base 10 and "b^" in any other base.
        std::size_t at = r.text.find(to == 10 ? "e" : "b^");
        ASSERT_NE(at, std::string::npos) << in << " -> " << r.text;
        long g = std::strtol(r.text.c_str() + at + (to == 10 ? 1 : 2), nullptr, to);
        // v = mant * from^exp
        mpfr_set_si(v, mant, MPFR_RNDN);
        mpfr_set_ui(t, from, MPFR_RNDN);
        mpfr_pow_si(t, t, exp, MPFR_RNDN);
        mpfr_mul(v, v, t, MPFR_RNDN);
        mpfr_abs(m, v, MPFR_RNDN);
        mpfr_log(m, m, MPFR_RNDN);
        mpfr_set_ui(t, to, MPFR_RNDN);
        mpfr_log(t, t, MPFR_RNDN);
        mpfr_div(m, m, t, MPFR_RNDN);
        // m becomes floor(ln|v| / ln to), computed at 400 bits, which the printed exponent g must
        // equal.
        mpfr_floor(m, m);
        ASSERT_EQ(g, mpfr_get_si(m, MPFR_RNDN)) << in << " -> " << r.text;
        // mantissa read back in baseTo
        std::string mtext = r.text.substr(0, at);
        // mpfr_set_str returns 0 only when the whole mantissa text parses in base to.
        ASSERT_EQ(mpfr_set_str(m, mtext.c_str(), to, MPFR_RNDN), 0) << mtext;
        mpfr_set_ui(t, to, MPFR_RNDN);
        mpfr_pow_si(t, t, g, MPFR_RNDN);
        // t becomes v / to^g, the exact mantissa the plugin's text approximates.
        mpfr_div(t, v, t, MPFR_RNDN);  // exact mantissa
        mpfr_sub(m, m, t, MPFR_RNDN);
        mpfr_abs(m, m, MPFR_RNDN);
        double err = mpfr_get_d(m, MPFR_RNDN);
        // The places asked for, or what the working precision (places / 8 + 2
        // words, logarithms losing a few dozen bits) can deliver.
        int words = places / 8 == 0 ? 3 : places / 8 + 2;
        double f = std::fabs(mpfr_get_d(t, MPFR_RNDN));
        // Base 10 allows a relative error of one unit in the places-th significant digit; the
        // other bases allow an absolute error of to^-places.
        double tol = (to == 10 ? std::pow(10.0, 1 - places) * f : std::pow(double(to), -places)) +
                     f * std::ldexp(1.0, 40 - 32 * words);
        EXPECT_LE(err, tol) << in << " -> " << r.text << " places " << places;
    }
    mpfr_clears(v, m, t, nullptr);
}

TEST(PluginConvBase, GrayCodeMatchesGmpAndRoundTrips) {
    gmp_randstate_t st;
    gmp_randinit_default(st);
    gmp_randseed_ui(st, 3);
    std::mt19937 rng(3);
    mpz_t n, g;
    mpz_inits(n, g, nullptr);
    for (int i = 0; i < 80; ++i) {
        mpz_urandomb(n, st, 1 + rng() % 300);
        int base = 2 + rng() % 35;
        // g = n xor (n >> 1) is the Gray code of n; for example, n = 5 (101) gives 111, which
        // kvConvBase into base 1 must print in binary.
        mpz_fdiv_q_2exp(g, n, 1);
        mpz_xor(g, g, n);
        std::string in = ZText(n, -base);
        TextResult gray = ConvBase(in, 1, base);
        EXPECT_EQ(gray.text, ZText(g, 2)) << in;
        // Converting back from base 1 must restore the upper-case input text exactly.
        EXPECT_EQ(ConvBase(gray.text, base, 1).text, in);
    }
    mpz_clears(n, g, nullptr);
    gmp_randclear(st);
}

TEST(PluginBigIntegerBase, ConstructorAndStrAgreeWithGmp) {
    gmp_randstate_t st;
    gmp_randinit_default(st);
    gmp_randseed_ui(st, 17);
    std::mt19937 rng(17);
    mpz_t z;
    mpz_init(z);
    for (int i = 0; i < 100; ++i) {
        mpz_urandomb(z, st, 1 + rng() % 2000);
        if (rng() & 1) mpz_neg(z, z);
        int base = 2 + rng() % 35;
        // Str in the same base must come back with upper-case digits, hence the compare against
        // ZText with -base below.
        std::string in = ZText(z, base);  // lower-case letters are digits too
        host::ObjRef o;
        TextResult r = ConstructInBase(in, base, &o);
        EXPECT_EQ(r.exception, "");
        EXPECT_EQ(r.text, ZText(z, 10));
        auto s = call(rt(), "BigInteger", "Str(baseTo As Integer) As String", o, {Value::integer(base)});
        EXPECT_EQ(std::string(s.value.str.bytes()), ZText(z, -base));
        // The global Str overload must agree with the method.
        s = call(rt(), "", "Str(x As BigInteger, baseTo As Integer) As String", host::ObjRef(),
                 {Value::object(o), Value::integer(base)});
        EXPECT_EQ(std::string(s.value.str.bytes()), ZText(z, -base));
    }
    mpz_clear(z);
    gmp_randclear(st);
}

TEST(PluginBigIntegerBase, ConstructorAndStrCases) {
    // Worked rows. C.F in base 16 is 12.9375 and rounds to 13. 12.99 in base 10 is cut to 12.
    // <40><0> in base 41 is 40·41 = 1640. 1/4 gives 0. A bad digit or base 1 raises
    // kvBadInputException and leaves 0.
    struct Case { const char* in; int base; const char* want; const char* exception; } cases[] = {
        {"C.F", 16, "13", ""},  // the fraction rounds into the integer part
        {"12.99", 10, "12", ""},  // equal bases: the decimal reader cuts at the point
        {"", 16, "0", ""},
        {"<40><0>", 41, "1640", ""},
        {"G", 16, "0", "kvBadInputException"},
        {"12", 1, "0", "kvBadInputException"},
        {"1/4", 10, "0", ""},
    };
    for (const auto& c : cases) {
        TextResult r = ConstructInBase(c.in, c.base);
        EXPECT_EQ(r.text, c.want) << c.in;
        EXPECT_EQ(r.exception, c.exception) << c.in;
    }
    host::ObjRef o;
    ConstructInBase("-10", 10, &o);
    auto s = call(rt(), "BigInteger", "Str(baseTo As Integer) As String", o, {Value::integer(2)});
    EXPECT_EQ(std::string(s.value.str.bytes()), "-1010");
    s = call(rt(), "BigInteger", "Str(baseTo As Integer) As String", o, {Value::integer(1)});
    // Base 1 yields empty text without an exception.
    EXPECT_EQ(std::string(s.value.str.bytes()), "");
    EXPECT_FALSE(s.exception);
    // A null receiver yields an empty string whose encoding is 0.
    s = call(rt(), "BigInteger", "Str(baseTo As Integer) As String", host::ObjRef(), {Value::integer(16)});
    EXPECT_EQ(std::string(s.value.str.bytes()), "");
    EXPECT_EQ(s.value.str.encoding(), 0u);
}

// Random texts from the characters the readers care about: whatever comes in,
// the result is either text without an exception or empty with one.
TEST(PluginConvBase, FuzzNeverCrashesAndFailsCleanly) {
    std::mt19937 rng(2026);
    const std::string alphabet = "0123456789aAfFzZ<><>..--//^^eEb \t";
    // Includes negative, zero, 1 and values above 65536, so the range checks on both bases are
    // hit.
    const int bases[] = {-5, 0, 1, 2, 3, 7, 10, 16, 36, 37, 255, 65535, 65536, 65537, 100000};
#ifdef KV_SANITIZE_BUILD
    const int rounds = 1500;
#else
    const int rounds = 6000;
#endif
    for (int i = 0; i < rounds; ++i) {
        std::string in;
        int len = rng() % 14;
        for (int k = 0; k < len; ++k) in.push_back(alphabet[rng() % alphabet.size()]);
        // One input in four gets a bracketed number appended, so the angle-bracket digit reader
        // sees large and out-of-range digits.
        if (rng() % 4 == 0) in += "<" + std::to_string(rng() % 70000 - 100) + ">";
        int to = bases[rng() % std::size(bases)], from = bases[rng() % std::size(bases)];
        // The int cast happens before the subtraction, so places runs from -5 to 44 and negative
        // counts are exercised.
        int places = static_cast<int>(rng() % 50) - 5;
        TextResult r = ConvBase(in, to, from, places, rng() & 1);
        // Empty input never raises. Otherwise, empty text must occur exactly when
        // kvBadEntryNumberException is raised.
        if (in.empty())
            EXPECT_EQ(r.exception, "");
        else
            EXPECT_EQ(r.text.empty(), r.exception == "kvBadEntryNumberException") << in << " " << to << " " << from;
        TextResult c = ConstructInBase(in, from);
        // The constructor either succeeds or raises kvBadInputException with the value left at 0.
        EXPECT_TRUE(c.exception.empty() || (c.exception == "kvBadInputException" && c.text == "0")) << in;
    }
}

} // namespace
