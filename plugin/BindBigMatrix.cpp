// BigMatrix: construction, text, element access, arithmetic and powers.
// The global forms share the class methods' bindings, so a nil matrix gives
// nil there too rather than kvNilObjectException.
#include "plugin/Binding.h"
#include "rational/Fraction.h"
#include "rational/Matrix.h"

namespace kv::plugin {
namespace {

const RecordRelease<BigMatrix, ReleaseMatrix> releaseBigMatrix;

BigMatrix& mat(void* object) { return rec<BigMatrix>(object); }

template <class F> void* makeMatrix(F&& compute) { return make<BigMatrix>(std::forward<F>(compute)); }

void Construct(void* self) {
    if (self) MatrixZero(mat(self), 1, 1);
}

// A rejected text leaves the 1×1 zero matrix.
void ConstructFromString(void* self, void* str) {
    if (!self) return;
    const std::string t = text(str);
    if (t.empty()) {
        MatrixZero(mat(self), 1, 1);
        return;
    }
    if (!MatrixParse(mat(self), t.c_str())) raise(Cls::BadInput);
}

void* Str(void* self) {
    if (!self) return emptyString();
    return hostString(MatrixToText(mat(self)));
}

std::int32_t NumRows(void* self) { return self ? mat(self).rows : 0; }
std::int32_t NumColumns(void* self) { return self ? mat(self).cols : 0; }

bool inRange(const BigMatrix& m, std::int32_t i, std::int32_t j) {
    return i >= 0 && i < m.rows && j >= 0 && j < m.cols;
}

void* GetElement(void* self, std::int32_t i, std::int32_t j) {
    if (!self || !inRange(mat(self), i, j)) return nullptr;
    return make<BigFraction>([&](BigFraction& r) { FractionCopy(r, mat(self).elements[i][j]); });
}

void* PutElement(void* self, void* element, std::int32_t i, std::int32_t j) {
    if (!self || !element || !inRange(mat(self), i, j)) return nullptr;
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
    if (a.cols != b.rows || !MatrixShapeFits(a.rows, b.cols)) {
        raise(Cls::BadInput);
        return self;
    }
    return makeMatrix([&](BigMatrix& r) { MatrixMul(r, a, b); });
}

void* Power(void* self, std::int32_t y) {
    if (!self) return nullptr;
    if (y == 1) return self;
    const BigMatrix& a = mat(self);
    if (!MatrixIsSquare(a) || y < 0) {
        raise(Cls::BadInput);
        return self;
    }
    return makeMatrix([&](BigMatrix& r) { MatrixPower(r, a, y); });
}

void* Trace(void* self) {
    if (!self) return nullptr;
    const BigMatrix& a = mat(self);
    if (!MatrixIsSquare(a)) return fail(Cls::BadInput);
    return make<BigFraction>([&](BigFraction& r) { MatrixTrace(r, a); });
}

void* RowAugment(void* self, void* y) {
    if (!self) return nullptr;
    if (!y) return self;
    const BigMatrix &a = mat(self), &b = mat(y);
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
    if (a.rows != b.rows || !MatrixShapeFits(a.rows, std::int64_t{a.cols} + b.cols)) {
        raise(Cls::BadInput);
        return self;
    }
    return makeMatrix([&](BigMatrix& r) { MatrixColumnAugment(r, a, b); });
}

std::int32_t Compare(void* self, void* x) {
    if (!self || !x) return 1;
    return MatrixEqual(mat(self), mat(x)) ? 0 : 1;
}

void* Unit(std::int32_t n) {
    if (n > 0 && !MatrixShapeFits(n, n)) return fail(Cls::BadInput);
    return makeMatrix([&](BigMatrix& r) { MatrixIdentity(r, n); });
}

void* PowerMod(void* x, void* y, void* q) {
    if (!x) return nullptr;
    if (!y || !q) return x;
    const BigMatrix& a = mat(x);
    const BigInteger& e = rec<BigInteger>(y);
    if (!MatrixIsSquare(a) || e.size < 0) {
        raise(Cls::BadInput);
        return x;
    }
    return makeMatrix([&](BigMatrix& r) { MatrixPowerMod(r, a, e, rec<BigInteger>(q)); });
}

const Bindings methods(Cls::BigMatrix, {
    {"Constructor()", Construct},
    {"Constructor(inputString As String)", ConstructFromString},
    {"Str() As String", Str},
    {"NumRows() As Integer", NumRows},
    {"NumColumns() As Integer", NumColumns},
    {"GetElement(i As Integer, j As Integer) As BigFraction", GetElement},
    {"PutElement(theElement As BigFraction, i As Integer, j As Integer) As BigMatrix", PutElement},
    {"Operator_Negate() As BigMatrix", Negate},
    {"Transpose() As BigMatrix", Transpose},
    {"Operator_Modulo(q As Double) As BigMatrix", ModDouble},
    {"Operator_Modulo(q As BigInteger) As BigMatrix", ModInteger},
    {"Operator_Add(x As BigMatrix) As BigMatrix", Add},
    {"Operator_Subtract(x As BigMatrix) As BigMatrix", Subtract},
    {"Operator_Multiply(x As BigMatrix) As BigMatrix", Multiply},
    {"Operator_Power(y As Integer) As BigMatrix", Power},
    {"Trace() As BigFraction", Trace},
    {"RowAugment(y As BigMatrix) As BigMatrix", RowAugment},
    {"ColumnAugment(y As BigMatrix) As BigMatrix", ColumnAugment},
    {"Operator_Compare(x As BigMatrix) As Integer", Compare},
});

const Bindings globals(Table::BigMatrix, {
    {"Str(x As BigMatrix) As String", Str},
    {"kvNumRows(x As BigMatrix) As Integer", NumRows},
    {"kvNumColumns(x As BigMatrix) As Integer", NumColumns},
    {"kvGetBigMatrixElement(x As BigMatrix, i As Integer, j As Integer) As BigFraction", GetElement},
    {"kvPutBigMatrixElement(x As BigMatrix, theElement As BigFraction, i As Integer, j As Integer) As BigMatrix",
     PutElement},
    {"kvTranspose(x As BigMatrix) As BigMatrix", Transpose},
    {"kvMod(x As BigMatrix, q As Double) As BigMatrix", ModDouble},
    {"kvMod(x As BigMatrix, q As BigInteger) As BigMatrix", ModInteger},
    {"kvPow(x As BigMatrix, y As Integer) As BigMatrix", Power},
    {"kvTrace(x As BigMatrix) As BigFraction", Trace},
    {"kvRowAugment(x As BigMatrix, y As BigMatrix) As BigMatrix", RowAugment},
    {"kvColumnAugment(x As BigMatrix, y As BigMatrix) As BigMatrix", ColumnAugment},
    {"kvUnit(n As Integer) As BigMatrix", Unit},
    {"kvPowerMod(x As BigMatrix, y As BigInteger, q As BigInteger) As BigMatrix", PowerMod},
});

} // namespace
} // namespace kv::plugin
