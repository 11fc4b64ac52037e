// Square-free decomposition and Berlekamp factorization against PARI/GP:
// products of random factors with chosen multiplicities, and factor sets
// modulo the chosen prime against factormod.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "integer/Integer.h"
#include "rational/Factor.h"
#include "rational/SquareFree.h"

using kv::Fraction;
using kv::Poly;

namespace {

// Runs a GP script and returns its output lines; a missing gp fails the test.
// The script file is named per process: ctest runs this file's tests side by side.
std::vector<std::string> gp(const std::string& script) {
    const std::string file = testing::TempDir() + "kv_factor_oracle_" + std::to_string(getpid()) + ".gp";
    std::ofstream(file) << script << "\nquit\n";
    std::vector<std::string> lines;
    FILE* p = popen(("gp -q -f " + file + " 2>&1").c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run gp";
        return lines;
    }
    char buf[8192];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string l(buf);
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        lines.push_back(l);
    }
    EXPECT_EQ(pclose(p), 0) << "gp failed";
    std::remove(file.c_str());
    return lines;
}

// GP's Polrev of the coefficients.
std::string gpPoly(const Poly& p) {
    std::string s = "Polrev([";
    for (int i = 0; i <= p.degree(); ++i) s += (i ? "," : "") + p.coeff(i).str();
    return s + "])";
}

// "[c0, c1, ...]" as our text "c0, c1, ...".
std::string fromGpVector(std::string v) {
    if (v.size() >= 2 && v.front() == '[') v = v.substr(1, v.size() - 2);
    return v;
}

Poly randomPoly(std::mt19937& rng, int degree, int bound) {
    std::vector<Fraction> c;
    for (int i = 0; i <= degree; ++i) c.emplace_back(static_cast<int>(rng() % (2 * bound + 1)) - bound);
    if (c.back().isZero()) c.back() = Fraction(1);
    return Poly(c);
}

} // namespace

TEST(SquareFree, Fixtures) {
    struct Case {
        const char* f;
        const char* parts;  // rows of kvPolySquareFree
        const char* text;
        int count;
    };
    const Case cases[] = {
        {"1, 2, 1", "1, 1;1, 1", "(1, 1)^2", 1},
        {"-1, 0, 1", "1, 0, 0;-1, 0, 1", "(-1, 0, 1)", 1},
        {"2, 4, 2", "1, 1;1, 1", "(1, 1)^2", 1},
        {"0, 1, 2, 1", "1, 1;0, 1;1, 1", "(0, 1) (1, 1)^2", 2},
        {"0, 0, 0, 1", "0, 0, 1;0, 1, 0", "(0, 1)^3", 1},
        {"1, 1", "1, 1", "1, 1", 1},
        {"5", "5", "5", 1},
        {"-1, 0, 1, 0, 0", "1, 0, 0;-1, 0, 1", "(-1, 0, 1)", 1},  // stripped on reading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        const Poly f(c.f);
        const auto parts = kv::squareFreeParts(f.record());
        kv::Matrix m;
        kv::polyListMatrix(m.record(), parts);
        EXPECT_EQ(m.str(), c.parts);
        const auto e = kv::squareFreeExponents(parts);
        EXPECT_EQ(kv::squareFreeText(parts, e), c.text);
        EXPECT_EQ(static_cast<int>(e.size()), c.count);
        for (int i = 0; i < m.rows(); ++i) EXPECT_EQ(kv::polyFromMatrixRow(m.record(), i), parts[i]);
    }
}

// f = c · Π p_i^m_i with random factors and multiplicities 1 to 4: the parts
// are PARI's irreducible factors grouped by multiplicity, each primitive with
// a positive leading coefficient, and the exponents are those multiplicities.
TEST(SquareFree, AgainstPariFactorization) {
    std::mt19937 rng(515);
    std::vector<Poly> fs;
    std::string script =
        "nrm(P)={P=P/content(P);if(pollead(P)<0,P=-P);Vecrev(P)};\n"
        "parts(f)={my(F=factor(f),m=vecmax(F[,2]));"
        "for(e=1,m,my(A=1);for(i=1,#F~,if(F[i,2]==e,A*=F[i,1]));"
        "if(poldegree(A)>0,print(e,\" \",nrm(A))));print(\"G \",nrm(gcd(f,f')));print(\"end\")};\n";
    for (int t = 0; t < 25; ++t) {
        Poly f(Fraction(static_cast<int>(rng() % 7) + 1, static_cast<int>(rng() % 3) + 1));
        if (rng() % 2) f = -f;
        const int k = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < k; ++i) {
            const Poly p = randomPoly(rng, 1 + static_cast<int>(rng() % 3), 9);
            f = f * p.pow(1 + static_cast<int>(rng() % 4));
        }
        if (f.degree() < 2) continue;
        fs.push_back(f);
        script += "parts(" + gpPoly(f) + ")\n";
    }
    const auto lines = gp(script);
    std::size_t at = 0;
    for (const Poly& f : fs) {
        SCOPED_TRACE(f.str());
        std::vector<std::pair<int, std::string>> want;
        std::string gcdText;
        for (; at < lines.size() && lines[at] != "end"; ++at) {
            std::istringstream in(lines[at]);
            std::string first, rest;
            in >> first;
            std::getline(in, rest);
            rest = fromGpVector(rest.substr(1));
            if (first == "G") gcdText = rest;
            else want.emplace_back(std::stoi(first), rest);
        }
        ++at;
        const auto parts = kv::squareFreeParts(f.record());
        const auto e = kv::squareFreeExponents(parts);
        ASSERT_EQ(parts.size(), want.size() + 1);
        EXPECT_EQ(parts[0].str(), gcdText);
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(parts[i + 1].str(), want[i].second);
            EXPECT_EQ(e[i], want[i].first);
        }
    }
    EXPECT_EQ(at, lines.size());
}

