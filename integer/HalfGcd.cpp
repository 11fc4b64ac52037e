// Half-GCD reduction: the pair is reduced on its leading half, the matrix of
// that reduction is applied to the whole pair, and the rest is reduced on the
// leading half of what remains; recursively, with Lehmer's batches on the
// leading 62 bits at the bottom. Cost O(M(n) log n) instead of O(n^2).
//
// Every step replaces the larger of the pair by itself minus a multiple of the
// smaller, so the matrix M with (A0, B0) = M (A, B) has non-negative entries
// and determinant 1. A reduction towards a bound 2^s keeps both numbers at or
// above 2^s. For top parts A1 = A >> p, B1 = B >> p reduced towards 2^s1 with
// 2 s1 > bits(A1), the same matrix applied to A and B leaves both above
// 2^(p + s1 - 1): the entries are below 2^(bits(A1) - s1), and the low parts
// shift each number by less than an entry times 2^p. The steps need not be
// Euclid's own (a quotient may come out smaller), which is why the extended
// GCD normalizes its cofactor at the end.
#include "integer/HalfGcd.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "integer/Limbs.h"

#include "integer/MulDiv.h"
#include "integer/Scratch.h"
#include "integer/Thresholds.h"
#include "integer/WorkerThread.h"

namespace kv {
namespace {


// Scratch for one recursion level.
using Rec = Owned<BigInteger>;

std::int64_t bits(const BigInteger& x) {
    const std::size_t n = Magnitude(x);
    return n == 0 ? 0 : 32 * static_cast<std::int64_t>(n - 1) + std::bit_width(x.limbs[n - 1]);
}

bool isZero(const BigInteger& x) { return x.size == 0; }

// (A0, B0) = M (A, B); non-negative entries, determinant 1.
struct Mat {
    Rec m11, m12, m21, m22;
    bool identity = true;
    void setIdentity() {
        SetFromInt32(m11, 1);
        SetFromInt32(m12, 0);
        SetFromInt32(m21, 0);
        SetFromInt32(m22, 1);
        identity = true;
    }
};

// dest := x*y + z*w for non-negative records.
void dot(BigInteger& dest, const BigInteger& x, const BigInteger& y, const BigInteger& z, const BigInteger& w,
         BigInteger& t1, BigInteger& t2) {
    Multiply(t1, x, y);
    Multiply(t2, z, w);
    AddMagnitude(dest, t1, t2);
}

// M := M * K.
void multiplyInto(Mat& M, const Mat& K) {
    if (K.identity) return;
    if (M.identity) {
        CopyInteger(M.m11, K.m11);
        CopyInteger(M.m12, K.m12);
        CopyInteger(M.m21, K.m21);
        CopyInteger(M.m22, K.m22);
        M.identity = false;
        return;
    }
    Rec t1, t2, a, b;
    dot(a, M.m11, K.m11, M.m12, K.m21, t1, t2);
    dot(b, M.m11, K.m12, M.m12, K.m22, t1, t2);
    std::swap(M.m11.v, a.v);
    std::swap(M.m12.v, b.v);
    dot(a, M.m21, K.m11, M.m22, K.m21, t1, t2);
    dot(b, M.m21, K.m12, M.m22, K.m22, t1, t2);
    std::swap(M.m21.v, a.v);
    std::swap(M.m22.v, b.v);
}

// (A, B) := K^-1 (A, B) = (k22 A - k12 B, k11 B - k21 A).
void applyInverse(BigInteger& A, BigInteger& B, const Mat& K) {
    Rec t1, t2, a, b;
    Multiply(t1, K.m22, A);
    Multiply(t2, K.m12, B);
    SubtractSigned(a, t1, t2);
    Multiply(t1, K.m11, B);
    Multiply(t2, K.m21, A);
    SubtractSigned(b, t1, t2);
    std::swap(A, a.v);
    std::swap(B, b.v);
}

// One exact step towards 2^s: the larger number X loses q times the smaller Y,
// the largest q that keeps it at or above 2^s; M and the multiples (sa, sb),
// if given, follow. False when no step is possible (X - Y < 2^s).
bool exactStep(BigInteger& A, BigInteger& B, std::int64_t s, Mat* M, BigInteger* sa, BigInteger* sb) {
    const bool aLarger = CompareMagnitude(A, B) >= 0;
    BigInteger& X = aLarger ? A : B;
    const BigInteger& Y = aLarger ? B : A;
    Rec d, q, r, pow2;
    SubtractSigned(d, X, Y);
    if (bits(d) <= s) return false;
    SetFromInt32(pow2, 1);
    ShiftLeft(pow2, pow2, static_cast<std::int32_t>(s));
    SubtractSigned(d, X, pow2);
    DivRem(q, r, d, Y);
    AddSigned(X, r, pow2);
    Rec t;
    if (sa) {
        Multiply(t, q, aLarger ? *sb : *sa);
        BigInteger& sX = aLarger ? *sa : *sb;
        SubtractSigned(sX, sX, t);
    }
    if (!M) return true;
    // The column of the reduced number gains q times the other column.
    if (M->identity) M->setIdentity();
    M->identity = false;
    if (aLarger) {
        Multiply(t, q, M->m11);
        AddSigned(M->m12, M->m12, t);
        Multiply(t, q, M->m21);
        AddSigned(M->m22, M->m22, t);
    } else {
        Multiply(t, q, M->m12);
        AddSigned(M->m11, M->m11, t);
        Multiply(t, q, M->m22);
        AddSigned(M->m21, M->m21, t);
    }
    return true;
}

// ---- Lehmer's reduction on 64-bit words ----
// The pair and the rows of the matrix live in word arrays for the length of
// one reduction; the batches are applied in place.
using limbs::w64::Word;
using Words = std::vector<Word, limbs::w64::DieAllocator<Word>>;

struct Num {
    Words w;
    std::size_t n = 0;  // words in use, top one non-zero (0 for zero)
    void reserve(std::size_t words) {
        if (w.size() < words) w.resize(words);
    }
    void setWord(Word v) {
        reserve(1);
        w[0] = v;
        n = v ? 1 : 0;
    }
    void trim() {
        while (n && !w[n - 1]) --n;
    }
    std::int64_t bitLength() const {
        return n ? 64 * static_cast<std::int64_t>(n - 1) + std::bit_width(w[n - 1]) : 0;
    }
    void fromRecord(const BigInteger& x, std::size_t extra) {
        const std::size_t limbs = Magnitude(x);
        const std::size_t words = (limbs + 1) / 2;
        reserve(words + extra);
        if (words) w[words - 1] = 0;
        limbs::copyBytes(w.data(), x.limbs, limbs * sizeof(Limb));
        n = words;
        trim();
    }
    void toRecord(BigInteger& x) const {
        static_assert(sizeof(Word) == 2 * sizeof(Limb));
        AssignLimbs(x, reinterpret_cast<const Limb*>(w.data()), 2 * n, false);
    }
};

int compare(const Num& a, const Num& b) {
    if (a.n != b.n) return a.n < b.n ? -1 : 1;
    return limbs::w64::cmp(a.w.data(), b.w.data(), a.n);
}

// (A, B) := (k22 A - k12 B, k11 B - k21 A), both known non-negative.
void applyWords(Num& A, Num& B, std::uint64_t k11, std::uint64_t k12, std::uint64_t k21, std::uint64_t k22) {
    const std::size_t n = std::max(A.n, B.n);
    A.reserve(n);
    B.reserve(n);
    // zero-padded to one length, so the loop reads plainly through locals
    Word* a = A.w.data();
    Word* b = B.w.data();
    for (std::size_t i = A.n; i < n; ++i) a[i] = 0;
    for (std::size_t i = B.n; i < n; ++i) b[i] = 0;
    __int128 ca = 0, cb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Word x = a[i], y = b[i];
        ca += static_cast<__int128>(static_cast<unsigned __int128>(k22) * x) -
              static_cast<__int128>(static_cast<unsigned __int128>(k12) * y);
        cb += static_cast<__int128>(static_cast<unsigned __int128>(k11) * y) -
              static_cast<__int128>(static_cast<unsigned __int128>(k21) * x);
        a[i] = static_cast<Word>(ca);
        b[i] = static_cast<Word>(cb);
        ca >>= 64;
        cb >>= 64;
    }
    A.n = B.n = n;
    A.trim();
    B.trim();
}

// A row (r1, r2) of the matrix: (r1, r2) := (k11 r1 + k21 r2, k12 r1 + k22 r2).
void rowWords(Num& r1, Num& r2, std::uint64_t k11, std::uint64_t k12, std::uint64_t k21, std::uint64_t k22) {
    const std::size_t n = std::max(r1.n, r2.n) + 1;
    r1.reserve(n);
    r2.reserve(n);
    Word* a = r1.w.data();
    Word* b = r2.w.data();
    for (std::size_t i = r1.n; i < n; ++i) a[i] = 0;
    for (std::size_t i = r2.n; i < n; ++i) b[i] = 0;
    unsigned __int128 c1 = 0, c2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Word x = a[i], y = b[i];
        c1 += static_cast<unsigned __int128>(k11) * x;
        c1 += static_cast<unsigned __int128>(k21) * y;
        c2 += static_cast<unsigned __int128>(k12) * x;
        c2 += static_cast<unsigned __int128>(k22) * y;
        a[i] = static_cast<Word>(c1);
        b[i] = static_cast<Word>(c2);
        c1 >>= 64;
        c2 >>= 64;
    }
    r1.n = r2.n = n;
    r1.trim();
    r2.trim();
}

