#include "integer/Radix.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "integer/BigInteger.h"
#include "integer/MulDiv.h"
#include "integer/Scratch.h"

namespace kv {

namespace radix {

bool ValidBase(std::int32_t b) { return b >= kMinRadix && b <= kMaxRadix; }

bool ReadDigits(const char* s, std::size_t n, std::uint32_t base, std::vector<std::uint16_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < n; ++i) {
        char c = s[i];
        std::uint32_t v;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'A' && c <= 'Z') {
            v = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 10;
        } else if (c == '<') {
            std::size_t j = i + 1;
            while (j < n && s[j] != '>') ++j;
            if (j >= n || j == i + 1) return false;
            // Plain decimal digits only, at most five of them: anything else
            // (signs, spaces, overlong numbers) is not a digit value.
            if (j - i - 1 > 5) return false;
            v = 0;
            for (std::size_t k = i + 1; k < j; ++k) {
                if (s[k] < '0' || s[k] > '9') return false;
                v = v * 10 + (s[k] - '0');
            }
            if (v > 65535) return false;
            i = j;
        } else {
            return false;
        }
        if (v >= base) return false;
        out.push_back(static_cast<std::uint16_t>(v));
    }
    return true;
}

void AppendDigit(std::string& out, std::uint32_t value, std::uint32_t base) {
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Above base 36 letters would mix with bracketed digits; only 0-9 stay bare.
    if (value < (base > 36 ? 10u : 36u)) {
        out.push_back(kChars[value]);
    } else {
        out.push_back('<');
        out += std::to_string(value);
        out.push_back('>');
    }
}

