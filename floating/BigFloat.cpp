// Settings, rounding, comparison and the four operations of BigFloat.
// The arithmetic works on limb spans and scratch buffers so that a series
// summed term by term does not allocate per term.
#include "floating/BigFloat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "floating/FloatToolkit.h"
#include "floating/WordProduct.h"
#include "integer/Limbs.h"
#include "integer/MulDiv.h"

namespace kv {

std::int32_t precisionDigits = 16;
std::int32_t precisionWords = 3;
std::int32_t outputDigits = 16;
bool floatRangeError = false;

void SetPrecision(std::int32_t digits) {
    precisionDigits = digits;
    // Rounding needs at least one kept limb; arguments below -7 would give none.
    precisionWords = std::max<std::int32_t>(1, digits / 8 + 1);
}

void SetOutputPrecision(std::int32_t digits) { outputDigits = digits; }

void FloatStartupDefaults() {
    std::int32_t digits = 16;
    outputDigits = digits == 0 ? 16 : (digits < 0 ? -digits : digits);
    precisionWords = 3;
}

// ---------------------------------------------------------------- records

namespace {

std::size_t LimbCount(const BigInteger& m) {
    if (!m.limbs) return 0;
    std::size_t n = Magnitude(m);
    while (n && m.limbs[n - 1] == 0) --n;
    return n;
}

// The rounding of FloatNormalize, from the n > words limbs at p (top one
// non-zero) into dst, which may be p: the magnitude is left-aligned and cut to
// `words` limbs, rounded on the top bit of the limb below (ties away from
// zero), and loses its zero low limbs. e moves with it; returns the limb
// count. Only the top words + 1 limbs of the aligned magnitude decide the
// result, so the low half of a long product costs nothing here.
std::size_t RoundTop(Limb* dst, const Limb* p, std::size_t n, std::size_t words, std::int64_t& e) {
    const unsigned lz = static_cast<unsigned>(std::countl_zero(p[n - 1]));
    const std::size_t below = n - words - 1;  // the rounding limb's index
    Limb round;
    if (lz) {
        const unsigned back = 32 - lz;
        round = (p[below] << lz) | (below ? p[below - 1] >> back : 0);
        // Upward: limb i reads limbs below + i and up, not yet written when dst is p.
        for (std::size_t i = 0; i < words; ++i) dst[i] = (p[below + 1 + i] << lz) | (p[below + i] >> back);
    } else {
        round = p[below];
        std::memmove(dst, p + below + 1, words * sizeof(Limb));
    }
    e += 32 * static_cast<std::int64_t>(below + 1) - lz;
    if (round & 0x80000000u) {
        std::size_t i = 0;
        while (i < words && ++dst[i] == 0) ++i;
        if (i == words) {  // all ones: the carry makes a power of two
            dst[0] = 1;
            e += 32 * static_cast<std::int64_t>(words);
            return 1;
        }
    }
    // No zero low limbs, so exponents stay small and integer tests can look
    // at the lowest limb only.
    std::size_t z = 0;
    while (dst[z] == 0) ++z;  // the top limb is non-zero
    if (z) {
        std::memmove(dst, dst + z, (words - z) * sizeof(Limb));
        e += 32 * static_cast<std::int64_t>(z);
    }
    return words - z;
}

// result = the n limbs at p (top one non-zero, or n == 0; not result's own
// limbs) times 2^e, rounded as FloatNormalize would round them.
void StoreRounded(BigFloat& result, const Limb* p, std::size_t n, bool negative, std::int64_t e) {
    const std::size_t words = static_cast<std::size_t>(precisionWords);
    if (n <= words) {
        AssignLimbs(result.mantissa, p, n, negative);
        if (n == 0) result.exponent = 0;
        else StoreExponent(result, e);
        return;
    }
    const std::size_t rn = RoundTop(DestinationLimbs(result.mantissa, words), p, n, words, e);
    result.mantissa.size = negative ? -static_cast<std::int32_t>(rn) : static_cast<std::int32_t>(rn);
    StoreExponent(result, e);
}

void SetSign(BigInteger& m, bool negative) {
    const std::int32_t n = m.size < 0 ? -m.size : m.size;
    m.size = negative ? -n : n;
}

// Limbs of a scratch record with room for n, grown only, contents kept.
Limb* Room(BigInteger& s, std::size_t n) { return GrowKeep(s, std::max<std::size_t>(n, 1)); }

// ---- word paths ----
// At the precisions of everyday use (a few dozen limbs) the operations spend
// more on converting, copying and rounding 32-bit limbs than on arithmetic.
// Operands up to kFastWords 64-bit words are loaded onto the stack as words,
// worked on there, and rounded straight into the destination with exactly
// the rounding of RoundTop.
using Word = std::uint64_t;
using Wide = unsigned __int128;
constexpr std::size_t kFastWords = 32;

// w[0..) = the n limbs at p as ceil(n/2) words (returned); n > 0.
inline std::size_t LoadWords(Word* w, const Limb* p, std::size_t n) {
    const std::size_t half = n / 2;
    for (std::size_t k = 0; k < half; ++k) std::memcpy(w + k, p + 2 * k, sizeof(Word));
    if (n % 2) w[half] = p[n - 1];
    return (n + 1) / 2;
}

// p[0..n) = 0 with plain stores: for the few words cleared here the call to
// memset that the compiler would make of the loop costs more than the loop.
inline void ClearWords(Word* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        p[i] = 0;
#if defined(__GNUC__)
        __asm__("" : "+r"(i));  // not a memset idiom
#endif
    }
}

inline Limb LimbOf(const Word* w, std::size_t i) { return static_cast<Limb>(w[i / 2] >> (32 * (i % 2))); }

// Bits [64 j + b, 64 j + b + 64) of the words at P, for b < 64.
inline Word Funnel(const Word* P, std::size_t j, unsigned b) { return P[j] >> b | (P[j + 1] << 1) << (63 - b); }

inline void SetSize(BigFloat& result, std::size_t n, bool negative) {
    result.mantissa.size = negative ? -static_cast<std::int32_t>(n) : static_cast<std::int32_t>(n);
}

// result = limbs z .. z + kept of src (src[(z + kept) / 2 + 1] readable)
// times 2^e.
void StoreLimbs(BigFloat& result, const Word* src, std::size_t z, std::size_t kept, bool negative, std::int64_t e) {
    Limb* d = DestinationLimbs(result.mantissa, kept);
    const std::size_t half = kept / 2;
    if (z % 2 == 0) {
        for (std::size_t k = 0; k < half; ++k) std::memcpy(d + 2 * k, src + z / 2 + k, sizeof(Word));
    } else {
        for (std::size_t k = 0; k < half; ++k) {
            const Word w = Funnel(src, z / 2 + k, 32);
            std::memcpy(d + 2 * k, &w, sizeof w);
        }
    }
    if (kept % 2) d[kept - 1] = LimbOf(src, z + kept - 1);
    SetSize(result, kept, negative);
    StoreExponent(result, e);
}

// result = the `words` limbs of R (non-zero; R[(words + 1) / 2] readable)
// times 2^e, without their zero low limbs, as RoundTop leaves a result.
void StoreKept(BigFloat& result, const Word* R, std::size_t words, bool negative, std::int64_t e) {
    std::size_t z = 0;
    while (LimbOf(R, z) == 0) ++z;
    StoreLimbs(result, R, z, words - z, negative, e + 32 * static_cast<std::int64_t>(z));
}

// StoreKept of the window K (rw words, the top one under topMask, `words`
// limbs at 2^s), one unit higher when `up`: a carry out of the window leaves
// the power of two 2^(s + 32 words) above it.
void StoreKeptRoundedUp(BigFloat& result, Word* K, std::size_t rw, Word topMask, bool up, std::size_t words,
                        bool negative, std::int64_t s) {
    K[rw] = 0;
    if (up) {
        std::size_t i = 0;
        while (i < rw && ++K[i] == 0) ++i;
        if (i == rw || (K[rw - 1] & ~topMask)) {  // all ones: a power of two
            K[0] = 1;
            StoreLimbs(result, K, 0, 1, negative, s + 32 * static_cast<std::int64_t>(words));
            return;
        }
    }
    StoreKept(result, K, words, negative, s);
}

// result = the pw words at P (top one non-zero, or pw == 0) times 2^e, as
// StoreRounded stores the same value given as limbs: up to precisionWords
// limbs kept as they are, more cut to that many with the rounding of RoundTop.
// P[pw] and P[pw + 1] must be readable and zero.
void StoreRoundedWords(BigFloat& result, const Word* P, std::size_t pw, bool negative, std::int64_t e) {
    if (pw == 0) {
        FloatSetZero(result);
        return;
    }
    const std::size_t words = static_cast<std::size_t>(precisionWords);
    const std::size_t n = 2 * pw - ((P[pw - 1] >> 32) == 0 ? 1 : 0);
    if (n <= words) {
        StoreLimbs(result, P, 0, n, negative, e);
        return;
    }
    // The kept bits are [s, top], cut straight into the destination; bit
    // s - 1 decides the rounding.
    const std::int64_t top = 64 * static_cast<std::int64_t>(pw) - 1 - std::countl_zero(P[pw - 1]);
    const std::int64_t s = top - 32 * static_cast<std::int64_t>(words) + 1;
    const std::size_t q = static_cast<std::size_t>(s / 64);
    const unsigned b = static_cast<unsigned>(s % 64);
    Limb* d = DestinationLimbs(result.mantissa, words);
    for (std::size_t k = 0; k < words / 2; ++k) {
        const Word w = Funnel(P, q + k, b);
        std::memcpy(d + 2 * k, &w, sizeof w);
    }
    if (words % 2) d[words - 1] = static_cast<Limb>(Funnel(P, q + words / 2, b));
    e += s;
    if ((P[(s - 1) / 64] >> ((s - 1) % 64)) & 1) {
        std::size_t i = 0;
        while (i < words && ++d[i] == 0) ++i;
        if (i == words) {  // all ones: a power of two
            d[0] = 1;
            SetSize(result, 1, negative);
            StoreExponent(result, e + 32 * static_cast<std::int64_t>(words));
            return;
        }
    }
    // No zero low limbs, as RoundTop leaves them.
    std::size_t z = 0;
    while (d[z] == 0) ++z;
    if (z) std::memmove(d, d + z, (words - z) * sizeof(Limb));
    SetSize(result, words - z, negative);
    StoreExponent(result, e + 32 * static_cast<std::int64_t>(z));
}

// FloatMul for mantissas of up to 2 kMaxWords limbs. Operands of similar
// length multiply by unrolled columns, and only from the column where the
// left-out products can no longer reach the rounding bit: they add less than
// 2^(64 (first + 1) + 5), so when a bit of the partial sum between there and
// the rounding bit is zero no carry can cross it, and the rounding is that of
// the exact product. Otherwise (about once in 2^59) the whole product.
// P = the product of the an limbs at a and the bn limbs at b (enough of it
// for the rounding to precisionWords limbs); returns its word count with the
// top word non-zero, P[pw] and P[pw + 1] zero.
std::size_t ProductWords(Word* P, const Limb* a, std::size_t an, const Limb* b, std::size_t bn) {
    using wordproduct::kMaxWords;
    Word A[kMaxWords], B[kMaxWords];
    std::size_t aw = LoadWords(A, a, an), bw = LoadWords(B, b, bn);
    const std::size_t n = std::max(aw, bw);
    std::size_t pw;
    if (2 * std::min(aw, bw) < n) {
        if (aw >= bw) limbs::w64::mul_basecase(P, A, aw, B, bw);
        else limbs::w64::mul_basecase(P, B, bw, A, aw);
        pw = aw + bw;
    } else {
        ClearWords(A + aw, n - aw);
        ClearWords(B + bw, n - bw);
        const std::int64_t bits = 32 * static_cast<std::int64_t>(precisionWords);
        // The product's top bit is at least ta + tb, so the rounding bit is
        // at or above sMin - 1; the columns from `first` on cover it with a
        // word to spare, in which the carry from the left-out ones stops
        // unless its bits 5 and up are all ones.
        const std::int64_t ta = 32 * static_cast<std::int64_t>(an) - 1 - std::countl_zero(a[an - 1]);
        const std::int64_t tb = 32 * static_cast<std::int64_t>(bn) - 1 - std::countl_zero(b[bn - 1]);
        const std::int64_t sMin = ta + tb - bits + 1;
        const std::size_t first = sMin > 3 * 64 ? static_cast<std::size_t>((sMin - 1) / 64 - 2) : 0;
        P[first + 1] = 0;  // written by MulColumns; set for the compiler's sake
        wordproduct::MulColumns(P, A, B, n, first);
        // P[0..first) is left unset: rounding reads from word first + 2 up.
        if (first && (P[first + 1] >> 5) == (~Word{0} >> 5)) wordproduct::MulColumns(P, A, B, n, 0);
        pw = 2 * n;
    }
    while (P[pw - 1] == 0) --pw;
    P[pw] = P[pw + 1] = 0;
    return pw;
}

} // namespace

