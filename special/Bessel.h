// Bessel functions J, Y, I, K of real order nu and real argument x, their
// zeros, and the spherical j and y. Each returns false when it cannot vouch
// for its result (an asymptotic series that starts to grow before it
// settles, Newton's method that does not converge, an argument the method
// does not take); the result then holds what was computed.
//
// Methods and guard words (results rounded back to the caller's words W):
// - J: |x| < 40 the power series at one guard word, summed again with as
//   many more words as its alternating terms cancel (about |x| log2 e bits
//   near 40); |x| >= 40 Hankel's expansion for orders f and f + 1 (f the
//   fractional part) and the three-term recurrence up or down to nu, with the
//   series (three guard words) for nu > |x|. The Hankel sums are summed with a
//   guard word but count as settled at W words: they reach about e^-2x
//   relative size, so J fails there when W words ask for more (x = 40: 34
//   digits; for 100 digits, x above about 145).
// - Y: integer order by the logarithmic series below 40 (with the words its
//   cancellation costs) and by Hankel's expansion for Y_0, Y_1 and the upward
//   recurrence from 40 on; other orders from J_nu and J_-nu.
// - I: the power series, or above 16 W + 5|nu| its asymptotic expansion.
// - K: where the asymptotic expansion reaches W words (x above about
//   11 W + 10) K_0, K_1 or K_f, K_f+1 from it and the upward recurrence;
//   below, the logarithmic series (integer order) or (I_-nu - I_nu)/sin(nu pi)
//   with the 2x log2 e bits their cancellation costs.
// Negative x: integer-order J and I (J_n(-x) = (-1)^n J_n(x)); otherwise
// false (the binding raises kvBadInputException first). Y and K at x = 0 fail.
#pragma once
#include "floating/BigFloat.h"

namespace kv {

bool BesselJ(BigFloat& result, const BigFloat& nu, const BigFloat& x);
bool BesselY(BigFloat& result, const BigFloat& nu, const BigFloat& x);
bool BesselI(BigFloat& result, const BigFloat& nu, const BigFloat& x);
bool BesselK(BigFloat& result, const BigFloat& nu, const BigFloat& x);

// Newton's method on J_nu (isY false) or Y_nu from x0 until |Z(x)| is below
// 10^-outputDigits, then one more step; false on a zero derivative, after 100
// steps, when an iterate leaves x > 0, or when a value of J or Y on the way
// was one they could not vouch for (the last iterate is kept).
bool BesselZero(BigFloat& result, bool isY, const BigFloat& nu, const BigFloat& x0);

// j_n(x) = sqrt(pi/(2x)) J_{n+1/2}(x) (false for x < 0; 1 or 0 at x = 0),
// y_n(x) likewise from Y (false for x <= 0). n need not be whole.
bool SphericalBesselJ(BigFloat& result, const BigFloat& n, const BigFloat& x);
bool SphericalBesselY(BigFloat& result, const BigFloat& n, const BigFloat& x);

// True when nu and x are arguments the functions take at all: x >= 0, or an
// integer order for J and I (modified false) with x < 0.
bool BesselArgumentsAccepted(const BigFloat& nu, const BigFloat& x, bool integerOrdersOnNegative);

} // namespace kv
