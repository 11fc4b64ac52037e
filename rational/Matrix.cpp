// Matrix records, arithmetic and powers. A zero element is left as the
// all-zero fraction record (which reads as 0/1), so a fresh matrix costs one
// allocation however large it is.
#include "rational/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "integer/Bits.h"
#include "integer/MulDiv.h"
#include "integer/Scratch.h"

namespace kv {
namespace {

// One block: the row pointers, then the rows. elements is the block itself,
// whatever order row exchanges leave the pointers in.
BigMatrix allocate(std::int32_t rows, std::int32_t cols) {
    // A non-positive dimension yields the empty record with null elements, which ReleaseMatrix and
    // MatrixMove accept. Fitting the shape limit is left to the caller.
    if (rows <= 0 || cols <= 0) return BigMatrix{};
    const std::size_t r = static_cast<std::size_t>(rows), c = static_cast<std::size_t>(cols);
    // For 2×3 the block holds two row pointers followed by six fractions. The size is computed in
    // size_t, not in the 32-bit dimensions.
    const std::size_t bytes = r * sizeof(BigFraction*) + r * c * sizeof(BigFraction);
    void* block = AllocateOrThrow(bytes);
    // Zeroing makes every element the all-zero fraction record, so no element needs its own
    // initialisation.
    std::memset(block, 0, bytes);
    BigMatrix m{rows, cols, static_cast<BigFraction**>(block)};
    BigFraction* first = reinterpret_cast<BigFraction*>(m.elements + r);
    // Row i starts i·c fractions past the first, so for 2×3, elements[1] points at the fourth
    // fraction.
    for (std::size_t i = 0; i < r; ++i) m.elements[i] = first + i * c;
    return m;
}

// The first element of the block, right after the row pointers.
BigFraction* firstElement(const BigMatrix& m) {
    // Found from the row count rather than elements[0], since MatrixSwapRows may have reordered
    // the pointers.
    return reinterpret_cast<BigFraction*>(m.elements + m.rows);
}

bool sameShape(const BigMatrix& a, const BigMatrix& b) { return a.rows == b.rows && a.cols == b.cols; }

} // namespace

void ReleaseMatrix(BigMatrix& m) {
    if (m.elements) {
        BigFraction* e = firstElement(m);
        const std::size_t n = static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.cols);
        // Every element is released through the flat block in storage order, then the block is
        // freed once.
        for (std::size_t k = 0; k < n; ++k) ReleaseFraction(e[k]);
        std::free(m.elements);
    }
    // Reset to the empty record so a second release, or a later move into m, finds nothing to
    // free.
    m = BigMatrix{};
}

void MatrixMove(BigMatrix& dest, BigMatrix& src) {
    // Without this check, releasing dest would destroy src's storage before it is copied.
    if (&dest == &src) return;
    ReleaseMatrix(dest);
    dest = src;
    src = BigMatrix{};
}

void MatrixZero(BigMatrix& r, std::int32_t rows, std::int32_t cols) {
    // heldT owns the new block until MatrixMove hands it to r and leaves t empty. Every operation
    // below builds aside and then moves, which lets r alias an operand.
    Owned<BigMatrix> heldT(allocate(rows, cols));
    BigMatrix& t = heldT;
    MatrixMove(r, t);
}

void MatrixIdentity(BigMatrix& r, std::int32_t n) {
    Owned<BigMatrix> heldT(allocate(n, n));
    BigMatrix& t = heldT;
    // Only the diagonal is set; the other elements stay zero from allocation.
    for (std::int32_t i = 0; i < n; ++i) FractionSetInt32(t.elements[i][i], 1);
    MatrixMove(r, t);
}

void MatrixCopy(BigMatrix& dest, const BigMatrix& src) {
    if (&dest == &src) return;
    Owned<BigMatrix> heldT(allocate(src.rows, src.cols));
    BigMatrix& t = heldT;
    for (std::int32_t i = 0; i < src.rows; ++i)
        for (std::int32_t j = 0; j < src.cols; ++j) FractionCopy(t.elements[i][j], src.elements[i][j]);
    MatrixMove(dest, t);
}

// Only row pointers are exchanged, so no fraction is copied. Both indices must lie in [0, rows).
void MatrixSwapRows(BigMatrix& m, std::int32_t i, std::int32_t j) { std::swap(m.elements[i], m.elements[j]); }

