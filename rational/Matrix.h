// The BigMatrix record: a dense matrix of fractions, rows of row arrays, and
// its arithmetic, text and powers. kv::Matrix is a value type over it.
//
// Every record owns its row arrays. Destinations come first and may alias an
// operand: results are built aside and then moved in. Operations that can
// refuse their operands (shapes that do not fit, a negative exponent) return
// false and leave the destination untouched. Nothing here raises.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "integer/BigInteger.h"
#include "rational/Fraction.h"

namespace kv {

struct BigMatrix {
    std::int32_t rows;
    std::int32_t cols;
    BigFraction** elements;  // elements[i][j], both from 0
};

// Shapes with more elements than this are refused: the bindings raise rather
// than let a text or a size argument exhaust memory.
inline constexpr std::int64_t kMaxMatrixElements = std::int64_t{1} << 24;
inline bool MatrixShapeFits(std::int64_t rows, std::int64_t cols) {
    return rows >= 0 && cols >= 0 && rows * cols <= kMaxMatrixElements;
}

// ---- records ----
void ReleaseMatrix(BigMatrix& m);
inline void ReleaseRecord(BigMatrix& m) { ReleaseMatrix(m); }
// rows×cols, every element 0/1; a non-positive dimension gives the empty
// matrix (0×0). The shape must fit.
void MatrixZero(BigMatrix& r, std::int32_t rows, std::int32_t cols);
// The n×n identity; n <= 0 gives the empty matrix.
void MatrixIdentity(BigMatrix& r, std::int32_t n);
// Element by element (a zero denominator becomes 1).
void MatrixCopy(BigMatrix& dest, const BigMatrix& src);
void MatrixSwapRows(BigMatrix& m, std::int32_t i, std::int32_t j);
// dest := src, src left empty.
void MatrixMove(BigMatrix& dest, BigMatrix& src);

inline bool MatrixIsSquare(const BigMatrix& m) { return m.rows == m.cols; }

// ---- arithmetic ----
bool MatrixAdd(BigMatrix& r, const BigMatrix& a, const BigMatrix& b);  // shapes differ: false
bool MatrixSub(BigMatrix& r, const BigMatrix& a, const BigMatrix& b);
bool MatrixMul(BigMatrix& r, const BigMatrix& a, const BigMatrix& b);  // a.cols != b.rows: false
void MatrixNegate(BigMatrix& r, const BigMatrix& a);
void MatrixTranspose(BigMatrix& r, const BigMatrix& a);
bool MatrixTrace(BigFraction& t, const BigMatrix& a);                       // not square: false
bool MatrixRowAugment(BigMatrix& r, const BigMatrix& a, const BigMatrix& b);     // a over b; cols differ: false
bool MatrixColumnAugment(BigMatrix& r, const BigMatrix& a, const BigMatrix& b);  // a then b; rows differ: false
// Every numerator replaced by its balanced residue (denominators kept).
void MatrixModDouble(BigMatrix& r, const BigMatrix& a, double q);
void MatrixModInteger(BigMatrix& r, const BigMatrix& a, const BigInteger& q);
// Same shape and every pair of elements equal as fractions.
bool MatrixEqual(const BigMatrix& a, const BigMatrix& b);
bool MatrixIsIdentity(const BigMatrix& a);
// a^y by squaring from the top bit; not square or y < 0: false. A product
// whose elements would pass 2^31 bits each or 2^33 in all is not begun:
// SizeError, r unchanged (so too for the modular power, whose modulus bounds
// numerators only).
bool MatrixPower(BigMatrix& r, const BigMatrix& a, std::int32_t y);
// a^y with every product reduced modulo q; the identity (unreduced) for y = 0
// or an identity a. Not square or y < 0: false.
bool MatrixPowerMod(BigMatrix& r, const BigMatrix& a, const BigInteger& y, const BigInteger& q);

// ---- text ----
// Rows separated by ";", elements by ","; the first row fixes the column
// count. On a rejected text (or one whose shape does not fit) r becomes the
// 1×1 zero matrix and the result is false.
bool MatrixParse(BigMatrix& r, const char* text);
// "1, 2;3, 1/2"; empty for the empty matrix. A malloc'ed buffer.
char* MatrixToText(const BigMatrix& m);

// ---- value type ----
class Matrix {
public:
    Matrix() { MatrixZero(rec_, 1, 1); }
    Matrix(std::int32_t rows, std::int32_t cols) { MatrixZero(rec_, rows, cols); }
    // Unreadable text gives the 1×1 zero matrix; use Parse to learn more.
    explicit Matrix(const char* text) { MatrixParse(rec_, text); }
    explicit Matrix(const std::string& text) : Matrix(text.c_str()) {}
    explicit Matrix(const BigMatrix& r) { MatrixCopy(rec_, r); }
    Matrix(const Matrix& o) { MatrixCopy(rec_, o.rec_); }
    Matrix(Matrix&& o) noexcept : rec_(o.rec_) { o.rec_ = BigMatrix{}; }
    ~Matrix() { ReleaseMatrix(rec_); }
    Matrix& operator=(const Matrix& o) {
        MatrixCopy(rec_, o.rec_);
        return *this;
    }
    Matrix& operator=(Matrix&& o) noexcept {
        std::swap(rec_, o.rec_);
        return *this;
    }
    static Matrix identity(std::int32_t n) {
        Matrix m;
        MatrixIdentity(m.rec_, n);
        return m;
    }
    static bool Parse(Matrix& out, const char* text) { return MatrixParse(out.rec_, text); }

    BigMatrix& record() { return rec_; }
    const BigMatrix& record() const { return rec_; }
    std::int32_t rows() const { return rec_.rows; }
    std::int32_t cols() const { return rec_.cols; }
    Fraction at(std::int32_t i, std::int32_t j) const { return Fraction(rec_.elements[i][j]); }
    void set(std::int32_t i, std::int32_t j, const Fraction& x) { FractionCopy(rec_.elements[i][j], x.record()); }
    std::string str() const {
        char* t = MatrixToText(rec_);
        std::string s(t);
        std::free(t);
        return s;
    }
    Matrix transpose() const {
        Matrix r;
        MatrixTranspose(r.rec_, rec_);
        return r;
    }
    // Shapes that do not fit give the 1×1 zero matrix.
    friend Matrix operator+(const Matrix& a, const Matrix& b) { return combine(MatrixAdd, a, b); }
    friend Matrix operator-(const Matrix& a, const Matrix& b) { return combine(MatrixSub, a, b); }
    friend Matrix operator*(const Matrix& a, const Matrix& b) { return combine(MatrixMul, a, b); }
    friend bool operator==(const Matrix& a, const Matrix& b) { return MatrixEqual(a.rec_, b.rec_); }

private:
    template <class Op> static Matrix combine(Op op, const Matrix& a, const Matrix& b) {
        Matrix r;
        op(r.rec_, a.rec_, b.rec_);
        return r;
    }
    BigMatrix rec_{};
};

} // namespace kv
