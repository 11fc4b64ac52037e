// Products, quotients, balanced residues, shifts and powers against GMP.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "GmpOracle.h"
#include "integer/BigInteger.h"
#include "integer/Limbs.h"
#include "integer/MulDiv.h"

using namespace kv;
using kvtest::Big;
using kvtest::Mpz;

namespace {

#ifdef KV_SANITIZE_BUILD
// Scales the random test twice over: it is the number of repetitions per size pair and the divisor
// of the an*bn limb budget, so a sanitizer build makes one pass over fewer pairs.
constexpr int kHeavy = 1;
#else
constexpr int kHeavy = 3;
#endif

// Parses the decimal text through GMP and converts it, returning b so a call can sit inside an
// expression.
Big& Set(Big& b, const char* dec) {
    Mpz m(dec);
    kvtest::FromMpz(b, m);
    return b;
}

// FormatDecimal hands back a buffer the caller owns; it is copied into a std::string before
// std::free releases it.
std::string Format(const BigInteger& x) {
    char* t = FormatDecimal(x);
    std::string s(t);
    std::free(t);
    return s;
}

// The balanced residue from GMP's non-negative remainder: values above M/2
// move down by M.
void Balanced(mpz_ptr out, mpz_srcptr a, mpz_srcptr m) {
    // Works with |m|, so the modulus sign never matters; mpz_fdiv_r gives 0..M-1 and only values
    // strictly above floor(M/2) move down. For 18 and 5 the remainder 3 exceeds 2 and becomes -2;
    // for 6 and 4 the remainder 2 equals half and stays 2.
    Mpz M, half;
    mpz_abs(M, m);
    mpz_fdiv_r(out, a, M);
    mpz_fdiv_q_2exp(half, M, 1);
    if (mpz_cmp(out, half) > 0) mpz_sub(out, out, M);
}

// Checks product, truncated quotient and remainder, and balanced residue of one
// operand pair, in fresh destinations and with the destination aliasing each
// operand.
void CheckAll(mpz_srcptr ma, mpz_srcptr mb) {
    Big a, b;
    kvtest::FromMpz(a, ma);
    kvtest::FromMpz(b, mb);
    Mpz want, wr;
    mpz_mul(want, ma, mb);
    // op(r, a, b) into a fresh record, over a, and over b.
    auto checkAliased = [&](void (*op)(BigInteger&, const BigInteger&, const BigInteger&), const Mpz& expected) {
        Big r, x, y;
        op(r, a, b);
        EXPECT_SAME(r, expected);
        // x and y are copies, so the aliased calls overwrite them and leave a and b intact for the
        // division and residue checks below.
        CopyInteger(x, a);
        op(x, x, b);
        EXPECT_SAME(x, expected);
        CopyInteger(y, b);
        op(y, a, y);
        EXPECT_SAME(y, expected);
    };
    checkAliased(Multiply, want);
    // A zero divisor stops after the product; division by zero is covered in SmallCasesAndZero.
    if (mpz_sgn(mb) == 0) return;
    // Truncated division: the quotient rounds toward zero and the remainder takes the dividend's
    // sign.
    mpz_tdiv_qr(want, wr, ma, mb);
    {
        Big q, r, x;
        ASSERT_TRUE(Divide(q, a, b));
        EXPECT_SAME(q, want);
        ASSERT_TRUE(DivRem(q, r, a, b));
        EXPECT_SAME(q, want);
        EXPECT_SAME(r, wr);
        CopyInteger(x, a);
        ASSERT_TRUE(Divide(x, x, b));
        EXPECT_SAME(x, want);
        Big qa, rb;  // quotient over the dividend, remainder over the divisor
        CopyInteger(qa, a);
        CopyInteger(rb, b);
        // One call in which the quotient overwrites the dividend and the remainder overwrites the
        // divisor.
        ASSERT_TRUE(DivRem(qa, rb, qa, rb));
        EXPECT_SAME(qa, want);
        EXPECT_SAME(rb, wr);
    }
    // want is reused for the balanced residue, computed from the original GMP operands.
    Balanced(want, ma, mb);
    checkAliased(Modulo, want);
}

} // namespace

