// Product by number-theoretic transforms over K primes below 2^62 (K from 4
// to 8), 32(K-1) bits per coefficient, joined by the Chinese remainder
// theorem. K moduli multiply to more than 2^(64K - 2), above any convolution
// sum (length * 2^(64(K-1))) for every length the primes allow (2^32), so the
// product is exact. Each product takes the K whose power-of-two length costs
// least (K transforms of that length): more bits per coefficient need fewer
// points, and the choice among five widths keeps the padding small. Products
// modulo B^N - 1 take N of the forms 2^j, 3 2^j, 5 2^j and 7 2^j words (K = 5,
// 7, 6 and 8), whichever costs least.
//
// Memory: the K residue vectors and one for the second operand (two when two
// threads take whole primes) are the only large buffers, taken per call and
// returned; the last one up to kKeptBufferWords is kept for the next call.
// Roots for half-lengths up to kTableHalf sit in a table built once per prime in use (512 KiB each at most); the
// levels above it make their roots block by block as they go.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"
#include "integer/WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kv::limbs::w64 {

namespace {

using u128 = unsigned __int128;

struct Prime {
    Word p;
    Word g;       // primitive root
    Word pinv;    // -1/p mod 2^64
    Word r2;      // 2^128 mod p
};

// The largest primes c 2^32 + 1 below 2^62, with their least primitive roots
constexpr int kPrimes = 8;
constexpr Word kP[kPrimes] = {0x3fffffee00000001ull, 0x3fffffb400000001ull, 0x3fffffa000000001ull,
                              0x3fffff5d00000001ull, 0x3fffff4900000001ull, 0x3fffff4600000001ull,
                              0x3fffff3000000001ull, 0x3fffff2800000001ull};
constexpr Word kG[kPrimes] = {3, 19, 3, 5, 3, 3, 5, 3};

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
constexpr size_t kKeptBufferWords = size_t(1) << 19;  // 4 MiB

// The residue buffer, one of which (up to kKeptBufferWords) is kept between
// calls: products in a row (a factorial, Newton steps) otherwise fault in
// fresh pages each time, 8% of a 10^5-digit factorial. Any thread may hold
// one; a lock guards the kept one.
class ResidueBuffer {
public:
    explicit ResidueBuffer(size_t words) : words_(words) {
        {
            std::lock_guard<std::mutex> lk(slot().lock);
            if (slot().p && slot().words >= words) {
                p_ = std::exchange(slot().p, nullptr);
                words_ = slot().words;
            }
        }
        if (!p_) p_ = static_cast<Word*>(kv::AllocateOrThrow(words * sizeof(Word)));
    }
    ~ResidueBuffer() {
        if (words_ <= kKeptBufferWords) {
            std::lock_guard<std::mutex> lk(slot().lock);
            if (!slot().p || slot().words < words_) {
                std::swap(slot().p, p_);
                std::swap(slot().words, words_);
            }
        }
        std::free(p_);
    }
    ResidueBuffer(const ResidueBuffer&) = delete;
    ResidueBuffer& operator=(const ResidueBuffer&) = delete;
    Word* get() const { return p_; }

private:
    struct Slot {
        std::mutex lock;
        Word* p = nullptr;
        size_t words = 0;
        ~Slot() { std::free(p); }
    };
    static Slot& slot() {
        static Slot s;
        return s;
    }
    Word* p_ = nullptr;
    size_t words_;
};

// Roots of the lower levels as (w, floor(w 2^64 / p)) pairs for Shoup's
// product (one high and two low multiplications, a residue below 2p). Entry
// h + i is w_{2h}^i for h = 1, 2, ..., kTableHalf; levels are filled on
// first use and never move, so readers need the lock only to extend them.
struct RootTable {
    std::mutex lock;
    std::unique_ptr<Word[], void (*)(void*)> tw[kPrimes] = {{nullptr, std::free}, {nullptr, std::free},
                                                           {nullptr, std::free}, {nullptr, std::free},
                                                           {nullptr, std::free}, {nullptr, std::free},
                                                           {nullptr, std::free}, {nullptr, std::free}};
    size_t built[kPrimes] = {};  // largest half-length filled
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

// The tables of the first K primes, filled up to half-length hmax (capped at
// kTableHalf).
void rootTables(const Word* out[kPrimes], int K, size_t hmax) {
    static RootTable t;
    hmax = std::min(hmax, kTableHalf);
    std::lock_guard<std::mutex> g(t.lock);
    for (int j = 0; j < K; ++j) {
        if (!t.tw[j]) t.tw[j].reset(static_cast<Word*>(kv::AllocateOrThrow(4 * kTableHalf * sizeof(Word))));
        for (size_t h = t.built[j] ? 2 * t.built[j] : 1; h <= hmax; h *= 2) {
            fillLevel(t.tw[j].get(), h, makePrime(j));
            t.built[j] = h;
        }
        out[j] = t.tw[j].get();
    }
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
void convolveBlock(Word* x, Word* y, size_t n, const Prime& m, const Word* table) {
    if (n <= kLeaf) {
        difLeaf(x, n, table, m.p);
        if (y) {
            difLeaf(y, n, table, m.p);
            for (size_t i = 0; i < n; ++i) x[i] = montLazy(x[i], y[i], m);
        } else {
            for (size_t i = 0; i < n; ++i) x[i] = montLazy(x[i], x[i], m);
        }
        ditLeaf(x, n, table, m.p);
        return;
    }
    if (n / 2 <= kLeaf) {
        const LevelRoots r(n / 2, m, table);
        level<true>(x, r, 0, n / 2, m);
        if (y) level<true>(y, r, 0, n / 2, m);
        convolveBlock(x, y, n / 2, m, table);
        convolveBlock(x + n / 2, y ? y + n / 2 : nullptr, n / 2, m, table);
        level<false>(x, r, 0, n / 2, m);
        return;
    }
    quadPass<true>(x, n, m, table);
    if (y) quadPass<true>(y, n, m, table);
    for (int k = 0; k < 4; ++k) convolveBlock(x + k * n / 4, y ? y + k * n / 4 : nullptr, n / 4, m, table);
    quadPass<false>(x, n, m, table);
}

// Operands and product as little-endian 32-bit limbs, whether the caller's
// storage is words or limbs (the same bytes).
inline Word load32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline Word load64(const unsigned char* p) {
    Word v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// An operand: zero past its end.
struct Source {
    const unsigned char* bytes = nullptr;
    size_t limbs = 0;
    Source(const void* p, size_t n) : bytes(static_cast<const unsigned char*>(p)), limbs(n) {}
    Word get32(size_t j) const { return j < limbs ? load32(bytes + 4 * j) : 0; }
    bool same(const Source& o) const { return bytes == o.bytes && limbs == o.limbs; }
};

struct Sink {
    unsigned char* bytes = nullptr;
    size_t limbs = 0;
    Sink(void* p, size_t n) : bytes(static_cast<unsigned char*>(p)), limbs(n) {}
    // Limbs [j, j + n) from the low limbs of the words v; past the end they
    // are zero in a plain product and not written.
    template <size_t n>
    void put(size_t j, const Word* v) {
        if (j + n <= limbs) std::memcpy(bytes + 4 * j, v, 4 * n);
        else if (j < limbs) std::memcpy(bytes + 4 * j, v, 4 * (limbs - j));
    }
    // Adds the n-word c at limb j; with wrap, what passes the top comes back
    // at 0, otherwise it is dropped (it is zero).
    void addAt(size_t j, const Word* c, size_t n, bool wrap) {
        Word carry = 0;
        for (size_t t = 0; t < 2 * n || carry; ++t, ++j) {
            if (j >= limbs) {
                if (!wrap) return;
                j -= limbs;
            }
            Word add = t < 2 * n ? (c[t >> 1] >> (32 * (t & 1))) & 0xffffffffu : 0;
            Word s = load32(bytes + 4 * j) + add + carry;
            std::uint32_t low = (std::uint32_t)s;
            std::memcpy(bytes + 4 * j, &low, sizeof low);
            carry = s >> 32;
        }
    }
};

// Residues of the operand reduced below 2p: x < 2^64 < 6p.
inline Word reduce(Word x, Word p) { return csub(csub(x, 2 * p), 2 * p); }

// Coefficient i (limbs [iL, iL + L)) modulo p, below 2p. Inside the operand:
// its 64-bit pieces (the last one 32 bits for odd L) times pow[t] =
// 2^(64(t+1)) mod p, summed in 128 bits (below 2^128 even with the
// reduction's own term, as p < 2^62 - 2^36) and reduced once by Montgomery's
// step, which leaves less than 2^64 < 6p. At the end Horner's rule on the pieces
// from the top, times 2^64 by a Montgomery product with 2^128 mod p.
template <size_t L>
inline Word coefficient(const Source& s, size_t i, const Prime& m, const Word* pow) {
    const size_t j = i * L;
    size_t t = L;
    Word r = 0;
    if (j + L <= s.limbs) {
        const unsigned char* b = s.bytes + 4 * j;
        u128 sum = 0;
        for (size_t k = 0; k < L / 2; ++k) sum += (u128)load64(b + 8 * k) * pow[k];
        if (L & 1) sum += (u128)load32(b + 4 * (L - 1)) * pow[L / 2];
        Word q = (Word)sum * m.pinv;
        return reduce((Word)((sum + (u128)q * m.p) >> 64), m.p);
    }
    if (j >= s.limbs) return 0;
    if (t & 1) r = s.get32(j + --t);
    while (t) {
        t -= 2;
        Word piece = s.get32(j + t) | s.get32(j + t + 1) << 32;
        r = csub(montLazy(r, m.r2, m) + reduce(piece, m.p), 2 * m.p);
    }
    return r;
}

// Cyclic convolution modulo prime j of length N into x, using y for the second
// operand's transform: values below 2p, at negated indices, times N / 2^64
// (the pointwise Montgomery products' factor and the transform's), which the
// join takes out. Three passes, each in two independent halves s = 0, 1 that
// may run on two threads.
template <size_t L>
struct Convolution {
    static_assert(L <= 7, "four pieces at most");
    Word *x, *y;
    const Source &a, &b;
    bool square;
    size_t h;
    const Word* table;
    Prime m;
    Word pow[4];
    LevelRoots top;

    Convolution(Word* x_, Word* y_, const Source& a_, const Source& b_, bool sq, size_t N, int j, const Word* t)
        : x(x_), y(y_), a(a_), b(b_), square(sq), h(N / 2), table(t), m(makePrime(j)), top(h, m, t) {
        pow[0] = mont(m.r2, 1, m);
        pow[1] = m.r2;
        for (int k = 2; k < 4; ++k) pow[k] = mont(pow[k - 1], m.r2, m);
    }
    // The residues, fused with the first level: butterflies [0, h/2) or [h/2, h).
    void load(int s) {
        const size_t lo = s ? h / 2 : 0, hi = s ? h : h / 2;
        for (size_t b0 = lo; b0 < hi; b0 += 4096) {
            const size_t b1 = std::min(hi, b0 + 4096);
            for (int op = 0; op < (square ? 1 : 2); ++op) {
                Word* v = op ? y : x;
                const Source& src = op ? b : a;
                for (size_t i = b0; i < b1; ++i) {
                    v[i] = coefficient<L>(src, i, m, pow);
                    v[i + h] = coefficient<L>(src, i + h, m, pow);
                }
                level<true>(v, top, b0, b1, m);
            }
        }
    }
    // Everything below the first level, on the half [s h, (s + 1) h).
    void blocks(int s) { convolveBlock(x + s * h, square ? nullptr : y + s * h, h, m, table); }
    void last(int s) { level<false>(x, top, s ? h / 2 : 0, s ? h : h / 2, m); }
};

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

// Constants of Garner's mixed-radix join. Its steps
// y_k = (((r_k - y_0) / p_0 - y_1) / p_1 - ...) mod p_k, unrolled, are
// y_k = r_k a_k + sum_j y_j e_jk with a_k = 1 / (p_0 ... p_{k-1}) and
// e_jk = -1 / (p_j ... p_{k-1}) mod p_k: one 128-bit sum of plain products and
// one Montgomery reduction (the constants carry the factor 2^64).
struct Garner {
    Prime m[kPrimes];
    Word a[kPrimes] = {}, e[kPrimes][kPrimes] = {};
    Garner() {
        for (int k = 0; k < kPrimes; ++k) {
            m[k] = makePrime(k);
            const Word p = kP[k];
            Word prod = 1;  // 1 / (p_j ... p_{k-1}), j going down
            for (int j = k - 1; j >= 0; --j) {
                prod = (Word)((u128)prod * modInverse(kP[j] % p, p) % p);
                e[j][k] = toMont(p - prod, m[k]);
            }
            a[k] = toMont(prod, m[k]);
        }
    }
    // The value x < p_0 ... p_{K-1} with residues r[k] < 2p_k, as K words:
    // x = y0 + p0 (y1 + p1 (y2 + ...)) with y_k < p_k.
    template <int K>
    // The residues come times N / 2^64: f[0] = 2^128 / N mod p_0 and f[k] =
    // a_k 2^128 / N mod p_k (k >= 1) take that out at no extra cost.
    void join(Word* x, const Word* r, const Word* f) const {
        Word y[kPrimes] = {};
        y[0] = mont(r[0], f[0], m[0]);
        for (int k = 1; k < K; ++k) {
            const Word p = kP[k];
            // below (k + 1) 2^124 <= 2^127, so the reduction is below 3p
            u128 t = (u128)csub(r[k], p) * f[k];
            for (int j = 0; j < k; ++j) t += (u128)y[j] * e[j][k];
            Word q = (Word)t * m[k].pinv;
            Word v = (Word)((t + (u128)q * p) >> 64);
            y[k] = csub(csub(v, p), p);
        }
        size_t len = 1;
        x[0] = y[K - 1];
        for (int k = K - 2; k >= 0; --k) {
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

// Cyclic convolution over K primes of P coefficients of K-1 limbs (P a power
// of two, at least 2) joined into r: the plain product, or with wrap the
// product modulo 2^(32(K-1)P) - 1 (then r.limbs == (K-1)P).
template <int K>
void product(Sink r, const Source& a, const Source& b, size_t P, bool wrap) {
    static const Garner garner;
    constexpr size_t L = K - 1;
    const bool square = a.same(b);
    const Word* table[kPrimes];
    rootTables(table, K, P / 2);
    const bool threads = P >= kNttThreadThreshold;
    // The two threads take whole primes from a shared count: one hand-off,
    // no wait between passes, and a thread that starts late takes fewer
    // (splitting each pass in halves instead cost 1.1-1.4 times the CPU of
    // one thread from 2^17 points). For two operands each thread needs its
    // own buffer for the second one. The odd prime out splits its passes.
    const bool whole = threads;
    const size_t bufWords = (K + (square ? 0 : whole ? 2 : 1)) * P;
    ResidueBuffer buf(bufWords);
    Word* res[kPrimes];
    for (int j = 0; j < K; ++j) res[j] = buf.get() + j * P;
    Word* tmp[2] = {};
    if (!square) tmp[0] = tmp[1] = buf.get() + K * P;
    if (!square && whole) tmp[1] += P;
    TwoThreads two(threads);
    int split = 0;  // primes below it were convolved whole
    if (whole) {
        split = K & ~1;
        std::atomic<int> next{0};
        two.run([&](int s) {
            for (int j; (j = next.fetch_add(1, std::memory_order_relaxed)) < split;) {
                Convolution<L> c(res[j], tmp[s], a, b, square, P, j, table[j]);
                for (int h = 0; h < 2; ++h) c.load(h);
                for (int h = 0; h < 2; ++h) c.blocks(h);
                for (int h = 0; h < 2; ++h) c.last(h);
            }
        });
    }
    // One hand-off per pass: the last level of a prime goes with the load
    // of the next, which touches other residues (y is free by then).
    std::optional<Convolution<L>> conv[2];
    for (int j = split; j < K; ++j) {
        Convolution<L>* prev = j > split ? &*conv[(j - 1) & 1] : nullptr;
        Convolution<L>& cur = conv[j & 1].emplace(res[j], tmp[0], a, b, square, P, j, table[j]);
        two.run([&](int s) {
            if (prev) prev->last(s);
            cur.load(s);
        });
        two.run([&](int s) { cur.blocks(s); });
    }
    if (split < K) two.run([&](int s) { conv[(K - 1) & 1]->last(s); });
    Word f[kPrimes];
    for (int k = 0; k < K; ++k) {
        const Prime& m = garner.m[k];
        const Word unscale = (Word)((u128)m.r2 * (m.p - (m.p - 1) / P) % m.p);  // 2^128 / P
        f[k] = k ? mont(garner.a[k], unscale, m) : unscale;
    }

    // Coefficients [lo, hi) into limbs [lo L, hi L) of r; leaves in acc what
    // carries out of limb hi L.
    auto join = [&](size_t lo, size_t hi, Word* acc) {
        constexpr size_t n = K + 1;  // words of acc
        std::fill(acc, acc + n, 0);
        for (size_t i = lo; i < hi; ++i) {
            Word x[kPrimes + 1] = {};
            if (i < P) {
                const size_t k = (P - i) & (P - 1);
                Word rk[kPrimes] = {};
                for (int j = 0; j < K; ++j) rk[j] = res[j][k];
                garner.join<K>(x, rk, f);
            }
            Word c = 0;
            for (size_t w = 0; w < n; ++w) {
                u128 s = (u128)acc[w] + x[w] + c;
                acc[w] = (Word)s;
                c = (Word)(s >> 64);
            }
            r.template put<L>(i * L, acc);
            // acc >>= 32 L
            const size_t ws = L / 2;
            for (size_t w = 0; w < n; ++w) acc[w] = w + ws < n ? acc[w + ws] : 0;
            if (L & 1)
                for (size_t w = 0; w < n; ++w) acc[w] = acc[w] >> 32 | (w + 1 < n ? acc[w + 1] << 32 : 0);
        }
    };
    const size_t C = (r.limbs + L - 1) / L, mid = C / 2;
    Word carry[2][kPrimes + 1];
    // Halves of the join on two threads pay only for short results: above
    // kJoinSplitLimbs one thread joining both was quicker in wall time as
    // well as in CPU time (24,000-word operands: 4.0 against 4.9 ms wall,
    // 6.5 against 9.3 ms CPU).
    auto halves = [&](int s) {
        if (s) join(mid, C, carry[1]);
        else join(0, mid, carry[0]);
    };
    if (r.limbs <= kJoinSplitLimbs) {
        two.run(halves);
    } else {
        halves(0);
        halves(1);
    }
    // what crosses the middle, and with wrap what passes the top
    r.addAt(mid * L, carry[0], K + 1, wrap);
    if (wrap) r.addAt(0, carry[1], K + 1, true);
}

// The cheapest prime count for a plain product of two operands of an and bn
// limbs, and its transform length.
std::pair<int, size_t> plainShape(size_t an, size_t bn) {
    int bestK = 0;
    size_t bestP = 0;
    for (int K = 4; K <= kPrimes; ++K) {
        const size_t L = K - 1, need = (an + L - 1) / L + (bn + L - 1) / L - 1;
        size_t P = 2;
        while (P < need) P *= 2;
        if (!bestK || K * P < bestK * bestP) bestK = K, bestP = P;
    }
    return {bestK, bestP};
}

void plain(Sink out, const Source& a, const Source& b) {
    auto [K, P] = plainShape(a.limbs, b.limbs);
    switch (K) {
    case 4: product<4>(out, a, b, P, false); break;
    case 5: product<5>(out, a, b, P, false); break;
    case 6: product<6>(out, a, b, P, false); break;
    case 7: product<7>(out, a, b, P, false); break;
    default: product<8>(out, a, b, P, false); break;
    }
}

} // namespace

// Lengths of wrapped products: N words = c 2^j for the odd c below, on K
// primes with 2N / (K - 1) points, at least two.
namespace {
constexpr struct {
    size_t c;
    int K;
} kWrapForms[] = {{1, 5}, {3, 7}, {5, 6}, {7, 8}};

bool isPow2(size_t x) { return x && !(x & (x - 1)); }
} // namespace

size_t ntt_size(size_t n) {
    size_t best = 0, bestCost = 0;
    for (auto f : kWrapForms) {
        size_t N = f.c * 4;
        while (N < n) N *= 2;
        const size_t cost = f.K * (2 * N / (f.K - 1));
        if (!best || cost < bestCost) best = N, bestCost = cost;
    }
    return best;
}

void mul_ntt(Word* r, const Word* a, size_t an, const Word* b, size_t bn) {
    plain(Sink(r, 2 * (an + bn)), Source(a, 2 * an), Source(b, 2 * bn));
}

void mul_ntt_wrap(Word* r, const Word* a, size_t an, const Word* b, size_t bn, size_t N) {
    const Sink out(r, 2 * N);
    const Source sa(a, 2 * an), sb(b, 2 * bn);
    if (isPow2(N)) product<5>(out, sa, sb, N / 2, true);
    else if (N % 3 == 0) product<7>(out, sa, sb, N / 3, true);
    else if (N % 5 == 0) product<6>(out, sa, sb, 2 * N / 5, true);
    else product<8>(out, sa, sb, 2 * N / 7, true);
}

void mul_ntt_limbs(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn) {
    plain(Sink(r, an + bn), Source(a, an), Source(b, bn));
}

} // namespace kv::limbs::w64
