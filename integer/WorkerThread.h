// A second thread kept for the process, for kernels that split their passes in
// two halves (the transforms of large products).
#pragma once
#include <type_traits>

namespace kv::limbs {

// Held for the length of one operation: claims the worker when `wanted` and
// no other caller holds it (starting it on first use), so that a run of passes
// pays one claim and the worker, spinning between passes, starts each one at
// once. Unclaimed (not wanted, busy with another thread, or no thread to be
// had) every pass runs both halves here.
class TwoThreads {
public:
    explicit TwoThreads(bool wanted);
    ~TwoThreads();
    TwoThreads(const TwoThreads&) = delete;
    TwoThreads& operator=(const TwoThreads&) = delete;

    // f(0) here and f(1) on the worker (here too if the worker has not
    // started it by the time f(0) is done), returning when both are done.
    // What either half throws comes out here, after both have finished.
    template <class F>
    void run(F&& f) {
        if (!claimed_) {
            f(0);
            f(1);
            return;
        }
        using Fn = std::remove_reference_t<F>;
        post([](void* c) { (*static_cast<Fn*>(c))(1); }, &f);
        try {
            f(0);
        } catch (...) {
            if (takeBack()) throw;
            wait();
            throw;
        }
        if (takeBack()) f(1);
        else wait();
    }

private:
    void post(void (*task)(void*), void* ctx);
    bool takeBack();  // the posted half, if the worker has not started it
    void wait();
    bool claimed_ = false;
};

// Held for the length of an operation whose products come many and
// medium-sized, one after another, where the hand-offs cost more CPU time
// than the wall time they save: TwoThreads claims nothing on this thread
// meanwhile.
class OneThread {
public:
    OneThread();
    ~OneThread();
    OneThread(const OneThread&) = delete;
    OneThread& operator=(const OneThread&) = delete;
};

} // namespace kv::limbs
