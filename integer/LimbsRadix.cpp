// Decimal conversion by divide and conquer over the powers 10^(19 * 2^k),
// 10^19 being the largest power of ten in a word. Splitting at a power whose
// size is half the number's keeps the work at a few products (and quotients)
// of the full size instead of one short division per nine digits.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

#include <cstring>
#include <vector>

namespace kv::limbs {

namespace {

using w64::Word;
template <class T>
using List = std::vector<T, w64::DieAllocator<T>>;  // allocation failure throws SizeError
using w64::Workspace;

constexpr Word kTen19 = 10000000000000000000ull;
constexpr size_t kChunk = 19;

// 10^(19 * 2^k) = w B^zeros: the power's factor 2^(19 * 2^k) leaves about
// three in ten of its low words zero, and products and quotients by w alone
// are that much shorter.
struct Power {
    List<Word> w;
    size_t zeros = 0;
    size_t size() const { return w.size() + zeros; }
};

// Kept for the next conversion; room for every k a size can reach, so a
// reference stays valid while larger powers are added.
const Power& power(size_t k) {
    static List<Power> pows = [] {
        List<Power> p;
        p.reserve(64);
        p.push_back({List<Word>{kTen19}, 0});
        return p;
    }();
    while (pows.size() <= k) {
        const Power& p = pows.back();
        List<Word> sq(2 * p.w.size());
        w64::sqr(sq.data(), p.w.data(), p.w.size());
        size_t n = w64::normalizedSize(sq.data(), sq.size()), t = 0;
        while (sq[t] == 0) ++t;
        Power next{List<Word>(sq.begin() + t, sq.begin() + n), 2 * p.zeros + t};
        pows.push_back(std::move(next));
    }
    return pows[k];
}

// A large power's w shifted to its normalized form with its reciprocal: every
// conversion divides by the same few powers, so the reciprocal is paid once.
struct Divisor {
    List<Word> d, v;
    unsigned shift = 0;
};

const Divisor& divisor(size_t k) {
    static List<Divisor> cache;
    if (cache.size() <= k) cache.resize(k + 1);
    Divisor& c = cache[k];
    if (c.d.empty()) {
        const auto& p = power(k).w;
        c.shift = unsigned(__builtin_clzll(p.back()));
        c.d.resize(p.size());
        if (c.shift) w64::lshift(c.d.data(), p.data(), p.size(), c.shift);
        else copyBytes(c.d.data(), p.data(), p.size() * sizeof(Word));
        c.v.resize(p.size() + 1);
        w64::reciprocal(c.v.data(), c.d.data(), p.size());
    }
    return c;
}

// Upper bound of the words of a number of len decimal digits.
size_t wordsForDigits(size_t len) { return len * 3322 / 64000 + 3; }

using u128 = unsigned __int128;

// floor((B^2 - 1) / 10^19) - B: 10^19 has its top bit set, so a word of the
// quotient by it costs two products instead of a hardware divide.
constexpr Word kTen19Inverse = Word((((u128)~kTen19 << 64) | ~Word(0)) / kTen19);

// x := x / 10^19 over n words, returning the remainder (Moller and Granlund's
// division by an invariant normalized word).
Word divTen19(Word* x, size_t n) {
    Word r = 0;
    for (size_t i = n; i-- > 0;) {
        u128 q = (u128)kTen19Inverse * r + ((u128)r << 64 | x[i]);
        Word q1 = (Word)(q >> 64) + 1, q0 = (Word)q;
        Word rem = x[i] - q1 * kTen19;
        if (rem > q0) {
            --q1;
            rem += kTen19;
        }
        if (rem >= kTen19) {
            ++q1;
            rem -= kTen19;
        }
        x[i] = q1;
        r = rem;
    }
    return r;
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void writeChunk(char* out, Word v, size_t digits) {
    size_t i = digits;
    for (; i >= 2; i -= 2) {
        std::memcpy(out + i - 2, kPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (i) out[0] = char('0' + v % 10);
}

// Exactly width digits of x (x < 10^width), leading zeros included.
void toDec(char* out, const Word* x, size_t xn, size_t width) {
    xn = w64::normalizedSize(x, xn);
    if (xn == 0) {
        fillBytes(out, '0', width);
        return;
    }
    size_t k = 0;
    while (2 * power(k + 1).size() <= xn && kChunk << (k + 1) < width) ++k;
    const auto& p = power(k);
    size_t L = kChunk << k;
    if (xn < w64::kRadixDcThreshold || 2 * p.size() > xn || L >= width) {
        Workspace w(xn);
        Word* t = w.get();
        copyBytes(t, x, xn * sizeof(Word));
        size_t pos = width;
        while (xn > 0) {
            Word rem = divTen19(t, xn);
            xn = w64::normalizedSize(t, xn);
            size_t take = pos < kChunk ? pos : kChunk;
            writeChunk(out + pos - take, rem, take);
            pos -= take;
        }
        fillBytes(out, '0', pos);
        return;
    }
    // x = q p + r with p = w B^z: q and r B^-z from x B^-z by w, then x's low
    // z words under r
    size_t pn = p.size(), z = p.zeros, wn = p.w.size(), qn = xn - pn + 2;
    Workspace w(qn + pn + xn + 1);
    Word* q = w.get();
    Word* r = q + qn;
    const Word* xh = x + z;
    size_t xhn = xn - z;
    if (wn >= w64::kRadixReciprocalWords) {
        const Divisor& dv = divisor(k);
        Word* xs = r + pn;
        size_t sn = xhn;
        if (dv.shift) {
            xs[xhn] = w64::lshift(xs, xh, xhn, dv.shift);
            sn += xs[xhn] != 0;
        } else {
            copyBytes(xs, xh, xhn * sizeof(Word));
        }
        w64::divrem_reciprocal(q, r + z, xs, sn, dv.d.data(), wn, dv.v.data());
        if (dv.shift) w64::rshift(r + z, r + z, wn, dv.shift);
        qn = sn - wn + 1;
    } else {
        qn = xhn - wn + 1;
        w64::divrem(q, r + z, xh, xhn, p.w.data(), wn);
    }
    copyBytes(r, x, z * sizeof(Word));
    toDec(out, q, qn, width - L);
    toDec(out + width - L, r, pn, L);
}

// Value of len digits into r (wordsForDigits(len) words); returns its size.
size_t fromDec(Word* r, const char* s, size_t len) {
    if (len <= kChunk * w64::kRadixDcThreshold) {
        size_t rn = 0;
        size_t first = len % kChunk ? len % kChunk : kChunk;
        for (size_t pos = 0; pos < len;) {
            size_t take = pos == 0 ? first : kChunk;
            Word v = 0, scale = 1;
            for (size_t i = 0; i < take; ++i) {
                v = v * 10 + Word(s[pos + i] - '0');
                scale *= 10;
            }
            pos += take;
            Word c = rn ? w64::mul_1(r, r, rn, scale) : 0;
            if (c) r[rn++] = c;
            if (rn == 0) {
                if (v) r[rn++] = v;
            } else if (w64::add_1(r, r, rn, v)) {
                r[rn++] = 1;
            }
        }
        return rn;
    }
    size_t k = 0;
    while ((kChunk << (k + 1)) < len) ++k;
    size_t L = kChunk << k, hiLen = len - L;
    const auto& p = power(k);
    size_t hb = wordsForDigits(hiLen), lb = wordsForDigits(L);
    Workspace w(hb + lb);
    Word* hi = w.get();
    Word* lo = hi + hb;
    size_t hn = fromDec(hi, s, hiLen);
    size_t ln = fromDec(lo, s + hiLen, L);
    size_t pn = p.size();
    size_t rn = hn + pn;
    if (hn == 0) {
        copyBytes(r, lo, ln * sizeof(Word));
        return ln;
    }
    // hi p = hi w B^z
    size_t z = p.zeros, wn = p.w.size();
    fillBytes(r, 0, z * sizeof(Word));
    if (hn >= wn) w64::mul(r + z, hi, hn, p.w.data(), wn);
    else w64::mul(r + z, p.w.data(), wn, hi, hn);
    if (ln) {
        if (rn < ln) {  // cannot happen for hi > 0, kept for safety of the add below
            fillBytes(r + rn, 0, (ln - rn) * sizeof(Word));
            rn = ln;
        }
        if (w64::add(r, r, rn, lo, ln)) r[rn++] = 1;
    }
    return w64::normalizedSize(r, rn);
}

size_t paddedWidth(size_t n) {
    size_t digits = n * 96330 / 10000 + 2;  // n * 32 * log10(2), rounded up
    return (digits + kChunk - 1) / kChunk * kChunk;
}

} // namespace

size_t decimalDigitsBound(size_t n) { return paddedWidth(n) + 1; }

size_t toDecimal(char* out, const Limb* a, size_t n) {
    size_t aw = (n + 1) / 2;
    Workspace w(aw);
    Word* x = w.get();
    x[aw - 1] = 0;
    copyBytes(x, a, n * sizeof(Limb));
    size_t width = paddedWidth(n);
    toDec(out, x, aw, width);
    size_t z = 0;
    while (z + 1 < width && out[z] == '0') ++z;
    moveBytes(out, out + z, width - z);
    return width - z;
}

size_t limbsForDigits(size_t len) { return 2 * wordsForDigits(len); }

size_t fromDecimal(Limb* r, const char* digits, size_t len) {
    size_t wb = wordsForDigits(len);
    Workspace w(wb);
    size_t rn = fromDec(w.get(), digits, len);
    size_t n = 2 * rn;
    if (n && (w.get()[rn - 1] >> 32) == 0) --n;
    copyBytes(r, w.get(), n * sizeof(Limb));
    return n;
}

} // namespace kv::limbs
