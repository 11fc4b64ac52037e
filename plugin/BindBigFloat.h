// Shared by the BigFloat binding files: result objects whose computation may
// leave the binary exponent range.
#pragma once
#include "floating/BigFloat.h"
#include "plugin/Binding.h"

namespace kv::plugin {

// make<BigFloat> that reports an exponent overflow or underflow in the
// computation as kvOverflowOrNegativeException (returning nil) instead of
// handing back a zero that is not the value.
template <class F> void* makeFloat(F&& compute) {
    floatRangeError = false;
    void* obj = make<BigFloat>(compute);
    if (obj && floatRangeError) {
        floatRangeError = false;
        return fail(Cls::OverflowOrNegative);
    }
    return obj;
}

// The four operations write their result through the mantissa like any
// destination, so it may start with a kept buffer (see SeedInteger).
template <class F> void* makeFloatReusing(F&& compute) {
    return makeFloat([&](BigFloat& r) {
        SeedInteger(r.mantissa);
        compute(r);
    });
}

} // namespace kv::plugin
