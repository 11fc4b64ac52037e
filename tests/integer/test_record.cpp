// The BigInteger record: memory discipline, setting, comparison, addition,
// single-limb division and decimal text, checked against GMP.
// GCC 12 with the sanitizers reports std::regex's own std::function members
// as maybe uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "GmpOracle.h"
#include "integer/BigInteger.h"
#include "integer/MulDiv.h"
#include "integer/NumberTheory.h"
#include "integer/Scratch.h"

using namespace kv;
using kvtest::Big;
using kvtest::Mpz;

namespace {

std::string Format(const BigInteger& x) {
    char* t = FormatDecimal(x);
    std::string s(t);
    std::free(t);
    return s;
}

#ifdef KV_SANITIZE_BUILD
constexpr int kHeavy = 1;
#else
constexpr int kHeavy = 4;
#endif

// Sizes in limbs from 1 to 10^4: small ones densely, then a sparse spread.
std::vector<size_t> Sizes() {
    std::vector<size_t> s = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 257, 1000, 2049, 10000};
    return s;
}

} // namespace

TEST(Record, ZeroRecordIsZeroAndNormalizeReleases) {
    Big x;
    EXPECT_EQ(Format(x), "0");
    x.r.size = 3;
    Resize(x);
    EXPECT_EQ(x.r.capacity, 3);
    x.r.limbs[0] = 7;
    x.r.limbs[1] = 0;
    x.r.limbs[2] = 0;
    x.r.size = -3;
    Normalize(x);
    EXPECT_EQ(x.r.size, -1);
    EXPECT_EQ(x.r.limbs[0], 7u);
    x.r.limbs[0] = 0;
    Normalize(x);
    EXPECT_EQ(x.r.size, 0);
    EXPECT_EQ(x.r.capacity, 0);
    EXPECT_EQ(x.r.limbs, nullptr);
}

TEST(Record, ReserveKeepsLargeEnoughAllocation) {
    Big x;
    x.r.size = 8;
    Reserve(x);
    Limb* before = x.r.limbs;
    x.r.size = 5;
    Reserve(x);
    EXPECT_EQ(x.r.limbs, before);
    EXPECT_EQ(x.r.capacity, 8);
    x.r.size = 9;
    Reserve(x);
    EXPECT_GE(x.r.capacity, 9);
}

TEST(Record, CopiesAreDeepAndExact) {
    Big a, b;
    ASSERT_TRUE(ParseDecimal(a, "-123456789012345678901234567890"));
    CopyInteger(b, a);
    EXPECT_NE(b.r.limbs, a.r.limbs);
    EXPECT_EQ(b.r.capacity, 4);
    EXPECT_EQ(Format(b), "-123456789012345678901234567890");
    CopyInteger(a, a);
    EXPECT_EQ(Format(a), "-123456789012345678901234567890");
    Big c;
    c.r.size = 10;
    Reserve(c);
    Limb* before = c.r.limbs;
    CopyIntegerReserve(c, a);
    EXPECT_EQ(c.r.limbs, before);
    EXPECT_EQ(Format(c), "-123456789012345678901234567890");
}

