// Helpers shared by the floating sources: scratch floats, exponent range
// checks and small constants. Not part of the public surface.
#pragma once
#include <cstdint>

#include "floating/BigFloat.h"
#include "integer/Scratch.h"

namespace kv {

// A temporary BigFloat in static storage; see ScratchInteger.
struct ScratchFloat {
    BigFloat v{};
    constexpr ScratchFloat() = default;
    ScratchFloat(const ScratchFloat&) = delete;
    ScratchFloat& operator=(const ScratchFloat&) = delete;
    ~ScratchFloat() { FloatRelease(v); }
    operator BigFloat&() { return v; }
    BigFloat* operator->() { return &v; }
};

// Stores e as x's exponent; outside the int32 range x becomes zero and the
// range error is flagged instead of wrapping.
inline bool StoreExponent(BigFloat& x, std::int64_t e) {
    if (e < INT32_MIN || e > INT32_MAX) {
        floatRangeError = true;
        FloatSetZero(x);
        return false;
    }
    x.exponent = static_cast<std::int32_t>(e);
    return true;
}

// floor(log2 |x|) without the int32 clamp of FloatTopBit; 0 for zero.
std::int64_t TopBit64(const BigFloat& x);

// Rounds the magnitude m (sign in m.size) with exponent e, as FloatNormalize.
void NormalizeParts(BigInteger& m, std::int64_t& e);

// The value of a Double that converts exactly; used for the small constants
// and integer divisors of the series (FloatFromDouble gives the same value).
void FloatFromSmallInt(BigFloat& x, std::int64_t v);

// Read-only constants: 1 and 0.5 (mantissa 1, exponent 0 / -1).
const BigFloat& FloatConstOne();
const BigFloat& FloatConstHalf();

} // namespace kv
