// Scratch records for the complex sources: temporaries in static storage, one
// owner each, storage kept between calls and released at exit.
#pragma once
#include "complex/BigComplex.h"

namespace kv {

struct ScratchReal {
    BigFloat v{};
    constexpr ScratchReal() = default;
    ScratchReal(const ScratchReal&) = delete;
    ScratchReal& operator=(const ScratchReal&) = delete;
    ~ScratchReal() { FloatRelease(v); }
    operator BigFloat&() { return v; }
};

struct ScratchComplex {
    BigComplex v{};
    constexpr ScratchComplex() = default;
    ScratchComplex(const ScratchComplex&) = delete;
    ScratchComplex& operator=(const ScratchComplex&) = delete;
    ~ScratchComplex() { ComplexRelease(v); }
    operator BigComplex&() { return v; }
};

} // namespace kv
