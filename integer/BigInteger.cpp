// The BigInteger record: memory, comparison, addition, single-limb division
// and decimal text. Limb arithmetic is delegated to the kernels in Limbs.h.
#include "integer/BigInteger.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "integer/DecimalText.h"
#include "integer/Limbs.h"
#include "integer/MulDiv.h"
#include "integer/Scratch.h"

namespace kv {

// ---------------------------------------------------------------- memory

long gAllocationsBeforeFailure = 0;

namespace {
bool injectedFailure() { return gAllocationsBeforeFailure > 0 && --gAllocationsBeforeFailure == 0; }
} // namespace

void* AllocateOrThrow(std::size_t bytes) {
    void* p = injectedFailure() ? nullptr : std::malloc(bytes ? bytes : 1);
    if (!p) throw SizeError();
    return p;
}

void* ReallocateOrThrow(void* p, std::size_t bytes) {
    void* q = injectedFailure() ? nullptr : std::realloc(p, bytes ? bytes : 1);
    if (!q) throw SizeError();  // p is still valid and still owned by the caller
    return q;
}

std::size_t CheckedLimbCount(std::size_t n) {
    if (n > kMaxLimbs) throw SizeError();
    return n;
}

static Limb* AllocateLimbs(std::size_t n) {
    return static_cast<Limb*>(AllocateOrThrow(CheckedLimbCount(n) * sizeof(Limb)));
}

void ReleaseInteger(BigInteger& r) {
    if ((r.size != 0 || r.capacity != 0) && r.limbs) std::free(r.limbs);
    r.capacity = 0;
    r.size = 0;
    r.limbs = nullptr;
}

// Gives r n fresh limbs (contents not kept). The new block is taken before the
// old one is released, so when the allocation fails r keeps its storage; its
// value becomes 0 so that no size ever exceeds the capacity.
static Limb* Replace(BigInteger& r, std::size_t n) {
    Limb* fresh;
    try {
        fresh = AllocateLimbs(n);
    } catch (...) {
        r.size = 0;
        throw;
    }
    std::free(r.limbs);
    r.limbs = fresh;
    r.capacity = static_cast<std::int32_t>(n);
    return fresh;
}

void Resize(BigInteger& r) {
    const std::size_t n = Magnitude(r);
    if (n == 0) {
        std::free(r.limbs);
        r.capacity = 0;
        r.limbs = nullptr;
        return;
    }
    if (static_cast<std::size_t>(r.capacity) == n && r.limbs) return;
    Replace(r, n);
}

void Reserve(BigInteger& r) {
    const std::size_t n = Magnitude(r);
    if (static_cast<std::size_t>(r.capacity) >= n && (n == 0 || r.limbs)) return;
    Replace(r, n);
}

// Inline where a short sum wants it: an interpreted loop adds little else.
static inline Limb* DestinationLimbsInline(BigInteger& r, std::size_t n) {
    const std::size_t cap = static_cast<std::size_t>(r.capacity);
    if (r.limbs && cap >= n && cap <= 2 * n + 16) return r.limbs;
    return Replace(r, n);
}

Limb* DestinationLimbs(BigInteger& r, std::size_t n) { return DestinationLimbsInline(r, n); }

Limb* GrowKeep(BigInteger& r, std::size_t n) {
    if (r.limbs && static_cast<std::size_t>(r.capacity) >= n) return r.limbs;
    r.limbs = static_cast<Limb*>(ReallocateOrThrow(r.limbs, CheckedLimbCount(n) * sizeof(Limb)));
    r.capacity = static_cast<std::int32_t>(n);
    return r.limbs;
}

void SetSizeNormalized(BigInteger& r, std::size_t n, bool negative) {
    n = n ? limbs::normalizedSize(r.limbs, n) : 0;
    if (n == 0) {
        r.size = 0;
        Resize(r);
        return;
    }
    r.size = negative ? -static_cast<std::int32_t>(n) : static_cast<std::int32_t>(n);
}

void AssignLimbs(BigInteger& dest, const Limb* src, std::size_t n, bool negative) {
    n = n ? limbs::normalizedSize(src, n) : 0;
    if (n == 0) {
        dest.size = 0;
        Resize(dest);
        return;
    }
    std::memcpy(DestinationLimbs(dest, n), src, n * sizeof(Limb));
    dest.size = negative ? -static_cast<std::int32_t>(n) : static_cast<std::int32_t>(n);
}

std::size_t UsedSize(const BigInteger& a) {
    return a.limbs ? limbs::normalizedSize(a.limbs, Magnitude(a)) : 0;
}

void Normalize(BigInteger& r) {
    SetSizeNormalized(r, r.limbs ? Magnitude(r) : 0, r.size < 0);
}

static bool SameRecord(const BigInteger& a, const BigInteger& b) {
    return &a == &b || (a.size == b.size && a.capacity == b.capacity && a.limbs == b.limbs);
}

void CopyInteger(BigInteger& dest, const BigInteger& src) {
    if (SameRecord(dest, src)) return;
    const std::size_t n = Magnitude(src);
    dest.size = src.size;
    Resize(dest);
    if (n) std::memcpy(dest.limbs, src.limbs, n * sizeof(Limb));
}

void CopyIntegerReserve(BigInteger& dest, const BigInteger& src) {
    if (SameRecord(dest, src)) return;
    const std::size_t n = Magnitude(src);
    dest.size = src.size;
    Reserve(dest);
    if (n) std::memcpy(dest.limbs, src.limbs, n * sizeof(Limb));
}

// ---------------------------------------------------------------- setting

void SetFromUInt64(BigInteger& r, std::uint64_t v) {
    if (v == 0) {
        r.size = 0;
        Resize(r);
        return;
    }
    Limb* p = DestinationLimbs(r, 2);
    p[0] = static_cast<Limb>(v);
    p[1] = static_cast<Limb>(v >> 32);
    SetSizeNormalized(r, 2, false);
}

void SetFromInt64(BigInteger& r, std::int64_t v) {
    const std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    SetFromUInt64(r, m);
    if (v < 0) r.size = -r.size;
}

void SetFromInt32(BigInteger& r, std::int32_t v) {
    SetFromInt64(r, v);
}

void SetFromDouble(BigInteger& r, double x) {
    // Outside the signed 64-bit range a finite double is already an exact
    // integer, so it converts exactly; NaN and the infinities give 0.
    if (!std::isfinite(x) || x == 0) {
        SetFromInt64(r, 0);
        return;
    }
    const double t = std::trunc(x);
    if (std::fabs(t) < 9223372036854775808.0) {
        SetFromInt64(r, static_cast<std::int64_t>(t));
        return;
    }
    int e = 0;
    const double m = std::frexp(std::fabs(t), &e);  // |t| = m * 2^e, 0.5 <= m < 1
    SetFromUInt64(r, static_cast<std::uint64_t>(std::ldexp(m, 64)));
    ShiftLeft(r, r, e - 64);
    if (t < 0) r.size = -r.size;
}

// ---------------------------------------------------------------- comparison

int CompareMagnitude(const BigInteger& a, const BigInteger& b) {
    // Tolerates unnormalized operands: top zero limbs do not count.
    const std::size_t an = UsedSize(a), bn = UsedSize(b);
    if (an != bn) return an < bn ? -1 : 1;
    return an ? limbs::cmp(a.limbs, b.limbs, an) : 0;
}

int CompareSigned(const BigInteger& a, const BigInteger& b) {
    const int k = CompareMagnitude(a, b);
    const bool an = a.size < 0, bn = b.size < 0;
    if (k == 0) return an == bn ? 0 : (bn ? 1 : -1);
    if (k > 0) return an ? -1 : 1;
    return bn ? 1 : -1;
}

// ---------------------------------------------------------------- addition

// dest := sa*|a| + sb*|b| where the signs are given as flags. The add and sub
// kernels work in place, so an aliased destination is grown keeping its limbs
// and the operand pointers are read only after that.
static void AddWithSigns(BigInteger& dest, const BigInteger& a, bool aNeg,
                         const BigInteger& b, bool bNeg) {
    const std::size_t an = Magnitude(a), bn = Magnitude(b);
    if (an == 0 && bn == 0) {
        dest.size = 0;
        Resize(dest);
        return;
    }
    const bool aliased = &dest == &a || &dest == &b;
    if (aNeg == bNeg) {
        const bool aLonger = an >= bn;
        const BigInteger& x = aLonger ? a : b;
        const BigInteger& y = aLonger ? b : a;
        const std::size_t xn = aLonger ? an : bn, yn = aLonger ? bn : an;
        Limb* r = aliased ? GrowKeep(dest, xn + 1) : DestinationLimbsInline(dest, xn + 1);
        if (yn) {
            // Equal lengths, as in a loop of sums of like numbers, need no carry run.
            const Limb c = limbs::add_n(r, x.limbs, y.limbs, yn);
            r[xn] = xn == yn ? c : limbs::add_1(r + yn, x.limbs + yn, xn - yn, c);
        } else {
            if (x.limbs != r) std::memcpy(r, x.limbs, xn * sizeof(Limb));
            r[xn] = 0;
        }
        // The carry limb, or else the longer operand's top limb, is nearly always the top.
        if (r[xn] != 0 || r[xn - 1] != 0) {
            const auto n = static_cast<std::int32_t>(r[xn] != 0 ? xn + 1 : xn);
            dest.size = aNeg ? -n : n;
            return;
        }
        SetSizeNormalized(dest, xn + 1, aNeg);
        return;
    }
    const int k = CompareMagnitude(a, b);
    if (k == 0) {
        dest.size = 0;
        Resize(dest);
        return;
    }
    const BigInteger& x = k > 0 ? a : b;
    const BigInteger& y = k > 0 ? b : a;
    const bool neg = k > 0 ? aNeg : bNeg;
    const std::size_t xn = Magnitude(x), yn = Magnitude(y);
    Limb* r = aliased ? GrowKeep(dest, xn) : DestinationLimbs(dest, xn);
    if (yn) {
        limbs::sub(r, x.limbs, xn, y.limbs, yn);
    } else if (x.limbs != r) {
        std::memcpy(r, x.limbs, xn * sizeof(Limb));
    }
    SetSizeNormalized(dest, xn, neg);
}

void AddMagnitude(BigInteger& dest, const BigInteger& a, const BigInteger& b) {
    AddWithSigns(dest, a, false, b, false);
}

int SubtractMagnitude(BigInteger& dest, const BigInteger& a, const BigInteger& b) {
    if (CompareMagnitude(a, b) < 0) return 1;  // outside the contract: dest untouched
    AddWithSigns(dest, a, false, b, true);
    return 0;
}

void AddSigned(BigInteger& dest, const BigInteger& a, const BigInteger& b) {
    AddWithSigns(dest, a, a.size < 0, b, b.size < 0);
}

void SubtractSigned(BigInteger& dest, const BigInteger& a, const BigInteger& b) {
    AddWithSigns(dest, a, a.size < 0, b, b.size > 0);
}

// ---------------------------------------------------------------- single limb

static std::uint32_t DivideByLimb(BigInteger& dest, const BigInteger& a, Limb v, bool negative) {
    const std::size_t n = Magnitude(a);
    if (n == 0) {
        dest.size = 0;
        Resize(dest);
        return 0;
    }
    // divrem_1 runs from the top limb down, so it may write over its input.
    Limb* q = &dest == &a ? dest.limbs : DestinationLimbs(dest, n);
    const Limb rem = limbs::divrem_1(q, a.limbs, n, v);
    SetSizeNormalized(dest, n, negative);
    return rem;
}

std::uint32_t DivideBySingleLimb(BigInteger& dest, const BigInteger& a, const BigInteger& d) {
    if (d.size != 1 && d.size != -1) return 0;
    const Limb v = d.limbs[0];
    if (v == 0) return 0;
    return DivideByLimb(dest, a, v, (a.size < 0) != (d.size < 0));
}

std::uint32_t DivideBySmall(BigInteger& dest, const BigInteger& a, std::uint32_t v) {
    if (v == 0) return 0;
    return DivideByLimb(dest, a, v, a.size < 0);
}

// ---------------------------------------------------------------- text

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool ParseDecimal(BigInteger& r, const char* text) {
    r.size = 0;
    Resize(r);
    if (!text || text[0] == 0 || (text[0] == '0' && text[1] == 0)) return true;
    if (std::strpbrk(text, "eE")) {
        return ParseDecimalWithExponent(r, text);
    }
    static ScratchArray<char> copy;
    const std::size_t len = std::strlen(text);
    char* s = copy.get(len + 1);
    std::size_t n = 0;
    for (std::size_t i = 0; i < len; ++i)
        if (text[i] != ' ') s[n++] = text[i];
    s[n] = 0;
    if (char* dot = static_cast<char*>(std::memchr(s, '.', n))) {
        n = static_cast<std::size_t>(dot - s);
        bool digit = false;
        for (std::size_t i = 0; i < n && !digit; ++i) digit = IsDigit(s[i]);
        if (!digit) return true;
        *dot = 0;
    }
    if (n == 0) return true;
    bool negative = false;
    std::size_t i = 0;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        i = 1;
    } else if (!IsDigit(s[0])) {
        return false;
    }
    for (std::size_t j = i; j < n; ++j)
        if (!IsDigit(s[j])) return false;
    while (i < n && s[i] == '0') ++i;
    if (i == n) return true;
    const std::size_t digits = n - i;
    Limb* p = DestinationLimbs(r, limbs::limbsForDigits(digits));
    const std::size_t limbCount = limbs::fromDecimal(p, s + i, digits);
    SetSizeNormalized(r, limbCount, negative);
    return true;
}

