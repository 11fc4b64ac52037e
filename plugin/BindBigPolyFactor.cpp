// Square-free decomposition and factorization modulo a prime: the BigPoly
// functions that return or take matrices, and the Berlekamp steps.
#include <algorithm>
#include <cmath>

#include "plugin/Binding.h"
#include "rational/Factor.h"
#include "rational/SquareFree.h"

namespace kv::plugin {
namespace {

const BigPoly& poly(void* object) { return rec<BigPoly>(object); }

// Shapes beyond the matrix size limit raise kvBadInputException rather than
// exhaust memory.
void* ListMatrix(const std::vector<Poly>& list) {
    // The width is the largest degree plus one. A list with degrees 2 and 4 checks a 2×5 shape,
    // and an empty list checks 0×0.
    std::int64_t width = 0;
    for (const Poly& p : list) width = std::max<std::int64_t>(width, p.degree() + std::int64_t{1});
    // The list size is widened to 64 bits to match the width before the shape check.
    if (!MatrixShapeFits(static_cast<std::int64_t>(list.size()), width)) return fail(Cls::BadInput);
    return make<BigMatrix>([&](BigMatrix& r) { polyListMatrix(r, list); });
}

// A degree-n polynomial is checked as an n×n matrix before CalcQ or factoring builds one.
bool squareFits(const BigPoly& f) { return MatrixShapeFits(f.degree, f.degree); }

void* PolySquareFree(void* x) {
    if (!x) return nullptr;
    // Each square-free part becomes one row of the matrix.
    return ListMatrix(squareFreeParts(poly(x)));
}

void* PowersOfSquareFreeFactors(void* x, std::int32_t* numPolys) {
    // A nil x gives an empty string and leaves numPolys untouched.
    if (!x) return emptyString();
    const std::vector<Poly> parts = squareFreeParts(poly(x));
    const std::vector<std::int32_t> e = squareFreeExponents(parts);
    if (numPolys) *numPolys = static_cast<std::int32_t>(e.size());
    return hostString(squareFreeText(parts, e));
}

// A nil theExp gives nil: the polynomial x is no matrix to hand back.
void* PowersOfSquareFreeFactors2(void* x, void* theExp, std::int32_t* numPolys) {
    // When there is more than one part, the first part is dropped before the matrix is built, and
    // a single part is kept. The exponents fill an e.size()×1 column.
    if (!x || !theExp) return nullptr;
    std::vector<Poly> parts = squareFreeParts(poly(x));
    const std::vector<std::int32_t> e = squareFreeExponents(parts);
    if (parts.size() > 1) parts.erase(parts.begin());
    BigMatrix exponents{};
    MatrixZero(exponents, static_cast<std::int32_t>(e.size()), 1);
    for (std::size_t i = 0; i < e.size(); ++i) FractionSetInt32(exponents.elements[i][0], e[i]);
    void* result = ListMatrix(parts);
    // theExp and numPolys change only when the matrix is built. A refused shape leaves both as
    // they were.
    if (result) {
        MatrixMove(rec<BigMatrix>(theExp), exponents);
        if (numPolys) *numPolys = static_cast<std::int32_t>(e.size());
    }
    // The local exponents matrix is released on both paths, whether or not it was moved into
    // theExp.
    ReleaseMatrix(exponents);
    return result;
}

// An out-of-range row gives nil, as GetElement does.
void* PolyFromMatrixRow(void* x, std::int32_t row) {
    if (!x) return nullptr;
    const BigMatrix& m = rec<BigMatrix>(x);
    // Rows run from 0 to rows − 1.
    if (row < 0 || row >= m.rows) return nullptr;
    return make<BigPoly>([&](BigPoly& r) { PolyCopy(r, polyFromMatrixRow(m, row).record()); });
}

void* CalcQ(void* x) {
    if (!x) return nullptr;
    // A polynomial whose n×n shape exceeds the limit fails before calcQ runs.
    if (!squareFits(poly(x))) return fail(Cls::BadInput);
    return make<BigMatrix>([&](BigMatrix& r) { calcQ(r, poly(x)); });
}

// A modulus that is no 32-bit Integer cannot be used.
bool fitsInt32(double q) { return std::fabs(q) < 2147483648.0; }

void* CalcQModulo(void* x, double q) {
    if (!x) return nullptr;
    // The modulus range is checked before the shape. A q of 3e9 fails fitsInt32, and so does NaN,
    // because fabs(NaN) < 2147483648.0 is false.
    if (!fitsInt32(q)) return fail(Cls::BadEntryNumber);
    if (!squareFits(poly(x))) return fail(Cls::BadInput);
    return make<BigMatrix>([&](BigMatrix& r) { calcQ(r, poly(x), static_cast<std::int32_t>(q)); });
}

void* FindFactor(void* x, void* nullVectors, double q) {
    if (!x || !nullVectors) return x;
    // Out-of-range q raises but still returns x rather than nil.
    if (!fitsInt32(q)) {
        raise(Cls::BadEntryNumber);
        return x;
    }
    const BigMatrix& n = rec<BigMatrix>(nullVectors);
    // Fewer than two null-vector columns, or q not above zero, returns x without raising. The test
    // !(q > 0) also catches NaN.
    if (n.cols < 2 || !(q > 0)) return x;
    return make<BigPoly>([&](BigPoly& r) { PolyCopy(r, findFactor(Poly(poly(x)), n, q).record()); });
}

void* FindPolyFactors(void* x) {
    // A nil x gives a new empty matrix rather than nil.
    if (!x) return make<BigMatrix>([](BigMatrix&) {});
    if (!squareFits(poly(x))) return fail(Cls::BadInput);
    std::vector<Poly> factors;
    // A factoring failure reported by findPolyFactors raises kvBadEntryNumberException.
    if (!findPolyFactors(factors, poly(x))) return fail(Cls::BadEntryNumber);
    return ListMatrix(factors);
}

const Bindings table6(Table::BigPoly, {
    {"kvPolySquareFree(x As BigPoly) As BigMatrix", guard<PolySquareFree>},
    {"kvPowersOfSquareFreeFactors(x As BigPoly, ByRef numPolys As Integer) As String", guard<PowersOfSquareFreeFactors>},
    {"kvPowersOfSquareFreeFactors2(x As BigPoly, theExp As BigMatrix, ByRef numPolys As Integer) As BigMatrix",
     guard<PowersOfSquareFreeFactors2>},
    {"kvPolyFromMatrixRow(x As BigMatrix, theRow As Integer) As BigPoly", guard<PolyFromMatrixRow>},
});

// These functions take a BigPoly but are registered in the BigMatrix table.
const Bindings table7(Table::BigMatrix, {
    {"kvCalcQ(x As BigPoly) As BigMatrix", guard<CalcQ>},
    {"kvCalcQ(x As BigPoly, q As Double) As BigMatrix", guard<CalcQModulo>},
    {"kvFindFactor(x As BigPoly, nullVectors As BigMatrix, q As Double) As BigPoly", guard<FindFactor>},
    {"kvFindPolyFactors(x As BigPoly) As BigMatrix", guard<FindPolyFactors>},
});

} // namespace
} // namespace kv::plugin
