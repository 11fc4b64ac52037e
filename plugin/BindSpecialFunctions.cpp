// Error function, Fresnel integrals, Beta and incomplete Beta, the
// exponential integral and Kummer's function.
#include "floating/Float.h"
#include "plugin/BindBigFloat.h"
#include "special/Beta.h"
#include "special/Erf.h"
#include "special/ExpIntegral.h"
#include "special/Fresnel.h"
#include "special/Kummer.h"

namespace kv::plugin {
namespace {

BigFloat& F(void* o) { return rec<BigFloat>(o); }

bool isPositive(const BigFloat& x) { return !FloatIsNegative(x) && !FloatIsZero(x); }

// A new BigFloat from a core operation; a reported failure raises `onFail`
// and the object is still returned. Results below the exponent range are
// zero (erfc far out), not an error.
template <class F> void* compute(Cls onFail, F&& op) {
    bool ok = true;
    void* obj = make<BigFloat>([&](BigFloat& r) { ok = op(r); });
    floatRangeError = false;
    if (obj && !ok) raise(onFail);
    return obj;
}

template <bool (*Op)(BigFloat&, const BigFloat&)> void* unary(void* x) {
    if (!x) return nullptr;
    return compute(Cls::PrecisionNotMet, [&](BigFloat& r) { return Op(r, F(x)); });
}

void* BetaFn(void* a, void* b) {
    if (!a) return a;
    if (!isPositive(F(a))) return raise(Cls::NegativeOrZero), a;
    if (!b) return b;
    if (!isPositive(F(b))) return raise(Cls::NegativeOrZero), b;
    return compute(Cls::PrecisionNotMet, [&](BigFloat& r) { return Beta(r, F(a), F(b)); });
}

void* Ibeta(void* a, void* b, void* x) {
    if (!a) return a;
    if (!isPositive(F(a))) return raise(Cls::NegativeOrZero), a;
    if (!b) return b;
    if (!isPositive(F(b))) return raise(Cls::NegativeOrZero), b;
    if (!x) return x;
    if (FloatIsNegative(F(x)) || FloatCompare(F(x), 1.0) > 0) return raise(Cls::BadInput), b;
    return compute(Cls::PrecisionNotMet, [&](BigFloat& r) { return IncompleteBeta(r, F(a), F(b), F(x)); });
}

void* ExpInt(void* n, void* x) {
    if (!n) return n;
    if (FloatIsNegative(F(n))) return raise(Cls::NegativeNumber), n;
    if (!x) return x;
    if (FloatIsNegative(F(x))) return raise(Cls::NegativeNumber), x;
    if (FloatIsZero(F(x)) && FloatCompare(F(n), 1.0) <= 0) return raise(Cls::BadInput), x;
    return compute(Cls::PrecisionNotMet, [&](BigFloat& r) { return ExpIntegral(r, F(n), F(x)); });
}

void* Kummer(void* a, void* b, void* x) {
    if (!a) return a;
    if (!b) return b;
    if (!x) return x;
    // Where the series is not defined the core fails without a value; a
    // series that does not settle is a precision not met.
    const bool defined = KummerMDefined(F(a), F(b));
    return compute(defined ? Cls::PrecisionNotMet : Cls::BadInput,
                   [&](BigFloat& r) { return KummerM(r, F(a), F(b), F(x)); });
}

const Bindings globals(Table::BigFloat, {
    {"kvErf(x As BigFloat) As BigFloat", guard<unary<Erf>>},
    {"kvErfc(x As BigFloat) As BigFloat", guard<unary<Erfc>>},
    {"kvFresnelS(x As BigFloat) As BigFloat", guard<unary<FresnelS>>},
    {"kvFresnelC(x As BigFloat) As BigFloat", guard<unary<FresnelC>>},
    {"kvBeta(a As BigFloat, b As BigFloat) As BigFloat", guard<BetaFn>},
    {"kvIbeta(a As BigFloat, b As BigFloat, x As BigFloat) As BigFloat", guard<Ibeta>},
    {"kvExpInt(n As BigFloat, x As BigFloat) As BigFloat", guard<ExpInt>},
    {"kvKummerM(a As BigFloat, b As BigFloat, x As BigFloat) As BigFloat", guard<Kummer>},
});

} // namespace
} // namespace kv::plugin
