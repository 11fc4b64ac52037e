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

// Scratch records. Each record type R provides ZeroRecord(R&) (value 0,
// storage kept) and ReleaseRecord(R&) (storage freed), found by argument-
// dependent lookup; BigInteger's are below, BigFloat's in floating/BigFloat.h.
inline void ZeroRecord(BigInteger& v) { v.size = 0; }
inline void ReleaseRecord(BigInteger& v) { ReleaseInteger(v); }

// Records of type R not in use, their limbs kept for the next user.
template <class R> class ScratchPool {
public:
    static R* take() {
        std::vector<R*>& f = list();
        if (f.empty()) return new R{};
        R* r = f.back();
        f.pop_back();
        ZeroRecord(*r);
        return r;
    }
    static void give(R* r) { list().push_back(r); }

private:
    struct List {
        std::vector<R*> v;
        List() { v.reserve(64); }
        ~List() {
            for (R* r : v) {
                ReleaseRecord(*r);
                delete r;
            }
        }
    };
    static std::vector<R*>& list() {
        static List l;
        return l.v;
    }
};

// A temporary record of type R, zero when taken, whose limbs are reused
// across uses so that repeated operations do not allocate. Two ways to hold one:
//  - a local `Scratch<BigFloat> t;` takes a record from the pool for the scope
//    and gives it back at its end. A function that runs again while it is in
//    use (it calls itself, or a callee calls it back) gets fresh records at
//    each depth. Use this form in anything another layer may call.
//  - `static Scratch<BigInteger> t;` keeps one record for the life of the
//    process: only for leaf operations that cannot be re-entered while they
//    use it (the limb kernels, the four floating operations).
// Single-threaded, like everything else.
template <class R> class Scratch {
public:
    Scratch() : v(*ScratchPool<R>::take()) {}
    ~Scratch() { ScratchPool<R>::give(&v); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    operator R&() { return v; }
    operator const R&() const { return v; }
    R* operator->() { return &v; }
    R& v;
};

using ScratchInteger = Scratch<BigInteger>;

// A record owned by one scope and released at its end, also when a SizeError
// unwinds through it. Movable, so that containers can hold it.
template <class R> struct Owned {
    R v{};
    Owned() = default;
    explicit Owned(const R& built) : v(built) {}  // takes over a record just built
    Owned(Owned&& o) noexcept : v(o.v) { o.v = R{}; }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { ReleaseRecord(v); }
    operator R&() { return v; }
    operator const R&() const { return v; }
};

// Records in a vector, each released with the vector's owner.
template <class R> struct OwnedRecords {
    std::vector<R> v;
    OwnedRecords() = default;
    OwnedRecords(const OwnedRecords&) = delete;
    OwnedRecords& operator=(const OwnedRecords&) = delete;
    ~OwnedRecords() {
        for (R& x : v) ReleaseRecord(x);
    }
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