void FloatRelease(BigFloat& x) {
    ReleaseInteger(x.mantissa);
    x.exponent = 0;
}

void FloatSetZero(BigFloat& x) {
    x.mantissa.size = 0;
    x.exponent = 0;
}

void FloatCopy(BigFloat& dest, const BigFloat& src) {
    if (&dest == &src) return;
    AssignLimbs(dest.mantissa, src.mantissa.limbs, Magnitude(src.mantissa), src.mantissa.size < 0);
    dest.exponent = dest.mantissa.size ? src.exponent : 0;
}

void FloatNegate(BigFloat& result, const BigFloat& x) {
    FloatCopy(result, x);
    result.mantissa.size = -result.mantissa.size;
}

void FloatAbs(BigFloat& result, const BigFloat& x) {
    FloatCopy(result, x);
    SetSign(result.mantissa, false);
}

void FloatPow2(BigFloat& result, std::int32_t k) {
    const Limb one = 1;
    AssignLimbs(result.mantissa, &one, 1, false);
    result.exponent = k;
}

// ---------------------------------------------------------------- rounding

void NormalizeParts(BigInteger& m, std::int64_t& e) {
    if (m.size == 0) {
        e = 0;
        return;
    }
    const bool negative = m.size < 0;
    std::size_t n = LimbCount(m);
    if (n == 0) {
        ReleaseInteger(m);
        e = 0;
        return;
    }
    const std::size_t words = static_cast<std::size_t>(precisionWords);
    auto finish = [&] { m.size = negative ? -static_cast<std::int32_t>(n) : static_cast<std::int32_t>(n); };
    if (n <= words) {
        finish();
        return;
    }
    n = RoundTop(m.limbs, m.limbs, n, words, e);
    finish();
}

