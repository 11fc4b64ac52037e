// The BigInteger record and the operations every other layer builds on:
// record management, comparison, signed addition, single-limb division and
// decimal text. Core operations take the destination first; the destination
// may alias an operand.
#pragma once
#include <cstddef>
#include <cstdint>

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
bool ParseDecimal(BigInteger& r, const char* text);
char* FormatDecimal(const BigInteger& x);
bool DecimalToHexDigits(char* s);

// Integer text with an exponent ('1e3', '2.5E1') is read by the floating layer,
// which sits above this one and installs its reader here; until it does, such
// text is unreadable.
using ExponentTextReader = bool (*)(BigInteger& r, const char* text);
void SetExponentTextReader(ExponentTextReader reader);

// Allocation failure ends the process with status 1; every allocation of
// limbs or text in the library goes through these.
void* AllocateOrDie(std::size_t bytes);
void* ReallocateOrDie(void* p, std::size_t bytes);

} // namespace kv
