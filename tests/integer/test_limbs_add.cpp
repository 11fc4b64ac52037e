// Sums and differences of 32-bit limb spans against GMP, in place and not:
// runs of all-ones and zero limbs carry across the two-limb steps and into the
// odd last limb.
#include "integer/Limbs.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using kv::limbs::Limb;

// Limbs are imported least significant first, in native byte order and at full width. An empty
// span gives zero.
void toMpz(mpz_t out, const std::vector<Limb>& x) {
    mpz_import(out, x.size(), -1, sizeof(Limb), 0, 0, x.data());
}

// Pattern 0 gives random limbs, 1 gives all-ones limbs, and 2 uses a random word's low bits to mix
// in all-ones, zero and random limbs.
std::vector<Limb> span(std::size_t n, int pattern, std::mt19937_64& rng) {
    std::vector<Limb> v(n);
    for (auto& x : v) {
        const auto r = static_cast<Limb>(rng());
        x = pattern == 0 ? r : pattern == 1 ? 0xFFFFFFFFu : (r & 1 ? 0xFFFFFFFFu : r & 2 ? 0 : r);
    }
    return v;
}

TEST(LimbKernels, AddAndSubtractAgainstGmp) {
    std::mt19937_64 rng(1802);
    mpz_t a, b, r, want, top;
    mpz_inits(a, b, r, want, top, nullptr);
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 11, 12, 33}) {
        for (int pattern = 0; pattern < 3; ++pattern) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(testing::Message() << "n " << n << " pattern " << pattern << " in place " << inPlace);
                // For pattern 1, y is random, so all-ones x carries through every limb wherever y
                // is nonzero.
                const std::vector<Limb> x = span(n, pattern, rng), y = span(n, pattern == 1 ? 0 : pattern, rng);
                toMpz(a, x);
                toMpz(b, y);
                // top is 2^(32n), the weight of the returned carry or borrow. For n = 0 it is 1,
                // and both sums are zero.
                mpz_set_ui(top, 1);
                mpz_mul_2exp(top, top, 32 * n);

                // In place, dst is out.data(), which is also the first source. out is reset to x
                // before the subtraction because the in-place add overwrote it.
                std::vector<Limb> out = x, other(n);
                Limb* dst = inPlace ? out.data() : other.data();
                const Limb carry = kv::limbs::add_n(dst, out.data(), y.data(), n);
                toMpz(r, inPlace ? out : other);
                if (carry) mpz_add(r, r, top);
                mpz_add(want, a, b);
                EXPECT_EQ(mpz_cmp(r, want), 0) << "sum";

                out = x;
                const Limb borrow = kv::limbs::sub_n(dst, out.data(), y.data(), n);
                toMpz(r, inPlace ? out : other);
                if (borrow) mpz_sub(r, r, top);
                mpz_sub(want, a, b);
                EXPECT_EQ(mpz_cmp(r, want), 0) << "difference";
                EXPECT_LE(carry, 1u);
                EXPECT_LE(borrow, 1u);
            }
        }
    }
    mpz_clears(a, b, r, want, top, nullptr);
}

} // namespace
