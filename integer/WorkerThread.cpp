// The worker lives as long as the library: it parks on a condition variable
// between operations and is stopped and joined by a static destructor, which
// runs at exit and when a host unloads the library, so no thread is left
// running code that is about to be unmapped. The worker touches no
// thread_local state and takes no lock of the loader's, so that join cannot
// deadlock while the loader runs the destructor under its own lock.
#include "integer/WorkerThread.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kv::limbs {
namespace {

using Clock = std::chrono::steady_clock;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Spins until ready(), giving up (false) after `limit` or once keep() says
// there is no point going on.
template <class Ready, class Keep>
bool spinUntil(Ready ready, Keep keep, std::chrono::microseconds limit) {
    const auto end = Clock::now() + limit;
    for (unsigned i = 1;; ++i) {
        if (ready()) return true;
        if (i % 64 == 0 && (!keep() || Clock::now() > end)) return false;
        relax();
    }
}

// Passes of one operation follow each other closely and a parked thread
// takes tens of microseconds to wake: the worker spins a little while a
// caller holds it. A half the worker has not started when the caller is done
// with its own, the caller takes back, so a worker late to wake (a loaded
// machine) costs nothing but the hand-off; a half it has started the caller
// waits for, spinning, as it is about to end.
constexpr std::chrono::microseconds kWorkerSpin{30}, kCallerSpin{200};

enum : unsigned { kIdle, kPosted, kRunning, kDone, kStop };

struct Worker {
    std::atomic<unsigned> state{kIdle};
    void (*task)(void*) = nullptr;
    void* ctx = nullptr;
    std::exception_ptr error;
    std::mutex m;
    std::condition_variable wake;      // the worker parks here
    std::condition_variable finished;  // a caller parks here
    // Set under m before waiting; read after publishing the state the other
    // side waits for (both sequentially consistent, so one of the two sees
    // the other and no wake-up is lost).
    std::atomic<bool> workerParked{false}, callerParked{false};
    std::thread thread;
    Worker* abandonedBefore = nullptr;

    void loop();
};

// The claim on the worker: free, held by one caller for one operation, or
// closed for good once the library is shutting down.
enum : int { kFree, kClaimed, kClosed };
constinit std::atomic<int> gClaim{kFree};
constinit Worker* gWorker = nullptr;     // touched only by the claim's holder
constinit Worker* gAbandoned = nullptr;  // workers of a parent process, after fork
constinit bool gForkHandler = false;

void Worker::loop() {
    for (;;) {
        unsigned s = kIdle;
        auto ready = [&] {
            s = state.load();
            return s == kPosted || s == kStop;
        };
        auto held = [] { return gClaim.load(std::memory_order_relaxed) == kClaimed; };
        if (!spinUntil(ready, held, kWorkerSpin)) {
            std::unique_lock<std::mutex> lk(m);
            workerParked.store(true);
            wake.wait(lk, ready);
            workerParked.store(false, std::memory_order_relaxed);
        }
        if (s == kStop) return;
        if (!state.compare_exchange_strong(s, kRunning)) continue;  // taken back
        try {
            task(ctx);
        } catch (...) {
            error = std::current_exception();
        }
        state.store(kDone);
        if (callerParked.load()) {
            std::lock_guard<std::mutex> lk(m);
            finished.notify_one();
        }
    }
}

// A forked child has only the thread that forked: the parent's worker is
// left alone (its mutex may be held) and a new one starts when needed.
void forgetWorkerInChild() {
    if (gWorker) {
        gWorker->abandonedBefore = gAbandoned;
        gAbandoned = std::exchange(gWorker, nullptr);
    }
    if (gClaim.load() == kClaimed) gClaim.store(kFree);
}

Worker* startWorker() {
    Worker* w = new (std::nothrow) Worker;
    if (!w) return nullptr;
    // The worker takes no signals: a host's handlers run on its own threads.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
        w->thread = std::thread(&Worker::loop, w);
    } catch (...) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (!w->thread.joinable()) {
        delete w;
        return nullptr;
    }
    if (!gForkHandler) gForkHandler = pthread_atfork(nullptr, nullptr, forgetWorkerInChild) == 0;
    return w;
}

struct Shutdown {
    ~Shutdown() {
        // A caller in the middle of an operation finishes it first.
        int expected = kFree;
        while (!gClaim.compare_exchange_weak(expected, kClosed, std::memory_order_acquire)) {
            if (expected == kClosed) return;
            expected = kFree;
            std::this_thread::yield();
        }
        Worker* w = std::exchange(gWorker, nullptr);
        if (!w) return;
        {
            std::lock_guard<std::mutex> lk(w->m);
            w->state.store(kStop);
        }
        w->wake.notify_one();
        w->thread.join();
        delete w;
    }
} gShutdown;

} // namespace

// Per calling thread; a plain counter, so nothing for the loader to run at exit.
static thread_local unsigned tOneThread = 0;

OneThread::OneThread() { ++tOneThread; }
OneThread::~OneThread() { --tOneThread; }

TwoThreads::TwoThreads(bool wanted) {
    if (!wanted || tOneThread) return;
    int expected = kFree;
    if (!gClaim.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire)) return;
    if (!gWorker) gWorker = startWorker();
    if (gWorker) claimed_ = true;
    else gClaim.store(kFree, std::memory_order_release);  // try again next time
}

TwoThreads::~TwoThreads() {
    if (claimed_) gClaim.store(kFree, std::memory_order_release);
}

void TwoThreads::post(void (*task)(void*), void* ctx) {
    Worker& w = *gWorker;
    w.task = task;
    w.ctx = ctx;
    w.state.store(kPosted);
    if (w.workerParked.load()) {
        std::lock_guard<std::mutex> lk(w.m);
        w.wake.notify_one();
    }
}

bool TwoThreads::takeBack() {
    unsigned posted = kPosted;
    return gWorker->state.compare_exchange_strong(posted, kIdle);
}

void TwoThreads::wait() {
    Worker& w = *gWorker;
    auto done = [&] { return w.state.load() == kDone; };
    if (!spinUntil(done, [] { return true; }, kCallerSpin)) {
        std::unique_lock<std::mutex> lk(w.m);
        w.callerParked.store(true);
        w.finished.wait(lk, done);
        w.callerParked.store(false, std::memory_order_relaxed);
    }
    w.state.store(kIdle, std::memory_order_relaxed);
    if (w.error) std::rethrow_exception(std::exchange(w.error, nullptr));
}

} // namespace kv::limbs