// r += q * c.
void addProduct(Num& r, const Num& q, const Num& c, Words& tmp) {
    if (!q.n || !c.n) return;
    const std::size_t pn = q.n + c.n;
    if (tmp.size() < pn) tmp.resize(pn);
    if (q.n >= c.n) limbs::w64::mul(tmp.data(), q.w.data(), q.n, c.w.data(), c.n);
    else limbs::w64::mul(tmp.data(), c.w.data(), c.n, q.w.data(), q.n);
    const std::size_t n = std::max(r.n, pn) + 1;
    r.reserve(n);
    for (std::size_t i = r.n; i < n; ++i) r.w[i] = 0;
    limbs::w64::add(r.w.data(), r.w.data(), n, tmp.data(), pn);
    r.n = n;
    r.trim();
}

// The rows that follow the pair: (A0, B0) = M (A, B) with M = [[r11, r12],
// [r21, r22]]; either row may be absent.
struct Rows {
    Num* r11 = nullptr;
    Num* r12 = nullptr;
    Num* r21 = nullptr;
    Num* r22 = nullptr;
};

struct WordScratch {
    Num q, r, t;
    Words tmp;
};

// One exact step: the larger X loses q times the smaller Y, the largest q
// that keeps it at or above 2^s (s < 0: the remainder). False when no step
// is possible.
bool exactWordStep(Num& A, Num& B, std::int64_t s, Rows& rows, WordScratch& w) {
    const bool aLarger = compare(A, B) >= 0;
    Num& X = aLarger ? A : B;
    const Num& Y = aLarger ? B : A;
    if (!Y.n) return false;
    Num& T = w.t;
    T.reserve(X.n);
    limbs::copyBytes(T.w.data(), X.w.data(), X.n * sizeof(Word));
    T.n = X.n;
    if (s >= 0) {
        // X - Y < 2^s: no step keeps X at or above 2^s.
        Num& D = w.r;
        D.reserve(X.n);
        limbs::w64::sub(D.w.data(), X.w.data(), X.n, Y.w.data(), Y.n);
        D.n = X.n;
        D.trim();
        if (D.bitLength() <= s) return false;
        const auto wi = static_cast<std::size_t>(s / 64);
        limbs::w64::sub_1(T.w.data() + wi, T.w.data() + wi, T.n - wi, Word{1} << (s % 64));
        T.trim();
    }
    w.q.reserve(T.n - Y.n + 1);
    w.r.reserve(Y.n);
    limbs::w64::divrem(w.q.w.data(), w.r.w.data(), T.w.data(), T.n, Y.w.data(), Y.n);
    w.q.n = T.n - Y.n + 1;
    w.q.trim();
    limbs::copyBytes(X.w.data(), w.r.w.data(), Y.n * sizeof(Word));
    X.n = Y.n;
    X.trim();
    if (s >= 0) {
        const auto wi = static_cast<std::size_t>(s / 64);
        X.reserve(std::max(X.n, wi + 1) + 1);
        for (std::size_t i = X.n; i < X.w.size(); ++i) X.w[i] = 0;
        limbs::w64::add_1(X.w.data() + wi, X.w.data() + wi, X.w.size() - wi, Word{1} << (s % 64));
        X.n = X.w.size();
        X.trim();
    }
    // The column of X gains q times the column of Y.
    if (aLarger) {
        if (rows.r11) addProduct(*rows.r12, w.q, *rows.r11, w.tmp);
        if (rows.r21) addProduct(*rows.r22, w.q, *rows.r21, w.tmp);
    } else {
        if (rows.r11) addProduct(*rows.r11, w.q, *rows.r12, w.tmp);
        if (rows.r21) addProduct(*rows.r21, w.q, *rows.r22, w.tmp);
    }
    return true;
}

