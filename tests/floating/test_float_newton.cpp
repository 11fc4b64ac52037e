// Newton's reciprocal and reciprocal square root: within two units in the
// last place against MPFR, for random operands from 1 to 5000 words, operands
// longer than the precision, and the failures.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "FloatOracle.h"
#include "floating/Float.h"
#include "floating/FloatNewton.h"
#include "integer/Scratch.h"

namespace {

using kv::Float;
using kvtest::Mpfr;

TEST(FloatNewton, WithinTwoUnitsAgainstMpfr) {
    std::mt19937_64 rng(99);
    const std::int32_t saved = kv::precisionWords;
    for (std::int32_t words : {1, 2, 3, 4, 5, 6, 9, 17, 50, 333, 2000}) {
        kv::precisionWords = words;
        for (int i = 0; i < (words >= 2000 ? 2 : 12); ++i) {
            std::vector<kv::Limb> l(1 + rng() % static_cast<unsigned>(2 * words + 1));
            for (kv::Limb& v : l) v = static_cast<kv::Limb>(rng());
            if (i == 0) std::fill(l.begin(), l.end(), 0xFFFFFFFFu);  // just below a power of two
            if (i == 1) l.assign(1, 1);                              // a power of two
            Float x;
            kv::AssignLimbs(x.rec().mantissa, l.data(), l.size(), false);
            x.rec().exponent = static_cast<std::int32_t>(rng() % 2001) - 1000;
            Mpfr X(64, x.rec()), want(32 * words + 128);
            Float r;
            ASSERT_TRUE(kv::FloatReciprocal(r.rec(), x.rec()));
            mpfr_ui_div(want.v, 1, X.v, MPFR_RNDN);
            EXPECT_LE(kvtest::ulpsOff(r.rec(), want.v, words), 2.0) << "1/x at " << words << " words, case " << i;
            ASSERT_TRUE(kv::FloatReciprocalSqrt(r.rec(), x.rec()));
            mpfr_rec_sqrt(want.v, X.v, MPFR_RNDN);
            EXPECT_LE(kvtest::ulpsOff(r.rec(), want.v, words), 2.0) << "1/sqrt x at " << words << " words, case " << i;
            const Float negative = -x;
            ASSERT_TRUE(kv::FloatReciprocal(r.rec(), negative.rec()));
            EXPECT_TRUE(r.isNegative());
        }
    }
    kv::precisionWords = saved;
    Float r(7);
    EXPECT_FALSE(kv::FloatReciprocal(r.rec(), Float(0).rec()));
    EXPECT_FALSE(kv::FloatReciprocalSqrt(r.rec(), Float(0).rec()));
    EXPECT_FALSE(kv::FloatReciprocalSqrt(r.rec(), Float(-4).rec()));
    EXPECT_EQ(r.str(), "7");
}

} // namespace
