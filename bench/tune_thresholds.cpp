// Measures the crossovers of the integer kernels on this machine and prints
// integer/Thresholds.h with them. Each pair of neighbouring methods is timed
// on random operands at sizes growing by about 15%, alternating the two
// methods and keeping the median ratio of eleven paired rounds (CPU time: the
// machine may be shared); the crossover is the first size from which the faster method
// wins three sizes running. The methods are called one level deep, so each
// recursion below them still uses the thresholds compiled in, as the library
// would once the new header is in.
//
// The square's own basecase against the plain product, the second-thread
// transform length, the length from which reciprocal division wraps its
// products, the quotient-alone crossover and the factorial's are not measured and are
// printed as compiled. The
// divide-and-conquer division consults the compiled threshold inside its own
// recursion, so below it the two division methods time the same and that
// crossover is only meaningful above the compiled value. On a loaded machine
// the medians still wander: compare two runs before adopting a header.
//
// usage: tune_thresholds > integer/Thresholds.h
#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "Timing.h"

#include "integer/BigInteger.h"
#include "integer/HalfGcd.h"
#include "integer/Limbs.h"
#include "integer/NumberTheory.h"
#include "integer/Thresholds.h"

namespace {

namespace w64 = kv::limbs::w64;
using w64::Word;
using Words = std::vector<Word>;

std::mt19937_64 rng(2026);

Words randomWords(std::size_t n) {
    Words w(n);
    for (Word& x : w) x = rng();
    w[n - 1] |= Word{1} << 63;
    return w;
}

// Seconds per call over about 5 ms.
double quickTime(const std::function<void()>& f) {
    int reps = 0;
    const double start = bench::cpuNow();
    double now;
    do {
        f();
        ++reps;
        now = bench::cpuNow();
    } while (now - start < 0.005);
    return (now - start) / reps;
}

// Whether `fast` beats `slow` at size n: the median ratio of eleven rounds,
// each timing the two in turn. The host's speed drifts over seconds, so
// only times taken side by side are compared.
bool wins(const std::function<void()>& fast, const std::function<void()>& slow) {
    double ratio[11];
    for (double& x : ratio) {
        const double f = quickTime(fast);
        x = f / quickTime(slow);
    }
    std::nth_element(ratio, ratio + 5, ratio + 11);
    return ratio[5] < 1;
}

// The first size in [lo, hi] from which `beats(n)` holds three sizes running;
// hi when it never does.
std::size_t crossover(std::size_t lo, std::size_t hi, const std::function<bool(std::size_t)>& beats) {
    int run = 0;
    std::size_t first = hi;
    for (std::size_t n = lo; n <= hi; n = std::max(n + 1, n * 115 / 100)) {
        if (beats(n)) {
            if (run++ == 0) first = n;
            if (run == 3) return first;
        } else {
            run = 0;
        }
    }
    return hi;
}

using MulFn = void (*)(Word*, const Word*, std::size_t, const Word*, std::size_t);

std::size_t mulCrossover(MulFn fast, MulFn slow, std::size_t lo, std::size_t hi) {
    return crossover(lo, hi, [&](std::size_t n) {
        const Words a = randomWords(n), b = randomWords(n);
        Words r(2 * n);
        return wins([&] { fast(r.data(), a.data(), n, b.data(), n); },
                    [&] { slow(r.data(), a.data(), n, b.data(), n); });
    });
}

using SqrFn = void (*)(Word*, const Word*, std::size_t);

std::size_t sqrCrossover(SqrFn fast, SqrFn slow, std::size_t lo, std::size_t hi) {
    return crossover(lo, hi, [&](std::size_t n) {
        const Words a = randomWords(n);
        Words r(2 * n);
        return wins([&] { fast(r.data(), a.data(), n); }, [&] { slow(r.data(), a.data(), n); });
    });
}

using DivFn = void (*)(Word*, Word*, const Word*, std::size_t, const Word*, std::size_t);

std::size_t divCrossover(DivFn fast, DivFn slow, std::size_t lo, std::size_t hi) {
    return crossover(lo, hi, [&](std::size_t n) {
        const Words a = randomWords(2 * n), d = randomWords(n);
        Words q(n + 1), r(n);
        return wins([&] { fast(q.data(), r.data(), a.data(), 2 * n, d.data(), n); },
                    [&] { slow(q.data(), r.data(), a.data(), 2 * n, d.data(), n); });
    });
}

// Two random records of n words for the GCD.
struct GcdOperands {
    kv::BigInteger a{}, b{}, g{};
    explicit GcdOperands(std::size_t n) {
        for (kv::BigInteger* x : {&a, &b}) {
            const Words w = randomWords(n);
            x->size = static_cast<std::int32_t>(2 * n);
            kv::Reserve(*x);
            std::copy_n(reinterpret_cast<const kv::Limb*>(w.data()), 2 * n, x->limbs);
        }
    }
    ~GcdOperands() {
        for (kv::BigInteger* x : {&a, &b, &g}) kv::ReleaseInteger(*x);
    }
    void run() { kv::GreatestCommonDivisor(g, a, b); }
};

} // namespace