using u128 = unsigned __int128;

// Bits p to p + 127 of x.
u128 wordBits128(const Num& x, std::int64_t p) {
    const auto i = static_cast<std::size_t>(p / 64);
    const unsigned r = static_cast<unsigned>(p % 64);
    const Word w0 = i < x.n ? x.w[i] : 0, w1 = i + 1 < x.n ? x.w[i + 1] : 0;
    const u128 low = (static_cast<u128>(w1) << 64) | w0;
    if (r == 0) return low;
    const Word w2 = i + 2 < x.n ? x.w[i + 2] : 0;
    return (low >> r) | (static_cast<u128>(w2) << (128 - r));
}

// floor(num / den) for num >= den > 0 and a quotient below 2^64. The
// leading 63 bits of both give it within one through a double division; a
// divisor too short for that (a quotient above 2^22) is rare enough for the
// library's 128-bit division.
std::uint64_t quotient128(u128 num, u128 den) {
    if (num - den < den) return 1;
    const auto hi = static_cast<Word>(num >> 64);
    const int sh = hi ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<Word>(num));
    const auto nt = static_cast<std::int64_t>((num << sh) >> 65);
    const auto dt = static_cast<std::int64_t>((den << sh) >> 65);
    if (dt < (std::int64_t{1} << 40)) return static_cast<std::uint64_t>(num / den);
    auto q = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<double>(nt) / static_cast<double>(dt)));
    // The estimate is off by a unit or two either way, so the remainder is
    // small as a signed number even where q * den wraps.
    auto r = static_cast<__int128>(num - static_cast<u128>(q) * den);
    for (; r < 0; r += static_cast<__int128>(den)) --q;
    for (; static_cast<u128>(r) >= den; r -= static_cast<__int128>(den)) ++q;
    return q;
}

