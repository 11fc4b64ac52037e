#include "integer/NumberTheory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "integer/HalfGcd.h"
#include "integer/MulDiv.h"
#include "integer/Random.h"
#include "integer/Scratch.h"
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

namespace kv {
namespace {

bool isZero(const BigInteger& x) { return x.size == 0; }
bool isOne(const BigInteger& x) { return x.size == 1 && x.limbs[0] == 1; }

bool isMinusOne(const BigInteger& x) { return x.size == -1 && x.limbs[0] == 1; }

std::int64_t bitLength(const BigInteger& x) {
    const std::int64_t n = std::abs(x.size);
    return n == 0 ? 0 : 32 * (n - 1) + static_cast<std::int64_t>(std::bit_width(x.limbs[n - 1]));
}

// The magnitude of x as a record that shares x's limbs.
BigInteger magnitude(const BigInteger& x) { return BigInteger{x.capacity, std::abs(x.size), x.limbs}; }

void setOne(BigInteger& x) { SetFromInt32(x, 1); }

void addSmall(BigInteger& dest, const BigInteger& x, std::int32_t v) {
    static ScratchInteger s;
    SetFromInt32(s, v);
    AddSigned(dest, x, s);
}

// dest := a * b reduced to the remainder of division by n (sign of the product).
void mulRem(BigInteger& dest, const BigInteger& a, const BigInteger& b, const BigInteger& n) {
    static ScratchInteger prod, quot;
    Multiply(prod, a, b);
    DivRem(quot, dest, prod, n);
}

// One step of Euclid: (u, v) := (v, u - t*v) with t the truncated quotient.
void euclidStep(ScratchInteger& u, ScratchInteger& v, BigInteger& t) {
    static ScratchInteger r;
    DivRem(t, r, u, v);
    std::swap(u.v, v.v);
    std::swap(v.v, r.v);
}

// The cofactors that follow Euclid's step: (c, prev) := (prev - t*c, c).
void cofactorStep(ScratchInteger& c, ScratchInteger& prev, const BigInteger& t) {
    static ScratchInteger tmp;
    Multiply(tmp, t, c);
    SubtractSigned(prev, prev, tmp);
    std::swap(c.v, prev.v);
}

// Lehmer's GCD: Euclid's quotients are found on the leading 62 bits of the
// pair, as long as both ends of the leading-bit interval agree on them, and
// the pair is then advanced by the product of those steps in two passes over
// the limbs instead of one long division per quotient.
using Cofactor = std::int64_t;

// Bits s to s + 61 of x.
std::uint64_t leadingBits(const BigInteger& x, std::int64_t s) {
    const auto n = static_cast<std::size_t>(x.size);
    const auto w = static_cast<std::size_t>(s / 32);
    unsigned __int128 acc = 0;
    for (std::size_t k = 3; k-- > 0;) acc = (acc << 32) | (w + k < n ? x.limbs[w + k] : 0);
    return static_cast<std::uint64_t>(acc >> (s % 32)) & ((std::uint64_t{1} << 62) - 1);
}

// r := a*u + b*v for magnitudes u >= v, known to be non-negative.
void linearCombination(BigInteger& r, const BigInteger& u, const BigInteger& v, Cofactor a, Cofactor b) {
    const auto n = static_cast<std::size_t>(u.size);
    const auto m = static_cast<std::size_t>(v.size);
    r.size = u.size;
    Reserve(r);
    __int128 carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        carry += static_cast<__int128>(a) * u.limbs[i] + (i < m ? static_cast<__int128>(b) * v.limbs[i] : 0);
        r.limbs[i] = static_cast<Limb>(carry);
        carry >>= 32;
    }
    Normalize(r);
}

// The product of a batch of Euclid's steps on magnitudes p >= q > 0: the
// pair becomes (a*p + b*q, c*p + d*q); steps = 0 when no quotient was certain.
struct EuclidBatch {
    Cofactor a = 1, b = 0, c = 0, d = 1;
    std::uint64_t steps = 0;
};

EuclidBatch lehmerBatch(const BigInteger& p, const BigInteger& q) {
    const std::int64_t s = std::max<std::int64_t>(0, bitLength(p) - 62);
    // x and y are the leading parts of a*p + b*q and c*p + d*q; a quotient is
    // taken only when both ends of the interval they allow agree on it, which
    // makes it the quotient of the full numbers. The cofactors then stay below
    // 2^62; the other guards only end a batch early.
    __int128 x = leadingBits(p, s), y = leadingBits(q, s);
    EuclidBatch m;
    for (;;) {
        const __int128 yc = y + m.c, yd = y + m.d, xa = x + m.a, xb = x + m.b;
        if (yc <= 0 || yd <= 0 || xa < 0 || xb < 0) break;
        // The hardware's 64-bit divide rather than the 128-bit library
        // routine; a batch ends before anything could outgrow it.
        if ((xa | xb) >> 63) break;
        using U = std::uint64_t;
        const __int128 quotient = static_cast<U>(xa) / static_cast<U>(yc);
        if (quotient == 0 || quotient != static_cast<__int128>(static_cast<U>(xb) / static_cast<U>(yd))) break;
        const __int128 nextY = x - quotient * y;
        if (nextY < 0) break;
        const auto t = static_cast<Cofactor>(quotient);
        m = {m.c, m.d, m.a - t * m.c, m.b - t * m.d, m.steps + 1};
        x = y;
        y = nextY;
    }
    return m;
}

void applyToPair(ScratchInteger& p, ScratchInteger& q, const EuclidBatch& m) {
    static ScratchInteger t1, t2;
    linearCombination(t1, p, q, m.a, m.b);
    linearCombination(t2, p, q, m.c, m.d);
    std::swap(p.v, t1.v);
    std::swap(q.v, t2.v);
}

// The same batch on signed cofactors (c, prev), which follow the pair as
// (prev, c) follow (p, q).
void applyToCofactors(ScratchInteger& c, ScratchInteger& prev, const EuclidBatch& m) {
    static ScratchInteger k, t1, t2, nextPrev;
    SetFromInt64(k, m.a);
    Multiply(t1, k, prev);
    SetFromInt64(k, m.b);
    Multiply(t2, k, c);
    AddSigned(nextPrev, t1, t2);
    SetFromInt64(k, m.c);
    Multiply(t1, k, prev);
    SetFromInt64(k, m.d);
    Multiply(t2, k, c);
    AddSigned(c, t1, t2);
    std::swap(prev.v, nextPrev.v);
}

// Euclid on magnitudes u, v (any order) until v = 0, with the cofactors of
// |a| in (X, X1) and of |b| in (Y, Y1) when they are given: u = |a|*X1 + |b|*Y1
// and v = |a|*X + |b|*Y throughout (Y may be absent when X is given). Returns
// the number of steps.
std::uint64_t euclid(ScratchInteger& u, ScratchInteger& v, ScratchInteger* X = nullptr, ScratchInteger* X1 = nullptr,
                     ScratchInteger* Y = nullptr, ScratchInteger* Y1 = nullptr) {
    static ScratchInteger t;
    std::uint64_t steps = 0;
    while (!isZero(v)) {
        if (v.v.size > 2 && CompareMagnitude(u, v) >= 0) {
            const EuclidBatch m = lehmerBatch(u, v);
            if (m.steps) {
                applyToPair(u, v, m);
                if (X) applyToCofactors(*X, *X1, m);
                if (Y) applyToCofactors(*Y, *Y1, m);
                steps += m.steps;
                continue;
            }
        }
        euclidStep(u, v, t);
        if (X) cofactorStep(*X, *X1, t);
        if (Y) cofactorStep(*Y, *Y1, t);
        ++steps;
    }
    return steps;
}

// A value at or above P^(1/n), within a relative 2^-30 of it, for P >= 2^n.
void rootStartAbove(BigInteger& q, const BigInteger& P, std::int32_t n) {
    // log2 P = B + log2(top) with top the leading 64 bits; B/n is split into
    // its whole part so the double arithmetic only sees small numbers.
    const std::int32_t limbsP = P.size;
    std::uint64_t top = P.limbs[limbsP - 1];
    std::int64_t below = limbsP - 1;
    if (limbsP >= 2) {
        top = (top << 32) | P.limbs[limbsP - 2];
        --below;
    }
    const std::int64_t B = 32 * below;
    const double f = (static_cast<double>(B % n) + std::log2(static_cast<double>(top))) / n + 0x1p-30;
    const double fWhole = std::floor(f);
    const auto mant = static_cast<std::uint64_t>(std::ldexp(std::exp2(f - fWhole), 52));
    SetFromUInt64(q, mant);
    const std::int64_t e = B / n + static_cast<std::int64_t>(fWhole) - 52;
    if (e >= 0) ShiftLeft(q, q, static_cast<std::int32_t>(e));
    else ShiftRight(q, q, static_cast<std::int32_t>(-e));
    addSmall(q, q, 1);
}

} // namespace

