// sinh and cosh of one argument together, for the complex functions that need
// both: one exponential serves the two.
#pragma once
#include "floating/BigFloat.h"

namespace kv {

// With 64 guard bits, each result rounded once. Near zero sinh comes from its
// series, so it keeps its relative accuracy where e^x - e^-x would cancel.
void FloatSinhCosh(BigFloat& sinh, BigFloat& cosh, const BigFloat& x);

} // namespace kv
