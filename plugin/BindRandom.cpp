// The shared pseudo-random generator: seeding, doubles, small integers and
// random BigIntegers.
#include "integer/Random.h"
#include "plugin/Binding.h"

namespace kv::plugin {
namespace {

void ResetSeedTo(std::int32_t seed) { ResetSeed(seed); }
double RandomDoubleValue() { return RandomDouble(); }
std::int32_t RandomIntegerUpTo(std::int32_t n) { return RandomInteger(n); }

// A bound of zero or below raises, and the new object (0) is still returned.
void* RandomBelowBound(void* x) {
    if (!x) return nullptr;
    return make<BigInteger>([&](BigInteger& r) {
        if (!RandomBelow(r, rec<BigInteger>(x))) raise(Cls::BadInput);
    });
}

void* RandomBits(std::int32_t n) {
    return make<BigInteger>([&](BigInteger& r) {
        if (!RandomWithBits(r, n)) raise(Cls::BadInput);
    });
}

const Bindings methods(Cls::BigInteger, {
    {"kvRandom() As BigInteger", guard<RandomBelowBound>},
});

const Bindings globals(Table::BigInteger, {
    {"kvRandomDouble() As Double", guard<RandomDoubleValue>},
    {"kvRandomInteger(n As Integer) As Integer", guard<RandomIntegerUpTo>},
    {"kvRandom(x As BigInteger) As BigInteger", guard<RandomBelowBound>},
    {"kvRandom2(n As Integer) As BigInteger", guard<RandomBits>},
});

const Bindings seedTable(Table::BigFloat, {
    {"kvResetSeed(seed As Integer)", guard<ResetSeedTo>},
});

} // namespace
} // namespace kv::plugin
