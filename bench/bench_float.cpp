// BigFloat next to MPFR: pi (cold), square root, division, decimal output
// (Str) and input (parse) at 10^2 .. maxDigits digits, and Euler's constant
// (cold) up to 10^4 digits, in one run, with the ratio kvmath / MPFR. Both
// sides work at the same mantissa width. The elementary functions are in
// bench_float_functions.
//
// The constants are timed cold on both sides: our caches are refilled by
// raising the precision (each size is larger than the last), MPFR's are freed.
//
// usage: bench_float [maxDigits [names]]   (default 10000, every row; 1000000 for
//        the full table; names: a comma list such as sqrt,div)
#include <mpfr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "Timing.h"

#include "floating/Float.h"
#include "special/Gamma.h"

namespace {

using bench::cpuNow;
using bench::human;

// Ours and theirs, the best of alternating rounds: on a loaded machine the
// load falls on both sides in turn, and each side's fastest round is the one
// least disturbed.
template <class F, class G> std::pair<double, double> sideBySide(F&& ours, G&& theirs) {
    double o = 1e300, t = 1e300;
    for (int round = 0; round < 3; ++round) {
        o = std::min(o, bench::timeIt(ours, 100000, 0.1));
        t = std::min(t, bench::timeIt(theirs, 100000, 0.1));
    }
    return {o, t};
}

void row(const char* what, int digits, double ours, double theirs) {
    std::printf("| %-5s | %7d | %10s | %10s | %6.2f |\n", what, digits, human(ours).c_str(), human(theirs).c_str(),
                ours / theirs);
    std::fflush(stdout);
}

void row(const char* what, int digits, std::pair<double, double> times) { row(what, digits, times.first, times.second); }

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
    const std::string names = argc > 2 ? "," + std::string(argv[2]) + "," : "";
    auto wanted = [&](const char* name) { return names.empty() || names.find("," + std::string(name) + ",") != std::string::npos; };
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
        double t0;
        if (wanted("pi")) {
            t0 = cpuNow();
            kv::Float pi = kv::Float::pi();
            const double ourPi = cpuNow() - t0;
            mpfr_free_cache();
            t0 = cpuNow();
            mpfr_const_pi(mr, MPFR_RNDN);
            const double theirPi = cpuNow() - t0;
            row("pi", digits, ourPi, theirPi);
        }

        kv::Float r;
        if (wanted("sqrt"))
            row("sqrt", digits, sideBySide([&] { r = sqrt(x); }, [&] { mpfr_sqrt(mr, mx, MPFR_RNDZ); }));
        if (wanted("div"))
            row("div", digits, sideBySide([&] { r = x / y; }, [&] { mpfr_div(mr, mx, my, MPFR_RNDZ); }));
        if (wanted("Str"))
            row("Str", digits, sideBySide([&] { std::free(kv::FloatToText(x.rec(), digits)); }, [&] {
                    mpfr_exp_t e;
                    mpfr_free_str(mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(digits), mx, MPFR_RNDN));
                }));
        if (wanted("parse"))
            row("parse", digits, sideBySide([&] { kv::FloatParse(r.rec(), text.c_str()); },
                                            [&] { mpfr_set_str(mr, text.c_str(), 10, MPFR_RNDN); }));
        if (digits <= 10000 && wanted("euler")) {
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
