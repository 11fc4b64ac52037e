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

#include "integer/MulDiv.h"
#include "integer/Scratch.h"
#include "integer/Thresholds.h"

namespace kv {
namespace {

using limbs::w64::kGcdHalfWords;
using limbs::w64::kHalfGcdBaseWords;

// A record that releases itself; scratch for one recursion level.
struct Rec {
    BigInteger v{};
    Rec() = default;
    Rec(const Rec&) = delete;
    Rec& operator=(const Rec&) = delete;
    ~Rec() { ReleaseInteger(v); }
    operator BigInteger&() { return v; }
    operator const BigInteger&() const { return v; }
};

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

// Bits sh to sh + 61 of x (x < 2^(sh + 62)).
std::uint64_t bitsAt(const BigInteger& x, std::int64_t sh) {
    const std::size_t n = Magnitude(x);
    const auto w = static_cast<std::size_t>(sh / 32);
    unsigned __int128 acc = 0;
    for (std::size_t k = 3; k-- > 0;) acc = (acc << 32) | (w + k < n ? x.limbs[w + k] : 0);
    return static_cast<std::uint64_t>(acc >> (sh % 32)) & ((std::uint64_t{1} << 62) - 1);
}

// r := c1*P + c2*Q or c1*P - c2*Q (then known to be >= 0), magnitudes; r
// must be neither P nor Q.
void combine(BigInteger& r, const BigInteger& P, std::uint64_t c1, const BigInteger& Q, std::uint64_t c2,
             bool subtract) {
    const std::size_t pn = Magnitude(P), qn = Magnitude(Q);
    const std::size_t n = std::max(pn, qn) + 3;
    r.size = static_cast<std::int32_t>(CheckedLimbCount(n));
    Reserve(r);
    __int128 acc = 0;
    const __int128 a = static_cast<__int128>(c1), b = static_cast<__int128>(c2);
    for (std::size_t i = 0; i < n; ++i) {
        const __int128 pi = i < pn ? a * P.limbs[i] : 0;
        const __int128 qi = i < qn ? b * Q.limbs[i] : 0;
        acc += subtract ? pi - qi : pi + qi;
        r.limbs[i] = static_cast<Limb>(acc);
        acc >>= 32;
    }
    Normalize(r);
}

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

// (A, B) := K^-1 (A, B) = (k22 A - k12 B, k11 B - k21 A), known non-negative.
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
// the largest q that keeps it at or above 2^s. False when no step is possible
// (X - Y < 2^s).
bool exactStep(BigInteger& A, BigInteger& B, std::int64_t s, Mat& M) {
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
    // The column of the reduced number gains q times the other column.
    if (M.identity) M.setIdentity();
    M.identity = false;
    Rec t;
    if (aLarger) {
        Multiply(t, q, M.m11);
        AddSigned(M.m12, M.m12, t);
        Multiply(t, q, M.m21);
        AddSigned(M.m22, M.m22, t);
    } else {
        Multiply(t, q, M.m12);
        AddSigned(M.m11, M.m11, t);
        Multiply(t, q, M.m22);
        AddSigned(M.m21, M.m21, t);
    }
    return true;
}

// Lehmer's batches towards 2^s: quotients taken on the leading 62 bits, each
// only as large as the error bounds of those bits allow.
void reduceLehmer(BigInteger& A, BigInteger& B, std::int64_t s, Mat& M) {
    M.setIdentity();
    Rec t1, t2;
    for (;;) {
        const std::int64_t n = std::max(bits(A), bits(B));
        // A quotient too large for the leading bits needs a division.
        if (n - std::min(bits(A), bits(B)) > 30) {
            if (!exactStep(A, B, s, M)) return;
            continue;
        }
        const std::int64_t sh = std::max<std::int64_t>(0, n - 62);
        // Both stay above L * 2^sh >= 2^s (L >= 1).
        const std::int64_t L = s > sh ? std::int64_t{1} << (s - sh) : 1;
        const std::int64_t x0 = static_cast<std::int64_t>(bitsAt(A, sh)), y0 = static_cast<std::int64_t>(bitsAt(B, sh));
        // x = k22 x0 - k12 y0 and y = k11 y0 - k21 x0 approximate A and B in
        // units of 2^sh: A lies in (x - k12, x + k22), B in (y - k21, y + k11).
        std::int64_t x = x0, y = y0, k11 = 1, k12 = 0, k21 = 0, k22 = 1;
        int steps = 0;
        for (;;) {
            if (x >= y) {
                const std::int64_t num = x - k12 - L, den = y + k11;
                if (num < den) break;
                const std::int64_t q = num / den;
                x -= q * y;
                k12 += q * k11;
                k22 += q * k21;
            } else {
                const std::int64_t num = y - k21 - L, den = x + k22;
                if (num < den) break;
                const std::int64_t q = num / den;
                y -= q * x;
                k11 += q * k12;
                k21 += q * k22;
            }
            ++steps;
        }
        if (steps == 0) {
            if (!exactStep(A, B, s, M)) return;
            continue;
        }
        combine(t1, A, static_cast<std::uint64_t>(k22), B, static_cast<std::uint64_t>(k12), true);
        combine(t2, B, static_cast<std::uint64_t>(k11), A, static_cast<std::uint64_t>(k21), true);
        std::swap(A, t1.v);
        std::swap(B, t2.v);
        // M := M K, column by column.
        Rec a, b;
        combine(a, M.m11, static_cast<std::uint64_t>(k11), M.m12, static_cast<std::uint64_t>(k21), false);
        combine(b, M.m11, static_cast<std::uint64_t>(k12), M.m12, static_cast<std::uint64_t>(k22), false);
        std::swap(M.m11.v, a.v);
        std::swap(M.m12.v, b.v);
        combine(a, M.m21, static_cast<std::uint64_t>(k11), M.m22, static_cast<std::uint64_t>(k21), false);
        combine(b, M.m21, static_cast<std::uint64_t>(k12), M.m22, static_cast<std::uint64_t>(k22), false);
        std::swap(M.m21.v, a.v);
        std::swap(M.m22.v, b.v);
        M.identity = false;
    }
}

// Reduces A, B (both >= 2^s, the larger below 2^(2s)) towards 2^s in place;
// M receives the matrix of the steps.
void halfGcd(BigInteger& A, BigInteger& B, std::int64_t s, Mat& M) {
    M.setIdentity();
    const std::int64_t n0 = std::max(bits(A), bits(B));
    // Each recursive call sees at most about half of the bits.
    const std::int64_t cap = n0 / 2 + 64;
    for (;;) {
        const std::int64_t n = std::max(bits(A), bits(B));
        if (std::min(bits(A), bits(B)) <= s) return;
        const std::int64_t rest = n - s;
        if (rest <= 64 * static_cast<std::int64_t>(kHalfGcdBaseWords)) {
            Mat K;
            reduceLehmer(A, B, s, K);
            multiplyInto(M, K);
            return;
        }
        // The top part: its reduction towards 2^s1 keeps the whole pair above
        // 2^(p + s1 - 1) >= 2^s.
        const std::int64_t p = 2 * rest <= cap ? std::max<std::int64_t>(0, 2 * s - n) : n - cap;
        Rec A1, B1;
        ShiftRight(A1, A, static_cast<std::int32_t>(p));
        ShiftRight(B1, B, static_cast<std::int32_t>(p));
        const std::int64_t s1 = std::max(bits(A1), bits(B1)) / 2 + 1;
        Mat K;
        K.setIdentity();
        if (std::min(bits(A1), bits(B1)) > s1) halfGcd(A1, B1, s1, K);
        if (K.identity) {
            if (!exactStep(A, B, s, M)) return;
            continue;
        }
        applyInverse(A, B, K);
        multiplyInto(M, K);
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

bool HalfGcdWorthIt(std::size_t uLimbs, std::size_t vLimbs) {
    return std::min(uLimbs, vLimbs) > 2 * kGcdHalfWords;
}

void HalfGcdReduce(BigInteger& u, BigInteger& v, BigInteger* su, BigInteger* sv) {
    Mat M;
    Rec t1, t2, a, b;
    while (!isZero(u) && !isZero(v) && HalfGcdWorthIt(Magnitude(u), Magnitude(v))) {
        const std::int64_t n = std::max(bits(u), bits(v));
        const std::int64_t s = n / 2 + 1;
        if (std::min(bits(u), bits(v)) <= s) {
            divisionStep(u, v, su, sv);
            continue;
        }
        halfGcd(u, v, s, M);
        if (M.identity) {
            divisionStep(u, v, su, sv);
            continue;
        }
        if (!su) continue;
        // u = m22 u0 - m12 v0 and v = m11 v0 - m21 u0.
        Multiply(t1, M.m22, *su);
        Multiply(t2, M.m12, *sv);
        SubtractSigned(a, t1, t2);
        Multiply(t1, M.m11, *sv);
        Multiply(t2, M.m21, *su);
        SubtractSigned(b, t1, t2);
        std::swap(*su, a.v);
        std::swap(*sv, b.v);
    }
}

} // namespace kv
