// BigMatrix: elimination, echelon forms, determinant, inverse, null space.
#include "plugin/Binding.h"
#include "rational/Elimination.h"

namespace kv::plugin {
namespace {

// Reads an object handle as its BigMatrix record, so it must not see nil. Every binding below
// tests for nil before calling it.
BigMatrix& mat(void* object) { return rec<BigMatrix>(object); }

// The result is a new matrix that make fills in. The parity that eliminate reports goes into a
// local first and is copied out only when the ByRef target is non-null.
void* GaussEliminate(void* self, std::int32_t* swapParity) {
    if (!self) return nullptr;
    return make<BigMatrix>([&](BigMatrix& r) {
        std::int32_t parity;
        eliminate(r, mat(self), parity);
        if (swapParity) *swapParity = parity;
    });
}

void* GaussEliminateModQ(void* self, double q) {
    if (!self) return nullptr;
    // A NaN or infinite q returns the receiver itself instead of a new matrix.
    if (notFinite(q)) return self;
    return make<BigMatrix>([&](BigMatrix& r) { eliminateModQ(r, mat(self), q); });
}

void* Reduce(void* self) {
    if (!self) return nullptr;
    // Passes the matrix straight to reduceDiagonal without eliminating it first. ReduceRowEchelon
    // instead runs elimination and reduction together on the original matrix.
    return make<BigMatrix>([&](BigMatrix& r) { reduceDiagonal(r, mat(self)); });
}

void* ReduceRowEchelon(void* self) {
    if (!self) return nullptr;
    return make<BigMatrix>([&](BigMatrix& r) { eliminateAndReduce(r, mat(self)); });
}

void* Det(void* self) {
    if (!self) return nullptr;
    // A non-square matrix is refused through fail before any result is allocated. The determinant
    // comes back as a BigFraction.
    if (!MatrixIsSquare(mat(self))) return fail(Cls::BadInput);
    return make<BigFraction>([&](BigFraction& r) { MatrixDeterminant(r, mat(self)); });
}

// A singular matrix gives the 1×1 zero matrix, nothing raised.
void* Invert(void* self) {
    if (!self) return nullptr;
    // Unlike Det, a non-square matrix raises and then hands back the receiver itself rather than
    // fail's result.
    if (!MatrixIsSquare(mat(self))) {
        raise(Cls::BadInput);
        return self;
    }
    return make<BigMatrix>([&](BigMatrix& r) {
        // When MatrixInverse reports failure, r is reset to the 1×1 zero matrix.
        if (!MatrixInverse(r, mat(self))) MatrixZero(r, 1, 1);
    });
}

// The work matrix [xᵀ | I] is n×(m + n): a shape beyond the matrix size limit
// raises kvBadInputException rather than exhaust memory.
bool nullSpaceFits(const BigMatrix& x) { return MatrixShapeFits(x.cols, std::int64_t{x.rows} + x.cols); }

void* NullSpace(std::int32_t* numNV, void* reduced, void* x) {
    // A nil x or a nil reduced matrix returns x, which may itself be nil. The shape check uses x
    // alone: a 3×5 x is checked as a 5×8 work matrix, and the sum is taken in 64 bits.
    if (!x || !reduced) return x;
    if (!nullSpaceFits(mat(x))) return fail(Cls::BadInput);
    return make<BigMatrix>([&](BigMatrix& r) {
        const std::int32_t count = nullSpace(r, mat(reduced), mat(x));
        // The count is written only when a ByRef target was passed.
        if (numNV) *numNV = count;
    });
}

void* NullSpaceModQ(std::int32_t* numNV, void* reduced, void* x, double q) {
    // A non-finite q returns x, the same as a nil operand.
    if (!x || !reduced || notFinite(q)) return x;
    if (!nullSpaceFits(mat(x))) return fail(Cls::BadInput);
    return make<BigMatrix>([&](BigMatrix& r) {
        const std::int32_t count = nullSpaceModQ(r, mat(reduced), mat(x), q);
        if (numNV) *numNV = count;
    });
}

// Both null-space forms are bound only as globals. The class forms below bind the receiver to
// self.
const Bindings methods(Cls::BigMatrix, {
    {"GaussEliminate(ByRef swapParity As Integer) As BigMatrix", guard<GaussEliminate>},
    {"GaussEliminate(q As Double) As BigMatrix", guard<GaussEliminateModQ>},
    {"Reduce() As BigMatrix", guard<Reduce>},
    {"ReduceRowEchelon() As BigMatrix", guard<ReduceRowEchelon>},
    {"Det() As BigFraction", guard<Det>},
    {"Invert() As BigMatrix", guard<Invert>},
});

// The globals reuse the class functions, so the x argument arrives as self.
const Bindings globals(Table::BigMatrix, {
    {"kvGaussEliminate(x As BigMatrix, ByRef swapParity As Integer) As BigMatrix", guard<GaussEliminate>},
    {"kvGaussEliminate(x As BigMatrix, q As Double) As BigMatrix", guard<GaussEliminateModQ>},
    {"kvReduce(x As BigMatrix) As BigMatrix", guard<Reduce>},
    {"kvReduceRowEchelon(x As BigMatrix) As BigMatrix", guard<ReduceRowEchelon>},
    {"kvDet(x As BigMatrix) As BigFraction", guard<Det>},
    {"kvInvert(x As BigMatrix) As BigMatrix", guard<Invert>},
    {"kvNullSpace(ByRef numNV As Integer, reduced As BigMatrix, x As BigMatrix) As BigMatrix", guard<NullSpace>},
    {"kvNullSpace(ByRef numNV As Integer, reduced As BigMatrix, x As BigMatrix, q As Double) As BigMatrix",
     guard<NullSpaceModQ>},
});

} // namespace
} // namespace kv::plugin
