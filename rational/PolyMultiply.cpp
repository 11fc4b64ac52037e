// Products of integer polynomials: no fraction work at all.
#include "integer/MulDiv.h"
#include "integer/Scratch.h"
#include "rational/PolyInternal.h"

namespace kv::poly {

void MultiplyIntegral(BigPoly& t, const BigPoly& a, std::int32_t da, const BigPoly& b, std::int32_t db) {
    static ScratchInteger prod;
    for (std::int32_t i = 0; i <= da; ++i) {
        const BigInteger& ai = a.coeffs[i].num;
        if (ai.size == 0) continue;
        for (std::int32_t j = 0; j <= db; ++j) {
            Multiply(prod, ai, b.coeffs[j].num);
            AddSigned(t.coeffs[i + j].num, t.coeffs[i + j].num, prod);
        }
    }
}

} // namespace kv::poly