TEST(MulDiv, RandomOperandsAgainstGmp) {
    kvtest::Operands gen(21);
    Mpz a, b;
    const size_t sizes[] = {1, 2, 3, 4, 5, 8, 13, 20, 32, 50, 77, 128, 200, 511, 1000, 2500, 10000};
    for (size_t an : sizes) {
        for (size_t bn : sizes) {
            // Skips pairs whose limb product exceeds the budget: 10000 by 1000 is 10^7 and always
            // skipped, while 2500 by 1000 (2.5 million) runs only when kHeavy is 1, since the
            // budget is 1,333,333 when kHeavy is 3.
            if (an * bn > 4000000 / kHeavy) continue;
            for (int rep = 0; rep < kHeavy; ++rep) {
                gen.make(a, an);
                gen.make(b, bn);
                CheckAll(a, b);
            }
        }
    }
}

// Shapes that exercise carries, the correction of the quotient digit and
// divisors with small top limbs.
TEST(MulDiv, SpecialPatternsAgainstGmp) {
    std::vector<std::pair<std::string, std::function<void(mpz_ptr, mpz_ptr, size_t)>>> patterns = {
        {"all-ones limbs", [](mpz_ptr a, mpz_ptr b, size_t n) {
             // a is 2^(64n) - 1 and b is 2^(32n) - 1: 2n and n limbs with every bit set, so every
             // partial product and subtraction carries.
             mpz_set_ui(a, 0); mpz_setbit(a, 64 * n); mpz_sub_ui(a, a, 1);
             mpz_set_ui(b, 0); mpz_setbit(b, 32 * n); mpz_sub_ui(b, b, 1);
         }},
        {"divisor top limb 1, dividend top limb >= 2^31", [](mpz_ptr a, mpz_ptr b, size_t n) {
             // b is 2^(32n) + 12345, n + 1 limbs whose top limb is 1.
             mpz_set_ui(b, 0); mpz_setbit(b, 32 * n); mpz_add_ui(b, b, 12345);
             mpz_set_ui(a, 0); mpz_setbit(a, 96 * n - 1); mpz_sub_ui(a, a, 77);
         }},
        {"powers of two plus and minus one", [](mpz_ptr a, mpz_ptr b, size_t n) {
             // a is 2^(96n+5) + 1 and b is 2^(32n+3) - 1, both with bits spilling just past a limb
             // boundary.
             mpz_set_ui(a, 0); mpz_setbit(a, 32 * 3 * n + 5); mpz_add_ui(a, a, 1);
             mpz_set_ui(b, 0); mpz_setbit(b, 32 * n + 3); mpz_sub_ui(b, b, 1);
         }},
        {"every quotient limb 2^32 - 1", [](mpz_ptr a, mpz_ptr b, size_t n) {
             // b * (2^(32n) - 1) + (b - 1): the largest dividend with that quotient.
             mpz_set_ui(b, 0); mpz_setbit(b, 32 * n + 31); mpz_add_ui(b, b, 3);
             Mpz q;
             mpz_setbit(q, 32 * n); mpz_sub_ui(q, q, 1);
             mpz_mul(a, b, q); mpz_add(a, a, b); mpz_sub_ui(a, a, 1);
         }},
        {"multiple of the divisor", [](mpz_ptr a, mpz_ptr b, size_t n) {
             mpz_set_ui(b, 0); mpz_setbit(b, 32 * n + 17); mpz_sub_ui(b, b, 5);
             // a is 1000003 * b^2, so the remainder is zero and the quotient is 1000003 * b.
             mpz_mul_ui(a, b, 1000003); mpz_mul(a, a, b);
         }},
    };
    for (const auto& [name, make] : patterns) {
        for (size_t n : {1, 2, 3, 4, 7, 16, 60, 300, 1200}) {
            SCOPED_TRACE(name + " n=" + std::to_string(n));
            Mpz a, b;
            make(a, b, n);
            CheckAll(a, b);
            // Runs the pattern with the dividend negated, then (after b is negated) with both
            // operands swapped and with both negative.
            mpz_neg(a, a);
            CheckAll(a, b);
            mpz_neg(b, b);
            // Every pattern makes |a| larger than |b|, so the swapped call has a zero quotient and
            // a remainder equal to its whole dividend.
            CheckAll(b, a);
            CheckAll(a, b);
        }
    }
    // 2^96 - 1 over 2^64 - 1: quotient 2^32, remainder 2^32 - 1.
    Big a, b, q, r;
    Set(a, "79228162514264337593543950335");
    Set(b, "18446744073709551615");
    ASSERT_TRUE(DivRem(q, r, a, b));
    EXPECT_EQ(Format(q), "4294967296");
    EXPECT_EQ(Format(r), "4294967295");
}

