// Kernels on spans of 32-bit limbs, least significant first. No signs, no
// allocation policy: the record layer (BigInteger.cpp, MulDiv.cpp, ...) owns
// those and calls down here. Fast algorithms live behind mul/sqr/divrem and the
// radix routines, so callers never change when a faster method is added.
#pragma once
#include <cstddef>
#include <cstdint>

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

} // namespace kv::limbs
