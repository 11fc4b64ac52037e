// Shared by the BigComplex binding files.
#pragma once
#include "complex/BigComplex.h"
#include "plugin/Binding.h"

namespace kv::plugin {

inline BigComplex& C(void* o) { return rec<BigComplex>(o); }

// make<BigComplex> that reports a part leaving the binary exponent range as
// kvOverflowOrNegativeException (returning nil) instead of a false zero.
template <class F> void* makeComplex(F&& compute) {
    floatRangeError = false;
    void* obj = make<BigComplex>(compute);
    if (obj && floatRangeError) {
        floatRangeError = false;
        return fail(Cls::OverflowOrNegative);
    }
    return obj;
}

} // namespace kv::plugin