// From here on both GCDs work on 64-bit words (and the extended one
// normalizes its cofactor); below, the record loops are as fast.
constexpr std::size_t kWordGcdLimbs = 3;

namespace {

// Magnitudes of at most two limbs, as one machine word.
bool fitsWord(const BigInteger& x) { return std::abs(x.size) <= 2; }
std::uint64_t wordOf(const BigInteger& x) {
    const std::int32_t n = std::abs(x.size);
    return n == 0 ? 0 : n == 1 ? x.limbs[0] : (std::uint64_t{x.limbs[1]} << 32) | x.limbs[0];
}
void setWide(BigInteger& r, __int128 v) {
    const bool negative = v < 0;
    SetFromUInt64(r, static_cast<std::uint64_t>(negative ? -v : v));
    if (negative) r.size = -r.size;
}

} // namespace

void GreatestCommonDivisor(BigInteger& dest, const BigInteger& a, const BigInteger& b) {
    static ScratchInteger p, q;
    if (fitsWord(a) && fitsWord(b)) {
        std::uint64_t u = wordOf(a), v = wordOf(b);
        while (v) u = std::exchange(v, u % v);
        SetFromUInt64(dest, u);
        return;
    }
    CopyIntegerReserve(p, magnitude(a));
    CopyIntegerReserve(q, magnitude(b));
    if (std::min(Magnitude(p), Magnitude(q)) >= kWordGcdLimbs) {
        HalfGcdReduce(p, q, nullptr, nullptr);
        LehmerGcd(dest, nullptr, p, q, nullptr, nullptr);
        return;
    }
    euclid(p, q);
    CopyInteger(dest, p);
}

