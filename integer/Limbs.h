// Kernels on spans of 32-bit limbs, least significant first. No signs, no
// allocation policy: the record layer (BigInteger.cpp, MulDiv.cpp, ...) owns
// those and calls down here. Fast algorithms live behind mul/sqr/divrem and the
// radix routines, so callers never change when a faster method is added.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kv {
void* AllocateOrThrow(std::size_t bytes);  // BigInteger.cpp: throws SizeError on failure
}

namespace kv::limbs {

using Limb = std::uint32_t;
using size_t = std::size_t;

// ---- basic kernels (LimbsBasic.cpp) ----
int cmp(const Limb* a, const Limb* b, size_t n);              // -1, 0, 1
size_t normalizedSize(const Limb* a, size_t n);               // strip top zeros
Limb add_n(Limb* r, const Limb* a, const Limb* b, size_t n);   // carry out
Limb add(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn);  // an >= bn
Limb add_1(Limb* r, const Limb* a, size_t n, Limb b);
Limb sub_n(Limb* r, const Limb* a, const Limb* b, size_t n);   // borrow out
Limb sub(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn);  // an >= bn
Limb sub_1(Limb* r, const Limb* a, size_t n, Limb b);
Limb mul_1(Limb* r, const Limb* a, size_t n, Limb b);          // r = a*b, returns top limb
Limb addmul_1(Limb* r, const Limb* a, size_t n, Limb b);       // r += a*b
Limb submul_1(Limb* r, const Limb* a, size_t n, Limb b);       // r -= a*b
Limb lshift(Limb* r, const Limb* a, size_t n, unsigned cnt);   // 0 < cnt < 32, out bits
Limb rshift(Limb* r, const Limb* a, size_t n, unsigned cnt);   // 0 < cnt < 32, out bits (high)
Limb divrem_1(Limb* q, const Limb* a, size_t n, Limb d);       // returns remainder
// Schoolbook reference algorithms; r must not overlap the inputs.
void mul_basecase(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn);  // an >= bn >= 1
void sqr_basecase(Limb* r, const Limb* a, size_t n);
// Long division, dn >= 2, top limb of d non-zero, an >= dn: q gets an-dn+1
// limbs, r gets dn limbs. No overlap of outputs with inputs.
void divrem_basecase(Limb* q, Limb* r, const Limb* a, size_t an, const Limb* d, size_t dn);

// ---- dispatching entry points (LimbsFast.cpp): pick the fastest method ----
void mul(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn);  // an >= bn >= 1, r: an+bn limbs
void sqr(Limb* r, const Limb* a, size_t n);                                // r: 2n limbs
void divrem(Limb* q, Limb* r, const Limb* a, size_t an, const Limb* d, size_t dn);  // as divrem_basecase, dn >= 1
void div_q(Limb* q, const Limb* a, size_t an, const Limb* d, size_t dn);             // divrem's q alone

// memcpy, memset and memmove that accept an empty (possibly null) range.
inline void copyBytes(void* d, const void* s, size_t n) {
    if (n) std::memcpy(d, s, n);
}
inline void fillBytes(void* d, int v, size_t n) {
    if (n) std::memset(d, v, n);
}
inline void moveBytes(void* d, const void* s, size_t n) {
    if (n) std::memmove(d, s, n);
}

// ---- 64-bit word kernels: the fast algorithms work on pairs of limbs ----
// A span of n limbs is the same bytes as ceil(n/2) words with the top half of
// the last word zero (little-endian), so the 32-bit entry points convert once.
namespace w64 {
using Word = std::uint64_t;

// (hi B + lo) / d and its remainder for hi < d. On x86-64 one hardware
// divide gives both, where unsigned __int128's operators call a general
// routine, once for each.
inline Word divWord(Word hi, Word lo, Word d, Word& rem) {
#if defined(__x86_64__) && defined(__GNUC__)
    Word q;
    __asm__("divq %[d]" : "=a"(q), "=d"(rem) : "a"(lo), "d"(hi), [d] "rm"(d) : "cc");
    return q;
#else
    const unsigned __int128 x = (unsigned __int128)hi << 64 | lo;
    rem = (Word)(x % d);
    return (Word)(x / d);
#endif
}

// Allocator for the kernels' own containers, so that their allocation
// failures too arrive as kv::SizeError.
template <class T>
struct DieAllocator {
    using value_type = T;
    DieAllocator() = default;
    template <class U>
    DieAllocator(const DieAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(kv::AllocateOrThrow(n * sizeof(T))); }
    void deallocate(T* p, size_t) { std::free(p); }
    friend bool operator==(const DieAllocator&, const DieAllocator&) { return true; }
};

// Scratch words for the kernels, taken and returned in last-in first-out
// order. The memory stays with the process for the next call: on this host a
// page fault costs more than the arithmetic on the page.
class Workspace {
public:
    explicit Workspace(size_t words);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    Word* get() const { return p_; }
private:
    Word* p_;
    size_t block_, used_;
};

Word add_n(Word* r, const Word* a, const Word* b, size_t n);
Word sub_n(Word* r, const Word* a, const Word* b, size_t n);
Word add(Word* r, const Word* a, size_t an, const Word* b, size_t bn);  // an >= bn
Word sub(Word* r, const Word* a, size_t an, const Word* b, size_t bn);  // an >= bn
Word add_1(Word* r, const Word* a, size_t n, Word b);
Word sub_1(Word* r, const Word* a, size_t n, Word b);
Word mul_1(Word* r, const Word* a, size_t n, Word b);
Word addmul_1(Word* r, const Word* a, size_t n, Word b);
Word submul_1(Word* r, const Word* a, size_t n, Word b);
Word lshift(Word* r, const Word* a, size_t n, unsigned cnt);  // 0 < cnt < 64
Word rshift(Word* r, const Word* a, size_t n, unsigned cnt);  // 0 < cnt < 64
Word divrem_1(Word* q, const Word* a, size_t n, Word d);
int cmp(const Word* a, const Word* b, size_t n);
size_t normalizedSize(const Word* a, size_t n);

// Products: an >= bn >= 1, r has an+bn words and overlaps nothing.
void mul_basecase(Word* r, const Word* a, size_t an, const Word* b, size_t bn);
void sqr_basecase(Word* r, const Word* a, size_t n);
void mul_karatsuba(Word* r, const Word* a, size_t an, const Word* b, size_t bn);
void mul_toom3(Word* r, const Word* a, size_t an, const Word* b, size_t bn);
void mul_toom4(Word* r, const Word* a, size_t an, const Word* b, size_t bn);
void mul_ntt(Word* r, const Word* a, size_t an, const Word* b, size_t bn);  // a == b squares
// One level of each square method (below it the usual dispatch): r has 2n words.
void sqr_karatsuba(Word* r, const Word* a, size_t n);
void sqr_toom3(Word* r, const Word* a, size_t n);
void sqr_toom4(Word* r, const Word* a, size_t n);
// r = a*b mod (B^N - 1) for N = ntt_size(N) >= an, bn; r has N words.
size_t ntt_size(size_t n);  // the cheapest such N >= n (a power of two, or 3, 5 or 7 times one)
void mul_ntt_wrap(Word* r, const Word* a, size_t an, const Word* b, size_t bn, size_t N);
// r (M words) = x (xn words) modulo B^M - 1.
void wrap_fold(Word* r, const Word* x, size_t xn, size_t M);
// The transform product read from and written to spans of limbs directly, so
// the largest products need no word copies: r gets an+bn limbs; a == b squares.
void mul_ntt_limbs(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn);
void mul(Word* r, const Word* a, size_t an, const Word* b, size_t bn);
void sqr(Word* r, const Word* a, size_t n);

// Quotient and remainder: dn >= 1, d[dn-1] != 0, an >= dn; q gets an-dn+1
// words, r gets dn words; no overlap with the inputs.
void divrem(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn);
void divrem_schoolbook(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn);
void divrem_dc(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn);
void divrem_newton(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn);
// The quotient alone, as divrem's q (LimbsDivQ.cpp).
void div_q(Word* q, const Word* a, size_t an, const Word* d, size_t dn);
// In place on a normalized divisor (top bit set, dn >= 2, nn >= dn): the low
// nn-dn quotient words go to qp, the remainder replaces np[0..dn); returns the
// top quotient word. dc is schoolbook below kDivDcThreshold.
Word divqr_dc(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn);
Word divqr_newton(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn);
// As divqr_newton without the last remainder: the quotient within a few units
// (the last block's estimate), np left undefined.
Word divappr_newton(Word* qp, Word* np, size_t nn, const Word* dp, size_t dn);
// For repeated division by one divisor: d normalized (top bit set, dn >= 2),
// v = reciprocal(d) of dn+1 words; then as divrem, for any an >= dn.
void reciprocal(Word* v, const Word* d, size_t dn);
void divrem_reciprocal(Word* q, Word* r, const Word* a, size_t an, const Word* d, size_t dn, const Word* v);
} // namespace w64

// ---- radix conversion (LimbsRadix.cpp) ----
// Decimal digits of a (n limbs, a[n-1] != 0), no sign, no leading zeros, no NUL;
// out needs decimalDigitsBound(n) bytes (at most 10 n for n >= 55). Returns
// the number of digits.
size_t decimalDigitsBound(size_t n);
size_t toDecimal(char* out, const Limb* a, size_t n);
// Value of len decimal digits ('0'..'9' only); writes exactly the returned
// (normalized) number of limbs, at most limbsForDigits(len).
size_t limbsForDigits(size_t len);
size_t fromDecimal(Limb* r, const char* digits, size_t len);

// ---- roots (LimbsSqrt.cpp, LimbsRoot.cpp), powers, factorial ----
// s := floor(sqrt(a)), (n+1)/2 limbs, a[n-1] != 0. Returns the size of s.
size_t sqrt(Limb* s, const Limb* a, size_t n);
// floor(a^(1/k)), k >= 2; s needs n/k+1 limbs. Returns its size.
size_t nthRoot(Limb* s, const Limb* a, size_t n, unsigned k);
// a^e, r needs powSizeBound(n, e) limbs; returns the size.
size_t powSizeBound(size_t n, std::uint64_t e);
size_t pow(Limb* r, const Limb* a, size_t n, std::uint64_t e);
// x!, r needs factorialSizeBound(x) limbs; returns the size.
size_t factorialSizeBound(std::uint32_t x);
size_t factorial(Limb* r, std::uint32_t x);
// b^e mod m for m[mn-1] != 0, b < m (bn <= mn limbs), e of en limbs; r gets mn
// limbs. Returns the size of the result.
size_t powmod(Limb* r, const Limb* b, size_t bn, const Limb* e, size_t en, const Limb* m, size_t mn);

} // namespace kv::limbs
