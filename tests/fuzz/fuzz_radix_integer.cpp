// libFuzzer target for integer text in a base (the BigInteger constructor
// with a base): the first two bytes choose the base, the rest is the text.
// No crash, no read past the terminator, and a text that is read must write
// back in its base and read again to the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "floating/RadixText.h"
#include "integer/BigInteger.h"

namespace {

struct Rec {
    kv::BigInteger r{};
    ~Rec() { kv::ReleaseInteger(r); }
};

struct Text {
    char* p;
    ~Text() { std::free(p); }
};

// What the binding does: convert to decimal, then read the decimal.
bool Read(kv::BigInteger& r, const char* text, std::int32_t base) {
    Text decimal{kv::ConvertBase(text, 10, base, 0, true)};
    return decimal.p[0] && kv::ParseDecimal(r, decimal.p);
}

// An exponent that may exceed 2^12 asks for a power worth seconds of work
// (and a long digit-by-digit conversion back in a large base): exact and
// correct, but not what a fuzzer should spend its time on.
bool LargeExponent(const char* s, std::int32_t base) {
    const double bitsPerDigit = std::log2(static_cast<double>(base < 10 ? 10 : base));
    // 'e' marks an exponent only in base 10; in larger bases it is a digit.
    const char* markers = base == 10 ? "eE^" : "^";
    for (const char* p = s; *p; ++p) {
        if (!std::strchr(markers, *p)) continue;
        int n = 0;
        for (const char* q = p + 1; *q && !std::strchr(markers, *q); ++q) n += *q != ' ' && *q != '-' && *q != '+';
        if (n * bitsPerDigit > 12) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 600) return 0;  // long texts only repeat what short ones reach
    // Bases 2 to 40 mostly, now and then any base up to 65536.
    const std::uint32_t pick = data[0] | (data[1] << 8);
    const std::int32_t base = pick & 0x8000 ? 2 + static_cast<std::int32_t>(pick % 65535) : 2 + pick % 39;
    char* text = static_cast<char*>(std::malloc(size - 1));
    std::memcpy(text, data + 2, size - 2);
    text[size - 2] = 0;
    if (LargeExponent(text, base)) {
        std::free(text);
        return 0;
    }
    try {
        Rec a;
        if (Read(a.r, text, base)) {
            Text decimal{kv::FormatDecimal(a.r)};
            Text back{kv::ConvertBase(decimal.p, base, 10, 0, true)};
            if (!back.p[0]) std::abort();
            Rec b;
            if (!Read(b.r, back.p, base) || kv::CompareSigned(a.r, b.r) != 0) std::abort();
        }
    } catch (const kv::SizeError&) {
        // A value too large to hold is refused: allowed.
    }
    std::free(text);
    return 0;
}