std::string StripWhiteSpace(const char* text) {
    std::string s;
    for (const char* p = text; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') s.push_back(*p);
    return s;
}

void LowerCase(std::string& s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

char* ToBuffer(const std::string& s) {
    char* p = static_cast<char*>(AllocateOrThrow(s.size() + 1));
    std::memcpy(p, s.data(), s.size() + 1);
    return p;
}

char* Failure() { return ToBuffer(std::string()); }

} // namespace radix

using namespace radix;

namespace {

// Digits are processed in chunks: `count` digits of `base` form one chunk
// digit below base^count <= 2^32, so remainder * chunk base + chunk digit fits
// 64 bits. It is the plain repeated division (or multiplication) of the digit
// string, several digits per step.
struct Chunking {
    std::uint32_t count;
    std::uint64_t base;
};

Chunking ChunkFor(std::uint32_t base) {
    Chunking c{1, base};
    while (c.base * base <= (std::uint64_t{1} << 32)) {
        c.base *= base;
        ++c.count;
    }
    return c;
}

// Groups digits into chunk digits, most significant first. Integers align on
// the right (the first chunk may be short); fractions on the left (the last
// chunk is padded with zero digits, which leaves the value unchanged).
std::vector<std::uint64_t> Group(const std::vector<std::uint16_t>& d, std::uint32_t base,
                                 Chunking c, bool alignRight) {
    std::size_t n = d.size();
    std::size_t groups = (n + c.count - 1) / c.count;
    std::size_t skip = alignRight ? groups * c.count - n : 0;  // virtual leading zeros
    std::vector<std::uint64_t> g(groups, 0);
    for (std::size_t k = 0; k < groups * c.count; ++k) {
        std::size_t i = k < skip ? n : k - skip;  // n stands for a zero digit
        std::uint64_t& v = g[k / c.count];
        v = v * base + (i < n ? d[i] : 0);
    }
    return g;
}

std::string WriteDigits(const std::vector<std::uint32_t>& mostSignificantFirst, std::uint32_t base) {
    std::string s;
    for (std::uint32_t v : mostSignificantFirst) AppendDigit(s, v, base);
    return s;
}

// Bits per digit of a base that is a power of two, else 0.
unsigned PowerOfTwoBits(std::uint32_t base) {
    return (base & (base - 1)) == 0 ? static_cast<unsigned>(std::countr_zero(base)) : 0;
}

// Long digit strings go through a BigInteger: the digits of a power-of-two
// base are bit fields of the limbs (linear), decimal text has the
// subquadratic reader and writer, and other bases split at powers of their
// chunk base (below). Digit by digit both directions would be quadratic. The
// results are the same integers.
bool ThroughInteger(std::uint32_t baseTo, std::uint32_t baseFrom, std::size_t digits) {
    return digits > 40 && baseTo != baseFrom;
}

using OwnedInteger = Owned<BigInteger>;

// Bases other than 10 and the powers of two: chunk digits (base^count < 2^32
// for such a base) joined, or split, at the powers B^(2^k) of the chunk base
// B, so that the work is a few products and quotients of every size rather
// than a short division per chunk over the whole number.
class ChunkPowers {
public:
    explicit ChunkPowers(std::uint64_t b) : b_(b) {}
    std::uint64_t base() const { return b_; }
    // B^(2^k), made on first use.
    const BigInteger& at(std::size_t k) {
        while (p_.size() <= k) {
            OwnedInteger next;
            if (p_.empty()) SetFromInt64(next.v, static_cast<std::int64_t>(b_));
            else Multiply(next.v, p_.back().v, p_.back().v);
            p_.push_back(std::move(next));
        }
        return p_[k].v;
    }

private:
    std::uint64_t b_;
    std::vector<OwnedInteger> p_;
};

constexpr std::size_t kLeafChunks = 32;

// r := the chunks g[lo, hi), most significant first, as one number.
void JoinChunks(BigInteger& r, const std::vector<std::uint64_t>& g, std::size_t lo, std::size_t hi,
                ChunkPowers& pw) {
    const std::size_t n = hi - lo;
    if (n <= kLeafChunks) {
        Limb* p = DestinationLimbs(r, n + 1);
        std::size_t used = 0;
        for (std::size_t i = lo; i < hi; ++i) {
            std::uint64_t carry = g[i];
            for (std::size_t j = 0; j < used; ++j) {
                const std::uint64_t t = p[j] * pw.base() + carry;
                p[j] = static_cast<Limb>(t);
                carry = t >> 32;
            }
            if (carry) p[used++] = static_cast<Limb>(carry);
        }
        SetSizeNormalized(r, used, false);
        return;
    }
    std::size_t k = 0;
    while ((std::size_t{2} << k) < n) ++k;  // the low 2^k chunks, the rest above them
    const std::size_t mid = hi - (std::size_t{1} << k);
    OwnedInteger high, low;
    JoinChunks(high.v, g, lo, mid, pw);
    JoinChunks(low.v, g, mid, hi, pw);
    Multiply(r, high.v, pw.at(k));
    AddSigned(r, r, low.v);
}

// Appends the chunks of x >= 0, most significant first, as exactly `width`
// chunks (zeros in front), or as many as it takes when width is 0.
void SplitChunks(std::vector<std::uint32_t>& out, const BigInteger& x, std::size_t width, ChunkPowers& pw) {
    const std::size_t n = UsedSize(x);
    if (n <= kLeafChunks) {
        std::vector<Limb> v(x.limbs, x.limbs + n);
        std::vector<std::uint32_t> low;  // least significant first
        std::size_t used = n;
        while (used > 0) {
            std::uint64_t r = 0;
            for (std::size_t j = used; j-- > 0;) {
                const std::uint64_t t = (r << 32) | v[j];
                v[j] = static_cast<Limb>(t / pw.base());
                r = t % pw.base();
            }
            low.push_back(static_cast<std::uint32_t>(r));
            while (used > 0 && v[used - 1] == 0) --used;
        }
        for (std::size_t i = low.size(); i < width; ++i) out.push_back(0);
        out.insert(out.end(), low.rbegin(), low.rend());
        return;
    }
    // The largest B^(2^k) of at most half x's size splits it in two halves.
    std::size_t k = 0;
    while (UsedSize(pw.at(k + 1)) <= n / 2 + 1) ++k;
    OwnedInteger q, r;
    DivRem(q.v, r.v, x, pw.at(k));
    const std::size_t lowWidth = std::size_t{1} << k;
    SplitChunks(out, q.v, width > lowWidth ? width - lowWidth : 0, pw);
    SplitChunks(out, r.v, lowWidth, pw);
}

void ReadInteger(BigInteger& r, const std::vector<std::uint16_t>& d, std::uint32_t base) {
    if (base != 10 && !PowerOfTwoBits(base)) {
        const Chunking c = ChunkFor(base);
        ChunkPowers pw(c.base);
        JoinChunks(r, Group(d, base, c, true), 0, (d.size() + c.count - 1) / c.count, pw);
        return;
    }
    if (base == 10) {
        std::string text(d.size(), '0');
        for (std::size_t i = 0; i < d.size(); ++i) text[i] = static_cast<char>('0' + d[i]);
        ParseDecimal(r, text.c_str());
        return;
    }
    const unsigned bits = PowerOfTwoBits(base);
    const std::size_t total = d.size() * bits;
    Limb* p = DestinationLimbs(r, CheckedLimbCount(total / 32 + 1));
    std::memset(p, 0, (total / 32 + 1) * sizeof(Limb));
    for (std::size_t k = 0; k < d.size(); ++k) {  // digit k from the least significant end
        const std::size_t at = k * bits;
        const std::uint64_t v = static_cast<std::uint64_t>(d[d.size() - 1 - k]) << (at % 32);
        p[at / 32] |= static_cast<Limb>(v);
        if (v >> 32) p[at / 32 + 1] |= static_cast<Limb>(v >> 32);
    }
    SetSizeNormalized(r, total / 32 + 1, false);
}

std::string WriteInteger(const BigInteger& x, std::uint32_t base) {
    if (base != 10 && !PowerOfTwoBits(base)) {
        const Chunking c = ChunkFor(base);
        ChunkPowers pw(c.base);
        std::vector<std::uint32_t> chunks;
        SplitChunks(chunks, x, 0, pw);
        std::string s;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            std::uint32_t digits[32], v = chunks[i];
            for (std::uint32_t k = 0; k < c.count; ++k, v /= base) digits[k] = v % base;
            std::uint32_t k = c.count;
            if (i == 0)
                while (k > 1 && digits[k - 1] == 0) --k;
            while (k-- > 0) AppendDigit(s, digits[k], base);
        }
        return s.empty() ? "0" : s;
    }
    if (base == 10) {
        char* t = FormatDecimal(x);
        std::string s(t);
        std::free(t);
        return s;
    }
    const unsigned bits = PowerOfTwoBits(base);
    const std::size_t n = UsedSize(x);
    if (n == 0) return "0";
    const std::size_t total = 32 * (n - 1) + static_cast<std::size_t>(std::bit_width(x.limbs[n - 1]));
    std::string s;
    s.reserve((total + bits - 1) / bits);
    for (std::size_t k = (total + bits - 1) / bits; k-- > 0;) {
        const std::size_t at = k * bits;
        std::uint64_t v = x.limbs[at / 32] >> (at % 32);
        if (at / 32 + 1 < n) v |= static_cast<std::uint64_t>(x.limbs[at / 32 + 1]) << (32 - at % 32);
        AppendDigit(s, static_cast<std::uint32_t>(v & (base - 1)), base);
    }
    return s;
}

} // namespace

