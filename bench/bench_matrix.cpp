// Exact determinant and inverse of random integer matrices (entries in
// [-100, 100]) next to FLINT, PARI/GP and Python's fractions, and Berlekamp's
// factorization of a square-free degree-50 polynomial modulo the prime it
// picks, in one run. Determinants and inverses are checked equal to FLINT's,
// the factors' product against f. PARI and Python run as child processes on
// the same input and report their own CPU time per call.
//
// usage: bench_matrix
#include <flint/fmpq.h>
#include <flint/fmpq_mat.h>
#include <flint/fmpz_mat.h>
#include <flint/nmod_poly.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "Timing.h"

#include "rational/Elimination.h"
#include "rational/Factor.h"
#include "rational/Matrix.h"

namespace {

using bench::human;

// Runs `cmd` through the shell and gathers everything it writes to standard output, line by line.
// It returns an empty string if popen fails, and the child's exit status is never checked.
std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

// Seconds per call from a child that prints them; 0 when it cannot run.
double childSeconds(const std::string& cmd) {
    const std::string out = run(cmd);
    // A missing tool or a failing script prints nothing to stdout, since errors go to /dev/null.
    // The empty output then gives 0, which print treats as no timing. Otherwise atof reads the
    // leading number of the output.
    return out.empty() ? 0 : std::atof(out.c_str());
}

// One table line. The `python` field is 0 when there is no Python timing, and print then leaves it
// out of the verdict.
struct Row {
    const char* op;
    int n;
    double ours, flint, pari, python;
    double limit;  // ratio we hold ourselves to, against `peer`
    const char* peer;
};

void print(const Row& r) {
    // Only the exact name "FLINT" selects the FLINT time; any other peer name uses PARI's. A peer
    // time of 0 makes the row FAIL. For example, ours 2 ms against FLINT 0.5 ms with limit 5 gives
    // a ratio of 4, which passes.
    const double peer = std::string(r.peer) == "FLINT" ? r.flint : r.pari;
    const bool ok = peer > 0 && r.ours / peer <= r.limit && (r.python == 0 || r.ours < r.python);
    std::printf("| %-11s | %5d | %10s | %10s | %10s | %10s | %5.2f x %-5s | %-4s |\n", r.op, r.n, human(r.ours).c_str(),
                human(r.flint).c_str(), human(r.pari).c_str(), r.python ? human(r.python).c_str() : "-",
                peer > 0 ? r.ours / peer : 0.0, r.peer, ok ? "pass" : "FAIL");
}

} // namespace

