// libFuzzer target for kvConvBase: any text, both bases (base 1 is Gray code),
// a number of places and the letter case come from the first bytes. No crash,
// no read past the terminator, no hang; plain integers must convert back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "floating/RadixText.h"
#include "integer/BigInteger.h"

namespace {

struct Text {
    char* p;
    ~Text() { std::free(p); }
};

std::int32_t BaseOf(std::uint8_t b) {
    // Mostly the bases people use, Gray code, and now and then a large base.
    static const std::int32_t common[] = {1, 2, 8, 10, 16, 36, 37, 65536};
    if (b < 128) return common[b % 8];
    if (b < 240) return 2 + b % 40;
    return 2 + (b * 257) % 65535;
}

// Digits of `base` only (so no sign, point, exponent or ratio).
bool PlainDigits(const char* s, std::int32_t base) {
    if (!*s) return false;
    for (; *s; ++s) {
        int v = 99;
        if (*s >= '0' && *s <= '9') v = *s - '0';
        else if (*s >= 'A' && *s <= 'Z') v = *s - 'A' + 10;
        else if (*s >= 'a' && *s <= 'z') v = *s - 'a' + 10;
        if (v >= base) return false;
    }
    return true;
}

// As in fuzz_radix_integer: an exponent of more than a few digits may ask for
// a value worth seconds of exact work. Correct, only slow.
bool LargeExponent(const char* s) {
    for (const char* p = s; *p; ++p) {
        if (*p != 'e' && *p != 'E' && *p != '^') continue;
        int n = 0;
        for (const char* q = p + 1; *q && *q != 'e' && *q != 'E' && *q != '^' && *q != '/'; ++q) n += *q != ' ';
        if (n > 3) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || size > 400) return 0;
    const std::int32_t to = BaseOf(data[0]), from = BaseOf(data[1]);
    const std::int32_t places = data[2] % 40 - 2;  // a few negative counts too
    const bool upper = data[3] & 1;
    char* text = static_cast<char*>(std::malloc(size - 3));
    std::memcpy(text, data + 4, size - 4);
    text[size - 4] = 0;
    if (LargeExponent(text)) {
        std::free(text);
        return 0;
    }
    try {
        Text out{kv::ConvertWithGray(text, to, from, places, upper)};
        // An integer in a base of at most 36 converts back to itself (up to
        // case and leading zeros).
        if (out.p[0] && to != 1 && from != 1 && to <= 36 && from <= 36 && PlainDigits(text, from)) {
            Text back{kv::ConvertWithGray(out.p, from, to, 0, true)};
            Text a{kv::ConvertWithGray(text, 10, from, 0, true)};
            Text b{kv::ConvertWithGray(back.p, 10, from, 0, true)};
            // Equal bases give the text back as written, leading zeros and all.
            const char* x = a.p;
            while (x[0] == '0' && x[1]) ++x;
            if (to != from && std::strcmp(x, b.p) != 0) std::abort();
        }
    } catch (const kv::SizeError&) {
    }
    std::free(text);
    return 0;
}