char* ConvertIntegerDigits(const char* digits, std::int32_t baseTo, std::int32_t baseFrom,
                           int carry) {
    if (!ValidBase(baseTo) || !ValidBase(baseFrom)) return Failure();
    std::vector<std::uint16_t> d;
    if (!ReadDigits(digits, std::strlen(digits), baseFrom, d) || d.empty()) return Failure();
    if (carry) {
        std::size_t i = d.size();
        while (i > 0 && d[i - 1] + 1u == static_cast<std::uint32_t>(baseFrom)) d[--i] = 0;
        if (i > 0)
            ++d[i - 1];
        else
            d.insert(d.begin(), 1);
    }
    if (ThroughInteger(baseTo, baseFrom, d.size())) {
        OwnedInteger v;
        ReadInteger(v.v, d, baseFrom);
        return ToBuffer(WriteInteger(v.v, baseTo));
    }
    const Chunking in = ChunkFor(baseFrom), out = ChunkFor(baseTo);
    std::vector<std::uint64_t> g = Group(d, baseFrom, in, true);
    std::vector<std::uint32_t> res;  // least significant first
    std::size_t start = 0;
    while (start < g.size() && g[start] == 0) ++start;
    while (start < g.size()) {
        std::uint64_t r = 0;
        for (std::size_t i = start; i < g.size(); ++i) {
            std::uint64_t v = r * in.base + g[i];
            g[i] = v / out.base;
            r = v % out.base;
        }
        for (std::uint32_t k = 0; k < out.count; ++k) {
            res.push_back(static_cast<std::uint32_t>(r % baseTo));
            r /= baseTo;
        }
        while (start < g.size() && g[start] == 0) ++start;
    }
    while (res.size() > 1 && res.back() == 0) res.pop_back();
    if (res.empty()) res.push_back(0);
    return ToBuffer(WriteDigits(std::vector<std::uint32_t>(res.rbegin(), res.rend()), baseTo));
}

