// Large products share one second thread: callers on several threads at
// once, and a forked child (which has no copy of that thread), still get
// GMP's products.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"
#include "integer/WorkerThread.h"

#include <gmp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace w = kv::limbs::w64;
using w::Word;
using Vec = std::vector<Word>;

namespace {

// Operands long enough for a transform of at least the threaded length.
constexpr size_t kWords = 4 * w::kNttThreadThreshold;

bool productMatches(size_t an, size_t bn, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    Vec a(an), b(bn), r(an + bn), g(an + bn);
    for (auto& x : a) x = rng();
    for (auto& x : b) x = rng();
    w::mul_ntt(r.data(), a.data(), an, b.data(), bn);
    mpn_mul(g.data(), a.data(), an, b.data(), bn);
    return r == g;
}

TEST(WorkerThread, ConcurrentCallersGetExactProducts) {
    // several lengths and prime counts
    const size_t sizes[] = {kWords, kWords + 777, 2 * kWords + 5, 3 * kWords};
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t)
        callers.emplace_back([&, t] {
            for (int k = 0; k < 4; ++k) {
                const size_t n = sizes[(t + k) % 4];
                if (!productMatches(n, n - k, 100 * t + k)) ++wrong;
            }
        });
    for (auto& c : callers) c.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(WorkerThread, HalvesRunOnceEachAndErrorsComeBack) {
    for (bool wanted : {false, true}) {
        kv::limbs::TwoThreads two(wanted);
        for (int round = 0; round < 50; ++round) {
            std::atomic<int> ran[2] = {0, 0};
            two.run([&](int s) { ++ran[s]; });
            ASSERT_EQ(ran[0] + 10 * ran[1], 11) << wanted << " " << round;
        }
        EXPECT_THROW(two.run([](int s) {
            if (s == 1) throw std::runtime_error("worker half");
        }),
                     std::runtime_error);
        EXPECT_THROW(two.run([](int s) {
            if (s == 0) throw std::runtime_error("caller half");
        }),
                     std::runtime_error);
        std::atomic<int> after{0};
        two.run([&](int) { ++after; });
        EXPECT_EQ(after.load(), 2);
    }
}

// Under OneThread both halves run on the caller, however long the wait for
// the worker would be; once it ends, the worker takes halves again.
TEST(WorkerThread, OneThreadKeepsBothHalvesOnTheCaller) {
    auto workerTook = [] {
        kv::limbs::TwoThreads two(true);
        const auto me = std::this_thread::get_id();
        std::atomic<bool> elsewhere{false};
        for (int round = 0; round < 20 && !elsewhere; ++round)
            two.run([&](int s) {
                // a caller's half slow enough for any worker to start its own
                if (s == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (std::this_thread::get_id() != me) elsewhere = true;
            });
        return elsewhere.load();
    };
    {
        kv::limbs::OneThread one;
        EXPECT_FALSE(workerTook());
        EXPECT_TRUE(productMatches(kWords, kWords - 3, 7));
    }
    EXPECT_TRUE(workerTook());
}

TEST(WorkerThread, ForkedChildMultipliesWithoutTheParentsThread) {
    ASSERT_TRUE(productMatches(kWords, kWords, 1));  // the worker is up
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(60);  // waiting on the parent's worker would hang
        const bool ok = productMatches(kWords, kWords - 1, 2) && productMatches(2 * kWords, kWords, 3);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(productMatches(kWords + 1, kWords, 4));
}

} // namespace