// num / den for 0 < den <= num < 2^63; most quotients are small. A hardware
// division costs as much as a dozen steps, so the rest (a third of the steps)
// take the quotient of the doubles, off by at most one below 2^50.
std::int64_t smallQuotient(std::int64_t num, std::int64_t den) {
    if ((num >> 2) < den) {
        std::int64_t q = 1;
        for (num -= den; num >= den; num -= den) ++q;
        return q;
    }
    if ((num >> 50) >= den) return num / den;
    auto q = static_cast<std::int64_t>(static_cast<double>(num) / static_cast<double>(den));
    std::int64_t r = num - q * den;
    for (; r < 0; r += den) --q;
    for (; r >= den; r -= den) ++q;
    return q;
}

// The matrix of one batch, (x0, y0) = K (x, y), and its number of steps.
struct Batch {
    std::uint64_t k11 = 1, k12 = 0, k21 = 0, k22 = 1;
    int steps = 0;
};

int bits128(u128 x) {
    const auto hi = static_cast<Word>(x >> 64);
    return hi ? 128 - std::countl_zero(hi) : 64 - std::countl_zero(static_cast<Word>(x));
}

// One exact step towards T on the 128-bit pair: the larger loses the largest
// multiple of the smaller that keeps it at or above T. False when none can.
bool exactStep128(u128& x, u128& y, u128 T, Batch& K) {
    if (x >= y) {
        if (x - y < T) return false;
        const std::uint64_t q = quotient128(x - T, y);
        x -= static_cast<u128>(q) * y;
        K.k12 += q * K.k11;
        K.k22 += q * K.k21;
    } else {
        if (y - x < T) return false;
        const std::uint64_t q = quotient128(y - T, x);
        y -= static_cast<u128>(q) * x;
        K.k11 += q * K.k12;
        K.k21 += q * K.k22;
    }
    ++K.steps;
    return true;
}