TEST(Record, SetFromMachineValues) {
    Big r;
    SetFromInt32(r, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(r.r.size, -1);
    EXPECT_EQ(r.r.limbs[0], 0x80000000u);
    SetFromInt32(r, 0);
    EXPECT_EQ(r.r.size, 0);
    SetFromInt64(r, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Format(r), "-9223372036854775808");
    SetFromUInt64(r, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(Format(r), "18446744073709551615");
    SetFromUInt64(r, 5);
    EXPECT_EQ(r.r.size, 1);
}

TEST(Record, SetFromDoubleTruncatesEveryFiniteDouble) {
    const double cases[] = {0.0, -0.0, 0.7, -0.7, 2.9, -2.9, 4294967296.5, 9007199254740993.0,
                            9.2233720368547748e18, 9223372036854775808.0, -9223372036854775808.0,
                            1.8446744073709552e19, -3.5e30, 1e300, -1.7976931348623157e308};
    for (double d : cases) {
        Big r;
        SetFromDouble(r, d);
        Mpz want;
        mpz_set_d(want, d);  // truncates toward zero
        EXPECT_SAME(r, want) << " for " << d;
    }
    for (double d : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        Big r;
        SetFromInt32(r, 9);
        SetFromDouble(r, d);
        EXPECT_EQ(r.r.size, 0);
    }
}

TEST(Compare, SignedAndMagnitude) {
    struct Case {
        const char *a, *b;
        int mag, sig;
    } cases[] = {
        {"5", "-5", 0, 1},   {"-5", "5", 0, -1},   {"-7", "-5", 1, -1}, {"0", "0", 0, 0},
        {"0", "-1", -1, 1},  {"0", "1", -1, -1},   {"-1", "0", 1, -1},  {"4294967296", "4294967295", 1, 1},
        {"-4294967296", "-4294967295", 1, -1},     {"-18446744073709551616", "18446744073709551616", 0, -1},
    };
    for (const auto& c : cases) {
        Big a, b;
        ASSERT_TRUE(ParseDecimal(a, c.a));
        ASSERT_TRUE(ParseDecimal(b, c.b));
        EXPECT_EQ(CompareMagnitude(a, b), c.mag) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareSigned(a, b), c.sig) << c.a << " vs " << c.b;
    }
    // Top zero limbs left by a caller do not change the order.
    Big a, b;
    SetFromInt32(a, 5);
    SetFromInt32(b, 5);
    b.r.limbs = static_cast<Limb*>(std::realloc(b.r.limbs, 3 * sizeof(Limb)));
    b.r.limbs[1] = b.r.limbs[2] = 0;
    b.r.capacity = 3;
    b.r.size = 3;
    EXPECT_EQ(CompareMagnitude(a, b), 0);
}

TEST(Addition, EdgeCases) {
    Big x, y, r;
    ASSERT_TRUE(ParseDecimal(x, "-340282366920938463463374607431768211455"));
    CopyInteger(y, x);
    y.r.size = -y.r.size;
    AddSigned(r, x, y);
    EXPECT_EQ(r.r.size, 0);
    EXPECT_EQ(r.r.limbs, nullptr);
    Big zero;
    SubtractSigned(r, zero, x);
    EXPECT_EQ(Format(r), "340282366920938463463374607431768211455");
    // All-ones limbs: the sum grows by one limb holding 1.
    AddSigned(r, y, y);
    EXPECT_EQ(r.r.size, 5);
    EXPECT_EQ(r.r.limbs[4], 1u);
    EXPECT_EQ(SubtractMagnitude(r, y, x), 0);
    EXPECT_EQ(r.r.size, 0);
    Big small;
    SetFromInt32(small, -3);
    AddMagnitude(r, small, small);
    EXPECT_EQ(Format(r), "6");
}

// Sums and differences of random signed operands against GMP, including every
// way the destination can alias the operands.
TEST(Addition, RandomAgainstGmpWithAliasing) {
    kvtest::Operands gen(11);
    Mpz ma, mb, want;
    for (size_t an : Sizes()) {
        for (size_t bn : {size_t{1}, an / 2 + 1, an, an + 1}) {
            for (int rep = 0; rep < kHeavy; ++rep) {
                gen.make(ma, an);
                gen.make(mb, bn);
                if (rep == 1) mpz_neg(mb, ma);  // exact cancellation
                Big a, b, r;
                kvtest::FromMpz(a, ma);
                kvtest::FromMpz(b, mb);
                mpz_add(want, ma, mb);
                AddSigned(r, a, b);
                EXPECT_SAME(r, want);
                mpz_sub(want, ma, mb);
                SubtractSigned(r, a, b);
                EXPECT_SAME(r, want);
                {   // dest is the first operand
                    Big x;
                    CopyInteger(x, a);
                    SubtractSigned(x, x, b);
                    EXPECT_SAME(x, want);
                }
                {   // dest is the second operand
                    Big x;
                    CopyInteger(x, b);
                    AddSigned(x, a, x);
                    mpz_add(want, ma, mb);
                    EXPECT_SAME(x, want);
                }
                {   // a := a + a
                    Big x;
                    CopyInteger(x, a);
                    AddSigned(x, x, x);
                    mpz_add(want, ma, ma);
                    EXPECT_SAME(x, want);
                    SubtractSigned(x, x, x);
                    EXPECT_EQ(x.r.size, 0);
                }
                mpz_abs(ma, ma);
                mpz_abs(mb, mb);
                mpz_add(want, ma, mb);
                AddMagnitude(r, a, b);
                EXPECT_SAME(r, want);
            }
        }
    }
}

TEST(SingleLimb, DivisionAgainstGmp) {
    kvtest::Operands gen(12);
    Mpz ma, q, rem;
    const int32_t divisors[] = {1, -1, 2, 3, 7, -10, 1000000000, 65537, INT32_MAX, INT32_MIN};
    for (size_t an : Sizes()) {
        for (int32_t dv : divisors) {
            gen.make(ma, an);
            Big a, d, r;
            kvtest::FromMpz(a, ma);
            SetFromInt32(d, dv);
            Mpz md;
            kvtest::ToMpz(md, d);
            mpz_tdiv_qr(q, rem, ma, md);
            const uint32_t got = DivideBySingleLimb(r, a, d);
            EXPECT_SAME(r, q);
            EXPECT_EQ(got, mpz_get_ui(rem) & 0xFFFFFFFFu) << "|a mod d| for d=" << dv;
            // In place, and the unsigned form.
            const uint32_t u = static_cast<uint32_t>(dv < 0 ? -static_cast<int64_t>(dv) : dv);
            mpz_tdiv_q_ui(q, ma, u);
            EXPECT_EQ(DivideBySmall(a, a, u), got);
            EXPECT_SAME(a, q);
        }
    }
    // Divisors with every count of leading zero bits.
    for (int it = 0; it < 640; ++it) {
        const uint32_t v = (static_cast<uint32_t>(gen.rng()) | 0x80000000u) >> (it % 32);
        gen.make(ma, 1 + it % 7);
        Big a, r;
        kvtest::FromMpz(a, ma);
        const unsigned long rem = mpz_tdiv_q_ui(q, ma, v);
        EXPECT_EQ(DivideBySmall(r, a, v), rem) << v;
        EXPECT_SAME(r, q);
    }
    // Zero and multi-limb divisors: 0 returned, destination untouched.
    Big a, d, r;
    SetFromInt32(a, 100);
    SetFromInt32(r, 42);
    EXPECT_EQ(DivideBySingleLimb(r, a, d), 0u);
    ASSERT_TRUE(ParseDecimal(d, "4294967296"));
    EXPECT_EQ(DivideBySingleLimb(r, a, d), 0u);
    EXPECT_EQ(DivideBySmall(r, a, 0), 0u);
    EXPECT_EQ(Format(r), "42");
}

TEST(Text, ParseTable) {
    struct Case {
        const char* text;
        bool ok;
        const char* value;  // decimal, checked through GMP
    } cases[] = {
        {"", true, "0"},           {"0", true, "0"},          {"-0", true, "0"},
        {"+", true, "0"},          {"-", true, "0"},          {" 1 2 3 ", true, "123"},
        {"\t5", false, "0"},       {"12x", false, "0"},       {"--5", false, "0"},
        {"+-5", false, "0"},       {"12.99", true, "12"},     {"-12.99", true, "-12"},
        {".5", true, "0"},         {"abc.5", true, "0"},      {"-.7", true, "0"},
        {"x.1", true, "0"},        {"1x.5", false, "0"},      {"1.2.3", true, "1"},
        {"+7", true, "7"},         {"-000123", true, "-123"}, {"0000", true, "0"},
        {"- 4 2", true, "-42"},    {"5-", false, "0"},        {"1\n", false, "0"},
        {"4294967296", true, "4294967296"},                   {"-4294967296", true, "-4294967296"},
        {"123456789012345678901234567890", true, "123456789012345678901234567890"},
        {"  ", true, "0"},         {"x", false, "0"},         {"٣", false, "0"},
    };
    for (const auto& c : cases) {
        Big r;
        SetFromInt32(r, 77);  // the reader discards what was there
        EXPECT_EQ(ParseDecimal(r, c.text), c.ok) << '"' << c.text << '"';
        Mpz want(c.value);
        EXPECT_SAME(r, want) << '"' << c.text << '"';
    }
    Big r;
    ASSERT_TRUE(ParseDecimal(r, "-4294967296"));
    EXPECT_EQ(r.r.size, -2);
    EXPECT_EQ(r.r.limbs[0], 0u);
    EXPECT_EQ(r.r.limbs[1], 1u);
}

TEST(Text, ExponentFormIsExact) {
    // Integer text with an exponent is the exact value cut toward zero,
    // whatever its size; the mantissa needs a digit and at most one point.
    const std::string big400 = "1" + std::string(400, '0');
    struct Case {
        std::string text;
        bool ok;
        std::string value;
    } cases[] = {
        {"1e3", true, "1000"},       {"2.5E1", true, "25"},      {"1e-3", true, "0"},
        {"-2.5e0", true, "-2"},      {"-0.5e0", true, "0"},      {"5.e2", true, "500"},
        {".5e1", true, "5"},         {"+7e+1", true, "70"},      {"1e400", true, big400},
        {"1e0000000000000000000005", true, "100000"},
        {"123456789012345678901234567890e-29", true, "1"},
        {"1.9999999999999999999999999e0", true, "1"},  // no rounding by a float precision
        {"0e99999999999999999999", true, "0"},         {"7e-99999999999999999999", true, "0"},
        {"1e", false, "0"},          {"e5", false, "0"},         {"1e5.0", false, "0"},
        {"..5e1", false, "0"},       {".e1", false, "0"},        {"1ee3", false, "0"},
        {"1e3x", false, "0"},        {" 1e3", false, "0"},       {"1.2.3e1", false, "0"},
    };
    for (const auto& c : cases) {
        Big r;
        SetFromInt32(r, 77);
        EXPECT_EQ(ParseDecimal(r, c.text.c_str()), c.ok) << '"' << c.text << '"';
        Mpz want(c.value.c_str());
        EXPECT_SAME(r, want) << '"' << c.text << '"';
    }
    // 10^(2^31) and more cannot be held: refused before any work.
    Big r;
    EXPECT_THROW(ParseDecimal(r, "1e3000000000"), SizeError);
    EXPECT_EQ(r.r.size, 0);
}

TEST(Text, FormatTable) {
    struct Case {
        const char* value;
        const char* text;
    } cases[] = {
        {"0", "0"},
        {"1000000000", "1000000000"},
        {"1000000000000000001", "1000000000000000001"},
        {"-999999999", "-999999999"},
        {"-1000000000000000000000000000", "-1000000000000000000000000000"},
        {"4294967295", "4294967295"},
    };
    for (const auto& c : cases) {
        Mpz m(c.value);
        Big x;
        kvtest::FromMpz(x, m);
        EXPECT_EQ(Format(x), c.text);
    }
}

// Text round trips over sizes up to 10^4 limbs: both directions against GMP.
TEST(Text, RandomRoundTripsAgainstGmp) {
    kvtest::Operands gen(13);
    Mpz m;
    for (size_t n : Sizes()) {
        for (int rep = 0; rep < kHeavy; ++rep) {
            gen.make(m, n);
            const std::string text = m.str();
            Big x;
            kvtest::FromMpz(x, m);
            EXPECT_EQ(Format(x), text);
            Big y;
            ASSERT_TRUE(ParseDecimal(y, text.c_str()));
            EXPECT_SAME(y, m);
            // Decorations the reader accepts around the same value.
            const std::string decorated = (text[0] == '-' ? "- 000" + text.substr(1) : "+0" + text) + ".999";
            ASSERT_TRUE(ParseDecimal(y, decorated.c_str()));
            EXPECT_SAME(y, m);
        }
    }
    // Values at group and limb boundaries: 10^k - 1, 10^k, 2^k - 1, 2^k.
    for (unsigned k = 1; k < 200; ++k) {
        for (int which = 0; which < 4; ++which) {
            if (which < 2) {
                mpz_ui_pow_ui(m, 10, k);
            } else {
                mpz_set_ui(m, 0);
                mpz_setbit(m, k);
            }
            if (which % 2 == 0) mpz_sub_ui(m, m, 1);
            Big y;
            ASSERT_TRUE(ParseDecimal(y, m.str().c_str()));
            EXPECT_SAME(y, m);
            EXPECT_EQ(Format(y), m.str());
        }
    }
}

TEST(Text, DecimalToHexDigits) {
    struct Case {
        const char* in;
        bool ok;
        const char* out;
    } cases[] = {
        {"", false, ""},     {"7", true, "7"},       {"0", true, "0"},
        {"x", false, "x"},   {"255", true, "FF"},    {"16", true, "10"},
        {"100", true, "64"}, {"12a", false, "12a"},  {"4294967296", true, "100000000"},
        {"-5", false, "-5"}, {"00", true, "0"},      {"0000", true, "00"},
        {"007", true, "07"},
    };
    for (const auto& c : cases) {
        char buf[64];
        std::strcpy(buf, c.in);
        EXPECT_EQ(DecimalToHexDigits(buf), c.ok) << c.in;
        if (c.ok) {
            EXPECT_STREQ(buf, c.out) << c.in;
        }
    }
    kvtest::Operands gen(14);
    Mpz m;
    for (size_t n : {1, 2, 5, 40, 300}) {
        gen.make(m, n, false);
        if (mpz_sgn(m.v) == 0) continue;
        std::string s = m.str();
        std::vector<char> buf(s.begin(), s.end());
        buf.push_back(0);
        ASSERT_TRUE(DecimalToHexDigits(buf.data()));
        std::string want = Mpz::Text(m, 16);
        for (char& ch : want) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(std::string(buf.data()), want);
    }
}

namespace {
// The defining procedure, literally: repeated division of a base-100 digit list
// by 16, dropping one leading zero base-100 digit per pass at most.
bool ReferenceDecimalToHex(std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    if (s.size() == 1) return true;
    std::vector<unsigned> d;
    size_t i = s.size() % 2;
    if (i) d.push_back(static_cast<unsigned>(s[0] - '0'));
    for (; i < s.size(); i += 2) d.push_back(static_cast<unsigned>((s[i] - '0') * 10 + (s[i + 1] - '0')));
    std::string out;
    for (size_t start = 0; start < d.size();) {
        unsigned rem = 0;
        for (size_t k = start; k < d.size(); ++k) {
            const unsigned cur = rem * 100 + d[k];
            d[k] = cur / 16;
            rem = cur % 16;
        }
        out.insert(out.begin(), "0123456789ABCDEF"[rem]);
        if (d[start] == 0) ++start;
    }
    s = out;
    return true;
}
} // namespace

// Leading zeros survive as leading '0' hex digits in a way only the procedure
// defines; the fast path must reproduce it, and leave the text alone on failure.
TEST(Text, DecimalToHexDigitsMatchesProcedure) {
    std::mt19937_64 rng(20261216);
    const int rounds = 150 * kHeavy;
    for (int r = 0; r < rounds; ++r) {
        const size_t zeros = rng() % 51;
        size_t digits = rng() % 4 == 0 ? rng() % 4 : 1 + rng() % 3000;
        if (zeros + digits == 0) digits = 1;
        std::string s(zeros, '0');
        for (size_t k = 0; k < digits; ++k) s += static_cast<char>('0' + rng() % 10);
        if (rng() % 8 == 0) s[rng() % s.size()] = "x -./:"[rng() % 6];
        std::string want = s;
        const bool ok = ReferenceDecimalToHex(want);
        std::vector<char> buf(s.begin(), s.end());
        buf.push_back(0);
        ASSERT_EQ(DecimalToHexDigits(buf.data()), ok) << s;
        ASSERT_EQ(std::string(buf.data()), ok ? want : s) << s;
    }
}

namespace {
// The reading rules restated independently, on top of GMP, for random text.
// Text with an exponent: [sign] digits with at most one point (at least one
// digit), 'e' or 'E', [sign] digits; the value cut toward zero. Returns the
// syntax verdict and the exponent net of the fraction digits.
bool ReferenceExponentForm(const std::string& text, Mpz& out, long long& net) {
    static const std::regex form(R"(([+-]?)([0-9]*)(?:\.([0-9]*))?[eE]([+-]?[0-9]+))");
    std::smatch m;
    mpz_set_ui(out, 0);
    if (!std::regex_match(text, m, form) || m[2].length() + m[3].length() == 0) return false;
    const std::string digits = m[2].str() + m[3].str();
    const std::string e = m[4].str();
    const std::string magnitude = e.substr(e[0] == '+' || e[0] == '-' ? 1 : 0);
    const long long written = magnitude.size() > 15 ? 1000000000000000LL : std::stoll(magnitude);
    net = (e[0] == '-' ? -written : written) - static_cast<long long>(m[3].length());
    mpz_set_str(out, digits.c_str(), 10);
    Mpz scale;
    if (net >= 0) {
        if (mpz_sgn(out) != 0 && net < 100000) {
            mpz_ui_pow_ui(scale, 10, static_cast<unsigned long>(net));
            mpz_mul(out, out, scale);
        }
    } else if (-net > static_cast<long long>(digits.size())) {
        mpz_set_ui(out, 0);
    } else {
        mpz_ui_pow_ui(scale, 10, static_cast<unsigned long>(-net));
        mpz_tdiv_q(out, out, scale);
    }
    if (m[1] == "-") mpz_neg(out, out);
    return true;
}

// 0: an ordinary text; 1: a power of ten too large to hold (at least 10^(2^31)
// for a text this short); 2: one that could be held but takes long to build.
int ExponentSize(const std::string& text) {
    Mpz v;
    long long net = 0;
    if (!ReferenceExponentForm(text, v, net) || mpz_sgn(v) == 0 || net < 100000) return 0;
    return net > 2147483647LL ? 1 : 2;
}

bool ReferenceParse(const std::string& text, Mpz& out) {
    mpz_set_ui(out, 0);
    if (text.find_first_of("eE") != std::string::npos) {
        long long net = 0;
        return ReferenceExponentForm(text, out, net);
    }
    std::string s;
    for (char c : text)
        if (c != ' ') s += c;
    const size_t dot = s.find('.');
    if (dot != std::string::npos) {
        s = s.substr(0, dot);
        if (s.find_first_of("0123456789") == std::string::npos) return true;
    }
    if (s.empty()) return true;
    bool neg = false;
    size_t i = 0;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    const std::string digits = s.substr(i);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    if (digits.empty()) return true;
    mpz_set_str(out, digits.c_str(), 10);
    if (neg) mpz_neg(out, out);
    return true;
}
} // namespace

// Random bytes, biased toward the characters the reader cares about: no crash,
// no read past the terminator (the sanitizer build runs this), and the same
// verdict and value as the rules restated above.
TEST(Text, RandomBytesNeverCrashAndFollowTheRules) {
    std::mt19937_64 rng(15);
    const char alphabet[] = "0123456789 +-.xeE\t\x80\xff";
    Mpz want;
    for (int it = 0; it < 20000 * kHeavy; ++it) {
        const size_t len = rng() % 40;
        std::string s;
        for (size_t i = 0; i < len; ++i) {
            const bool any = rng() % 8 == 0;
            s += any ? static_cast<char>(1 + rng() % 255) : alphabet[rng() % (sizeof alphabet - 1)];
        }
        Big r;
        if (const int size = ExponentSize(s)) {
            if (size == 1) {
                EXPECT_THROW(ParseDecimal(r, s.c_str()), SizeError) << '"' << s << '"';
                EXPECT_EQ(r.r.size, 0);
            }
            continue;
        }
        const bool ok = ParseDecimal(r, s.c_str());
        EXPECT_EQ(ok, ReferenceParse(s, want)) << '"' << s << '"';
        EXPECT_SAME(r, want) << '"' << s << '"';
    }
}

TEST(Memory, UnrepresentableResultIsRefusedWithTheRecordsIntact) {
    // Results beyond the record's limit are refused from their size before any
    // work; the destination keeps a valid value and stays usable.
    BigInteger b{}, r{};
    ParseDecimal(b, "340282366920938463463374607431768211457");
    SetFromInt32(r, 7);
    EXPECT_THROW(Power(r, b, INT32_MAX), SizeError);
    SetFromInt32(r, 100000000);
    BigInteger big{};
    SetFromInt32(big, 1);
    ShiftLeft(big, big, 32 * 5);  // a two-limb-plus argument: its factorial cannot exist
    EXPECT_THROW(Factorial(r, big), SizeError);
    EXPECT_EQ(r.size, 1);
    EXPECT_EQ(r.limbs[0], 100000000u);
    EXPECT_THROW(DestinationLimbs(r, kMaxLimbs + 1), SizeError);
    EXPECT_LE(Magnitude(r), static_cast<std::size_t>(r.capacity));
    Multiply(r, b, b);
    EXPECT_EQ(r.size, 9);
#ifndef KV_SANITIZE_BUILD  // the sanitizer's allocator aborts on such a request itself
    EXPECT_THROW(AllocateOrThrow(std::numeric_limits<size_t>::max() / 2), SizeError);
#endif
    ReleaseInteger(b);
    ReleaseInteger(r);
    ReleaseInteger(big);
}
