// Products of integer polynomials, with no fraction work at all. Beyond a few
// terms the product is one integer product (Kronecker substitution): each
// factor is evaluated at 2^b, with b wide enough that every coefficient of the
// product fits a b-bit slot as a balanced value, and the product's slots are
// read back with their signs.
#include <algorithm>
#include <cstring>

#include "integer/MulDiv.h"
#include "integer/Scratch.h"
#include "rational/PolyInternal.h"

namespace kv::poly {
namespace {

std::size_t bitLength(const BigInteger& v) {
    const std::size_t n = Magnitude(v);
    return n ? 32 * (n - 1) + static_cast<std::size_t>(WordBitLength(v.limbs[n - 1])) : 0;
}

std::size_t maxBits(const BigPoly& p, std::int32_t d) {
    std::size_t m = 0;
    for (std::int32_t i = 0; i <= d; ++i) m = std::max(m, bitLength(p.coeffs[i].num));
    return m;
}

// p(2^b) as a signed integer: positive and negative coefficients are laid
// into separate zeroed arrays (their slots never overlap) and subtracted.
void evaluate(BigInteger& r, const BigPoly& p, std::int32_t d, std::size_t b) {
    static ScratchInteger pos, neg;
    const std::size_t n = ((static_cast<std::size_t>(d) + 1) * b + 31) / 32 + 1;
    for (BigInteger* x : {&pos.v, &neg.v}) {
        x->size = static_cast<std::int32_t>(CheckedLimbCount(n));
        Reserve(*x);
        std::memset(x->limbs, 0, n * sizeof(Limb));
    }
    for (std::int32_t i = 0; i <= d; ++i) {
        const BigInteger& c = p.coeffs[i].num;
        if (c.size == 0) continue;
        Limb* dst = (c.size > 0 ? pos.v : neg.v).limbs;
        const std::size_t bit = static_cast<std::size_t>(i) * b, w = bit / 32, s = bit % 32;
        for (std::size_t k = 0; k < Magnitude(c); ++k) {
            dst[w + k] |= c.limbs[k] << s;
            if (s) dst[w + k + 1] |= c.limbs[k] >> (32 - s);
        }
    }
    Normalize(pos);
    Normalize(neg);
    SubtractSigned(r, pos, neg);
}

// The b bits of |c| from bit `start` as a non-negative integer.
void slot(BigInteger& r, const BigInteger& c, std::size_t start, std::size_t b) {
    const std::size_t n = Magnitude(c), nl = (b + 31) / 32, s = start % 32;
    r.size = static_cast<std::int32_t>(nl);
    Reserve(r);
    for (std::size_t k = 0; k < nl; ++k) {
        const std::size_t w = start / 32 + k;
        const Limb lo = w < n ? c.limbs[w] >> s : 0;
        const Limb hi = s && w + 1 < n ? c.limbs[w + 1] << (32 - s) : 0;
        r.limbs[k] = lo | hi;
    }
    if (b % 32) r.limbs[nl - 1] &= (Limb{1} << (b % 32)) - 1;
    Normalize(r);
}

void kronecker(BigPoly& t, const BigPoly& a, std::int32_t da, const BigPoly& b, std::int32_t db) {
    // |coefficient of the product| < (min(da, db) + 1) * 2^(bitsA + bitsB).
    std::size_t terms = 1;
    for (std::int32_t k = std::min(da, db) + 1; k > 1; k = (k + 1) / 2) ++terms;
    const std::size_t bits = maxBits(a, da) + maxBits(b, db) + terms + 1;
    static ScratchInteger x, y, c, v, full, half, one;
    evaluate(x, a, da, bits);
    evaluate(y, b, db, bits);
    Multiply(c, x, y);
    SetFromInt32(one, 1);
    ShiftLeft(full, one, static_cast<std::int32_t>(bits));
    ShiftLeft(half, one, static_cast<std::int32_t>(bits - 1));
    const bool negative = c->size < 0;
    bool carry = false;
    for (std::int32_t i = 0; i <= t.degree; ++i) {
        slot(v, c, static_cast<std::size_t>(i) * bits, bits);
        if (carry) AddSigned(v, v, one);
        carry = CompareSigned(v, half) >= 0;
        if (carry) SubtractSigned(v, v, full);
        if (negative) v->size = -v->size;
        CopyInteger(t.coeffs[i].num, v);
    }
}

} // namespace

void MultiplyIntegral(BigPoly& t, const BigPoly& a, std::int32_t da, const BigPoly& b, std::int32_t db) {
    if (std::min(da, db) >= 3) {
        kronecker(t, a, da, b, db);
        return;
    }
    static ScratchInteger prod;
    for (std::int32_t i = 0; i <= da; ++i) {
        const BigInteger& ai = a.coeffs[i].num;
        if (ai.size == 0) continue;
        for (std::int32_t j = 0; j <= db; ++j) {
            Multiply(prod, ai, b.coeffs[j].num);
            AddSigned(t.coeffs[i + j].num, t.coeffs[i + j].num, prod);
        }
    }
}

} // namespace kv::poly
