/*
 * Manages the storage of ComplexVector values: init allocates zeroed components, release frees
 * each component and then the array, copy fills a temporary and only then replaces the
 * destination, and text joins the components' texts.
 */
#include "complex/ComplexVector.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace kv {

void ComplexVectorRelease(ComplexVector& v) {
    for (std::int32_t i = 0; i < v.count; ++i) ComplexRelease(v.components[i]);
    std::free(v.components);
    v.components = nullptr;
    v.count = 0;
}

bool ComplexVectorInit(ComplexVector& v, std::int32_t n) {
    if (n > kComplexVectorMaxCount) return false;
    BigComplex* p = nullptr;
    if (n > 0) {
        // Storage is obtained before the old vector is released, so a failed allocation leaves v
        // unchanged; calloc's all-zero records are each 0 + 0i.
        p = static_cast<BigComplex*>(std::calloc(static_cast<std::size_t>(n), sizeof(BigComplex)));
        if (!p) return false;
    }
    ComplexVectorRelease(v);
    v.components = p;
    v.count = n > 0 ? n : 0;
    return true;
}

bool ComplexVectorCopy(ComplexVector& dest, const ComplexVector& src) {
    if (&dest == &src) return true;
    // Building into t first keeps dest intact when allocation fails.
    ComplexVector t{};
    if (!ComplexVectorInit(t, src.count)) return false;
    for (std::int32_t i = 0; i < src.count; ++i) ComplexCopy(t.components[i], src.components[i]);
    ComplexVectorRelease(dest);
    dest = t;
    return true;
}

char* ComplexVectorToText(const ComplexVector& v, std::int32_t digits) {
    std::string out;
    for (std::int32_t i = 0; i < v.count; ++i) {
        char* t = ComplexToText(v.components[i], digits);
        out += t;
        out += "\n\n";
        std::free(t);
    }
    char* p = static_cast<char*>(AllocateOrThrow(out.size() + 1));
    // The copy includes the terminating zero.
    std::memcpy(p, out.c_str(), out.size() + 1);
    return p;
}

} // namespace kv
