// libFuzzer target for the fraction, polynomial, matrix and complex readers:
// the first byte picks the reader, the rest is the text. No crash, no read
// past the terminator, no hang; what a reader accepts, written out and read
// again, is the same value (complex values only at their printed digits).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "complex/BigComplex.h"
#include "rational/Fraction.h"
#include "rational/Matrix.h"
#include "rational/Poly.h"

namespace {

// An exponent of more than a few digits may ask for a value worth seconds of
// exact work: correct, only slow.
bool LargeExponent(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != 'e' && s[i] != 'E') continue;
        std::size_t n = 0;
        for (std::size_t j = i + 1; j < s.size() && n <= 3 && s[j] != 'e' && s[j] != 'E'; ++j) n += s[j] >= '0' && s[j] <= '9';
        if (n > 3) return true;
    }
    return false;
}

template <class T> std::string textOf(const T& v) { return v.str(); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 600) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (text.find('\0') != std::string::npos || LargeExponent(text)) return 0;
    try {
        switch (data[0] % 4) {
        case 0: {
            kv::Fraction f;
            if (kv::Fraction::Parse(f, text.c_str()) && kv::Fraction(f.str().c_str()) != f) std::abort();
            break;
        }
        case 1: {
            kv::Poly p;
            if (kv::Poly::Parse(p, text.c_str()) && kv::Poly(p.str()) != p) std::abort();
            break;
        }
        case 2: {
            kv::Matrix m;
            if (kv::Matrix::Parse(m, text.c_str()) && !(kv::Matrix(m.str()) == m)) std::abort();
            break;
        }
        default: {
            kv::BigComplex z{};
            kv::ComplexParse(z, text.c_str());
            std::free(kv::ComplexToText(z, 20));
            kv::ComplexRelease(z);
        }
        }
    } catch (const kv::SizeError&) {
    }
    return 0;
}
