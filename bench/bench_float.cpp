// BigFloat next to MPFR: pi (cold), square root, division, decimal output
// (Str) and input (parse) at 10^2 .. maxDigits digits, and Euler's constant
// (cold) up to 10^4 digits, in one run, with the ratio kvmath / MPFR. Both
// sides work at the same mantissa width. The elementary functions are in
// bench_float_functions.
//
// The constants are timed cold on both sides: our caches are refilled by
// raising the precision (each size is larger than the last), MPFR's are freed.
//
// usage: bench_float [maxDigits]   (default 10000; 1000000 for the full table)
#include <mpfr.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Timing.h"

#include "floating/Float.h"
#include "special/Gamma.h"

namespace {

using bench::cpuNow;
using bench::human;

template <class F> double timeIt(F&& f) { return bench::timeIt(f, 100000); }

void row(const char* what, int digits, double ours, double theirs) {
    std::printf("| %-5s | %7d | %10s | %10s | %6.2f |\n", what, digits, human(ours).c_str(), human(theirs).c_str(),
                ours / theirs);
    std::fflush(stdout);
}

// Fixed arguments with all digits significant: 1.2345678901234... and
// 0.7418529630741...
std::string argumentText(int digits, int step, int offset, const char* lead) {
    std::string s = lead;
    for (int i = 0; i < digits; ++i) s += char('0' + (i * step + offset) % 10);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const int maxDigits = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::printf("| op    |  digits |     kvmath |       MPFR |  ratio |\n");
    std::printf("|-------|---------|------------|------------|--------|\n");
    for (int digits = 100; digits <= maxDigits; digits *= 10) {
        kv::SetPrecision(digits);
        const mpfr_prec_t bits = 32 * kv::precisionWords;  // the same mantissa width
        const std::string text = argumentText(digits, 7, 3, "1."), text2 = argumentText(digits, 3, 7, "0.");
        kv::Float x(text.c_str()), y(text2.c_str());
        mpfr_t mx, my, mr;
        mpfr_inits2(bits, mx, my, mr, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_str(mx, text.c_str(), 10, MPFR_RNDN);
        mpfr_set_str(my, text2.c_str(), 10, MPFR_RNDN);

        // Pi cold: one call each.
        double t0 = cpuNow();
        kv::Float pi = kv::Float::pi();
        const double ourPi = cpuNow() - t0;
        mpfr_free_cache();
        t0 = cpuNow();
        mpfr_const_pi(mr, MPFR_RNDN);
        const double theirPi = cpuNow() - t0;
        row("pi", digits, ourPi, theirPi);

        kv::Float r;
        row("sqrt", digits, timeIt([&] { r = sqrt(x); }), timeIt([&] { mpfr_sqrt(mr, mx, MPFR_RNDZ); }));
        row("div", digits, timeIt([&] { r = x / y; }), timeIt([&] { mpfr_div(mr, mx, my, MPFR_RNDZ); }));
        row("Str", digits, timeIt([&] { std::free(kv::FloatToText(x.rec(), digits)); }), timeIt([&] {
                mpfr_exp_t e;
                mpfr_free_str(mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(digits), mx, MPFR_RNDN));
            }));
        row("parse", digits, timeIt([&] { kv::FloatParse(r.rec(), text.c_str()); }),
            timeIt([&] { mpfr_set_str(mr, text.c_str(), 10, MPFR_RNDN); }));
        if (digits <= 10000) {
            t0 = cpuNow();
            kv::FloatEulerGamma(r.rec());
            const double ours = cpuNow() - t0;
            mpfr_free_cache();
            t0 = cpuNow();
            mpfr_const_euler(mr, MPFR_RNDN);
            row("euler", digits, ours, cpuNow() - t0);
        }
        mpfr_clears(mx, my, mr, static_cast<mpfr_ptr>(nullptr));
    }
    return 0;
}