TEST(Factor, Fixtures) {
    struct Case {
        const char* f;
        int prime;
        const char* factors;
    };
    const Case cases[] = {
        {"-1, 0, 1", 3, "-1, 1;1, 1"},
        {"6, 11, 6, 1", 23, "3, 1;2, 1;1, 1"},
        {"1, 0, 1", 3, "1, 0, 1"},
        {"-2, 0, 1", 5, "-2, 0, 1"},
        {"7, 1", 17, "7, 1"},  // degree 1: its own factor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        const Poly f(c.f);
        kv::Integer p;
        kv::factorPrime(p.record(), f.record());
        EXPECT_EQ(p.str(), std::to_string(c.prime));
        std::vector<Poly> factors;
        ASSERT_TRUE(kv::findPolyFactors(factors, f.record()));
        kv::Matrix m;
        kv::polyListMatrix(m.record(), factors);
        EXPECT_EQ(m.str(), c.factors);
    }
    kv::Matrix q;
    kv::calcQ(q.record(), Poly("1, 0, 1").record());
    EXPECT_EQ(q.str(), "1, 0;0, 1");
    kv::calcQ(q.record(), Poly("1, 0, 1").record(), 3);
    EXPECT_EQ(q.str(), "1, 0;0, -1");
    kv::calcQ(q.record(), Poly("4").record());
    EXPECT_EQ(q.str(), "");
    // x^5·j modulo x^3 + x + 1 and 5, column by column: 1; x^5 = -x^2 + x - 1 ...
    kv::calcQ(q.record(), Poly("1, 1, 0, 1").record(), 5);
    EXPECT_EQ(q.str(), gp("M=matrix(3,3,i,j,polcoef(lift(Mod(Mod(1,5)*x,x^3+x+1)^(5*(j-1))),i-1));"
                          "print(strjoin([strjoin([Str(centerlift(M[i,j])) | j<-[1..3]], \", \") | i<-[1..3]], \";\"))")
                           .at(0));
    // A coefficient too large for a 32-bit prime is refused.
    std::vector<Poly> none;
    EXPECT_FALSE(kv::findPolyFactors(none, Poly("1, 0, 2000000000").record()));
    // Fewer than two null vectors: f itself.
    EXPECT_EQ(kv::findFactor(Poly("-1, 0, 1"), kv::Matrix("1;0").record(), 3).str(), "-1, 0, 1");
}

// Square-free polynomials (modulo the prime the method picks) of degree 2 to
// 12: the factors multiply to f modulo p up to a unit (a single factor is f
// itself, the others are monic), there are as many as
// PARI's factormod finds, and when none of them is a constant each one is
// irreducible. A step that meets several factors agreeing on a shift takes
// their product, and the later steps then give constants; that is the method.
TEST(Factor, AgainstPariFactormod) {
    std::mt19937 rng(1234);
    struct Case {
        Poly f;
        std::string p;
        std::vector<Poly> factors;
    };
    std::vector<Case> cases;
    std::string script =
        "check(f,p,L)={my(g=f*Mod(1,p),F=factormod(f,p),pr=Mod(1,p),nc=0,irr=1);"
        "for(i=1,#L,my(h=L[i]*Mod(1,p));pr*=h;if(poldegree(lift(h))>0,nc++;if(!polisirreducible(h),irr=0)));"
        "print(issquarefree(g),\" \",matsize(F)[1],\" \",pr/pollead(pr)==g/pollead(g),\" \",nc,\" \",irr)};\n";
    for (int t = 0; t < 30; ++t) {
        const int degree = 2 + static_cast<int>(rng() % 11);
        Poly f = randomPoly(rng, degree, t % 3 ? 12 : 40);
        if (t % 4) {  // mostly monic
            std::vector<Fraction> c;
            for (int i = 0; i < degree; ++i) c.push_back(f.coeff(i));
            c.emplace_back(1);
            f = Poly(c);
        }
        Case c{f, {}, {}};
        kv::Integer p;
        kv::factorPrime(p.record(), f.record());
        c.p = p.str();
        ASSERT_TRUE(kv::findPolyFactors(c.factors, f.record()));
        script += "check(" + gpPoly(f) + "," + c.p + ",[";
        for (std::size_t i = 0; i < c.factors.size(); ++i) script += (i ? "," : "") + gpPoly(c.factors[i]);
        script += "])\n";
        cases.push_back(std::move(c));
    }
    const auto lines = gp(script);
    ASSERT_EQ(lines.size(), cases.size());
    int checked = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].f.str() + " mod " + cases[i].p + ": " + lines[i]);
        int squareFree, count, product, nonConstant, irreducible;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d %d %d %d %d", &squareFree, &count, &product, &nonConstant,
                              &irreducible),
                  5);
        if (!squareFree) continue;  // outside what the method promises
        ++checked;
        EXPECT_EQ(static_cast<int>(cases[i].factors.size()), count);
        EXPECT_EQ(product, 1);
        if (nonConstant == count) EXPECT_EQ(irreducible, 1);
        else EXPECT_LT(nonConstant, count);
    }
    EXPECT_GT(checked, 20);
}
