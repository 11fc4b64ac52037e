// The GCD of two integer polynomials from their GCDs modulo word-sized primes.
// Euclid over Q lets the coefficients of the remainders grow to hundreds of
// digits within a few dozen steps; modulo a prime they stay one word. Images
// modulo primes that do not divide both top coefficients are combined by the
// Chinese remainder theorem until they stop changing, and the candidate is
// accepted only when it divides both operands exactly, which proves it.
#include <cstdint>
#include <vector>

#include "integer/Integer.h"
#include "integer/MulDiv.h"
#include "integer/NumberTheory.h"
#include "integer/Scratch.h"
#include "rational/PolyInternal.h"

namespace kv::poly {
namespace {

using Residues = std::vector<std::uint64_t>;  // constant term first, top non-zero

std::uint64_t powMod(std::uint64_t b, std::uint64_t e, std::uint64_t p) {
    std::uint64_t r = 1;
    b %= p;
    for (; e; e >>= 1, b = b * b % p)
        if (e & 1) r = r * b % p;
    return r;
}

// Miller-Rabin with the bases 2, 7 and 61 decides every n below 2^32.
bool isPrime32(std::uint64_t n) {
    if (n < 2 || n % 2 == 0) return n == 2;
    std::uint64_t d = n - 1;
    int s = 0;
    while (d % 2 == 0) d /= 2, ++s;
    for (std::uint64_t a : {2u, 7u, 61u}) {
        if (a % n == 0) continue;
        std::uint64_t x = powMod(a, d, n);
        if (x == 1 || x == n - 1) continue;
        bool composite = true;
        for (int i = 1; i < s && composite; ++i) {
            x = x * x % n;
            composite = x != n - 1;
        }
        if (composite) return false;
    }
    return true;
}

std::uint64_t residue(const BigInteger& v, std::uint64_t p) {
    std::uint64_t r = 0;
    for (std::size_t i = Magnitude(v); i-- > 0;) r = ((r << 32) | v.limbs[i]) % p;
    return v.size < 0 && r ? p - r : r;
}

void trim(Residues& a) {
    while (a.size() > 1 && a.back() == 0) a.pop_back();
}

Residues reduce(const BigPoly& a, std::uint64_t p) {
    Residues r(static_cast<std::size_t>(a.degree) + 1);
    for (std::int32_t i = 0; i <= a.degree; ++i) r[i] = residue(a.coeffs[i].num, p);
    trim(r);
    return r;
}

bool isZero(const Residues& a) { return a.size() == 1 && a[0] == 0; }

// a := a mod b (b non-zero).
void remainder(Residues& a, const Residues& b, std::uint64_t p) {
    const std::uint64_t inv = powMod(b.back(), p - 2, p);
    const std::size_t db = b.size() - 1;
    while (!isZero(a) && a.size() - 1 >= db) {
        const std::size_t shift = a.size() - 1 - db;
        const std::uint64_t q = a.back() * inv % p;
        for (std::size_t j = 0; j <= db; ++j) a[j + shift] = (a[j + shift] + p - q * b[j] % p) % p;
        if (a.size() == 1) {
            a[0] = 0;
            break;
        }
        a.pop_back();
        trim(a);
    }
}

// Monic GCD modulo p.
Residues gcdModP(Residues a, Residues b, std::uint64_t p) {
    while (!isZero(b)) {
        remainder(a, b, p);
        std::swap(a, b);
    }
    const std::uint64_t inv = powMod(a.back(), p - 2, p);
    for (auto& c : a) c = c * inv % p;
    return a;
}

// Whether c (non-zero top coefficient) divides a exactly over the integers.
bool dividesExactly(const BigPoly& c, const BigPoly& a) {
    std::vector<Integer> r;
    for (std::int32_t i = 0; i <= a.degree; ++i) r.emplace_back(a.coeffs[i].num);
    const std::int32_t dc = c.degree;
    const BigInteger& lead = c.coeffs[dc].num;
    static ScratchInteger q, rem, t;
    for (std::int32_t k = a.degree - dc; k >= 0; --k) {
        DivRem(q, rem, r[k + dc].record(), lead);
        if (rem->size != 0) return false;
        if (q->size == 0) continue;
        for (std::int32_t j = 0; j <= dc; ++j) {
            Multiply(t, q, c.coeffs[j].num);
            SubtractSigned(r[k + j].record(), r[k + j].record(), t);
        }
    }
    for (std::int32_t i = 0; i < dc; ++i)
        if (!r[i].isZero()) return false;
    return true;
}

} // namespace

void GcdIntegral(BigPoly& G, const BigPoly& A, const BigPoly& B) {
    if (A.degree == 0 || B.degree == 0) {
        Owned<BigPoly> heldOne(fresh(0));
        BigPoly& one = heldOne;
        FractionSetInt32(one.coeffs[0], 1);
        assign(G, one);
        return;
    }
    const BigInteger& la = A.coeffs[A.degree].num;
    const BigInteger& lb = B.coeffs[B.degree].num;
    Integer g;
    GreatestCommonDivisor(g.record(), la, lb);
    std::vector<Integer> H;  // balanced images of (g / lc G) * G modulo M
    Integer M, half, t;
    std::size_t degree = SIZE_MAX;
    Owned<BigPoly> candidate;
    for (std::uint64_t p = 2147483647; p > 3; p -= 2) {
        if (!isPrime32(p) || residue(la, p) == 0 || residue(lb, p) == 0) continue;
        Residues image = gcdModP(reduce(A, p), reduce(B, p), p);
        const std::size_t d = image.size() - 1;
        if (d == 0) {
            Owned<BigPoly> heldOne(fresh(0));
            BigPoly& one = heldOne;
            FractionSetInt32(one.coeffs[0], 1);
            assign(G, one);
            return;
        }
        if (d > degree) continue;  // p divides a resultant: an unlucky prime
        const std::uint64_t gp = residue(g.record(), p);
        for (auto& c : image) c = c * gp % p;
        bool changed = false;
        if (d < degree) {  // every earlier prime was unlucky
            degree = d;
            H.assign(d + 1, Integer());
            M = Integer(1);
        }
        // H := the value congruent to H modulo M and to the image modulo p.
        const std::uint64_t minv = powMod(residue(M.record(), p), p - 2, p);
        for (std::size_t i = 0; i <= d; ++i) {
            const std::uint64_t h = residue(H[i].record(), p);
            const std::uint64_t k = (image[i] + p - h) % p * minv % p;
            if (k == 0) continue;
            changed = true;
            SetFromUInt64(t.record(), k);
            H[i] += M * t;
        }
        SetFromUInt64(t.record(), p);
        M *= t;
        half = M.shiftRight(1);
        for (Integer& h : H)
            if (h > half) h -= M;
        if (changed) continue;
        const Integer one(1);
        std::vector<BigFraction> coeffs;  // views of H, copied by PolySetCoeffs
        for (Integer& h : H) coeffs.push_back(BigFraction{h.record(), one.record()});
        PolySetCoeffs(candidate, coeffs);
        primitivePart(candidate, candidate);
        if (dividesExactly(candidate, A) && dividesExactly(candidate, B)) {
            assign(G, candidate);
            return;
        }
    }
    PolySetZero(G);  // not reached: there are far more primes than needed
}

} // namespace kv::poly