// Reduces the exact pair x, y (both >= 2^t, t < 128) towards 2^t, the steps
// chosen from the leading 62 bits: with x0, y0 those bits (units of 2^sh) and
// k the matrix so far, x = k22 x0 - k12 y0 and y = k11 y0 - k21 x0 stand for
// the pair, which is at least x - k12 and y - k21 and below them by less than
// k22 and k11; a step is taken when those bounds guarantee it. A window
// advances about 31 bits, its 31-bit matrix is applied to the pair in 128-bit
// words, and the next window is read. Where a quotient is too large for the
// leading bits, an exact step.
void reduce128(u128& X, u128& Y, int t, Batch& K) {
    const u128 T = static_cast<u128>(1) << t;
    for (;;) {
        const int nx = bits128(X), ny = bits128(Y);
        const int n = std::max(nx, ny);
        const int sh = std::max(0, n - 62);
        if (n - std::min(nx, ny) <= 30 && t - sh < 61) {
            // Both stay at or above L * 2^sh >= 2^t.
            const std::int64_t L = t > sh ? std::int64_t{1} << (t - sh) : 1;
            auto x = static_cast<std::int64_t>(X >> sh), y = static_cast<std::int64_t>(Y >> sh);
            std::int64_t k11 = 1, k12 = 0, k21 = 0, k22 = 1;
            int steps = 0;
            for (;;) {
                if (x >= y) {
                    const std::int64_t num = x - k12 - L, den = y + k11;
                    if (num < den) break;
                    const std::int64_t q = smallQuotient(num, den);
                    x -= q * y;
                    k12 += q * k11;
                    k22 += q * k21;
                } else {
                    const std::int64_t num = y - k21 - L, den = x + k22;
                    if (num < den) break;
                    const std::int64_t q = smallQuotient(num, den);
                    y -= q * x;
                    k11 += q * k12;
                    k21 += q * k22;
                }
                ++steps;
            }
            if (steps) {
                const auto u11 = static_cast<std::uint64_t>(k11), u12 = static_cast<std::uint64_t>(k12),
                           u21 = static_cast<std::uint64_t>(k21), u22 = static_cast<std::uint64_t>(k22);
                // Both results lie in [0, 2^128): the wrap-around is exact.
                const u128 X1 = u22 * X - u12 * Y;
                Y = u11 * Y - u21 * X;
                X = X1;
                const std::uint64_t m11 = K.k11 * u11 + K.k12 * u21, m12 = K.k11 * u12 + K.k12 * u22;
                const std::uint64_t m21 = K.k21 * u11 + K.k22 * u21, m22 = K.k21 * u12 + K.k22 * u22;
                K.k11 = m11;
                K.k12 = m12;
                K.k21 = m21;
                K.k22 = m22;
                K.steps += steps;
                continue;
            }
        }
        if (!exactStep128(X, Y, T, K)) return;
    }
}

// Euclid's own steps on one-word values, to the end (one of them zero).
void euclidWord(std::uint64_t x, std::uint64_t y, Batch& k) {
    for (; x && y; ++k.steps) {
        if (x >= y) {
            const std::uint64_t q = x / y;
            x -= q * y;
            k.k12 += q * k.k11;
            k.k22 += q * k.k21;
        } else {
            const std::uint64_t q = y / x;
            y -= q * x;
            k.k11 += q * k.k12;
            k.k21 += q * k.k22;
        }
    }
}