namespace {

// Euclid's cofactors for magnitudes p >= q > 0 by the half-GCD, whose steps
// are not Euclid's: it yields some s with s*p = g (mod q), and Euclid's x is
// the one residue of s modulo q' = q/g with |x| < q'/2, except x = 1 for
// q' = 2 and x = 0 for q' = 1 (q divides p). Euclid's last quotient is at
// least 2, which bounds his x so, and his x alternates in sign: positive
// after an even number of steps. Returns that number's parity.
int fastCofactors(BigInteger& x, BigInteger& y, BigInteger& g, const BigInteger& p, const BigInteger& q) {
    static ScratchInteger u, v, su, sv, qg, t, r;
    CopyIntegerReserve(u, p);
    CopyIntegerReserve(v, q);
    SetFromInt32(su, 1);
    SetFromInt32(sv, 0);
    HalfGcdReduce(u, v, &su.v, &sv.v);
    LehmerGcd(g, &su.v, u, v, &su.v, &sv.v);
    DivRem(qg, r, q, g);
    if (qg.v.size == 1 && qg.v.limbs[0] <= 2) {
        SetFromInt32(x, qg.v.limbs[0] == 1 ? 0 : 1);
    } else {
        DivRem(t, r, su, qg);  // |r| < q', sign of su
        // Into (-q'/2, q'/2).
        ShiftLeft(t, r, 1);
        if (CompareMagnitude(t, qg) > 0) {
            if (r.v.size > 0) SubtractSigned(r, r, qg);
            else AddSigned(r, r, qg);
        }
        CopyInteger(x, r);
    }
    // y = (g - p x) / q, exactly.
    Multiply(t, p, x);
    SubtractSigned(t, g, t);
    DivRem(y, r, t, q);
    return x.size > 0 ? 0 : 1;
}

} // namespace

