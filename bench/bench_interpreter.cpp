// What kvbasic costs per call next to the arithmetic it calls.
//
// The same chain of BigInteger additions s = s + x is timed three ways, in
// this process and in CPU time (the machine may be busy):
//   core         kv::AddSigned into a fresh record each time (the binding also
//                computes into a fresh object);
//   host call    the Operator_Add binding called through the stand-in host,
//                as the interpreter calls it (Runtime::callInto: object creation,
//                the result stored into s, the old value released);
//   kvbasic      a BASIC loop doing it, run by the interpreter.
// host call - core is the host's and the binding's share, kvbasic - host call
// the interpreter's own (statement, variable reads and writes, argument list,
// loop). A last pair of runs of the kvbasic binary with 10^5 and 10^6
// iterations compares peak memory: the loop runs in constant memory.
//
// Whole processes last: the kvbasic binary on a loop of 10^6 additions of
// 100-digit BigIntegers against /usr/bin/python3 on the same loop, CPU time
// (user + system) of each child, rounds alternating, medians; then loops of
// host Integer additions (beside CPython's) and of BigFloat products.
//
// usage: bench_interpreter [path/to/build] [--whole]   (default: the folder above
// this binary; --whole runs only the whole-process comparison)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "basic/Interpreter.h"
#include "integer/BigInteger.h"

namespace {

double cpuNow() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double timed(const std::function<void()>& f) {
    double t0 = cpuNow();
    f();
    return cpuNow() - t0;
}

std::string selfDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    return p.substr(0, p.rfind('/'));
}

std::string additionLoop(const std::string& digits, long iterations) {
    return "Dim x As New BigInteger(\"" + digits + "\")\n"
           "Dim s As BigInteger = 0\n"
           "For i As Integer = 1 To " + std::to_string(iterations) + "\n"
           "  s = s + x\n"
           "Next\n";
}

double coreSeconds(const std::string& digits, long iterations) {
    kv::BigInteger x{}, s{};
    kv::ParseDecimal(x, digits.c_str());
    double secs = timed([&] {
        for (long i = 0; i < iterations; ++i) {
            kv::BigInteger r{};
            kv::AddSigned(r, s, x);
            kv::ReleaseInteger(s);
            s = r;
        }
    });
    kv::ReleaseInteger(s);
    kv::ReleaseInteger(x);
    return secs;
}

const host::MethodInfo* findMethod(const host::ClassInfo* c, const char* name, host::TypeKind param) {
    for (const auto& m : c->methods)
        if (m.sig.name == name && m.sig.params.size() == 1 && m.sig.params[0].type.kind == param) return &m;
    std::fprintf(stderr, "bench_interpreter: no %s.%s\n", c->name.c_str(), name);
    std::exit(1);
}

double hostCallSeconds(host::Runtime& rt, const std::string& digits, long iterations) {
    const host::ClassInfo* bi = rt.findClass("BigInteger");
    const host::MethodInfo* ctor = findMethod(bi, "Constructor", host::TypeKind::String);
    const host::MethodInfo* add = findMethod(bi, "Operator_Add", host::TypeKind::Object);
    host::ObjRef x = rt.newObject(bi), s = rt.newObject(bi);
    std::vector<host::Value> args{host::Value::string(rt.newString(digits))};
    rt.call(*ctor, x, args);
    // As the interpreter calls it for s = s + x: the argument where it is,
    // the result straight into s.
    host::Value xv = host::Value::object(x);
    host::Value* at[] = {&xv};
    bool raised = false;
    double secs = timed([&] {
        for (long i = 0; i < iterations; ++i) raised |= static_cast<bool>(rt.callInto(*add, s.get(), at, 1, s));
    });
    if (raised) {
        std::fprintf(stderr, "bench_interpreter: Operator_Add raised\n");
        std::exit(1);
    }
    return secs;
}