char* FormatDecimal(const BigInteger& x) {
    const std::size_t n = UsedSize(x);
    const std::size_t room = 16 * n + 10;
    const std::size_t needed = n ? limbs::decimalDigitsBound(n) + 2 : 2;
    char* out = static_cast<char*>(AllocateOrThrow(room > needed ? room : needed));
    if (n == 0) {
        std::memcpy(out, "0", 2);
        return out;
    }
    char* p = out;
    if (x.size < 0) *p++ = '-';
    const std::size_t written = limbs::toDecimal(p, x.limbs, n);
    p[written] = 0;
    return out;
}

bool DecimalToHexDigits(char* s) {
    const std::size_t len = std::strlen(s);
    if (len == 0) return false;
    for (std::size_t i = 0; i < len; ++i)
        if (!IsDigit(s[i])) return false;
    // The defining procedure divides a base-100 digit list by 16 until the list
    // is empty, dropping at most one leading zero base-100 digit per pass. Its
    // output is therefore the hexadecimal value padded with '0' to at least one
    // digit per base-100 digit of the input, leading zeros included.
    std::size_t zeros = 0;
    while (zeros < len && s[zeros] == '0') ++zeros;
    static ScratchArray<Limb> buf;
    Limb* p = nullptr;
    std::size_t n = 0;
    if (zeros < len) {
        p = buf.get(limbs::limbsForDigits(len - zeros));
        n = limbs::fromDecimal(p, s + zeros, len - zeros);
    }
    std::size_t h = n ? 8 * (n - 1) : 0;
    if (n)
        for (Limb top = p[n - 1]; top; top >>= 4) ++h;
    const std::size_t width = (len + 1) / 2;
    const std::size_t pad = width > h ? width - h : 0;
    std::memset(s, '0', pad);
    static const char hex[] = "0123456789ABCDEF";
    for (std::size_t k = 0; k < h; ++k) {
        const std::size_t bit = 4 * (h - 1 - k);
        s[pad + k] = hex[(p[bit / 32] >> (bit % 32)) & 15];
    }
    s[pad + h] = 0;
    return true;
}

} // namespace kv
