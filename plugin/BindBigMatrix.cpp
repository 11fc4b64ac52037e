// BigMatrix: construction, text, element access, arithmetic and powers.
// The global forms share the class methods' bindings, so a nil matrix gives
// nil there too rather than kvNilObjectException.
#include "plugin/Binding.h"
#include "rational/Fraction.h"
#include "rational/Matrix.h"

namespace kv::plugin {
namespace {

// Pairs BigMatrix records with ReleaseMatrix.
const RecordRelease<BigMatrix, ReleaseMatrix> releaseBigMatrix;

BigMatrix& mat(void* object) { return rec<BigMatrix>(object); }

template <class F> void* makeMatrix(F&& compute) { return make<BigMatrix>(std::forward<F>(compute)); }

void Construct(void* self) {
    // The default matrix is 1×1 zero, not empty.
    if (self) MatrixZero(mat(self), 1, 1);
}

// A rejected text (a NUL byte in it included) leaves the 1×1 zero matrix.
void ConstructFromString(void* self, void* str) {
    if (!self) return;
    std::string t;
    // Empty text is treated like unreadable text: the result is the 1×1 zero matrix, with no
    // BadInput.
    if (!numberText(str, t) || t.empty()) {
        MatrixZero(mat(self), 1, 1);
        return;
    }
    // Only text that MatrixParse rejects raises BadInput.
    if (!MatrixParse(mat(self), t.c_str())) raise(Cls::BadInput);
}

void* Str(void* self) {
    if (!self) return emptyString();
    return hostString(MatrixToText(mat(self)));
}

// A nil matrix reports 0 rows and 0 columns.
std::int32_t NumRows(void* self) { return self ? mat(self).rows : 0; }
std::int32_t NumColumns(void* self) { return self ? mat(self).cols : 0; }

// Indices are zero-based: for a 2×3 matrix, i runs from 0 to 1 and j from 0 to 2.
bool inRange(const BigMatrix& m, std::int32_t i, std::int32_t j) {
    return i >= 0 && i < m.rows && j >= 0 && j < m.cols;
}

void* GetElement(void* self, std::int32_t i, std::int32_t j) {
    // An out-of-range index or a nil matrix gives nil with no exception.
    if (!self || !inRange(mat(self), i, j)) return nullptr;
    return make<BigFraction>([&](BigFraction& r) { FractionCopy(r, mat(self).elements[i][j]); });
}

void* PutElement(void* self, void* element, std::int32_t i, std::int32_t j) {
    if (!self || !element || !inRange(mat(self), i, j)) return nullptr;
    // The receiver is not changed; a full copy gets the new element, and the copy is returned.
    return makeMatrix([&](BigMatrix& r) {
        MatrixCopy(r, mat(self));
        FractionCopy(r.elements[i][j], rec<BigFraction>(element));
    });
}

void* Negate(void* self) {
    if (!self) return nullptr;
    return makeMatrix([&](BigMatrix& r) { MatrixNegate(r, mat(self)); });
}

void* Transpose(void* self) {
    if (!self) return nullptr;
    return makeMatrix([&](BigMatrix& r) { MatrixTranspose(r, mat(self)); });
}

void* ModDouble(void* self, double q) {
    if (!self) return nullptr;
    // A NaN or infinite q returns the receiver unchanged.
    if (notFinite(q)) return self;
    return makeMatrix([&](BigMatrix& r) { MatrixModDouble(r, mat(self), q); });
}

void* ModInteger(void* self, void* q) {
    if (!self) return nullptr;
    if (!q) return self;
    return makeMatrix([&](BigMatrix& r) { MatrixModInteger(r, mat(self), rec<BigInteger>(q)); });
}

// Shape checks come first, so that a refused operand makes no object.
void* Add(void* self, void* x) {
    if (!self) return nullptr;
    if (!x) return self;
    const BigMatrix &a = mat(self), &b = mat(x);
    // Sizes must match exactly; a mismatch raises BadInput and returns the receiver.
    if (a.rows != b.rows || a.cols != b.cols) {
        raise(Cls::BadInput);
        return self;
    }
    return makeMatrix([&](BigMatrix& r) { MatrixAdd(r, a, b); });
}

void* Subtract(void* self, void* x) {
    if (!self) return nullptr;
    if (!x) return self;
    const BigMatrix &a = mat(self), &b = mat(x);
    if (a.rows != b.rows || a.cols != b.cols) {
        raise(Cls::BadInput);
        return self;
    }
    return makeMatrix([&](BigMatrix& r) { MatrixSub(r, a, b); });
}

void* Multiply(void* self, void* x) {
    if (!self) return nullptr;
    if (!x) return self;
    const BigMatrix &a = mat(self), &b = mat(x);
    // The inner sizes must agree and the product shape must fit. A 2×3 by 3×4 product gives 2×4,
    // while 2×3 by 2×3 is refused.
    if (a.cols != b.rows || !MatrixShapeFits(a.rows, b.cols)) {
        raise(Cls::BadInput);
        return self;
    }
    return makeMatrix([&](BigMatrix& r) { MatrixMul(r, a, b); });
}

void* Power(void* self, std::int32_t y) {
    if (!self) return nullptr;
    // A power of 1 returns the receiver itself before the square check, so a 2×3 matrix to the
    // power 1 succeeds.
    if (y == 1) return self;
    const BigMatrix& a = mat(self);
    // Any other power needs a square matrix and y ≥ 0; y = 0 is passed on to MatrixPower.
    if (!MatrixIsSquare(a) || y < 0) {
        raise(Cls::BadInput);
        return self;
    }
    return makeMatrix([&](BigMatrix& r) { MatrixPower(r, a, y); });
}

void* Trace(void* self) {
    if (!self) return nullptr;
    const BigMatrix& a = mat(self);
    // A non-square matrix has no trace, so it is refused through fail with BadInput.
    if (!MatrixIsSquare(a)) return fail(Cls::BadInput);
    return make<BigFraction>([&](BigFraction& r) { MatrixTrace(r, a); });
}

void* RowAugment(void* self, void* y) {
    if (!self) return nullptr;
    if (!y) return self;
    const BigMatrix &a = mat(self), &b = mat(y);
    // The column counts must match. The row sum is widened to 64 bits so two large row counts
    // cannot wrap before MatrixShapeFits sees them.
    if (a.cols != b.cols || !MatrixShapeFits(std::int64_t{a.rows} + b.rows, a.cols)) {
        raise(Cls::BadInput);
        return self;
    }
    return makeMatrix([&](BigMatrix& r) { MatrixRowAugment(r, a, b); });
}

void* ColumnAugment(void* self, void* y) {
    if (!self) return nullptr;
    if (!y) return self;
    const BigMatrix &a = mat(self), &b = mat(y);
    // This mirrors RowAugment with the roles swapped: the rows must match and the column sum is
    // widened.
    if (a.rows != b.rows || !MatrixShapeFits(a.rows, std::int64_t{a.cols} + b.cols)) {
        raise(Cls::BadInput);
        return self;
    }
    return makeMatrix([&](BigMatrix& r) { MatrixColumnAugment(r, a, b); });
}

std::int32_t Compare(void* self, void* x) {
    // Reports only equality: 0 for equal and 1 otherwise, including whenever either side is nil,
    // so no ordering is defined.
    if (!self || !x) return 1;
    return MatrixEqual(mat(self), mat(x)) ? 0 : 1;
}

void* Unit(std::int32_t n) {
    // Only a positive n is checked against MatrixShapeFits; a zero or negative n goes straight to
    // MatrixIdentity.
    if (n > 0 && !MatrixShapeFits(n, n)) return fail(Cls::BadInput);
    return makeMatrix([&](BigMatrix& r) { MatrixIdentity(r, n); });
}

void* PowerMod(void* x, void* y, void* q) {
    if (!x) return nullptr;
    // A nil exponent or modulus returns x unchanged.
    if (!y || !q) return x;
    const BigMatrix& a = mat(x);
    const BigInteger& e = rec<BigInteger>(y);
    // A negative exponent is refused; the modulus is passed on without a check here.
    if (!MatrixIsSquare(a) || e.size < 0) {
        raise(Cls::BadInput);
        return x;
    }
    return makeMatrix([&](BigMatrix& r) { MatrixPowerMod(r, a, e, rec<BigInteger>(q)); });
}

// Each signature maps to one guarded function. The globals below reuse the same functions, with x
// in place of self.
const Bindings methods(Cls::BigMatrix, {
    {"Constructor()", guard<Construct>},
    {"Constructor(inputString As String)", guard<ConstructFromString>},
    {"Str() As String", guard<Str>},
    {"NumRows() As Integer", guard<NumRows>},
    {"NumColumns() As Integer", guard<NumColumns>},
    {"GetElement(i As Integer, j As Integer) As BigFraction", guard<GetElement>},
    {"PutElement(theElement As BigFraction, i As Integer, j As Integer) As BigMatrix", guard<PutElement>},
    {"Operator_Negate() As BigMatrix", guard<Negate>},
    {"Transpose() As BigMatrix", guard<Transpose>},
    {"Operator_Modulo(q As Double) As BigMatrix", guard<ModDouble>},
    {"Operator_Modulo(q As BigInteger) As BigMatrix", guard<ModInteger>},
    {"Operator_Add(x As BigMatrix) As BigMatrix", guard<Add>},
    {"Operator_Subtract(x As BigMatrix) As BigMatrix", guard<Subtract>},
    {"Operator_Multiply(x As BigMatrix) As BigMatrix", guard<Multiply>},
    {"Operator_Power(y As Integer) As BigMatrix", guard<Power>},
    {"Trace() As BigFraction", guard<Trace>},
    {"RowAugment(y As BigMatrix) As BigMatrix", guard<RowAugment>},
    {"ColumnAugment(y As BigMatrix) As BigMatrix", guard<ColumnAugment>},
    {"Operator_Compare(x As BigMatrix) As Integer", guard<Compare>},
});

const Bindings globals(Table::BigMatrix, {
    {"Str(x As BigMatrix) As String", guard<Str>},
    {"kvNumRows(x As BigMatrix) As Integer", guard<NumRows>},
    {"kvNumColumns(x As BigMatrix) As Integer", guard<NumColumns>},
    {"kvGetBigMatrixElement(x As BigMatrix, i As Integer, j As Integer) As BigFraction", guard<GetElement>},
    {"kvPutBigMatrixElement(x As BigMatrix, theElement As BigFraction, i As Integer, j As Integer) As BigMatrix",
     guard<PutElement>},
    {"kvTranspose(x As BigMatrix) As BigMatrix", guard<Transpose>},
    {"kvMod(x As BigMatrix, q As Double) As BigMatrix", guard<ModDouble>},
    {"kvMod(x As BigMatrix, q As BigInteger) As BigMatrix", guard<ModInteger>},
    {"kvPow(x As BigMatrix, y As Integer) As BigMatrix", guard<Power>},
    {"kvTrace(x As BigMatrix) As BigFraction", guard<Trace>},
    {"kvRowAugment(x As BigMatrix, y As BigMatrix) As BigMatrix", guard<RowAugment>},
    {"kvColumnAugment(x As BigMatrix, y As BigMatrix) As BigMatrix", guard<ColumnAugment>},
    {"kvUnit(n As Integer) As BigMatrix", guard<Unit>},
    {"kvPowerMod(x As BigMatrix, y As BigInteger, q As BigInteger) As BigMatrix", guard<PowerMod>},
});

} // namespace
} // namespace kv::plugin
