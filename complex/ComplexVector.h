// ComplexVector: a fixed-length array of BigComplex values, index 0 first.
#pragma once
#include <cstdint>

#include "complex/BigComplex.h"

namespace kv {

// All-zero is the empty vector. The vector owns its components.
struct ComplexVector {
    BigComplex* components;
    std::int32_t count;
};

// Longest vector we allocate; longer requests are refused, not attempted.
inline constexpr std::int32_t kComplexVectorMaxCount = 1 << 24;

void ComplexVectorRelease(ComplexVector& v);
// n components, each 0 + 0i; n <= 0 gives the empty vector. False (v left
// unchanged) when n exceeds the limit or the storage cannot be had.
bool ComplexVectorInit(ComplexVector& v, std::int32_t n);
bool ComplexVectorCopy(ComplexVector& dest, const ComplexVector& src);
// Each component as '(re , im)' with `digits` digits and two line feeds;
// malloc'ed, caller frees. Empty text for an empty vector.
char* ComplexVectorToText(const ComplexVector& v, std::int32_t digits);

} // namespace kv
