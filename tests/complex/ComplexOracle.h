// MPC as the oracle for BigComplex: exact conversion of a record, and the
// check that both printed parts agree with the exact value to one unit in
// their last digit.
#pragma once
#include <mpc.h>

#include <cstdlib>
#include <string>

#include "complex/BigComplex.h"
#include "floating/FloatOracle.h"

namespace kvtest {

struct Mpc {
    mpc_t v;
    explicit Mpc(mpfr_prec_t bits) { mpc_init2(v, bits); }
    ~Mpc() { mpc_clear(v); }
    Mpc(const Mpc&) = delete;
    Mpc& operator=(const Mpc&) = delete;
};

// dest = z exactly (dest's precision must hold both mantissas).
inline void toMpc(mpc_t dest, const kv::BigComplex& z) {
    toMpfr(mpc_realref(dest), z.re);
    toMpfr(mpc_imagref(dest), z.im);
}

inline std::string textOf(const kv::BigFloat& x, int digits) {
    char* t = kv::FloatToText(x, digits);
    std::string s = t;
    std::free(t);
    return s;
}

// Empty when both parts of `ours` print within one unit of the last of
// `digits` digits of `exact`; otherwise what differs.
inline std::string partsDisagree(const kv::BigComplex& ours, const mpc_t exact, int digits) {
    std::string re = digitsDisagree(textOf(ours.re, digits), mpc_realref(exact), digits);
    std::string im = digitsDisagree(textOf(ours.im, digits), mpc_imagref(exact), digits);
    if (re.empty() && im.empty()) return "";
    return "re: " + (re.empty() ? "ok" : re) + "; im: " + (im.empty() ? "ok" : im);
}

} // namespace kvtest