namespace {

// Shared body of MatrixAdd and MatrixSub, applying op(dest, x, y) at each position. A shape
// mismatch returns false before any allocation, leaving r untouched.
template <class Op> bool elementwise(BigMatrix& r, const BigMatrix& a, const BigMatrix& b, Op op) {
    if (!sameShape(a, b)) return false;
    Owned<BigMatrix> heldT(allocate(a.rows, a.cols));
    BigMatrix& t = heldT;
    for (std::int32_t i = 0; i < a.rows; ++i)
        for (std::int32_t j = 0; j < a.cols; ++j) op(t.elements[i][j], a.elements[i][j], b.elements[i][j]);
    MatrixMove(r, t);
    return true;
}

} // namespace

bool MatrixAdd(BigMatrix& r, const BigMatrix& a, const BigMatrix& b) { return elementwise(r, a, b, FractionAdd); }
bool MatrixSub(BigMatrix& r, const BigMatrix& a, const BigMatrix& b) { return elementwise(r, a, b, FractionSub); }

bool MatrixMul(BigMatrix& r, const BigMatrix& a, const BigMatrix& b) {
    if (a.cols != b.rows) return false;
    // term is a static scratch, reused across calls, for each product a[i][k]·b[k][j].
    static ScratchFraction term;
    Owned<BigMatrix> heldT(allocate(a.rows, b.cols));
    BigMatrix& t = heldT;
    for (std::int32_t i = 0; i < a.rows; ++i)
        for (std::int32_t j = 0; j < b.cols; ++j) {
            BigFraction& s = t.elements[i][j];
            // The result goes into t, not r, so MatrixMul(p, p, p) as MatrixPower calls it reads
            // an unchanged p throughout.
            FractionSetInt32(s, 0);
            for (std::int32_t k = 0; k < a.cols; ++k) {
                FractionMul(term, a.elements[i][k], b.elements[k][j]);
                FractionAdd(s, s, term);
            }
        }
    MatrixMove(r, t);
    return true;
}

void MatrixNegate(BigMatrix& r, const BigMatrix& a) {
    Owned<BigMatrix> heldT(allocate(a.rows, a.cols));
    BigMatrix& t = heldT;
    for (std::int32_t i = 0; i < a.rows; ++i)
        for (std::int32_t j = 0; j < a.cols; ++j) FractionNegate(t.elements[i][j], a.elements[i][j]);
    MatrixMove(r, t);
}

void MatrixTranspose(BigMatrix& r, const BigMatrix& a) {
    Owned<BigMatrix> heldT(allocate(a.cols, a.rows));
    BigMatrix& t = heldT;
    for (std::int32_t i = 0; i < a.rows; ++i)
        for (std::int32_t j = 0; j < a.cols; ++j) FractionCopy(t.elements[j][i], a.elements[i][j]);
    MatrixMove(r, t);
}

bool MatrixTrace(BigFraction& t, const BigMatrix& a) {
    // For [[1,2],[3,4]] the sum is 1 + 4 = 5.
    if (!MatrixIsSquare(a)) return false;
    static ScratchFraction s;
    FractionSetInt32(s, 0);
    for (std::int32_t i = 0; i < a.rows; ++i) FractionAdd(s, s, a.elements[i][i]);
    // The sum is kept in s and copied at the end, so t may be an element of a without changing the
    // sum midway.
    FractionCopy(t, s);
    return true;
}

bool MatrixRowAugment(BigMatrix& r, const BigMatrix& a, const BigMatrix& b) {
    if (a.cols != b.cols) return false;
    // A 2×3 over a 1×3 gives a 3×3 whose row 2 is b's row 0.
    Owned<BigMatrix> heldT(allocate(a.rows + b.rows, a.cols));
    BigMatrix& t = heldT;
    for (std::int32_t i = 0; i < t.rows; ++i) {
        const BigMatrix& from = i < a.rows ? a : b;
        const std::int32_t row = i < a.rows ? i : i - a.rows;
        for (std::int32_t j = 0; j < t.cols; ++j) FractionCopy(t.elements[i][j], from.elements[row][j]);
    }
    MatrixMove(r, t);
    return true;
}