// Runs `program` (written to a temporary file) with `tool`, output discarded;
// the child's resource usage.
rusage runChild(const std::string& tool, const std::string& program) {
    char path[] = "/tmp/kvbench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, program.data(), program.size()) != static_cast<ssize_t>(program.size())) {
        std::perror("bench_interpreter: temporary program");
        std::exit(1);
    }
    close(fd);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        execl(tool.c_str(), tool.c_str(), path, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    unlink(path);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_interpreter: %s failed\n", tool.c_str());
        std::exit(1);
    }
    return usage;
}

long peakMemoryKb(const std::string& kvbasic, const std::string& program) {
    return runChild(kvbasic, program).ru_maxrss;
}

double cpuSeconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median CPU seconds of each child over `rounds` alternating runs; the
// second is 0 without a Python program.
std::pair<double, double> wholeProcess(const std::string& kvbasic, const std::string& basicProgram,
                                       const std::string& pythonProgram, int rounds) {
    std::vector<double> kv, py;
    for (int r = 0; r < rounds; ++r) {
        kv.push_back(cpuSeconds(runChild(kvbasic, basicProgram)));
        if (!pythonProgram.empty()) py.push_back(cpuSeconds(runChild("/usr/bin/python3", pythonProgram)));
    }
    return {median(kv), py.empty() ? 0.0 : median(py)};
}

void wholeProcessTable(const std::string& build) {
    const std::string kvbasic = build + "/kvbasic";
    const long n = 1000000;
    const std::string digits(100, '7'), count = std::to_string(n);
    std::printf("whole process, CPU time (user + system), medians of 9 alternating runs\n");
    std::printf("%-44s %9s %9s %7s\n", "loop of 10^6", "kvbasic", "CPython", "ratio");
    auto [kv, py] = wholeProcess(kvbasic, additionLoop(digits, n),
                                 "x = int('" + digits + "')\ns = 0\nfor i in range(1, " + count +
                                     " + 1):\n    s = s + x\nprint(s)\n",
                                 9);
    std::printf("%-44s %8.3fs %8.3fs %7.2f\n", "s = s + x, BigInteger x of 100 digits", kv, py, kv / py);
    std::tie(kv, py) = wholeProcess(kvbasic,
                                    "Dim k As Integer\nFor i As Integer = 1 To " + count + "\n  k = k + i\nNext\nPrint k\n",
                                    "k = 0\nfor i in range(1, " + count + " + 1):\n    k = k + i\nprint(k)\n", 9);
    std::printf("%-44s %8.3fs %8.3fs %7.2f\n", "k = k + i, host Integer", kv, py, kv / py);
    std::tie(kv, py) = wholeProcess(kvbasic,
                                    "Dim x As New BigFloat(\"1.0000001\")\nDim p As BigFloat = 1\n"
                                    "For i As Integer = 1 To " + count + "\n  p = p * x\nNext\nPrint p\n",
                                    "", 9);
    std::printf("%-44s %8.3fs %9s\n", "p = p * x, BigFloat at the default precision", kv, "-");
}

// A fresh interpreter for each program: each declares the same names.
struct Fresh {
    std::FILE* sink = std::fopen("/dev/null", "w");
    basic::Interpreter interp{sink, stderr};
    explicit Fresh(const std::string& build) {
        std::string error;
        if (!interp.loadPlugin(build + "/libkvmath.so", error)) {
            std::fprintf(stderr, "bench_interpreter: %s (build kvmath and kvbasic, or pass the build folder)\n",
                         error.c_str());
            std::exit(1);
        }
    }
    ~Fresh() { std::fclose(sink); }
    double run(const std::string& program) {
        int status = 0;
        double secs = timed([&] { status = interp.run(program, "bench"); });
        if (status != 0) std::exit(1);
        return secs;
    }
};

} // namespace

