// Fraction core against Python's fractions, and the rules the oracle cannot
// see: storage form, aliasing, the all-zero record.
#include <gtest/gtest.h>

#include <cmath>

#include "Oracle.h"
#include "rational/Fraction.h"

using kv::Fraction;

namespace {

// Each oracle row has nine fields: a, b, sum, difference, product, quotient ("-" when undefined),
// the comparison, an exponent, and the power ("-" when FractionPower must fail).
TEST(Fraction, AgreesWithPythonFractions) {
    for (const auto& c : kvtest::oracleCases("fraction", 1216, 400)) {
        ASSERT_EQ(c.size(), 9u);
        Fraction a, b;
        ASSERT_TRUE(Fraction::Parse(a, c[0].c_str())) << c[0];
        ASSERT_TRUE(Fraction::Parse(b, c[1].c_str())) << c[1];
        SCOPED_TRACE(c[0] + "  " + c[1]);
        EXPECT_EQ((a + b).str(), c[2]);
        EXPECT_EQ((a - b).str(), c[3]);
        EXPECT_EQ((a * b).str(), c[4]);
        if (c[5] != "-") {
            EXPECT_EQ((a / b).str(), c[5]);
        }
        EXPECT_EQ(compare(a, b), std::stoi(c[6]));
        // A zero-initialized record receives the power. It is released whether or not the call
        // succeeded.
        kv::BigFraction p{};
        const bool ok = kv::FractionPower(p, a.record(), std::stoi(c[7]));
        EXPECT_EQ(ok, c[8] != "-");
        if (ok) {
            EXPECT_EQ(Fraction(p).str(), c[8]);
        }
        kv::ReleaseFraction(p);
        // In place: the destination is an operand.
        Fraction s = a;
        s += b;
        EXPECT_EQ(s.str(), c[2]);
        Fraction q = b;
        // Computes a / b into q while q also holds the divisor b, so the operation must read its
        // operands before writing the destination.
        kv::FractionDiv(q.record(), a.record(), q.record());
        if (c[5] != "-") {
            EXPECT_EQ(q.str(), c[5]);
        }
    }
}

TEST(Fraction, TextTable) {
    struct Case { const char* in; bool ok; const char* out; };
    const Case cases[] = {
        {"6/8", true, "3/4"},    {"-6/8", true, "-3/4"}, {"6/-8", true, "-3/4"}, {"5", true, "5"},
        {"0/7", true, "0"},      {" 3 / 4 ", true, "3/4"}, {"-0/-3", true, "0"},   {"+3/-6", true, "-1/2"},
        {"1/0", false, "0"},     {"/3", false, "0"},     {"3/", false, "0"},     {"a/b", false, "0"},
        {"", false, "0"},        {"1/2/3", false, "0"},
    };
    for (const Case& c : cases) {
        // Starting from 7 shows that a failed parse resets the value to 0/1 rather than keeping
        // the old one. The expected texts show reduction, the sign moved to the numerator, and
        // spaces allowed around the slash.
        Fraction f(7);
        EXPECT_EQ(Fraction::Parse(f, c.in), c.ok) << c.in;
        EXPECT_EQ(f.str(), c.out) << c.in;
        if (!c.ok) {
            EXPECT_EQ(f.den(), kv::Integer(1)) << c.in;
        }
    }
}

TEST(Fraction, StorageFormAndTheAllZeroRecord) {
    // A pair stored unreduced prints as stored; the next operation reduces it.
    kv::BigFraction pair{};
    // The pair 2 / -4 is stored as -2/4: the sign moves to the numerator, but the pair is not
    // reduced.
    ASSERT_TRUE(kv::FractionSetPair(pair, kv::Integer(2).record(), kv::Integer(-4).record()));
    char* t = kv::FractionToText(pair);
    EXPECT_STREQ(t, "-2/4");
    std::free(t);
    // A zero denominator makes FractionSetPair return false and leaves the pair as it was, as the
    // sum below shows with -2/4 + 0 = -1/2.
    EXPECT_FALSE(kv::FractionSetPair(pair, kv::Integer(1).record(), kv::Integer(0).record()));
    EXPECT_EQ((Fraction(pair) + Fraction(0)).str(), "-1/2");
    EXPECT_EQ(compare(Fraction(pair), Fraction(0)), -1);
    kv::ReleaseFraction(pair);

    // The all-zero record is 0/1 to every operation and copies as 0/1.
    kv::BigFraction zero{};
    const Fraction three(3);
    EXPECT_EQ(Fraction(zero).den(), kv::Integer(1));
    kv::BigFraction r{};
    kv::FractionAdd(r, zero, three.record());
    EXPECT_EQ(Fraction(r).str(), "3");
    kv::FractionMul(r, Fraction("1/2").record(), zero);
    EXPECT_EQ(Fraction(r).str(), "0");
    EXPECT_EQ(kv::FractionCompare(zero, three.record()), -1);
    kv::ReleaseFraction(r);
}

TEST(Fraction, PowersAndDoubles) {
    EXPECT_EQ(Fraction("-2/3").pow(-3).str(), "-27/8");
    // A base of -1 succeeds at both extreme exponents by parity: INT32_MIN is even and gives 1,
    // INT32_MAX is odd and gives -1. Base 2 fails at INT32_MIN, and 0^0 fails.
    EXPECT_EQ(Fraction("-1").pow(INT32_MIN).str(), "1");
    EXPECT_EQ(Fraction("-1").pow(INT32_MAX).str(), "-1");
    kv::BigFraction r{};
    EXPECT_FALSE(kv::FractionPower(r, Fraction(2).record(), INT32_MIN));
    EXPECT_FALSE(kv::FractionPower(r, Fraction(0).record(), 0));
    kv::ReleaseFraction(r);
    // Truncation toward zero; exact beyond 2^63; NaN is 0.
    EXPECT_EQ(Fraction(-2.9).str(), "-2");
    EXPECT_EQ(Fraction(1e20).str(), "100000000000000000000");
    EXPECT_EQ(Fraction(std::nan("")).str(), "0");
}

} // namespace
