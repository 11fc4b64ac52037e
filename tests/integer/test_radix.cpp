// Digit-string conversion between bases: random texts against the independent
// Python reference (exact fractions), long integers against GMP, the rounding
// and carry cases, and what must fail.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "integer/Radix.h"

namespace {

// Converter results are heap strings the caller owns, so each is copied and then released with
// std::free; a failed conversion comes back as empty text, which Take passes through as "".
std::string Take(char* p) {
    std::string s(p);
    std::free(p);
    return s;
}

// The target base comes before the source base, places is the number of fraction digits kept, and
// upper selects the letter case of digits above 9.
std::string Convert(const std::string& text, int to, int from, int places = 0, bool upper = true) {
    return Take(kv::ConvertNumberText(text.c_str(), to, from, places, upper));
}

TEST(Radix, AgreesWithPythonReference) {
    // The sanitizer build asks the reference for fewer cases because it runs much slower.
    const std::string cmd = "/usr/bin/python3 " KV_TEST_DATA "/../radix_reference.py 20261216 "
#ifdef KV_SANITIZE_BUILD
                            "400";
#else
                            "3000";
#endif
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr) << "cannot start /usr/bin/python3";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // A nonzero exit status or no output fails the test, so a missing reference never passes as
    // zero cases.
    ASSERT_TRUE(pclose(p) == 0 && !out.empty()) << "/usr/bin/python3 reference did not run";
    std::istringstream lines(out);
    std::string line;
    int cases = 0;
    // Each reference line holds five tab-separated fields: text, target base, source base, places
    // and the expected result.
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string text, to, from, places, want;
        std::getline(f, text, '\t');
        std::getline(f, to, '\t');
        std::getline(f, from, '\t');
        std::getline(f, places, '\t');
        std::getline(f, want, '\t');
        ASSERT_EQ(Convert(text, std::stoi(to), std::stoi(from), std::stoi(places)), want) << line;
        ++cases;
    }
    // This catches a reference that exits cleanly but prints almost no cases.
    EXPECT_GT(cases, 100);
}

// Long integers exercise the chunked repeated division on both sides.
TEST(Radix, LongIntegersAgreeWithGmp) {
    gmp_randstate_t st;
    gmp_randinit_default(st);
    gmp_randseed_ui(st, 5);
    std::mt19937 rng(5);
    mpz_t z;
    mpz_init(z);
    for (int i = 0; i < 60; ++i) {
        // Widths run from 1 to 6000 bits and bases from 2 to 36. A negative base makes GMP write
        // uppercase digits, which matches Convert's default.
        mpz_urandomb(z, st, 1 + rng() % 6000);
        int b1 = 2 + rng() % 35, b2 = 2 + rng() % 35;
        char* s1 = mpz_get_str(nullptr, -b1, z);
        char* s2 = mpz_get_str(nullptr, -b2, z);
        EXPECT_EQ(Convert(s1, b2, b1), s2) << b1 << " -> " << b2;
        free(s1);
        free(s2);
    }
    mpz_clear(z);
    gmp_randclear(st);
}

