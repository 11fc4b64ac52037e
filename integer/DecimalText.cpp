// Decimal digits <-> limbs, nine digits (one group below 10^9) at a time.
#include "integer/DecimalText.h"

#include <cstring>

#include "integer/Scratch.h"

namespace kv {

using limbs::Limb;

static constexpr Limb kGroup = 1000000000u;  // 10^9, nine digits per group
static constexpr int kGroupDigits = 9;

std::size_t DecimalLimbBound(std::size_t digits) {
    // log2(10) < 3.3220, so 32 * limbs >= 3.322 * digits suffices.
    return digits * 3322 / 32000 + 2;
}

static Limb GroupValue(const char* s, std::size_t len) {
    Limb v = 0;
    for (std::size_t i = 0; i < len; ++i) v = v * 10 + static_cast<Limb>(s[i] - '0');
    return v;
}

std::size_t DecimalToLimbs(Limb* out, const char* s, std::size_t len) {
    std::size_t first = len % kGroupDigits;
    if (first == 0) first = kGroupDigits;
    out[0] = GroupValue(s, first);
    std::size_t n = out[0] ? 1 : 0;
    for (std::size_t i = first; i < len; i += kGroupDigits) {
        const Limb g = GroupValue(s + i, kGroupDigits);
        Limb carry = n ? limbs::mul_1(out, out, n, kGroup) : 0;
        if (carry) out[n++] = carry;
        if (g) {
            if (n == 0) {
                out[n++] = g;
            } else if (limbs::add_1(out, out, n, g)) {
                out[n++] = 1;
            }
        }
    }
    return n;
}

std::size_t LimbsToDecimal(char* out, const Limb* a, std::size_t n) {
    static ScratchArray<Limb> work;
    static ScratchArray<Limb> groups;
    Limb* w = work.get(n);
    std::memcpy(w, a, n * sizeof(Limb));
    Limb* g = groups.get(n * 32 / 29 + 2);  // 2^29 < 10^9
    std::size_t count = 0;
    while (n) {
        g[count++] = limbs::divrem_1(w, w, n, kGroup);
        n = limbs::normalizedSize(w, n);
    }
    char* p = out;
    char buf[16];
    // The top group without leading zeros, every later one padded to nine digits.
    Limb top = g[count - 1];
    int k = 0;
    do {
        buf[k++] = static_cast<char>('0' + top % 10);
        top /= 10;
    } while (top);
    while (k) *p++ = buf[--k];
    for (std::size_t i = count - 1; i-- > 0;) {
        Limb v = g[i];
        for (int d = kGroupDigits - 1; d >= 0; --d) {
            p[d] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        p += kGroupDigits;
    }
    return static_cast<std::size_t>(p - out);
}

} // namespace kv
