// Additive lagged-Fibonacci generator on 64-bit words, X(t) = X(t-55) + X(t-24)
// mod 2^64, seeded through a 32-bit shift register. The state is kept as the
// 110 words the seeding writes (pair j = high word W[2j], low word W[2j+1]) so
// that a given seed reproduces the same draws bit for bit.
#include "integer/Random.h"
#include "integer/Scratch.h"

#include <cstdlib>
#include <ctime>

namespace kv {
namespace {

constexpr int kWords = 110;
constexpr int kFirstI1 = 46;   // pair 23
constexpr int kFirstI2 = 108;  // pair 54

struct Generator {
    std::uint32_t w[kWords];
    std::int32_t i1, i2;
    bool seeded;
};
Generator gen;

std::int32_t seedFromClock() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // Unsigned arithmetic: the sum is meant to wrap.
    const std::uint32_t s = static_cast<std::uint32_t>(t.tm_sec) + 60u * t.tm_min + 3600u * t.tm_hour +
                            86400u * t.tm_mday + 2592000u * t.tm_mon + 31104000u * t.tm_year;
    return static_cast<std::int32_t>(s);
}

int randomBit() { return RandomInteger(2) == 1 ? 0 : 1; }

void setBit(BigInteger& x, std::int64_t pos, int bit) {
    Limb& limb = x.limbs[pos / 32];
    const Limb mask = Limb{1} << (pos % 32);
    limb = bit ? (limb | mask) : (limb & ~mask);
}

// Bits pos-1 down to 0 take random bits, drawn from the top down.
void randomizeBelow(BigInteger& x, std::int64_t pos) {
    for (std::int64_t p = pos - 1; p >= 0; --p) setBit(x, p, randomBit());
}

} // namespace

void ResetSeed(std::int32_t seed) {
    if (seed == 0) seed = seedFromClock();
    std::uint32_t s = static_cast<std::uint32_t>(seed);
    std::uint32_t h[2 * kWords];
    for (int i = 0; i < 2 * kWords; ++i) {
        for (int step = 0; step < 16; ++step) s = (s << 1) | (((s >> 27) ^ (s >> 30)) & 1u);
        h[i] = s >> 16;
    }
    for (int k = 0; k < kWords; ++k) gen.w[k] = h[2 * k] + 65536u * h[2 * k + 1];
    gen.i1 = kFirstI1;
    gen.i2 = kFirstI2;
    gen.seeded = true;
}

double RandomDouble() {
    if (!gen.seeded) ResetSeed(0);
    std::uint32_t* dst = gen.w + gen.i2;
    const std::uint32_t* src = gen.w + gen.i1;
    const std::uint32_t oldLow = dst[1];
    dst[1] += src[1];
    dst[0] += src[0] + (dst[1] < oldLow ? 1u : 0u);
    // The 64-bit fraction rounded once to the nearest double (ties to even):
    // fractions of at least 1 - 2^-54 give 1.0.
    const std::uint64_t x = (std::uint64_t{dst[0]} << 32) | dst[1];
    const double r = static_cast<double>(x) * 0x1p-64;
    gen.i1 = gen.i1 == 0 ? kWords - 2 : gen.i1 - 2;
    gen.i2 = gen.i2 == 0 ? kWords - 2 : gen.i2 - 2;
    return r;
}

std::int32_t RandomInteger(std::int32_t n) {
    // Through 64 bits: n = 2^31 - 1 with a draw of 1.0 gives 2^31, which wraps.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(RandomDouble() * n + 1));
}

bool RandomBelow(BigInteger& dest, const BigInteger& x) {
    if (x.size <= 0) return false;
    static ScratchInteger r;
    const std::int32_t n = x.size;
    // Set bit positions from the top down.
    std::int64_t top = -1;
    std::int64_t count = 0;
    for (std::int32_t i = n - 1; i >= 0; --i)
        for (int b = 31; b >= 0; --b)
            if ((x.limbs[i] >> b) & 1) {
                if (top < 0) top = 32 * std::int64_t{i} + b;
                ++count;
            }
    for (;;) {
        CopyIntegerReserve(r, x);
        if (count == 1) {
            setBit(r, top, 0);
            randomizeBelow(r, top);
            break;
        }
        bool stopped = false;
        for (std::int64_t p = top; p >= 0 && !stopped; --p) {
            if (!((x.limbs[p / 32] >> (p % 32)) & 1)) continue;
            if (RandomInteger(2) != 1) continue;
            setBit(r, p, 0);
            randomizeBelow(r, p);
            stopped = true;
        }
        if (stopped) break;
    }
    Normalize(r);
    CopyInteger(dest, r);
    return true;
}

bool RandomWithBits(BigInteger& dest, std::int32_t n) {
    if (n <= 0) return false;
    static ScratchInteger r;
    r.v.size = static_cast<std::int32_t>((std::int64_t{n} + 31) / 32);
    Reserve(r);
    r.v.limbs[r.v.size - 1] = 0;
    setBit(r, n - 1, 1);
    randomizeBelow(r, n - 1);
    CopyInteger(dest, r);
    return true;
}

} // namespace kv
