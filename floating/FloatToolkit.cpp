// The shared helpers of floating/FloatToolkit.h.
#include "floating/FloatToolkit.h"

#include <algorithm>
#include <bit>

#include "integer/MulDiv.h"

namespace kv {

std::int32_t WorkingPrecision::GuardedWords(std::int64_t bits) {
    const std::int64_t words = static_cast<std::int64_t>(precisionWords) + (std::max<std::int64_t>(bits, 0) + 31) / 32;
    return static_cast<std::int32_t>(std::min<std::int64_t>(words, INT32_MAX));
}

void FloatFromSmallInt(BigFloat& x, std::int64_t v) {
    const std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const Limb l[2] = {static_cast<Limb>(m), static_cast<Limb>(m >> 32)};
    AssignLimbs(x.mantissa, l, 2, v < 0);
    x.exponent = 0;
}

const BigFloat& FloatConstOne() {
    static Limb limb = 1;
    static const BigFloat one{{1, 1, &limb}, 0};
    return one;
}

const BigFloat& FloatConstHalf() {
    static Limb limb = 1;
    static const BigFloat half{{1, 1, &limb}, -1};
    return half;
}

DoubleConstant::DoubleConstant(double d) {
    WorkingPrecision fixed(2);
    FloatFromDouble(v_, d);
}

namespace {

// True when v (right to within 2^32 units of the last place of `computed`
// words) rounds to `words` words the same way as the exact value: the 32 bits
// below the kept ones must not be within that error of one half.
bool RoundingIsCertain(const BigFloat& v, std::int32_t computed, std::int32_t words) {
    if (computed - words < 2) return false;
    const std::size_t n = UsedSize(v.mantissa);
    if (n == 0) return true;
    // Left-align the magnitude in `computed` limbs.
    Scratch<BigInteger> m;
    const std::uint64_t shift = 32 * (static_cast<std::uint64_t>(computed) - std::min<std::uint64_t>(n, computed)) +
                                static_cast<unsigned>(std::countl_zero(v.mantissa.limbs[n - 1]));
    ShiftLeft(m, v.mantissa, static_cast<std::int32_t>(shift));
    const std::size_t mn = UsedSize(m.v);
    const std::size_t at = mn - static_cast<std::size_t>(words) - 1;  // the first limb below the kept ones
    const Limb d = m->limbs[at];
    return d != 0x7FFFFFFFu && d != 0x80000000u;
}

} // namespace

void CachedConstant::Get(BigFloat& result) {
    const std::int32_t words = precisionWords;
    while (!RoundingIsCertain(value_, words_, words)) {
        const std::int32_t w = std::max(words, words_) + 2;
        WorkingPrecision raised(w);
        compute_(value_);
        FloatNormalize(value_);
        words_ = w;
    }
    FloatCopy(result, value_);
    FloatNormalize(result);
}

} // namespace kv
