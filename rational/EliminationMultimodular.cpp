#include "rational/EliminationMultimodular.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "integer/MulDiv.h"

namespace kv {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// Primes between 2^61 and 2^62: a product of residues then fits 124 bits, and
// Montgomery's sum t + m·p stays below 2^127.
constexpr int kPrimeBits = 61;

u64 mulMod(u64 a, u64 b, u64 p) { return static_cast<u64>(static_cast<u128>(a) * b % p); }

u64 powMod(u64 b, u64 e, u64 p) {
    u64 r = 1;
    for (; e; e >>= 1, b = mulMod(b, b, p))
        if (e & 1) r = mulMod(r, b, p);
    return r;
}

// Deterministic for every 64-bit n with these bases.
bool isPrime64(u64 n) {
    if (n < 2) return false;
    for (u64 q : {2ull, 3ull, 5ull, 7ull, 11ull, 13ull, 17ull, 19ull, 23ull, 29ull, 31ull, 37ull})
        if (n % q == 0) return n == q;
    u64 d = n - 1;
    int s = 0;
    while (!(d & 1)) d >>= 1, ++s;
    for (u64 a : {2ull, 325ull, 9375ull, 28178ull, 450775ull, 9780504ull, 1795265022ull}) {
        u64 x = powMod(a % n, d, n);
        if (x == 0 || x == 1 || x == n - 1) continue;
        bool composite = true;
        for (int i = 1; i < s && composite; ++i) {
            x = mulMod(x, x, n);
            if (x == n - 1) composite = false;
        }
        if (composite) return false;
    }
    return true;
}

// The i-th prime below 2^62, counting down; found once and kept.
u64 primeAt(std::size_t i) {
    static std::vector<u64> primes;
    u64 next = primes.empty() ? (u64{1} << 62) - 1 : primes.back() - 2;
    while (primes.size() <= i) {
        while (!isPrime64(next)) next -= 2;
        primes.push_back(next);
        next -= 2;
    }
    return primes[i];
}

// Arithmetic modulo an odd p < 2^62 in Montgomery form (x·2^64 mod p).
struct Mont {
    u64 p, pinv, r2, one;
    u64 shoup;  // ⌊2^125 / p⌋, for Factor
    explicit Mont(u64 prime) : p(prime), shoup(static_cast<u64>((static_cast<u128>(1) << 125) / prime)) {
        u64 x = p;  // p·p ≡ 1 (mod 8); each step doubles the correct bits
        for (int i = 0; i < 5; ++i) x *= 2 - p * x;
        pinv = 0 - x;
        one = static_cast<u64>((static_cast<u128>(1) << 64) % p);
        r2 = mulMod(one, one, p);
    }
    u64 mul(u64 a, u64 b) const {
        const u128 t = static_cast<u128>(a) * b;
        const u64 m = static_cast<u64>(t) * pinv;
        const u64 u = static_cast<u64>((t + static_cast<u128>(m) * p) >> 64);
        return u >= p ? u - p : u;
    }
    u64 sub(u64 a, u64 b) const { return a >= b ? a - b : a + p - b; }
    u64 neg(u64 a) const { return a ? p - a : 0; }
    u64 to(u64 a) const { return mul(a % p, r2); }
    u64 from(u64 a) const { return mul(a, 1); }
    u64 inv(u64 a) const {  // a ≠ 0, Montgomery form in and out
        u64 r = one, e = p - 2;
        for (; e; e >>= 1, a = mul(a, a))
            if (e & 1) r = mul(r, a);
        return r;
    }
};

// x mod p (standard form).
u64 residue(const BigInteger& x, u64 p) {
    const std::int32_t n = x.size < 0 ? -x.size : x.size;
    u64 r;
    if (n <= 2) {
        r = (n ? x.limbs[0] : 0) | (n == 2 ? static_cast<u64>(x.limbs[1]) << 32 : 0);
        if (r >= p) r %= p;
    } else {
        r = 0;
        for (std::int32_t i = n - 1; i >= 0; --i) r = static_cast<u64>(((static_cast<u128>(r) << 32) | x.limbs[i]) % p);
    }
    return x.size < 0 && r ? p - r : r;
}

// Multiplication by a fixed factor f modulo p with its precomputed quotient
// q = ⌊f·2^64 / p⌋ (Shoup): one high product and two low ones, no division.
struct Factor {
    u64 f, q, p;
    // c = ⌊2^125 / p⌋ gives q within 2 without a division.
    Factor(u64 factor, u64 prime, u64 c) : f(factor), p(prime) {
        q = static_cast<u64>((static_cast<u128>(factor) * c) >> 61);
        u128 rem = (static_cast<u128>(factor) << 64) - static_cast<u128>(q) * prime;
        while (rem >= prime) rem -= prime, ++q;
    }
    u64 times(u64 x) const {
        const u64 hi = static_cast<u64>((static_cast<u128>(q) * x) >> 64);
        const u64 r = f * x - hi * p;  // in [0, 2p)
        return r >= p ? r - p : r;
    }
};
inline u64 subMod(u64 a, u64 b, u64 p) { return a >= b ? a - b : a + p - b; }

// log2 of the Hadamard bound Π ‖row‖; -inf when a row is zero.
double log2Hadamard(const BigInteger* a, std::int32_t n) {
    double total = 0;
    std::vector<std::pair<double, int>> parts(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        int emax = -1;
        for (std::int32_t j = 0; j < n; ++j) {
            const BigInteger& x = a[static_cast<std::size_t>(i) * n + j];
            const std::int32_t len = x.size < 0 ? -x.size : x.size;
            if (len == 0) {
                parts[j] = {0.0, 0};
                continue;
            }
            double top = x.limbs[len - 1];
            if (len > 1) top += x.limbs[len - 2] / 4294967296.0;
            if (len > 2) top += 1.0 / 4294967296.0;  // round the dropped limbs up
            int e;
            const double m = std::frexp(top, &e);
            e += 32 * (len - 1);
            parts[j] = {m, e};
            emax = std::max(emax, e);
        }
        if (emax < 0) return -INFINITY;
        double s = 0;
        for (std::int32_t j = 0; j < n; ++j)
            if (parts[j].first != 0) s += std::ldexp(parts[j].first, parts[j].second - emax) * std::ldexp(parts[j].first, parts[j].second - emax);
        total += emax + 0.5 * std::log2(s);
    }
    return total;
}

// Primes whose product exceeds twice the bound, with room for rounding.
std::size_t primesFor(double log2Bound) {
    const double bits = log2Bound * (1 + 1e-9) + 3;
    return static_cast<std::size_t>(bits / kPrimeBits) + 1;
}

// Mixed-radix reconstruction (Garner) for a fixed set of primes.
class Crt {
public:
    explicit Crt(const std::vector<u64>& primes) : primes_(primes) {
        const std::size_t k = primes.size();
        for (u64 p : primes) mont_.emplace_back(p);
        inverse_.assign(k * k, 0);
        for (std::size_t i = 0; i < k; ++i)
            for (std::size_t j = 0; j < i; ++j)
                inverse_[j * k + i] = mont_[i].inv(mont_[i].to(primes[j]));
        modulus_ = {1};
        for (u64 p : primes) mulAdd(modulus_, p, 0);
        half_ = modulus_;
        for (std::size_t i = half_.size(); i-- > 0;) {
            const u64 below = i + 1 < half_.size() ? modulus_[i + 1] & 1 : 0;
            half_[i] = static_cast<std::uint32_t>((half_[i] >> 1) | (below << 31));
        }
        trim(half_);
    }

