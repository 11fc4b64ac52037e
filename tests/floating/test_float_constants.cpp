// The constants pi, e and ln 2: the series behind the caches within a few
// units of the last place at every precision, on both sides of the switch to
// binary splitting, and the served values correctly rounded.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "FloatOracle.h"
#include "floating/Elementary.h"
#include "floating/Float.h"
#include "floating/FloatToolkit.h"

namespace {

using kvtest::Mpfr;

struct Constant {
    const char* name;
    void (*compute)(kv::BigFloat&);
    void (*served)(kv::BigFloat&);
    std::function<void(mpfr_t)> exact;
};

const std::vector<Constant>& Constants() {
    static const std::vector<Constant> table = {
        {"pi", kv::ComputePi, kv::FloatPi, [](mpfr_t r) { mpfr_const_pi(r, MPFR_RNDN); }},
        {"e", kv::ComputeE, kv::FloatE, [](mpfr_t r) {
             mpfr_set_ui(r, 1, MPFR_RNDN);
             mpfr_exp(r, r, MPFR_RNDN);
         }},
        {"ln 2", kv::ComputeLn2, kv::FloatLn2, [](mpfr_t r) { mpfr_const_log2(r, MPFR_RNDN); }},
    };
    return table;
}

struct Words {
    explicit Words(std::int32_t w) : saved(kv::precisionWords) { kv::precisionWords = w; }
    ~Words() { kv::precisionWords = saved; }
    std::int32_t saved;
};

TEST(Constants, SeriesWithinAFewUnitsAtEveryPrecision) {
    std::vector<std::int32_t> sizes;
    for (std::int32_t w = 1; w <= 64; ++w) sizes.push_back(w);
    for (std::int32_t w : {100, 257, 1000, 4001}) sizes.push_back(w);
    for (const Constant& c : Constants()) {
        for (std::int32_t w : sizes) {
            Words words(w);
            kv::Float ours;
            c.compute(ours.rec());
            kv::FloatNormalize(ours.rec());
            Mpfr exact(32 * w + 128);
            c.exact(exact.v);
            // Term by term each addition rounds; binary splitting rounds a
            // handful of times in all (from 40 words).
            const double bound = w >= 40 ? 4.0 : 16.0;
            EXPECT_LE(kvtest::ulpsOff(ours.rec(), exact.v, w), bound) << c.name << " at " << w << " words";
        }
    }
}

TEST(Constants, ServedCorrectlyRounded) {
    for (const Constant& c : Constants()) {
        for (std::int32_t w : {3, 39, 40, 41, 150, 2000, 45, 2}) {
            Words words(w);
            kv::Float ours;
            c.served(ours.rec());
            Mpfr exact(32 * w + 128);
            c.exact(exact.v);
            EXPECT_LE(kvtest::ulpsOff(ours.rec(), exact.v, w), 0.5) << c.name << " at " << w << " words";
            EXPECT_LE(kv::UsedSize(ours.rec().mantissa), static_cast<std::size_t>(w));
        }
    }
}

} // namespace