// Lehmer's reduction of A, B > 0 in words: towards 2^s (both stay at or above
// it; stops when no step can keep them so), or for s < 0 until one is zero.
// Each batch reduces the leading 128 bits exactly, towards 2^65 (or the
// target if higher). By the bound in the header, that matrix keeps the whole
// pair above 2^(p + 64), p the bits below the leading 128; and its entries
// stay below 2^63, so one pass applies it with 128-bit accumulators. A batch
// advances about 62 bits. Within the last 128 bits the pair is exact and a
// batch goes down 63 bits at a time, Euclid's own steps finishing the last word.
// Whether it took a step.
bool lehmerWords(Num& A, Num& B, std::int64_t s, Rows& rows, WordScratch& w) {
    for (bool stepped = false;; stepped = true) {
        if (!A.n || !B.n) return stepped;
        const std::int64_t n = std::max(A.bitLength(), B.bitLength());
        const std::int64_t p = std::max<std::int64_t>(0, n - 128);
        Batch k;
        if (p == 0 && s < 0 && n <= 63) {
            euclidWord(A.w[0], B.w[0], k);
        } else {
            // Target 2^t in units of 2^p; the matrix entries stay below
            // x0 / 2^t < 2^63.
            const std::int64_t t = p > 0 ? std::max<std::int64_t>(65, s - p + 1) : std::max(s, n - 63);
            u128 x = wordBits128(A, p), y = wordBits128(B, p);
            if (t < 128 && std::min(bits128(x), bits128(y)) > t) reduce128(x, y, static_cast<int>(t), k);
        }
        if (k.steps == 0) {
            if (!exactWordStep(A, B, s, rows, w)) return stepped;
            continue;
        }
        applyWords(A, B, k.k11, k.k12, k.k21, k.k22);
        if (rows.r11) rowWords(*rows.r11, *rows.r12, k.k11, k.k12, k.k21, k.k22);
        if (rows.r21) rowWords(*rows.r21, *rows.r22, k.k11, k.k12, k.k21, k.k22);
    }
}

// Lehmer's reduction towards 2^s of the records A, B; M, if given, gets its
// matrix. Whether it took a step.
bool reduceLehmer(BigInteger& A, BigInteger& B, std::int64_t s, Mat* M) {
    static WordScratch w;
    static Num a, b, r11, r12, r21, r22;
    a.fromRecord(A, 1);
    b.fromRecord(B, 1);
    Rows rows;
    if (M) {
        r11.setWord(1);
        r12.setWord(0);
        r21.setWord(0);
        r22.setWord(1);
        rows = Rows{&r11, &r12, &r21, &r22};
    }
    const bool stepped = lehmerWords(a, b, s, rows, w);
    a.toRecord(A);
    b.toRecord(B);
    if (M) {
        r11.toRecord(M->m11);
        r12.toRecord(M->m12);
        r21.toRecord(M->m21);
        r22.toRecord(M->m22);
        M->identity = r12.n == 0 && r21.n == 0;
    }
    return stepped;
}

// Reduces A, B (both >= 2^s, the larger below 2^(2s)) towards 2^s in place;
// M, if given, receives the matrix of the steps, and the multiples (sa, sb),
// if given, follow them. The plain GCD's outermost call needs no matrix:
// building it would cost 8 of its 20 products. Whether it took a step.
bool halfGcd(BigInteger& A, BigInteger& B, std::int64_t s, Mat* M, BigInteger* sa = nullptr,
             BigInteger* sb = nullptr) {
    if (M) M->setIdentity();
    const std::int64_t n0 = std::max(bits(A), bits(B));
    // Each recursive call sees at most about half of the bits.
    const std::int64_t cap = n0 / 2 + 64;
    for (bool stepped = false;; stepped = true) {
        const std::int64_t n = std::max(bits(A), bits(B));
        if (std::min(bits(A), bits(B)) <= s) return stepped;
        const std::int64_t rest = n - s;
        if (rest <= 64 * static_cast<std::int64_t>(HalfGcdTuning().baseWords)) {
            Mat K;
            stepped |= reduceLehmer(A, B, s, M || sa ? &K : nullptr);
            if (M) multiplyInto(*M, K);
            if (sa && !K.identity) applyInverse(*sa, *sb, K);
            return stepped;
        }
        // The top part, cut at a whole limb so that no part needs a bit
        // shift: its reduction towards 2^s1 keeps the whole pair above
        // 2^(p + s1 - 1) >= 2^s.
        std::int64_t p = 2 * rest <= cap ? std::max<std::int64_t>(0, 2 * s - n) : n - cap;
        p -= p % 32;
        Rec A1, B1;
        ShiftRight(A1, A, static_cast<std::int32_t>(p));
        ShiftRight(B1, B, static_cast<std::int32_t>(p));
        const std::int64_t s1 = std::max(std::max(bits(A1), bits(B1)) / 2 + 1, s - p + 1);
        Mat K;
        K.setIdentity();
        if (std::min(bits(A1), bits(B1)) > s1) halfGcd(A1, B1, s1, &K);
        if (K.identity) {
            if (!exactStep(A, B, s, M, sa, sb)) return stepped;
            continue;
        }
        // The top parts came back reduced; only the low parts still need
        // the matrix: A = A1 2^p + a0 becomes A1' 2^p + (k22 a0 - k12 b0).
        Rec a0, b0;
        const auto low = static_cast<std::size_t>(p / 32);
        AssignLimbs(a0, A.limbs, std::min(low, Magnitude(A)), false);
        AssignLimbs(b0, B.limbs, std::min(low, Magnitude(B)), false);
        applyInverse(a0, b0, K);  // may leave either negative
        ShiftLeft(A, A1, static_cast<std::int32_t>(p));
        AddSigned(A, A, a0);
        ShiftLeft(B, B1, static_cast<std::int32_t>(p));
        AddSigned(B, B, b0);
        if (M) multiplyInto(*M, K);
        if (sa) applyInverse(*sa, *sb, K);
    }
}