bool MatrixColumnAugment(BigMatrix& r, const BigMatrix& a, const BigMatrix& b) {
    if (a.rows != b.rows) return false;
    Owned<BigMatrix> heldT(allocate(a.rows, a.cols + b.cols));
    BigMatrix& t = heldT;
    for (std::int32_t i = 0; i < t.rows; ++i) {
        for (std::int32_t j = 0; j < a.cols; ++j) FractionCopy(t.elements[i][j], a.elements[i][j]);
        // b's columns start at offset a.cols, so for 2×2 then 2×1, b's column 0 lands in column 2.
        for (std::int32_t j = 0; j < b.cols; ++j) FractionCopy(t.elements[i][a.cols + j], b.elements[i][j]);
    }
    MatrixMove(r, t);
    return true;
}

void MatrixModDouble(BigMatrix& r, const BigMatrix& a, double q) {
    Owned<BigMatrix> heldT(allocate(a.rows, a.cols));
    BigMatrix& t = heldT;
    for (std::int32_t i = 0; i < a.rows; ++i)
        for (std::int32_t j = 0; j < a.cols; ++j) {
            BigFraction& e = t.elements[i][j];
            FractionCopy(e, a.elements[i][j]);
            // Only the numerator is reduced; the copied denominator stays.
            ModuloByDouble(e.num, e.num, q);
        }
    MatrixMove(r, t);
}

void MatrixModInteger(BigMatrix& r, const BigMatrix& a, const BigInteger& q) {
    Owned<BigMatrix> heldT(allocate(a.rows, a.cols));
    BigMatrix& t = heldT;
    for (std::int32_t i = 0; i < a.rows; ++i)
        for (std::int32_t j = 0; j < a.cols; ++j) {
            BigFraction& e = t.elements[i][j];
            FractionCopy(e, a.elements[i][j]);
            if (q.size == 0) SetFromInt32(e.num, 0);  // Modulo leaves its operand for 0
            else Modulo(e.num, e.num, q);
        }
    MatrixMove(r, t);
}

bool MatrixEqual(const BigMatrix& a, const BigMatrix& b) {
    // Shapes are compared first, so a 2×3 and a 3×2 with the same entries differ.
    if (!sameShape(a, b)) return false;
    for (std::int32_t i = 0; i < a.rows; ++i)
        for (std::int32_t j = 0; j < a.cols; ++j)
            if (FractionCompare(a.elements[i][j], b.elements[i][j]) != 0) return false;
    return true;
}

bool MatrixIsIdentity(const BigMatrix& a) {
    if (!MatrixIsSquare(a)) return false;
    static ScratchFraction one;
    FractionSetInt32(one, 1);
    for (std::int32_t i = 0; i < a.rows; ++i)
        for (std::int32_t j = 0; j < a.cols; ++j) {
            const BigFraction& e = a.elements[i][j];
            // Diagonal entries must equal 1 and all others be zero. The 0×0 matrix passes because
            // the loops do not run.
            if (i == j ? FractionCompare(e, one) != 0 : !FractionIsZero(e)) return false;
        }
    return true;
}

namespace {

// Bits of the largest element, numerator and denominator together.
std::int64_t elementBits(const BigMatrix& m) {
    // Each element counts numerator plus denominator bits. The maximum bounds every element and is
    // 0 for an empty matrix.
    std::int64_t most = 0;
    for (std::int32_t i = 0; i < m.rows; ++i)
        for (std::int32_t j = 0; j < m.cols; ++j)
            most = std::max(most, NumBits(m.elements[i][j].num) + NumBits(m.elements[i][j].den));
    return most;
}

// A power stops before a product whose elements would, by estimate, pass
// 2^31 bits each or 2^33 bits together (1 GB): far past any useful size,
// short of exhausting the machine. Powers that do not grow (permutations,
// nilpotent or idempotent matrices) go on whatever the exponent.
constexpr double kElementBitsCap = 2147483648.0, kTotalBitsCap = 8589934592.0;

bool overCaps(double elementBits, std::int64_t n) {
    // The total test multiplies the per-element estimate by n·n. For a 100×100 matrix, more than
    // about 858,993 bits each already passes 2^33 in all.
    return elementBits > kElementBitsCap || elementBits * static_cast<double>(n) * n > kTotalBitsCap;
}

void refuseHugeProduct(const BigMatrix& s, const BigMatrix& t) {
    // An entry of s·t sums rows products, so it needs at most the two largest element sizes added,
    // plus the bit length of the row count.
    const double each = static_cast<double>(elementBits(s) + elementBits(t)) + IntBitLength(s.rows);
    if (overCaps(each, s.rows)) throw SizeError();
}

// After a squaring took the largest element from `before` to `after` bits,
// with the exponent still to be multiplied by `rest`: elements that double
// go on doubling, so such a power is refused as soon as its end would pass
// the caps rather than after the work of getting there.
void refuseHugePower(std::int64_t before, std::int64_t after, double rest, std::int64_t n) {
    // Elements under 4096 bits, and squarings that grew them by less than half, are let through.
    // This keeps powers that do not grow going.
    if (before < 4096 || 2 * after < 3 * before) return;
    // Growth is taken as linear in the exponent, so after·rest estimates the final element size.
    if (overCaps(static_cast<double>(after) * rest, n)) throw SizeError();
}

} // namespace

