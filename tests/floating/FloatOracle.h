// MPFR as the oracle for BigFloat: exact conversion of a record, and the
// check that a printed result agrees with the correctly rounded value.
#pragma once
#include <gmp.h>
#include <mpfr.h>

#include <cstdlib>
#include <string>

#include "floating/BigFloat.h"

namespace kvtest {

// dest = x exactly (dest's precision must hold x's mantissa).
inline void toMpfr(mpfr_t dest, const kv::BigFloat& x) {
    mpz_t m;
    mpz_init(m);
    const int n = x.mantissa.size < 0 ? -x.mantissa.size : x.mantissa.size;
    mpz_import(m, static_cast<std::size_t>(n), -1, sizeof(kv::Limb), 0, 0, x.mantissa.limbs);
    if (x.mantissa.size < 0) mpz_neg(m, m);
    mpfr_set_z_2exp(dest, m, x.exponent, MPFR_RNDN);
    mpz_clear(m);
}

// MPFR's default exponent range (about 2^+-2^30) is narrower than ours
// (2^+-2^31): widen it once so that its results do not overflow first.
inline void widenMpfrRange() {
    static const bool done = (mpfr_set_emax(mpfr_get_emax_max()), mpfr_set_emin(mpfr_get_emin_min()), true);
    (void)done;
}

struct Mpfr {
    mpfr_t v;
    explicit Mpfr(mpfr_prec_t bits) {
        widenMpfrRange();
        mpfr_init2(v, bits);
    }
    Mpfr(mpfr_prec_t bits, const kv::BigFloat& x) : Mpfr(bits < 64 * (std::abs(x.mantissa.size) + 1) ? 64 * (std::abs(x.mantissa.size) + 1) : bits) { toMpfr(v, x); }
    ~Mpfr() { mpfr_clear(v); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
};

// Empty when `text` (our output with `digits` significant digits) lies
// within one unit of its last digit from `exact` rounded to `digits` digits;
// otherwise a description of the difference.
inline std::string digitsDisagree(const std::string& text, const mpfr_t exact, int digits) {
    const mpfr_prec_t bits = static_cast<mpfr_prec_t>(digits * 3.33) + 128;
    mpfr_exp_t e10 = 0;
    char* ref = mpfr_get_str(nullptr, &e10, 10, static_cast<std::size_t>(digits), exact, MPFR_RNDN);
    std::string refText = ref;
    mpfr_free_str(ref);
    Mpfr r(bits), ours(bits), diff(bits), unit(bits);
    // refText is the digit string d1...dn (with its sign): value 0.d1...dn x 10^e10.
    mpfr_set_str(r.v, refText.c_str(), 10, MPFR_RNDN);
    mpfr_ui_pow_ui(unit.v, 10, static_cast<unsigned long>(std::labs(e10 - digits)), MPFR_RNDN);
    if (e10 - digits < 0) mpfr_ui_div(unit.v, 1, unit.v, MPFR_RNDN);
    mpfr_mul(r.v, r.v, unit.v, MPFR_RNDN);
    if (mpfr_set_str(ours.v, text.c_str(), 10, MPFR_RNDN) != 0) return "unreadable text " + text;
    mpfr_sub(diff.v, ours.v, r.v, MPFR_RNDN);
    mpfr_abs(diff.v, diff.v, MPFR_RNDN);
    mpfr_mul_d(unit.v, unit.v, 1.000001, MPFR_RNDN);
    if (mpfr_cmp(diff.v, unit.v) <= 0) return "";
    mpfr_div(diff.v, diff.v, unit.v, MPFR_RNDN);
    return text + " vs " + refText + " e" + std::to_string(e10) + ": off by " +
           std::to_string(mpfr_get_d(diff.v, MPFR_RNDN)) + " units";
}

// |ours - exact| in units of the last place of a `words`-word result
// (2^(top(exact) - 32 words + 1)); the floating functions promise at most one.
inline double ulpsOff(const kv::BigFloat& ours, const mpfr_t exact, int words) {
    if (mpfr_zero_p(exact)) return ours.mantissa.size == 0 ? 0.0 : 1e300;
    Mpfr o(mpfr_get_prec(exact), ours), diff(mpfr_get_prec(exact) + 64 * (std::abs(ours.mantissa.size) + 2));
    mpfr_sub(diff.v, o.v, exact, MPFR_RNDN);
    if (mpfr_zero_p(diff.v)) return 0.0;
    mpfr_abs(diff.v, diff.v, MPFR_RNDN);
    mpfr_mul_2si(diff.v, diff.v, 32L * words - mpfr_get_exp(exact), MPFR_RNDN);
    return mpfr_get_d(diff.v, MPFR_RNDN);
}

} // namespace kvtest