int main() {
    // The fixed seed makes every run draw the same matrices and the same polynomials.
    std::mt19937_64 rng(2026);
    std::printf("| op          |  size |     kvmath |      FLINT |       PARI |     Python |    ratio        |      |\n");
    std::printf("|-------------|-------|------------|------------|------------|------------|-----------------|------|\n");
    int wrong = 0;
    for (int n : {20, 50}) {
        kv::Matrix a(n, n);
        fmpz_mat_t fa;
        fmpz_mat_init(fa, n, n);
        // The same matrix is built in two syntaxes, with rows separated by ';' for gp and as
        // nested lists for Python. Values 3, -1, 4, 0 give "[3,-1;4,0]" and "[[3,-1],[4,0],]"; the
        // trailing comma is valid Python.
        std::string gp = "[", py = "[";
        for (int i = 0; i < n; ++i) {
            if (i) gp += ';';
            py += "[";
            for (int j = 0; j < n; ++j) {
                // rng() % 201 lies in 0..200, so subtracting 100 gives entries in [-100, 100].
                const int v = static_cast<int>(rng() % 201) - 100;
                a.set(i, j, kv::Fraction(v));
                fmpz_set_si(fmpz_mat_entry(fa, i, j), v);
                if (j) {
                    gp += ',';
                    py += ',';
                }
                gp += std::to_string(v);
                py += std::to_string(v);
            }
            py += "],";
        }
        gp += "]";
        py += "]";

        kv::Fraction det;
        kv::Matrix inv;
        const double ourDet = bench::timeIt([&] { kv::MatrixDeterminant(det.record(), a.record()); }, 10000);
        const double ourInv = bench::timeIt([&] { kv::MatrixInverse(inv.record(), a.record()); }, 1000);

        fmpz_t fd;
        fmpz_init(fd);
        fmpq_mat_t qa, qi;
        fmpq_mat_init(qa, n, n);
        fmpq_mat_init(qi, n, n);
        // fmpq_mat_inv needs a rational matrix, so the integer matrix is copied into qa. The
        // determinant still runs on the integer matrix fa.
        fmpq_mat_set_fmpz_mat(qa, fa);
        const double flintDet = bench::timeIt([&] { fmpz_mat_det(fd, fa); }, 10000);
        const double flintInv = bench::timeIt([&] { fmpq_mat_inv(qi, qa); }, 1000);

        // The same values: the determinant's text and every inverse entry.
        char* fds = fmpz_get_str(nullptr, 10, fd);
        // Values are compared as decimal text, so any difference in value or in written form
        // counts as wrong. The FLINT strings are released with flint_free.
        if (det.str() != fds) ++wrong;
        flint_free(fds);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                char* s = fmpq_get_str(nullptr, 10, fmpq_mat_entry(qi, i, j));
                if (inv.at(i, j).str() != s) ++wrong;
                flint_free(s);
            }

        // getabstime counts milliseconds. Each operation repeats until more than 300 ms have
        // passed, and the elapsed time divided by the count and by 1000 gives seconds per call.
        // Two numbers are printed, one per line.
        const std::string gpCmd = "echo 'M=" + gp +
                                  "; t=getabstime(); k=0; until(getabstime()-t>300, matdet(M); k++); "
                                  "print((getabstime()-t)/k/1000.); t=getabstime(); k=0; "
                                  "until(getabstime()-t>300, M^-1; k++); print((getabstime()-t)/k/1000.)' "
                                  "| gp -q 2>/dev/null";
        const std::string gpOut = run(gpCmd);
        double pariDet = 0, pariInv = 0;
        // If gp cannot run, both times stay 0, and the inverse row, whose peer is PARI, then
        // fails.
        std::sscanf(gpOut.c_str(), "%lf %lf", &pariDet, &pariInv);
        // Python: the determinant by elimination over Fraction (20×20 only).
        double pyDet = 0;
        if (n == 20) {
            const std::string script =
                "import time\nfrom fractions import Fraction\nA=" + py +
                "\ndef det(a):\n m=[[Fraction(x) for x in r] for r in a]; n=len(m); d=Fraction(1)\n"
                " for k in range(n):\n  p=next((i for i in range(k,n) if m[i][k]),None)\n"
                "  if p is None: return 0\n  if p!=k: m[k],m[p]=m[p],m[k]; d=-d\n  d*=m[k][k]\n"
                "  for i in range(k+1,n):\n   f=m[i][k]/m[k][k]\n"
                "   for j in range(k,n): m[i][j]-=f*m[k][j]\n return d\n"
                "t=time.process_time(); c=0\nwhile time.process_time()-t<0.3: det(A); c+=1\n"
                "print((time.process_time()-t)/c)\n";
            // The script goes to a fixed path under /tmp and is left there afterwards.
            FILE* f = std::fopen("/tmp/bench_matrix_det.py", "w");
            if (f) {
                std::fputs(script.c_str(), f);
                std::fclose(f);
                pyDet = childSeconds("/usr/bin/python3 /tmp/bench_matrix_det.py");
            }
        }
        // The determinant must stay within 5 times FLINT and beat Python's time when there is one.
        // The inverse is held to 2 times PARI.
        print({"determinant", n, ourDet, flintDet, pariDet, pyDet, 5.0, "FLINT"});
        print({"inverse", n, ourInv, flintInv, pariInv, 0, 2.0, "PARI"});

        fmpz_clear(fd);
        fmpq_mat_clear(qa);
        fmpq_mat_clear(qi);
        fmpz_mat_clear(fa);
    }
    // Berlekamp: a random monic degree-50 polynomial, square-free modulo the
    // prime the method picks (the first probable prime above 2·100 + 1).
    for (int attempt = 0;; ++attempt) {
        std::vector<kv::Fraction> c;
        std::string gp = "Polrev([";
        for (int i = 0; i <= 50; ++i) {
            // Index 50 is set to 1 so the polynomial is monic. Polrev takes the list from the
            // constant term up, the same order as c.
            const int v = i == 50 ? 1 : static_cast<int>(rng() % 201) - 100;
            c.emplace_back(v);
            if (i) gp += ',';
            gp += std::to_string(v);
        }
        gp += "])";
        const kv::Poly f(c);
        kv::Integer p;
        kv::factorPrime(p.record(), f.record());
        const unsigned long prime = std::stoul(p.str());
        nmod_poly_t fp;
        nmod_poly_init(fp, prime);
        for (int i = 0; i <= 50; ++i) {
            const long v = std::stol(f.coeff(i).str());
            // C++ % keeps the dividend's sign, so a negative coefficient is lifted by adding the
            // prime. For v = -5 the sum wraps to prime - 5, which the last % leaves unchanged.
            nmod_poly_set_coeff_ui(fp, i, static_cast<unsigned long>((v % static_cast<long>(prime) + prime) % prime));
        }
        if (!nmod_poly_is_squarefree(fp) && attempt < 20) {
            nmod_poly_clear(fp);
            continue;
        }
        std::vector<kv::Poly> factors;
        const double ours = bench::timeIt([&] { kv::findPolyFactors(factors, f.record()); }, 100);
        nmod_poly_factor_t fac;
        nmod_poly_factor_init(fac);
        // Clearing and re-initialising fac on every call keeps factors from piling up across
        // repetitions. After timing, fac holds the last result, which is printed below.
        const double flint = bench::timeIt([&] {
            nmod_poly_factor_clear(fac);
            nmod_poly_factor_init(fac);
            nmod_poly_factor_berlekamp(fac, fp);
        }, 10000);
        const std::string gpCmd = "echo 'f=" + gp + "; t=getabstime(); k=0; until(getabstime()-t>300, factormod(f," +
                                  p.str() + "); k++); print((getabstime()-t)/k/1000.)' | gp -q 2>/dev/null";
        const double pari = childSeconds(gpCmd);
        // The factors multiply to f modulo p.
        kv::Poly product(1);
        for (const kv::Poly& g : factors) product = product * g;
        // The factors must multiply back to f. The difference product - f, reduced % prime, must
        // have a zero norm, or the result counts as wrong.
        if (!((product - f) % static_cast<double>(prime)).norm().isZero()) ++wrong;
        // This row's verdict column is always "-". The Berlekamp timing is reported but never
        // judged.
        std::printf("| %-11s | %5d | %10s | %10s | %10s | %10s | %5.0f x %-5s | %-4s |\n", "Berlekamp", 50,
                    human(ours).c_str(), human(flint).c_str(), human(pari).c_str(), "-", ours / flint, "FLINT",
                    "-");
        std::printf("  (modulo %lu: %d distinct factors found by FLINT, %zu entries from kvmath)\n", prime,
                    static_cast<int>(fac->num), factors.size());
        nmod_poly_factor_clear(fac);
        nmod_poly_clear(fp);
        break;
    }
    // The exit status reflects only mismatched values, so a row marked FAIL on time still returns
    // 0.
    std::printf("%s\n", wrong ? "RESULTS DIFFER" : "results equal to FLINT's; factors multiply to f");
    return wrong ? 1 : 0;
}