bool MatrixPower(BigMatrix& r, const BigMatrix& a, std::int32_t y) {
    if (!MatrixIsSquare(a) || y < 0) return false;
    // s starts as the identity and owns p, so a SizeError thrown below releases the partial power
    // while r is untouched.
    Matrix s = Matrix::identity(a.rows);
    BigMatrix& p = s.record();
    // A zero exponent or an identity a skips the loop, and r receives the identity.
    if (y > 0 && !MatrixIsIdentity(a)) {
        // For y = 5 (101): bit 2 squares the identity and multiplies by a; bit 1 squares to a²;
        // bit 0 squares to a⁴ and multiplies to a⁵.
        for (int bit = IntBitLength(y) - 1; bit >= 0; --bit) {
            const std::int64_t before = elementBits(p);
            // Each product is checked before it begins, so a refusal leaves no half-built product.
            refuseHugeProduct(p, p);
            MatrixMul(p, p, p);
            // rest = y / (y >> bit) is how much the exponent still grows. For y = 100 at bit 3, y
            // >> 3 = 12 and rest ≈ 8.33.
            refuseHugePower(before, elementBits(p), static_cast<double>(y) / (y >> bit), p.rows);
            if ((y >> bit) & 1) {
                refuseHugeProduct(p, a);
                MatrixMul(p, p, a);
            }
        }
    }
    // Moving p out leaves s empty, so its destructor releases nothing.
    MatrixMove(r, p);
    return true;
}

// A modulus bounds the numerators only: denominators are watched as above.
bool MatrixPowerMod(BigMatrix& r, const BigMatrix& a, const BigInteger& y, const BigInteger& q) {
    // y.size < 0 is a negative exponent, and y.size == 0 is zero, which gives the identity.
    if (!MatrixIsSquare(a) || y.size < 0) return false;
    Matrix s = Matrix::identity(a.rows);
    BigMatrix& p = s.record();
    if (y.size != 0 && !MatrixIsIdentity(a)) {
        const std::int32_t limbs = y.size;
        for (std::int32_t l = limbs - 1; l >= 0; --l) {
            // The top limb is walked from its highest set bit and each lower limb over all 32
            // bits, so bits go from most to least significant.
            const int top = l == limbs - 1 ? WordBitLength(y.limbs[l]) : 32;
            for (int bit = top - 1; bit >= 0; --bit) {
                const std::int64_t before = elementBits(p);
                refuseHugeProduct(p, p);
                MatrixMul(p, p, p);
                // Numerators are reduced after every product, but denominators still grow, which
                // is why the size checks stay.
                MatrixModInteger(p, p, q);
                // y / (its bits so far) < 2^(bits to come + 1)
                refuseHugePower(before, elementBits(p), std::ldexp(2.0, 32 * l + bit), p.rows);
                if ((y.limbs[l] >> bit) & 1) {
                    refuseHugeProduct(p, a);
                    MatrixMul(p, p, a);
                    MatrixModInteger(p, p, q);
                }
            }
        }
    }
    MatrixMove(r, p);
    return true;
}

// Rows are joined by ";" without a space and elements by ", ". The empty matrix gives an empty
// string.
char* MatrixToText(const BigMatrix& m) {
    std::string out;
    for (std::int32_t i = 0; i < m.rows; ++i) {
        if (i) out += ';';
        for (std::int32_t j = 0; j < m.cols; ++j) {
            if (j) out += ", ";
            char* t = FractionToText(m.elements[i][j]);
            out += t;
            std::free(t);
        }
    }
    // The text and its terminator are copied into a buffer the caller frees with std::free, as
    // Matrix::str does.
    char* buf = static_cast<char*>(AllocateOrThrow(out.size() + 1));
    std::memcpy(buf, out.c_str(), out.size() + 1);
    return buf;
}

} // namespace kv
