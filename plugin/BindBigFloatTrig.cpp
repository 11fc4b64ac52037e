// kvSin ... kvATanh: trigonometric and hyperbolic functions of BigFloat, with
// the domain checks of the inverse functions.
#include "floating/Trig.h"
#include "plugin/BindBigFloat.h"

namespace kv::plugin {
namespace {

// The function-local static builds 1 on first use and releases it at exit. Domain checks can then
// compare against it without rebuilding it on each call.
const BigFloat& One() {
    static struct OneValue {
        BigFloat v{};
        OneValue() { FloatFromDouble(v, 1.0); }
        ~OneValue() { FloatRelease(v); }
    } one;
    return one.v;
}

// A nil argument gives nilObject(), and range errors become OverflowOrNegative through makeFloat.
template <void (*Op)(BigFloat&, const BigFloat&)> void* unary(void* x) {
    if (!x) return nilObject();
    return makeFloat([&](BigFloat& r) { Op(r, rec<BigFloat>(x)); });
}

// Domain checks compare the argument's magnitude; the argument is not touched.
template <void (*Op)(BigFloat&, const BigFloat&), bool (*Outside)(const BigFloat&)>
void* checked(void* x) {
    if (!x) return nilObject();
    // The domain test runs before any result is made. unary then repeats the nil test harmlessly.
    if (Outside(rec<BigFloat>(x))) return fail(Cls::BadInput);
    return unary<Op>(x);
}

// This bounds asin and acos by magnitude: -1 and 1 pass, while 1.5 and -1.5 fail.
bool AboveOne(const BigFloat& x) { return FloatCompareMagnitude(x, One()) > 0; }
// For atanh both ends are excluded, so x = 1 and x = -1 fail.
bool NotBelowOne(const BigFloat& x) { return FloatCompareMagnitude(x, One()) >= 0; }
// This is a signed comparison, not a magnitude one. x = -2 fails for acosh even though |x| = 2.
bool BelowOne(const BigFloat& x) { return FloatCompare(x, One()) < 0; }

void* Atan2(void* y, void* x) {
    // A nil on either side gives nilObject(). FloatAtan2 takes y first, then x.
    if (!y || !x) return nilObject();
    return makeFloat([&](BigFloat& r) { FloatAtan2(r, rec<BigFloat>(y), rec<BigFloat>(x)); });
}

const Bindings table2(Table::BigFloat, {
    {"kvSin(x As BigFloat) As BigFloat", guard<unary<FloatSin>>},
    {"kvCos(x As BigFloat) As BigFloat", guard<unary<FloatCos>>},
    {"kvTan(x As BigFloat) As BigFloat", guard<unary<FloatTan>>},
    {"kvATan(x As BigFloat) As BigFloat", guard<unary<FloatAtan>>},
    {"kvATan2(y As BigFloat, x As BigFloat) As BigFloat", guard<Atan2>},
    {"kvASin(x As BigFloat) As BigFloat", guard<checked<FloatAsin, AboveOne>>},
    {"kvACos(x As BigFloat) As BigFloat", guard<checked<FloatAcos, AboveOne>>},
    {"kvSinh(x As BigFloat) As BigFloat", guard<unary<FloatSinh>>},
    {"kvCosh(x As BigFloat) As BigFloat", guard<unary<FloatCosh>>},
    {"kvTanh(x As BigFloat) As BigFloat", guard<unary<FloatTanh>>},
    {"kvASinh(x As BigFloat) As BigFloat", guard<unary<FloatAsinh>>},
    {"kvACosh(x As BigFloat) As BigFloat", guard<checked<FloatAcosh, BelowOne>>},
    {"kvATanh(x As BigFloat) As BigFloat", guard<checked<FloatAtanh, NotBelowOne>>},
});

} // namespace
} // namespace kv::plugin