int main() {
    const std::size_t karatsuba = mulCrossover(w64::mul_karatsuba, w64::mul_basecase, 8, 120);
    const std::size_t toom3 = mulCrossover(w64::mul_toom3, w64::mul_karatsuba, 40, 600);
    const std::size_t toom4 = mulCrossover(w64::mul_toom4, w64::mul_toom3, 150, 3000);
    const std::size_t ntt = mulCrossover(w64::mul_ntt, w64::mul_toom4, 1000, 40000);
    const std::size_t sqrKaratsuba = sqrCrossover(w64::sqr_karatsuba, w64::sqr_basecase, 8, 160);
    const std::size_t sqrToom3 = sqrCrossover(w64::sqr_toom3, w64::sqr_karatsuba, 40, 600);
    const std::size_t sqrToom4 = sqrCrossover(w64::sqr_toom4, w64::sqr_toom3, 150, 3000);
    const std::size_t divDc = divCrossover(w64::divrem_dc, w64::divrem_schoolbook, 8, 400);
    const std::size_t divNewton = divCrossover(w64::divrem_newton, w64::divrem_dc, 2000, 120000);

    // The half-GCD against Lehmer's batches alone, then the size of the
    // half-GCD's base case at a size well inside the half-GCD's range.
    kv::HalfGcdCrossovers& tuning = kv::HalfGcdTuning();
    const kv::HalfGcdCrossovers compiled = tuning;
    const std::size_t gcdHalf = crossover(40, 2000, [&](std::size_t n) {
        GcdOperands ops(n);
        auto withHalf = [&] {  // one half-GCD step, then Lehmer
            tuning.halfWords = n - 1;
            ops.run();
        };
        auto lehmerOnly = [&] {
            tuning.halfWords = n;
            ops.run();
        };
        return wins(withHalf, lehmerOnly);
    });
    tuning.halfWords = compiled.halfWords;
    std::size_t gcdBase = compiled.baseWords;
    {
        GcdOperands ops(4000);
        double best = 1e300;
        for (std::size_t base : {10, 15, 20, 30, 40, 60, 80, 120, 160, 240}) {
            tuning.baseWords = base;
            double t[3];
            for (double& x : t) x = quickTime([&] { ops.run(); });
            std::sort(t, t + 3);
            if (t[1] < best) {
                best = t[1];
                gcdBase = base;
            }
        }
        tuning.baseWords = compiled.baseWords;
    }

    std::printf(
        "// Crossover sizes of the fast integer kernels, in 64-bit words, as measured\n"
        "// by bench/tune_thresholds on the machine that built this header (process CPU\n"
        "// time, median ratios of paired rounds). The square's basecase, the\n"
        "// second-thread lengths and the factorial's crossover are set by hand.\n"
        "#pragma once\n"
        "#include <cstddef>\n"
        "#include <cstdint>\n\n"
        "namespace kv::limbs::w64 {\n\n");
    auto line = [](const char* name, std::size_t v, const char* note) {
        std::printf("inline constexpr std::size_t %s = %zu;%s%s\n", name, v, *note ? "  // " : "", note);
    };
    line("kKaratsubaThreshold", karatsuba, "basecase below");
    line("kSqrTriangleWords", w64::kSqrTriangleWords, "a square as a plain product below");
    line("kSqrKaratsubaThreshold", sqrKaratsuba, "");
    line("kToom3Threshold", toom3, "Karatsuba below");
    line("kSqrToom3Threshold", sqrToom3, "");
    line("kToom4Threshold", toom4, "Toom-3 below");
    line("kSqrToom4Threshold", sqrToom4, "");
    line("kNttThreshold", ntt, "Toom-4 below");
    line("kSqrNttThreshold", w64::kSqrNttThreshold, "");
    std::printf("// Transform length from which a second thread takes half the work: chosen by\n"
                "// wall time with the second core free, where every length in use gains.\n"
                "inline constexpr std::size_t kNttThreadThreshold = 1u << %d;\n",
                std::countr_zero(w64::kNttThreadThreshold));
    line("kJoinSplitLimbs", w64::kJoinSplitLimbs, "result limbs up to which the join is split between threads");
    line("kDivDcThreshold", divDc, "schoolbook division below");
    line("kDivNewtonThreshold", divNewton, "divide-and-conquer below");
    line("kDivQCutWords", w64::kDivQCutWords, "quotient alone from cut operands from here");
    line("kDivWrapWords", w64::kDivWrapWords, "reciprocal division's wrapped products from here");
    std::printf("// Root words from which a square root level takes its remainder as a - s^2\n"
                "// modulo B^M - 1 from an estimated quotient (3%% to 9%% fewer instructions).\n");
    line("kWrapRootWords", w64::kWrapRootWords, "");
    line("kRadixDcThreshold", w64::kRadixDcThreshold, "quadratic conversion below");
    line("kRadixReciprocalWords", w64::kRadixReciprocalWords, "cached reciprocals of powers from here");
    line("kGcdHalfWords", gcdHalf, "Lehmer's GCD below");
    line("kHalfGcdBaseWords", gcdBase, "Lehmer's batches inside the half-GCD below");
    std::printf("// Factorial arguments below which the odd part is one running product rather\n"
                "// than the prime swing.\n"
                "inline constexpr std::uint32_t kOddFactorialProduct = %u;\n\n"
                "} // namespace kv::limbs::w64\n",
                static_cast<unsigned>(w64::kOddFactorialProduct));
    return 0;
}
