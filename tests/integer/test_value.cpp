// kv::Integer: operators, value semantics and the stream operators.
#include <gtest/gtest.h>

#include <sstream>

#include "GmpOracle.h"
#include "integer/Integer.h"

using kv::Integer;
using kvtest::Mpz;

// Each size n gives a from gen.make(ma, n) and b from gen.make(mb, n / 2 + 1), so for 1, 3, 40,
// 700 the second size is 1, 2, 21, 351. Every result is compared as decimal text with GMP's result
// for the same operands.
TEST(IntegerValue, OperatorsAgainstGmp) {
    kvtest::Operands gen(31);
    Mpz ma, mb, want;
    for (size_t n : {1, 3, 40, 700}) {
        gen.make(ma, n);
        gen.make(mb, n / 2 + 1);
        Integer a(ma.str()), b(mb.str());
        mpz_add(want, ma, mb);
        EXPECT_EQ((a + b).str(), want.str());
        mpz_sub(want, ma, mb);
        EXPECT_EQ((a - b).str(), want.str());
        mpz_mul(want, ma, mb);
        EXPECT_EQ((a * b).str(), want.str());
        // mpz_tdiv_q truncates toward zero, so a / b is held to that rounding for both signs.
        mpz_tdiv_q(want, ma, mb);
        EXPECT_EQ((a / b).str(), want.str());
        mpz_mul(want, ma, ma);
        EXPECT_EQ(a.sqr().str(), want.str());
        mpz_pow_ui(want, mb, 5);
        EXPECT_EQ(b.pow(5).str(), want.str());
        EXPECT_EQ(b.pow(Integer(5)).str(), want.str());
        mpz_mul_2exp(want, ma, 77);
        EXPECT_EQ(a.shiftLeft(77).str(), want.str());
        EXPECT_EQ(a < b, mpz_cmp(ma, mb) < 0);
        EXPECT_EQ(a >= b, mpz_cmp(ma, mb) >= 0);
        // The compound operators are checked in inverse pairs on a copy: c must return to a after
        // += then -=, and after *= then /= (exact, since c holds a*b).
        Integer c = a;
        c += b;
        c -= b;
        EXPECT_EQ(c, a);
        c *= b;
        c /= b;
        EXPECT_EQ(c, a);
        // A default Integer is zero, so this is division by zero, which must leave c as it was.
        c /= Integer();
        EXPECT_EQ(c, a);  // by zero: unchanged
    }
}

TEST(IntegerValue, ConstructionAndSmallForms) {
    EXPECT_TRUE(Integer().isZero());
    EXPECT_EQ(Integer(-7).str(), "-7");
    // A double's fraction is dropped toward zero: -2.9 gives -2, not -3.
    EXPECT_EQ(Integer(-2.9).str(), "-2");
    EXPECT_EQ(Integer("12x").str(), "0");
    EXPECT_EQ((-Integer("5")).str(), "-5");
    EXPECT_TRUE(Integer(5) == 5);
    EXPECT_TRUE(Integer(-5) < 0);
    EXPECT_TRUE(3 <= Integer(3));
    EXPECT_EQ((Integer(18) % Integer(5)).str(), "-2");
    EXPECT_EQ((Integer(17) % -5.0).str(), "0");
    EXPECT_EQ((Integer(7) / Integer(0)).str(), "0");
    EXPECT_EQ(Integer(0).pow(0).str(), "1");
    Integer x("123456789012345678901234567890");
    Integer y(std::move(x));
    // A moved-from Integer is left zero; copy-assigning y back must then give x its own limb
    // storage, which the differing limb pointers show.
    EXPECT_TRUE(x.isZero());
    x = y;
    EXPECT_EQ(x, y);
    EXPECT_NE(x.record().limbs, y.record().limbs);
    x = 1e20;
    EXPECT_EQ(x.str(), "100000000000000000000");
    Integer parsed;
    EXPECT_FALSE(Integer::Parse(parsed, "--1"));
}

TEST(IntegerValue, Streams) {
    // The four tokens are -42, abc, 0 and 12.5: abc leaves b zero and prints one error line to
    // stdout, and 12.5 reads as 12.
    std::istringstream in("  -42 abc 0 12.5");
    Integer a, b, c, d;
    testing::internal::CaptureStdout();
    in >> a >> b >> c >> d;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(a.str(), "-42");
    EXPECT_TRUE(b.isZero());
    EXPECT_EQ(out, "conversion error!\n");
    EXPECT_EQ(d.str(), "12");
    std::ostringstream os;
    os << a << ' ' << Integer("4294967296");
    EXPECT_EQ(os.str(), "-42 4294967296");
}
