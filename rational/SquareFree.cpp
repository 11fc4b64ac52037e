/*
 * Splits a rational polynomial into square-free parts by Yun's method, keeping gcd(f, f') first,
 * then finds each later part's multiplicity by dividing that gcd by it until a remainder appears.
 * Parts and exponents feed the text form, where exponents[i - 1] belongs to parts[i]. The last two
 * functions pack polynomials into matrix rows of coefficients and read a row back.
 */
#include "rational/SquareFree.h"

#include <string>

namespace kv {

std::vector<Poly> squareFreeParts(const BigPoly& f) {
    Poly F(f);
    if (F.degree() <= 1) return {F};
    const Poly fp = F.derivative();
    std::vector<Poly> parts{gcd(F, fp)};
    Poly b = F / parts[0];
    Poly u = fp / parts[0];
    Poly d = u - b.derivative();
    // b is a quotient, so stripped: degree 0 is a constant, whatever it is.
    while (b.degree() > 0) {
        const Poly a = gcd(b, d);
        if (a.degree() > 0) parts.push_back(a);
        b = b / a;
        u = d / a;
        d = u - b.derivative();
    }
    return parts;
}

std::vector<std::int32_t> squareFreeExponents(const std::vector<Poly>& parts) {
    if (parts.size() <= 1) return {1};
    std::vector<std::int32_t> e;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::int32_t n = 1;
        Poly p = parts[0], q, r;
        // The multiplicity is one plus the number of exact divisions of a0: f = x^3 yields parts
        // (x^2, x) up to constant factors, and x divides x^2 twice, so n = 3. A constant part
        // would divide without end, hence the degree test.
        while (parts[i].degree() > 0 && !p.isZero()) {
            divEuclid(q.record(), r.record(), p.record(), parts[i].record());
            if (!r.isZero()) break;
            ++n;
            p = q;
        }
        e.push_back(n);
    }
    return e;
}

std::string squareFreeText(const std::vector<Poly>& parts, const std::vector<std::int32_t>& exponents) {
    if (parts.size() <= 1) return parts.empty() ? std::string() : parts[0].str();
    std::string out;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (i > 1) out += ' ';
        out += '(' + parts[i].str() + ')';
        if (exponents[i - 1] > 1) out += '^' + std::to_string(exponents[i - 1]);
    }
    return out;
}

void polyListMatrix(BigMatrix& r, const std::vector<Poly>& list) {
    std::int32_t w = 0;
    // w starts at 0, so the matrix always has at least one column.
    for (const Poly& p : list) w = p.degree() > w ? p.degree() : w;
    Owned<BigMatrix> held;
    BigMatrix& m = held;
    MatrixZero(m, static_cast<std::int32_t>(list.size()), w + 1);
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::int32_t j = 0; j <= list[i].degree(); ++j)
            FractionCopy(m.elements[i][j], PolyCoeff(list[i].record(), j));
    MatrixMove(r, m);
}

Poly polyFromMatrixRow(const BigMatrix& m, std::int32_t i) {
    std::vector<Fraction> c;
    for (std::int32_t j = 0; j < m.cols; ++j) c.emplace_back(m.elements[i][j]);
    return Poly(c);
}

} // namespace kv