    // r[i] is the value modulo primes[i] (standard form); writes the balanced
    // value into dest.
    void combine(BigInteger& dest, const u64* r) {
        const std::size_t k = primes_.size();
        digits_.resize(k);
        for (std::size_t i = 0; i < k; ++i) {
            const Mont& m = mont_[i];
            u64 t = r[i];
            for (std::size_t j = 0; j < i; ++j) {
                u64 v = digits_[j];
                if (v >= m.p) v -= m.p;
                t = m.mul(m.sub(t, v), inverse_[j * k + i]);
            }
            digits_[i] = t;
        }
        acc_.assign(1, 0);
        for (std::size_t i = k; i-- > 0;) {
            if (i + 1 < k) mulAdd(acc_, primes_[i], digits_[i]);
            else setWord(acc_, digits_[i]);
        }
        trim(acc_);
        bool negative = false;
        if (compare(acc_, half_) > 0) {
            subtractFrom(modulus_, acc_);
            negative = true;
        }
        trim(acc_);
        const std::int32_t len = static_cast<std::int32_t>(acc_.size());
        dest.size = len;
        Reserve(dest);
        std::memcpy(dest.limbs, acc_.data(), acc_.size() * sizeof(Limb));
        dest.size = negative ? -len : len;
        Normalize(dest);
    }

private:
    using Limbs = std::vector<std::uint32_t>;
    static void trim(Limbs& a) {
        while (a.size() > 1 && a.back() == 0) a.pop_back();
    }
    static void setWord(Limbs& a, u64 w) {
        a.assign({static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(w >> 32)});
    }
    static void mulAdd(Limbs& a, u64 m, u64 add) {  // a := a·m + add
        u128 carry = add;
        for (auto& l : a) {
            const u128 t = static_cast<u128>(l) * m + carry;
            l = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        while (carry) {
            a.push_back(static_cast<std::uint32_t>(carry));
            carry >>= 32;
        }
    }
    static int compare(const Limbs& a, const Limbs& b) {  // both trimmed
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        for (std::size_t i = a.size(); i-- > 0;)
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        return 0;
    }
    static void subtractFrom(const Limbs& m, Limbs& a) {  // a := m - a, a < m
        a.resize(m.size(), 0);
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < m.size(); ++i) {
            std::int64_t d = static_cast<std::int64_t>(m[i]) - a[i] - borrow;
            borrow = d < 0;
            a[i] = static_cast<std::uint32_t>(d + (borrow << 32));
        }
    }

