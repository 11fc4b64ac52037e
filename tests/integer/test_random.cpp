#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "NtSupport.h"
#include "integer/Bits.h"
#include "integer/Random.h"

using namespace kv;
using kvtest::Int;
using kvtest::Mpz;

namespace {

// The generator written from its sequence definition, as a check on the
// word-pair bookkeeping: s(0..54) are the seeded pairs, oldest (pair 54)
// first, and s(t) = s(t-55) + s(t-24) mod 2^64; draw d returns s(54 + d).
struct SequenceModel {
    std::vector<std::uint64_t> s;
    explicit SequenceModel(std::int32_t seed) {
        std::uint32_t r = static_cast<std::uint32_t>(seed);
        std::uint32_t h[220];
        for (auto& half : h) {
            for (int k = 0; k < 16; ++k) r = (r << 1) | (((r >> 27) ^ (r >> 30)) & 1u);
            half = r >> 16;
        }
        std::uint64_t pair[55];
        for (int j = 0; j < 55; ++j) {
            const std::uint64_t high = h[4 * j] + 65536u * h[4 * j + 1];
            const std::uint64_t low = h[4 * j + 2] + 65536u * h[4 * j + 3];
            pair[j] = (high << 32) | low;
        }
        for (int t = 0; t < 55; ++t) s.push_back(pair[54 - t]);
    }
    std::uint64_t nextWord() {
        const std::size_t t = s.size();
        s.push_back(s[t - 55] + s[t - 24]);
        return s.back();
    }
    double next() {
        const std::uint64_t v = nextWord();
        const long double r = static_cast<long double>(v >> 32) * 0x1p-32L +
                              static_cast<long double>(v & 0xFFFFFFFFu) * 0x1p-64L;
        return static_cast<double>(r);
    }
};

// Draws consumed by f, measured by where the sequence continues afterwards.
template <class F> int drawsUsed(std::int32_t seed, F&& f) {
    ResetSeed(seed);
    f();
    const double after = RandomDouble();
    SequenceModel m(seed);
    for (int used = 0; used < 100000; ++used)
        if (m.next() == after) return used;
    return -1;
}

} // namespace

// Recorded from this implementation after checking the first draws step by
// step against the algorithm (pair 54 + pair 23 for the first).
TEST(Random, RecordedPrefix) {
    ResetSeed(12345);
    const double want[] = {0x1.2a8af5a9e1ba3p-3, 0x1.26d9df92a427fp-1, 0x1.a572568958f35p-1,
                           0x1.0168308197d3ep-2, 0x1.d8feec68b00c9p-1, 0x1.90d91d4bbe3eap-1,
                           0x1.c2d66dafe257bp-1, 0x1.42c8c36b390dcp-1};
    for (double w : want) EXPECT_EQ(RandomDouble(), w);
    ResetSeed(-1);
    EXPECT_EQ(RandomDouble(), 0x1.9c228fda9a6dfp-9);
    EXPECT_EQ(RandomDouble(), 0x1.c1de1c4dfc2e0p-1);
}

// Covers the index wrap: draw 24 reads pair 0, draw 25 pair 54 (written by
// draw 1), draw 55 writes pair 0 from pair 24 and draw 56 starts over.
TEST(Random, FollowsTheLaggedSequence) {
    for (std::int32_t seed : {1, 7, 12345, -1, 2147483647, -2147483647 - 1}) {
        ResetSeed(seed);
        SequenceModel m(seed);
        for (int d = 1; d <= 400; ++d) ASSERT_EQ(RandomDouble(), m.next()) << "seed " << seed << " draw " << d;
    }
}

TEST(Random, SameSeedSameDrawsEverywhere) {
    auto run = [] {
        std::vector<std::string> out;
        Int bound = Int("98765432109876543210987654321");
        for (int i = 0; i < 20; ++i) {
            out.push_back(std::to_string(RandomDouble()));
            out.push_back(std::to_string(RandomInteger(1000)));
            Int r;
            RandomBelow(r, bound);
            out.push_back(kvtest::Show(r));
            RandomWithBits(r, 70);
            out.push_back(kvtest::Show(r));
        }
        return out;
    };
    ResetSeed(99);
    const auto first = run();
    ResetSeed(98);
    const auto other = run();
    ResetSeed(99);
    EXPECT_EQ(run(), first);
    EXPECT_NE(other, first);
}

TEST(Random, ClockSeed) {
    // The clock seed of the current second; retried if the second turns over.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        const std::uint32_t seed = static_cast<std::uint32_t>(t.tm_sec) + 60u * t.tm_min + 3600u * t.tm_hour +
                                   86400u * t.tm_mday + 2592000u * t.tm_mon + 31104000u * t.tm_year;
        ResetSeed(0);
        const double got = RandomDouble();
        if (std::time(nullptr) != now) continue;
        SequenceModel m(static_cast<std::int32_t>(seed));
        EXPECT_EQ(got, m.next());
        return;
    }
    FAIL() << "clock kept changing";
}

TEST(Random, DoubleRangeAndRounding) {
    ResetSeed(5);
    double lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        const double r = RandomDouble();
        ASSERT_GE(r, 0.0);
        ASSERT_LE(r, 1.0);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_LT(lo, 0.001);
    EXPECT_GT(hi, 0.999);
}

