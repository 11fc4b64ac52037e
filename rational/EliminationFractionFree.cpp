// eliminate and reduceDiagonal on integer rows: each row is held as integers
// over one divisor, the forward pass is Bareiss's (exact divisions by the
// previous pivot, no GCDs), and every entry is reduced once at the end.
//
// Row p of a row-scaled matrix B = diag(s)·A eliminates like row p of A
// times s_p, and a Bareiss entry after a step is the Gaussian one times that
// step's pivot; so the fraction at (p, j) is x_p[j] / (s_p · pivot of the
// last step that updated row p), the same pivots chosen by comparing
// |x_p[col]| / s_p. With every input entry reduced, each output entry is the
// reduced form of a unique value, exactly what fraction arithmetic gives.
#include <utility>
#include <vector>

#include "integer/MulDiv.h"
#include "integer/NumberTheory.h"
#include "integer/Scratch.h"
#include "rational/Elimination.h"

namespace kv {
namespace {

Limb oneLimb = 1;
const BigInteger kOne{1, 1, &oneLimb};

struct Row {
    std::vector<BigInteger> x;
    BigInteger scale{};  // s_p: the row's common denominator, positive
    BigInteger div{};    // the value at j is x[j] / div; non-zero, any sign
};

struct Rows {
    std::int32_t cols = 0;
    std::vector<Row> rows;
    Rows() = default;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows() {
        for (Row& r : rows) {
            for (BigInteger& v : r.x) ReleaseInteger(v);
            ReleaseInteger(r.scale);
            ReleaseInteger(r.div);
        }
    }
};

bool isOne(const BigInteger& x) { return CompareMagnitude(x, kOne) == 0 && x.size > 0; }

// False when an entry is an unreduced fraction.
bool load(Rows& out, const BigMatrix& a) {
    static ScratchInteger g, t;
    out.cols = a.cols;
    out.rows.resize(static_cast<std::size_t>(a.rows));
    for (std::int32_t i = 0; i < a.rows; ++i) {
        Row& row = out.rows[i];
        row.x.assign(static_cast<std::size_t>(a.cols), BigInteger{});
        SetFromInt32(row.scale, 1);
        for (std::int32_t j = 0; j < a.cols; ++j) {
            const BigFraction& e = a.elements[i][j];
            if (FractionIsIntegral(e)) continue;
            GreatestCommonDivisor(g, e.num, e.den);
            if (!isOne(g) && e.num.size != 0) return false;
            if (e.num.size == 0 && !isOne(e.den)) return false;  // 0/5 prints as such
            GreatestCommonDivisor(g, row.scale, e.den);
            Divide(t, e.den, g);
            Multiply(row.scale, row.scale, t);
        }
        const bool integral = isOne(row.scale);
        for (std::int32_t j = 0; j < a.cols; ++j) {
            const BigFraction& e = a.elements[i][j];
            if (integral || FractionIsIntegral(e)) {
                if (integral) CopyInteger(row.x[j], e.num);
                else Multiply(row.x[j], e.num, row.scale);
                continue;
            }
            Divide(t, row.scale, e.den);
            Multiply(row.x[j], e.num, t);
        }
        CopyInteger(row.div, row.scale);
    }
    return true;
}

void store(BigMatrix& r, const Rows& rows) {
    const std::int32_t n = static_cast<std::int32_t>(rows.rows.size());
    Owned<BigMatrix> held;
    BigMatrix& m = held;
    MatrixZero(m, n, rows.cols);
    static ScratchInteger g;
    for (std::int32_t i = 0; i < n; ++i) {
        const Row& row = rows.rows[i];
        const bool one = isOne(row.div);
        const bool negative = row.div.size < 0;
        for (std::int32_t j = 0; j < rows.cols; ++j) {
            BigFraction& e = m.elements[i][j];
            const BigInteger& x = row.x[j];
            if (x.size == 0) {
                FractionSetInt32(e, 0);
                continue;
            }
            if (one) {
                CopyInteger(e.num, x);
                SetFromInt32(e.den, 1);
                continue;
            }
            GreatestCommonDivisor(g, x, row.div);
            Divide(e.num, x, g);
            Divide(e.den, row.div, g);
            if (negative) {
                e.num.size = -e.num.size;
                e.den.size = -e.den.size;
            }
        }
    }
    MatrixMove(r, m);
}

// |x_p| / s_p against |x_b| / s_b.
int compareScaled(const Row& p, const Row& b, std::int32_t col) {
    if (isOne(p.scale) && isOne(b.scale)) return CompareMagnitude(p.x[col], b.x[col]);
    static ScratchInteger u, v;
    Multiply(u, p.x[col], b.scale);
    Multiply(v, b.x[col], p.scale);
    return CompareMagnitude(u, v);
}

void forward(Rows& m, std::int32_t& parity) {
    parity = 1;
    const std::int32_t rows = static_cast<std::int32_t>(m.rows.size()), cols = m.cols;
    static ScratchInteger prev, u, v;
    SetFromInt32(prev, 1);
    std::int32_t row = 0, col = 0;
    while (row < rows - 1) {
        std::int32_t best = row;
        for (; col < cols; ++col) {
            best = row;
            for (std::int32_t p = row + 1; p < rows; ++p)
                if (compareScaled(m.rows[p], m.rows[best], col) > 0) best = p;
            if (m.rows[best].x[col].size != 0) break;
        }
        if (col == cols) break;
        if (best != row) {
            std::swap(m.rows[row], m.rows[best]);
            parity = -parity;
        }
        const Row& pivotRow = m.rows[row];
        const BigInteger& pivot = pivotRow.x[col];
        const bool prevIsOne = isOne(prev);
        for (std::int32_t p = row + 1; p < rows; ++p) {
            Row& target = m.rows[p];
            BigInteger& factor = target.x[col];
            for (std::int32_t j = col + 1; j < cols; ++j) {
                BigInteger& x = target.x[j];
                Multiply(u, pivot, x);
                if (factor.size != 0 && pivotRow.x[j].size != 0) {
                    Multiply(v, factor, pivotRow.x[j]);
                    SubtractSigned(u, u, v);
                }
                if (prevIsOne) std::swap(x, u.v);
                else Divide(x, u, prev);
            }
            SetFromInt32(factor, 0);
            Multiply(target.div, target.scale, pivot);
        }
        CopyInteger(prev, pivot);
        if (++col == cols) break;
        ++row;
    }
}

// reduceDiagonal's result is the unique one in which row r (scaled by its
// diagonal entry when that is non-zero) has had added to it the rows k > r
// with non-zero diagonal so as to clear those columns; with zeros left of
// the diagonal the rows can be finished bottom up, each over one divisor.
void backward(Rows& m) {
    const std::int32_t rows = static_cast<std::int32_t>(m.rows.size()), cols = m.cols;
    const std::int32_t n = rows < cols ? rows : cols;
    for (std::int32_t k = 0; k < n; ++k) {
        Row& row = m.rows[k];
        if (row.x[k].size != 0) CopyInteger(row.div, row.x[k]);
    }
    static ScratchInteger l, g, t, u;
    std::vector<std::int32_t> pivots;  // k > r with a non-zero diagonal, finished
    for (std::int32_t r = n - 1; r >= 0; --r) {
        Row& row = m.rows[r];
        // L := lcm of the divisors of the rows that contribute.
        SetFromInt32(l, 1);
        bool any = false;
        for (std::int32_t k : pivots) {
            if (row.x[k].size == 0) continue;
            any = true;
            GreatestCommonDivisor(g, l, m.rows[k].div);
            Divide(t, m.rows[k].div, g);
            Multiply(l, l, t);
        }
        if (any) {
            // row := (L·x − Σ x[k]·(L / div_k)·y_k) / (div·L); the y_k vanish
            // left of k, and x[k] is read before column k is cleared.
            if (l.v.size < 0) l.v.size = -l.v.size;
            for (std::int32_t j = 0; j < cols; ++j) Multiply(row.x[j], row.x[j], l);
            for (std::int32_t k : pivots) {
                const Row& pk = m.rows[k];
                if (row.x[k].size == 0) continue;
                Divide(t, l, pk.div);
                Divide(u, row.x[k], l);  // the scaled x[k] is a multiple of L
                Multiply(t, t, u);
                for (std::int32_t j = k; j < cols; ++j) {
                    if (pk.x[j].size == 0) continue;
                    Multiply(u, t, pk.x[j]);
                    SubtractSigned(row.x[j], row.x[j], u);
                }
            }
            Multiply(row.div, row.div, l);
            // Keep the numbers small: divide out the row's content.
            CopyInteger(g, row.div);
            for (std::int32_t j = 0; j < cols && !isOne(g); ++j)
                if (row.x[j].size != 0) GreatestCommonDivisor(g, g, row.x[j]);
            if (g.v.size < 0) g.v.size = -g.v.size;
            if (!isOne(g)) {
                for (std::int32_t j = 0; j < cols; ++j) Divide(row.x[j], row.x[j], g);
                Divide(row.div, row.div, g);
            }
        }
        if (row.x[r].size != 0) pivots.push_back(r);
    }
}

bool zerosLeftOfDiagonal(const BigMatrix& a) {
    for (std::int32_t i = 0; i < a.rows; ++i)
        for (std::int32_t j = 0; j < i && j < a.cols; ++j)
            if (!FractionIsZero(a.elements[i][j])) return false;
    return true;
}

} // namespace

bool eliminateFractionFree(BigMatrix& e, const BigMatrix& a, std::int32_t& parity) {
    Rows m;
    if (!load(m, a)) return false;
    forward(m, parity);
    store(e, m);
    return true;
}

bool reduceDiagonalFractionFree(BigMatrix& r, const BigMatrix& a) {
    Rows m;
    if (!zerosLeftOfDiagonal(a) || !load(m, a)) return false;
    backward(m);
    store(r, m);
    return true;
}

bool eliminateAndReduceFractionFree(BigMatrix& r, const BigMatrix& a) {
    Rows m;
    if (!load(m, a)) return false;
    std::int32_t parity;
    forward(m, parity);
    backward(m);
    store(r, m);
    return true;
}

} // namespace kv
