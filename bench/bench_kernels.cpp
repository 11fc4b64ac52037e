// Integer operations side by side with GMP in one run: repeated timings
// taken in turn for both sides, the median ratio to GMP over the rounds and
// whether it is within the allowed factor.
// Usage: bench_kernels [--quick] [--cpu] [word]: --quick skips the 10^7-digit rows,
// --cpu times process CPU time instead of wall time,
// a word keeps only the operations whose name contains it. Peak memory rows
// run each product in a child process of its own.
// Which run judges which row: products from 10^5 digits use a second thread
// and are held to GMP's time in wall time with the second core free (a plain
// run on an idle machine); every other row is judged in process CPU time
// (--cpu), which a loaded machine leaves fair, and there counts both threads.
#include "integer/BigInteger.h"
#include "integer/MulDiv.h"
#include "integer/NumberTheory.h"

#include <gmp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Wall time, or with --cpu the process's CPU time: on a loaded machine the
// wall time of a two-thread product mostly measures the wait for a core.
bool cpuClock = false;
double now() {
    if (!cpuClock) return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Repetitions that make one timing last a few milliseconds, so that the
// clock's resolution does not matter.
int calibrate(const std::function<void()>& f) {
    int reps = 1;
    for (;;) {
        double t0 = now();
        for (int i = 0; i < reps; ++i) f();
        if (now() - t0 > 0.005 || reps >= (1 << 20)) return reps;
        reps *= 4;
    }
}

double once(const std::function<void()>& f, int reps) {
    double t0 = now();
    for (int i = 0; i < reps; ++i) f();
    return (now() - t0) / reps;
}

// Timings of ours and GMP's taken in turn, as pairs: the machine's speed
// drifts over seconds (other guests on the host), so each round's ratio
// compares the two sides under the same conditions, and the round with the
// median ratio is reported, its two times with it.
std::pair<double, double> medianRound(const std::function<void()>& ours, const std::function<void()>& gmp) {
    int ro = calibrate(ours), rg = calibrate(gmp);
    std::vector<std::pair<double, double>> rounds;
    auto start = Clock::now();
    while (rounds.size() < 3 || (rounds.size() < 31 && std::chrono::duration<double>(Clock::now() - start).count() < 2.0)) {
        const double o = once(ours, ro);
        rounds.emplace_back(o, once(gmp, rg));
    }
    if (rounds.size() % 2 == 0) rounds.pop_back();
    auto mid = rounds.begin() + rounds.size() / 2;
    std::nth_element(rounds.begin(), mid, rounds.end(),
                     [](const auto& x, const auto& y) { return x.first / x.second < y.first / y.second; });
    return *mid;
}

struct Operand {
    kv::BigInteger v{};
    mpz_t g;
    Operand() { mpz_init(g); }
    ~Operand() {
        kv::ReleaseInteger(v);
        mpz_clear(g);
    }
    void syncFromGmp() {
        size_t n = 0;
        std::vector<kv::Limb> limbs(mpz_size(g) * 2 + 1);
        mpz_export(limbs.data(), &n, -1, 4, 0, 0, g);
        kv::ReleaseInteger(v);
        v.capacity = v.size = static_cast<std::int32_t>(n);
        v.limbs = static_cast<kv::Limb*>(kv::AllocateOrThrow(n * sizeof(kv::Limb)));
        std::memcpy(v.limbs, limbs.data(), n * sizeof(kv::Limb));
        if (mpz_sgn(g) < 0) v.size = -v.size;
    }
};

gmp_randstate_t rng;

// A random number of exactly `digits` decimal digits.
void randomDigits(Operand& x, long digits) {
    mpz_t lo;
    mpz_init(lo);
    mpz_ui_pow_ui(lo, 10, digits - 1);
    mpz_mul_ui(x.g, lo, 9);
    mpz_urandomm(x.g, rng, x.g);
    mpz_add(x.g, x.g, lo);
    mpz_clear(lo);
    x.syncFromGmp();
}

void randomBits(Operand& x, long bits, bool odd) {
    mpz_urandomb(x.g, rng, bits);
    mpz_setbit(x.g, bits - 1);
    if (odd) mpz_setbit(x.g, 0);
    x.syncFromGmp();
}

bool sameValue(const kv::BigInteger& a, const mpz_t g) {
    Operand t;
    mpz_set(t.g, g);
    t.syncFromGmp();
    return kv::CompareSigned(a, t.v) == 0;
}

struct Row {
    std::string op, size;
    double ours, gmp, limit;
    bool correct;
};
std::vector<Row> rows;
std::string filter;
bool wanted(const std::string& op) { return filter.empty() || op.find(filter) != std::string::npos; }

void record(const std::string& op, const std::string& size, double limit, bool correct, double ours, double gmp) {
    rows.push_back({op, size, ours, gmp, limit, correct});
    std::printf("  %-28s %-7s %10.3g %10.3g %6.2f  %4.1f  %s\n", op.c_str(), size.c_str(), ours, gmp, ours / gmp, limit,
                !correct ? "WRONG" : ours / gmp <= limit ? "pass" : "FAIL");
    std::fflush(stdout);
}

const char* tenTo(long digits) {
    static char buf[16];
    int e = 0;
    for (long d = digits; d > 1; d /= 10) ++e;
    std::snprintf(buf, sizeof buf, "10^%d", e);
    return buf;
}


// Peak resident memory (MiB) of a fresh process that makes two random
// operands of `digits` decimal digits and multiplies them, with kvmath or GMP.
double peakMiB(long digits, bool gmp) {
    int fd[2];
    if (pipe(fd) != 0) return 0;
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        const long bits = static_cast<long>(digits * 3.3219280948873623) + 1;
        if (gmp) {
            mpz_t a, b, r;
            mpz_inits(a, b, r, nullptr);
            mpz_urandomb(a, rng, bits);
            mpz_urandomb(b, rng, bits);
            mpz_mul(r, a, b);
        } else {
            kv::BigInteger a{}, b{}, r{};
            std::mt19937 gen(7);
            for (kv::BigInteger* x : {&a, &b}) {
                x->size = static_cast<std::int32_t>((bits + 31) / 32);
                kv::Reserve(*x);
                for (std::int32_t i = 0; i < x->size; ++i) x->limbs[i] = gen();
            }
            kv::Multiply(r, a, b);
        }
        rusage u;
        getrusage(RUSAGE_SELF, &u);
        double mib = u.ru_maxrss / 1024.0;
        if (write(fd[1], &mib, sizeof mib) != sizeof mib) _exit(1);
        _exit(0);
    }
    close(fd[1]);
    double mib = 0;
    if (read(fd[0], &mib, sizeof mib) != sizeof mib) mib = 0;
    close(fd[0]);
    waitpid(pid, nullptr, 0);
    return mib;
}

