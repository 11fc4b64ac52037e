// Decimal text at high precision: the digits written are the exact value
// rounded once, half away from zero (MPFR's truncated digits decide), for
// mantissas of 1 to 2000 words and around powers of ten; far from 1, right to
// within a unit of the last digit. Text read at high precision: within half a
// unit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FloatOracle.h"
#include "floating/Float.h"
#include "floating/FloatToolkit.h"

namespace {

using kv::Float;
using kvtest::Mpfr;

// Sign, significant digits without trailing zeros and decimal exponent of a
// text: "-1.25e3" -> {"-", "125", 3}.
struct Digits {
    std::string sign, digits;
    long exponent = 0;
    bool operator==(const Digits&) const = default;
};

Digits ReadText(const std::string& t) {
    Digits d;
    std::size_t i = 0;
    if (t[0] == '-') d.sign = "-", i = 1;
    long point = -1, e = 0;
    std::string all;
    for (; i < t.size() && t[i] != 'e'; ++i) {
        if (t[i] == '.') point = static_cast<long>(all.size());
        else all += t[i];
    }
    if (i < t.size()) e = std::stol(t.substr(i + 1));
    if (point < 0) point = static_cast<long>(all.size());
    std::size_t lead = 0;
    while (lead + 1 < all.size() && all[lead] == '0') ++lead;
    d.digits = all.substr(lead);
    d.exponent = e + point - static_cast<long>(lead) - 1;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// x rounded half away from zero to n digits: the first n + 1 digits cut
// toward zero, then up when digit n + 1 is 5 or more.
Digits Expected(const kv::BigFloat& x, int n) {
    Mpfr v(64, x);
    mpfr_exp_t e10;
    char* s = mpfr_get_str(nullptr, &e10, 10, static_cast<std::size_t>(n + 1), v.v, MPFR_RNDZ);
    std::string t = s;
    mpfr_free_str(s);
    Digits d;
    if (t[0] == '-') d.sign = "-", t.erase(0, 1);
    const bool up = t.back() >= '5';
    t.pop_back();
    long exponent = e10 - 1;
    if (up) {
        int i = n - 1;
        while (i >= 0 && t[static_cast<std::size_t>(i)] == '9') t[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) ++t[static_cast<std::size_t>(i)];
        else t = "1" + t.substr(1), ++exponent;
    }
    while (t.size() > 1 && t.back() == '0') t.pop_back();
    d.digits = t;
    d.exponent = exponent;
    return d;
}

struct Words {
    explicit Words(std::int32_t w) : saved(kv::precisionWords) { kv::precisionWords = w; }
    ~Words() { kv::precisionWords = saved; }
    std::int32_t saved;
};

void ExpectExactDigits(const Float& x, int n, const std::string& what) {
    const Digits got = ReadText(x.str(n)), want = Expected(x.rec(), n);
    EXPECT_TRUE(got == want) << what << " at " << n << " digits: " << got.sign << got.digits << "e" << got.exponent
                             << " vs " << want.sign << want.digits << "e" << want.exponent;
}

TEST(FloatText, RandomMantissasRoundedOnce) {
    std::mt19937_64 rng(2024);
    for (std::int32_t words : {1, 2, 5, 13, 40, 41, 200, 2000}) {
        Words w(words);
        for (int i = 0; i < (words >= 2000 ? 3 : 25); ++i) {
            std::vector<kv::Limb> l(1 + rng() % static_cast<unsigned>(words));
            for (kv::Limb& v : l) v = static_cast<kv::Limb>(rng());
            if (rng() % 4 == 0) std::fill(l.begin(), l.end() - 1, 0xFFFFFFFFu);  // runs of nines and zeros nearby
            if (l.back() == 0) l.back() = 1;
            Float x;
            kv::AssignLimbs(x.rec().mantissa, l.data(), l.size(), rng() % 2);
            x.rec().exponent = static_cast<std::int32_t>(static_cast<long>(rng() % 400) - 200 - 32 * static_cast<long>(l.size()));
            for (int n : {1, 7, 8 * words, 8 * words + 25, static_cast<int>(1 + rng() % (10 * words))})
                ExpectExactDigits(x, n, "random");
            // Far from 1 the digits come from a guarded product: right to
            // within a unit of the last digit the precision holds.
            x.rec().exponent = static_cast<std::int32_t>(rng() % 2 ? 1000000 : -1000000);
            Mpfr exact(64, x.rec());
            const int n = 8 * words - 2;
            EXPECT_EQ(kvtest::digitsDisagree(x.str(n), exact.v, n), "") << words << " words";
        }
    }
}

TEST(FloatText, AroundPowersOfTen) {
    for (std::int32_t words : {3, 50}) {
        Words w(words);
        for (int j : {-300, -20, -1, 0, 1, 9, 10, 19, 300}) {
            const Float p(("1e" + std::to_string(j)).c_str());
            const Float ulp = Float::pow2(p.topBit() - 32 * words + 1);
            for (const Float& x : {p, p - ulp, p + ulp, -(p - ulp)})
                for (int n : {1, 5, 8 * words - 3, 8 * words + 4}) ExpectExactDigits(x, n, "10^" + std::to_string(j));
        }
    }
}

// From 40 words text is scaled by an exact power of five: a product rounded
// once, a quotient within a hair over half a unit.
TEST(FloatText, ParsedWithinHalfAUnit) {
    std::mt19937_64 rng(7);
    for (std::int32_t words : {40, 41, 100, 700}) {
        Words w(words);
        for (int i = 0; i < 12; ++i) {
            std::string s = rng() % 2 ? "-" : "";
            const int digits = 1 + static_cast<int>(rng() % static_cast<unsigned>(20 * words));
            for (int k = 0; k < digits; ++k) s += char('0' + (k == 0 ? 1 + rng() % 9 : rng() % 10));
            const long range = i % 3 == 0 ? 30 : 30 * words;
            const long e = static_cast<long>(rng() % static_cast<unsigned long>(2 * range + 1)) - range;
            s += "e" + std::to_string(e);
            Float x;
            ASSERT_TRUE(kv::FloatParse(x.rec(), s.c_str())) << s;
            Mpfr exact(32 * words + 4 * digits + 256);
            mpfr_set_str(exact.v, s.c_str(), 10, MPFR_RNDN);
            const double bound = e > 0 ? 0.5 : 0.5001;
            EXPECT_LE(kvtest::ulpsOff(x.rec(), exact.v, words), bound) << words << " words, exponent " << e;
        }
    }
}

} // namespace