    std::vector<u64> primes_;
    std::vector<Mont> mont_;
    std::vector<u64> inverse_;  // inverse_[j·k + i] = p_j⁻¹ mod p_i, Montgomery form
    Limbs modulus_, half_, acc_;
    std::vector<u64> digits_;
};

// The matrix modulo p (standard form), row-major with the given stride.
void reduce(std::vector<u64>& out, const BigInteger* a, std::int32_t n, std::int32_t stride, u64 p) {
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            out[static_cast<std::size_t>(i) * stride + j] = residue(a[static_cast<std::size_t>(i) * n + j], p);
}

u64 inverseMod(u64 a, const Mont& m) { return m.from(m.inv(m.to(a))); }

// det modulo p; w (standard form) is destroyed.
u64 determinantModP(std::vector<u64>& w, std::int32_t n, const Mont& m) {
    const u64 p = m.p;
    u64 d = 1;
    for (std::int32_t k = 0; k < n; ++k) {
        u64* rk = &w[static_cast<std::size_t>(k) * n];
        std::int32_t piv = k;
        while (piv < n && w[static_cast<std::size_t>(piv) * n + k] == 0) ++piv;
        if (piv == n) return 0;
        if (piv != k) {
            std::swap_ranges(rk + k, rk + n, &w[static_cast<std::size_t>(piv) * n + k]);
            d = d ? p - d : 0;
        }
        d = mulMod(d, rk[k], p);
        const Factor inv(inverseMod(rk[k], m), p, m.shoup);
        for (std::int32_t j = k + 1; j < n; ++j) rk[j] = inv.times(rk[j]);
        for (std::int32_t i = k + 1; i < n; ++i) {
            u64* ri = &w[static_cast<std::size_t>(i) * n];
            if (!ri[k]) continue;
            const Factor f(ri[k], p, m.shoup);
            for (std::int32_t j = k + 1; j < n; ++j) ri[j] = subMod(ri[j], f.times(rk[j]), p);
        }
    }
    return d;
}

// Gauss-Jordan on [A | I] (w is n×2n). On success the right half becomes
// det·A⁻¹ (standard form) and det mod p is returned through d.
// Each row exchange also exchanges the same two columns of the right half, so
// that before step k its columns above k are still the identity's and the
// updates can stop at column k; the column exchanges are undone at the end.
bool adjugateModP(std::vector<u64>& w, std::vector<std::int32_t>& swaps, std::int32_t n, const Mont& m, u64& d) {
    const u64 p = m.p;
    const std::size_t w2 = 2 * static_cast<std::size_t>(n);
    for (std::int32_t i = 0; i < n; ++i) w[i * w2 + n + i] = 1;
    u64 det = 1;
    swaps.assign(static_cast<std::size_t>(n), 0);
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t piv = k;
        while (piv < n && w[piv * w2 + k] == 0) ++piv;
        if (piv == n) return false;
        u64* rk = &w[k * w2];
        swaps[k] = piv;
        if (piv != k) {
            u64* rp = &w[piv * w2];
            std::swap_ranges(rk, rk + w2, rp);
            for (std::int32_t i = 0; i < n; ++i) std::swap(w[i * w2 + n + k], w[i * w2 + n + piv]);
            det = det ? p - det : 0;
        }
        det = mulMod(det, rk[k], p);
        const Factor inv(inverseMod(rk[k], m), p, m.shoup);
        for (std::int32_t j = k + 1; j < n; ++j) rk[j] = inv.times(rk[j]);
        for (std::int32_t j = 0; j <= k; ++j) rk[n + j] = inv.times(rk[n + j]);
        rk[k] = 1;
        for (std::int32_t i = 0; i < n; ++i) {
            if (i == k) continue;
            u64* ri = &w[i * w2];
            if (!ri[k]) continue;
            const Factor f(ri[k], p, m.shoup);
            for (std::int32_t j = k + 1; j < n; ++j) ri[j] = subMod(ri[j], f.times(rk[j]), p);
            for (std::int32_t j = 0; j <= k; ++j) ri[n + j] = subMod(ri[n + j], f.times(rk[n + j]), p);
            ri[k] = 0;
        }
    }
    for (std::int32_t k = n - 1; k >= 0; --k)
        if (swaps[k] != k)
            for (std::int32_t i = 0; i < n; ++i) std::swap(w[i * w2 + n + k], w[i * w2 + n + swaps[k]]);
    const Factor scale(det, p, m.shoup);
    for (std::int32_t i = 0; i < n; ++i) {
        u64* ri = &w[i * w2 + n];
        for (std::int32_t j = 0; j < n; ++j) ri[j] = scale.times(ri[j]);
    }
    d = det;
    return true;
}

} // namespace

