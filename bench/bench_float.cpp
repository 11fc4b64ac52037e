// BigFloat next to MPFR: square root, exponential, logarithm, pi and decimal
// output at 10^2, 10^3 and 10^4 digits, in one run, with the ratio.
//
// kvmath runs its own algorithms: the integer square root of a padded
// mantissa, Taylor series summed term by term at full precision, the
// Bailey-Borwein-Plouffe series for pi. Pi is timed cold on both sides (our
// cache is refilled by raising the precision, MPFR's is freed); exp and log
// are timed warm, with e and ln 2 already cached.
//
// usage: bench_float [maxDigits]   (default 10000)
#include <mpfr.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Timing.h"

#include "floating/Float.h"

namespace {

using bench::cpuNow;
using bench::human;

template <class F> double timeIt(F&& f) { return bench::timeIt(f, 100000); }

void row(const char* what, int digits, double ours, double theirs) {
    std::printf("| %-5s | %6d | %10s | %10s | %8.1f |\n", what, digits, human(ours).c_str(), human(theirs).c_str(),
                ours / theirs);
}

// A fixed argument with all digits significant: 1.2345678901234...
std::string argumentText(int digits) {
    std::string s = "1.";
    for (int i = 0; i < digits; ++i) s += char('0' + (i * 7 + 3) % 10);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const int maxDigits = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::printf("| op    | digits |     kvmath |       MPFR | ratio    |\n");
    std::printf("|-------|--------|------------|------------|----------|\n");
    for (int digits = 100; digits <= maxDigits; digits *= 10) {
        kv::SetPrecision(digits);
        const mpfr_prec_t bits = 32 * kv::precisionWords;  // the same mantissa width
        const std::string text = argumentText(digits);
        kv::Float x(text.c_str());
        mpfr_t mx, mr;
        mpfr_inits2(bits, mx, mr, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_str(mx, text.c_str(), 10, MPFR_RNDN);

        // Pi cold: one call each.
        double t0 = cpuNow();
        kv::Float pi = kv::Float::pi();
        const double ourPi = cpuNow() - t0;
        mpfr_free_cache();
        t0 = cpuNow();
        mpfr_const_pi(mr, MPFR_RNDN);
        const double theirPi = cpuNow() - t0;

        kv::Float r;
        r = exp(x);  // fills the e and ln 2 caches
        r = log(x);
        row("sqrt", digits, timeIt([&] { r = sqrt(x); }), timeIt([&] { mpfr_sqrt(mr, mx, MPFR_RNDN); }));
        row("exp", digits, timeIt([&] { r = exp(x); }), timeIt([&] { mpfr_exp(mr, mx, MPFR_RNDN); }));
        row("log", digits, timeIt([&] { r = log(x); }), timeIt([&] { mpfr_log(mr, mx, MPFR_RNDN); }));
        row("pi", digits, ourPi, theirPi);
        row("Str", digits, timeIt([&] { std::free(kv::FloatToText(x.rec(), digits)); }), timeIt([&] {
                mpfr_exp_t e;
                mpfr_free_str(mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(digits), mx, MPFR_RNDN));
            }));
        mpfr_clears(mx, mr, static_cast<mpfr_ptr>(nullptr));
        std::fflush(stdout);
    }
    return 0;
}
