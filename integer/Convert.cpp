#include "integer/Convert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "integer/MulDiv.h"
#include "integer/Scratch.h"

namespace kv {

namespace {

// Zero is stored as size 0 and no limb is written; any other value takes exactly one limb.
void SetFromSmallUnsigned(BigInteger& r, std::uint32_t v) {
    r.size = v == 0 ? 0 : 1;
    Reserve(r);
    if (v != 0) r.limbs[0] = v;
}

// One-limb values within [-negLimit, posLimit]; out gets the signed value.
bool ToSmallSigned(const BigInteger& x, std::uint32_t posLimit, std::uint32_t negLimit,
                   std::int64_t& out) {
    out = 0;
    if (x.size == 0) return true;
    // Only one-limb records reach the limits. The negative limit is one larger, so -128, -32768
    // and -2^31 pass, and int8 rejects size -1 with limb 129.
    if (x.size > 1 || x.size < -1) return false;
    Limb m = x.limbs[0];
    if (x.size > 0) {
        if (m > posLimit) return false;
        out = m;
    } else {
        if (m > negLimit) return false;
        out = -static_cast<std::int64_t>(m);
    }
    return true;
}

bool ToSmallUnsigned(const BigInteger& x, std::uint32_t limit, std::uint32_t& out) {
    // A negative value has size -1 and fails the size test: -5 is rejected although 5 is within
    // the limit.
    out = 0;
    if (x.size == 0) return true;
    if (x.size != 1 || x.limbs[0] > limit) return false;
    out = x.limbs[0];
    return true;
}

std::uint64_t Magnitude64(const BigInteger& x) {
    // Limbs above the second are not read, so callers check the size first.
    int n = x.size < 0 ? -x.size : x.size;
    std::uint64_t m = n > 0 ? x.limbs[0] : 0;
    if (n > 1) m |= static_cast<std::uint64_t>(x.limbs[1]) << 32;
    return m;
}

} // namespace

void SetFromUInt8(BigInteger& r, std::uint8_t v) { SetFromSmallUnsigned(r, v); }
void SetFromUInt16(BigInteger& r, std::uint16_t v) { SetFromSmallUnsigned(r, v); }
void SetFromUInt32(BigInteger& r, std::uint32_t v) { SetFromSmallUnsigned(r, v); }
void SetFromInt8(BigInteger& r, std::int8_t v) { SetFromInt32(r, v); }
void SetFromInt16(BigInteger& r, std::int16_t v) { SetFromInt32(r, v); }

bool ToUInt8(const BigInteger& x, std::uint8_t& out) {
    // ToSmallUnsigned writes v on every path, 0 on failure, so the narrowing cast is defined and
    // out is 0 whenever false is returned.
    std::uint32_t v;
    bool ok = ToSmallUnsigned(x, 0xFF, v);
    out = static_cast<std::uint8_t>(v);
    return ok;
}

bool ToUInt16(const BigInteger& x, std::uint16_t& out) {
    std::uint32_t v;
    bool ok = ToSmallUnsigned(x, 0xFFFF, v);
    out = static_cast<std::uint16_t>(v);
    return ok;
}

bool ToUInt32(const BigInteger& x, std::uint32_t& out) {
    return ToSmallUnsigned(x, 0xFFFFFFFFu, out);
}

bool ToInt8(const BigInteger& x, std::int8_t& out) {
    std::int64_t v;
    bool ok = ToSmallSigned(x, 127, 128, v);
    out = static_cast<std::int8_t>(v);
    return ok;
}

bool ToInt16(const BigInteger& x, std::int16_t& out) {
    std::int64_t v;
    bool ok = ToSmallSigned(x, 32767, 32768, v);
    out = static_cast<std::int16_t>(v);
    return ok;
}

bool ToInt32(const BigInteger& x, std::int32_t& out) {
    std::int64_t v;
    bool ok = ToSmallSigned(x, 0x7FFFFFFFu, 0x80000000u, v);
    out = static_cast<std::int32_t>(v);
    return ok;
}

bool ToUInt64(const BigInteger& x, std::uint64_t& out) {
    out = 0;
    // Negatives fail here, and any size of 1 or 2 fits 64 bits, so no magnitude check follows.
    if (x.size < 0 || x.size > 2) return false;
    out = Magnitude64(x);
    return true;
}

bool ToInt64(const BigInteger& x, std::int64_t& out) {
    out = 0;
    if (x.size > 2 || x.size < -2) return false;
    std::uint64_t m = Magnitude64(x);
    // 2^63 is allowed only for a negative value, where it becomes INT64_MIN.
    const std::uint64_t limit = std::uint64_t{1} << 63;
    if (x.size >= 0) {
        if (m >= limit) return false;
        out = static_cast<std::int64_t>(m);
    } else {
        if (m > limit) return false;
        out = static_cast<std::int64_t>(0 - m);  // two's complement, exact for -2^63
    }
    return true;
}

double ToDouble(const BigInteger& x) {
    if (x.size == 0) return 0.0;
    // The text may begin with '-'; the sign for buf is taken from x.size instead. The text is
    // released with std::free below.
    char* text = FormatDecimal(x);
    const char* digits = text[0] == '-' ? text + 1 : text;
    std::size_t len = std::strlen(digits);
    const std::size_t kept = 16;
    // Digits beyond the sixteenth only decide the rounding (half up) and the
    // decimal exponent.
    char mant[kept + 2];
    long exponent = 0;
    // Example: 12345678901234567895 (20 digits) keeps 1234567890123456. Its 17th digit is '7', so
    // it rounds to 1234567890123457 and is written as 1234567890123457e4.
    if (len <= kept) {
        std::memcpy(mant, digits, len + 1);
    } else {
        std::memcpy(mant, digits, kept);
        mant[kept] = 0;
        exponent = static_cast<long>(len - kept);
        if (digits[kept] >= '5') {
            int i = kept - 1;
            while (i >= 0 && mant[i] == '9') mant[i--] = '0';
            if (i >= 0) {
                ++mant[i];
            } else {  // 999...9 rounds to 1000...0: one more decimal place
                // Example: 99999999999999995 becomes 1000000000000000 with exponent 1 + 1 = 2,
                // that is 10^17.
                mant[0] = '1';
                ++exponent;
            }
        }
    }
    char buf[64];
    // The text is at most a sign, 16 digits, 'e' and a long, well inside 64 bytes; strtod does the
    // final binary rounding.
    std::snprintf(buf, sizeof buf, "%s%se%ld", x.size < 0 ? "-" : "", mant, exponent);
    std::free(text);
    return std::strtod(buf, nullptr);
}

// Runs op on x converted into a scratch value; every lambda type, and so every
// mixed operation and machine type, gets a scratch value of its own.
template <class T, class F> auto WithConverted(T x, F&& op) {
    static ScratchInteger s;
    // The scratch value is overwritten on each call, so op must be done with it before the same
    // instantiation runs again.
    SetFromMachine(s.v, x);
    return op(static_cast<const BigInteger&>(s.v));
}

template <class T> void AddMachine(BigInteger& dest, const BigInteger& a, T x) {
    WithConverted(x, [&](const BigInteger& v) { AddSigned(dest, a, v); });
}

template <class T> void SubtractMachine(BigInteger& dest, const BigInteger& a, T x) {
    WithConverted(x, [&](const BigInteger& v) { SubtractSigned(dest, a, v); });
}

template <class T> void SubtractFromMachine(BigInteger& dest, T x, const BigInteger& a) {
    WithConverted(x, [&](const BigInteger& v) { SubtractSigned(dest, v, a); });
}

template <class T> void MultiplyMachine(BigInteger& dest, const BigInteger& a, T x) {
    WithConverted(x, [&](const BigInteger& v) { Multiply(dest, a, v); });
}

template <class T> bool DivideMachine(BigInteger& dest, const BigInteger& a, T x) {
    return WithConverted(x, [&](const BigInteger& v) { return Divide(dest, a, v); });
}

template <class T> bool DivideIntoMachine(BigInteger& dest, T x, const BigInteger& a) {
    return WithConverted(x, [&](const BigInteger& v) { return Divide(dest, v, a); });
}

template <class T> int CompareMachine(const BigInteger& a, T x) {
    return WithConverted(x, [&](const BigInteger& v) { return CompareSigned(a, v); });
}

// Explicit instantiations let other translation units link against the header's template
// declarations, whose definitions exist only here.
#define KV_INSTANTIATE_MIXED(T)                                                      \
    template void AddMachine<T>(BigInteger&, const BigInteger&, T);                  \
    template void SubtractMachine<T>(BigInteger&, const BigInteger&, T);             \
    template void SubtractFromMachine<T>(BigInteger&, T, const BigInteger&);         \
    template void MultiplyMachine<T>(BigInteger&, const BigInteger&, T);             \
    template bool DivideMachine<T>(BigInteger&, const BigInteger&, T);               \
    template bool DivideIntoMachine<T>(BigInteger&, T, const BigInteger&);           \
    template int CompareMachine<T>(const BigInteger&, T);

KV_INSTANTIATE_MIXED(std::uint8_t)
KV_INSTANTIATE_MIXED(std::int8_t)
KV_INSTANTIATE_MIXED(std::uint16_t)
KV_INSTANTIATE_MIXED(std::int16_t)
KV_INSTANTIATE_MIXED(std::uint32_t)
KV_INSTANTIATE_MIXED(std::int32_t)
KV_INSTANTIATE_MIXED(std::uint64_t)
KV_INSTANTIATE_MIXED(std::int64_t)
KV_INSTANTIATE_MIXED(double)
#undef KV_INSTANTIATE_MIXED

} // namespace kv
