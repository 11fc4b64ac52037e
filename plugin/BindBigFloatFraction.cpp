// A BigFloat from a BigFraction. Lives with the float bindings because it is a
// float conversion; the fraction record is all it needs of the rational layer.
#include "floating/BigFloat.h"
#include "plugin/BindBigFloat.h"
#include "rational/BigFraction.h"

namespace kv::plugin {
namespace {

const RecordRelease<BigFraction, ReleaseFraction> releaseBigFraction;

void* EquateBF_BFR(void* x) {
    if (!x) return nilObject();
    const BigFraction& f = rec<BigFraction>(x);
    return makeFloat([&](BigFloat& r) {
        BigFloat num{}, den{};
        FloatFromInteger(num, f.num);
        FloatFromInteger(den, f.den);
        // A zero denominator gives zero rather than failing.
        if (!FloatDiv(r, num, den)) {
            ReleaseInteger(r.mantissa);
            r = BigFloat{};
        }
        ReleaseInteger(num.mantissa);
        ReleaseInteger(den.mantissa);
    });
}

const Bindings table5(Table::BigFraction, {
    {"kvEquateBF_BFR(x As BigFraction) As BigFloat", EquateBF_BFR},
});

} // namespace
} // namespace kv::plugin
