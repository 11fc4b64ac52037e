// Product by number-theoretic transforms over three primes below 2^62, one
// 64-bit word per coefficient, joined by the Chinese remainder theorem. The
// three moduli multiply to more than 2^185, above any convolution sum
// (length * 2^128) for lengths up to 2^57, so the product is exact.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

#include <memory>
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

constexpr Word kP[3] = {0x3fffffee00000001ull, 0x3fffffb400000001ull, 0x3fffffa000000001ull};
constexpr Word kG[3] = {3, 19, 3};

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
inline Word mont(Word a, Word b, const Prime& m) {
    u128 t = (u128)a * b;
    Word q = (Word)t * m.pinv;
    Word r = (Word)((t + (u128)q * m.p) >> 64);
    return csub(r, m.p);
}
inline Word addm(Word a, Word b, Word p) { return csub(a + b, p); }
inline Word subm(Word a, Word b, Word p) {
    Word t = a - b;
    return t + (p & (0 - (Word)(a < b)));
}

Word toMont(Word x, const Prime& m) { return mont(x, m.r2, m); }

Word powMont(Word baseMont, u128 e, const Prime& m) {
    Word one = toMont(1, m), r = one;
    while (e) {
        if (e & 1) r = mont(r, baseMont, m);
        baseMont = mont(baseMont, baseMont, m);
        e >>= 1;
    }
    return r;
}

// Twiddles as (w, floor(w 2^64 / p)) pairs for Shoup's product, which needs
// one high and two low multiplications and leaves a residue below 2p.
// Entry h + i is w_{2h}^i for every half-length h = 1, 2, ..., N/2.
void twiddles(Word* tw, size_t N, Word rootMont, const Prime& m) {
    size_t h = N / 2;
    Word w = toMont(1, m);
    for (size_t i = 0; i < h; ++i) {
        Word plain = mont(w, 1, m);
        tw[2 * (h + i)] = plain;
        tw[2 * (h + i) + 1] = (Word)(((u128)plain << 64) / m.p);
        w = mont(w, rootMont, m);
    }
    for (size_t hh = h / 2, step = 2; hh >= 1; hh /= 2, step *= 2)
        for (size_t i = 0; i < hh; ++i) {
            tw[2 * (hh + i)] = tw[2 * (h + i * step)];
            tw[2 * (hh + i) + 1] = tw[2 * (h + i * step) + 1];
        }
}

inline Word shoup(Word x, const Word* w, Word p) {
    Word q = (Word)(((u128)x * w[1]) >> 64);
    return x * w[0] - q * p;
}

constexpr size_t kLeaf = 1024;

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

// Decimation in frequency: natural order in, bit-reversed out.
void dif(Word* x, size_t n, const Word* tw, Word p) {
    if (n <= kLeaf) {
        for (size_t len = n; len >= 2; len /= 2) {
            size_t h = len / 2;
            const Word* w = tw + 2 * h;
            for (size_t s = 0; s < n; s += len)
                for (size_t i = 0; i < h; ++i) difButterfly(x + s + i, x + s + i + h, w + 2 * i, p);
        }
        return;
    }
    size_t h = n / 2;
    const Word* w = tw + 2 * h;
    for (size_t i = 0; i < h; ++i) difButterfly(x + i, x + i + h, w + 2 * i, p);
    dif(x, h, tw, p);
    dif(x + h, h, tw, p);
}

// Decimation in time with inverse roots: bit-reversed in, natural order out.
void dit(Word* x, size_t n, const Word* tw, Word p) {
    if (n <= kLeaf) {
        for (size_t len = 2; len <= n; len *= 2) {
            size_t h = len / 2;
            const Word* w = tw + 2 * h;
            for (size_t s = 0; s < n; s += len)
                for (size_t i = 0; i < h; ++i) ditButterfly(x + s + i, x + s + i + h, w + 2 * i, p);
        }
        return;
    }
    size_t h = n / 2;
    dit(x, h, tw, p);
    dit(x + h, h, tw, p);
    const Word* w = tw + 2 * h;
    for (size_t i = 0; i < h; ++i) ditButterfly(x + i, x + i + h, w + 2 * i, p);
}

void load(Word* f, const Word* a, size_t an, size_t N, Word p) {
    for (size_t i = 0; i < an; ++i) f[i] = a[i] % p;
    for (size_t i = an; i < N; ++i) f[i] = 0;
}

// Roots for every length up to the largest seen, per prime: the entry for a
// half-length h does not depend on the transform length, so one table serves all.
struct Roots {
    std::unique_ptr<Word[], void (*)(void*)> tw{nullptr, std::free}, itw{nullptr, std::free};
    size_t n = 0;
};

const Roots& roots(int j, size_t N) {
    static Roots cache[3];
    Roots& c = cache[j];
    if (c.n < N) {
        Prime m = makePrime(j);
        c.tw.reset(static_cast<Word*>(kv::AllocateOrThrow(2 * N * sizeof(Word))));
        c.itw.reset(static_cast<Word*>(kv::AllocateOrThrow(2 * N * sizeof(Word))));
        Word root = powMont(toMont(m.g, m), (m.p - 1) / N, m);
        Word iroot = powMont(root, m.p - 2, m);
        twiddles(c.tw.get(), N, root, m);
        twiddles(c.itw.get(), N, iroot, m);
        c.n = N;
    }
    return c;
}

