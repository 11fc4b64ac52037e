// Roots, powers, factorial and modular powers on top of the fast products and
// quotients. Every result is the exact integer one: iterations end with
// comparisons against the operand, never with a tolerance.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"
#include "integer/WorkerThread.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace kv::limbs {

namespace {

using w64::Word;
template <class T>
using List = std::vector<T, w64::DieAllocator<T>>;  // allocation failure throws SizeError
using w64::Workspace;
using Vec = List<Word>;
using u128 = unsigned __int128;

void trim(Vec& v) { v.resize(w64::normalizedSize(v.data(), v.size())); }

Vec wordsOf(const Limb* a, size_t n) {
    Vec v((n + 1) / 2, 0);
    copyBytes(v.data(), a, n * sizeof(Limb));
    trim(v);
    return v;
}

size_t storeLimbs(Limb* r, const Vec& v) {
    size_t n = 2 * v.size();
    if (n && (v.back() >> 32) == 0) --n;
    copyBytes(r, v.data(), n * sizeof(Limb));
    return n;
}

int cmpVec(const Vec& a, const Vec& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return w64::cmp(a.data(), b.data(), a.size());
}

Vec mulVec(const Vec& a, const Vec& b) {
    if (a.empty() || b.empty()) return {};
    Vec r(a.size() + b.size());
    if (&a == &b) w64::sqr(r.data(), a.data(), a.size());
    else if (a.size() >= b.size()) w64::mul(r.data(), a.data(), a.size(), b.data(), b.size());
    else w64::mul(r.data(), b.data(), b.size(), a.data(), a.size());
    trim(r);
    return r;
}

// floor(a / b) for b != 0
Vec divVec(const Vec& a, const Vec& b, Vec* rem = nullptr) {
    if (cmpVec(a, b) < 0) {
        if (rem) *rem = a;
        return {};
    }
    Vec q(a.size() - b.size() + 1), r(b.size());
    w64::divrem(q.data(), r.data(), a.data(), a.size(), b.data(), b.size());
    trim(q);
    trim(r);
    if (rem) *rem = std::move(r);
    return q;
}

Vec addVec(const Vec& a, const Vec& b) {
    const Vec& x = a.size() >= b.size() ? a : b;
    const Vec& y = a.size() >= b.size() ? b : a;
    Vec r(x.size() + 1);
    r.back() = w64::add(r.data(), x.data(), x.size(), y.data(), y.size());
    trim(r);
    return r;
}

size_t bitLength(const Vec& a) { return a.empty() ? 0 : 64 * a.size() - __builtin_clzll(a.back()); }

Vec powerOfTwo(size_t bits) {
    Vec v(bits / 64 + 1, 0);
    v.back() = Word(1) << (bits % 64);
    return v;
}

Vec powVec(const Vec& a, std::uint64_t e) {
    Vec r = {1};
    if (e == 0) return r;
    int top = 63 - __builtin_clzll(e);
    r = a;
    for (int i = top - 1; i >= 0; --i) {
        r = mulVec(r, r);
        if ((e >> i) & 1) r = mulVec(r, a);
    }
    return r;
}

// floor(a^(1/k)) by Newton's iteration from above.
Vec nthRootVec(const Vec& a, unsigned k) {
    size_t bits = bitLength(a);
    Vec x = powerOfTwo((bits + k - 1) / k);
    for (;;) {
        // y = ((k - 1) x + a / x^(k-1)) / k
        Vec y(x.size() + 1);
        y.back() = w64::mul_1(y.data(), x.data(), x.size(), k - 1);
        trim(y);
        y = addVec(y, divVec(a, powVec(x, k - 1)));
        w64::divrem_1(y.data(), y.data(), y.size(), k);
        trim(y);
        if (cmpVec(y, x) >= 0) return x;
        x = std::move(y);
    }
}

// Product of word-sized factors: packed into words, then a balanced tree.
Vec productOf(const List<Word>& f) {
    List<Word> packed;
    Word acc = 1;
    for (Word x : f) {
        if ((u128)acc * x >> 64) {
            packed.push_back(acc);
            acc = x;
        } else {
            acc *= x;
        }
    }
    packed.push_back(acc);
    struct Tree {
        const List<Word>& w;
        Vec operator()(size_t lo, size_t hi) const {
            if (hi - lo <= 16) {
                Vec r = {w[lo]};
                for (size_t i = lo + 1; i < hi; ++i) {
                    Word c = w64::mul_1(r.data(), r.data(), r.size(), w[i]);
                    if (c) r.push_back(c);
                }
                return r;
            }
            size_t mid = lo + (hi - lo) / 2;
            return mulVec((*this)(lo, mid), (*this)(mid, hi));
        }
    };
    return Tree{packed}(0, packed.size());
}

List<std::uint32_t> oddPrimesUpTo(std::uint32_t n) {
    List<std::uint32_t> primes;
    if (n < 3) return primes;
    List<std::uint8_t> composite(n / 2 + 1, 0);  // entry i stands for 2i + 1
    for (std::uint64_t i = 1; 2 * i + 1 <= n; ++i) {
        if (composite[i]) continue;
        std::uint64_t p = 2 * i + 1;
        primes.push_back(std::uint32_t(p));
        for (std::uint64_t q = p * p; q <= n; q += 2 * p) composite[q / 2] = 1;
    }
    return primes;
}

// swing(n) = n! / (n/2)!^2 without its factors of two: p's exponent counts
// the odd quotients n / p^i.
Vec oddSwing(std::uint32_t n, const List<std::uint32_t>& primes) {
    List<Word> f;
    size_t i = 0;
    // below sqrt(n) a prime may divide several of the quotients
    for (; i < primes.size() && std::uint64_t(primes[i]) * primes[i] <= n; ++i) {
        const std::uint32_t p = primes[i];
        Word pe = 1;
        for (std::uint32_t q = n / p; q > 0; q /= p)
            if (q & 1) pe *= p;
        if (pe > 1) f.push_back(pe);
    }
    // above it only n / p counts, and it is constant over runs of primes: one
    // division per run instead of one per prime
    std::uint32_t q = 0, runEnd = 0;
    for (; i < primes.size() && primes[i] <= n; ++i) {
        const std::uint32_t p = primes[i];
        if (p > runEnd) {
            q = n / p;
            runEnd = n / q;
        }
        if (q & 1) f.push_back(p);
    }
    return productOf(f);
}

// Odd part of n! for small n: the odd parts of 3..n packed into words and
// taken into one running product in place. There the prime swing's sieve,
// divisions and temporaries cost more than the products they save.
Vec oddFactorialByProduct(std::uint32_t n) {
    // log2(n!) < n log2(n + 1)
    Vec r(size_t(n) * (64 - __builtin_clzll(std::uint64_t(n) + 1)) / 64 + 2);
    r[0] = 1;
    size_t len = 1;
    Word pending = 1;
    for (std::uint32_t i = 3; i <= n; ++i) {
        const Word f = i >> __builtin_ctz(i);
        if ((u128)pending * f >> 64) {
            const Word c = w64::mul_1(r.data(), r.data(), len, pending);
            if (c) r[len++] = c;
            pending = f;
        } else {
            pending *= f;
        }
    }
    const Word c = w64::mul_1(r.data(), r.data(), len, pending);
    if (c) r[len++] = c;
    r.resize(len);
    return r;
}

// Odd part of n! by the prime-swing recursion, oddfact(n) = oddfact(n/2)^2
// swing(n): squares and products of about n bits replace the product of all
// factors. Each product with a swing is long by short, so k levels go
// together: oddfact(n) = oddfact(n / 2^k)^(2^k) times the product of
// swing(n / 2^i)^(2^i) for i < k, about k n bits, which takes one long
// product where k levels would take one each.
Vec oddFactorial(std::uint32_t n, const List<std::uint32_t>& primes) {
    if (n < w64::kOddFactorialProduct) return oddFactorialByProduct(n);
    unsigned k = 1;
    while (k < 4 && (n >> (k + 1)) >= w64::kOddFactorialProduct / 2) ++k;
    Vec swings = oddSwing(n >> (k - 1), primes);
    for (unsigned i = k - 1; i-- > 0;) swings = mulVec(mulVec(swings, swings), oddSwing(n >> i, primes));
    Vec x = oddFactorial(n >> k, primes);
    for (unsigned i = 0; i < k; ++i) x = mulVec(x, x);
    return mulVec(x, swings);
}

// ---- modular powers ----

struct Modulus {
    Vec m;
    size_t n;
    Word minv;  // -1/m mod B, for odd m
};

// t (2n+1 words) * B^-n mod m, Montgomery's reduction; result in r (n words).
void redc(Word* r, Word* t, const Modulus& M) {
    size_t n = M.n;
    const Word* m = M.m.data();
    Word hiCarry = 0;
    for (size_t i = 0; i < n; ++i) {
        Word u = t[i] * M.minv;
        Word c = w64::addmul_1(t + i, m, n, u);
        // fold the carry into the upper half right away
        Word s = t[i + n] + c;
        Word c1 = s < c;
        t[i + n] = s;
        if (c1) hiCarry += w64::add_1(t + i + n + 1, t + i + n + 1, n - i - 1, 1);
    }
    if (hiCarry || w64::cmp(t + n, m, n) >= 0) w64::sub_n(r, t + n, m, n);
    else copyBytes(r, t + n, n * sizeof(Word));
}

void montMul(Word* r, const Word* x, const Word* y, const Modulus& M, Word* t) {
    size_t n = M.n;
    if (x == y) w64::sqr(t, x, n);
    else w64::mul(t, x, n, y, n);
    t[2 * n] = 0;
    redc(r, t, M);
}

// x * B^n mod m
void toMontgomery(Word* r, const Vec& x, const Modulus& M) {
    size_t n = M.n;
    Vec t(n + x.size(), 0);
    copyBytes(t.data() + n, x.data(), x.size() * sizeof(Word));
    Vec q(t.size() - n + 1);
    w64::divrem(q.data(), r, t.data(), t.size(), M.m.data(), n);
}

Vec powmodVec(const Vec& b, const Vec& e, const Vec& m) {
    size_t n = m.size();
    if (n == 1 && m[0] == 1) return {};
    if (e.empty()) return {1};
    if (b.empty()) return {};
    size_t ebits = bitLength(e);
    auto bit = [&](size_t i) { return (e[i / 64] >> (i % 64)) & 1; };
    unsigned wbits = ebits > 671 ? 6 : ebits > 239 ? 5 : ebits > 79 ? 4 : ebits > 23 ? 3 : 1;
    if (!(m[0] & 1)) {
        // even modulus: reduce each product by division
        auto mulmod = [&](const Vec& x, const Vec& y) {
            Vec r;
            divVec(mulVec(x, y), m, &r);
            return r;
        };
        Vec base;
        divVec(b, m, &base);
        Vec r = {1};
        for (size_t i = ebits; i-- > 0;) {
            r = mulmod(r, r);
            if (bit(i)) r = mulmod(r, base);
        }
        return r;
    }
    Modulus M{m, n, 0};
    Word inv = 1;
    for (int i = 0; i < 7; ++i) inv *= 2 - m[0] * inv;
    M.minv = 0 - inv;
    Workspace ws((size_t(1) << (wbits - 1)) * n + 3 * n + 2 * n + 1);
    Word* table = ws.get();            // odd powers b, b^3, ..., in Montgomery form
    Word* acc = table + (size_t(1) << (wbits - 1)) * n;
    Word* sq = acc + n;
    Word* tmp = sq + n;
    Word* t = tmp + n;
    toMontgomery(table, b, M);
    montMul(sq, table, table, M, t);
    for (size_t i = 1; i < (size_t(1) << (wbits - 1)); ++i) montMul(table + i * n, table + (i - 1) * n, sq, M, t);
    // sliding window from the top bit
    bool started = false;
    size_t i = ebits;
    while (i > 0) {
        if (!bit(i - 1)) {
            montMul(acc, acc, acc, M, t);
            --i;
            continue;
        }
        size_t len = std::min<size_t>(wbits, i);
        while (!bit(i - len)) --len;  // window ends on a set bit
        Word val = 0;
        for (size_t j = 0; j < len; ++j) val = (val << 1) | bit(i - 1 - j);
        if (started) {
            for (size_t j = 0; j < len; ++j) montMul(acc, acc, acc, M, t);
            montMul(acc, acc, table + (val >> 1) * n, M, t);
        } else {
            copyBytes(acc, table + (val >> 1) * n, n * sizeof(Word));
            started = true;
        }
        i -= len;
    }
    // leave Montgomery form: multiply by 1
    fillBytes(t, 0, (2 * n + 1) * sizeof(Word));
    copyBytes(t, acc, n * sizeof(Word));
    redc(tmp, t, M);
    Vec r(tmp, tmp + n);
    trim(r);
    return r;
}

} // namespace

