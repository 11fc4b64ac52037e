// Shared by the side-by-side benchmarks: CPU-time measurement and readable units.
#pragma once
#include <cstdio>
#include <ctime>
#include <string>

namespace bench {

inline double cpuNow() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Seconds per call: repeats until `seconds` have passed (at least once).
template <class F> double timeIt(F&& f, int maxReps = 1000000, double seconds = 0.3) {
    int reps = 0;
    const double start = cpuNow();
    double now;
    do {
        f();
        ++reps;
        now = cpuNow();
    } while (now - start < seconds && reps < maxReps);
    return (now - start) / reps;
}

inline std::string human(double s) {
    char buf[32];
    if (s < 1e-3) std::snprintf(buf, sizeof buf, "%.1f us", s * 1e6);
    else if (s < 1) std::snprintf(buf, sizeof buf, "%.2f ms", s * 1e3);
    else std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
}

} // namespace bench
