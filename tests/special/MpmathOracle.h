// mpmath (Debian's /usr/bin/python3) as the oracle for the special functions:
// a batch of cases goes to one python process, each case an mpmath
// expression in a, b, c (the exact values of BigFloat arguments) at a number
// of digits; the answers come back with 25 extra digits and are compared with
// our printed text within one unit of its last digit. Expressions starting
// with "gp:" go to PARI/GP instead (one gp process per batch): mpmath takes
// tens of seconds for integer-order Y and K at 140 digits.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "floating/FloatOracle.h"
#include "floating/Float.h"
#include "integer/BigInteger.h"

namespace kvtest {

// "M E": the BigFloat's value is M * 2^E exactly.
inline std::string exactText(const kv::BigFloat& x) {
    kv::BigInteger m{};
    kv::CopyInteger(m, x.mantissa);
    char* t = kv::FormatDecimal(m);
    std::string s = std::string(t) + " " + std::to_string(x.exponent);
    std::free(t);
    kv::ReleaseInteger(m);
    return s;
}

struct OracleCase {
    int digits;
    std::string expr;                // e.g. "mp.gamma(a)"
    std::vector<kv::Float> args;     // a, b, c
};

// PARI/GP's values of the "gp:" cases, in order.
inline std::vector<std::string> gpValues(const std::vector<OracleCase>& cases) {
    char inName[] = "/tmp/kvspecial_gpXXXXXX";
    const int fd = mkstemp(inName);
    EXPECT_GE(fd, 0);
    close(fd);
    {
        std::ofstream in(inName);
        const char* names[] = {"a", "b", "c"};
        for (const auto& c : cases) {
            in << "default(realprecision, " << c.digits + 40 << ");";
            for (std::size_t i = 0; i < c.args.size() && i < 3; ++i) {
                std::istringstream me(exactText(c.args[i].rec()));
                std::string m, e;
                me >> m >> e;
                in << names[i] << "=" << m << "*2^(" << e << ");";
            }
            in << "print(" << c.expr.substr(3) << ")\n";
        }
    }
    const std::string cmd = std::string("gp -q -f -D colors=no < ") + inName;
    FILE* p = popen(cmd.c_str(), "r");
    std::vector<std::string> out;
    EXPECT_NE(p, nullptr);
    if (p) {
        std::string all;
        char buf[1 << 16];
        while (std::fgets(buf, sizeof buf, p)) all += buf;
        EXPECT_EQ(pclose(p), 0) << "gp (PARI/GP) missing";
        std::istringstream lines(all);
        std::string line;
        while (std::getline(lines, line)) {
            std::string v;
            for (char ch : line)
                if (ch != ' ') v += ch == 'E' ? 'e' : ch;
            out.push_back(v);
        }
    }
    std::remove(inName);
    EXPECT_EQ(out.size(), cases.size());
    out.resize(cases.size(), "error");
    return out;
}

// The values, in order; "error" where mpmath raised.
inline std::vector<std::string> mpmathValues(const std::vector<OracleCase>& all) {
    std::vector<OracleCase> cases, gpCases;
    for (const auto& c : all) (c.expr.rfind("gp:", 0) == 0 ? gpCases : cases).push_back(c);
    if (!gpCases.empty()) {
        const std::vector<std::string> gp = gpValues(gpCases);
        const std::vector<std::string> mp = cases.empty() ? std::vector<std::string>() : mpmathValues(cases);
        std::vector<std::string> merged;
        std::size_t i = 0, j = 0;
        for (const auto& c : all) merged.push_back(c.expr.rfind("gp:", 0) == 0 ? gp[j++] : mp[i++]);
        return merged;
    }
    char inName[] = "/tmp/kvspecial_inXXXXXX";
    const int fd = mkstemp(inName);
    EXPECT_GE(fd, 0);
    close(fd);
    {
        std::ofstream in(inName);
        for (const auto& c : cases) {
            in << c.digits << "|" << c.expr;
            for (const auto& a : c.args) in << "|" << exactText(a.rec());
            in << "\n";
        }
    }
    const std::string script =
        "import sys\n"
        "from mpmath import mp, mpf, ldexp\n"
        "for line in open(sys.argv[1]):\n"
        "    f = line.rstrip('\\n').split('|')\n"
        "    mp.dps = int(f[0]) + 40\n"
        "    v = [ldexp(mpf(int(p.split()[0])), int(p.split()[1])) for p in f[2:]]\n"
        "    env = dict(mp=mp, mpf=mpf, a=v[0] if v else None, b=v[1] if len(v) > 1 else None,\n"
        "               c=v[2] if len(v) > 2 else None)\n"
        "    try:\n"
        "        r = eval(f[1], env)\n"
        "        print(mp.nstr(r, int(f[0]) + 25, min_fixed=1, max_fixed=0))\n"
        "    except Exception as e:\n"
        "        print('error')\n";
    char pyName[] = "/tmp/kvspecial_pyXXXXXX";
    const int pfd = mkstemp(pyName);
    close(pfd);
    { std::ofstream py(pyName); py << script; }
    const std::string cmd = std::string("/usr/bin/python3 ") + pyName + " " + inName;
    FILE* p = popen(cmd.c_str(), "r");
    std::vector<std::string> out;
    EXPECT_NE(p, nullptr);
    if (p) {
        char buf[1 << 16];
        while (std::fgets(buf, sizeof buf, p)) {
            std::string s(buf);
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
            out.push_back(s);
        }
        EXPECT_EQ(pclose(p), 0) << "python3 or mpmath missing";
    }
    std::remove(inName);
    std::remove(pyName);
    EXPECT_EQ(out.size(), cases.size());
    out.resize(cases.size(), "error");
    return out;
}

// Empty when our text agrees with the reference within one unit in its last
// (digits-th) digit.
inline std::string agree(const std::string& ours, const std::string& ref, int digits) {
    if (ref == "error") return "mpmath raised";
    Mpfr exact(static_cast<mpfr_prec_t>(digits * 3.4) + 256);
    if (mpfr_set_str(exact.v, ref.c_str(), 10, MPFR_RNDN) != 0) return "unreadable reference " + ref;
    if (mpfr_zero_p(exact.v)) return ours == "0" || ours == "0.0" ? "" : ours + " vs 0";
    return digitsDisagree(ours, exact.v, digits);
}

// Sets precision and output digits for a scope.
struct Digits {
    explicit Digits(int n) {
        kv::SetPrecision(n);
        kv::SetOutputPrecision(n);
    }
    ~Digits() {
        kv::SetPrecision(16);
        kv::SetOutputPrecision(16);
    }
};

// A random decimal with `digits` significant digits in [lo, hi).
inline kv::Float randomIn(std::mt19937_64& rng, double lo, double hi, int digits = 40) {
    std::uniform_real_distribution<double> u(lo, hi);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", std::min(digits, 17), u(rng));
    return kv::Float(buf);
}

// Runs `compute` for each case at its digits and checks the printed value
// against mpmath. `compute` returns false when our function reported failure.
inline void checkAgainstMpmath(const std::vector<OracleCase>& cases,
                               const std::function<bool(const OracleCase&, kv::Float&)>& compute) {
    const std::vector<std::string> ref = mpmathValues(cases);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const OracleCase& c = cases[i];
        Digits d(c.digits);
        kv::Float r;
        const bool ok = compute(c, r);
        std::string args;
        for (const auto& a : c.args) args += (args.empty() ? "" : ", ") + a.str(20);
        EXPECT_TRUE(ok) << c.expr << " (" << args << ") at " << c.digits << " digits reported failure";
        EXPECT_EQ(agree(r.str(), ref[i], c.digits), "") << c.expr << " (" << args << ") at " << c.digits;
    }
}

inline const std::vector<int>& testDigits() {
    static const std::vector<int> d{10, 16, 30, 100};
    return d;
}

} // namespace kvtest