// Memory rows first, while this process is small: the children start as copies of it.
void memoryRows() {
    if (!wanted("peak memory")) return;
    for (long d : {10000000L}) {
        const double ours = peakMiB(d, false), gmp = peakMiB(d, true);
        rows.push_back({"peak memory n x n (MiB)", tenTo(d), ours, gmp, 1.5, ours > 0 && gmp > 0});
        std::printf("  %-28s %-7s %10.1f %10.1f %6.2f  %4.1f  %s\n", "peak memory n x n (MiB)", tenTo(d), ours, gmp,
                    ours / gmp, 1.5, ours / gmp <= 1.5 ? "pass" : "FAIL");
        std::fflush(stdout);
    }
}

// Quotient, decimal text both ways and square root at 10^3 to 10^7 digits
// (10^7 left out by --quick), and the factorials of 10^5 and 10^6, all held
// to 1.5 times GMP's time.
void divisionRootAndTextRows(bool quick) {
    std::vector<long> sizes = {1000, 10000, 100000, 1000000, 10000000};
    if (quick) sizes.pop_back();
    const double limit = 1.5;
    for (long d : sizes) {
        if (!wanted("divide")) break;
        Operand a, b, q, r;
        randomDigits(a, 2 * d);
        randomDigits(b, d);
        auto [ours, gmp] = medianRound([&] { kv::DivRem(q.v, r.v, a.v, b.v); }, [&] { mpz_tdiv_qr(q.g, r.g, a.g, b.g); });
        record("divide 2n by n (q and r)", tenTo(d), limit, sameValue(q.v, q.g) && sameValue(r.v, r.g), ours, gmp);
    }
    for (long d : sizes) {
        if (!wanted("decimal text")) break;
        Operand a, back;
        randomDigits(a, d);
        char* text = nullptr;
        std::vector<char> gtext(d + 2);
        auto [ours, gmp] = medianRound(
            [&] {
                std::free(text);
                text = kv::FormatDecimal(a.v);
            },
            [&] { mpz_get_str(gtext.data(), 10, a.g); });
        record("to decimal text", tenTo(d), limit, std::strcmp(text, gtext.data()) == 0, ours, gmp);
        auto [in, gin] = medianRound([&] { kv::ParseDecimal(back.v, gtext.data()); },
                                 [&] { mpz_set_str(back.g, gtext.data(), 10); });
        record("from decimal text", tenTo(d), limit, sameValue(back.v, back.g), in, gin);
        std::free(text);
    }
    for (long d : sizes) {
        if (!wanted("integer square root")) break;
        Operand a, s;
        randomDigits(a, d);
        auto [ours, gmp] = medianRound([&] { kv::IntegerSqrt(s.v, a.v); }, [&] { mpz_sqrt(s.g, a.g); });
        record("integer square root", tenTo(d), limit, sameValue(s.v, s.g), ours, gmp);
    }
    for (long x : {100000L, 1000000L}) {
        if (!wanted("factorial")) break;
        Operand n, f;
        mpz_set_ui(n.g, x);
        n.syncFromGmp();
        auto [ours, gmp] = medianRound([&] { kv::Factorial(f.v, n.v); }, [&] { mpz_fac_ui(f.g, x); });
        record(std::string("factorial ") + tenTo(x) + "!", "", limit, sameValue(f.v, f.g), ours, gmp);
    }
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) quick = true;
        else if (std::strcmp(argv[i], "--cpu") == 0) cpuClock = true;
        else filter = argv[i];
    }
    gmp_randinit_mt(rng);
    gmp_randseed_ui(rng, 20261216);
    std::printf("  %-28s %-7s %10s %10s %6s  %4s\n", "operation", "digits", "kvmath s", "GMP s", "ratio", "max");

    memoryRows();
    std::vector<long> mulSizes = {1000, 10000, 100000, 1000000, 10000000};
    if (quick) mulSizes.pop_back();
    for (long d : mulSizes) {
        if (!wanted("multiply square")) break;
        Operand a, b, r;
        randomDigits(a, d);
        randomDigits(b, d);
        const double limit = d <= 10000 ? 1.2 : 1;
        auto [ours, gmp] = medianRound([&] { kv::Multiply(r.v, a.v, b.v); }, [&] { mpz_mul(r.g, a.g, b.g); });
        record("multiply n x n", tenTo(d), limit, sameValue(r.v, r.g), ours, gmp);
        if (d <= 10000) {
            auto [sq, gsq] = medianRound([&] { kv::Multiply(r.v, a.v, a.v); }, [&] { mpz_mul(r.g, a.g, a.g); });
            record("square n", tenTo(d), limit, sameValue(r.v, r.g), sq, gsq);
        }
    }
    divisionRootAndTextRows(quick);
    if (wanted("modular power")) {
        Operand b, e, m, r;
        randomBits(m, 2048, true);
        randomBits(b, 2047, false);
        randomBits(e, 2048, false);
        auto [ours, gmp] = medianRound([&] { kv::PowerModulo(r.v, b.v, e.v, 0, m.v); },
                                   [&] { mpz_powm(r.g, b.g, e.g, m.g); });
        record("modular power, 2048 bits", "617", 3, sameValue(r.v, r.g), ours, gmp);
    }
    int failed = 0;
    for (auto& row : rows) failed += !row.correct || row.ours / row.gmp > row.limit;
    std::printf("%d of %zu rows within their limits\n", int(rows.size()) - failed, rows.size());
    gmp_randclear(rng);
    return failed ? 1 : 0;
}
