// The BigInteger record and the operations every other layer builds on:
// record management, comparison, signed addition, single-limb division and
// decimal text. Core operations take the destination first; the destination
// may alias an operand.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

namespace kv {

using Limb = std::uint32_t;

// All-zero is the value 0 and owns nothing. |size| limbs are in use, the sign
// of size is the sign of the value; results are normalized (top limb non-zero).
struct BigInteger {
    std::int32_t capacity;
    std::int32_t size;
    Limb* limbs;
};

void ReleaseInteger(BigInteger& r);
void Resize(BigInteger& r);   // exactly |size| limbs, contents not kept
void Reserve(BigInteger& r);  // at least |size| limbs, contents not kept
void Normalize(BigInteger& r);
void CopyInteger(BigInteger& dest, const BigInteger& src);
void CopyIntegerReserve(BigInteger& dest, const BigInteger& src);

void SetFromInt32(BigInteger& r, std::int32_t v);
void SetFromUInt64(BigInteger& r, std::uint64_t v);
void SetFromInt64(BigInteger& r, std::int64_t v);
void SetFromDouble(BigInteger& r, double x);

int CompareMagnitude(const BigInteger& a, const BigInteger& b);
int CompareSigned(const BigInteger& a, const BigInteger& b);

void AddMagnitude(BigInteger& dest, const BigInteger& a, const BigInteger& b);
int SubtractMagnitude(BigInteger& dest, const BigInteger& a, const BigInteger& b);
void AddSigned(BigInteger& dest, const BigInteger& a, const BigInteger& b);
void SubtractSigned(BigInteger& dest, const BigInteger& a, const BigInteger& b);

std::uint32_t DivideBySingleLimb(BigInteger& dest, const BigInteger& a, const BigInteger& d);
std::uint32_t DivideBySmall(BigInteger& dest, const BigInteger& a, std::uint32_t v);

// Text: NUL-terminated; FormatDecimal returns a malloc'ed buffer the caller frees.
// ParseDecimal reads text with an exponent ('1e400', '2.5E1') exactly, cut
// toward zero (see DecimalText.h).
bool ParseDecimal(BigInteger& r, const char* text);
char* FormatDecimal(const BigInteger& x);
bool DecimalToHexDigits(char* s);


// The largest value a record may hold: 2^27 limbs, so every bit count and bit
// index fits below 2^32. Larger results are refused before any work.
constexpr std::size_t kMaxLimbs = std::size_t{1} << 27;

// Thrown for a result larger than kMaxLimbs or an allocation that fails. It
// passes through core operations (which leave every record valid) and the
// bindings turn it into kvOverflowOrNegativeException; nothing in the library
// ends the process.
struct SizeError : std::bad_alloc {
    const char* what() const noexcept override { return "kvmath: value too large"; }
};

// Every allocation of limbs or text in the library goes through these; they
// throw SizeError on failure.
void* AllocateOrThrow(std::size_t bytes);
void* ReallocateOrThrow(void* p, std::size_t bytes);

// For tests of the failure paths: while positive, it counts those
// allocations down, and the one that brings it to zero fails.
extern long gAllocationsBeforeFailure;

} // namespace kv