// Cyclic convolution of a and b modulo prime j into out (N words, plain residues).
void convolve(Word* out, Word* tmp, const Word* a, size_t an, const Word* b, size_t bn, size_t N, int j,
              const Roots& rt) {
    Prime m = makePrime(j);
    load(out, a, an, N, m.p);
    dif(out, N, rt.tw.get(), m.p);
    if (a == b && an == bn) {
        for (size_t i = 0; i < N; ++i) out[i] = mont(out[i], out[i], m);
    } else {
        load(tmp, b, bn, N, m.p);
        dif(tmp, N, rt.tw.get(), m.p);
        for (size_t i = 0; i < N; ++i) out[i] = mont(out[i], tmp[i], m);
    }
    dit(out, N, rt.itw.get(), m.p);
    // undo R^-1 from the pointwise products and the factor N of the inverse
    Word ninv = m.p - (m.p - 1) / N;
    Word k = (Word)((u128)m.r2 * ninv % m.p);
    for (size_t i = 0; i < N; ++i) out[i] = mont(out[i], k, m);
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

} // namespace

namespace {

// Cyclic convolution of length N joined into r: rn words of the plain product,
// or with wrap the N words of the product modulo B^N - 1.
void product(Word* r, size_t rn, const Word* a, size_t an, const Word* b, size_t bn, size_t N, bool wrap) {
    Workspace buf(5 * N);
    Word* res[3] = {buf.get(), buf.get() + N, buf.get() + 2 * N};
    Word* tmp[2] = {buf.get() + 3 * N, buf.get() + 4 * N};
    const Roots* rt[3] = {&roots(0, N), &roots(1, N), &roots(2, N)};
    if (N >= kNttThreadThreshold) {
        // One prime on the second core; the host thread waits for it before
        // returning, so callers still see a plain blocking call.
        std::thread worker;
        try {
            worker = std::thread([&] { convolve(res[2], tmp[1], a, an, b, bn, N, 2, *rt[2]); });
        } catch (...) {  // no thread to be had: the host thread does all three
        }
        convolve(res[0], tmp[0], a, an, b, bn, N, 0, *rt[0]);
        convolve(res[1], tmp[0], a, an, b, bn, N, 1, *rt[1]);
        if (worker.joinable()) worker.join();
        else convolve(res[2], tmp[1], a, an, b, bn, N, 2, *rt[2]);
    } else {
        for (int j = 0; j < 3; ++j) convolve(res[j], tmp[0], a, an, b, bn, N, j, *rt[j]);
    }

    const Word p0 = kP[0], p1 = kP[1], p2 = kP[2];
    Prime m1 = makePrime(1), m2 = makePrime(2);
    // Montgomery forms of the constants, so one mont() is one modular product
    Word inv01 = toMont(modInverse(p0 % p1, p1), m1);
    Word p0p1mod2 = (Word)((u128)(p0 % p2) * (p1 % p2) % p2);
    Word inv012 = toMont(modInverse(p0p1mod2, p2), m2);
    Word p0mod2 = toMont(p0 % p2, m2);
    u128 p0p1 = (u128)p0 * p1;
    Word P0 = (Word)p0p1, P1 = (Word)(p0p1 >> 64);

    Word c0 = 0, c1 = 0, c2 = 0;
    if (wrap) rn = N;
    for (size_t i = 0; i < rn; ++i) {
        Word x0 = 0, x1 = 0, x2 = 0;
        if (i < N) {
            Word r0 = res[0][i], r1 = res[1][i], r2 = res[2][i];
            Word r0m1 = r0 >= p1 ? r0 - p1 : r0;
            Word y1 = mont(subm(r1, r0m1, p1), inv01, m1);
            Word r0m2 = r0 >= p2 ? r0 - p2 : r0;
            Word y1m2 = y1 >= p2 ? y1 - p2 : y1;
            Word t = subm(subm(r2, r0m2, p2), mont(y1m2, p0mod2, m2), p2);
            Word y2 = mont(t, inv012, m2);
            // x = r0 + p0*y1 + p0*p1*y2
            u128 s = (u128)p0 * y1 + r0;
            u128 lo = (u128)P0 * y2;
            u128 hi = (u128)P1 * y2 + (Word)(lo >> 64);
            u128 w0 = (u128)(Word)lo + (Word)s;
            x0 = (Word)w0;
            u128 w1 = (u128)(Word)hi + (Word)(s >> 64) + (Word)(w0 >> 64);
            x1 = (Word)w1;
            x2 = (Word)(hi >> 64) + (Word)(w1 >> 64);
        }
        u128 s0 = (u128)c0 + x0;
        u128 s1 = (u128)c1 + x1 + (Word)(s0 >> 64);
        Word s2 = c2 + x2 + (Word)(s1 >> 64);
        r[i] = (Word)s0;
        c0 = (Word)s1;
        c1 = s2;
        c2 = 0;
    }
    if (wrap) {
        // what overflowed B^N comes back at the bottom
        Word carry = add_1(r, r, N, c0);
        carry += add_1(r + 1, r + 1, N - 1, c1);
        while (carry) carry = add_1(r, r, N, carry);
    }
}

} // namespace

size_t ntt_size(size_t n) {
    size_t N = 1;
    while (N < n) N *= 2;
    return N;
}

void mul_ntt(Word* r, const Word* a, size_t an, const Word* b, size_t bn) {
    product(r, an + bn, a, an, b, bn, ntt_size(an + bn - 1), false);
}

void mul_ntt_wrap(Word* r, const Word* a, size_t an, const Word* b, size_t bn, size_t N) {
    product(r, N, a, an, b, bn, N, true);
}


} // namespace kv::limbs::w64