void FloatNormalize(BigFloat& x) {
    std::int64_t e = x.exponent;
    NormalizeParts(x.mantissa, e);
    if (x.mantissa.size == 0)
        x.exponent = 0;
    else
        StoreExponent(x, e);
}

std::int64_t TopBit64(const BigFloat& x) {
    const std::size_t n = LimbCount(x.mantissa);
    if (n == 0) return 0;
    return 32 * static_cast<std::int64_t>(n) + x.exponent - std::countl_zero(x.mantissa.limbs[n - 1]) - 1;
}

std::int32_t FloatTopBit(const BigFloat& x) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(TopBit64(x), INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------- comparison

namespace {

// A magnitude as it is after rounding to the current precision.
struct RoundedMagnitude {
    const Limb* p;
    std::size_t n;
    std::int64_t e;
};

RoundedMagnitude Rounded(const BigFloat& x, Scratch<BigFloat>& s) {
    const std::size_t n = LimbCount(x.mantissa);
    if (n <= static_cast<std::size_t>(precisionWords)) return {x.mantissa.limbs, n, x.exponent};
    FloatCopy(s, x);
    std::int64_t e = x.exponent;
    NormalizeParts(s->mantissa, e);
    return {s->mantissa.limbs, Magnitude(s->mantissa), e};
}

// Limb j of the magnitude shifted left by s bits (s < 32, no bits lost on top).
Limb ShiftedLimb(const RoundedMagnitude& v, unsigned s, std::size_t j) {
    Limb l = v.p[j] << s;
    if (s && j > 0) l |= v.p[j - 1] >> (32 - s);
    return l;
}

int CompareRounded(const RoundedMagnitude& a, const RoundedMagnitude& b) {
    const unsigned sa = std::countl_zero(a.p[a.n - 1]), sb = std::countl_zero(b.p[b.n - 1]);
    const std::int64_t ta = 32 * static_cast<std::int64_t>(a.n) + a.e - sa;
    const std::int64_t tb = 32 * static_cast<std::int64_t>(b.n) + b.e - sb;
    if (ta != tb) return ta > tb ? 1 : -1;
    const std::size_t common = std::min(a.n, b.n);
    for (std::size_t k = 1; k <= common; ++k) {
        const Limb la = ShiftedLimb(a, sa, a.n - k), lb = ShiftedLimb(b, sb, b.n - k);
        if (la != lb) return la > lb ? 1 : -1;
    }
    for (std::size_t j = a.n - common; j-- > 0;)
        if (ShiftedLimb(a, sa, j)) return 1;
    for (std::size_t j = b.n - common; j-- > 0;)
        if (ShiftedLimb(b, sb, j)) return -1;
    return 0;
}

} // namespace

int FloatCompareMagnitude(const BigFloat& x, const BigFloat& y) {
    const std::size_t xn = LimbCount(x.mantissa), yn = LimbCount(y.mantissa);
    if (xn == 0 || yn == 0) return xn == yn ? 0 : (yn == 0 ? 1 : -1);
    // Same length and exponent, neither rounded: the limbs compare as they are
    // (a series' sum against its next value, most of the time), two at a time.
    if (xn == yn && x.exponent == y.exponent && xn <= static_cast<std::size_t>(precisionWords)) {
        const Limb *a = x.mantissa.limbs, *b = y.mantissa.limbs;
        std::size_t i = xn;
        for (; i >= 2; i -= 2) {
            Word u, v;
            std::memcpy(&u, a + i - 2, sizeof u);
            std::memcpy(&v, b + i - 2, sizeof v);
            if (u != v) return u > v ? 1 : -1;
        }
        if (i && a[0] != b[0]) return a[0] > b[0] ? 1 : -1;
        return 0;
    }
    static Scratch<BigFloat> a, b;
    return CompareRounded(Rounded(x, a), Rounded(y, b));
}

int FloatCompare(const BigFloat& x, const BigFloat& y) {
    const int m = FloatCompareMagnitude(x, y);
    const bool xn = x.mantissa.size < 0, yn = y.mantissa.size < 0;
    if (m == 0) return (!xn && yn) ? 1 : ((xn && !yn) ? -1 : 0);
    if (m == 1) return xn ? -1 : 1;
    return yn ? 1 : -1;
}

// ---------------------------------------------------------------- addition

namespace {
// Sums, products and quotients of up to this many limbs are formed on the stack.
constexpr std::size_t kStackLimbs = 256;
} // namespace

namespace {

// Guard bits kept below the working precision when the smaller operand is
// cut: with at least two, a cut operand's bits below the window act only as
// a sticky bit, and the rounding of the exact sum is unchanged.
constexpr std::int64_t kAddGuardBits = 64;

// dst[0..n) = |m| shifted left by `shift` bits (right and cut when negative);
// only the limbs the value does not cover are cleared.
void PlaceShifted(Limb* dst, std::size_t n, const BigInteger& m, std::size_t mn, std::int64_t shift) {
    std::size_t from = 0, to = 0;  // the limbs written below
    if (shift >= 0) {
        const std::size_t q = static_cast<std::size_t>(shift / 32);
        const unsigned bits = static_cast<unsigned>(shift % 32);
        from = q;
        to = q + mn;
        if (bits) {
            const Limb out = limbs::lshift(dst + q, m.limbs, mn, bits);
            if (to < n) dst[to++] = out;
        } else {
            std::memcpy(dst + q, m.limbs, mn * sizeof(Limb));
        }
    } else if (const std::uint64_t s = static_cast<std::uint64_t>(-shift); s / 32 < mn) {
        const std::size_t q = static_cast<std::size_t>(s / 32);
        const unsigned bits = static_cast<unsigned>(s % 32);
        to = mn - q;
        if (bits)
            limbs::rshift(dst, m.limbs + q, mn - q, bits);
        else
            std::memcpy(dst, m.limbs + q, (mn - q) * sizeof(Limb));
    }
    std::memset(dst, 0, from * sizeof(Limb));
    std::memset(dst + to, 0, (n - to) * sizeof(Limb));
}

// True when |m| (exponent e) has a non-zero bit below position `below`.
bool HasBitsBelow(const BigInteger& m, std::size_t mn, std::int32_t e, std::int64_t below) {
    if (below <= e) return false;
    const std::uint64_t s = static_cast<std::uint64_t>(below - e);
    const std::size_t q = static_cast<std::size_t>(std::min<std::uint64_t>(s / 32, mn));
    for (std::size_t i = 0; i < q; ++i)
        if (m.limbs[i]) return true;
    const unsigned bits = static_cast<unsigned>(s % 32);
    return q < mn && bits && (m.limbs[q] & ((Limb(1) << bits) - 1));
}

// Words covering the sums of the word path: the working precision, its
// guard bits and a word to spare.
constexpr std::size_t kAddWords = kFastWords + 4;

// dst[0..dn) = floor(the n limbs at src times 2^shift), cut to dn words.
void PlaceWords(Word* dst, std::size_t dn, const Limb* src, std::size_t n, std::int64_t shift) {
    Word S[kAddWords + 2];
    const std::size_t sn = LoadWords(S, src, n);
    S[sn] = 0;
    std::size_t m;  // words written from S
    if (shift >= 0) {
        const std::size_t q = std::min(static_cast<std::size_t>(shift / 64), dn);
        const unsigned b = static_cast<unsigned>(shift % 64);
        ClearWords(dst, q);
        dst += q;
        dn -= q;
        m = std::min(sn + 1, dn);
        if (b == 0) {
            for (std::size_t i = 0; i < m; ++i) dst[i] = S[i];
        } else {
            Word prev = 0;
            for (std::size_t i = 0; i < m; ++i) {
                const Word w = S[i];
                dst[i] = w << b | prev >> (64 - b);
                prev = w;
            }
        }
    } else {
        const std::uint64_t r = static_cast<std::uint64_t>(-shift);
        const std::size_t q = static_cast<std::size_t>(std::min<std::uint64_t>(r / 64, sn));
        const unsigned b = static_cast<unsigned>(r % 64);
        m = std::min(dn, sn - q);
        if (b == 0) {
            for (std::size_t j = 0; j < m; ++j) dst[j] = S[q + j];
        } else {
            for (std::size_t j = 0; j < m; ++j) dst[j] = S[q + j] >> b | S[q + j + 1] << (64 - b);
        }
    }
    ClearWords(dst + m, dn - m);
}

// AddOrSubtract when the tops of H and L are at least two bits apart and H
// has no bits below the kept window [s, s + 32 precisionWords) that its top
// bit starts: the sum's top then stays where H's is, or moves by one, and the
// rounded result is H's window plus or minus L rounded into it. Returns
// false, with result untouched, when the top moves: the caller then sums
// exactly. Both ways give the exactly rounded sum.
bool AddInWindow(BigFloat& result, const BigFloat& H, std::size_t hn, bool hneg, const BigFloat& L, std::size_t ln,
                 bool lneg, std::int64_t tH) {
    const std::size_t words = static_cast<std::size_t>(precisionWords), rw = (words + 1) / 2;
    const std::int64_t bits = 32 * static_cast<std::int64_t>(words);
    const std::int64_t s = tH - bits + 1;
    if (H.exponent < s) return false;
    // A sum that fits the precision from its lowest bit up is kept exact, as
    // it is, with that lowest bit's exponent: left to the caller.
    if (L.exponent >= s - 1 && (tH - std::min(H.exponent, L.exponent)) / 32 < static_cast<std::int64_t>(words))
        return false;
    Word K[kFastWords + 2], T[kFastWords + 2];
    // K = H / 2^s, with its top bit at bits - 1 (H.exponent == s: H fills the window).
    if (H.exponent == s) LoadWords(K, H.mantissa.limbs, hn);
    else PlaceWords(K, rw, H.mantissa.limbs, hn, H.exponent - s);
    // T = floor(|L| / 2^s); `half` is |L|'s bit s - 1.
    PlaceWords(T, rw, L.mantissa.limbs, ln, L.exponent - s);
    bool half = false;
    if (const std::int64_t at = s - 1 - L.exponent; at >= 0 && static_cast<std::uint64_t>(at) < 32 * ln)
        half = (L.mantissa.limbs[at / 32] >> (at % 32)) & 1;
    const Word topMask = words % 2 ? 0xFFFFFFFF : ~Word{0};
    bool round;
    if (hneg == lneg) {
        // kept = K + T; a carry past the window moves the top up.
        if (limbs::w64::add_n(K, K, T, rw) || (K[rw - 1] & ~topMask)) return false;
        round = half;
    } else {
        // H - L = 2^(s - 1) (2K - U) with U = 2T + half + below, where
        // `below` says |L| has bits under s - 1: kept = K - ceil(U / 2), and
        // the rounding bit is U's lowest, so the result is K - floor(U / 2).
        const bool below = L.exponent < s - 1 && HasBitsBelow(L.mantissa, ln, L.exponent, s - 1);
        round = half != below;
        limbs::w64::sub_n(K, K, T, rw);  // never below zero: H > L
        if (half && below) limbs::w64::sub_1(K, K, rw, 1);
        // The top moved down unless kept = K - round keeps bit bits - 1.
        const Word topBit = Word{1} << ((bits - 1) % 64);
        const Word t = K[rw - 1] & topMask;
        if (!(t & topBit)) return false;
        if (round && t == topBit) {
            std::size_t i = 0;
            while (i + 1 < rw && K[i] == 0) ++i;
            if (i + 1 == rw) return false;  // K = 2^(bits - 1): kept is below it
        }
        K[rw] = 0;
        StoreKept(result, K, words, hneg, s);
        return true;
    }
    StoreKeptRoundedUp(result, K, rw, topMask, round, words, hneg, s);
    return true;
}

// result = x + (negateY ? -y : y): the exact sum, rounded once by
// NormalizeParts, so the result depends only on the two values. The sum is
// formed exactly from a window bottom `base` up; the operand with the lower
// top bit may reach below it, and then its cut part is replaced by one
// sticky bit under everything else. This is exact in rounding whenever the
// result's top bit is at least 2 guard bits above base + precision, which
// holds unless the two operands cancel (opposite signs, tops at most one bit
// apart); those are summed exactly, at a cost bounded by their lengths.
void AddOrSubtract(BigFloat& result, const BigFloat& x, const BigFloat& y, bool negateY) {
    if (FloatIsZero(x)) {
        FloatCopy(result, y);
        if (negateY) result.mantissa.size = -result.mantissa.size;
        return;
    }
    if (FloatIsZero(y)) {
        FloatCopy(result, x);
        return;
    }
    const bool xneg = x.mantissa.size < 0;
    const bool yneg = (y.mantissa.size < 0) != negateY;
    const std::int64_t tx = TopBit64(x), ty = TopBit64(y);
    // Operands equal at the working precision add to exactly twice the first
    // or to zero, so that a == b always means a - b == 0. Rounding moves a
    // top bit up by one at most: tops two apart are never equal.
    if (tx - ty <= 1 && ty - tx <= 1 && FloatCompareMagnitude(x, y) == 0) {
        if (xneg != yneg) {
            FloatSetZero(result);
            return;
        }
        const std::int64_t e = static_cast<std::int64_t>(x.exponent) + 1;
        FloatCopy(result, x);
        if (StoreExponent(result, e)) FloatNormalize(result);
        return;
    }
    const bool xHigh = tx >= ty;
    const BigFloat& H = xHigh ? x : y;
    const BigFloat& L = xHigh ? y : x;
    const bool hneg = xHigh ? xneg : yneg, lneg = xHigh ? yneg : xneg;
    const std::int64_t tH = std::max(tx, ty), gap = tH - std::min(tx, ty);
    const std::size_t hn = LimbCount(H.mantissa), ln = LimbCount(L.mantissa);
    const std::int64_t eH = H.exponent, eL = L.exponent;
    if (gap >= 2 && hn <= 2 * kAddWords && ln <= 2 * kAddWords &&
        precisionWords <= static_cast<std::int32_t>(2 * kFastWords) && AddInWindow(result, H, hn, hneg, L, ln, lneg, tH))
        return;

    std::int64_t base = std::min(eH, eL);
    bool sticky = false;
    if (hneg == lneg || gap > 1) {
        const std::int64_t window = std::min(eH, tH - 32 * static_cast<std::int64_t>(precisionWords) - kAddGuardBits);
        if (eL < window) {
            base = window;
            sticky = HasBitsBelow(L.mantissa, ln, L.exponent, base);
        }
    }
    // The sticky bit gets a limb of its own below base.
    const std::int64_t E = sticky ? base - 32 : base;
    const std::size_t rn = static_cast<std::size_t>((tH - E) / 32) + 2;

    static ScratchInteger hs, ls;
    Limb localA[kStackLimbs], localB[kStackLimbs];
    Limb* a = rn <= kStackLimbs ? localA : Room(hs, rn);
    Limb* b = rn <= kStackLimbs ? localB : Room(ls, rn);
    PlaceShifted(a, rn, H.mantissa, hn, eH - E);
    if (sticky) {
        PlaceShifted(b + 1, rn - 1, L.mantissa, ln, eL - base);
        b[0] = 1;
    } else {
        PlaceShifted(b, rn, L.mantissa, ln, eL - E);
    }

    bool rneg = hneg;
    if (hneg == lneg) {
        limbs::add_n(a, a, b, rn);  // rn has a spare top limb
    } else {
        const int c = limbs::cmp(a, b, rn);
        if (c == 0) {
            FloatSetZero(result);
            return;
        }
        if (c > 0) {
            limbs::sub_n(a, a, b, rn);
        } else {
            limbs::sub_n(a, b, a, rn);
            rneg = lneg;
        }
    }
    std::size_t n = rn;
    while (a[n - 1] == 0) --n;  // not zero: equal magnitudes returned above
    StoreRounded(result, a, n, rneg, E);
}

} // namespace

void FloatAdd(BigFloat& result, const BigFloat& x, const BigFloat& y) { AddOrSubtract(result, x, y, false); }
void FloatSub(BigFloat& result, const BigFloat& x, const BigFloat& y) { AddOrSubtract(result, x, y, true); }

// ---------------------------------------------------------------- product, quotient, power

void FloatMul(BigFloat& result, const BigFloat& x, const BigFloat& y) {
    const std::size_t an = LimbCount(x.mantissa), bn = LimbCount(y.mantissa);
    if (an == 0 || bn == 0) {
        FloatSetZero(result);
        return;
    }
    const bool negative = (x.mantissa.size < 0) != (y.mantissa.size < 0);
    const std::int64_t e = static_cast<std::int64_t>(x.exponent) + y.exponent;
    if (an <= 2 * wordproduct::kMaxWords && bn <= 2 * wordproduct::kMaxWords &&
        precisionWords <= static_cast<std::int32_t>(2 * kFastWords)) {
        Word P[2 * wordproduct::kMaxWords + 2];
        StoreRoundedWords(result, P, ProductWords(P, x.mantissa.limbs, an, y.mantissa.limbs, bn), negative, e);
        return;
    }
    static ScratchInteger prod;
    Limb local[kStackLimbs];
    Limb* r = an + bn <= kStackLimbs ? local : Room(prod, an + bn);
    if (x.mantissa.limbs == y.mantissa.limbs && an == bn)
        limbs::sqr(r, x.mantissa.limbs, an);
    else if (an >= bn)
        limbs::mul(r, x.mantissa.limbs, an, y.mantissa.limbs, bn);
    else
        limbs::mul(r, y.mantissa.limbs, bn, x.mantissa.limbs, an);
    std::size_t n = an + bn;
    while (r[n - 1] == 0) --n;  // the product of non-zero values is non-zero
    StoreRounded(result, r, n, negative, e);
}

namespace {

// Division by a one-limb d, 64 bits a step: the divisor is shifted to a
// normalized 64-bit D, the dividend's words on the fly with it, and each step
// divides two words by D with its reciprocal (two products, no hardware
// division). The series divide by small integers once per term, and by the
// same few: the reciprocals are cached.
class LimbDivisor {
public:
    explicit LimbDivisor(Limb d)
        : shift_(32 + static_cast<unsigned>(std::countl_zero(d))), D_(static_cast<std::uint64_t>(d) << shift_) {
        Cached& c = cache_[d % kCacheSize];
        if (c.d != d) {
            // floor((2^128 - 1) / D) - 2^64; the high word ~D is below D.
            c.v = static_cast<std::uint64_t>(((static_cast<unsigned __int128>(~D_) << 64) | ~std::uint64_t{0}) / D_);
            c.d = d;
        }
        v_ = c.v;
    }
    // q[0..n) = the dividend / d, where the dividend is the limbs at x over
    // `zeros` zero limbs, n limbs in all.
    void Divide(Limb* q, const Limb* x, std::size_t n, std::size_t zeros) const {
        auto limb = [&](std::size_t k) -> std::uint64_t { return k >= zeros && k < n ? x[k - zeros] : 0; };
        auto word = [&](std::size_t j) -> std::uint64_t {  // limbs 2j and 2j + 1
            const std::size_t k = 2 * j;
            if (k >= zeros && k + 1 < n) {
                std::uint64_t w;
                std::memcpy(&w, x + (k - zeros), sizeof w);
                return w;
            }
            return limb(k) | limb(k + 1) << 32;
        };
        auto store = [&](std::size_t j, std::uint64_t w) {
            q[2 * j] = static_cast<Limb>(w);
            if (2 * j + 1 < n) q[2 * j + 1] = static_cast<Limb>(w >> 32);
        };
        const std::size_t wn = (n + 1) / 2;
        std::uint64_t high = word(wn - 1);
        std::uint64_t r = high >> (64 - shift_);  // below D
        for (std::size_t j = wn - 1; j > 0; --j) {
            const std::uint64_t low = word(j - 1);
            store(j, Step(r, (high << shift_) | (low >> (64 - shift_))));
            high = low;
        }
        store(0, Step(r, high << shift_));
    }

    // q[stop..n + zeros) = those words of the quotient of the n words at x
    // over `zeros` zero words by d (the top ones come first).
    void DivideWords(Word* q, const Word* x, std::size_t n, std::size_t zeros, std::size_t stop = 0) const {
        // A copy, so that the stores to q (words too) cannot be taken to
        // change the divisor between steps.
        const LimbDivisor self = *this;
        const unsigned shift = shift_;
        Word high = x[n - 1];
        std::uint64_t r = high >> (64 - shift);  // below D
        Word* out = q + zeros;
        for (std::size_t j = n - 1; j > 0; --j) {
            if (zeros + j < stop) return;
            const Word low = x[j - 1];
            out[j] = self.Step(r, (high << shift) | (low >> (64 - shift)));
            high = low;
        }
        if (zeros < stop) return;
        out[0] = self.Step(r, high << shift);
        for (std::size_t j = zeros; j-- > stop;) q[j] = self.Step(r, 0);
    }

private:
    static constexpr std::size_t kCacheSize = 256;
    struct Cached {
        Limb d;
        std::uint64_t v;
    };
    static inline Cached cache_[kCacheSize] = {};  // d = 0 never matches

    // The quotient of r:u by D (r < D), the remainder left in r.
    std::uint64_t Step(std::uint64_t& r, std::uint64_t u) const {
        unsigned __int128 p = static_cast<unsigned __int128>(v_) * r;
        p += (static_cast<unsigned __int128>(r + 1) << 64) | u;
        std::uint64_t q = static_cast<std::uint64_t>(p >> 64);
        const std::uint64_t low = static_cast<std::uint64_t>(p);
        std::uint64_t rem = u - q * D_;
        // Taken about half the time: a mask, not a branch.
        const std::uint64_t mask = 0 - static_cast<std::uint64_t>(rem > low);
        q += mask;
        rem += mask & D_;
        if (rem >= D_) {
            ++q;
            rem -= D_;
        }
        r = rem;
        return q;
    }

    unsigned shift_;
    std::uint64_t D_, v_;
};

} // namespace

bool FloatDiv(BigFloat& result, const BigFloat& x, const BigFloat& y) {
    const std::size_t xn = LimbCount(x.mantissa), yn = LimbCount(y.mantissa);
    if (yn == 0) return false;
    if (xn == 0) {
        FloatSetZero(result);
        return true;
    }
    // Pre-shift just enough for a quotient of precisionWords + 1 or + 2 limbs.
    const std::int64_t k = static_cast<std::int64_t>(precisionWords) - static_cast<std::int64_t>(xn) +
                           static_cast<std::int64_t>(yn) + 1;
    const std::size_t shift = k > 0 ? static_cast<std::size_t>(k) : 0;
    const std::size_t an = xn + shift;
    static ScratchInteger dividend, quot;
    Limb local[kStackLimbs];
    Limb* q = an <= kStackLimbs ? local : Room(quot, an);
    std::size_t qn;
    const bool negative = (x.mantissa.size < 0) != (y.mantissa.size < 0);
    const std::int64_t e = static_cast<std::int64_t>(x.exponent) - 32 * static_cast<std::int64_t>(shift) - y.exponent;
    if (yn == 1 && an <= 2 * kAddWords && precisionWords <= static_cast<std::int32_t>(2 * kFastWords)) {
        // The dividend as words: x's limbs over `shift` zero limbs.
        Word X[kAddWords + 1], Q[kAddWords + 2];
        const std::size_t aw = (an + 1) / 2, low = shift / 2;
        std::size_t xw = LoadWords(X, x.mantissa.limbs, xn);
        if (shift % 2) X[xw] = limbs::w64::lshift(X, X, xw, 32);
        xw = aw - low;
        LimbDivisor(y.mantissa.limbs[0]).DivideWords(Q, X, xw, low);
        std::size_t qw = aw;
        while (qw && Q[qw - 1] == 0) --qw;
        Q[qw] = Q[qw + 1] = 0;
        StoreRoundedWords(result, Q, qw, negative, e);
        return true;
    }
    if (yn == 1) {
        // The dividend is x's limbs over `shift` zero limbs.
        LimbDivisor(y.mantissa.limbs[0]).Divide(q, x.mantissa.limbs, an, shift);
        qn = an;
    } else {
        Limb* a = Room(dividend, an);
        std::memset(a, 0, shift * sizeof(Limb));
        std::memcpy(a + shift, x.mantissa.limbs, xn * sizeof(Limb));
        limbs::div_q(q, a, an, y.mantissa.limbs, yn);
        qn = an - yn + 1;
    }
    while (qn && q[qn - 1] == 0) --qn;
    StoreRounded(result, q, qn, negative, e);
    return true;
}

void FloatMulDiv(BigFloat& result, const BigFloat& x, const BigFloat& y, std::int64_t d) {
    const std::size_t an = LimbCount(x.mantissa), bn = LimbCount(y.mantissa);
    const std::size_t words = static_cast<std::size_t>(precisionWords), rw = (words + 1) / 2;
    if (an && bn && d > 0 && d <= 0xFFFFFFFF && an <= 2 * wordproduct::kMaxWords &&
        bn <= 2 * wordproduct::kMaxWords && words <= 2 * kFastWords) {
        Word P[2 * wordproduct::kMaxWords + 2];
        const std::size_t pw = ProductWords(P, x.mantissa.limbs, an, y.mantissa.limbs, bn);
        const std::int64_t top = 64 * static_cast<std::int64_t>(pw) - 1 - std::countl_zero(P[pw - 1]);
        const std::int64_t s = top - 32 * static_cast<std::int64_t>(words) + 1;
        const std::int64_t e = static_cast<std::int64_t>(x.exponent) + y.exponent + s;
        // The stored product's exponent lies in [e, e + 32 words): in range,
        // or the plain way flags it.
        if (s >= 1 && e >= INT32_MIN && e + 32 * static_cast<std::int64_t>(words) <= INT32_MAX) {
            // The product rounded as FloatMul rounds it, into X above a zero
            // word. FloatDiv's dividend is that product's limbs (the window
            // less its z zero low limbs) over z + 2 zero limbs: the window
            // over two, whatever z is.
            Word X[kFastWords + 2];
            X[0] = 0;
            const std::size_t q = static_cast<std::size_t>(s / 64);
            const unsigned b = static_cast<unsigned>(s % 64);
            for (std::size_t i = 0; i < rw; ++i) X[1 + i] = Funnel(P, q + i, b);
            bool power = false;
            if ((P[(s - 1) / 64] >> ((s - 1) % 64)) & 1) {
                std::size_t i = 1;
                while (i <= rw && ++X[i] == 0) ++i;
                power = i > rw || (words % 2 && (X[rw] >> 32));
            }
            if (!power) {  // a rounded product of one limb takes the plain way
                Word Q[kFastWords + 4];
                LimbDivisor(static_cast<Limb>(d)).DivideWords(Q, X, rw + 1, 0);
                std::size_t qw = rw + 1;
                while (Q[qw - 1] == 0) --qw;
                Q[qw] = Q[qw + 1] = 0;
                const bool negative = (x.mantissa.size < 0) != (y.mantissa.size < 0);
                StoreRoundedWords(result, Q, qw, negative, e - 64);
                return;
            }
        }
    }
    static Scratch<BigFloat> product, divisor;
    FloatMul(product, x, y);
    FloatDiv(result, product, SmallInt(divisor, d));
}

namespace {

// FloatAddQuotient when the sum fills its window [s, s + 32 precisionWords),
// the quotient's sign is the sum's or not, and the quotient lies at least 64
// bits below the sum's rounding bit s - 1: the sum then sees the quotient's
// bits from s - 1 up, so the quotient is divided out only down to 64 bits
// under s - 1. Those 64 bits must hold both a one and a zero: the rounding of
// the quotient to precisionWords limbs (well below them) then cannot carry
// into the bits the sum sees, and the quotient has bits below s - 1. With
// that, the sum is AddInWindow's with T = floor(|q| / 2^s), half = bit s - 1
// and `below` set. Returns false, result untouched, when any of it fails.
bool AddQuotientInWindow(BigFloat& result, const BigFloat& sum, const BigFloat& x, const BigFloat& divisor, bool qneg) {
    const Limb d = divisor.mantissa.limbs[0];
    const std::size_t words = static_cast<std::size_t>(precisionWords), rw = (words + 1) / 2;
    const std::int64_t bits = 32 * static_cast<std::int64_t>(words);
    const std::size_t hn = LimbCount(sum.mantissa), xn = LimbCount(x.mantissa);
    if (hn != words || !(sum.mantissa.limbs[hn - 1] >> 31) || words > 2 * kFastWords) return false;
    const std::int64_t s = sum.exponent;  // the sum fills its window
    // FloatDiv's dividend: x over `shift` zero limbs, the quotient's bit 0 at e.
    const std::int64_t k = static_cast<std::int64_t>(words) - static_cast<std::int64_t>(xn) + 2;
    const std::size_t shift = k > 0 ? static_cast<std::size_t>(k) : 0, an = xn + shift;
    if (an > 2 * kAddWords) return false;
    const std::int64_t e = static_cast<std::int64_t>(x.exponent) - 32 * static_cast<std::int64_t>(shift) - divisor.exponent;
    // The quotient's top bit is at most tX - td; its rounding cuts at least
    // 64 bits below sigma, the sum's rounding bit in the quotient's terms.
    const std::int64_t tX = 32 * static_cast<std::int64_t>(an) - 1 - std::countl_zero(x.mantissa.limbs[xn - 1]);
    const std::int64_t td = 31 - std::countl_zero(d);
    const std::int64_t sigma = s - 1 - e;
    if (sigma < 64 || sigma - 64 < tX - td - bits + 1) return false;
    Word X[kAddWords + 1], Q[kAddWords + 3];
    const std::size_t aw = (an + 1) / 2, low = shift / 2;
    std::size_t xw = LoadWords(X, x.mantissa.limbs, xn);
    if (shift % 2) X[xw] = limbs::w64::lshift(X, X, xw, 32);
    xw = aw - low;
    const std::size_t stop = static_cast<std::size_t>((sigma - 64) / 64);
    if (stop >= aw) return false;  // the whole quotient is below the bits seen
    LimbDivisor(d).DivideWords(Q, X, xw, low, stop);
    Q[aw] = Q[aw + 1] = 0;
    const Word seen = Funnel(Q, stop, static_cast<unsigned>((sigma - 64) % 64));  // bits sigma - 64 .. sigma - 1
    if (seen == 0 || seen == ~Word{0}) return false;
    Word K[kFastWords + 2], T[kFastWords + 2];
    LoadWords(K, sum.mantissa.limbs, hn);
    // T's words from m up are zero: the quotient ends below them.
    const std::size_t from = static_cast<std::size_t>((sigma + 1) / 64);
    const unsigned at = static_cast<unsigned>((sigma + 1) % 64);
    const std::size_t m = std::min(rw, aw > from ? aw - from : 0);
    for (std::size_t i = 0; i < m; ++i) T[i] = Funnel(Q, from + i, at);
    const bool half = (Q[sigma / 64] >> (sigma % 64)) & 1;
    const Word topMask = words % 2 ? 0xFFFFFFFF : ~Word{0};
    const bool hneg = sum.mantissa.size < 0;
    if (hneg == qneg) {
        Word carry = 0;
        for (std::size_t i = 0; i < m; ++i) {
            const Word t = K[i] + carry;
            carry = t < carry;
            K[i] = t + T[i];
            carry += K[i] < T[i];
        }
        for (std::size_t i = m; carry && i < rw; ++i) carry = ++K[i] == 0;
        if (carry || (K[rw - 1] & ~topMask)) return false;
        StoreKeptRoundedUp(result, K, rw, topMask, half, words, hneg, s);
        return true;
    } else {
        // AddInWindow's difference with `below` set: K - T - half, rounded
        // from kept = that - !half.
        ClearWords(T + m, rw - m);
        limbs::w64::sub_n(K, K, T, rw);
        if (half) limbs::w64::sub_1(K, K, rw, 1);
        const Word topBit = Word{1} << ((bits - 1) % 64);
        const Word t = K[rw - 1] & topMask;
        if (!(t & topBit)) return false;
        if (!half && t == topBit) {
            std::size_t i = 0;
            while (i + 1 < rw && K[i] == 0) ++i;
            if (i + 1 == rw) return false;
        }
        K[rw] = 0;
    }
    StoreKept(result, K, words, hneg, s);
    return true;
}

} // namespace

bool FloatAddQuotient(BigFloat& result, const BigFloat& sum, const BigFloat& x, const BigFloat& d) {
    const std::size_t dn = LimbCount(d.mantissa);
    if (dn == 0) return false;
    const bool qneg = (x.mantissa.size < 0) != (d.mantissa.size < 0);
    if (dn == 1 && !FloatIsZero(sum) && !FloatIsZero(x) && AddQuotientInWindow(result, sum, x, d, qneg)) return true;
    static Scratch<BigFloat> q;
    FloatDiv(q, x, d);
    FloatAdd(result, sum, q);
    return true;
}

bool FloatPowInt(BigFloat& result, const BigFloat& base, std::int32_t n) {
    if (FloatIsZero(base)) {
        FloatSetZero(result);
        return n > 0;
    }
    if (n == 0) {
        FloatCopy(result, FloatConstOne());
        return true;
    }
    static Scratch<BigFloat> p, b;
    FloatCopy(b, base);
    FloatCopy(p, FloatConstOne());
    // -2^31 has no int32 magnitude; as an unsigned count it powers exactly.
    const std::uint32_t m = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    for (int bit = 31 - std::countl_zero(m); bit >= 0; --bit) {
        FloatMul(p, p, p);
        if ((m >> bit) & 1u) FloatMul(p, p, b);
    }
    if (n < 0 && !FloatDiv(p, FloatConstOne(), p)) FloatSetZero(p);
    FloatCopy(result, p);
    return true;
}

// ---------------------------------------------------------------- integers

void FloatFromInteger(BigFloat& result, const BigInteger& v) {
    AssignLimbs(result.mantissa, v.limbs, Magnitude(v), v.size < 0);
    result.exponent = 0;
}

namespace {

// dest = |m| >> s (s >= 0) with m's sign; true when non-zero bits were cut.
bool CutFraction(BigInteger& dest, const BigInteger& m, std::int64_t s) {
    const std::size_t n = LimbCount(m);
    const bool negative = m.size < 0;
    if (n == 0) {
        dest.size = 0;
        return false;
    }
    const std::uint64_t limbShift = static_cast<std::uint64_t>(s) / 32;
    const unsigned bits = static_cast<unsigned>(s % 32);
    if (limbShift >= n) {
        dest.size = 0;
        Resize(dest);
        return true;
    }
    bool cut = false;
    for (std::size_t i = 0; i < limbShift && !cut; ++i) cut = m.limbs[i] != 0;
    if (bits && (m.limbs[limbShift] & ((Limb(1) << bits) - 1))) cut = true;
    static ScratchInteger t;
    const std::size_t tn = n - static_cast<std::size_t>(limbShift);
    Limb* r = Room(t, tn);
    if (bits)
        limbs::rshift(r, m.limbs + limbShift, tn, bits);
    else
        std::memcpy(r, m.limbs + limbShift, tn * sizeof(Limb));
    AssignLimbs(dest, r, tn, negative);
    return cut;
}

} // namespace

void FloatToInteger(BigInteger& result, const BigFloat& x) {
    if (FloatIsZero(x)) {
        result.size = 0;
        Resize(result);
        return;
    }
    if (x.exponent >= 0)
        ShiftLeft(result, x.mantissa, x.exponent);
    else
        CutFraction(result, x.mantissa, -static_cast<std::int64_t>(x.exponent));
}

std::int32_t FloatToInt(const BigFloat& x) {
    const std::size_t n = LimbCount(x.mantissa);
    if (n == 0 || x.exponent >= 32) return 0;
    Limb low;
    if (x.exponent >= 0) {
        low = x.mantissa.limbs[0] << x.exponent;
    } else {
        const std::uint64_t s = static_cast<std::uint64_t>(-static_cast<std::int64_t>(x.exponent));
        const std::uint64_t i = s / 32;
        const unsigned bits = static_cast<unsigned>(s % 32);
        if (i >= n) return 0;
        low = x.mantissa.limbs[i] >> bits;
        if (bits && i + 1 < n) low |= x.mantissa.limbs[i + 1] << (32 - bits);
    }
    if (x.mantissa.size < 0) low = 0u - low;
    return static_cast<std::int32_t>(low);
}

// ---------------------------------------------------------------- mixed operands

#define KV_MIXED(Op, Ret, XT, YT, conv, a, b)                    \
    Ret Op(BigFloat& result, XT x, YT y) {                       \
        static Scratch<BigFloat> s;                                   \
        conv;                                                    \
        return Op(result, a, b);                                 \
    }
#define KV_INT(v) FloatFromInteger(s, v)
#define KV_DBL(v) FloatFromDouble(s, v)

KV_MIXED(FloatAdd, void, const BigFloat&, const BigInteger&, KV_INT(y), x, s.v)
KV_MIXED(FloatSub, void, const BigFloat&, const BigInteger&, KV_INT(y), x, s.v)
KV_MIXED(FloatSub, void, const BigInteger&, const BigFloat&, KV_INT(x), s.v, y)
KV_MIXED(FloatMul, void, const BigFloat&, const BigInteger&, KV_INT(y), x, s.v)
KV_MIXED(FloatDiv, bool, const BigFloat&, const BigInteger&, KV_INT(y), x, s.v)
KV_MIXED(FloatDiv, bool, const BigInteger&, const BigFloat&, KV_INT(x), s.v, y)
KV_MIXED(FloatAdd, void, const BigFloat&, double, KV_DBL(y), x, s.v)
KV_MIXED(FloatSub, void, const BigFloat&, double, KV_DBL(y), x, s.v)
KV_MIXED(FloatSub, void, double, const BigFloat&, KV_DBL(x), s.v, y)
KV_MIXED(FloatMul, void, const BigFloat&, double, KV_DBL(y), x, s.v)
KV_MIXED(FloatDiv, bool, const BigFloat&, double, KV_DBL(y), x, s.v)
KV_MIXED(FloatDiv, bool, double, const BigFloat&, KV_DBL(x), s.v, y)
#undef KV_MIXED
#undef KV_INT
#undef KV_DBL

int FloatCompare(const BigFloat& x, const BigInteger& y) {
    static Scratch<BigFloat> s;
    FloatFromInteger(s, y);
    return FloatCompare(x, s.v);
}

int FloatCompare(const BigFloat& x, double y) {
    static Scratch<BigFloat> s;
    FloatFromDouble(s, y);
    return FloatCompare(x, s.v);
}

// ---------------------------------------------------------------- integer-valued

void FloatFloor(BigFloat& result, const BigFloat& x) {
    if (x.exponent >= 0) {
        FloatCopy(result, x);
        return;
    }
    const bool negative = x.mantissa.size < 0;
    const bool cut = CutFraction(result.mantissa, x.mantissa, -static_cast<std::int64_t>(x.exponent));
    result.exponent = 0;
    if (negative && cut) FloatSub(result, result, FloatConstOne());
}

void FloatCeil(BigFloat& result, const BigFloat& x) {
    if (x.exponent >= 0) {
        FloatCopy(result, x);
        return;
    }
    const bool positive = x.mantissa.size > 0;
    const bool cut = CutFraction(result.mantissa, x.mantissa, -static_cast<std::int64_t>(x.exponent));
    result.exponent = 0;
    if (positive && cut) FloatAdd(result, result, FloatConstOne());
}

void FloatTrunc(BigFloat& result, const BigFloat& x) {
    // Already an integer: the same value without spelling out 2^exponent,
    // which for 1e600000000 would take a quarter gigabyte.
    if (x.exponent >= 0) {
        FloatCopy(result, x);
        return;
    }
    static ScratchInteger i;
    FloatToInteger(i, x);
    FloatFromInteger(result, i);
}

void FloatRound(BigFloat& result, const BigFloat& x) {
    static Scratch<BigFloat> t, half;
    // The Double 0.5 as FloatFromDouble makes it: its representation steers
    // the addition's alignment.
    if (FloatIsZero(half)) FloatFromDouble(half, 0.5);
    const bool negative = x.mantissa.size < 0;
    FloatAbs(t, x);
    FloatAdd(t, t.v, half.v);
    FloatTrunc(result, t);
    SetSign(result.mantissa, negative);
}

bool FloatIsInteger(const BigFloat& x) {
    if (LimbCount(x.mantissa) == 0) return true;
    static Scratch<BigFloat> s;
    const RoundedMagnitude m = Rounded(x, s);
    if (m.e >= 0) return true;
    // Exact test: every bit below the binary point is zero. For rounded
    // mantissas (no zero low limbs) this is the lowest-limb test.
    const std::uint64_t frac = static_cast<std::uint64_t>(-m.e);
    const std::uint64_t whole = frac / 32;
    for (std::size_t i = 0; i < m.n && i < whole; ++i)
        if (m.p[i]) return false;
    if (whole >= m.n) return false;
    const unsigned bits = static_cast<unsigned>(frac % 32);
    return !bits || (m.p[whole] & ((Limb(1) << bits) - 1)) == 0;
}

bool FloatIsEven(const BigFloat& x) {
    if (x.exponent > 0 || LimbCount(x.mantissa) == 0) return true;
    return (x.mantissa.limbs[0] & 1u) == 0;
}

bool FloatAsInt32(const BigFloat& x, std::int32_t& n) {
    if (FloatIsZero(x)) {
        n = 0;
        return true;
    }
    if (TopBit64(x) >= 31) return false;  // |x| >= 2^31 without building it
    static ScratchInteger i;
    static Scratch<BigFloat> back;
    FloatToInteger(i, x);
    if (i->size == 0 || i->size > 1 || i->size < -1) return false;
    const Limb limb = i->limbs[0];
    if (limb >= 0x80000000u) return false;
    FloatFromInteger(back, i);
    if (FloatCompare(back.v, x) != 0) return false;
    n = i->size < 0 ? -static_cast<std::int32_t>(limb) : static_cast<std::int32_t>(limb);
    return true;
}

} // namespace kv
