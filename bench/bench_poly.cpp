// Integer polynomials next to FLINT: product of two degree-500 polynomials,
// a power of degree 500 and GCDs of degree-200 polynomials, all with 10-digit
// coefficients, in one run; results checked equal to FLINT's.
//
// usage: bench_poly
#include <flint/fmpz_poly.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "Timing.h"

#include "rational/Poly.h"

namespace {

using bench::human;
using bench::timeIt;

// Holds one polynomial in both libraries. The FLINT side is initialized in the constructor and
// cleared in the destructor, so its storage lives exactly as long as the Pair.
struct Pair {
    kv::Poly ours;
    fmpz_poly_t theirs;
    Pair() { fmpz_poly_init(theirs); }
    ~Pair() { fmpz_poly_clear(theirs); }
};

// Random coefficients of exactly `digits` digits (random signs), same on both sides.
void randomPoly(Pair& p, std::mt19937_64& rng, int degree, int digits) {
    // Collects the coefficients comma-separated, in the same index order i that FLINT receives
    // them, for Poly::Parse to read.
    std::string text;
    fmpz_poly_zero(p.theirs);
    for (int i = 0; i <= degree; ++i) {
        std::string c = rng() % 2 ? "-" : "";
        // The leading digit is drawn from 1 to 9, so with digits = 10 every magnitude lies in
        // 1000000000..9999999999 and the top coefficient is never zero.
        c += char('1' + rng() % 9);
        for (int k = 1; k < digits; ++k) c += char('0' + rng() % 10);
        text += (i ? "," : "") + c;
        fmpz_t v;
        fmpz_init(v);
        fmpz_set_str(v, c.c_str(), 10);
        fmpz_poly_set_coeff_fmpz(p.theirs, i, v);
        fmpz_clear(v);
    }
    // A parse failure stops the run, since the two sides would no longer hold the same polynomial.
    if (!kv::Poly::Parse(p.ours, text.c_str())) std::abort();
}

// FLINT's polynomial in our text form.
std::string flintText(const fmpz_poly_t f) {
    std::string out;
    const slong n = fmpz_poly_length(f);
    // An empty FLINT polynomial prints as "0"; otherwise coefficients are joined with ", ", the
    // form the comparisons against Poly::str() rely on.
    if (n == 0) return "0";
    for (slong i = 0; i < n; ++i) {
        // With a null buffer fmpz_get_str allocates the text, which flint_free releases after it
        // is appended.
        char* s = fmpz_get_str(nullptr, 10, f->coeffs + i);
        out += (i ? ", " : "") + std::string(s);
        flint_free(s);
    }
    return out;
}

// Prints one table row. The ratio is ours / theirs, so 3 ms against 1 ms shows 3.0, meaning kvmath
// is three times slower.
void row(const char* what, double ours, double theirs, bool same) {
    std::printf("| %-34s | %10s | %10s | %8.1f | %s |\n", what, human(ours).c_str(), human(theirs).c_str(),
                ours / theirs, same ? "equal" : "DIFFERENT");
    std::fflush(stdout);
}

} // namespace

int main() {
    // A fixed seed gives the same operands on every run.
    std::mt19937_64 rng(20261216);
    std::printf("| %-34s | %10s | %10s | %8s | %s |\n", "operation", "kvmath", "FLINT", "ratio", "results");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(12, '-').c_str(),
                std::string(12, '-').c_str(), std::string(10, '-').c_str(), std::string(9, '-').c_str());
    {
        Pair a, b;
        randomPoly(a, rng, 500, 10);
        randomPoly(b, rng, 500, 10);
        kv::Poly r;
        fmpz_poly_t f;
        fmpz_poly_init(f);
        const double ours = timeIt([&] { r = a.ours * b.ours; });
        const double theirs = timeIt([&] { fmpz_poly_mul(f, a.theirs, b.theirs); });
        // The product is converted to text only after timing, so the string comparison is not part
        // of either measurement.
        row("product, degree 500 x 500", ours, theirs, r.str() == flintText(f));
        fmpz_poly_clear(f);
    }
    {
        // Powers take the primitive part, so the base is made primitive.
        Pair a;
        randomPoly(a, rng, 50, 10);
        // Both sides of the base are reduced to their primitive part, so the two powers should
        // agree without further work.
        fmpz_poly_primitive_part(a.theirs, a.theirs);
        a.ours = a.ours.primitive();
        kv::Poly r;
        fmpz_poly_t f;
        fmpz_poly_init(f);
        const double ours = timeIt([&] { r = a.ours.pow(10); });
        const double theirs = timeIt([&] { fmpz_poly_pow(f, a.theirs, 10); });
        row("power, degree 50 ^ 10", ours, theirs, r.str() == flintText(f));
        // This base is left as generated. Instead, FLINT's square is reduced to its primitive part
        // after timing, so FLINT's time excludes that step.
        Pair b;
        randomPoly(b, rng, 250, 10);
        const double ours2 = timeIt([&] { r = b.ours.pow(2); });
        const double theirs2 = timeIt([&] { fmpz_poly_pow(f, b.theirs, 2); });
        fmpz_poly_primitive_part(f, f);
        row("power, degree 250 ^ 2", ours2, theirs2, r.str() == flintText(f));
        fmpz_poly_clear(f);
    }
    // With common = 0 both operands are unrelated degree-200 polynomials. With 50, each is a
    // degree-150 polynomial times the same degree-50 factor c, giving degree 200.
    for (int common : {0, 50}) {
        // Two degree-200 polynomials sharing a factor of the given degree.
        Pair a, b, c;
        randomPoly(a, rng, 200 - common, 10);
        randomPoly(b, rng, 200 - common, 10);
        if (common) {
            randomPoly(c, rng, common, 10);
            // The same multiplication is applied on both sides so the operands stay equal.
            a.ours = a.ours * c.ours;
            b.ours = b.ours * c.ours;
            fmpz_poly_mul(a.theirs, a.theirs, c.theirs);
            fmpz_poly_mul(b.theirs, b.theirs, c.theirs);
        }
        kv::Poly r;
        fmpz_poly_t f;
        fmpz_poly_init(f);
        const double ours = timeIt([&] { r = gcd(a.ours, b.ours); }, 20);
        const double theirs = timeIt([&] {
            fmpz_poly_gcd(f, a.theirs, b.theirs);
            // The primitive part is taken inside the timed call, so FLINT's result has the form it
            // is compared with.
            fmpz_poly_primitive_part(f, f);
        });
        const std::string what = "gcd, degree 200, common degree " + std::to_string(common);
        row(what.c_str(), ours, theirs, r.str() == flintText(f));
        fmpz_poly_clear(f);
    }
    return 0;
}
