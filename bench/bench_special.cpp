// Special functions next to MPFR and mpmath: Gamma(7.5), erf(1.5), J0(2.5)
// and E1(1.5) at 30, 100 and 1000 digits, in one run.
//
// kvmath and MPFR work with the same mantissa width (32 bits per word of
// kvSetPrecision(digits)); mpmath at mp.dps = digits, timed with timeit in
// one /usr/bin/python3 process (its time includes Python's call overhead).
// All three are timed warm: Euler's constant, pi and the Spouge and Stirling
// tables are cached after the first call on every side.
//
// usage: bench_special [maxDigits]   (default 1000)
#include <mpfr.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "Timing.h"

#include "floating/Float.h"
#include "special/Bessel.h"
#include "special/Erf.h"
#include "special/ExpIntegral.h"
#include "special/Gamma.h"

namespace {

using bench::human;

template <class F> double timeIt(F&& f) {
    f();  // warm the caches
    return bench::timeIt(f, 100000);
}

// mpmath's seconds per call, keyed by "function digits".
std::map<std::string, double> mpmathTimes(int maxDigits) {
    std::string script =
        "import timeit\n"
        "from mpmath import mp, mpf\n"
        "for d in (30, 100, 1000):\n"
        "    if d > " + std::to_string(maxDigits) + ": break\n"
        "    mp.dps = d\n"
        "    for name, f in (('gamma', lambda: mp.gamma(mpf('7.5'))), ('erf', lambda: mp.erf(mpf('1.5'))),\n"
        "                    ('j0', lambda: mp.besselj(0, mpf('2.5'))), ('e1', lambda: mp.e1(mpf('1.5')))):\n"
        "        f()\n"
        "        t = timeit.Timer(f)\n"
        "        n, s = t.autorange()\n"
        "        print(name, d, s / n)\n";
    std::map<std::string, double> out;
    const std::string cmd = "/usr/bin/python3 -c \"" + script + "\"";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char name[32];
    int d;
    double s;
    while (std::fscanf(p, "%31s %d %lf", name, &d, &s) == 3) out[std::string(name) + " " + std::to_string(d)] = s;
    pclose(p);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const int maxDigits = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::map<std::string, double> py = mpmathTimes(maxDigits);
    std::printf("| function   | digits |     kvmath |       MPFR |     mpmath | kvmath/MPFR |\n");
    std::printf("|------------|--------|------------|------------|------------|-------------|\n");
    for (int digits : {30, 100, 1000}) {
        if (digits > maxDigits) break;
        kv::SetPrecision(digits);
        kv::SetOutputPrecision(digits);
        const mpfr_prec_t bits = 32 * kv::precisionWords;
        mpfr_t x, r;
        mpfr_inits2(bits, x, r, static_cast<mpfr_ptr>(nullptr));
        kv::Float res, zero(0);
        auto row = [&](const char* what, const char* key, double ours, double theirs) {
            auto it = py.find(std::string(key) + " " + std::to_string(digits));
            const std::string m = it == py.end() ? std::string("-") : human(it->second);
            std::printf("| %-10s | %6d | %10s | %10s | %10s | %11.1f |\n", what, digits, human(ours).c_str(),
                        human(theirs).c_str(), m.c_str(), ours / theirs);
        };
        const kv::Float g("7.5"), e("1.5"), j("2.5"), one(1);
        double ours = timeIt([&] { kv::FloatGamma(res.rec(), g.rec()); });
        mpfr_set_d(x, 7.5, MPFR_RNDN);
        double theirs = timeIt([&] { mpfr_gamma(r, x, MPFR_RNDN); });
        row("Gamma(7.5)", "gamma", ours, theirs);

        ours = timeIt([&] { kv::Erf(res.rec(), e.rec()); });
        mpfr_set_d(x, 1.5, MPFR_RNDN);
        theirs = timeIt([&] { mpfr_erf(r, x, MPFR_RNDN); });
        row("erf(1.5)", "erf", ours, theirs);

        ours = timeIt([&] { kv::BesselJ(res.rec(), zero.rec(), j.rec()); });
        mpfr_set_d(x, 2.5, MPFR_RNDN);
        theirs = timeIt([&] { mpfr_j0(r, x, MPFR_RNDN); });
        row("J0(2.5)", "j0", ours, theirs);

        ours = timeIt([&] { kv::ExpIntegral(res.rec(), one.rec(), e.rec()); });
        mpfr_set_d(x, -1.5, MPFR_RNDN);  // Ei(-x) = -E1(x)
        theirs = timeIt([&] { mpfr_eint(r, x, MPFR_RNDN); });
        row("E1(1.5)", "e1", ours, theirs);
        mpfr_clears(x, r, static_cast<mpfr_ptr>(nullptr));
    }
    return 0;
}
