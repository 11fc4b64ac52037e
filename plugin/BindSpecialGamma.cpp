// Gamma, factorials and Euler's constant.
#include "floating/Float.h"
#include "plugin/BindBigFloat.h"
#include "special/Gamma.h"

namespace kv::plugin {
namespace {

BigFloat& F(void* o) { return rec<BigFloat>(o); }

// The factorial bindings reject these values; for x = -1 the argument x + 1 would be 0, a pole of
// Gamma.
bool isNegativeInteger(const BigFloat& x) { return FloatIsNegative(x) && FloatIsInteger(x); }

void* Gamma(void* x) {
    // A nil argument raises kvNilObjectException and returns nil, as in every binding here except
    // kvBigFactorial.
    if (!x) return nilObject();
    return makeFloat([&](BigFloat& r) { FloatGamma(r, F(x)); });
}

void* Factorial(void* x) {
    if (!x) return nilObject();
    if (isNegativeInteger(F(x))) return fail(Cls::BadEntryNumber);
    // Computes Gamma(x + 1) into a temporary first, e.g. x = 5 gives Gamma(6) = 120, so that a
    // zero result, taken as failure, raises kvOverflowOrNegativeException before any result object
    // exists.
    Float g;
    FloatGamma(g.rec(), (Float(F(x)) + Float(1)).rec());
    if (g.isZero()) return fail(Cls::OverflowOrNegative);
    return make<BigFloat>([&](BigFloat& r) { FloatCopy(r, g.rec()); });
}

void* LnFactorialGood(void* x, bool* calcGood) {
    if (!x) return nilObject();
    if (isNegativeInteger(F(x))) return fail(Cls::BadEntryNumber);
    return make<BigFloat>([&](BigFloat& r) {
        // calcGood receives the core's own success flag; a poor result raises nothing, and the
        // slot is written only if the record computation runs.
        const bool good = LnFactorial(r, F(x));
        if (calcGood) *calcGood = good;
    });
}

void* LnFactorialPlain(void* x) { return LnFactorialGood(x, nullptr); }

void* BigFactorialGood(void* x, bool* calcGood) {
    // A nil argument gives an empty string and raises nothing.
    if (!x) return emptyString();
    // The caller's slot seeds the flag handed to the core and is then overwritten; without a slot
    // the core starts from false.
    bool good = calcGood ? *calcGood : false;
    void* s = hostString(BigFactorialText(F(x), good));
    if (calcGood) *calcGood = good;
    return s;
}

void* BigFactorialPlain(void* x) { return BigFactorialGood(x, nullptr); }

void* EulerGamma() {
    return make<BigFloat>([](BigFloat& r) { FloatEulerGamma(r); });
}

const Bindings globals(Table::BigFloat, {
    {"kvGamma(x As BigFloat) As BigFloat", guard<Gamma>},
    {"kvFactorial(x As BigFloat) As BigFloat", guard<Factorial>},
    {"kvLnFactorial(x As BigFloat, ByRef calcGood As Boolean) As BigFloat", guard<LnFactorialGood>},
    {"kvLnFactorial(x As BigFloat) As BigFloat", guard<LnFactorialPlain>},
    {"kvBigFactorial(x As BigFloat, ByRef calcGood As Boolean) As String", guard<BigFactorialGood>},
    {"kvBigFactorial(x As BigFloat) As String", guard<BigFactorialPlain>},
    {"kvEulerGamma() As BigFloat", guard<EulerGamma>},
});

} // namespace
} // namespace kv::plugin
