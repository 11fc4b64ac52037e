// Basic limb kernels and the schoolbook multiplication and long division that
// the fast methods fall back on for small sizes.
//
// In-place use: add/sub/mul_1/addmul_1/submul_1/add_1/sub_1 may have r equal
// to an input (same start); lshift may write at r >= a, rshift and divrem_1 at
// r <= a (divrem_1 also q == a).
#include <cstring>
#include <vector>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include "integer/Limbs.h"

namespace kv::limbs {

using u64 = std::uint64_t;

int cmp(const Limb* a, const Limb* b, size_t n) {
    while (n--) {
        if (a[n] != b[n]) return a[n] < b[n] ? -1 : 1;
    }
    return 0;
}

size_t normalizedSize(const Limb* a, size_t n) {
    while (n && a[n - 1] == 0) --n;
    return n;
}

// On x86-64, two limbs at a time as one word with the carry chained through
// the flag: short sums are most of what an interpreted loop adds.
Limb add_n(Limb* r, const Limb* a, const Limb* b, size_t n) {
    size_t i = 0;
    u64 c = 0;
#if defined(__x86_64__)
    unsigned char cf = 0;
    for (; i + 4 <= n; i += 4) {
        unsigned long long x0, y0, x1, y1, s0, s1;
        std::memcpy(&x0, a + i, sizeof x0);
        std::memcpy(&y0, b + i, sizeof y0);
        std::memcpy(&x1, a + i + 2, sizeof x1);
        std::memcpy(&y1, b + i + 2, sizeof y1);
        cf = _addcarry_u64(cf, x0, y0, &s0);
        cf = _addcarry_u64(cf, x1, y1, &s1);
        std::memcpy(r + i, &s0, sizeof s0);
        std::memcpy(r + i + 2, &s1, sizeof s1);
    }
    if (i + 2 <= n) {
        unsigned long long x, y, s;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        cf = _addcarry_u64(cf, x, y, &s);
        std::memcpy(r + i, &s, sizeof s);
        i += 2;
    }
    c = cf;
#endif
    for (; i < n; ++i) {
        c += static_cast<u64>(a[i]) + b[i];
        r[i] = static_cast<Limb>(c);
        c >>= 32;
    }
    return static_cast<Limb>(c);
}

Limb add_1(Limb* r, const Limb* a, size_t n, Limb b) {
    size_t i = 0;
    for (; i < n && b; ++i) {
        const Limb s = a[i] + b;
        b = s < b;
        r[i] = s;
    }
    if (r != a && i < n) std::memcpy(r + i, a + i, (n - i) * sizeof(Limb));
    return b;
}

Limb add(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn) {
    const Limb c = add_n(r, a, b, bn);
    return add_1(r + bn, a + bn, an - bn, c);
}

Limb sub_n(Limb* r, const Limb* a, const Limb* b, size_t n) {
    Limb borrow = 0;
    size_t i = 0;
#if defined(__x86_64__)
    unsigned char bf = 0;
    for (; i + 2 <= n; i += 2) {
        unsigned long long x, y, d;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        bf = _subborrow_u64(bf, x, y, &d);
        std::memcpy(r + i, &d, sizeof d);
    }
    borrow = bf;
#endif
    for (; i < n; ++i) {
        const u64 d = static_cast<u64>(a[i]) - b[i] - borrow;
        r[i] = static_cast<Limb>(d);
        borrow = static_cast<Limb>(d >> 63);
    }
    return borrow;
}

Limb sub_1(Limb* r, const Limb* a, size_t n, Limb b) {
    size_t i = 0;
    for (; i < n && b; ++i) {
        const Limb x = a[i];
        r[i] = x - b;
        b = x < b;
    }
    if (r != a && i < n) std::memcpy(r + i, a + i, (n - i) * sizeof(Limb));
    return b;
}

Limb sub(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn) {
    const Limb borrow = sub_n(r, a, b, bn);
    return sub_1(r + bn, a + bn, an - bn, borrow);
}

Limb mul_1(Limb* r, const Limb* a, size_t n, Limb b) {
    u64 c = 0;
    for (size_t i = 0; i < n; ++i) {
        c += static_cast<u64>(a[i]) * b;
        r[i] = static_cast<Limb>(c);
        c >>= 32;
    }
    return static_cast<Limb>(c);
}

Limb addmul_1(Limb* r, const Limb* a, size_t n, Limb b) {
    u64 c = 0;
    for (size_t i = 0; i < n; ++i) {
        c += static_cast<u64>(a[i]) * b + r[i];  // < 2^64: (2^32-1)^2 + 2(2^32-1)
        r[i] = static_cast<Limb>(c);
        c >>= 32;
    }
    return static_cast<Limb>(c);
}

Limb submul_1(Limb* r, const Limb* a, size_t n, Limb b) {
    u64 c = 0;
    for (size_t i = 0; i < n; ++i) {
        c += static_cast<u64>(a[i]) * b;
        const Limb lo = static_cast<Limb>(c);
        c >>= 32;
        const Limb x = r[i];
        r[i] = x - lo;
        c += x < lo;
    }
    return static_cast<Limb>(c);
}

Limb lshift(Limb* r, const Limb* a, size_t n, unsigned cnt) {
    const unsigned back = 32 - cnt;
    const Limb out = a[n - 1] >> back;
    for (size_t i = n - 1; i > 0; --i) r[i] = (a[i] << cnt) | (a[i - 1] >> back);
    r[0] = a[0] << cnt;
    return out;
}

Limb rshift(Limb* r, const Limb* a, size_t n, unsigned cnt) {
    const unsigned back = 32 - cnt;
    const Limb out = a[0] << back;
    for (size_t i = 0; i + 1 < n; ++i) r[i] = (a[i] >> cnt) | (a[i + 1] << back);
    r[n - 1] = a[n - 1] >> cnt;
    return out;
}

// Division of a two-limb number by a normalized limb with a precomputed
// reciprocal (Moller-Granlund): two products instead of a hardware divide.
namespace {
struct Reciprocal {
    Limb d;  // top bit set
    Limb v;  // floor((2^64 - 1) / d) - 2^32
    explicit Reciprocal(Limb dn) : d(dn), v(static_cast<Limb>(~u64{0} / dn - (u64{1} << 32))) {}
    // Quotient of u1:u0 by d for u1 < d; the remainder goes to r.
    Limb divide(Limb u1, Limb u0, Limb& r) const {
        const u64 qq = static_cast<u64>(v) * u1 + ((static_cast<u64>(u1) + 1) << 32) + u0;
        Limb q1 = static_cast<Limb>(qq >> 32);
        const Limb q0 = static_cast<Limb>(qq);
        Limb rem = u0 - q1 * d;
        if (rem > q0) {
            --q1;
            rem += d;
        }
        if (rem >= d) {
            ++q1;
            rem -= d;
        }
        r = rem;
        return q1;
    }
};
} // namespace

Limb divrem_1(Limb* q, const Limb* a, size_t n, Limb d) {
    // Numerator and divisor are scaled by the same power of two, which leaves
    // the quotient alone and scales the remainder.
    const unsigned s = static_cast<unsigned>(__builtin_clz(d));
    const Reciprocal inv(d << s);
    Limb r = s ? a[n - 1] >> (32 - s) : 0;
    for (size_t i = n; i-- > 0;) {
        const Limb u0 = s ? (a[i] << s) | (i ? a[i - 1] >> (32 - s) : 0) : a[i];
        q[i] = inv.divide(r, u0, r);
    }
    return r >> s;
}

void mul_basecase(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn) {
    r[an] = mul_1(r, a, an, b[0]);
    for (size_t j = 1; j < bn; ++j) r[an + j] = addmul_1(r + j, a, an, b[j]);
}

void sqr_basecase(Limb* r, const Limb* a, size_t n) {
    if (n == 1) {
        const u64 s = static_cast<u64>(a[0]) * a[0];
        r[0] = static_cast<Limb>(s);
        r[1] = static_cast<Limb>(s >> 32);
        return;
    }
    // Cross products a[i]*a[j], i < j, once; then doubled; then the squares.
    std::memset(r, 0, 2 * n * sizeof(Limb));
    for (size_t i = 0; i + 1 < n; ++i) r[i + n] = addmul_1(r + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
    r[2 * n - 1] = lshift(r, r, 2 * n - 1, 1);
    u64 c = 0;
    for (size_t i = 0; i < n; ++i) {
        const u64 s = static_cast<u64>(a[i]) * a[i];
        c += static_cast<u64>(r[2 * i]) + static_cast<Limb>(s);
        r[2 * i] = static_cast<Limb>(c);
        c >>= 32;
        c += static_cast<u64>(r[2 * i + 1]) + (s >> 32);
        r[2 * i + 1] = static_cast<Limb>(c);
        c >>= 32;
    }
}

static unsigned LeadingZeros(Limb x) { return static_cast<unsigned>(__builtin_clz(x)); }

void divrem_basecase(Limb* q, Limb* r, const Limb* a, size_t an, const Limb* d, size_t dn) {
    // Normalize so the divisor's top bit is set; then the quotient digit from
    // the top three remainder limbs over the top two divisor limbs is exact or
    // one too large, and the add-back step fixes the rare second case.
    static std::vector<Limb> work;
    work.resize(an + 1 + dn);
    Limb* u = work.data();
    Limb* v = u + an + 1;
    const unsigned s = LeadingZeros(d[dn - 1]);
    if (s) {
        lshift(v, d, dn, s);
        u[an] = lshift(u, a, an, s);
    } else {
        std::memcpy(v, d, dn * sizeof(Limb));
        std::memcpy(u, a, an * sizeof(Limb));
        u[an] = 0;
    }
    const u64 d1 = v[dn - 1], d0 = v[dn - 2];
    constexpr u64 B = u64{1} << 32;
    for (size_t j = an - dn + 1; j-- > 0;) {
        const u64 num = (static_cast<u64>(u[j + dn]) << 32) | u[j + dn - 1];
        u64 qhat = num / d1;
        u64 rhat = num % d1;
        while (qhat >= B || qhat * d0 > ((rhat << 32) | u[j + dn - 2])) {
            --qhat;
            rhat += d1;
            if (rhat >= B) break;
        }
        const Limb borrow = submul_1(u + j, v, dn, static_cast<Limb>(qhat));
        const Limb top = u[j + dn];
        u[j + dn] = top - borrow;
        if (top < borrow) {
            --qhat;
            u[j + dn] += add_n(u + j, u + j, v, dn);
        }
        q[j] = static_cast<Limb>(qhat);
    }
    if (s) {
        rshift(r, u, dn, s);
    } else {
        std::memcpy(r, u, dn * sizeof(Limb));
    }
}

} // namespace kv::limbs