// Truncated division keeps the remainder's sign with the dividend, so the
// signed sequence a, b, r2, r3, ... is Euclid's on magnitudes with the signs
// of a and b alternating; the steps run on magnitudes and the signs follow
// from the parity of their count (zero counts as positive).
void ExtendedGCD(BigInteger& x, BigInteger& y, BigInteger& g, const BigInteger& a, const BigInteger& b) {
    static ScratchInteger u, v, X, X1, Y, Y1;
    const int signA = a.size < 0 ? -1 : 1, signB = b.size < 0 ? -1 : 1;
    CopyIntegerReserve(u, magnitude(a));
    CopyIntegerReserve(v, magnitude(b));
    std::uint64_t steps;
    if (fitsWord(u) && fitsWord(v)) {
        // Euclid's own steps in machine words; the cofactors stay below 2^64.
        std::uint64_t U = wordOf(u), V = wordOf(v);
        __int128 A = 0, A1 = 1, B = 1, B1 = 0;
        for (steps = 0; V; ++steps) {
            const std::uint64_t t = U / V;
            U = std::exchange(V, U - t * V);
            A1 = std::exchange(A, A1 - static_cast<__int128>(t) * A);
            B1 = std::exchange(B, B1 - static_cast<__int128>(t) * B);
        }
        SetFromUInt64(u, U);
        setWide(X1, A1);
        setWide(Y1, B1);
    } else if (std::min(Magnitude(u), Magnitude(v)) >= kWordGcdLimbs) {
        // A smaller |a| costs Euclid one step that swaps the pair.
        const bool swapped = CompareMagnitude(u, v) < 0;
        if (swapped) std::swap(u.v, v.v);
        steps = fastCofactors(swapped ? Y1 : X1, swapped ? X1 : Y1, X, u, v) + swapped;
        std::swap(u.v, X.v);
    } else {
        SetFromInt32(X, 0);
        setOne(X1);
        setOne(Y);
        SetFromInt32(Y1, 0);
        steps = euclid(u, v, &X, &X1, &Y, &Y1);
    }
    const int signG = steps % 2 == 0 ? signA : signB;
    if (signG * signA < 0) X1.v.size = -X1.v.size;
    if (signG * signB < 0) Y1.v.size = -Y1.v.size;
    if (signG < 0) u.v.size = -u.v.size;
    CopyInteger(x, X1);
    CopyInteger(y, Y1);
    CopyInteger(g, u);
}

// The balanced inverse is unique, so it comes from the extended GCD of the
// least non-negative residue and |n|.
bool InverseModulo(BigInteger& dest, const BigInteger& x, const BigInteger& n) {
    static ScratchInteger u, N, t, X, Y, g;
    if (isOne(x)) {
        setOne(dest);
        return true;
    }
    if (isZero(n)) {
        CopyInteger(dest, x);
        return false;
    }
    CopyIntegerReserve(N, magnitude(n));
    DivRem(t, u, x, N);
    if (u.v.size < 0) AddSigned(u, u, N);
    ExtendedGCD(X, Y, g, u, N);  // u*X + N*Y = g
    if (std::abs(g.v.size) != 1 || g.v.limbs[0] != 1) return false;
    if (g.v.size < 0) X.v.size = -X.v.size;
    Modulo(dest, X, N);
    return true;
}

void PowerModulo(BigInteger& dest, const BigInteger& b, const BigInteger& m, std::int32_t k, const BigInteger& n) {
    static ScratchInteger p, e, quot;
    if (m.size < 0) return;
    if (n.size <= 0 || (isZero(b) && isZero(m)) || isOne(n)) {
        SetFromInt32(dest, 0);
        return;
    }
    if (isZero(m) || isOne(b)) {
        setOne(dest);
        return;
    }
    if (isZero(b)) {
        SetFromInt32(dest, 0);
        return;
    }
    DivRem(quot, p, b, n);
    if (k >= 0) {
        // Once p is 0 or 1 further squarings change nothing.
        for (std::int32_t i = 0; i < k && !isZero(p) && !isOne(p); ++i) mulRem(p, p, p, n);
        CopyIntegerReserve(e, m);
    } else {
        const std::int64_t shift = -static_cast<std::int64_t>(k);
        if (shift >= bitLength(m)) {
            setOne(dest);
            return;
        }
        ShiftRight(e, m, static_cast<std::int32_t>(shift));
    }
    if (isZero(p)) {
        SetFromInt32(dest, 0);
        return;
    }
    // |p|^e mod n by Montgomery products; only an odd e keeps the sign of a
    // negative p, as the truncated remainders of the square-and-multiply
    // loop do (every later factor is a square).
    static ScratchArray<Limb> out;
    const std::size_t nn = Magnitude(n);
    Limb* r = out.get(nn);
    const std::size_t rn = limbs::powmod(r, p.v.limbs, Magnitude(p), e.v.limbs, Magnitude(e), n.limbs, nn);
    AssignLimbs(dest, r, rn, p.v.size < 0 && (e.v.limbs[0] & 1));
}

