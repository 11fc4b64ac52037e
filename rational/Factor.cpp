/*
 * Factors a polynomial modulo a prime by Berlekamp's method. factorPrime picks the modulus q from
 * the coefficients. calcQ fills a matrix whose column j is s^j modulo f (and modulo q), with s =
 * x^q mod f. findPolyFactors subtracts the identity from that matrix, eliminates modulo q and
 * takes the null space. splitFactors then peels factors off with findFactor's GCDs of f and
 * shifted null vectors. Both calcQ overloads share fillColumns and differ only in s and in the
 * reduction applied to each new column.
 */
#include "rational/Factor.h"

#include <cmath>
#include <limits>

#include "integer/Convert.h"
#include "integer/MulDiv.h"
#include "integer/NumberTheory.h"
#include "rational/Elimination.h"

namespace kv {
namespace {

// Built once on first use and shared by every caller.
const Poly& polyX() {
    static const Poly x(std::vector<Fraction>{Fraction(0), Fraction(1)});
    return x;
}

// Only coefficients 0 through min(rows − 1, degree) are written, so higher entries keep the zeros
// MatrixZero put there.
void setColumn(BigMatrix& m, std::int32_t j, const Poly& p) {
    for (std::int32_t i = 0; i < m.rows && i <= p.degree(); ++i) FractionCopy(m.elements[i][j], PolyCoeff(p.record(), i));
}

// The columns after the first, each from the previous one times s.
template <class Remainder> void fillColumns(BigMatrix& r, const BigPoly& f, const Poly& s, Remainder remainder) {
    // Column 0 is x^0 = 1 and column 1 is s as given, so the caller must pass s already reduced.
    const std::int32_t n = f.degree;
    Owned<BigMatrix> held;
    BigMatrix& m = held;
    MatrixZero(m, n, n);
    if (n > 0) FractionSetInt32(m.elements[0][0], 1);
    if (n >= 2) {
        Poly rj = s;
        setColumn(m, 1, rj);
        for (std::int32_t j = 2; j < n; ++j) {
            // Reducing each product keeps every column below degree n; for n = 3 the columns are
            // 1, s and s² mod f.
            rj = remainder(s * rj);
            setColumn(m, j, rj);
        }
    }
    // r receives the matrix only after every column is filled.
    MatrixMove(r, m);
}

} // namespace

void calcQ(BigMatrix& r, const BigPoly& f) {
    // For f of degree 2 or more, x mod f is x itself, so the columns are x^j and the matrix is the
    // identity.
    const Poly s = polyX() % Poly(f);
    fillColumns(r, f, s, [&](const Poly& p) { return p % Poly(f); });
}

void calcQ(BigMatrix& r, const BigPoly& f, std::int32_t q) {
    const double qd = q;
    // s = x^q modulo f, with q also passed as the coefficient modulus.
    const Poly s = Poly::of([&](BigPoly& t) { polyPowerMod(t, polyX().record(), q, f, qd); });
    fillColumns(r, f, s, [&](const Poly& p) { return ((p % Poly(f)) % qd).norm(); });
}

Poly findFactor(const Poly& f, const BigMatrix& nullVectors, double q) {
    if (nullVectors.cols < 2 || !(q > 0)) return f;
    Poly g;
    // Column 0 is never tried.
    for (std::int32_t i = 1; i < nullVectors.cols; ++i) {
        std::vector<Fraction> c;
        for (std::int32_t j = 0; j < nullVectors.rows; ++j) c.emplace_back(nullVectors.elements[j][i]);
        const Poly v(c);
        for (double s = 0; s < q; ++s) {
            // The double counter s runs 0, 1, …, q − 1 and is cast for the constant subtracted
            // from v.
            const Poly shifted = v - Poly(Fraction(static_cast<std::int32_t>(s)));
            g = Poly::of([&](BigPoly& t) { polyGCD(t, f.record(), shifted.record(), q); });
            // A constant GCD means v − s shares no factor with f, so the next s is tried.
            if (g.degree() == 0) continue;
            // Monic modulo q, with balanced residues.
            const Integer top = g.coeff(g.degree()).num();
            Integer inverse;
            // A leading coefficient already 1 needs no scaling; when no inverse exists, g is
            // reduced without scaling.
            if (CompareSigned(top.record(), Integer(1).record()) != 0 &&
                InverseModulo(inverse.record(), top.record(), Integer(std::trunc(q)).record()))
                g = Poly::of([&](BigPoly& t) { PolyMulFraction(t, g.record(), Fraction(inverse).record()); });
            return g % q;
        }
    }
    // Reached only when every GCD was constant; g then holds the last one tried.
    return g;
}

std::vector<Poly> splitFactors(const Poly& f, const BigMatrix& nullVectors, double q) {
    const std::int32_t k = nullVectors.cols;
    // A single null vector leaves f as its own only factor.
    if (k <= 1) return {f};
    std::vector<Poly> factors;
    Poly s = f;
    for (std::int32_t i = 0; i < k; ++i) {
        factors.push_back(findFactor(s, nullVectors, q));
        // Dividing out the factor just found makes the next search work on what remains; each
        // search again starts at column 1.
        s = s / factors.back();
    }
    return factors;
}

void factorPrime(BigInteger& p, const BigPoly& f) {
    Integer b;
    for (std::int32_t i = 0; i <= f.degree; ++i) {
        const BigInteger& n = PolyCoeff(f, i).num;
        // b tracks the largest numerator by magnitude; the copy's sign is then dropped.
        if (CompareMagnitude(n, b.record()) > 0) {
            CopyInteger(b.record(), n);
            if (b.record().size < 0) b.record().size = -b.record().size;
        }
    }
    // 2b + 1 is odd and steps of 2 keep it odd; a largest numerator of 7 gives 15, then 17.
    Integer candidate = b * Integer(2) + Integer(1);
    while (!IsProbablePrime(candidate.record(), 35)) candidate += Integer(2);
    CopyInteger(p, candidate.record());
}

bool findPolyFactors(std::vector<Poly>& factors, const BigPoly& f) {
    if (f.degree <= 1) {
        factors = {Poly(f)};
        return true;
    }
    Integer p;
    factorPrime(p.record(), f);
    const double pd = std::trunc(ToDouble(p.record()));
    // The negated form also rejects a NaN conversion.
    if (!(pd <= std::numeric_limits<std::int32_t>::max())) return false;
    const auto q = static_cast<std::int32_t>(pd);
    Matrix Q, E, basis, reduced;
    calcQ(Q.record(), f, q);
    const Matrix A = Q - Matrix::identity(Q.rows());
    eliminateModQ(E.record(), A.record(), q);
    nullSpace(basis.record(), reduced.record(), E.record());
    factors = splitFactors(Poly(f), basis.record(), q);
    return true;
}

} // namespace kv
