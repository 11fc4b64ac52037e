// BigInteger and the host's machine numbers: setting from each machine type,
// range-checked conversion back, and the mixed-operand arithmetic the
// operator bindings use.
#pragma once
#include <cstdint>

#include "integer/BigInteger.h"

namespace kv {

void SetFromUInt8(BigInteger& r, std::uint8_t v);
void SetFromUInt16(BigInteger& r, std::uint16_t v);
void SetFromUInt32(BigInteger& r, std::uint32_t v);
void SetFromInt8(BigInteger& r, std::int8_t v);
void SetFromInt16(BigInteger& r, std::int16_t v);

// Each writes the value and returns true when x fits; otherwise writes 0 and
// returns false.
bool ToUInt8(const BigInteger& x, std::uint8_t& out);
bool ToInt8(const BigInteger& x, std::int8_t& out);
bool ToUInt16(const BigInteger& x, std::uint16_t& out);
bool ToInt16(const BigInteger& x, std::int16_t& out);
bool ToUInt32(const BigInteger& x, std::uint32_t& out);
bool ToInt32(const BigInteger& x, std::int32_t& out);
bool ToUInt64(const BigInteger& x, std::uint64_t& out);
bool ToInt64(const BigInteger& x, std::int64_t& out);

// x rounded half up to 16 significant decimal digits, then read as a Double:
// the same value the float text output would give.
double ToDouble(const BigInteger& x);

// The setting operation chosen by the machine type; a Double truncates.
inline void SetFromMachine(BigInteger& r, std::uint8_t v) { SetFromUInt8(r, v); }
inline void SetFromMachine(BigInteger& r, std::int8_t v) { SetFromInt8(r, v); }
inline void SetFromMachine(BigInteger& r, std::uint16_t v) { SetFromUInt16(r, v); }
inline void SetFromMachine(BigInteger& r, std::int16_t v) { SetFromInt16(r, v); }
inline void SetFromMachine(BigInteger& r, std::uint32_t v) { SetFromUInt32(r, v); }
inline void SetFromMachine(BigInteger& r, std::int32_t v) { SetFromInt32(r, v); }
inline void SetFromMachine(BigInteger& r, std::uint64_t v) { SetFromUInt64(r, v); }
inline void SetFromMachine(BigInteger& r, std::int64_t v) { SetFromInt64(r, v); }
inline void SetFromMachine(BigInteger& r, double v) { SetFromDouble(r, v); }

// Mixed operations: x is converted into a scratch value private to each
// instantiation, then the BigInteger operation runs. Instantiated for the nine
// machine types above. The divisions return false (dest unchanged) when the
// divisor is zero after conversion, which a Double below 1 in magnitude is.
template <class T> void AddMachine(BigInteger& dest, const BigInteger& a, T x);
template <class T> void SubtractMachine(BigInteger& dest, const BigInteger& a, T x);      // a - x
template <class T> void SubtractFromMachine(BigInteger& dest, T x, const BigInteger& a);  // x - a
template <class T> void MultiplyMachine(BigInteger& dest, const BigInteger& a, T x);
template <class T> bool DivideMachine(BigInteger& dest, const BigInteger& a, T x);        // a / x
template <class T> bool DivideIntoMachine(BigInteger& dest, T x, const BigInteger& a);    // x / a
template <class T> int CompareMachine(const BigInteger& a, T x);

} // namespace kv
