// The record operations routed to the fast kernels above their crossovers,
// against the straightforward algorithms (written out here on GMP integers,
// step for step) and against GMP's own functions.
#include "GmpOracle.h"
#include "integer/MulDiv.h"
#include "integer/NumberTheory.h"
#include "integer/Thresholds.h"

#include <gtest/gtest.h>

using kvtest::Big;
using kvtest::Mpz;

namespace {

std::string text(const kv::BigInteger& x) {
    Mpz m;
    kvtest::ToMpz(m, x);
    return m.str();
}

// Square and multiply with truncated remainders after each step: the sign of
// a negative base survives only through the factors it enters.
void straightPowerModulo(mpz_ptr out, mpz_srcptr b, mpz_srcptr m, long k, mpz_srcptr n) {
    Mpz p, e, q;
    mpz_tdiv_r(p, b, n);
    if (k >= 0) {
        for (long i = 0; i < k; ++i) {
            mpz_mul(p, p, p);
            mpz_tdiv_r(p, p, n);
        }
        mpz_set(e, m);
    } else {
        mpz_tdiv_q_2exp(e, m, -k);
    }
    mpz_set_ui(q, 1);
    for (size_t i = 0, bits = mpz_sizeinbase(e, 2); mpz_sgn(e) && i < bits; ++i) {
        if (mpz_tstbit(e, i)) {
            mpz_mul(q, q, p);
            mpz_tdiv_r(q, q, n);
        }
        mpz_mul(p, p, p);
        mpz_tdiv_r(p, p, n);
    }
    mpz_set(out, q);
}

// Newton's iteration from the shifted start, stopping on a repeat or on the
// two-step alternation, as the record layer does below its crossover.
void straightSqrt(mpz_ptr out, mpz_srcptr x) {
    Mpz y, prev, z, sq;
    mpz_tdiv_q_2exp(y, x, mpz_sizeinbase(x, 2) / 2);
    mpz_set(prev, y);
    for (;;) {
        mpz_tdiv_q(z, x, y);
        mpz_add(z, z, y);
        mpz_tdiv_q_2exp(z, z, 1);
        if (mpz_cmp(z, y) == 0) break;
        if (mpz_cmp(z, prev) == 0) {
            mpz_mul(sq, z, z);
            if (mpz_cmp(sq, x) > 0) mpz_sub_ui(z, z, 1);
            break;
        }
        mpz_set(prev, y);
        mpz_set(y, z);
    }
    mpz_set(out, z);
}

} // namespace

TEST(FastRecords, PowerModuloMatchesSquareAndMultiply) {
    gmp_randstate_t rs;
    gmp_randinit_mt(rs);
    gmp_randseed_ui(rs, 16);
    // odd and even moduli from one limb to 2048 bits, negative bases, squarings
    // before (k > 0) and shifts of the exponent (k < 0)
    for (unsigned bits : {31u, 64u, 200u, 2048u})
        for (long k : {0L, 3L, -5L})
            for (int sign : {1, -1})
                for (int parity = 0; parity < 2; ++parity) {
                    Mpz b, m, n, expect, got;
                    mpz_urandomb(n, rs, bits);
                    mpz_setbit(n, bits - 1);
                    if (parity) mpz_setbit(n, 0);
                    else mpz_clrbit(n, 0);
                    mpz_urandomb(b, rs, bits + 7);
                    if (sign < 0) mpz_neg(b, b);
                    mpz_urandomb(m, rs, 300);
                    mpz_setbit(m, 0);
                    straightPowerModulo(expect, b, m, k, n);
                    Big B, M, N, R;
                    kvtest::FromMpz(B, b);
                    kvtest::FromMpz(M, m);
                    kvtest::FromMpz(N, n);
                    kv::PowerModulo(R, B, M, static_cast<std::int32_t>(k), N);
                    EXPECT_EQ(text(R), expect.str()) << bits << " bits, k=" << k << " sign " << sign;
                }
    gmp_randclear(rs);
}

TEST(FastRecords, IntegerSqrtMatchesNewtonAndGmp) {
    gmp_randstate_t rs;
    gmp_randinit_mt(rs);
    gmp_randseed_ui(rs, 17);
    // one and two words (the hardware root), the first recursive steps, long ones
    for (unsigned bits : {31u, 33u, 64u, 65u, 127u, 128u, 129u, 257u, 5000u, 40001u}) {
        Mpz x, newton, gmp;
        mpz_urandomb(x, rs, bits);
        mpz_setbit(x, bits - 1);
        for (int shape = 0; shape < 3; ++shape) {
            if (shape == 1) {  // a perfect square minus one: the root is one below
                mpz_sqrt(x, x);
                mpz_mul(x, x, x);
                mpz_sub_ui(x, x, 1);
            }
            if (shape == 2) mpz_add_ui(x, x, 1);  // the perfect square itself
            straightSqrt(newton, x);
            mpz_sqrt(gmp, x);
            ASSERT_EQ(mpz_cmp(newton, gmp), 0);
            Big X, R;
            kvtest::FromMpz(X, x);
            kv::IntegerSqrt(R, X);
            EXPECT_EQ(text(R), gmp.str()) << bits << " bits, shape " << shape;
            kv::IntegerSqrt(X, X);  // the destination may be the operand
            EXPECT_EQ(text(X), gmp.str());
        }
    }
    gmp_randclear(rs);
}

// Both sides of one word, of the running product's reach and of the first
// argument whose swing recursion goes two levels down.
TEST(FastRecords, FactorialMatchesTheRunningProduct) {
    const std::uint32_t t = kv::limbs::w64::kOddFactorialProduct;
    for (std::uint32_t x : {20u, 21u, t - 1, t, t + 1, 2 * t - 1, 2 * t, 4099u}) {
        Mpz running, gmp;
        mpz_set_ui(running, 1);
        for (std::uint32_t p = x; p > 1; --p) mpz_mul_ui(running, running, p);
        mpz_fac_ui(gmp, x);
        ASSERT_EQ(mpz_cmp(running, gmp), 0);
        Big X, F;
        kv::SetFromInt32(X, static_cast<std::int32_t>(x));
        kv::Factorial(F, X);
        EXPECT_EQ(text(F), gmp.str()) << x;
    }
}
