// Dispatch to the fastest multiplication and division method for the size.
#include "integer/Limbs.h"

namespace kv::limbs {

void mul(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn) {
    mul_basecase(r, a, an, b, bn);
}

void sqr(Limb* r, const Limb* a, size_t n) {
    sqr_basecase(r, a, n);
}

void divrem(Limb* q, Limb* r, const Limb* a, size_t an, const Limb* d, size_t dn) {
    if (dn == 1) {
        r[0] = divrem_1(q, a, an, d[0]);
        return;
    }
    divrem_basecase(q, r, a, an, d, dn);
}

} // namespace kv::limbs