TEST(MulDiv, SmallCasesAndZero) {
    // Rows pin the signs of truncated division: -7 / 2 gives -3 remainder -1, and 7 / -2 gives -3
    // remainder 1; the last two rows sit at the 2^64 boundary.
    struct Case {
        const char *a, *b, *q, *r;
    } cases[] = {
        {"7", "2", "3", "1"},   {"-7", "2", "-3", "-1"}, {"7", "-2", "-3", "1"},
        {"-7", "-2", "3", "-1"}, {"0", "5", "0", "0"},   {"-18446744073709551616", "18446744073709551616", "-1", "0"},
        {"18446744073709551615", "18446744073709551616", "0", "18446744073709551615"},
    };
    for (const auto& c : cases) {
        Big a, b, q, r;
        Set(a, c.a);
        Set(b, c.b);
        ASSERT_TRUE(DivRem(q, r, a, b));
        EXPECT_EQ(Format(q), c.q) << c.a << " / " << c.b;
        EXPECT_EQ(Format(r), c.r) << c.a << " / " << c.b;
    }
    // zero is left default-constructed; q and r hold 1 and 2 so any write to them by a failing
    // call would show.
    Big a, zero, q, r;
    Set(a, "12345");
    Set(q, "1");
    Set(r, "2");
    // Division by zero returns false, and q and r keep 1 and 2 after both calls and after Modulo
    // by zero.
    EXPECT_FALSE(Divide(q, a, zero));
    EXPECT_FALSE(DivRem(q, r, a, zero));
    Modulo(q, a, zero);
    EXPECT_EQ(Format(q), "1");
    EXPECT_EQ(Format(r), "2");
    Multiply(q, a, zero);
    // A product with zero ends with size 0.
    EXPECT_EQ(q.r.size, 0);
}

// The modulus sign is ignored (17 mod -5 is 2), a tie at exactly M/2 stays positive (-6 mod 4 is
// 2), and anything modulo 1 is 0.
TEST(Modulo, BalancedResidueTable) {
    struct Case {
        const char* a;
        const char* m;
        const char* want;
    } cases[] = {
        {"17", "5", "2"},  {"18", "5", "-2"}, {"-17", "5", "-2"}, {"-15", "5", "0"},
        {"6", "4", "2"},   {"7", "4", "-1"},  {"-4", "2", "0"},   {"-3", "2", "1"},
        {"17", "-5", "2"}, {"-6", "4", "2"},  {"0", "7", "0"},    {"3", "7", "3"},
        {"4", "7", "-3"},  {"-3", "1", "0"},
    };
    for (const auto& c : cases) {
        Big a, m, r;
        Set(a, c.a);
        Set(m, c.m);
        Modulo(r, a, m);
        EXPECT_EQ(Format(r), c.want) << c.a << " mod " << c.m;
    }
    // Unlike the integer form, a negative, below-one or zero double modulus yields 0, and a
    // fractional modulus acts as its integer part: 5.9 gives the same 2 as 5.
    struct DCase {
        const char* a;
        double x;
        const char* want;
    } dcases[] = {
        {"17", 5.0, "2"}, {"17", -5.0, "0"}, {"17", 5.9, "2"}, {"17", 0.5, "0"},
        {"-18", 5.0, "2"}, {"123456789012345678901234567890", 1e20, "12345678901234567890"},
        {"5", 0.0, "0"},
    };
    for (const auto& c : dcases) {
        Big a, r;
        Set(a, c.a);
        // r starts at 99 so a result of 0 proves the destination was written.
        SetFromInt32(r, 99);
        ModuloByDouble(r, a, c.x);
        EXPECT_EQ(Format(r), c.want) << c.a << " mod " << c.x;
    }
    // Random moduli up to 2^53 through the Double form, against GMP.
    kvtest::Operands gen(22);
    Mpz ma, mm, want;
    for (int it = 0; it < 300; ++it) {
        gen.make(ma, 1 + it % 9);
        // The shift varies the modulus size from large to tiny; mpz_set_d truncates the double and
        // both sides receive the same x, so the comparison holds however the added 0.75 rounds.
        const double x = static_cast<double>(gen.rng() >> (11 + it % 50)) + 0.75;
        mpz_set_d(mm, x);
        // A draw whose truncated modulus is 0 is skipped, since the balanced residue needs a
        // non-zero modulus.
        if (mpz_sgn(mm.v) == 0) continue;
        Balanced(want, ma, mm);
        Big a, r;
        kvtest::FromMpz(a, ma);
        ModuloByDouble(r, a, x);
        EXPECT_SAME(r, want) << "modulus " << x;
    }
}

