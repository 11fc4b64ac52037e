// libFuzzer target for the float reader: any bytes, at a precision taken from
// the first byte. No crash, no read past the terminator; a text that is read
// holds a rounded value that writes and reads back to itself, and the reader
// agrees with the syntax check on what it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "floating/BigFloat.h"
#include "floating/FloatToolkit.h"
#include "integer/DecimalText.h"

namespace {

struct Rec {
    kv::BigFloat f{};
    ~Rec() { kv::FloatRelease(f); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 2000) return 0;
    kv::WorkingPrecision precision(1 + data[0] % 8);
    char* text = static_cast<char*>(std::malloc(size));
    std::memcpy(text, data + 1, size - 1);
    text[size - 1] = 0;
    kv::DecimalParts parts;
    const bool syntax = kv::SplitDecimalText(text, parts);
    Rec a;
    const bool ok = kv::FloatParse(a.f, text);
    if (ok && !syntax) std::abort();
    if (!ok && !kv::FloatIsZero(a.f)) std::abort();
    const std::size_t n = a.f.mantissa.size < 0 ? -a.f.mantissa.size : a.f.mantissa.size;
    if (n > static_cast<std::size_t>(kv::precisionWords)) std::abort();
    if (ok && n) {
        // Enough digits to pin the rounded value: it must read back the same.
        char* printed = kv::FloatToText(a.f, 10 * kv::precisionWords + 2);
        Rec b;
        if (!kv::FloatParse(b.f, printed) || kv::FloatCompare(a.f, b.f) != 0) std::abort();
        std::free(printed);
    }
    std::free(text);
    return 0;
}