void IntegerDeterminant(BigInteger& det, const BigInteger* a, std::int32_t n) {
    if (n <= 0) {
        SetFromInt32(det, 1);
        return;
    }
    const double bound = log2Hadamard(a, n);
    if (std::isinf(bound)) {
        SetFromInt32(det, 0);
        return;
    }
    const std::size_t k = primesFor(bound);
    std::vector<u64> primes(k), residues(k);
    std::vector<u64> w(static_cast<std::size_t>(n) * n);
    for (std::size_t i = 0; i < k; ++i) {
        primes[i] = primeAt(i);
        const Mont m(primes[i]);
        reduce(w, a, n, n, m.p);
        residues[i] = determinantModP(w, n, m);
    }
    Crt(primes).combine(det, residues.data());
}

bool IntegerAdjugate(std::vector<BigInteger>& adj, BigInteger& det, const BigInteger* a, std::int32_t n) {
    const double bound = n > 0 ? log2Hadamard(a, n) : 0;
    if (std::isinf(bound)) {
        SetFromInt32(det, 0);
        return false;
    }
    // Cofactors obey the same bound as the determinant (every row of a
    // non-singular integer matrix has norm at least 1).
    const std::size_t k = primesFor(bound);
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    std::vector<u64> primes, dets, entries;  // entries: prime-major, nn per prime
    std::vector<u64> w;
    std::vector<std::int32_t> swaps;
    std::size_t bad = 0;
    for (std::size_t i = 0; primes.size() < k; ++i) {
        const Mont m(primeAt(i));
        w.assign(2 * nn, 0);
        reduce(w, a, n, 2 * n, m.p);
        u64 d;
        if (!adjugateModP(w, swaps, n, m, d)) {
            // A non-zero determinant below the bound has fewer than k prime
            // factors this large.
            if (++bad >= k) {
                SetFromInt32(det, 0);
                return false;
            }
            continue;
        }
        primes.push_back(m.p);
        dets.push_back(d);
        for (std::int32_t r = 0; r < n; ++r)
            entries.insert(entries.end(), w.begin() + static_cast<std::ptrdiff_t>(r) * 2 * n + n,
                           w.begin() + static_cast<std::ptrdiff_t>(r + 1) * 2 * n);
    }
    Crt crt(primes);
    crt.combine(det, dets.data());
    for (BigInteger& x : adj) ReleaseInteger(x);
    adj.assign(nn, BigInteger{});
    std::vector<u64> r(k);
    for (std::size_t e = 0; e < nn; ++e) {
        for (std::size_t i = 0; i < k; ++i) r[i] = entries[i * nn + e];
        crt.combine(adj[e], r.data());
    }
    return true;
}

} // namespace kv
