// Product by number-theoretic transforms over five primes below 2^62, two
// 64-bit words (128 bits) per coefficient, joined by the Chinese remainder
// theorem. The moduli multiply to more than 2^309, above any convolution sum
// (length * 2^256) for every length the primes allow (2^32), so the product
// is exact. Five transforms of half the length cost 5/6 of three transforms
// of one word per coefficient, and need less memory.
//
// Memory: the five residue vectors and one for the second operand are the
// only large buffers, taken per call and returned. Roots for half-lengths up
// to kTableHalf sit in a table built once (512 KiB per prime at most); the
// levels above it make their roots block by block as they go.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace kv::limbs::w64 {

namespace {

using u128 = unsigned __int128;

struct Prime {
    Word p;
    Word g;       // primitive root
    Word pinv;    // -1/p mod 2^64
    Word r2;      // 2^128 mod p
};

// c 2^32 + 1 with their least primitive roots
constexpr int kPrimes = 5;
constexpr Word kP[kPrimes] = {0x3fffffee00000001ull, 0x3fffffb400000001ull, 0x3fffffa000000001ull,
                              0x3fffff5d00000001ull, 0x3fffff4900000001ull};
constexpr Word kG[kPrimes] = {3, 19, 3, 5, 3};

Prime makePrime(int j) {
    Prime m;
    m.p = kP[j];
    m.g = kG[j];
    Word inv = 1;  // Newton: inverse of p modulo 2^64
    for (int i = 0; i < 7; ++i) inv *= 2 - m.p * inv;
    m.pinv = 0 - inv;
    Word r1 = (Word)(((u128)1 << 64) % m.p);
    m.r2 = (Word)((u128)r1 * r1 % m.p);
    return m;
}

// Branch-free reductions: the residues are random, so a branch mispredicts
// about every other butterfly.
inline Word csub(Word r, Word p) {
    Word t = r - p;
    return t + (p & (0 - (Word)(r < p)));
}
// a b / 2^64 mod p, below 2p when a < 4p and b < p (or both below 2p).
inline Word montLazy(Word a, Word b, const Prime& m) {
    u128 t = (u128)a * b;
    Word q = (Word)t * m.pinv;
    return (Word)((t + (u128)q * m.p) >> 64);
}
inline Word mont(Word a, Word b, const Prime& m) { return csub(montLazy(a, b, m), m.p); }
inline Word subm(Word a, Word b, Word p) {
    Word t = a - b;
    return t + (p & (0 - (Word)(a < b)));
}

Word toMont(Word x, const Prime& m) { return mont(x, m.r2, m); }

Word powMont(Word baseMont, u128 e, const Prime& m) {
    Word r = toMont(1, m);
    while (e) {
        if (e & 1) r = mont(r, baseMont, m);
        baseMont = mont(baseMont, baseMont, m);
        e >>= 1;
    }
    return r;
}

// Primitive 2h-th root of unity in Montgomery form. Every level takes its
// root this way, so the root of one level is the square of the next one's.
Word levelRoot(size_t h, const Prime& m) { return powMont(toMont(m.g, m), (m.p - 1) / (2 * h), m); }

inline Word shoup(Word x, const Word* w, Word p) {
    Word q = (Word)(((u128)x * w[1]) >> 64);
    return x * w[0] - q * p;
}

constexpr size_t kTableHalf = size_t(1) << 14;
constexpr size_t kLeaf = 1024;

// Roots of the lower levels as (w, floor(w 2^64 / p)) pairs for Shoup's
// product (one high and two low multiplications, a residue below 2p). Entry
// h + i is w_{2h}^i for h = 1, 2, ..., kTableHalf; levels are filled on
// first use and never move, so readers need the lock only to extend them.
struct RootTable {
    std::mutex lock;
    std::unique_ptr<Word[], void (*)(void*)> tw[kPrimes] = {
        {nullptr, std::free}, {nullptr, std::free}, {nullptr, std::free}, {nullptr, std::free}, {nullptr, std::free}};
    size_t built = 0;  // largest half-length filled
};

void fillLevel(Word* tw, size_t h, const Prime& m) {
    Word w = levelRoot(h, m), cur = toMont(1, m);
    for (size_t i = 0; i < h; ++i) {
        Word plain = mont(cur, 1, m);
        tw[2 * (h + i)] = plain;
        tw[2 * (h + i) + 1] = (Word)(((u128)plain << 64) / m.p);
        cur = mont(cur, w, m);
    }
}

// The table for prime j, filled up to half-length hmax (capped at kTableHalf).
void rootTables(const Word* out[kPrimes], size_t hmax) {
    static RootTable t;
    hmax = std::min(hmax, kTableHalf);
    std::lock_guard<std::mutex> g(t.lock);
    if (!t.tw[0])
        for (auto& p : t.tw) p.reset(static_cast<Word*>(kv::AllocateOrThrow(4 * kTableHalf * sizeof(Word))));
    for (size_t h = t.built ? 2 * t.built : 1; h <= hmax; h *= 2) {
        for (int j = 0; j < kPrimes; ++j) fillLevel(t.tw[j].get(), h, makePrime(j));
        t.built = h;
    }
    for (int j = 0; j < kPrimes; ++j) out[j] = t.tw[j].get();
}

// Roots of one level: from the table, or for levels above it in Montgomery
// form, made kBlock at a time as a running base times fixed small powers.
constexpr size_t kBlock = 256;
struct LevelRoots {
    size_t h;
    const Word* pairs = nullptr;  // table entries w_{2h}^0.. when h <= kTableHalf
    Word w = 0, step = 0;
    Word small[kBlock];
    LevelRoots(size_t half, const Prime& m, const Word* table) : h(half) {
        if (h <= kTableHalf) {
            pairs = table + 2 * h;
            return;
        }
        w = levelRoot(h, m);
        small[0] = toMont(1, m);
        for (size_t k = 1; k < kBlock; ++k) small[k] = mont(small[k - 1], w, m);
        step = mont(small[kBlock - 1], w, m);
    }
};

// Residues stay lazily in [0, 2p) through the transforms (p < 2^62 leaves
// room for 4p in a word).
inline void difButterfly(Word* x, Word* y, const Word* w, Word p) {
    Word u = *x, v = *y;
    *x = csub(u + v, 2 * p);
    *y = shoup(u - v + 2 * p, w, p);
}
inline void ditButterfly(Word* x, Word* y, const Word* w, Word p) {
    Word u = *x, v = shoup(*y, w, p);
    *x = csub(u + v, 2 * p);
    *y = csub(u - v + 2 * p, 2 * p);
}

// Butterflies i in [lo, hi) of one level: decimation in frequency (Dif) or in time.
template <bool Dif>
void level(Word* x, const LevelRoots& r, size_t lo, size_t hi, const Prime& m) {
    const Word p = m.p, p2 = 2 * p;
    const size_t h = r.h;
    if (r.pairs) {
        for (size_t i = lo; i < hi; ++i) {
            if (Dif) difButterfly(x + i, x + i + h, r.pairs + 2 * i, p);
            else ditButterfly(x + i, x + i + h, r.pairs + 2 * i, p);
        }
        return;
    }
    Word base = powMont(r.w, lo, m);
    Word tw[kBlock];
    for (size_t i0 = lo; i0 < hi; i0 += kBlock) {
        const size_t len = std::min(kBlock, hi - i0);
        for (size_t k = 0; k < len; ++k) tw[k] = mont(base, r.small[k], m);
        base = mont(base, r.step, m);
        Word* xs = x + i0;
        for (size_t k = 0; k < len; ++k) {
            Word u = xs[k], v = xs[k + h];
            if (Dif) {
                xs[k] = csub(u + v, p2);
                xs[k + h] = montLazy(u - v + p2, tw[k], m);
            } else {
                v = montLazy(v, tw[k], m);
                xs[k] = csub(u + v, p2);
                xs[k + h] = csub(u - v + p2, p2);
            }
        }
    }
}

// Two adjacent levels fused into one pass over blocks of 4q (radix 4): the
// same butterflies in the same order as two radix-2 levels, but one trip
// through memory instead of two. R supplies the products by the roots:
// m1(x, i) by w_{4q}^i, m1q(x, i) by w_{4q}^{i+q}, m2(x, i) by w_{2q}^i.
template <class R>
inline void difQuad(Word* x, size_t q, size_t lo, size_t hi, const R& r, Word p) {
    const Word p2 = 2 * p;
    Word *x0 = x, *x1 = x + q, *x2 = x + 2 * q, *x3 = x + 3 * q;
    for (size_t i = lo; i < hi; ++i) {
        Word a0 = x0[i], a1 = x1[i], a2 = x2[i], a3 = x3[i];
        Word b0 = csub(a0 + a2, p2), b2 = r.m1(a0 - a2 + p2, i);
        Word b1 = csub(a1 + a3, p2), b3 = r.m1q(a1 - a3 + p2, i);
        x0[i] = csub(b0 + b1, p2);
        x1[i] = r.m2(b0 - b1 + p2, i);
        x2[i] = csub(b2 + b3, p2);
        x3[i] = r.m2(b2 - b3 + p2, i);
    }
}
template <class R>
inline void ditQuad(Word* x, size_t q, size_t lo, size_t hi, const R& r, Word p) {
    const Word p2 = 2 * p;
    Word *x0 = x, *x1 = x + q, *x2 = x + 2 * q, *x3 = x + 3 * q;
    for (size_t i = lo; i < hi; ++i) {
        Word a0 = x0[i], a1 = r.m2(x1[i], i), a2 = x2[i], a3 = r.m2(x3[i], i);
        Word b0 = csub(a0 + a1, p2), b1 = csub(a0 - a1 + p2, p2);
        Word b2 = r.m1(csub(a2 + a3, p2), i), b3 = r.m1q(csub(a2 - a3 + p2, p2), i);
        x0[i] = csub(b0 + b2, p2);
        x2[i] = csub(b0 - b2 + p2, p2);
        x1[i] = csub(b1 + b3, p2);
        x3[i] = csub(b1 - b3 + p2, p2);
    }
}

// Roots from the table (Shoup pairs), for blocks of 4q with 2q <= kTableHalf.
struct TableQuad {
    const Word *w1, *w2;
    size_t q;
    Word p;
    TableQuad(const Word* table, size_t q_, Word p_) : w1(table + 4 * q_), w2(table + 2 * q_), q(q_), p(p_) {}
    Word m1(Word x, size_t i) const { return shoup(x, w1 + 2 * i, p); }
    Word m1q(Word x, size_t i) const { return shoup(x, w1 + 2 * (i + q), p); }
    Word m2(Word x, size_t i) const { return shoup(x, w2 + 2 * i, p); }
};
// Roots made for one run of kBlock indices from i0, in Montgomery form.
struct MadeQuad {
    const Word *t1, *t1q, *t2;
    size_t i0;
    const Prime* m;
    Word m1(Word x, size_t i) const { return montLazy(x, t1[i - i0], *m); }
    Word m1q(Word x, size_t i) const { return montLazy(x, t1q[i - i0], *m); }
    Word m2(Word x, size_t i) const { return montLazy(x, t2[i - i0], *m); }
};

// One fused pass over a block of n = 4q words, either direction.
template <bool Dif>
void quadPass(Word* x, size_t n, const Prime& m, const Word* table) {
    const size_t q = n / 4;
    if (2 * q <= kTableHalf) {
        TableQuad r(table, q, m.p);
        if (Dif) difQuad(x, q, 0, q, r, m.p);
        else ditQuad(x, q, 0, q, r, m.p);
        return;
    }
    // w_{4q}^{i+q} = w_{4q}^i w_4 and w_{2q}^i = (w_{4q}^i)^2
    LevelRoots lr(2 * q, m, table);
    const Word quarter = powMont(lr.w, q, m);
    Word base = toMont(1, m);
    Word t1[kBlock], t1q[kBlock], t2[kBlock];
    for (size_t i0 = 0; i0 < q; i0 += kBlock) {
        const size_t len = std::min(kBlock, q - i0);
        for (size_t k = 0; k < len; ++k) {
            t1[k] = mont(base, lr.small[k], m);
            t1q[k] = mont(t1[k], quarter, m);
            t2[k] = mont(t1[k], t1[k], m);
        }
        base = mont(base, lr.step, m);
        MadeQuad r{t1, t1q, t2, i0, &m};
        if (Dif) difQuad(x, q, i0, i0 + len, r, m.p);
        else ditQuad(x, q, i0, i0 + len, r, m.p);
    }
}

// The last two levels (first two backwards) of a transform, whose roots are
// 1, 1 and the fourth root j: one product per four words.
void difFours(Word* x, size_t n, const Word* j, Word p) {
    const Word p2 = 2 * p;
    for (size_t s = 0; s < n; s += 4) {
        Word a0 = x[s], a1 = x[s + 1], a2 = x[s + 2], a3 = x[s + 3];
        Word b0 = csub(a0 + a2, p2), b2 = csub(a0 - a2 + p2, p2);
        Word b1 = csub(a1 + a3, p2), b3 = shoup(a1 - a3 + p2, j, p);
        x[s] = csub(b0 + b1, p2);
        x[s + 1] = csub(b0 - b1 + p2, p2);
        x[s + 2] = csub(b2 + b3, p2);
        x[s + 3] = csub(b2 - b3 + p2, p2);
    }
}
void ditFours(Word* x, size_t n, const Word* j, Word p) {
    const Word p2 = 2 * p;
    for (size_t s = 0; s < n; s += 4) {
        Word a0 = x[s], a1 = x[s + 1], a2 = x[s + 2], a3 = x[s + 3];
        Word b0 = csub(a0 + a1, p2), b1 = csub(a0 - a1 + p2, p2);
        Word b2 = csub(a2 + a3, p2), b3 = shoup(csub(a2 - a3 + p2, p2), j, p);
        x[s] = csub(b0 + b2, p2);
        x[s + 2] = csub(b0 - b2 + p2, p2);
        x[s + 1] = csub(b1 + b3, p2);
        x[s + 3] = csub(b1 - b3 + p2, p2);
    }
}
// The level of pairs, whose root is 1.
void twos(Word* x, size_t n, Word p) {
    const Word p2 = 2 * p;
    for (size_t s = 0; s < n; s += 2) {
        Word u = x[s], v = x[s + 1];
        x[s] = csub(u + v, p2);
        x[s + 1] = csub(u - v + p2, p2);
    }
}

// A block of at most kLeaf words, which stays in the first-level cache.
void difLeaf(Word* x, size_t n, const Word* table, Word p) {
    size_t len = n;
    for (; len > 4; len /= 4) {
        TableQuad r(table, len / 4, p);
        for (size_t s = 0; s < n; s += len) difQuad(x + s, len / 4, 0, len / 4, r, p);
    }
    if (len == 4) difFours(x, n, table + 6, p);
    else if (len == 2) twos(x, n, p);
}
void ditLeaf(Word* x, size_t n, const Word* table, Word p) {
    size_t done = 1;
    if (n < 2) return;
    if (std::countr_zero(n) & 1) {
        twos(x, n, p);
        done = 2;
    } else {
        ditFours(x, n, table + 6, p);
        done = 4;
    }
    for (; done < n; done *= 4) {
        TableQuad r(table, done, p);
        for (size_t s = 0; s < n; s += 4 * done) ditQuad(x + s, done, 0, done, r, p);
    }
}

// Cyclic convolution core on a block of n words: forward transforms of x and
// y (decimation in frequency, natural order in, bit-reversed out), pointwise
// products into x, and the transform back by decimation in time with the same
// roots (bit-reversed in, natural order out, which makes entry k the value at
// -k: the inverse transform times n with its indices negated). Each block is
// finished while it is in cache; y == nullptr squares x.
void convolveBlock(Word* x, Word* y, size_t n, const Prime& m, const Word* table, Word scale) {
    if (n <= kLeaf) {
        difLeaf(x, n, table, m.p);
        if (y) {
            difLeaf(y, n, table, m.p);
            for (size_t i = 0; i < n; ++i) x[i] = mont(montLazy(x[i], y[i], m), scale, m);
        } else {
            for (size_t i = 0; i < n; ++i) x[i] = mont(montLazy(x[i], x[i], m), scale, m);
        }
        ditLeaf(x, n, table, m.p);
        return;
    }
    if (n / 2 <= kLeaf) {
        const LevelRoots r(n / 2, m, table);
        level<true>(x, r, 0, n / 2, m);
        if (y) level<true>(y, r, 0, n / 2, m);
        convolveBlock(x, y, n / 2, m, table, scale);
        convolveBlock(x + n / 2, y ? y + n / 2 : nullptr, n / 2, m, table, scale);
        level<false>(x, r, 0, n / 2, m);
        return;
    }
    quadPass<true>(x, n, m, table);
    if (y) quadPass<true>(y, n, m, table);
    for (int k = 0; k < 4; ++k) convolveBlock(x + k * n / 4, y ? y + k * n / 4 : nullptr, n / 4, m, table, scale);
    quadPass<false>(x, n, m, table);
}

// An operand as 64-bit words, read either from words or from a span of
// 32-bit limbs (the same bytes, but for the missing top half of an odd span).
struct Source {
    const Word* w = nullptr;
    const Limb* l = nullptr;
    size_t n = 0;      // words
    size_t limbs = 0;  // when read from limbs
    Word get(size_t i) const {
        if (i >= n) return 0;
        if (w) return w[i];
        if (2 * i + 1 < limbs) {
            Word v;
            std::memcpy(&v, l + 2 * i, sizeof v);
            return v;
        }
        return l[2 * i];
    }
    bool same(const Source& o) const { return w == o.w && l == o.l && n == o.n && limbs == o.limbs; }
};

// Where the product goes: words, or a span of limbs.
struct Sink {
    Word* w = nullptr;
    Limb* l = nullptr;
    size_t n = 0;  // words
    size_t limbs = 0;
    Word get(size_t i) const {
        if (w) return w[i];
        if (2 * i + 1 < limbs) {
            Word v;
            std::memcpy(&v, l + 2 * i, sizeof v);
            return v;
        }
        return l[2 * i];
    }
    void put(size_t i, Word v) {
        if (w) w[i] = v;
        else if (2 * i + 1 < limbs) std::memcpy(l + 2 * i, &v, sizeof v);
        else l[2 * i] = (Limb)v;  // the product's top half-word is zero
    }
    // Adds the 128-bit c at word i; with wrap, what passes the top comes back at 0.
    void addAt(size_t i, u128 c, bool wrap) {
        if (c && i >= n) {
            if (!wrap) return;
            i %= n;
        }
        while (c) {
            if (i == n) {
                if (!wrap) return;
                i = 0;
            }
            u128 s = (u128)get(i) + (Word)c;
            put(i, (Word)s);
            c = (c >> 64) + (s >> 64);
            ++i;
        }
    }
};

// Runs f(0) and f(1), the first on a second thread when `two` (joined before
// returning, so callers still see a plain blocking call). Without a thread to
// be had this thread does both.
template <class F>
void both(bool two, F&& f) {
    std::thread t;
    if (two) {
        try {
            t = std::thread([&] { f(1); });
        } catch (...) {
        }
    }
    f(0);
    if (t.joinable()) t.join();
    else f(1);
}

// Residues of the operand reduced below 2p: x < 2^64 < 6p.
inline Word reduce(Word x, Word p) { return csub(csub(x, 2 * p), 2 * p); }

// Coefficient i (words 2i and 2i+1) modulo p, below 2p: the high word times
// 2^64 by one Montgomery product with 2^128 mod p.
inline Word coefficient(const Source& s, size_t i, const Prime& m) {
    return csub(montLazy(s.get(2 * i + 1), m.r2, m) + reduce(s.get(2 * i), m.p), 2 * m.p);
}

// Cyclic convolution modulo prime j of length N into x (values below 2p, at
// negated indices), using y for the second operand's transform.
void convolve(Word* x, Word* y, const Source& a, const Source& b, bool square, size_t N, int j, const Word* table,
              bool threads) {
    const Prime m = makePrime(j);
    const size_t h = N / 2;
    const Word ninv = m.p - (m.p - 1) / N;
    const Word scale = (Word)((u128)m.r2 * ninv % m.p);  // undoes R^-1 twice and the factor N
    {
        // load, fused with the first level; the halves of [0, h) run in parallel
        LevelRoots top(h, m, table);
        both(threads, [&](int s) {
            const size_t lo = s ? h / 2 : 0, hi = s ? h : h / 2;
            for (size_t b0 = lo; b0 < hi; b0 += 4096) {
                const size_t b1 = std::min(hi, b0 + 4096);
                for (int op = 0; op < (square ? 1 : 2); ++op) {
                    Word* v = op ? y : x;
                    const Source& src = op ? b : a;
                    for (size_t i = b0; i < b1; ++i) {
                        v[i] = coefficient(src, i, m);
                        v[i + h] = coefficient(src, i + h, m);
                    }
                    level<true>(v, top, b0, b1, m);
                }
            }
        });
    }
    both(threads, [&](int s) {
        convolveBlock(x + s * h, square ? nullptr : y + s * h, h, m, table, scale);
    });
    LevelRoots top(h, m, table);
    both(threads, [&](int s) { level<false>(x, top, s ? h / 2 : 0, s ? h : h / 2, m); });
}

Word modInverse(Word a, Word p) {  // p prime
    Word r = 1;
    Word e = p - 2;
    u128 b = a % p;
    while (e) {
        if (e & 1) r = (Word)((u128)r * b % p);
        b = b * b % p;
        e >>= 1;
    }
    return r;
}

// Constants of Garner's mixed-radix join: inv[j][k] = 1/p_j mod p_k (j < k),
// in Montgomery form for p_k.
struct Garner {
    Prime m[kPrimes];
    Word inv[kPrimes][kPrimes] = {};
    Garner() {
        for (int k = 0; k < kPrimes; ++k) m[k] = makePrime(k);
        for (int k = 1; k < kPrimes; ++k)
            for (int j = 0; j < k; ++j) inv[j][k] = toMont(modInverse(kP[j] % kP[k], kP[k]), m[k]);
    }
    // The value x < p_0 ... p_4 with residues r[k] < 2p_k, as five words:
    // x = y0 + p0 (y1 + p1 (y2 + p2 (y3 + p3 y4))) with y_k < p_k.
    void join(Word x[kPrimes], const Word r[kPrimes]) const {
        Word y[kPrimes];
        for (int k = 0; k < kPrimes; ++k) {
            const Word p = kP[k];
            Word t = csub(r[k], p);
            for (int j = 0; j < k; ++j) {
                Word yj = y[j] >= p ? y[j] - p : y[j];  // every p_j < 2 p_k
                t = mont(subm(t, yj, p), inv[j][k], m[k]);
            }
            y[k] = t;
        }
        size_t len = 1;
        x[0] = y[kPrimes - 1];
        for (int k = kPrimes - 2; k >= 0; --k) {
            Word c = y[k];
            for (size_t w = 0; w < len; ++w) {
                u128 t = (u128)x[w] * kP[k] + c;
                x[w] = (Word)t;
                c = (Word)(t >> 64);
            }
            x[len++] = c;
        }
    }
};

// Cyclic convolution of P coefficients (a power of two, at least 2) joined
// into r: the plain product, or with wrap the product modulo B^{2P} - 1 (then
// r.n == 2P).
void product(Sink r, const Source& a, const Source& b, size_t P, bool wrap) {
    static const Garner garner;
    const bool square = a.same(b);
    const bool threads = P >= kNttThreadThreshold;
    const Word* table[kPrimes];
    rootTables(table, P / 2);
    const size_t bufWords = (square ? kPrimes : kPrimes + 1) * P;
    std::unique_ptr<Word[], void (*)(void*)> buf(static_cast<Word*>(kv::AllocateOrThrow(bufWords * sizeof(Word))),
                                                 std::free);
    Word* res[kPrimes];
    for (int j = 0; j < kPrimes; ++j) res[j] = buf.get() + j * P;
    Word* tmp = square ? nullptr : buf.get() + kPrimes * P;
    for (int j = 0; j < kPrimes; ++j) convolve(res[j], tmp, a, b, square, P, j, table[j], threads);

    // Coefficients [lo, hi) into words [2lo, 2hi) of r; returns the three
    // words carried out of word 2hi.
    const size_t rn = r.n;
    auto join = [&](size_t lo, size_t hi, Word carry[3]) {
        Word c0 = 0, c1 = 0, c2 = 0;
        for (size_t i = lo; i < hi; ++i) {
            Word x[kPrimes] = {};
            if (i < P) {
                const size_t k = (P - i) & (P - 1);
                Word rk[kPrimes];
                for (int j = 0; j < kPrimes; ++j) rk[j] = res[j][k];
                garner.join(x, rk);
            }
            u128 s = (u128)x[0] + c0;
            r.put(2 * i, (Word)s);
            s = (u128)x[1] + c1 + (Word)(s >> 64);
            if (2 * i + 1 < rn) r.put(2 * i + 1, (Word)s);
            s = (u128)x[2] + c2 + (Word)(s >> 64);
            c0 = (Word)s;
            s = (u128)x[3] + (Word)(s >> 64);
            c1 = (Word)s;
            c2 = x[4] + (Word)(s >> 64);
        }
        carry[0] = c0, carry[1] = c1, carry[2] = c2;
    };
    const size_t C = (rn + 1) / 2, mid = C / 2;
    Word carry[2][3] = {};
    both(threads, [&](int s) {
        if (s) join(mid, C, carry[1]);
        else join(0, mid, carry[0]);
    });
    // what crosses the middle, and with wrap what passes the top
    r.addAt(2 * mid, (u128)carry[0][1] << 64 | carry[0][0], wrap);
    r.addAt(2 * mid + 2, carry[0][2], wrap);
    if (wrap) {
        r.addAt(0, (u128)carry[1][1] << 64 | carry[1][0], true);
        r.addAt(2, carry[1][2], true);
    }
}

} // namespace