// One Euclid division on the pair (the larger becomes its remainder by the
// smaller), with the multiples of p following.
void divisionStep(BigInteger& u, BigInteger& v, BigInteger* su, BigInteger* sv) {
    const bool uLarger = CompareMagnitude(u, v) >= 0;
    BigInteger& X = uLarger ? u : v;
    const BigInteger& Y = uLarger ? v : u;
    Rec q, r;
    DivRem(q, r, X, Y);
    std::swap(X, r.v);
    if (!su) return;
    BigInteger& sX = uLarger ? *su : *sv;
    const BigInteger& sY = uLarger ? *sv : *su;
    Rec t;
    Multiply(t, q, sY);
    SubtractSigned(sX, sX, t);
}

} // namespace

void LehmerGcd(BigInteger& g, BigInteger* sg, const BigInteger& u, const BigInteger& v, const BigInteger* su,
               const BigInteger* sv) {
    static WordScratch w;
    static Num a, b, ra, rb;
    a.fromRecord(u, 1);
    b.fromRecord(v, 1);
    Rows rows;
    if (sg) {
        // Multiples of p of opposite signs (su >= 0 >= sv) follow the pair as
        // magnitudes: every step adds.
        ra.fromRecord(*su, 1);
        rb.fromRecord(*sv, 1);
        rows.r21 = &rb;
        rows.r22 = &ra;
    }
    lehmerWords(a, b, -1, rows, w);
    const bool inA = a.n != 0;
    (inA ? a : b).toRecord(g);
    if (sg) {
        (inA ? ra : rb).toRecord(*sg);
        if (!inA) sg->size = -sg->size;
    }
}

HalfGcdCrossovers& HalfGcdTuning() {
    static HalfGcdCrossovers c{limbs::w64::kGcdHalfWords, limbs::w64::kHalfGcdBaseWords};
    return c;
}

bool HalfGcdWorthIt(std::size_t uLimbs, std::size_t vLimbs) {
    return std::min(uLimbs, vLimbs) > 2 * HalfGcdTuning().halfWords;
}

void HalfGcdReduce(BigInteger& u, BigInteger& v, BigInteger* su, BigInteger* sv) {
    // Its products come many and of every size: with the second thread the
    // GCD of 10^6 digits took 1.15 times the wall time of one thread, and of
    // 10^7 digits 0.91 times the wall but 1.12 times the CPU time.
    limbs::OneThread one;
    while (!isZero(u) && !isZero(v) && HalfGcdWorthIt(Magnitude(u), Magnitude(v))) {
        const std::int64_t n = std::max(bits(u), bits(v));
        const std::int64_t s = n / 2 + 1;
        if (std::min(bits(u), bits(v)) <= s) {
            divisionStep(u, v, su, sv);
            continue;
        }
        // The multiples take the two halves' matrices in turn while they are
        // short; once they have half the pair's bits, one product of the
        // halves' matrices and one application of it cost less.
        const bool viaMatrix = su && std::max(bits(*su), bits(*sv)) > n / 2;
        Mat M;
        if (!halfGcd(u, v, s, viaMatrix ? &M : nullptr, viaMatrix ? nullptr : su, viaMatrix ? nullptr : sv)) {
            divisionStep(u, v, su, sv);
            continue;
        }
        if (viaMatrix) applyInverse(*su, *sv, M);
    }
}

} // namespace kv
