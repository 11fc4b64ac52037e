#include "integer/Bits.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "integer/Scratch.h"

namespace kv {
namespace {

using Limbs = std::vector<Limb>;

std::size_t limbCount(const BigInteger& x) { return static_cast<std::size_t>(std::abs(x.size)); }

// The operand as it enters a bitwise operation: |x| for x >= 0, otherwise
// the m-limb two's complement of |x| with its zero top limbs dropped (they
// cannot change an AND, OR or XOR).
void formOf(Limbs& f, const BigInteger& x, std::size_t m) {
    const std::size_t n = limbCount(x);
    if (x.size >= 0) {
        f.assign(x.limbs, x.limbs + n);
        return;
    }
    m = CheckedLimbCount(std::max(m, n));
    f.resize(m);
    Limb carry = 1;  // ~|x| + 1; |x| != 0 so nothing carries out of m limbs
    for (std::size_t i = 0; i < m; ++i) {
        const Limb v = ~(i < n ? x.limbs[i] : Limb{0});
        f[i] = v + carry;
        carry = (carry && f[i] == 0) ? 1 : 0;
    }
    while (!f.empty() && f.back() == 0) f.pop_back();
}

void assign(BigInteger& dest, const Limb* p, std::size_t n) {
    while (n > 0 && p[n - 1] == 0) --n;
    dest.size = static_cast<std::int32_t>(n);
    Resize(dest);
    if (n) std::memcpy(dest.limbs, p, n * sizeof(Limb));
}

void assign(BigInteger& dest, const Limbs& v) { assign(dest, v.data(), v.size()); }

enum class Op { And, Or, Xor };

void combine(BigInteger& dest, const BigInteger& a, const BigInteger& b, Op op) {
    static Limbs fa, fb;
    if (op == Op::And ? (a.size == 0 || b.size == 0) : (a.size == 0 && b.size == 0)) {
        assign(dest, nullptr, 0);
        return;
    }
    const std::size_t m = std::max(limbCount(a), limbCount(b));
    formOf(fa, a, m);
    formOf(fb, b, m);
    if (fa.size() < fb.size()) std::swap(fa, fb);  // fa is the longer form
    const std::size_t common = fb.size();
    if (op == Op::And) {
        for (std::size_t i = 0; i < common; ++i) fa[i] &= fb[i];
        fa.resize(common);
    } else if (op == Op::Or) {
        for (std::size_t i = 0; i < common; ++i) fa[i] |= fb[i];
    } else {
        for (std::size_t i = 0; i < common; ++i) fa[i] ^= fb[i];
    }
    assign(dest, fa);
}

// A machine integer seen as a one-limb record; it owns nothing.
struct SmallInteger {
    Limb limb;
    BigInteger rec;
    explicit SmallInteger(std::int32_t v)
        : limb(v < 0 ? Limb(0) - static_cast<Limb>(v) : static_cast<Limb>(v)),
          rec{1, v < 0 ? -1 : (v > 0 ? 1 : 0), &limb} {}
};

// 2^i as a record over a buffer kept between calls.
const BigInteger& powerOfTwo(std::int32_t i) {
    static Limbs buf;
    static BigInteger rec;
    const std::size_t n = static_cast<std::size_t>(i) / 32 + 1;
    buf.assign(n, 0);
    buf[n - 1] = Limb{1} << (i % 32);
    rec = BigInteger{static_cast<std::int32_t>(n), static_cast<std::int32_t>(n), buf.data()};
    return rec;
}

} // namespace

void TwosComplement(BigInteger& dest, const BigInteger& x, std::int32_t numBlocks) {
    static Limbs f;
    if (x.size == 0) {
        assign(dest, nullptr, 0);
        return;
    }
    const BigInteger negative{x.capacity, -static_cast<std::int32_t>(limbCount(x)), x.limbs};
    formOf(f, negative, static_cast<std::size_t>(std::max(numBlocks, 0)));
    assign(dest, f);
}

void TwosComplementOwn(BigInteger& dest, const BigInteger& x) {
    TwosComplement(dest, x, static_cast<std::int32_t>(limbCount(x)));
}

void BitAnd(BigInteger& dest, const BigInteger& a, const BigInteger& b) { combine(dest, a, b, Op::And); }
void BitOr(BigInteger& dest, const BigInteger& a, const BigInteger& b) { combine(dest, a, b, Op::Or); }
void BitXor(BigInteger& dest, const BigInteger& a, const BigInteger& b) { combine(dest, a, b, Op::Xor); }

// With a non-zero a and v > 0 the generic forms reduce to "form of a, lowest
// limb combined with v", and v < 0 takes the multi-limb form of v: exactly the
// generic operation on v as a one-limb record.
void BitAndInt(BigInteger& dest, const BigInteger& a, std::int32_t v) { BitAnd(dest, a, SmallInteger(v).rec); }
void BitOrInt(BigInteger& dest, const BigInteger& a, std::int32_t v) { BitOr(dest, a, SmallInteger(v).rec); }
void BitXorInt(BigInteger& dest, const BigInteger& a, std::int32_t v) { BitXor(dest, a, SmallInteger(v).rec); }

std::int64_t NumBits(const BigInteger& x) {
    const std::size_t n = limbCount(x);
    if (n == 0) return 1;
    return static_cast<std::int64_t>(32 * (n - 1) + std::bit_width(x.limbs[n - 1]));
}

int GetBit(const BigInteger& x, std::int32_t i) {
    if (i < 0 || static_cast<std::size_t>(i) / 32 >= limbCount(x)) return 0;
    return static_cast<int>((x.limbs[i / 32] >> (i % 32)) & 1);
}

void SetBit(BigInteger& dest, const BigInteger& x, std::int32_t i) {
    if (i < 0) CopyInteger(dest, x);
    else BitOr(dest, x, powerOfTwo(i));
}

void FlipBit(BigInteger& dest, const BigInteger& x, std::int32_t i) {
    if (i < 0) CopyInteger(dest, x);
    else BitXor(dest, x, powerOfTwo(i));
}

void ClearBit(BigInteger& dest, const BigInteger& x, std::int32_t i) {
    static Limbs f;
    if (i < 0 || i >= NumBits(x) || x.size == 0) {
        CopyInteger(dest, x);
        return;
    }
    // The bit is tested in the form BitAnd would use: x's own limb count.
    formOf(f, x, limbCount(x));
    const std::size_t w = static_cast<std::size_t>(i) / 32;
    if (w < f.size() && ((f[w] >> (i % 32)) & 1)) BitXor(dest, x, powerOfTwo(i));
    else CopyInteger(dest, x);
}

std::int64_t CountOnes(const BigInteger& x) {
    std::int64_t count = 0;
    for (std::size_t i = 0; i < limbCount(x); ++i) count += std::popcount(x.limbs[i]);
    return count;
}

std::int64_t CompareBits(const BigInteger& x, const BigInteger& y, std::int32_t low, std::int32_t high) {
    if (low < 0 || high < low) return 0;
    // Above both bit lengths every position agrees (both bits are 0); below,
    // the differing positions are the set bits of |x| XOR |y|, a limb at a time.
    const std::size_t xn = limbCount(x), yn = limbCount(y);
    const std::int64_t top = 32 * static_cast<std::int64_t>(std::max(xn, yn));
    const std::int64_t end = std::min<std::int64_t>(high, top - 1);  // last position looked at
    std::int64_t differ = 0;
    for (std::int64_t w = low / 32; w <= end / 32 && low <= end; ++w) {
        const std::size_t k = static_cast<std::size_t>(w);
        Limb d = (k < xn ? x.limbs[k] : 0) ^ (k < yn ? y.limbs[k] : 0);
        if (w == low / 32) d &= ~Limb{0} << (low % 32);
        if (w == end / 32 && end % 32 != 31) d &= (Limb{1} << (end % 32 + 1)) - 1;
        differ += std::popcount(d);
    }
    return static_cast<std::int64_t>(high) - low + 1 - differ;
}

} // namespace kv