TEST(Shifts, AgainstGmpAndTable) {
    kvtest::Operands gen(23);
    Mpz ma, want;
    for (size_t n : {1, 2, 3, 10, 100, 1000}) {
        for (int32_t k : {0, 1, 5, 31, 32, 33, 64, 95, 1000, -1, -33}) {
            gen.make(ma, n);
            // Both shifts use the magnitude of the count, so k = -33 shifts by 33 just as k = 33
            // does.
            const unsigned long bits = static_cast<unsigned long>(k < 0 ? -k : k);
            Big a, r;
            kvtest::FromMpz(a, ma);
            mpz_mul_2exp(want, ma, bits);
            ShiftLeft(r, a, k);
            EXPECT_SAME(r, want);
            // The right shift acts on the magnitude, so negative values round toward zero rather
            // than down.
            mpz_tdiv_q_2exp(want, ma, bits);  // magnitude shifted: toward zero
            ShiftRight(r, a, k);
            EXPECT_SAME(r, want);
            ShiftRight(a, a, k);
            EXPECT_SAME(a, want);
            // a was overwritten by the in-place right shift, so it is reloaded before the in-place
            // left shift.
            kvtest::FromMpz(a, ma);
            ShiftLeft(a, a, k);
            mpz_mul_2exp(want, ma, bits);
            EXPECT_SAME(a, want);
        }
    }
    Big a, r;
    Set(a, "-5");
    // -5 shifted right by 1 gives -2, not the floor -3.
    ShiftRight(r, a, 1);
    EXPECT_EQ(Format(r), "-2");
    Set(a, "3");
    ShiftLeft(r, a, -2);
    EXPECT_EQ(Format(r), "12");
    Set(a, "-340282366920938463463374607431768211455");
    // -(2^128 - 1) shifted by 128 is zero with size 0, not -1.
    ShiftRight(r, a, 128);
    EXPECT_EQ(r.r.size, 0);
    // Even the count INT32_MIN, whose magnitude has no int32 value, yields zero.
    ShiftRight(r, a, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(r.r.size, 0);
}

TEST(Shifts, NormalizeLeftSetsTheTopBit) {
    const char* cases[] = {"1", "-3", "2147483648", "4294967295", "4294967296", "-123456789012345678901234567890"};
    for (const char* c : cases) {
        Big a, r;
        Set(a, c);
        // The returned count is the left shift that puts bit 31 of the top limb at 1: 31 for "1",
        // 0 for 2147483648 and 4294967295, which already have it.
        const int count = NormalizeLeft(r, a);
        // The size's sign carries the value's sign and its magnitude the limb count.
        const int n = r.r.size < 0 ? -r.r.size : r.r.size;
        EXPECT_EQ(r.r.limbs[n - 1] >> 31, 1u) << c;
        Mpz ma, want;
        kvtest::ToMpz(ma, a);
        mpz_mul_2exp(want, ma, static_cast<unsigned long>(count));
        EXPECT_SAME(r, want);
        EXPECT_LT(count, 32);
    }
    Big zero, r;
    // Zero has no top bit to set, so the count is 0 and the result stays empty.
    EXPECT_EQ(NormalizeLeft(r, zero), 0);
    EXPECT_EQ(r.r.size, 0);
}

// The double-precision digit estimate is never below the true digit
// floor((r2:r1:r0) / (d1:d0)) for a normalized divisor and r2:r1 < d1:d0
// (the state long division is in), and is at most two above it.
TEST(EstimateQuotientDigit, NeverBelowTheTrueDigit) {
    std::mt19937_64 rng(24);
    Mpz num, den, q;
    // Assembles r2:r1:r0 and d1:d0 from 32-bit limbs and takes the exact floor quotient with GMP.
    auto check = [&](Limb r2, Limb r1, Limb r0, Limb d1, Limb d0) {
        mpz_set_ui(num, r2);
        mpz_mul_2exp(num, num, 32);
        mpz_add_ui(num, num, r1);
        mpz_mul_2exp(num, num, 32);
        mpz_add_ui(num, num, r0);
        mpz_set_ui(den, d1);
        mpz_mul_2exp(den, den, 32);
        mpz_add_ui(den, den, d0);
        mpz_fdiv_q(q, num, den);
        // The true digit is capped at the largest one-limb value before comparing.
        const unsigned long truth = mpz_cmp_ui(q.v, 0xFFFFFFFFul) > 0 ? 0xFFFFFFFFul : mpz_get_ui(q);
        const Limb est = EstimateQuotientDigit(r2, r1, r0, d1, d0);
        EXPECT_GE(est, truth) << r2 << ' ' << r1 << ' ' << r0 << " / " << d1 << ' ' << d0;
        EXPECT_LE(est, truth + 2);
    };
    for (int it = 0; it < 200000; ++it) {
        // Setting the top bit of d1 normalizes the divisor, and r2 % d1 keeps r2 below d1, so
        // r2:r1 < d1:d0 as the estimate requires.
        const Limb d1 = static_cast<Limb>(rng()) | 0x80000000u;
        const Limb d0 = static_cast<Limb>(rng());
        const Limb r2 = static_cast<Limb>(rng()) % d1;
        check(r2, static_cast<Limb>(rng()), static_cast<Limb>(rng()), d1, d0);
    }
    // Boundaries: remainders just below the divisor, exact multiples.
    check(0x80000000u, 0, 0, 0x80000000u, 1);
    check(0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    check(0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0);
    check(0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x80000000u, 0);
    // A zero partial remainder must give digit 0 (and at most 2).
    check(0, 0, 0, 0x80000000u, 0);
}

TEST(Power, TableAndFailures) {
    struct Case {
        const char* base;
        int32_t n;
        bool ok;
        const char* want;
    } cases[] = {
        {"2", 100, true, "1267650600228229401496703205376"},
        {"-1", -1, true, "0"}, {"1", -7, true, "1"}, {"5", 0, true, "1"},
        {"0", 0, false, "1"},  {"0", -3, false, "0"}, {"0", 5, true, "0"},
        {"-3", 3, true, "-27"}, {"-3", 4, true, "81"}, {"7", 1, true, "7"},
        {"2", -1, true, "0"},  {"-1", 1000001, true, "-1"}, {"0", 1, true, "0"},
    };
    for (const auto& c : cases) {
        Big b, r;
        Set(b, c.base);
        // r starts at 42 so every row proves a write; a zero base with exponent 0 or negative
        // reports failure yet still leaves 1 or 0 in r, and 2^-1 yields 0.
        SetFromInt32(r, 42);
        EXPECT_EQ(Power(r, b, c.n), c.ok) << c.base << "^" << c.n;
        EXPECT_EQ(Format(r), c.want) << c.base << "^" << c.n;
    }
    Big b, e, r;
    Set(b, "3");
    Set(e, "4294967296");
    SetFromInt32(r, 9);
    // An exponent of 2^32 fails and r keeps its 9.
    EXPECT_FALSE(PowerBigExponent(r, b, e));
    EXPECT_EQ(Format(r), "9");
    Set(e, "-2147483649");
    EXPECT_FALSE(PowerBigExponent(r, b, e));
    // -2^31 is accepted while -2^31 - 1 is not, and 3 to that power comes out as zero.
    Set(e, "-2147483648");
    EXPECT_TRUE(PowerBigExponent(r, b, e));
    EXPECT_EQ(r.r.size, 0);
    Set(e, "5");
    // The base may also be the destination.
    EXPECT_TRUE(PowerBigExponent(b, b, e));
    EXPECT_EQ(Format(b), "243");
}

TEST(Power, RandomAgainstGmp) {
    kvtest::Operands gen(25);
    Mpz mb, want;
    for (size_t n : {1, 2, 3, 17}) {
        for (int32_t e : {2, 3, 7, 16, 31, 100, 257}) {
            gen.make(mb, n);
            mpz_pow_ui(want, mb, static_cast<unsigned long>(e));
            Big b, r;
            kvtest::FromMpz(b, mb);
            ASSERT_TRUE(Power(r, b, e));
            EXPECT_SAME(r, want);
            // Repeats the power in place over the base record.
            ASSERT_TRUE(Power(b, b, e));
            EXPECT_SAME(b, want);
        }
    }
}

TEST(Words, BitLengths) {
    EXPECT_EQ(WordBitLength(0), 0);
    EXPECT_EQ(WordBitLength(1), 1);
    EXPECT_EQ(WordBitLength(0x80000000u), 32);
    EXPECT_EQ(WordBitLength(255), 8);
    EXPECT_EQ(IntBitLength(0), 0);
    // IntBitLength measures the magnitude: -1 has one bit and -256 the 9 bits of 256.
    EXPECT_EQ(IntBitLength(-1), 1);
    EXPECT_EQ(IntBitLength(-256), 9);
    EXPECT_EQ(IntBitLength(INT32_MAX), 31);
    EXPECT_EQ(IntBitLength(INT32_MIN), 0);
}

// The 32-bit schoolbook kernels, which the fast methods are checked against,
// agree with GMP on their own.
TEST(SchoolbookKernels, AgainstGmp) {
    kvtest::Operands gen(26);
    Mpz ma, mb, want, wr;
    for (size_t an : {1, 2, 3, 7, 40, 129}) {
        for (size_t bn : {1, 2, 5, 40}) {
            if (bn > an) continue;
            gen.make(ma, an, false);
            gen.make(mb, bn, false);
            // Setting a bit in the top limb fixes the limb count at an, with a varying top bit:
            // for an = 7 it sets bit 221, bit 29 of limb 6.
            mpz_setbit(ma, 32 * an - 1 - an % 5);  // full length, various top bits
            mpz_setbit(mb, 32 * bn - 1 - bn % 7);
            Big a, b;
            kvtest::FromMpz(a, ma);
            kvtest::FromMpz(b, mb);
            // Buffers sized for the kernels: an + bn product limbs, an - bn + 1 quotient limbs and
            // bn remainder limbs.
            std::vector<Limb> r(an + bn), q(an - bn + 1), rem(bn);
            limbs::mul_basecase(r.data(), a.r.limbs, an, b.r.limbs, bn);
            mpz_mul(want, ma, mb);
            Mpz got;
            // Reads the limbs back least significant first, in native byte order with no nail
            // bits.
            mpz_import(got, r.size(), -1, sizeof(Limb), 0, 0, r.data());
            EXPECT_EQ(mpz_cmp(got, want), 0) << an << "x" << bn;
            // The square needs 2 * an limbs, all zeroed before the kernel writes them.
            r.assign(2 * an, 0);
            limbs::sqr_basecase(r.data(), a.r.limbs, an);
            mpz_mul(want, ma, ma);
            mpz_import(got, r.size(), -1, sizeof(Limb), 0, 0, r.data());
            EXPECT_EQ(mpz_cmp(got, want), 0) << an << " squared";
            // divrem_basecase is exercised only with divisors of two limbs or more.
            if (bn < 2) continue;
            limbs::divrem_basecase(q.data(), rem.data(), a.r.limbs, an, b.r.limbs, bn);
            mpz_tdiv_qr(want, wr, ma, mb);
            mpz_import(got, q.size(), -1, sizeof(Limb), 0, 0, q.data());
            EXPECT_EQ(mpz_cmp(got, want), 0) << an << "/" << bn;
            mpz_import(got, rem.size(), -1, sizeof(Limb), 0, 0, rem.data());
            EXPECT_EQ(mpz_cmp(got, wr), 0) << an << "%" << bn;
        }
    }
}

// A caller that leaves zero limbs on top of an operand still gets exact
// results: the division kernels need a non-zero top limb and must not see one.
TEST(MulDiv, TopZeroLimbsInOperands) {
    // Grows the record with realloc, writes zero limbs above the top, and widens size and capacity
    // to include them while keeping the sign.
    auto padded = [](Big& b, const char* dec, int extra) {
        Set(b, dec);
        const int n = b.r.size < 0 ? -b.r.size : b.r.size;
        b.r.limbs = static_cast<Limb*>(std::realloc(b.r.limbs, (n + extra) * sizeof(Limb)));
        for (int i = 0; i < extra; ++i) b.r.limbs[n + i] = 0;
        b.r.capacity = n + extra;
        b.r.size = b.r.size < 0 ? -(n + extra) : n + extra;
    };
    Big a, b, small, q, r;
    padded(a, "-123456789012345678901234567890123", 2);
    padded(b, "98765432109876543210", 3);
    padded(small, "-7", 2);
    ASSERT_TRUE(DivRem(q, r, a, b));
    EXPECT_EQ(Format(q), "-1249999988609");
    EXPECT_EQ(Format(r), "-37037052338271595233");
    ASSERT_TRUE(Divide(q, a, small));
    EXPECT_EQ(Format(q), "17636684144620811271604938270017");
    Modulo(r, a, b);
    EXPECT_EQ(Format(r), "-37037052338271595233");
    Multiply(q, a, small);
    EXPECT_EQ(Format(q), "864197523086419752308641975230861");
    // After dividing, reducing and multiplying with the padded records, a still reads as its
    // original value.
    EXPECT_EQ(Format(a), "-123456789012345678901234567890123");
}
