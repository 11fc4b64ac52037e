// Machine-type conversions of BigInteger: the range of every target type at
// its boundaries, the setting operations, ToDouble against MPFR, and the mixed
// operations for each machine type against GMP.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "integer/BigInteger.h"
#include "integer/Convert.h"

namespace {

using kv::BigInteger;

// Owns one BigInteger for a test: the text constructor parses decimal and records a test failure
// naming the text if parsing fails. Copying is deleted so ReleaseInteger runs once per value.
// str() formats with FormatDecimal and frees that buffer with std::free.
struct BI {
    BigInteger r{};
    BI() = default;
    explicit BI(const std::string& text) { EXPECT_TRUE(kv::ParseDecimal(r, text.c_str())) << text; }
    BI(const BI&) = delete;
    ~BI() { kv::ReleaseInteger(r); }
    std::string str() const {
        char* t = kv::FormatDecimal(r);
        std::string s(t);
        std::free(t);
        return s;
    }
};

// Holds a GMP integer that serves as the reference. str() gets GMP to allocate the decimal text,
// then frees it through GMP's current free function. That function also takes the block size,
// which is strlen + 1 because of the terminator.
struct Z {
    mpz_t v;
    Z() { mpz_init(v); }
    explicit Z(const std::string& s) { mpz_init_set_str(v, s.c_str(), 10); }
    ~Z() { mpz_clear(v); }
    std::string str() const {
        char* t = mpz_get_str(nullptr, 10, v);
        std::string s(t);
        void (*freefunc)(void*, size_t);
        mp_get_memory_functions(nullptr, nullptr, &freefunc);
        freefunc(t, std::strlen(t) + 1);
        return s;
    }
};

// The sign is carried in size and the magnitude has |size| limbs. The value is normalized when it
// is zero or its top limb is nonzero; for example, size -2 checks limbs[1].
bool IsNormalized(const BigInteger& r) {
    int n = r.size < 0 ? -r.size : r.size;
    return n == 0 || r.limbs[n - 1] != 0;
}

// Values around every boundary of every machine type, and a few that are
// several limbs long.
std::vector<std::string> BoundaryTexts() {
    // Fixed values one, two and four 32-bit limbs long, and their negatives. The negative 2^128
    // value is one past the power, so its magnitude is 2^128 + 1.
    std::vector<std::string> out = {"0", "1", "-1", "4294967296", "-4294967296",
                                    "18446744073709551616", "-18446744073709551616",
                                    "340282366920938463463374607431768211456",
                                    "-340282366920938463463374607431768211457"};
    const char* edges[] = {"127", "128", "255", "256", "32767", "32768", "65535", "65536",
                           "2147483647", "2147483648", "4294967295", "9223372036854775807",
                           "9223372036854775808", "18446744073709551615"};
    // Each edge e adds e - 1, e and e + 1 and the negation of each. For example, "128" yields 127,
    // 128, 129, -127, -128 and -129.
    for (const char* e : edges) {
        Z z(e);
        for (int d = -1; d <= 1; ++d) {
            Z a, b;
            // The d < 0 case subtracts instead of adding, because mpz_add_ui takes an unsigned
            // operand and would read -1 as a huge value.
            if (d < 0) mpz_sub_ui(a.v, z.v, 1); else mpz_add_ui(a.v, z.v, d);
            mpz_neg(b.v, a.v);
            out.push_back(a.str());
            out.push_back(b.str());
        }
    }
    return out;
}

// The type's limits go through GMP so that the fit test is exact for 64-bit bounds. Each boundary
// value must convert exactly when it lies in [min, max] and must be rejected otherwise.
template <class T> void CheckRange(bool (*to)(const BigInteger&, T&)) {
    Z lo(std::to_string(std::numeric_limits<T>::min()));
    Z hi(std::to_string(std::numeric_limits<T>::max()));
    for (const std::string& text : BoundaryTexts()) {
        BI x(text);
        Z z(text);
        bool fits = mpz_cmp(z.v, lo.v) >= 0 && mpz_cmp(z.v, hi.v) <= 0;
        // The output is seeded with 1, so a rejected value must actively write 0 for the check
        // below to pass.
        T out = 1;
        EXPECT_EQ(to(x.r, out), fits) << text;
        if (fits)
            EXPECT_EQ(std::to_string(out), text);
        else
            EXPECT_EQ(out, T(0)) << text;
    }
}

TEST(ConvertToMachine, AcceptsExactlyTheRangeOfEachType) {
    CheckRange<std::uint8_t>(kv::ToUInt8);
    CheckRange<std::int8_t>(kv::ToInt8);
    CheckRange<std::uint16_t>(kv::ToUInt16);
    CheckRange<std::int16_t>(kv::ToInt16);
    CheckRange<std::uint32_t>(kv::ToUInt32);
    CheckRange<std::int32_t>(kv::ToInt32);
    CheckRange<std::uint64_t>(kv::ToUInt64);
    CheckRange<std::int64_t>(kv::ToInt64);
}

// The destination starts as a multi-limb negative. Setting it to a small value must drop the old
// limbs and the sign and leave the result normalized.
template <class T> void CheckSetting(T v) {
    BI x("-123456789012345678901234567890");  // old limbs to reuse or replace
    kv::SetFromMachine(x.r, v);
    EXPECT_TRUE(IsNormalized(x.r));
    EXPECT_EQ(x.str(), std::to_string(v));
}

template <class T> void CheckSettingBoundaries() {
    CheckSetting<T>(0);
    CheckSetting<T>(1);
    CheckSetting<T>(std::numeric_limits<T>::min());
    CheckSetting<T>(std::numeric_limits<T>::max());
    // A value inside the range with a mixed bit pattern, for example 85 for uint8_t.
    CheckSetting<T>(static_cast<T>(std::numeric_limits<T>::max() / 3));
}

TEST(ConvertFromMachine, EveryTypeAtItsBoundaries) {
    CheckSettingBoundaries<std::uint8_t>();
    CheckSettingBoundaries<std::int8_t>();
    CheckSettingBoundaries<std::uint16_t>();
    CheckSettingBoundaries<std::int16_t>();
    CheckSettingBoundaries<std::uint32_t>();
    CheckSettingBoundaries<std::int32_t>();
    CheckSettingBoundaries<std::uint64_t>();
    CheckSettingBoundaries<std::int64_t>();
}

// Limbs are 32 bits and stored least significant first, so a 64-bit value takes two limbs.
TEST(ConvertFromMachine, SixtyFourBitLimbLayout) {
    BI a, b;
    kv::SetFromUInt64(a.r, ~std::uint64_t{0});
    ASSERT_EQ(a.r.size, 2);
    EXPECT_EQ(a.r.limbs[0], 0xFFFFFFFFu);
    EXPECT_EQ(a.r.limbs[1], 0xFFFFFFFFu);
    // For 2^32 the size must be 2, with the low limb 0 and the high limb 1.
    kv::SetFromUInt64(b.r, std::uint64_t{1} << 32);
    ASSERT_EQ(b.r.size, 2);
    EXPECT_EQ(b.r.limbs[0], 0u);
    EXPECT_EQ(b.r.limbs[1], 1u);
}

// Expected: the integer rounded to 16 significant digits (MPFR, nearest),
// read back as a Double.
double ReferenceToDouble(const Z& z) {
    // Zero returns early and never reaches MPFR.
    if (mpz_sgn(z.v) == 0) return 0.0;
    mpfr_t f;
    // At least one bit more than the integer's length, so mpfr_set_z stores it exactly and only
    // the decimal step rounds.
    mpfr_init2(f, std::max<mpfr_prec_t>(64, mpz_sizeinbase(z.v, 2) + 1));
    mpfr_set_z(f, z.v, MPFR_RNDN);
    mpfr_exp_t e;
    // The result is 16 significant digits plus an exponent e, meaning the value 0.d1…d16 × 10^e.
    char* digits = mpfr_get_str(nullptr, &e, 10, 16, f, MPFR_RNDN);
    std::string s(digits);
    mpfr_free_str(digits);
    mpfr_clear(f);
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    // Rebuilds the digits as text and parses it. For example, 12345 gives "1234500000000000" with
    // e = 5, so "0.1234500000000000e5" parses to 12345. Values too large for a double overflow to
    // infinity in strtod.
    return std::strtod(((neg ? "-0." : "0.") + s + "e" + std::to_string(e)).c_str(), nullptr);
}

// Fixed seeds make the sequence repeatable. Sizes of up to 1100 bits go past the double range, so
// both sides can be infinite.
TEST(ConvertToDouble, MatchesSixteenDigitRoundingOnRandomValues) {
    std::mt19937_64 rng(20261216);
    gmp_randstate_t st;
    gmp_randinit_default(st);
    gmp_randseed_ui(st, 7);
    for (int i = 0; i < 2000; ++i) {
        Z z;
        mpz_urandomb(z.v, st, 1 + rng() % 1100);
        if (rng() & 1) mpz_neg(z.v, z.v);
        BI x(z.str());
        double got = kv::ToDouble(x.r);
        double want = ReferenceToDouble(z);
        // Two infinite results count as a match without comparing their signs.
        ASSERT_TRUE(got == want || (std::isinf(got) && std::isinf(want))) << z.str();
    }
    gmp_randclear(st);
}

TEST(ConvertToDouble, ExactValuesTiesAndCarries) {
    struct Case { const char* text; double want; } cases[] = {
        {"0", 0.0},
        {"12345", 12345.0},
        {"-9007199254740993", -9007199254740993.0},  // 16 digits keep it exact in text
        {"12345678901234565", 12345678901234570.0},  // the tie rounds up
        {"-12345678901234565", -12345678901234570.0},
        {"99999999999999999", 1e17},                 // rounding carries into a new digit
        {"123456789012345649999", 123456789012345600000.0},
    };
    for (const Case& c : cases) {
        BI x(c.text);
        EXPECT_EQ(kv::ToDouble(x.r), c.want) << c.text;
    }
    // 10^400 is beyond the largest double, so the conversion must give infinity.
    BI huge("1" + std::string(400, '0'));
    EXPECT_TRUE(std::isinf(kv::ToDouble(huge.r)));
}

// ---- mixed operations, one typed suite for the nine machine types ----

template <class T> class Mixed : public ::testing::Test {};
using MachineTypes = ::testing::Types<std::int32_t, double, std::uint8_t, std::int8_t, std::uint16_t,
                                      std::int16_t, std::uint32_t, std::uint64_t, std::int64_t>;
// Every test in the Mixed suite runs once for each listed type, double included.
TYPED_TEST_SUITE(Mixed, MachineTypes);

// Integer types take values near min, values near max, or a truncated random word; for int8_t,
// case 0 gives -128, -127 or -126. Doubles take small fractions, multiples of 1/1024, values up to
// about 2^172 with a random sign, or whole int32 values.
template <class T> T RandomMachine(std::mt19937_64& rng) {
    if constexpr (std::is_floating_point_v<T>) {
        switch (rng() % 4) {
            case 0: return std::ldexp(double(rng() >> 11), -53) * 4 - 2;  // |x| < 2: truncates to 0 or ±1
            case 1: return double(std::int64_t(rng())) / 1024;
            case 2: return std::ldexp(double(rng() >> 11), int(rng() % 120)) * ((rng() & 1) ? 1 : -1);
            default: return double(std::int32_t(rng()));
        }
    } else {
        switch (rng() % 3) {
            case 0: return std::numeric_limits<T>::min() + T(rng() % 3);
            case 1: return std::numeric_limits<T>::max() - T(rng() % 3);
            default: return static_cast<T>(rng());
        }
    }
}

// The reference value of a double is its truncation toward zero. Integers go through decimal text,
// so that 64-bit signed and unsigned values both keep their exact value.
template <class T> void SetZ(Z& z, T x) {
    if constexpr (std::is_floating_point_v<T>) mpz_set_d(z.v, x);  // truncates
    else mpz_set_str(z.v, std::to_string(x).c_str(), 10);
}

TYPED_TEST(Mixed, AgreeWithGmp) {
    using T = TypeParam;
    std::mt19937_64 rng(99);
    gmp_randstate_t st;
    gmp_randinit_default(st);
    gmp_randseed_ui(st, 11);
    for (int i = 0; i < 600; ++i) {
        Z a, x, want;
        // One draw in five is under 40 bits long, so zero and values near the machine operands
        // occur often.
        mpz_urandomb(a.v, st, rng() % 5 == 0 ? rng() % 40 : rng() % 300);
        if (rng() & 1) mpz_neg(a.v, a.v);
        T m = RandomMachine<T>(rng);
        SetZ(x, m);
        BI ba(a.str()), r;
        std::string ctx = a.str() + " op " + x.str();

        // r is reused as the destination by every operation, so each one must fully overwrite the
        // previous result.
        kv::AddMachine(r.r, ba.r, m);
        mpz_add(want.v, a.v, x.v);
        EXPECT_EQ(r.str(), want.str()) << "add " << ctx;
        kv::SubtractMachine(r.r, ba.r, m);
        mpz_sub(want.v, a.v, x.v);
        EXPECT_EQ(r.str(), want.str()) << "sub " << ctx;
        kv::SubtractFromMachine(r.r, m, ba.r);
        mpz_sub(want.v, x.v, a.v);
        EXPECT_EQ(r.str(), want.str()) << "subfrom " << ctx;
        kv::MultiplyMachine(r.r, ba.r, m);
        mpz_mul(want.v, a.v, x.v);
        EXPECT_EQ(r.str(), want.str()) << "mul " << ctx;
        // The expected value maps mpz_cmp to -1, 0 or 1. When cmp is not negative, the bool (cmp >
        // 0) supplies 1 or 0.
        EXPECT_EQ(kv::CompareMachine(ba.r, m), mpz_cmp(a.v, x.v) < 0 ? -1 : mpz_cmp(a.v, x.v) > 0)
            << "cmp " << ctx;

        // q is preset to 77, so a division by a zero machine operand can be seen to leave the
        // destination unchanged. Successful quotients truncate toward zero, as mpz_tdiv_q does.
        BI q("77");
        bool ok = kv::DivideMachine(q.r, ba.r, m);
        EXPECT_EQ(ok, mpz_sgn(x.v) != 0) << ctx;
        if (ok) mpz_tdiv_q(want.v, a.v, x.v); else mpz_set_ui(want.v, 77);  // failure leaves dest
        EXPECT_EQ(q.str(), want.str()) << "div " << ctx;
        // This divides the machine value by the BigInteger and fails only when the BigInteger is
        // zero. After a failure q is not checked.
        ok = kv::DivideIntoMachine(q.r, m, ba.r);
        EXPECT_EQ(ok, mpz_sgn(a.v) != 0) << ctx;
        if (ok) {
            mpz_tdiv_q(want.v, x.v, a.v);
            EXPECT_EQ(q.str(), want.str()) << "divinto " << ctx;
        }

        // The destination may be the BigInteger operand.
        kv::AddMachine(ba.r, ba.r, m);
        mpz_add(want.v, a.v, x.v);
        EXPECT_EQ(ba.str(), want.str()) << "aliased add " << ctx;
    }
    gmp_randclear(st);
}

// A double operand is truncated first: 2.9 acts as 2 (7 × 2 = 14), 0.5 acts as 0, and -2.9 acts as
// -2, so 2 compares greater.
TEST(MixedDouble, TruncationExamples) {
    BI seven("7"), two("2"), r;
    kv::MultiplyMachine(r.r, seven.r, 2.9);
    EXPECT_EQ(r.str(), "14");
    kv::SubtractMachine(r.r, seven.r, 0.5);
    EXPECT_EQ(r.str(), "7");
    EXPECT_EQ(kv::CompareMachine(two.r, 2.9), 0);
    EXPECT_EQ(kv::CompareMachine(two.r, -2.9), 1);
    // The double 1e30 is exactly 1000000000000000019884624838656, and adding 7 gives the expected
    // text.
    kv::AddMachine(r.r, seven.r, 1e30);  // beyond 64 bits: exact
    EXPECT_EQ(r.str(), "1000000000000000019884624838663");
    // NaN and negative infinity are expected to leave the result equal to the BigInteger operand,
    // as if they were zero.
    kv::AddMachine(r.r, seven.r, std::nan(""));
    EXPECT_EQ(r.str(), "7");
    kv::AddMachine(r.r, seven.r, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(r.str(), "7");
}

} // namespace