int main(int argc, char** argv) {
    std::string build = selfDir() + "/..";
    bool wholeOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--whole") wholeOnly = true;
        else build = argv[i];
    }
    if (wholeOnly) {
        wholeProcessTable(build);
        return 0;
    }
    const long n = 1000000;
    double hostLoop = Fresh(build).run("Dim k As Integer\nFor i As Integer = 1 To " + std::to_string(n) +
                                       "\n  k = k + i\nNext\n");
    std::printf("kvbasic loop on host integers, k = k + i: %.1f ns per iteration\n\n", hostLoop / n * 1e9);

    // Arrays and Select Case against their plain counterparts, each loop timed
    // whole (the loop's own cost is in both numbers of a pair).
    // The best of five runs: the machine is shared and a slow run says nothing.
    auto perIteration = [&](const std::string& body, const std::string& setup) {
        std::string program = setup + "For i As Integer = 1 To " + std::to_string(n) + "\n" + body + "Next\n";
        double best = 1e30;
        for (int r = 0; r < 5; ++r) best = std::min(best, Fresh(build).run(program));
        return best / n * 1e9;
    };
    const std::string vars = "Dim k As Integer\nDim v As Integer = 3\nDim j As Integer = 5\nDim r As Integer\n"
                             "Dim a(15) As Integer\nDim m(3, 3) As Integer\n";
    double plainRead = perIteration("  k = k + v\n", vars);
    double arrayRead = perIteration("  k = k + a(j)\n", vars);
    double matrixRead = perIteration("  k = k + m(j Mod 4, 2)\n", vars);
    double plainWrite = perIteration("  v = i\n", vars);
    double arrayWrite = perIteration("  a(j) = i\n", vars);
    std::string ifChain = "  r = i Mod 8\n  If r = 0 Then\n    k += 1\n";
    std::string select = "  r = i Mod 8\n  Select Case r\n    Case 0\n      k += 1\n";
    for (int c = 1; c < 8; ++c) {
        ifChain += "  ElseIf r = " + std::to_string(c) + " Then\n    k += " + std::to_string(c + 1) + "\n";
        select += "    Case " + std::to_string(c) + "\n      k += " + std::to_string(c + 1) + "\n";
    }
    ifChain += "  End If\n";
    select += "  End Select\n";
    double ifTime = perIteration(ifChain, vars);
    double selectTime = perIteration(select, vars);
    std::printf("ns per loop iteration (ratio to the plain form; the target is at most 2)\n");
    std::printf("  k = k + v          %7.1f\n", plainRead);
    std::printf("  k = k + a(j)       %7.1f   %.2f\n", arrayRead, arrayRead / plainRead);
    std::printf("  k = k + m(j Mod 4, 2) %4.1f\n", matrixRead);
    std::printf("  v = i              %7.1f\n", plainWrite);
    std::printf("  a(j) = i           %7.1f   %.2f\n", arrayWrite, arrayWrite / plainWrite);
    std::printf("  If ... ElseIf x8   %7.1f\n", ifTime);
    std::printf("  Select Case x8     %7.1f   %.2f\n\n", selectTime, selectTime / ifTime);
    std::printf("s = s + x, x of D digits; ns per addition (CPU time)\n");
    std::printf("%7s %9s %10s %10s | %12s %12s | %12s\n", "D", "core", "host call", "kvbasic", "host+binding",
                "interpreter", "arithmetic %");
    for (int d : {10, 100, 1000, 10000, 100000}) {
        long iters = d >= 100000 ? n / 100 : d >= 10000 ? n / 10 : n;
        std::string digits(d, '7');
        double core = coreSeconds(digits, iters) / iters * 1e9;
        double call = hostCallSeconds(Fresh(build).interp.runtime(), digits, iters) / iters * 1e9;
        double loop = Fresh(build).run(additionLoop(digits, iters)) / iters * 1e9;
        std::printf("%7d %9.1f %10.1f %10.1f | %12.1f %12.1f | %11.1f%%\n", d, core, call, loop, call - core,
                    loop - call, 100.0 * core / loop);
    }
    std::string kvbasic = build + "/kvbasic";
    std::string digits(100, '7');
    long small = peakMemoryKb(kvbasic, additionLoop(digits, n / 10));
    long large = peakMemoryKb(kvbasic, additionLoop(digits, n));
    std::printf("\npeak memory of kvbasic, 10^5 vs 10^6 additions of 100 digits: %ld kB vs %ld kB\n\n", small, large);
    wholeProcessTable(build);
    return 0;
}
