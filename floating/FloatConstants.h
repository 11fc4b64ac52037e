// The cached constants pi, e and ln 2, correctly rounded to the working
// precision (precisionWords); the first call at a precision computes them.
#pragma once

#include "floating/BigFloat.h"

namespace kv {

void FloatPi(BigFloat& result);
void FloatE(BigFloat& result);
void FloatLn2(BigFloat& result);

// The series behind the caches, at the working precision and within a few
// units of its last place.
void ComputePi(BigFloat& result);
void ComputeE(BigFloat& result);
void ComputeLn2(BigFloat& result);

} // namespace kv
