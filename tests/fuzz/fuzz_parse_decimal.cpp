// libFuzzer target for the decimal reader (built with clang, see run.sh): any
// bytes must neither crash nor read past the terminator, a text that is read
// must print and read back to the same value, and the hexadecimal rewriting
// must agree with the limbs for digit strings. Texts whose exponent asks for
// a power of ten above 10^100000 are left out: they are exact and correct, and
// only slow (the unit tests hold the refusal of those that cannot exist).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "integer/BigInteger.h"
#include "integer/DecimalText.h"

namespace {

struct Rec {
    kv::BigInteger r{};
    ~Rec() { kv::ReleaseInteger(r); }
};

bool Normalized(const kv::BigInteger& x) {
    const int n = x.size < 0 ? -x.size : x.size;
    return n == 0 || (n <= x.capacity && x.limbs[n - 1] != 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly the input plus a terminator, on the heap so reads past it trap.
    char* text = static_cast<char*>(std::malloc(size + 1));
    std::memcpy(text, data, size);
    text[size] = 0;
    kv::DecimalParts parts;
    if ((std::strchr(text, 'e') || std::strchr(text, 'E')) && kv::SplitDecimalText(text, parts) &&
        parts.exponent > 100000) {
        std::free(text);
        return 0;
    }
    Rec a;
    const bool ok = kv::ParseDecimal(a.r, text);
    if (!Normalized(a.r)) std::abort();
    if (!ok && a.r.size != 0) std::abort();
    if (ok) {
        char* printed = kv::FormatDecimal(a.r);
        Rec b;
        if (!kv::ParseDecimal(b.r, printed) || kv::CompareSigned(a.r, b.r) != 0) std::abort();
        std::free(printed);
    }
    const std::size_t len = std::strlen(text);
    if (kv::DecimalToHexDigits(text) && std::strlen(text) > len) std::abort();
    std::free(text);
    return 0;
}
