// The root finder: exact cases (a zero root, conjugate pairs, scaling of a
// large constant term), a multiple root, and random polynomials of degree 2
// to 40 against mpmath's polyroots.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "complex/Complex.h"
#include "complex/ComplexFunctions.h"
#include "complex/PolyRoots.h"

namespace {

using kv::Complex;
using kv::Float;

struct Roots {
    std::vector<Complex> r, P;
    bool ok;
};

// Coefficients constant term first.
Roots solve(std::vector<Complex> cf, bool roundToZero) {
    const auto n = static_cast<std::int32_t>(cf.size()) - 1;
    Roots out{std::vector<Complex>(n), std::vector<Complex>(n), false};
    out.ok = kv::FindPolyRoots(n ? &out.r[0].rec() : nullptr, n ? &out.P[0].rec() : nullptr, &cf[0].rec(), n,
                               roundToZero);
    return out;
}

double mag(const Complex& z) {
    Float a;
    kv::ComplexAbs(a.rec(), z.rec());
    return a.toDouble();
}

TEST(PolyRoots, ExactCases) {
    // x^2 + 1: i and -i, the positive imaginary part first, real parts dropped.
    Roots a = solve({Complex(1.0), Complex(), Complex(1.0)}, true);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.r[0].str(16), "(0 , 1)");
    EXPECT_EQ(a.r[1].str(16), "(0 , -1)");
    EXPECT_LT(mag(a.P[0]), 1e-25);

    // A zero constant term gives the root 0 exactly; 3x^3 - 6x^2 = 3x^2 (x - 2).
    Roots b = solve({Complex(), Complex(), Complex(-6.0), Complex(3.0)}, true);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.r[0].str(16), "(2 , 0)");
    EXPECT_TRUE(b.r[1].isZero() && b.r[2].isZero());

    // x^2 - 10^30 is searched as y^2 - 1 with x = 10^15 y.
    Roots c = solve({Complex("-1e30"), Complex(), Complex(1.0)}, true);
    ASSERT_TRUE(c.ok);
    EXPECT_LT(mag(c.r[0] - Complex(1e15)), 1e-10) << c.r[0].str(20);
    EXPECT_LT(mag(c.r[1] + Complex(1e15)), 1e-10) << c.r[1].str(20);

    // Equal real parts: the larger imaginary part first, pairs at a time.
    std::vector<Complex> r = {Complex(1.0, -2.0), Complex(3.0, 0.0), Complex(1.0, 2.0), Complex(-1.0, -1.0),
                              Complex(-1.0, 1.0)};
    kv::SortRoots(&r[0].rec(), 5);
    std::string order;
    for (const auto& z : r) order += z.str(3);
    EXPECT_EQ(order, "(3 , 0)(1 , 2)(1 , -2)(-1 , 1)(-1 , -1)");

    // A zero leading coefficient leaves a constant to search: no root, not a false one.
    EXPECT_FALSE(solve({Complex(1.0), Complex(1.0), Complex()}, false).ok);

    // Degree 0: nothing to find.
    EXPECT_TRUE(solve({Complex(5.0)}, false).ok);
}

// (x - 1)^5: a five-fold root, found to about a fifth of the working digits.
TEST(PolyRoots, MultipleRootConverges) {
    Roots a = solve({Complex(-1.0), Complex(5.0), Complex(-10.0), Complex(10.0), Complex(-5.0), Complex(1.0)},
                    false);
    ASSERT_TRUE(a.ok);
    for (const Complex& z : a.r) EXPECT_LT(mag(z - Complex(1.0)), 1e-3) << z.str(20);
}

// Roots of random complex polynomials: residuals small next to the size of
// the terms, and the same roots as mpmath's polyroots.
TEST(PolyRoots, RandomPolynomialsAgreeWithMpmath) {
    std::mt19937_64 g(2026);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::vector<Complex>> polys;
    for (int n : {2, 3, 5, 8, 12, 17, 23, 30, 40}) {
        std::vector<Complex> cf;
        for (int k = 0; k <= n; ++k) cf.emplace_back(u(g), u(g));
        polys.push_back(cf);
    }
    std::ostringstream in;
    for (const auto& cf : polys) {
        for (auto it = cf.rbegin(); it != cf.rend(); ++it) in << it->re().str(30) << ' ' << it->im().str(30) << ' ';
        in << '\n';
    }
    // Named per process, as other test processes may run beside this one.
    const std::string tag = std::to_string(getpid());
    const std::string inPath = testing::TempDir() + "polys_" + tag + ".txt";
    std::ofstream(inPath) << in.str();
    const std::string script =
        "import sys\nfrom mpmath import mp, mpf, mpc, polyroots\nmp.dps = 40\n"
        "for line in open(sys.argv[1]):\n"
        "    v = line.split()\n"
        "    c = [mpc(mpf(v[i]), mpf(v[i+1])) for i in range(0, len(v), 2)]\n"
        "    print(' '.join(mp.nstr(x.real, 25) + ' ' + mp.nstr(x.imag, 25) for x in "
        "polyroots(c, maxsteps=400, extraprec=200)))\n";
    const std::string scriptPath = testing::TempDir() + "roots_" + tag + ".py";
    std::ofstream(scriptPath) << script;
    FILE* py = popen(("/usr/bin/python3 " + scriptPath + " " + inPath).c_str(), "r");
    ASSERT_TRUE(py);
    std::string out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, py)) out += buf;
    const int status = pclose(py);
    std::remove(inPath.c_str());
    std::remove(scriptPath.c_str());
    ASSERT_EQ(status, 0) << "mpmath failed";
    std::istringstream lines(out);

    for (const auto& cf : polys) {
        const int n = static_cast<int>(cf.size()) - 1;
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream words(line);
        std::vector<Complex> want;
        for (std::string re, im; words >> re >> im;) want.emplace_back(Float(re.c_str()), Float(im.c_str()));
        ASSERT_EQ(static_cast<int>(want.size()), n);

        Roots got = solve(cf, false);
        ASSERT_TRUE(got.ok) << "degree " << n;
        for (int k = 0; k < n; ++k) {
            // |p(r)| against the sum of |a_j| |r|^j.
            double size = 0, power = 1, ar = mag(got.r[k]);
            for (int j = 0; j <= n; ++j, power *= ar) size += mag(cf[j]) * power;
            EXPECT_LT(mag(got.P[k]), 1e-24 * size) << "degree " << n << " root " << got.r[k].str(20);
            // Nearest mpmath root, each used once.
            int best = -1;
            double dist = 1e300;
            for (int j = 0; j < static_cast<int>(want.size()); ++j)
                if (double d = mag(got.r[k] - want[j]); d < dist) dist = d, best = j;
            EXPECT_LT(dist, 1e-18 * std::max(1.0, ar)) << "degree " << n << " root " << got.r[k].str(20);
            want.erase(want.begin() + best);
        }
    }
}

} // namespace
