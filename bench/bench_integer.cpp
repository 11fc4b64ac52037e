// BigInteger next to GMP: product, quotient, decimal output and input,
// factorial, integer square root, GCD and extended GCD at 10^2 to 10^5
// decimal digits, in one run, with the ratio kvmath / GMP (above 1: GMP is
// faster). GCD rows are medians of alternating rounds; above maxDigits, up to
// gcdMaxDigits, GCD and extended GCD alone: medians of three alternating calls
// up to 10^6 digits, one call of each side beyond.
//
// Operands are the same numbers on both sides (converted through raw limbs).
// The quotient divides a 2n-digit number by an n-digit one; the factorial
// takes the x whose x! has about n digits; the square root is of a 2n-digit
// number.
//
// usage: bench_integer [--gcd] [maxDigits [gcdMaxDigits]]
//   (defaults 100000 and 10000000; --gcd: the GCD rows only)
#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>

#include "Timing.h"

#include "integer/BigInteger.h"
#include "integer/MulDiv.h"
#include "integer/NumberTheory.h"

namespace {

using bench::cpuNow;
using bench::human;

using bench::timeIt;

void row(const char* what, int digits, double ours, double theirs) {
    std::printf("| %-10s | %6d | %10s | %10s | %6.2f |\n", what, digits, human(ours).c_str(), human(theirs).c_str(),
                ours / theirs);
    std::fflush(stdout);
}

void toMpz(mpz_ptr out, const kv::BigInteger& x) {
    mpz_import(out, static_cast<size_t>(x.size < 0 ? -x.size : x.size), -1, sizeof(kv::Limb), 0, 0, x.limbs);
    if (x.size < 0) mpz_neg(out, out);
}

// A random number of exactly `digits` decimal digits, same on both sides.
void randomNumber(kv::BigInteger& ours, mpz_ptr theirs, gmp_randstate_t st, int digits) {
    mpz_t lo;
    mpz_init(lo);
    mpz_ui_pow_ui(lo, 10, static_cast<unsigned long>(digits - 1));
    mpz_urandomm(theirs, st, lo);
    mpz_mul_ui(theirs, theirs, 9);
    mpz_add(theirs, theirs, lo);  // in [10^(d-1), 10^d)
    mpz_clear(lo);
    char* text = mpz_get_str(nullptr, 10, theirs);
    kv::ParseDecimal(ours, text);
    void (*freefunc)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &freefunc);
    freefunc(text, std::strlen(text) + 1);
}

// The x with log10(x!) closest to `digits` from below.
unsigned long factorialArgument(int digits) {
    unsigned long x = 1;
    double logSum = 0;
    while (logSum + std::log10(static_cast<double>(x + 1)) < digits) logSum += std::log10(static_cast<double>(++x));
    return x;
}

// Medians of five alternating rounds, for the slower operations where one
// timing of each side would mostly measure the neighbours' load.
struct Pair {
    double ours, theirs;
};
template <class F, class G> Pair alternate(F&& ours, G&& theirs) {
    constexpr int kRounds = 5;
    double o[kRounds], t[kRounds];
    for (int i = 0; i < kRounds; ++i) {
        o[i] = timeIt(ours);
        t[i] = timeIt(theirs);
    }
    std::sort(o, o + kRounds);
    std::sort(t, t + kRounds);
    return {o[kRounds / 2], t[kRounds / 2]};
}

bool same(const kv::BigInteger& ours, mpz_srcptr theirs) {
    mpz_t t;
    mpz_init(t);
    toMpz(t, ours);
    const bool ok = mpz_cmp(t, theirs) == 0;
    mpz_clear(t);
    return ok;
}


// Medians of `rounds` alternating single calls: at millions of digits a call
// takes seconds.
template <class F, class G> Pair calls(int rounds, F&& ours, G&& theirs) {
    double o[3], t[3];
    for (int i = 0; i < rounds; ++i) {
        const double t0 = cpuNow();
        ours();
        const double t1 = cpuNow();
        theirs();
        o[i] = t1 - t0;
        t[i] = cpuNow() - t1;
    }
    std::sort(o, o + rounds);
    std::sort(t, t + rounds);
    return {o[rounds / 2], t[rounds / 2]};
}

