/*
 * Tests the bitwise operations on BigInteger records: two's complement forms, and, or and xor with
 * records and with 32-bit integers, reading, counting and comparing bits, and setting, clearing
 * and flipping single bits. Fixed cases give decimal answers. Random cases check against GMP, with
 * form() first turning each negative operand into its two's complement over the longer operand's
 * limb count, so GMP's operations on non-negative values give the expected result. Every result
 * must also be a normalized record: dec and kvtest::Same both check this.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "NtSupport.h"
#include "integer/Bits.h"

using namespace kv;
using kvtest::Int;
using kvtest::Mpz;

namespace {

// The two's complement rule, written with GMP: a negative operand becomes
// 2^(32m) - |x| over m limbs. (GMP's own and/or/xor use an infinite two's
// complement and give negative results, which is not the rule here.)
void form(mpz_ptr out, mpz_srcptr x, unsigned long m) {
    // Operands that are zero or positive are already in their form.
    if (mpz_sgn(x) >= 0) {
        mpz_set(out, x);
        return;
    }
    mpz_set_ui(out, 0);
    // Example: x = -5 and m = 1 give 2^32 + (-5) = 4294967291.
    mpz_setbit(out, 32 * m);
    mpz_add(out, out, x);
}

// Counts the 32-bit limbs of |x|, and zero limbs for zero. For example, 2^32 has 33 bits, so it
// takes (33 + 31) / 32 = 2 limbs.
unsigned long limbsOf(mpz_srcptr x) { return mpz_sgn(x) ? (mpz_sizeinbase(x, 2) + 31) / 32 : 0; }

Int big(const char* s) { return Int(s); }

// Adds " (not normalized)" to the decimal text of a record that isn't normalized, so such a result
// fails the string comparison even when its value is right.
std::string dec(const BigInteger& x) { return kvtest::Show(x); }

} // namespace

// The sign of x is ignored: 5 and -5 give the same answer. A block count below the operand's
// length is raised to that length, so 0 or -7 blocks act like the operand's own count. For
// example, 2^64 - 1 with one block gives 2^64 - (2^64 - 1) = 1.
TEST(Bits, TwosComplement) {
    struct Case { const char* x; int blocks; const char* want; } cases[] = {
        {"5", 1, "4294967291"},
        {"-5", 1, "4294967291"},
        {"5", 2, "18446744073709551611"},
        {"0", 3, "0"},
        {"18446744073709551615", 1, "1"},           // numBlocks raised to the length
        {"-4294967296", 0, "18446744069414584320"},  // 2^64 - 2^32
        {"4294967295", 1, "1"},
        {"1", -7, "4294967295"},
    };
    for (const auto& c : cases) {
        Int r;
        TwosComplement(r, big(c.x), c.blocks);
        EXPECT_EQ(dec(r), c.want) << c.x << " " << c.blocks;
    }
    Int own;
    TwosComplementOwn(own, big("-18446744073709551617"));  // three limbs: 2^96 - (2^64 + 1)
    EXPECT_EQ(dec(own), "79228162495817593519834398719");
}

// A negative operand takes its form over the longer operand's limb count, so no result is
// negative. For example, -1 and -1 both become 2^32 - 1.
TEST(Bits, LogicalExamples) {
    struct Case { const char* a; const char* b; const char* andW; const char* orW; const char* xorW; } cases[] = {
        {"-1", "-1", "4294967295", "4294967295", "0"},
        {"12", "10", "8", "14", "6"},
        {"12", "3", "0", "15", "15"},
        {"12", "12", "12", "12", "0"},
        {"0", "-5", "0", "4294967291", "4294967291"},
        {"-5", "0", "0", "4294967291", "4294967291"},
        {"0", "0", "0", "0", "0"},
        // -1 takes the two-limb form 2^64 - 1 next to a two-limb operand.
        {"1099511627783", "-1", "1099511627783", "18446744073709551615", "18446742974197923832"},
    };
    for (const auto& c : cases) {
        Int r;
        BitAnd(r, big(c.a), big(c.b));
        EXPECT_EQ(dec(r), c.andW) << c.a << " and " << c.b;
        BitOr(r, big(c.a), big(c.b));
        EXPECT_EQ(dec(r), c.orW) << c.a << " or " << c.b;
        BitXor(r, big(c.a), big(c.b));
        EXPECT_EQ(dec(r), c.xorW) << c.a << " xor " << c.b;
    }
}

// The 32-bit operand is extended to the record's length. So -1 anded with the two-limb x gives x,
// and 0 xor -2^31 gives 2^31 = 2147483648.
TEST(Bits, WithMachineInteger) {
    const Int x = big("1099511627783");  // 2^40 + 7
    Int r;
    BitAndInt(r, x, -1);
    EXPECT_EQ(dec(r), "1099511627783");
    BitAndInt(r, x, 255);
    EXPECT_EQ(dec(r), "7");
    BitAndInt(r, big("-5"), 255);  // the own form of -5 is 2^32 - 5
    EXPECT_EQ(dec(r), "251");
    BitOrInt(r, big("0"), 0);
    EXPECT_EQ(dec(r), "0");
    BitOrInt(r, big("-5"), 0);
    EXPECT_EQ(dec(r), "4294967291");
    BitOrInt(r, big("0"), 9);
    EXPECT_EQ(dec(r), "9");
    BitOrInt(r, x, 8);
    EXPECT_EQ(dec(r), "1099511627791");
    BitXorInt(r, x, 7);
    EXPECT_EQ(dec(r), "1099511627776");
    BitXorInt(r, big("7"), 7);
    EXPECT_EQ(dec(r), "0");
    BitXorInt(r, big("0"), -2147483647 - 1);
    EXPECT_EQ(dec(r), "2147483648");
    BitOrInt(r, x, -2);  // -2 over two limbs: 2^64 - 2
    EXPECT_EQ(dec(r), "18446744073709551615");
}

// Random operands of many sizes and both signs against the rule above; the
// destination is also the first operand every other time.
TEST(Bits, LogicalAgainstRule) {
    // A fixed seed makes any failure repeat on the next run.
    kvtest::Draw rnd(2024);
    Mpz a, b, fa, fb, want;
    for (int iter = 0; iter < 3000; ++iter) {
        // Each operand has 0 to 8 limbs, so zero operands and operands of different lengths are
        // both covered.
        rnd.value(a, rnd.below(9));
        rnd.value(b, rnd.below(9));
        const unsigned long m = std::max(limbsOf(a), limbsOf(b));
        form(fa, a, m);
        form(fb, b, m);
        for (int op = 0; op < 3; ++op) {
            Int x(a.v), y(b.v), out;
            // On odd iterations the result is written into x, so the operation must work when its
            // output is also its first input.
            BigInteger& dest = (iter % 2) ? x.r : out.r;
            if (op == 0) { BitAnd(dest, x, y); mpz_and(want, fa, fb); }
            if (op == 1) { BitOr(dest, x, y); mpz_ior(want, fa, fb); }
            if (op == 2) { BitXor(dest, x, y); mpz_xor(want, fa, fb); }
            ASSERT_TRUE(kvtest::Same(dest, want)) << "op " << op << " a=" << a.str() << " b=" << b.str();
            ASSERT_TRUE(dest.size == 0 || dest.limbs[dest.size - 1] != 0);
        }
        // The 32-bit forms agree with the record forms.
        const auto v = static_cast<std::int32_t>(rnd.below(1ul << 32) - (1ul << 31));
        Int x(a.v), vi(v), r1, r2;
        BitAndInt(r1, x, v); BitAnd(r2, x, vi);
        ASSERT_EQ(CompareSigned(r1, r2), 0);
        BitOrInt(r1, x, v); BitOr(r2, x, vi);
        ASSERT_EQ(CompareSigned(r1, r2), 0);
        BitXorInt(r1, x, v); BitXor(r2, x, vi);
        ASSERT_EQ(CompareSigned(r1, r2), 0);
    }
}

// NumBits and CountOnes read the magnitude, and zero counts as one bit. CompareBits counts the
// positions in [low, high] where both magnitudes agree. For 5 = 101 and 4 = 100 over bits 0 to 2,
// bits 1 and 2 agree, which gives 2. An empty or negative range gives 0. For 0 against 2^32 - 1
// over bits 16 to 47, only bits 32 to 47 agree, which gives 16.
TEST(Bits, ReadingAndCounting) {
    EXPECT_EQ(NumBits(big("0")), 1);
    EXPECT_EQ(NumBits(big("255")), 8);
    EXPECT_EQ(NumBits(big("-256")), 9);
    EXPECT_EQ(NumBits(big("4294967296")), 33);
    EXPECT_EQ(GetBit(big("-5"), 0), 1);
    EXPECT_EQ(GetBit(big("-5"), 1), 0);
    EXPECT_EQ(GetBit(big("5"), 3), 0);
    EXPECT_EQ(GetBit(big("5"), -1), 0);
    EXPECT_EQ(GetBit(big("0"), 0), 0);
    EXPECT_EQ(GetBit(big("4294967296"), 32), 1);
    EXPECT_EQ(GetBit(big("4294967296"), 1000), 0);
    EXPECT_EQ(CountOnes(big("-7")), 3);
    EXPECT_EQ(CountOnes(big("0")), 0);
    EXPECT_EQ(CountOnes(big("-340282366920938463463374607431768211455")), 128);
    EXPECT_EQ(CompareBits(big("5"), big("4"), 0, 2), 2);
    EXPECT_EQ(CompareBits(big("5"), big("4"), -1, 2), 0);
    EXPECT_EQ(CompareBits(big("5"), big("4"), 3, 2), 0);
    EXPECT_EQ(CompareBits(big("-5"), big("5"), 0, 99), 100);  // magnitudes, zeros above
    EXPECT_EQ(CompareBits(big("0"), big("4294967295"), 16, 47), 16);
    EXPECT_EQ(CompareBits(big("1"), big("0"), 0, 2147483646), 2147483646);

    kvtest::Draw rnd(77);
    Mpz a, b;
    for (int iter = 0; iter < 300; ++iter) {
        rnd.value(a, 1 + rnd.below(6));
        rnd.value(b, rnd.below(6));
        Int x(a.v), y(b.v);
        ASSERT_EQ(NumBits(x), static_cast<std::int32_t>(mpz_sizeinbase(a, 2)));
        Mpz ma, mb;
        mpz_abs(ma, a);
        mpz_abs(mb, b);
        ASSERT_EQ(CountOnes(x), static_cast<std::int32_t>(mpz_popcount(ma)));
        // high may be below low. Then both loops run no steps, and CompareBits must return 0.
        const int low = static_cast<int>(rnd.below(200)), high = static_cast<int>(rnd.below(220));
        int agreeGmp = 0;
        for (int i = low; i <= high; ++i) agreeGmp += mpz_tstbit(ma, i) == mpz_tstbit(mb, i);
        for (int i = low; i <= high; ++i) ASSERT_EQ(GetBit(x, i), mpz_tstbit(ma, i));
        ASSERT_EQ(CompareBits(x, y, low, high), agreeGmp);
    }
}

// A negative index leaves x as it is. For -13 at bit 0, the form 4294967283 already has bit 0 set:
// SetBit keeps the form, and ClearBit and FlipBit both give 4294967282.
TEST(Bits, SingleBitChanges) {
    struct Case { const char* x; int i; const char* set; const char* clear; const char* flip; } cases[] = {
        {"0", 5, "32", "0", "32"},
        {"1", 0, "1", "0", "0"},
        {"1", 64, "18446744073709551617", "1", "18446744073709551617"},
        {"8", 3, "8", "0", "0"},
        {"0", 3, "8", "0", "8"},
        {"13", 2, "13", "9", "9"},
        {"13", 1, "15", "13", "15"},
        {"13", 10, "1037", "13", "1037"},
        {"13", -1, "13", "13", "13"},
        {"-13", -1, "-13", "-13", "-13"},
        // Negative: the forms are 2^32 - 13 = ...11110011; bit 2 is clear in
        // the form, so ClearBit returns x itself.
        {"-13", 2, "4294967287", "-13", "4294967287"},
        {"-13", 0, "4294967283", "4294967282", "4294967282"},
        // Beyond the bit length the form grows to the mask's length.
        {"-1", 40, "18446744073709551615", "-1", "18446742974197923839"},
    };
    for (const auto& c : cases) {
        Int r;
        SetBit(r, big(c.x), c.i);
        EXPECT_EQ(dec(r), c.set) << "set " << c.x << " " << c.i;
        ClearBit(r, big(c.x), c.i);
        EXPECT_EQ(dec(r), c.clear) << "clear " << c.x << " " << c.i;
        FlipBit(r, big(c.x), c.i);
        EXPECT_EQ(dec(r), c.flip) << "flip " << c.x << " " << c.i;
    }
    // In place.
    Int x = big("13");
    // Here the destination is also the source.
    ClearBit(x, x, 0);
    EXPECT_EQ(dec(x), "12");
    FlipBit(x, x, 100);
    // 12 with bit 100 flipped is 2^100 + 12, which has 101 bits.
    EXPECT_EQ(NumBits(x), 101);
}
