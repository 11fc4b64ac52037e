// exp, log, sin, cos and atan next to MPFR at 10^2 .. 10^6 digits, in one
// run, with the ratio (best of alternating rounds below 10^6 digits). Both
// sides work at the same mantissa width; the constants (pi, ln 2) are cached
// on both sides before timing, so each row is the function's own cost.
//
// usage: bench_float_functions [maxDigits [minDigits [names]]]
//        (default 1000000, 100, every function; names: a comma list such as log,exp)
#include <mpfr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Timing.h"

#include "floating/Float.h"
#include "floating/Trig.h"

namespace {

using bench::human;

void row(const char* what, int digits, double ours, double theirs) {
    std::printf("| %-4s | %7d | %10s | %10s | %6.2f |\n", what, digits, human(ours).c_str(), human(theirs).c_str(),
                ours / theirs);
    std::fflush(stdout);
}

// An argument with every digit significant: 0.7234567... (inside every
// function's domain, away from the special points).
std::string argumentText(int digits) {
    std::string s = "0.7";
    for (int i = 1; i < digits; ++i) s += char('0' + (i * 7 + 3) % 10);
    return s;
}

struct Function {
    const char* name;
    void (*ours)(kv::BigFloat&, const kv::BigFloat&);
    int (*theirs)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
};

} // namespace

int main(int argc, char** argv) {
    const int maxDigits = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int minDigits = argc > 2 ? std::atoi(argv[2]) : 100;
    const std::string names = argc > 3 ? "," + std::string(argv[3]) + "," : "";
    const Function functions[] = {{"exp", kv::FloatExp, mpfr_exp},
                                  {"log", kv::FloatLog, mpfr_log},
                                  {"sin", kv::FloatSin, mpfr_sin},
                                  {"cos", kv::FloatCos, mpfr_cos},
                                  {"atan", kv::FloatAtan, mpfr_atan}};
    std::printf("| op   |  digits |     kvmath |       MPFR |  ratio |\n");
    std::printf("|------|---------|------------|------------|--------|\n");
    for (int digits = minDigits; digits <= maxDigits; digits *= 10) {
        kv::SetPrecision(digits);
        const mpfr_prec_t bits = 32 * kv::precisionWords;  // the same mantissa width
        const std::string text = argumentText(digits);
        kv::Float x(text.c_str()), r;
        mpfr_t mx, mr;
        mpfr_inits2(bits, mx, mr, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_str(mx, text.c_str(), 10, MPFR_RNDN);
        const int reps = digits >= 100000 ? 1 : 1000000;
        // The constants first on both sides (pi for the reductions and the
        // AGM, ln 2 for exp and log), ours with the functions' guard words.
        kv::precisionWords += 40;
        kv::Float::pi();
        kv::Float::ln2();
        kv::precisionWords -= 40;
        mpfr_t wide;  // MPFR's functions work some bits above the target too
        mpfr_init2(wide, bits + 4096);
        mpfr_const_pi(wide, MPFR_RNDN);
        mpfr_const_log2(wide, MPFR_RNDN);
        mpfr_clear(wide);
        for (const Function& f : functions) {
            if (!names.empty() && names.find("," + std::string(f.name) + ",") == std::string::npos) continue;
            if (digits < 100000) {  // warm the code and the scratch values
                f.ours(r.rec(), x.rec());
                f.theirs(mr, mx, MPFR_RNDN);
            }
            // The best of alternating rounds: on a loaded machine the load
            // falls on both sides in turn, and each side's fastest round is
            // the one least disturbed.
            double ours = 1e300, theirs = 1e300;
            const int rounds = digits < 100000 ? 6 : digits < 1000000 ? 3 : 1;
            for (int round = 0; round < rounds; ++round) {
                ours = std::min(ours, bench::timeIt([&] { f.ours(r.rec(), x.rec()); }, reps, 0.05));
                theirs = std::min(theirs, bench::timeIt([&] { f.theirs(mr, mx, MPFR_RNDN); }, reps, 0.05));
            }
            row(f.name, digits, ours, theirs);
        }
        mpfr_clears(mx, mr, static_cast<mpfr_ptr>(nullptr));
    }
    return 0;
}