// A digit of 36 or more is written as its decimal value in angle brackets; for example, 100 in
// base 40 is 2·40 + 20, giving "2<20>".
TEST(Radix, Examples) {
    struct Case { const char* text; int to, from, places; bool upper; const char* want; } cases[] = {
        {"255", 16, 10, 0, true, "FF"},
        {"255", 16, 10, 0, false, "ff"},
        {"FF", 10, 16, 0, true, "255"},
        {"-255", 2, 10, 0, true, "-11111111"},
        {"100", 40, 10, 0, true, "2<20>"},
        {"<36>", 10, 37, 0, true, "36"},
        {"65535", 65536, 10, 0, true, "<65535>"},
        {"65536", 65536, 10, 0, true, "10"},
        {"<65535><65535>", 10, 65536, 0, true, "4294967295"},
        {"0.1", 2, 10, 8, true, "0.00011010"},  // the carry's zero stays a place
        {"0.5", 2, 10, 4, true, "0.1"},         // trailing zeros dropped
        {".F8", 10, 16, 1, true, "1"},          // the carry reaches the integer part
        {".4", 10, 16, 2, true, ".25"},
        {".01", 16, 10, 1, true, "0"},          // every place zero
        {"0.03125", 2, 10, 6, true, "0.00001"},
        {"0.03125", 2, 10, 4, true, "0.0001"},   // ties round up
        {"9.F", 10, 16, 0, true, "10"},
        {"Z.Z", 10, 36, 0, true, "36"},
        {"12.", 16, 10, 0, true, "C"},
        {"-000", 7, 10, 0, true, "-0"},
        {"aB", 12, 16, 0, false, "123"},
        {"  1 2 ", 10, 10, 0, true, "  1 2 "},  // equal bases: text returned as it is
        {"AbC", 16, 16, 0, false, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.text, c.to, c.from, c.places, c.upper), c.want) << c.text;
}

// Bad digits, a second point, empty or sign-only text, malformed or out-of-range bracket digits,
// and bases outside 2 to 65536 all yield "".
TEST(Radix, FailuresGiveEmptyText) {
    struct Case { const char* text; int to, from; } cases[] = {
        {"G", 10, 16}, {"1.2.3", 16, 10}, {"", 16, 10}, {"-", 16, 10}, {"-.", 16, 10},
        {"<36", 10, 40}, {"<>", 10, 40}, {"<65536>", 10, 65536}, {"<-1>", 10, 40},
        {"<1 >", 10, 40}, {"<123456>", 10, 65536}, {"1+2", 10, 16}, {"12", 1, 10},
        {"12", 10, 65537}, {"12", 0, 10}, {"1.", 2, 10}, {"1.x", 2, 10},
    };
    for (const Case& c : cases) {
        if (std::string(c.text) == "1.") {  // a trailing point alone is allowed
            EXPECT_EQ(Convert(c.text, c.to, c.from), "1");
            continue;
        }
        EXPECT_EQ(Convert(c.text, c.to, c.from), "") << c.text << " " << c.to << " " << c.from;
    }
    int carry = 7;
    EXPECT_EQ(Take(kv::ConvertFractionDigits("", 10, 16, 3, carry)), "");
    EXPECT_EQ(Take(kv::ConvertIntegerDigits("", 10, 16, 0)), "");
}

TEST(Radix, PiecesAndCarries) {
    int carry = 0;
    // 0.FFF in base 16 is 4095/4096, about 0.99976; to two decimal places this rounds to 1.00,
    // leaving only "." and a carry of 1.
    EXPECT_EQ(Take(kv::ConvertFractionDigits("FFF", 10, 16, 2, carry)), ".");
    EXPECT_EQ(carry, 1);
    // One half in base 3 is .111…; with no places kept, the first dropped digit is 1 out of 3,
    // which is below half, so the value rounds down with no carry.
    EXPECT_EQ(Take(kv::ConvertFractionDigits("8", 3, 16, 0, carry)), ".");  // 1/2 = .111..., 1 < 2
    EXPECT_EQ(carry, 0);
    EXPECT_EQ(Take(kv::ConvertFractionDigits("<40000>", 65536, 65536, 5, carry)), ".<40000>");
    // The last argument adds a carry: ZZ in base 36 is 36² − 1, and adding 1 gives 36², written
    // "100".
    EXPECT_EQ(Take(kv::ConvertIntegerDigits("ZZ", 36, 36, 1)), "100");
    // 65535 is not a digit in base 10, so the text is rejected.
    EXPECT_EQ(Take(kv::ConvertIntegerDigits("<65535>", 65536, 10, 0)), "");
    EXPECT_EQ(Take(kv::ConvertIntegerDigits("0000", 3, 10, 1)), "1");
}

} // namespace
