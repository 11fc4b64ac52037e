/*
 * Gaussian elimination, echelon forms, null spaces, determinants and inverses for matrices of
 * fractions. eliminate, reduceDiagonal and eliminateAndReduce first try the integer-row versions
 * and fall back to fraction arithmetic when those decline the input. The forward template runs the
 * shared pivot loop, with findPivot choosing the largest magnitude, for both the rational update
 * and the modulo-q update. nullSpaceFrom reduces [aᵀ | I] and reads integer null vectors from rows
 * whose left part vanished. invertWithDeterminant is an in-place Gauss-Jordan with full pivoting;
 * for larger sizes, determinant and inverse use cleared denominators and the multimodular integer
 * kernels. Many functions keep static scratch values that are shared between calls.
 */
#include "rational/Elimination.h"

#include <utility>
#include <vector>

#include "integer/MulDiv.h"
#include "integer/NumberTheory.h"
#include "integer/Scratch.h"
#include "rational/EliminationMultimodular.h"

namespace kv {
namespace {

// The constant 1, compared against to detect one and read as the denominator of the all-zero
// record.
Limb oneLimb = 1;
const BigInteger kOne{1, 1, &oneLimb};

// The all-zero record's denominator reads as 1.
const BigInteger& denominator(const BigFraction& x) { return x.den.size ? x.den : kOne; }

// Compares |a| with |b|.
int compareAbs(const BigFraction& a, const BigFraction& b) {
    // Integral entries compare by numerator alone; otherwise cross-multiply by the positive
    // denominators, e.g. 1/3 against 2/5 compares 1·5 = 5 with 2·3 = 6 and gives -1.
    if (FractionIsIntegral(a) && FractionIsIntegral(b)) return CompareMagnitude(a.num, b.num);
    static ScratchInteger x, y;
    Multiply(x, a.num, denominator(b));
    Multiply(y, b.num, denominator(a));
    return CompareMagnitude(x, y);
}

// x - 0 as fraction arithmetic would give it: the reduced form.
void reduceForm(BigFraction& x) {
    // Integral records are already reduced; entries that the updates skip pass through here so
    // every output entry is reduced, like those produced by arithmetic.
    if (!FractionIsIntegral(x)) reduceFraction(x);
}

// The row of the largest |M(p, col)| for p >= row, stepping col right past
// zero columns; false when none is left.
bool findPivot(const BigMatrix& m, std::int32_t row, std::int32_t& col, std::int32_t& best) {
    // col carries over between calls, so columns already passed are never searched again; the
    // strict > keeps the earliest row on ties, and a zero maximum means the column is zero from
    // row down.
    for (; col < m.cols; ++col) {
        best = row;
        for (std::int32_t p = row + 1; p < m.rows; ++p)
            if (compareAbs(m.elements[p][col], m.elements[best][col]) > 0) best = p;
        if (!FractionIsZero(m.elements[best][col])) return true;
    }
    return false;
}

// The shared skeleton of the two forward eliminations.
template <class Update> void forward(BigMatrix& m, std::int32_t& parity, Update update) {
    // update must rewrite target's columns right of col; column col is then zeroed here. The loop
    // stops when no row is left below the pivot row, no pivot remains, or the columns run out;
    // e.g. 3×2 ends after the pivot in column 1.
    parity = 1;
    std::int32_t row = 0, col = 0;
    while (row < m.rows - 1) {
        std::int32_t best;
        if (!findPivot(m, row, col, best)) break;
        if (best != row) {
            MatrixSwapRows(m, row, best);
            parity = -parity;
        }
        for (std::int32_t p = row + 1; p < m.rows; ++p) {
            update(m.elements[p], m.elements[row], col);
            FractionSetInt32(m.elements[p][col], 0);
        }
        if (++col == m.cols) break;
        ++row;
    }
}

} // namespace

void eliminate(BigMatrix& e, const BigMatrix& a, std::int32_t& parity) {
    // The fraction-free path returns false (without writing e) when an entry is an unreduced
    // fraction; only then is fraction arithmetic used.
    if (!eliminateFractionFree(e, a, parity)) eliminateWithFractions(e, a, parity);
}

void reduceDiagonal(BigMatrix& r, const BigMatrix& a) {
    if (!reduceDiagonalFractionFree(r, a)) reduceDiagonalWithFractions(r, a);
}

void eliminateAndReduce(BigMatrix& r, const BigMatrix& a) {
    // The fallback reduces its own eliminated result in place, calling the fraction version
    // directly instead of retrying the fraction-free one.
    if (eliminateAndReduceFractionFree(r, a)) return;
    std::int32_t parity;
    eliminateWithFractions(r, a, parity);
    reduceDiagonalWithFractions(r, r);
}

void eliminateWithFractions(BigMatrix& e, const BigMatrix& a, std::int32_t& parity) {
    // Working on a private copy lets e alias a; the result is moved out only at the end.
    Owned<BigMatrix> held;
    BigMatrix& m = held;
    MatrixCopy(m, a);
    static ScratchFraction f, t;
    const std::int32_t cols = m.cols;
    // M(p, j) - M(p, col)·M(row, j) / M(row, col) with the factor taken once
    // per row: every result is reduced, so the value fixes the record.
    forward(m, parity, [&](BigFraction* target, const BigFraction* pivotRow, std::int32_t col) {
        // A zero multiplier leaves the row's values unchanged, but its entries are still reduced.
        // Example: pivot 2 and target[col] 3 give f = 3/2, so target[j] becomes target[j] -
        // 3/2·pivotRow[j].
        if (FractionIsZero(target[col])) {
            for (std::int32_t j = col + 1; j < cols; ++j) reduceForm(target[j]);
            return;
        }
        FractionDiv(f, target[col], pivotRow[col]);
        for (std::int32_t j = col + 1; j < cols; ++j) {
            if (FractionIsZero(pivotRow[j])) {
                reduceForm(target[j]);
                continue;
            }
            FractionMul(t, f, pivotRow[j]);
            FractionSub(target[j], target[j], t);
        }
    });
    MatrixMove(e, m);
}

void eliminateModQ(BigMatrix& e, const BigMatrix& a, double q) {
    Owned<BigMatrix> held;
    BigMatrix& m = held;
    MatrixCopy(m, a);
    static ScratchFraction x, y;
    const std::int32_t cols = m.cols;
    std::int32_t parity;
    // Cross-multiplication without division: pivot 2, target[col] 3, pivotRow[j] 5 and target[j] 7
    // give 2·7 - 3·5 = -1. A zero target[col] still scales the row by the pivot. Only numerators
    // are reduced modulo q.
    forward(m, parity, [&](BigFraction* target, const BigFraction* pivotRow, std::int32_t col) {
        for (std::int32_t j = col + 1; j < cols; ++j) {
            FractionMul(x, pivotRow[col], target[j]);
            FractionMul(y, target[col], pivotRow[j]);
            FractionSub(target[j], x, y);
            ModuloByDouble(target[j].num, target[j].num, q);
        }
    });
    MatrixMove(e, m);
}

void reduceDiagonalWithFractions(BigMatrix& r, const BigMatrix& a) {
    Owned<BigMatrix> held;
    BigMatrix& m = held;
    MatrixCopy(m, a);
    const std::int32_t n = m.rows < m.cols ? m.rows : m.cols;
    static ScratchFraction pivot, f, t;
    // First pass: each row with a non-zero diagonal is divided by it from column k on, so (k, k)
    // becomes 1.
    for (std::int32_t k = 0; k < n; ++k) {
        BigFraction* row = m.elements[k];
        if (FractionIsZero(row[k])) continue;
        // The pivot is copied because row[k] turns into 1 at i = k, before the later columns are
        // divided.
        FractionCopy(pivot, row[k]);
        for (std::int32_t i = k; i < m.cols; ++i) FractionDiv(row[i], row[i], pivot);
    }
    // Second pass: for each later pivot row, the rows above subtract row[k] times it, clearing
    // column k above the diagonal; k = 0 has no rows above.
    for (std::int32_t k = 1; k < n; ++k) {
        const BigFraction* pivotRow = m.elements[k];
        if (FractionIsZero(pivotRow[k])) continue;
        for (std::int32_t r0 = 0; r0 < k; ++r0) {
            BigFraction* row = m.elements[r0];
            FractionCopy(f, row[k]);
            for (std::int32_t i = k; i < m.cols; ++i) {
                FractionMul(t, f, pivotRow[i]);
                FractionSub(row[i], row[i], t);
            }
        }
    }
    MatrixMove(r, m);
}

namespace {

// t becomes the n×(m+n) matrix [aᵀ | I]. A reduced row is a combination cᵀ·[aᵀ | I] = [(a·c)ᵀ |
// cᵀ], so a row whose first m entries are zero carries c with a·c = 0 in its last n entries.
std::int32_t nullSpaceFrom(BigMatrix& basis, BigMatrix& reducedOut, const BigMatrix& a, bool modular, double q) {
    const std::int32_t m = a.rows, n = a.cols;
    Owned<BigMatrix> heldT, heldE;
    BigMatrix &t = heldT, &e = heldE;
    MatrixIdentity(t, n);
    MatrixRowAugment(t, a, t);
    MatrixTranspose(t, t);
    if (modular) {
        eliminateModQ(e, t, q);
        reduceDiagonal(e, e);
    } else {
        eliminateAndReduce(e, t);
    }

    std::vector<std::int32_t> nullRows;
    for (std::int32_t i = 0; i < e.rows; ++i) {
        bool zero = true;
        for (std::int32_t j = 0; j < m && zero; ++j) zero = FractionIsZero(e.elements[i][j]);
        if (zero) nullRows.push_back(i);
    }
    const std::int32_t count = static_cast<std::int32_t>(nullRows.size());
    Owned<BigMatrix> heldB;
    BigMatrix& b = heldB;
    // With no null rows, basis is the 1×1 zero matrix.
    if (count == 0) {
        MatrixZero(b, 1, 1);
    } else {
        MatrixZero(b, n, count);
        static ScratchFraction scale;
        static ScratchInteger g;
        for (std::int32_t h = 0; h < count; ++h) {
            // scale collects the product of the den fields of the copied entries, then multiplies
            // every entry by it; entries 1/2 and 1/3 give scale 6 and the column 3, 2.
            const BigFraction* source = e.elements[nullRows[h]] + m;
            FractionSetInt32(scale, 1);
            for (std::int32_t i = 0; i < n; ++i) {
                BigFraction& x = b.elements[i][h];
                FractionCopy(x, source[i]);
                if (modular) ModuloByDouble(x.num, x.num, q);
                Multiply(scale.v.num, scale.v.num, x.den);
            }
            for (std::int32_t i = 0; i < n; ++i) FractionMul(b.elements[i][h], b.elements[i][h], scale);
            // With n = 1 the single entry is replaced by 1.
            if (n == 1) {
                FractionSetInt32(b.elements[0][h], 1);
                continue;
            }
            // g is the GCD of all numerators; e.g. the column 4, 6, 10 has g = 2 and becomes 2, 3,
            // 5.
            GreatestCommonDivisor(g, b.elements[0][h].num, b.elements[1][h].num);
            for (std::int32_t i = 2; i < n; ++i) GreatestCommonDivisor(g, g, b.elements[i][h].num);
            // The rational form divides by every non-zero GCD (1 included),
            // the modular one only by one above 1; the results agree.
            if (g.v.size == 0 || CompareMagnitude(g, kOne) == 0) continue;
            for (std::int32_t i = 0; i < n; ++i) Divide(b.elements[i][h].num, b.elements[i][h].num, g);
        }
    }
    // Outputs are written only after all reading is done, so they may alias a.
    MatrixMove(reducedOut, e);
    MatrixMove(basis, b);
    return count;
}

} // namespace

std::int32_t nullSpace(BigMatrix& basis, BigMatrix& reduced, const BigMatrix& a) {
    return nullSpaceFrom(basis, reduced, a, false, 0);
}

std::int32_t nullSpaceModQ(BigMatrix& basis, BigMatrix& reduced, const BigMatrix& a, double q) {
    return nullSpaceFrom(basis, reduced, a, true, q);
}

bool invertWithDeterminant(BigMatrix& inverse, BigFraction& det, const BigMatrix& a) {
    const std::int32_t n = a.rows;
    Owned<BigMatrix> held;
    BigMatrix& m = held;
    MatrixCopy(m, a);
    BigFraction** e = m.elements;
    std::vector<std::int32_t> rowOf(static_cast<std::size_t>(n)), colOf(static_cast<std::size_t>(n));
    static ScratchFraction d, pivot, t;
    // d accumulates the pivots, and m is updated in place: each step turns column k and row k into
    // those of the inverse.
    FractionSetInt32(d, 1);
    // The negating exchanges keep the determinant's sign, so d is the plain
    // product of the pivots.
    // Row k takes row i, row i takes the negated old row k (columns alike).
    auto exchangeRows = [&](std::int32_t k, std::int32_t i) {
        for (std::int32_t c = 0; c < n; ++c) {
            std::swap(e[k][c], e[i][c]);
            FractionNegate(e[i][c], e[i][c]);
        }
    };
    auto exchangeColumns = [&](std::int32_t k, std::int32_t j) {
        for (std::int32_t r = 0; r < n; ++r) {
            std::swap(e[r][k], e[r][j]);
            FractionNegate(e[r][j], e[r][j]);
        }
    };
    // Full pivoting over the unreduced block i, j ≥ k; the strict > keeps the first largest entry
    // in row-major order.
    for (std::int32_t k = 0; k < n; ++k) {
        const BigFraction* best = nullptr;
        for (std::int32_t i = k; i < n; ++i)
            for (std::int32_t j = k; j < n; ++j) {
                if (FractionIsZero(e[i][j])) continue;
                if (!best || compareAbs(e[i][j], *best) > 0) {
                    best = &e[i][j];
                    rowOf[k] = i;
                    colOf[k] = j;
                }
            }
        // No non-zero entry remains, so a is singular; inverse has not been touched yet because m
        // is a private copy.
        if (!best) {
            FractionSetInt32(det, 0);
            return false;
        }
        if (rowOf[k] > k) exchangeRows(k, rowOf[k]);
        if (colOf[k] > k) exchangeColumns(k, colOf[k]);
        FractionCopy(pivot, e[k][k]);
        // Column k of the other rows becomes -e[r][k]/pivot, and the next loop adds that multiple
        // of the undivided row k. For a 1×1 [2], these loops do nothing and e becomes [1/2] with d
        // = 2.
        for (std::int32_t r = 0; r < n; ++r) {
            if (r == k) continue;
            FractionDiv(e[r][k], e[r][k], pivot);
            FractionNegate(e[r][k], e[r][k]);
        }
        for (std::int32_t r = 0; r < n; ++r) {
            // Rows with a zero multiplier keep their values but are reduced to match the
            // arithmetic results elsewhere.
            if (r == k || FractionIsZero(e[r][k])) {
                if (r != k)
                    for (std::int32_t c = 0; c < n; ++c)
                        if (c != k) reduceForm(e[r][c]);
                continue;
            }
            for (std::int32_t c = 0; c < n; ++c) {
                if (c == k) continue;
                if (FractionIsZero(e[k][c])) {
                    reduceForm(e[r][c]);
                    continue;
                }
                FractionMul(t, e[r][k], e[k][c]);
                FractionAdd(e[r][c], e[r][c], t);
            }
        }
        // Row k is divided only after the other rows used its undivided values.
        for (std::int32_t c = 0; c < n; ++c)
            if (c != k) FractionDiv(e[k][c], e[k][c], pivot);
        FractionSetInt32(t, 1);
        FractionDiv(e[k][k], t, pivot);
        FractionMul(d, d, pivot);
    }
    // The exchanges are undone in reverse order. A row exchange of the input becomes a column
    // exchange of the inverse, so rowOf drives the column swaps and colOf drives the row swaps.
    for (std::int32_t index = n - 1; index >= 0; --index) {
        if (index < rowOf[index]) {  // column index := -column r, column r := column index
            for (std::int32_t r = 0; r < n; ++r) {
                std::swap(e[r][index], e[r][rowOf[index]]);
                FractionNegate(e[r][index], e[r][index]);
            }
        }
        if (index < colOf[index]) {
            for (std::int32_t c = 0; c < n; ++c) {
                std::swap(e[index][c], e[colOf[index]][c]);
                FractionNegate(e[index][c], e[index][c]);
            }
        }
    }
    // Nothing that can fail once the results start to move out.
    MatrixMove(inverse, m);
    // det takes the product of the pivots; its old record goes into the scratch value.
    std::swap(det, d.v);
    return true;
}

namespace {

// a = D⁻¹·b with D the diagonal of the rows' common denominators: b (n×n
// integers, row-major) and the scales d.
void clearDenominators(std::vector<BigInteger>& b, std::vector<BigInteger>& d, const BigMatrix& a) {
    const std::int32_t n = a.rows;
    b.assign(static_cast<std::size_t>(n) * n, BigInteger{});
    d.assign(static_cast<std::size_t>(n), BigInteger{});
    static ScratchInteger g, t;
    // d[i] is the LCM of the row's denominators, built as l·(den / gcd(l, den)); the row 1/2, 3/4,
    // 5 gives l = 2, then 4, and b = 2, 3, 20.
    for (std::int32_t i = 0; i < n; ++i) {
        const BigFraction* row = a.elements[i];
        BigInteger& l = d[i];
        SetFromInt32(l, 1);
        for (std::int32_t j = 0; j < n; ++j) {
            if (FractionIsIntegral(row[j])) continue;
            GreatestCommonDivisor(g, l, row[j].den);
            Divide(t, row[j].den, g);
            Multiply(l, l, t);
        }
        const bool integral = CompareMagnitude(l, kOne) == 0;
        for (std::int32_t j = 0; j < n; ++j) {
            BigInteger& x = b[static_cast<std::size_t>(i) * n + j];
            if (integral) {
                CopyInteger(x, row[j].num);
                continue;
            }
            // denominator() reads the all-zero record's den as 1.
            Divide(t, l, denominator(row[j]));
            Multiply(x, row[j].num, t);
        }
    }
}

} // namespace

void MatrixDeterminantMultimodular(BigFraction& det, const BigMatrix& a) {
    OwnedRecords<BigInteger> b, d;
    clearDenominators(b.v, d.v, a);
    Owned<BigFraction> held;
    BigFraction& r = held;
    // With b = D·a, det(a) = det(b) / Π d_i; row scales 2 and 3 divide det(b) by 6 before
    // reducing.
    IntegerDeterminant(r.num, b.v.data(), a.rows);
    SetFromInt32(r.den, 1);
    for (const BigInteger& x : d.v) Multiply(r.den, r.den, x);
    reduceFraction(r);
    std::swap(det, r);  // a copy could fail halfway
}

namespace {

// The primes below 1000, for the smooth part of a common denominator.
const std::vector<std::uint32_t>& smallPrimes() {
    // Trial division by the primes found so far stops at the first d with d·d > n, or at the first
    // divisor.
    static const std::vector<std::uint32_t> primes = [] {
        std::vector<std::uint32_t> p;
        for (std::uint32_t n = 2; n < 1000; ++n) {
            bool prime = true;
            for (std::uint32_t d : p)
                if (d * d > n || !(prime = n % d != 0)) break;
            if (prime) p.push_back(n);
        }
        return p;
    }();
    return primes;
}

// r := nums[i·n + j] / den for an n×n matrix, reduced; den > 0. One GCD per
// entry would dominate an inverse, so gcd(a, den) is split over den's prime
// factors below 1000, found by trial division once, and its rough rest R,
// which random entries share no factor with: a row is cleared at once when
// gcd(Π a mod R, R) = 1, and only other rows take a GCD per entry.
void divideAll(BigMatrix& r, std::vector<BigInteger>& nums, const BigInteger& den, std::int32_t n) {
    // rough ends up as den with every prime below 1000 divided out, and smooth holds each such
    // prime and its exponent in den.
    static ScratchInteger rough, q, g, gr, prod, t;
    CopyInteger(rough, den);
    std::vector<std::pair<std::uint32_t, int>> smooth;
    for (std::uint32_t p : smallPrimes()) {
        int e = 0;
        while (rough.v.size && DivideBySmall(q, rough, p) == 0) {
            std::swap(rough.v, q.v);
            ++e;
        }
        if (e) smooth.emplace_back(p, e);
    }
    const bool roughIsOne = CompareMagnitude(rough, kOne) == 0;
    MatrixZero(r, n, n);
    for (std::int32_t i = 0; i < n; ++i) {
        BigInteger* row = &nums[static_cast<std::size_t>(i) * n];
        // prod is the product of the row's non-zero entries modulo rough; zeros are skipped so
        // they cannot make it 0. A GCD of 1 means no entry shares a factor with rough.
        bool rowCoprime = roughIsOne;
        if (!rowCoprime) {
            SetFromInt32(prod, 1);
            for (std::int32_t j = 0; j < n; ++j) {
                if (row[j].size == 0) continue;
                Multiply(prod, prod, row[j]);
                DivRem(q, prod, prod, rough);
            }
            GreatestCommonDivisor(g, prod, rough);
            rowCoprime = CompareMagnitude(g, kOne) == 0;
        }
        for (std::int32_t j = 0; j < n; ++j) {
            BigFraction& x = r.elements[i][j];
            BigInteger& a = row[j];
            if (a.size == 0) {
                FractionSetInt32(x, 0);
                continue;
            }
            // g builds gcd(a, den) from the primes below 1000, capped at their exponents, plus the
            // rough GCD when needed. Example: den 12 = 2²·3 and a = 18 give g = 2·3 = 6, so the
            // entry becomes 3/2.
            SetFromInt32(g, 1);
            for (const auto& [p, e] : smooth) {
                CopyInteger(t, a);
                for (int v = 0; v < e && DivideBySmall(q, t, p) == 0; ++v) {
                    std::swap(t.v, q.v);
                    SetFromInt32(gr, static_cast<std::int32_t>(p));
                    Multiply(g, g, gr);
                }
            }
            if (!rowCoprime) {
                GreatestCommonDivisor(gr, a, rough);
                Multiply(g, g, gr);
            }
            if (CompareMagnitude(g, kOne) == 0) {
                // With nothing to cancel, the numerator is moved out of nums and den is copied.
                std::swap(x.num, a);
                CopyInteger(x.den, den);
            } else {
                Divide(x.num, a, g);
                Divide(x.den, den, g);
            }
        }
    }
}

} // namespace

bool MatrixInverseMultimodular(BigMatrix& r, const BigMatrix& a) {
    const std::int32_t n = a.rows;
    OwnedRecords<BigInteger> b, d, adj;
    clearDenominators(b.v, d.v, a);
    Owned<BigInteger> heldDet;
    BigInteger& det = heldDet;
    // a⁻¹ = b⁻¹·D = adj(b)·D / det(b), so column j of the adjugate is multiplied by d_j. A
    // singular b returns false with r untouched.
    const bool invertible = IntegerAdjugate(adj.v, det, b.v.data(), n);
    if (invertible) {
        // a⁻¹ = b⁻¹·D: entry (i, j) is adj(i, j)·d_j / det(b).
        const bool negative = det.size < 0;
        // The determinant's sign is moved onto every numerator so divideAll receives the positive
        // denominator it requires.
        if (negative) det.size = -det.size;
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t j = 0; j < n; ++j) {
                BigInteger& c = adj.v[static_cast<std::size_t>(i) * n + j];
                if (CompareMagnitude(d.v[j], kOne) != 0) Multiply(c, c, d.v[j]);
                if (negative) c.size = -c.size;
            }
        Owned<BigMatrix> m;
        divideAll(m, adj.v, det, n);
        MatrixMove(r, m);
    }
    return invertible;
}

void MatrixDeterminant(BigFraction& det, const BigMatrix& a) {
    if (a.rows >= kMultimodularFrom) {
        MatrixDeterminantMultimodular(det, a);
        return;
    }
    // Below the size threshold, the Gauss-Jordan pass supplies det; the inverse it also builds is
    // discarded, and a singular a yields det 0.
    Owned<BigMatrix> inverse;
    invertWithDeterminant(inverse, det, a);
}

bool MatrixInverse(BigMatrix& r, const BigMatrix& a) {
    if (a.rows >= kMultimodularFrom) return MatrixInverseMultimodular(r, a);
    // The determinant is written to scratch and not used; only the inverse and the result flag
    // matter here.
    static ScratchFraction det;
    return invertWithDeterminant(r, det, a);
}

} // namespace kv