// Words of the transform's cyclic length for n words: twice a power of two
// coefficients, at least two of them.
size_t ntt_size(size_t n) {
    size_t N = 4;
    while (N < n) N *= 2;
    return N;
}

namespace {
// Coefficients for a plain product of an and bn words.
size_t plainLength(size_t an, size_t bn) { return ntt_size(2 * ((an + 1) / 2 + (bn + 1) / 2 - 1)) / 2; }
} // namespace

void mul_ntt(Word* r, const Word* a, size_t an, const Word* b, size_t bn) {
    Source sa, sb;
    sa.w = a, sa.n = an;
    sb.w = b, sb.n = bn;
    Sink out;
    out.w = r, out.n = an + bn;
    product(out, sa, sb, plainLength(an, bn), false);
}

void mul_ntt_wrap(Word* r, const Word* a, size_t an, const Word* b, size_t bn, size_t N) {
    Source sa, sb;
    sa.w = a, sa.n = an;
    sb.w = b, sb.n = bn;
    Sink out;
    out.w = r, out.n = N;
    product(out, sa, sb, N / 2, true);
}

void mul_ntt_limbs(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn) {
    Source sa, sb;
    sa.l = a, sa.limbs = an, sa.n = (an + 1) / 2;
    sb.l = b, sb.limbs = bn, sb.n = (bn + 1) / 2;
    Sink out;
    out.l = r, out.limbs = an + bn, out.n = (an + bn + 1) / 2;
    product(out, sa, sb, plainLength(sa.n, sb.n), false);
}

} // namespace kv::limbs::w64
