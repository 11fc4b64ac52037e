// Helpers for the record layer: scratch values and destination buffers.
// Everything is single-threaded; a scratch value belongs to one operation and
// must not be used by an operation that may run while it is in use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "integer/BigInteger.h"

namespace kv {

// A temporary kept in static storage: zero on first use, its limbs kept between
// calls so that repeated operations do not allocate, and released by the exit
// hook the compiler registers for the static's destructor.
// Usage: `static ScratchInteger t;` inside the operation that owns it.
struct ScratchInteger {
    BigInteger v{};
    constexpr ScratchInteger() = default;
    ScratchInteger(const ScratchInteger&) = delete;
    ScratchInteger& operator=(const ScratchInteger&) = delete;
    ~ScratchInteger() { ReleaseInteger(v); }
    operator BigInteger&() { return v; }
    BigInteger* operator->() { return &v; }
};

// A scratch array of limbs (or bytes), grown on demand, contents not kept.
template <class T>
struct ScratchArray {
    T* p = nullptr;
    std::size_t cap = 0;
    constexpr ScratchArray() = default;
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    ~ScratchArray() { std::free(p); }
    T* get(std::size_t n) {
        if (n > cap) {
            // Allocate before releasing: a failure leaves the array as it was.
            if (n > SIZE_MAX / sizeof(T)) throw SizeError();
            T* fresh = static_cast<T*>(AllocateOrThrow(n * sizeof(T)));
            std::free(p);
            p = fresh;
            cap = n;
        }
        return p;
    }
};

inline std::size_t Magnitude(const BigInteger& a) {
    return static_cast<std::size_t>(a.size < 0 ? -static_cast<std::int64_t>(a.size) : a.size);
}
inline bool IsNegative(const BigInteger& a) { return a.size < 0; }
// |size| without top zero limbs: operands should be normalized, but the
// kernels that need a non-zero top limb must not depend on it.
std::size_t UsedSize(const BigInteger& a);

// Limbs of r ready to receive a result of up to n limbs (n > 0); contents are
// not kept. An allocation is reused only when it is not much larger than
// needed, so a value that once was huge does not keep its memory for life.
Limb* DestinationLimbs(BigInteger& r, std::size_t n);
// As DestinationLimbs but keeps the first |size| limbs (for in-place work).
Limb* GrowKeep(BigInteger& r, std::size_t n);
// r := (negative ? -1 : 1) * the n limbs already in r, normalized.
void SetSizeNormalized(BigInteger& r, std::size_t n, bool negative);
// dest := (negative ? -1 : 1) * the n limbs at src (src must not be dest's limbs).
void AssignLimbs(BigInteger& dest, const Limb* src, std::size_t n, bool negative);
// n, or SizeError when n limbs exceed kMaxLimbs.
std::size_t CheckedLimbCount(std::size_t n);

} // namespace kv