bool MillerRabinTrial(const BigInteger& x) {
    static ScratchInteger s, w, d, y, sq, xm1;
    addSmall(s, x, -1);
    RandomBelow(w, s);
    addSmall(w, w, 1);
    CopyIntegerReserve(d, s);
    std::int64_t i = 0;
    while (IsEven(d)) {
        ShiftRight(d, d, 1);
        ++i;
    }
    PowerModulo(y, w, d, 0, x);
    if (isOne(y)) return false;
    CopyIntegerReserve(xm1, s);
    for (std::int64_t j = 0;; ++j) {
        if (j >= i) return true;
        if (CompareSigned(y, xm1) == 0 || isMinusOne(y)) return false;
        Multiply(sq, y, y);
        Modulo(y, sq, x);
    }
}

bool IsProbablePrime(const BigInteger& x, std::int32_t numTrials) {
    if (x.size <= 0 || isOne(x)) return false;
    for (std::int32_t t = 0; t < numTrials; ++t)
        if (MillerRabinTrial(x)) return false;
    return true;
}

bool IsSquare(BigInteger& z, const BigInteger& x) {
    static ScratchInteger root, sq;
    if (x.size <= 0) {
        SetFromInt32(z, 0);
        return true;
    }
    // Squares are 1 mod 8, 4 mod 32, 16 mod 128, or have the low bits of 64*k^2.
    const Limb low = x.limbs[0];
    if ((low & 7) != 1 && (low & 31) != 4 && (low & 127) != 16 && (low & 191) != 0) {
        SetFromInt32(z, 0);
        return false;
    }
    IntegerSqrt(root, x);
    Multiply(sq, root, root);
    if (CompareSigned(sq, x) != 0) {
        SetFromInt32(z, 0);
        return false;
    }
    CopyInteger(z, root);
    return true;
}

bool IsEven(const BigInteger& x) { return x.size == 0 || (x.limbs[0] & 1) == 0; }

void IntegerSqrt(BigInteger& dest, const BigInteger& x) {
    if (x.size < 0) return;
    if (x.size == 0) {
        SetFromInt32(dest, 0);
        return;
    }
    static ScratchArray<Limb> root;
    const std::size_t n = Magnitude(x);
    Limb* s = root.get((n + 1) / 2 + 1);
    AssignLimbs(dest, s, limbs::sqrt(s, x.limbs, n), false);
}

void IntegerNthRoot(BigInteger& dest, const BigInteger& x, std::int32_t n) {
    static ScratchInteger P, q, r, pw, quot, nn, nm1;
    if (n <= 0 || (n % 2 == 0 && x.size < 0)) {
        SetFromInt32(dest, 0);
        return;
    }
    CopyIntegerReserve(P, magnitude(x));
    if (n == 1 || isZero(P) || isOne(P)) {
        CopyInteger(dest, x);
        return;
    }
    if (bitLength(P) <= n) {  // P < 2^n: the root is 1
        SetFromInt32(dest, x.size < 0 ? -1 : 1);
        return;
    }
    // Newton's step r = ((n-1)q + P / q^(n-1)) / n, truncated, decreases from
    // any start at or above the root until it reaches it; a start from the
    // double-precision logarithm makes the convergence quadratic at once.
    rootStartAbove(q, P, n);
    SetFromInt32(nn, n);
    SetFromInt32(nm1, n - 1);
    for (;;) {
        Power(pw, q, n - 1);
        Divide(quot, P, pw);
        Multiply(r, q, nm1);
        AddSigned(r, r, quot);
        Divide(r, r, nn);
        if (CompareSigned(r, q) >= 0) break;
        std::swap(q.v, r.v);
    }
    if (x.size < 0) q.v.size = -q.v.size;
    CopyInteger(dest, q);
}

void Factorial(BigInteger& dest, const BigInteger& x) {
    if (x.size < 0) return;
    // x! has log2(x!) = lgamma(x + 1) / ln 2 bits: refuse a result the record
    // cannot hold before spending any time on it.
    if (x.size > 1) throw SizeError();
    const std::uint32_t n = x.size ? x.limbs[0] : 0;
    if (n <= 20) {  // 20! < 2^64
        std::uint64_t f = 1;
        for (std::uint32_t k = 2; k <= n; ++k) f *= k;
        SetFromUInt64(dest, f);
        return;
    }
    CheckedLimbCount(static_cast<std::size_t>(std::lgamma(n + 1.0) / std::log(2.0) / 32) + 2);
    static ScratchArray<Limb> out;
    Limb* r = out.get(limbs::factorialSizeBound(n));
    AssignLimbs(dest, r, limbs::factorial(r, n), false);
}

std::int64_t FloorLog2(const BigInteger& x) { return bitLength(x) - 1; }

} // namespace kv
