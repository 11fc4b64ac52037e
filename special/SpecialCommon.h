// Helpers shared by the special functions (not part of the public surface):
// exact small integers, the integer part of a float, rounding a result back
// to the caller's word count, and the iteration limits that turn a series or
// continued fraction that does not settle into a reported failure.
#pragma once
#include <cmath>
#include <cstdint>

#include "floating/Float.h"
#include "floating/FloatToolkit.h"

namespace kv::special {

// The integer v exactly (no decimal text as with Float(double)).
inline Float Int(std::int64_t v) {
    Float f;
    FloatFromSmallInt(f.rec(), v);
    return f;
}

// trunc(x) when it fits an int32 (true), whether or not x is an integer.
inline bool TruncInt32(const BigFloat& x, std::int32_t& n) {
    Float t;
    FloatTrunc(t.rec(), x);
    return FloatAsInt32(t.rec(), n);
}

inline bool IsInt32(const BigFloat& x, std::int32_t& n) { return FloatAsInt32(x, n); }

// result = v rounded to the current precisionWords (the one rounding back).
inline void RoundTo(BigFloat& result, const Float& v) {
    FloatCopy(result, v.rec());
    FloatNormalize(result);
}

// Bits kept at the current working precision.
inline std::int64_t WorkingBits() { return 32 * static_cast<std::int64_t>(precisionWords); }

// A generous bound for a series whose terms shrink at least geometrically
// once past their largest one: proportional to the working precision, plus
// `extra` for the terms that grow first (callers pass a multiple of |z|).
inline std::int64_t SeriesLimit(double extra = 0) {
    const double n = 64.0 * static_cast<double>(WorkingBits()) + 1000.0 + 4.0 * extra;
    return n > 4e9 ? INT64_C(4000000000) : static_cast<std::int64_t>(n);
}

// floor(log2 |x|) as a double, -1e9 for zero.
inline double Log2Abs(const Float& x) { return x.isZero() ? -1e9 : static_cast<double>(TopBit64(x.rec())); }

} // namespace kv::special