TEST(Random, RandomInteger) {
    ResetSeed(6);
    int counts[7] = {};
    for (int i = 0; i < 6000; ++i) {
        ASSERT_EQ(RandomInteger(1), 1);
        ASSERT_EQ(RandomInteger(0), 1);
        const int v = RandomInteger(6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++counts[v];
        const int neg = RandomInteger(-3);  // truncation toward zero: -2 to 1
        ASSERT_GE(neg, -2);
        ASSERT_LE(neg, 1);
    }
    for (int v = 1; v <= 6; ++v) EXPECT_NEAR(counts[v], 1000, 150) << v;
    // One draw per call, scaled as documented.
    ResetSeed(8);
    SequenceModel m(8);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(RandomInteger(1000000), static_cast<int>(m.next() * 1000000 + 1));
}

TEST(Random, BelowSmallBounds) {
    Int r;
    EXPECT_FALSE(RandomBelow(r, Int(std::int64_t{0})));
    EXPECT_FALSE(RandomBelow(r, Int(-5)));
    EXPECT_EQ(drawsUsed(3, [] {
        Int z(77);
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(RandomBelow(z, Int(1)));
            ASSERT_EQ(z.r.size, 0);
        }
    }), 0);
    // A power of two draws exactly one bit per position below it.
    EXPECT_EQ(drawsUsed(3, [] { Int z; RandomBelow(z, Int(std::int64_t{1} << 40)); }), 40);
    EXPECT_EQ(drawsUsed(3, [] { Int z; RandomWithBits(z, 70); }), 69);

    // 5 = 101b: stop at bit 2 (1/2, then 0-3 uniform), at bit 0 (1/4, gives 4),
    // or start again (1/4): 4 comes with probability 1/3, 0-3 with 1/6 each.
    ResetSeed(10);
    int counts[5] = {};
    const int n = 60000;
    for (int i = 0; i < n; ++i) {
        RandomBelow(r, Int(5));
        ASSERT_GE(r.r.size, 0);
        ASSERT_TRUE(r.r.size == 0 || r.r.limbs[0] < 5);
        ++counts[r.r.size ? r.r.limbs[0] : 0];
    }
    for (int v = 0; v < 4; ++v) EXPECT_NEAR(counts[v] / double(n), 1.0 / 6, 0.01) << v;
    EXPECT_NEAR(counts[4] / double(n), 1.0 / 3, 0.01);

    // A power of two bound is uniform.
    int pow2[8] = {};
    for (int i = 0; i < 16000; ++i) {
        RandomBelow(r, Int(8));
        ++pow2[r.r.size ? r.r.limbs[0] : 0];
    }
    for (int v = 0; v < 8; ++v) EXPECT_NEAR(pow2[v], 2000, 200) << v;
}

TEST(Random, BelowLargeBounds) {
    ResetSeed(11);
    kvtest::Draw rnd(11);
    Mpz x;
    for (int i = 0; i < 300; ++i) {
        rnd.magnitude(x, 1 + rnd.below(12));
        if (i % 5 == 0) {  // powers of two and their neighbours
            mpz_set_ui(x, 0);
            mpz_setbit(x, rnd.below(380));
            if (i % 2) mpz_add_ui(x, x, 1);
        }
        Int bound(x.v), r;
        ASSERT_TRUE(RandomBelow(r, bound));
        ASSERT_GE(r.r.size, 0);
        ASSERT_TRUE(r.r.size == 0 || r.r.limbs[r.r.size - 1] != 0);
        ASSERT_LT(CompareSigned(r, bound), 0) << x.str();
        RandomBelow(bound, bound);  // destination is the bound itself
        ASSERT_LT(mpz_cmp(kvtest::AsMpz(bound), x), 0);
    }
    // The top stopping point is taken half the time, the next a quarter, and
    // the rest starts over: for 2^90 + 4 a value below 2^90 comes with
    // probability (1/2) / (3/4) = 2/3.
    Mpz b90;
    mpz_setbit(b90, 90);
    mpz_setbit(b90, 2);
    Int bound(b90.v);
    int below = 0;
    for (int i = 0; i < 3000; ++i) {
        Int r;
        RandomBelow(r, bound);
        below += NumBits(r) <= 90;
    }
    EXPECT_NEAR(below / 3000.0, 2.0 / 3, 0.04);
}

TEST(Random, WithBits) {
    ResetSeed(12);
    Int r;
    EXPECT_FALSE(RandomWithBits(r, 0));
    EXPECT_FALSE(RandomWithBits(r, -3));
    ASSERT_TRUE(RandomWithBits(r, 1));
    EXPECT_EQ(kvtest::Show(r), "1");
    ASSERT_TRUE(RandomWithBits(r, 33));
    EXPECT_EQ(r.r.size, 2);
    EXPECT_EQ(r.r.limbs[1], 1u);
    for (int n = 1; n <= 200; ++n) {
        ASSERT_TRUE(RandomWithBits(r, n));
        ASSERT_EQ(NumBits(r), n);
        ASSERT_EQ(r.r.size, (n + 31) / 32);
    }
    // The low bits are not stuck: over many draws every bit position varies.
    std::uint32_t ors = 0, ands = ~0u;
    for (int i = 0; i < 200; ++i) {
        RandomWithBits(r, 64);
        ors |= r.r.limbs[0];
        ands &= r.r.limbs[0];
    }
    EXPECT_EQ(ors, ~0u);
    EXPECT_EQ(ands, 0u);
}
