// The BigFraction record: num / den, both BigInteger. Arithmetic results are
// reduced with a positive denominator; the all-zero record reads as 0.
#pragma once
#include "integer/BigInteger.h"

namespace kv {

struct BigFraction {
    BigInteger num;
    BigInteger den;
};

inline void ReleaseFraction(BigFraction& f) {
    ReleaseInteger(f.num);
    ReleaseInteger(f.den);
}

} // namespace kv