char* ConvertFractionDigits(const char* digits, std::int32_t baseTo, std::int32_t baseFrom,
                            std::int32_t numPlaces, int& carry) {
    carry = 0;
    if (!ValidBase(baseTo) || !ValidBase(baseFrom)) return Failure();
    std::vector<std::uint16_t> d;
    if (!ReadDigits(digits, std::strlen(digits), baseFrom, d) || d.empty()) return Failure();
    const std::size_t places = numPlaces > 0 ? static_cast<std::size_t>(numPlaces) : 0;
    const Chunking in = ChunkFor(baseFrom), out = ChunkFor(baseTo);
    std::vector<std::uint64_t> g = Group(d, baseFrom, in, false);
    std::size_t end = g.size();  // chunks past `end` are zero
    while (end > 0 && g[end - 1] == 0) --end;
    // places + 1 digits, the last one only for rounding. Once the fraction is
    // exhausted every further digit is 0, so nothing is stored for them.
    std::vector<std::uint32_t> res;
    while (res.size() <= places && end > 0) {
        std::uint64_t c = 0;
        for (std::size_t i = end; i-- > 0;) {
            std::uint64_t v = g[i] * out.base + c;
            g[i] = v % in.base;
            c = v / in.base;
        }
        std::size_t at = res.size();
        res.resize(at + out.count);
        for (std::uint32_t k = out.count; k-- > 0;) {
            res[at + k] = static_cast<std::uint32_t>(c % baseTo);
            c /= baseTo;
        }
        while (end > 0 && g[end - 1] == 0) --end;
    }
    // Trailing zeros are dropped, but a zero the rounding carry leaves behind
    // is a significant place and stays (0.1 in base 2 to 8 places is
    // .00011010); places that are all zero give "." alone.
    if (res.size() > places) {
        std::uint32_t extra = res[places];
        res.resize(places);
        if (extra >= (static_cast<std::uint32_t>(baseTo) + 1) / 2) {
            std::size_t i = res.size();
            while (i > 0 && res[i - 1] + 1u == static_cast<std::uint32_t>(baseTo)) res[--i] = 0;
            if (i > 0) {
                ++res[i - 1];
            } else {
                carry = 1;
                res.clear();
            }
            return ToBuffer("." + WriteDigits(res, baseTo));
        }
    }
    while (!res.empty() && res.back() == 0) res.pop_back();
    return ToBuffer("." + WriteDigits(res, baseTo));
}

char* ConvertNumberText(const char* text, std::int32_t baseTo, std::int32_t baseFrom,
                        std::int32_t numPlaces, bool toUpperCase) {
    if (!text[0] || !ValidBase(baseTo) || !ValidBase(baseFrom)) return Failure();
    std::string s(text);
    if (baseTo == baseFrom) {
        if (!toUpperCase) LowerCase(s);
        return ToBuffer(s);
    }
    bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    std::size_t dot = s.find('.');
    if (dot != std::string::npos && s.find('.', dot + 1) != std::string::npos) return Failure();
    if (dot != std::string::npos && dot + 1 == s.size()) {
        s.pop_back();
        dot = std::string::npos;
    }
    std::string result;
    auto take = [&result](char* p) {
        result = p;
        std::free(p);
        return !result.empty();
    };
    if (dot == std::string::npos) {
        if (!take(ConvertIntegerDigits(s.c_str(), baseTo, baseFrom, 0))) return Failure();
    } else {
        int carry = 0;
        std::string fraction;
        if (!take(ConvertFractionDigits(s.c_str() + dot + 1, baseTo, baseFrom, numPlaces, carry)))
            return Failure();
        fraction.swap(result);
        if (fraction == ".") fraction.clear();
        if (dot > 0) {
            if (!take(ConvertIntegerDigits(s.substr(0, dot).c_str(), baseTo, baseFrom, carry)))
                return Failure();
            result += fraction;
        } else if (carry) {
            result = "1";
        } else {
            result = fraction.empty() ? "0" : fraction;
        }
    }
    if (negative) result.insert(0, "-");
    if (!toUpperCase) LowerCase(result);
    return ToBuffer(result);
}

} // namespace kv