size_t nthRoot(Limb* s, const Limb* a, size_t n, unsigned k) {
    if (k == 2) return sqrt(s, a, n);
    return storeLimbs(s, nthRootVec(wordsOf(a, n), k));
}

size_t powSizeBound(size_t n, std::uint64_t e) { return n * e + 2; }

size_t pow(Limb* r, const Limb* a, size_t n, std::uint64_t e) { return storeLimbs(r, powVec(wordsOf(a, n), e)); }

size_t factorialSizeBound(std::uint32_t x) {
    // log2(x!) <= x log2(x), plus room for whole words
    size_t bits = 1;
    for (std::uint32_t v = x; v; v >>= 1) bits += x;
    return bits / 32 + 4;
}

size_t factorial(Limb* r, std::uint32_t x) {
    // The second thread saved 10-20% of the wall time of 10^5! and 10^6! and
    // cost 12-45% more CPU time.
    OneThread one;
    const std::uint64_t twos = x - std::uint64_t(__builtin_popcount(x));  // factors of two in x!
    // no sieve where the swing is not used
    Vec odd = x < w64::kOddFactorialProduct ? oddFactorialByProduct(x) : oddFactorial(x, oddPrimesUpTo(x));
    size_t wshift = twos / 64, bshift = twos % 64;
    Vec out(odd.size() + wshift + 1, 0);
    if (bshift) out.back() = w64::lshift(out.data() + wshift, odd.data(), odd.size(), unsigned(bshift));
    else copyBytes(out.data() + wshift, odd.data(), odd.size() * sizeof(Word));
    trim(out);
    return storeLimbs(r, out);
}

size_t powmod(Limb* r, const Limb* b, size_t bn, const Limb* e, size_t en, const Limb* m, size_t mn) {
    Vec rv = powmodVec(wordsOf(b, bn), wordsOf(e, en), wordsOf(m, mn));
    fillBytes(r, 0, mn * sizeof(Limb));
    return storeLimbs(r, rv);
}

} // namespace kv::limbs