// rounds 0: alternating timed rounds; else that many single calls (at most 3).
bool gcdRows(int digits, kv::BigInteger& a, kv::BigInteger& b, mpz_srcptr ma, mpz_srcptr mb, int rounds) {
    kv::BigInteger r{}, gx{}, gy{};
    mpz_t mr, ms, mt;
    mpz_inits(mr, ms, mt, static_cast<mpz_ptr>(nullptr));
    auto gOurs = [&] { kv::GreatestCommonDivisor(r, a, b); };
    auto gTheirs = [&] { mpz_gcd(mr, ma, mb); };
    const Pair g = rounds ? calls(rounds, gOurs, gTheirs) : alternate(gOurs, gTheirs);
    bool ok = same(r, mr);
    row("GCD", digits, g.ours, g.theirs);
    auto xOurs = [&] { kv::ExtendedGCD(gx, gy, r, a, b); };
    auto xTheirs = [&] { mpz_gcdext(mr, ms, mt, ma, mb); };
    const Pair x = rounds ? calls(rounds, xOurs, xTheirs) : alternate(xOurs, xTheirs);
    if (r.size < 0) r.size = -r.size;
    ok &= same(r, mr);
    row("ExtGCD", digits, x.ours, x.theirs);
    mpz_clears(mr, ms, mt, static_cast<mpz_ptr>(nullptr));
    for (kv::BigInteger* p : {&r, &gx, &gy}) kv::ReleaseInteger(*p);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const bool gcdOnly = argc > 1 && std::strcmp(argv[1], "--gcd") == 0;
    if (gcdOnly) {
        --argc;
        ++argv;
    }
    const int maxDigits = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int gcdMaxDigits = argc > 2 ? std::atoi(argv[2]) : 10000000;
    gmp_randstate_t st;
    gmp_randinit_mt(st);
    gmp_randseed_ui(st, 2024);
    std::printf("| op         | digits |     kvmath |        GMP |  ratio |\n");
    std::printf("|------------|--------|------------|------------|--------|\n");
    bool allSame = true;
    int digits = 100;
    for (; digits <= maxDigits; digits *= 10) {
        kv::BigInteger a{}, b{}, big{}, r{}, x{};
        mpz_t ma, mb, mbig, mr;
        mpz_inits(ma, mb, mbig, mr, static_cast<mpz_ptr>(nullptr));
        randomNumber(a, ma, st, digits);
        randomNumber(b, mb, st, digits);
        randomNumber(big, mbig, st, 2 * digits);
        if (!gcdOnly) {
            double ours = timeIt([&] { kv::Multiply(r, a, b); });
            double theirs = timeIt([&] { mpz_mul(mr, ma, mb); });
            allSame &= same(r, mr);
            row("Multiply", digits, ours, theirs);

            ours = timeIt([&] { kv::Divide(r, big, b); });
            theirs = timeIt([&] { mpz_tdiv_q(mr, mbig, mb); });
            allSame &= same(r, mr);
            row("Divide", digits, ours, theirs);

            std::string ourText, gmpText;
            ours = timeIt([&] {
                char* t = kv::FormatDecimal(a);
                ourText.assign(t);
                std::free(t);
            });
            std::string buf(static_cast<size_t>(digits) + 2, '\0');
            theirs = timeIt([&] { mpz_get_str(buf.data(), 10, ma); });
            allSame &= ourText == std::string(buf.c_str());
            row("Format", digits, ours, theirs);

            ours = timeIt([&] { kv::ParseDecimal(r, ourText.c_str()); });
            theirs = timeIt([&] { mpz_set_str(mr, ourText.c_str(), 10); });
            allSame &= same(r, mr);
            row("Parse", digits, ours, theirs);

            const unsigned long fx = factorialArgument(digits);
            kv::SetFromInt32(x, static_cast<std::int32_t>(fx));
            ours = timeIt([&] { kv::Factorial(r, x); });
            theirs = timeIt([&] { mpz_fac_ui(mr, fx); });
            allSame &= same(r, mr);
            row("Factorial", digits, ours, theirs);

            ours = timeIt([&] { kv::IntegerSqrt(r, big); });
            theirs = timeIt([&] { mpz_sqrt(mr, mbig); });
            allSame &= same(r, mr);
            row("Sqrt", digits, ours, theirs);
        }
        allSame &= gcdRows(digits, a, b, ma, mb, 0);

        mpz_clears(ma, mb, mbig, mr, static_cast<mpz_ptr>(nullptr));
        for (kv::BigInteger* p : {&a, &b, &big, &r, &x}) kv::ReleaseInteger(*p);
    }
    for (; digits <= gcdMaxDigits; digits *= 10) {
        kv::BigInteger a{}, b{};
        mpz_t ma, mb;
        mpz_inits(ma, mb, static_cast<mpz_ptr>(nullptr));
        randomNumber(a, ma, st, digits);
        randomNumber(b, mb, st, digits);
        allSame &= gcdRows(digits, a, b, ma, mb, digits <= 1000000 ? 3 : 1);
        mpz_clears(ma, mb, static_cast<mpz_ptr>(nullptr));
        kv::ReleaseInteger(a);
        kv::ReleaseInteger(b);
    }
    gmp_randclear(st);
    if (!allSame) {
        std::printf("MISMATCH: a kvmath result differs from GMP's\n");
        return 1;
    }
    return 0;
}
