// A BigFloat from a BigFraction. Lives with the float bindings because it is a
// float conversion.
#include "plugin/BindBigFloat.h"
#include "rational/FractionFloat.h"

namespace kv::plugin {
namespace {

void* EquateBF_BFR(void* x) {
    if (!x) return nilObject();
    const BigFraction& f = rec<BigFraction>(x);
    return makeFloat([&](BigFloat& r) { FractionToFloat(r, f); });
}

const Bindings table5(Table::BigFraction, {
    {"kvEquateBF_BFR(x As BigFraction) As BigFloat", guard<EquateBF_BFR>},
});

} // namespace
} // namespace kv::plugin
