/*
 * Checks the integer library's number-theory routines against GMP or against fixed expected
 * values: GCD, extended GCD, modular inverse, modular power with a shifted exponent, integer
 * square and nth roots, factorial, the square test, parity, floor log2 and probable primality.
 * Each random loop draws operands from a kvtest::Draw with its own fixed seed, so a failing input
 * repeats on every run. An Mpz is turned into an Int through its .v, and kvtest::Same compares an
 * Int with an Mpz. Several calls pass the destination as an operand too, so aliased outputs are
 * exercised.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "NtSupport.h"
#include "integer/MulDiv.h"
#include "integer/NumberTheory.h"
#include "integer/Random.h"

using namespace kv;
using kvtest::Int;
using kvtest::Mpz;

namespace {

// big parses a decimal string, and dec renders a result through kvtest::Show, so fixed cases
// compare plain decimal strings.
Int big(const char* s) { return Int(s); }
std::string dec(const BigInteger& x) { return kvtest::Show(x); }

#ifdef KV_SANITIZE_BUILD
// Scales every random loop below: 60 rounds in the sanitizer build, 400 otherwise.
constexpr int kRounds = 60;
#else
constexpr int kRounds = 400;
#endif

// Limb counts from tiny to a few hundred, most of them small.
unsigned randomLimbs(kvtest::Draw& rnd, unsigned maxLimbs = 120) {
    // Three of the four branches cap the count at 30 limbs, and the 1 + keeps each count at least
    // one limb.
    switch (rnd.below(4)) {
        case 0: return 1 + rnd.below(2);
        case 1: return 1 + rnd.below(8);
        case 2: return 1 + rnd.below(30);
        default: return 1 + rnd.below(maxLimbs);
    }
}

} // namespace

// The fixed cases show that the gcd comes out nonnegative whatever the operand signs, and that
// gcd(0, 0) is 0.
TEST(NumberTheory, GcdAgainstGmp) {
    struct Case { const char* a; const char* b; const char* g; } cases[] = {
        {"-12", "18", "6"}, {"0", "0", "0"}, {"0", "-5", "5"}, {"-7", "0", "7"}, {"1", "1", "1"},
    };
    for (const auto& c : cases) {
        Int g;
        GreatestCommonDivisor(g, big(c.a), big(c.b));
        EXPECT_EQ(dec(g), c.g) << c.a << " " << c.b;
    }
    kvtest::Draw rnd(11);
    Mpz a, b, common, want;
    for (int i = 0; i < 3 * kRounds; ++i) {
        rnd.value(a, randomLimbs(rnd));
        // On every fourth round b gets a's size in 32-bit words, so the sizes match. For example,
        // a 33-bit a gives (33 + 31) / 32 = 2.
        rnd.value(b, i % 4 ? randomLimbs(rnd) : static_cast<unsigned>((mpz_sizeinbase(a, 2) + 31) / 32));
        // On about two rounds in three, both operands are multiplied by a common factor, so the
        // expected gcd is nontrivial. A zero common is skipped because it would make both operands
        // zero.
        rnd.value(common, rnd.below(3) ? randomLimbs(rnd, 20) : 0);
        if (mpz_sgn(common.v)) { mpz_mul(a, a, common); mpz_mul(b, b, common); }
        mpz_gcd(want, a, b);
        Int x(a.v), y(b.v), g;
        GreatestCommonDivisor(g, x, y);
        ASSERT_TRUE(kvtest::Same(g, want)) << a.str() << " " << b.str();
        GreatestCommonDivisor(x, x, y);  // destination aliases an operand
        ASSERT_TRUE(kvtest::Same(x, want));
    }
}

// Consecutive Fibonacci numbers make every quotient 1 (the longest runs of
// Euclid's steps); a multiple plus a small rest makes one huge quotient.
TEST(NumberTheory, GcdExtremeQuotients) {
    Mpz f0, f1, k, want;
    // Sets f1 = F(5000) and f0 = F(4999). Their gcd is 1, so the scaled pass expects k itself.
    mpz_fib2_ui(f1, f0, 5000);
    mpz_set_str(k, "340282366920938463463374607431768211507", 10);
    for (int scaled = 0; scaled < 2; ++scaled) {
        Mpz a, b;
        mpz_set(a, f1);
        mpz_set(b, f0);
        if (scaled) { mpz_mul(a, a, k); mpz_mul(b, b, k); }
        mpz_gcd(want, a, b);
        Int g;
        GreatestCommonDivisor(g, Int(a.v), Int(b.v));
        EXPECT_SAME(g, want);
    }
    kvtest::Draw rnd(21);
    Mpz a, b, rest;
    for (int i = 0; i < 40; ++i) {
        // b has 3 to 22 limbs and a becomes a multiple of b. Odd rounds add a short rest, which
        // leaves one huge first quotient and a nonzero remainder. Even rounds keep b | a, so the
        // gcd is b.
        rnd.magnitude(b, 3 + rnd.below(20));
        rnd.magnitude(a, 1 + rnd.below(40));
        mpz_mul(a, a, b);
        rnd.magnitude(rest, rnd.below(3));
        if (i % 2) mpz_add(a, a, rest);
        mpz_gcd(want, a, b);
        Int g;
        // The smaller operand goes first, so the routine must handle the reversed order before its
        // first big quotient.
        GreatestCommonDivisor(g, Int(b.v), Int(a.v));
        ASSERT_TRUE(kvtest::Same(g, want)) << a.str() << " " << b.str();
    }
}

// Pairs built from chosen Euclid quotients: runs of small ones with quotients
// of 3 to 600 bits among them, so that every way a quotient is found (from the
// leading bits, exactly within the leading words, by a full division) and the
// borders between them are met, below and above the subquadratic crossover.
TEST(NumberTheory, GcdChosenQuotients) {
    kvtest::Draw rnd(41);
    // count is the number of Euclid steps built. About one step in largeOneIn gets a large
    // quotient, whose bit length is at most maxBits + 1.
    struct Shape { int count; int largeOneIn; int maxBits; } shapes[] = {
        {40, 3, 140}, {300, 8, 70}, {300, 20, 600}, {3000, 30, 130}, {4000, 200, 900},
    };
    Mpz a, b, q, g, t, wg, ws, wt;
    for (const Shape& sh : shapes) {
        for (int rep = 0; rep < 4; ++rep) {
            // g is the planned gcd. Starting from (g, 0), each step below maps (a, b) to (q a + b,
            // a), so running Euclid on the final pair undoes the steps and ends at g.
            rnd.magnitude(g, 1 + static_cast<unsigned>(rnd.below(3)));
            mpz_set(a, g);
            mpz_set_ui(b, 0);
            for (int i = 0; i < sh.count; ++i) {
                if (rnd.below(sh.largeOneIn) == 0) {
                    // q keeps the low e bits of a 62-bit draw, then bit e is set, so q lies in
                    // [2^e, 2^(e+1)). Above 62 bits, the middle bits are zero.
                    const auto e = 3 + rnd.below(sh.maxBits - 2);
                    mpz_set_ui(q, rnd.below(1ul << 62));
                    mpz_fdiv_r_2exp(q, q, e);
                    mpz_setbit(q, e);
                } else {
                    // A first quotient of 1 would give the equal pair (g, g), whose Euclid
                    // expansion differs from the planned one.
                    mpz_set_ui(q, 1 + rnd.below(i == 0 ? 7 : 8) + (i == 0));  // the last quotient is at least 2
                }
                // Trace: from (5, 0), q = 3 gives (15, 5), then q = 2 gives (35, 15). After the
                // first swap b already holds the old a, so the second swap exchanges equal values.
                mpz_set(t, a);  // (a, b) := (q a + b, a)
                mpz_addmul(b, q, a);
                mpz_swap(a, b);
                mpz_swap(b, t);
            }
            // Odd reps put the smaller operand first.
            if (rep % 2) mpz_swap(a, b);
            Int ai(a.v), bi(b.v), r, x, y;
            GreatestCommonDivisor(r, ai, bi);
            ASSERT_TRUE(kvtest::Same(r, g)) << sh.count << " " << rep;
            ExtendedGCD(x, y, r, ai, bi);
            mpz_gcdext(wg, ws, wt, a, b);
            // The cofactors must match mpz_gcdext exactly, signs included, and not just satisfy x
            // a + y b = g.
            ASSERT_TRUE(kvtest::Same(r, wg) && kvtest::Same(x, ws) && kvtest::Same(y, wt)) << sh.count << " " << rep;
        }
    }
}

// The gcd here may be negative: it is the last nonzero remainder of Euclid with truncated
// division. For -6 and 4, the quotient -1 leaves -2, and 1·(-6) + 1·4 = -2.
TEST(NumberTheory, ExtendedGcdSignConventions) {
    struct Case { const char* a; const char* b; const char* g; const char* x; const char* y; } cases[] = {
        {"7", "4", "1", "-1", "2"},
        {"5", "0", "5", "1", "0"},
        {"0", "0", "0", "1", "0"},
        {"-6", "4", "-2", "1", "1"},  // the remainders keep the sign of the dividend
        {"0", "-3", "-3", "0", "1"},
    };
    for (const auto& c : cases) {
        Int x, y, g;
        ExtendedGCD(x, y, g, big(c.a), big(c.b));
        EXPECT_EQ(dec(g), c.g) << c.a << " " << c.b;
        EXPECT_EQ(dec(x), c.x) << c.a << " " << c.b;
        EXPECT_EQ(dec(y), c.y) << c.a << " " << c.b;
    }
}

// Euclid's algorithm on signed values with truncated division, step by step
// in GMP: the coefficients and the sign of the divisor must come out the same.
void stepwiseExtendedGcd(mpz_ptr x, mpz_ptr y, mpz_ptr g, mpz_srcptr a, mpz_srcptr b) {
    // Keeps u = A1·a + B1·b and v = A·a + B·b. Each step replaces (u, v) by (v, u rem v) and each
    // coefficient pair likewise by (current, previous − t·current). For 7 and 4 the quotients are
    // 1, 1 and 3, and the loop ends with x = -1, y = 2, g = 1.
    Mpz u, v, t, r, A, A1, B, B1, next;
    mpz_set(u, a);
    mpz_set(v, b);
    mpz_set_ui(A1, 1);
    mpz_set_ui(B, 1);
    while (mpz_sgn(v.v)) {
        mpz_tdiv_qr(t, r, u, v);
        mpz_swap(u, v);
        mpz_swap(v, r);
        mpz_set(next, A1);
        mpz_submul(next, t, A);
        mpz_swap(A1, A);
        mpz_swap(A, next);
        mpz_set(next, B1);
        mpz_submul(next, t, B);
        mpz_swap(B1, B);
        mpz_swap(B, next);
    }
    mpz_set(x, A1);
    mpz_set(y, B1);
    mpz_set(g, u);
}

TEST(NumberTheory, ExtendedGcdAgainstStepwise) {
    kvtest::Draw rnd(12);
    Mpz a, b, common, wx, wy, wg;
    for (int i = 0; i < kRounds; ++i) {
        // Every seventh round a is drawn with zero limbs and every fifth round b is, which covers
        // a zero operand on either side.
        rnd.value(a, i % 7 ? randomLimbs(rnd, 60) : 0);
        rnd.value(b, i % 5 ? randomLimbs(rnd, 60) : 0);
        rnd.value(common, rnd.below(2) ? randomLimbs(rnd, 10) : 0);
        if (mpz_sgn(common.v)) { mpz_mul(a, a, common); mpz_mul(b, b, common); }
        stepwiseExtendedGcd(wx, wy, wg, a, b);
        Int x, y, g, ai(a.v), bi(b.v);
        // Here both coefficient outputs are the input objects themselves. The results are copied
        // out afterwards so the comparison below is the same for both branches.
        if (i % 3 == 0) {  // outputs that are the inputs
            ExtendedGCD(ai, bi, g, ai, bi);
            x = ai;
            y = bi;
        } else {
            ExtendedGCD(x, y, g, ai, bi);
        }
        ASSERT_TRUE(kvtest::Same(g, wg) && kvtest::Same(x, wx) && kvtest::Same(y, wy))
            << a.str() << " " << b.str() << ": " << kvtest::Show(g) << " " << kvtest::Show(x) << " "
            << kvtest::Show(y) << " want " << wg.str() << " " << wx.str() << " " << wy.str();
    }
}

// Operands from a few hundred to a few thousand limbs take the subquadratic
// path, whose steps are not Euclid's: the cofactors must still be Euclid's.
// GMP's gcdext picks the same small cofactors up to the sign of the divisor;
// the stepwise Euclid confirms it on the smaller sizes. The shapes: random,
// a large common factor, all quotients 1, one huge quotient, unbalanced
// sizes, and q/g = 1 or 2 where Euclid's cofactor sits at the edge.
TEST(NumberTheory, GcdFamilyOnLargeOperands) {
    kvtest::Draw rnd(31);
    Mpz a, b, c, f0, f1, wg, ws, wt, x1, y1, g1;
#ifdef KV_SANITIZE_BUILD
    const int rounds = 24;
#else
    const int rounds = 80;
#endif
    for (int i = 0; i < rounds; ++i) {
        // The size n is 150 to 4149 limbs on every eighth round and 150 to 1049 otherwise. That
        // puts the operands on the subquadratic path that the preceding comment names.
        const unsigned n = 150 + static_cast<unsigned>(rnd.below(i % 8 == 0 ? 4000 : 900));
        rnd.value(a, n);
        // b is at most about an eighth shorter than a, which keeps the random pair close to
        // balanced.
        rnd.value(b, n - static_cast<unsigned>(rnd.below(n / 8 + 1)));
        switch (i % 8) {
            case 1:  // a common factor of a third of the size
                rnd.magnitude(c, n / 3);
                mpz_mul(a, a, c);
                mpz_mul(b, b, c);
                break;
            case 2:  // consecutive Fibonacci numbers
                mpz_fib2_ui(f1, f0, 32 * n);
                mpz_set(a, f1);
                mpz_set(b, f0);
                // In two rounds of three the smaller Fibonacci number is negated, so the all-ones
                // quotient chain also runs with mixed signs.
                if (i % 3) mpz_neg(b, b);
                break;
            case 3:  // one huge quotient
                // a = b·c + small, so the first quotient is about c, roughly n/2 limbs long.
                rnd.magnitude(c, n / 2);
                mpz_mul(a, b, c);
                mpz_add_ui(a, a, 1 + rnd.below(1000));
                break;
            case 4:  // b's cofactor q/g = 2 or 1
                rnd.magnitude(c, n);
                // b is 2c when i % 16 == 4 and c otherwise. setbit makes the multiplier s odd and
                // nonzero, and a = c·(s·2^96 + 1). That factor is odd, so gcd = c and b/g is 2 or
                // 1.
                mpz_mul_2exp(b, c, i % 16 == 4 ? 1 : 0);
                rnd.magnitude(a, 1 + static_cast<unsigned>(rnd.below(3)));
                mpz_setbit(a, 0);
                mpz_mul(a, a, c);
                mpz_mul_2exp(a, a, 32 * 3);
                mpz_add(a, a, c);
                break;
            case 5:  // unbalanced
                rnd.value(b, n / 3);
                break;
            case 6:  // equal magnitudes
                // With |a| = |b| the gcd is |a|, but there is more than one reasonable cofactor
                // pair, which is why the cofactor comparison below skips this shape.
                mpz_neg(b, a);
                break;
            default: break;
        }
        if (i % 2) mpz_swap(a, b);
        Int ai(a.v), bi(b.v), g, x, y;
        GreatestCommonDivisor(g, ai, bi);
        mpz_gcdext(wg, ws, wt, a, b);
        ASSERT_TRUE(kvtest::Same(g, wg)) << "gcd, case " << i;
        ExtendedGCD(x, y, g, ai, bi);
        // When g.r.size is negative, GMP's nonnegative gcd and both cofactors are negated
        // together. That keeps s·a + t·b = g, so the whole triple can be compared.
        if (g.r.size < 0) {
            mpz_neg(wg, wg);
            mpz_neg(ws, ws);
            mpz_neg(wt, wt);
        }
        ASSERT_TRUE(kvtest::Same(g, wg)) << "extended gcd, case " << i;
        if (mpz_cmpabs(a, b) != 0) {  // GMP's choice differs only there
            ASSERT_TRUE(kvtest::Same(x, ws) && kvtest::Same(y, wt)) << "cofactors, case " << i;
        }
        // The stepwise Euclid runs only below 400 limbs and on the two edge shapes, 4 and 6, whose
        // cofactors GMP is not trusted to pin down here.
        if (n < 400 || i % 8 == 4 || i % 8 == 6) {
            stepwiseExtendedGcd(x1, y1, g1, a, b);
            ASSERT_TRUE(kvtest::Same(g, g1) && kvtest::Same(x, x1) && kvtest::Same(y, y1)) << "stepwise, case " << i;
        }
        if (mpz_sgn(b.v)) {
            Int r;
            // mpz_invert returns a residue in [0, |b|). It is moved into the balanced range: for 3
            // mod 7, GMP gives 5, which is above 7/2 = 3, so it becomes -2.
            const bool exists = mpz_invert(wg, a, b) != 0;
            ASSERT_EQ(InverseModulo(r, ai, bi), exists) << "inverse, case " << i;
            if (exists) {
                Mpz half, m;
                mpz_abs(m, b);
                mpz_fdiv_q_2exp(half, m, 1);
                if (mpz_cmp(wg, half) > 0) mpz_sub(wg, wg, m);
                ASSERT_TRUE(kvtest::Same(r, wg)) << "inverse, case " << i;
            }
        }
    }
}

TEST(NumberTheory, InverseModulo) {
    // The expected inverses lie in the balanced range. A negative modulus acts like its magnitude:
    // 5 mod -7 gives 3, and 5·3 = 15 ≡ 1. Modulus 1 gives 0, and 0 has no inverse.
    struct Case { const char* x; const char* n; bool ok; const char* inv; } cases[] = {
        {"3", "7", true, "-2"}, {"2", "7", true, "-3"}, {"6", "7", true, "-1"}, {"4", "8", false, ""},
        {"1", "12345", true, "1"}, {"-3", "7", true, "2"}, {"10", "7", true, "-2"}, {"5", "-7", true, "3"},
        {"5", "1", true, "0"}, {"0", "7", false, ""},
    };
    for (const auto& c : cases) {
        Int r;
        EXPECT_EQ(InverseModulo(r, big(c.x), big(c.n)), c.ok) << c.x << " " << c.n;
        if (c.ok) {
            EXPECT_EQ(dec(r), c.inv) << c.x << " " << c.n;
        }
    }
    kvtest::Draw rnd(13);
    Mpz x, n, want;
    for (int i = 0; i < kRounds; ++i) {
        rnd.value(x, randomLimbs(rnd, 40));
        rnd.magnitude(n, randomLimbs(rnd, 40));
        // n is a magnitude, so this drops only 0 and 1.
        if (mpz_cmp_ui(n.v, 1) <= 0) continue;
        Int xi(x.v), ni(n.v), r;
        const bool exists = mpz_invert(want, x, n) != 0;
        ASSERT_EQ(InverseModulo(r, xi, ni), exists) << x.str() << " " << n.str();
        if (!exists) continue;
        Mpz half;  // the balanced residue: above n/2 moves down by n
        mpz_fdiv_q_2exp(half, n, 1);
        if (mpz_cmp(want, half) > 0) mpz_sub(want, want, n);
        ASSERT_TRUE(kvtest::Same(r, want)) << x.str() << " " << n.str();
    }
}

TEST(NumberTheory, PowerModuloShifts) {
    // The exponent is m·2^k, and a negative k shifts m down with truncation. So 5·2^1 = 10 and 20
    // >> 1 = 10 both match 2^10 = 1024, which is 24 mod 1000.
    struct Case { const char* b; const char* m; int k; const char* n; const char* want; } cases[] = {
        {"2", "10", 0, "1000", "24"}, {"2", "5", 1, "1000", "24"}, {"2", "20", -1, "1000", "24"},
        {"2", "20", -5, "1000", "1"},  // 20 >> 5 = 0
        {"0", "0", 0, "7", "0"}, {"0", "5", 0, "7", "0"}, {"5", "0", 3, "7", "1"}, {"1", "99", 2, "7", "1"},
        {"9", "3", 0, "1", "0"}, {"3", "4", 2, "-5", "0"}, {"-2", "3", 0, "7", "-1"},
        {"3", "1", -2147483647 - 1, "7", "1"},
    };
    for (const auto& c : cases) {
        Int r;
        PowerModulo(r, big(c.b), big(c.m), c.k, big(c.n));
        EXPECT_EQ(dec(r), c.want) << c.b << "^" << c.m << "*2^" << c.k << " mod " << c.n;
    }
    {
        // Forty squarings: 3^(2^40) mod 10^9 + 7.
        Mpz base, exp, mod, want;
        mpz_set_ui(base, 3);
        mpz_ui_pow_ui(exp, 2, 40);
        mpz_set_ui(mod, 1000000007);
        mpz_powm(want, base, exp, mod);
        Int r;
        // m = 1 and k = 40 make the exponent 2^40, matching exp above.
        PowerModulo(r, big("3"), big("1"), 40, big("1000000007"));
        EXPECT_TRUE(kvtest::Same(r, want));
    }
    kvtest::Draw rnd(14);
    Mpz b, m, n, want, exp;
    for (int i = 0; i < kRounds / 2; ++i) {
        rnd.magnitude(b, randomLimbs(rnd, 30));
        rnd.magnitude(m, randomLimbs(rnd, 12));
        rnd.magnitude(n, randomLimbs(rnd, 30));
        if (mpz_cmp_ui(n.v, 1) <= 0) continue;
        // k is drawn from -40 to 39, so both shift directions are covered, including shifts that
        // take m to zero.
        const int k = static_cast<int>(rnd.below(80)) - 40;
        if (k >= 0) mpz_mul_2exp(exp, m, k);
        else mpz_fdiv_q_2exp(exp, m, -k);
        mpz_powm(want, b, exp, n);
        if (mpz_sgn(exp.v) == 0) mpz_set_ui(want, 1);
        Int bi(b.v), mi(m.v), ni(n.v), r;
        PowerModulo(r, bi, mi, k, ni);
        ASSERT_TRUE(kvtest::Same(r, want)) << b.str() << " " << m.str() << " " << k << " " << n.str();
        PowerModulo(bi, bi, mi, k, ni);  // destination aliases the base
        ASSERT_TRUE(kvtest::Same(bi, want));
    }
}

TEST(NumberTheory, IntegerSqrtAgainstGmp) {
    struct Case { const char* x; const char* want; } cases[] = {
        {"0", "0"}, {"1", "1"}, {"2", "1"}, {"3", "1"}, {"4", "2"}, {"15", "3"}, {"16", "4"}, {"24", "4"},
        {"10000000000000000000000000000000000000000", "100000000000000000000"},
        {"18446744073709551615", "4294967295"}, {"18446744073709551616", "4294967296"},
    };
    for (const auto& c : cases) {
        Int r;
        IntegerSqrt(r, big(c.x));
        EXPECT_EQ(dec(r), c.want) << c.x;
    }
    Int untouched = big("77");
    // A negative operand must leave the destination at its old value of 77.
    IntegerSqrt(untouched, big("-4"));
    EXPECT_EQ(dec(untouched), "77");

    kvtest::Draw rnd(15);
    Mpz x, want, root;
    for (int i = 0; i < kRounds; ++i) {
        rnd.magnitude(x, randomLimbs(rnd, 200));
        switch (i % 4) {  // near perfect squares, where Newton alternates
            case 1: mpz_sqrt(root, x); mpz_mul(x, root, root); break;
            case 2: mpz_sqrt(root, x); mpz_mul(x, root, root); mpz_sub_ui(x, x, 1); break;
            case 3: mpz_sqrt(root, x); mpz_add_ui(root, root, 1); mpz_mul(x, root, root); mpz_sub_ui(x, x, 2); break;
        }
        // Case 2 on a zero x yields -1, and zero itself is also skipped.
        if (mpz_sgn(x.v) <= 0) continue;
        mpz_sqrt(want, x);
        Int xi(x.v), r;
        IntegerSqrt(r, xi);
        ASSERT_TRUE(kvtest::Same(r, want)) << x.str();
        IntegerSqrt(xi, xi);
        ASSERT_TRUE(kvtest::Same(xi, want));
    }
    // Exhaustive check of every small value from 1 to 4999, where an off-by-one at the square
    // boundaries would show.
    for (unsigned long v = 1; v < 5000; ++v) {
        Int r;
        IntegerSqrt(r, Int(static_cast<std::int64_t>(v)));
        mpz_set_ui(x, v);
        mpz_sqrt(want, x);
        ASSERT_TRUE(kvtest::Same(r, want)) << v;
    }
}

TEST(NumberTheory, IntegerNthRootAgainstGmp) {
    // Odd roots of negatives round toward zero (-7, 3 gives -1). An n of 0 or below gives 0, and
    // so does an even root of a negative.
    struct Case { const char* x; int n; const char* want; } cases[] = {
        {"-27", 3, "-3"}, {"26", 3, "2"}, {"7", 3, "1"}, {"-7", 3, "-1"}, {"0", 3, "0"}, {"-1", 5, "-1"},
        {"123456789", 1, "123456789"}, {"-123456789", 1, "-123456789"}, {"5", 0, "0"}, {"5", -2, "0"},
        {"-16", 4, "0"}, {"8", 3, "2"}, {"4294967296", 32, "2"}, {"4294967295", 32, "1"},
    };
    for (const auto& c : cases) {
        Int r;
        IntegerNthRoot(r, big(c.x), c.n);
        EXPECT_EQ(dec(r), c.want) << c.x << " " << c.n;
    }
    kvtest::Draw rnd(16);
    Mpz x, want, root;
    for (int i = 0; i < kRounds; ++i) {
        rnd.value(x, randomLimbs(rnd, 100));
        // Two rounds in three use n from 2 to 13. The rest use n up to 3001, where the root of at
        // most 100 limbs is very small.
        const unsigned n = rnd.below(3) ? 2 + rnd.below(12) : 2 + rnd.below(3000);
        // mpz_root does not take a negative operand with an even n, so x is made nonnegative
        // first.
        if (n % 2 == 0) mpz_abs(x, x);
        // Exact n-th powers, and on odd i the value one below, test the boundary where the root
        // drops by one.
        if (i % 3 == 1) {  // exact powers and their neighbours
            mpz_root(root, x, n);
            mpz_pow_ui(x, root, n);
            if (i % 2) mpz_sub_ui(x, x, 1);
        }
        mpz_root(want, x, n);
        Int xi(x.v), r;
        IntegerNthRoot(r, xi, static_cast<std::int32_t>(n));
        ASSERT_TRUE(kvtest::Same(r, want)) << x.str() << " root " << n;
    }
}

TEST(NumberTheory, FactorialAgainstGmp) {
    Mpz want;
    for (unsigned long v : {0ul, 1ul, 2ul, 12ul, 13ul, 20ul, 21ul, 34ul, 35ul, 100ul, 1000ul, 2503ul}) {
        Int r;
        Factorial(r, Int(static_cast<std::int64_t>(v)));
        mpz_fac_ui(want, v);
        ASSERT_TRUE(kvtest::Same(r, want)) << v;
    }
    Int r;
    Factorial(r, big("20"));
    EXPECT_EQ(dec(r), "2432902008176640000");
    // A negative argument must leave the destination at its old value of 5.
    Int untouched = big("5");
    Factorial(untouched, big("-3"));
    EXPECT_EQ(dec(untouched), "5");
}

TEST(NumberTheory, SquaresParityAndLog) {
    struct Case { const char* x; bool square; const char* root; } cases[] = {
        {"144", true, "12"}, {"145", false, "0"}, {"0", true, "0"}, {"-4", true, "0"}, {"1", true, "1"},
        {"64", true, "8"}, {"576", true, "24"}, {"256", true, "16"}, {"48", false, "0"}, {"2", false, "0"},
    };
    for (const auto& c : cases) {
        // z starts at 99 so each case checks that it is overwritten, with the root when the answer
        // is true and with 0 otherwise.
        Int z = big("99");
        EXPECT_EQ(IsSquare(z, big(c.x)), c.square) << c.x;
        EXPECT_EQ(dec(z), c.root) << c.x;
    }
    // The low-bit filter must let every square through.
    for (std::int64_t k = 1; k < 3000; ++k) {
        Int z, x(k * k);
        ASSERT_TRUE(IsSquare(z, x)) << k;
        ASSERT_EQ(CompareSigned(z, Int(k)), 0);
    }
    kvtest::Draw rnd(17);
    Mpz x, t;
    for (int i = 0; i < kRounds; ++i) {
        rnd.magnitude(x, randomLimbs(rnd, 60));
        // Odd rounds square x, so about half the inputs are perfect squares.
        if (i % 2) mpz_mul(x, x, x);
        Int xi(x.v), z;
        const bool sq = mpz_perfect_square_p(x) != 0;
        ASSERT_EQ(IsSquare(z, xi), sq) << x.str();
        if (sq) mpz_sqrt(t, x); else mpz_set_ui(t, 0);
        ASSERT_TRUE(kvtest::Same(z, t));
        ASSERT_EQ(IsSquare(xi, xi), sq);  // the root replaces the operand
        ASSERT_TRUE(kvtest::Same(xi, t));
    }

    EXPECT_TRUE(IsEven(big("0")));
    // Zero and a negative 2^64 are even. FloorLog2 uses the magnitude, so -8 gives 3.
    EXPECT_TRUE(IsEven(big("-18446744073709551616")));
    EXPECT_FALSE(IsEven(big("-3")));
    EXPECT_EQ(FloorLog2(big("1")), 0);
    EXPECT_EQ(FloorLog2(big("4294967296")), 32);
    EXPECT_EQ(FloorLog2(big("4294967295")), 31);
    EXPECT_EQ(FloorLog2(big("-8")), 3);
}

TEST(NumberTheory, PrimesAccepted) {
    // A fixed seed makes the random choices inside IsProbablePrime repeat from run to run.
    ResetSeed(20261216);
    const char* primes[] = {"2", "3", "5", "7", "65537", "2147483647", "18446744073709551557"};
    for (const char* p : primes) EXPECT_TRUE(IsProbablePrime(big(p), 20)) << p;
    // Mersenne primes 2^p - 1 up to 664 decimal digits.
    for (unsigned long p : {61ul, 89ul, 521ul, 607ul, 1279ul, 2203ul}) {
        Mpz m;
        mpz_ui_pow_ui(m, 2, p);
        mpz_sub_ui(m, m, 1);
        EXPECT_TRUE(IsProbablePrime(Int(m.v), 10)) << "2^" << p << "-1";
        // For odd p, 2^p ≡ -1 mod 3, so 2^p + 1 ≡ 0.
        mpz_add_ui(m, m, 2);  // 2^p + 1 is divisible by 3
        EXPECT_FALSE(IsProbablePrime(Int(m.v), 10)) << "2^" << p << "+1";
    }
    // The primes next to 10^300 and 10^320.
    for (unsigned long e : {300ul, 320ul}) {
        Mpz p;
        mpz_ui_pow_ui(p, 10, e);
        // mpz_nextprime gives the first prime above 10^e.
        mpz_nextprime(p, p);
        EXPECT_TRUE(IsProbablePrime(Int(p.v), 10)) << "prime after 10^" << e;
    }
    kvtest::Draw rnd(18);
    Mpz x;
    for (int i = 0; i < 30; ++i) {
        // Random primes of up to 40 limbs must pass with only 5 rounds.
        rnd.magnitude(x, 1 + rnd.below(40));
        mpz_nextprime(x, x);
        ASSERT_TRUE(IsProbablePrime(Int(x.v), 5)) << x.str();
    }
}

TEST(NumberTheory, CompositesRejected) {
    ResetSeed(4711);
    // Numbers below 2 are rejected even with zero rounds.
    for (const char* x : {"1", "0", "-7", "-2"}) {
        EXPECT_FALSE(IsProbablePrime(big(x), 20)) << x;
        EXPECT_FALSE(IsProbablePrime(big(x), 0)) << x;
    }
    // With zero rounds the composites 4 and 1000000 are accepted, so rejecting a composite at or
    // above 2 relies on the rounds.
    for (const char* x : {"2", "4", "1000000"}) EXPECT_TRUE(IsProbablePrime(big(x), 0)) << x;
    const char* composites[] = {
        // Carmichael numbers
        "561", "1105", "1729", "41041", "825265", "321197185", "5394826801", "232250619601",
        "9746347772161", "1436697831295441", "60977817398996785",
        // strong pseudoprimes to the first bases 2; 2,3; 2,3,5; ... ; 2..37
        "2047", "1373653", "25326001", "3215031751", "2152302898747", "3474749660383",
        "341550071728321", "3825123056546413051", "318665857834031151167461",
        "3317044064679887385961981",
    };
    for (const char* c : composites) EXPECT_FALSE(IsProbablePrime(big(c), 25)) << c;
    Mpz p, q, n;
    mpz_ui_pow_ui(p, 2, 127);
    mpz_sub_ui(p, p, 1);
    mpz_ui_pow_ui(q, 2, 521);
    mpz_sub_ui(q, q, 1);
    // A product of two large Mersenne primes, with no small factor for trial division to find.
    mpz_mul(n, p, q);
    EXPECT_FALSE(IsProbablePrime(Int(n.v), 5));
    kvtest::Draw rnd(19);
    for (int i = 0; i < 40; ++i) {
        // Semiprimes from two primes of up to about 6 limbs each must be rejected with 10 rounds.
        rnd.magnitude(p, 1 + rnd.below(6));
        mpz_nextprime(p, p);
        rnd.magnitude(q, 1 + rnd.below(6));
        mpz_nextprime(q, q);
        mpz_mul(n, p, q);
        ASSERT_FALSE(IsProbablePrime(Int(n.v), 10)) << n.str();
    }
}
