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

// pows[k] = 10^(19 * 2^k); kept for the next conversion.
const List<Word>& power(size_t k) {
    static List<List<Word>> pows;
    if (pows.empty()) pows.push_back({kTen19});
    while (pows.size() <= k) {
        const auto& p = pows.back();
        List<Word> sq(2 * p.size());
        w64::sqr(sq.data(), p.data(), p.size());
        sq.resize(w64::normalizedSize(sq.data(), sq.size()));
        pows.push_back(std::move(sq));
    }
    return pows[k];
}

// A large power shifted to its normalized form with its reciprocal: every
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
        const auto& p = power(k);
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
    size_t pn = p.size(), qn = xn - pn + 2;
    Workspace w(qn + pn + xn + 1);
    Word* q = w.get();
    Word* r = q + qn;
    if (pn >= w64::kRadixReciprocalWords) {
        const Divisor& dv = divisor(k);
        Word* xs = r + pn;
        size_t sn = xn;
        if (dv.shift) {
            xs[xn] = w64::lshift(xs, x, xn, dv.shift);
            sn += xs[xn] != 0;
        } else {
            copyBytes(xs, x, xn * sizeof(Word));
        }
        w64::divrem_reciprocal(q, r, xs, sn, dv.d.data(), pn, dv.v.data());
        if (dv.shift) w64::rshift(r, r, pn, dv.shift);
        qn = sn - pn + 1;
    } else {
        qn = xn - pn + 1;
        w64::divrem(q, r, x, xn, p.data(), pn);
    }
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
    if (hn >= pn) w64::mul(r, hi, hn, p.data(), pn);
    else w64::mul(r, p.data(), pn, hi, hn);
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
