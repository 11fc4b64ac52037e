// Powers, roots and the elementary functions of BigComplex, and complex Gamma.
#include <cmath>

#include "complex/ComplexFunctions.h"
#include "complex/ComplexGamma.h"
#include "plugin/BindBigComplex.h"

namespace kv::plugin {
namespace {

// Runs Op into a fresh record through makeComplex, so a part that leaves the binary exponent range
// comes back as kvOverflowOrNegativeException and nil. A nil argument gives nil with no exception,
// in the method form and in the global form alike.
template <void (*Op)(BigComplex&, const BigComplex&)> void* unary(void* x) {
    if (!x) return nullptr;
    return makeComplex([&](BigComplex& r) { Op(r, C(x)); });
}

void* PowInt(void* s, std::int32_t n) {
    if (!s) return nullptr;
    // n goes straight to ComplexPowInt, so there is no zero-base check at this level.
    return makeComplex([&](BigComplex& r) { ComplexPowInt(r, C(s), n); });
}

// A whole exponent in the int32 range takes the square-and-multiply path.
void* PowDouble(void* s, double y) {
    if (!s) return nullptr;
    // NaN and the infinities fail with BadInput, where the BigFloat PowDouble returns nil
    // silently.
    if (!std::isfinite(y)) return fail(Cls::BadInput);
    // Example: y = 3.0 becomes PowInt(s, 3). y = -2147483648.0 has magnitude equal to 2^31, not
    // below it, so it takes the general ComplexPow path. So does y = 2.5.
    if (std::abs(y) < 2147483648.0 && y == std::trunc(y)) return PowInt(s, static_cast<std::int32_t>(y));
    return makeComplex([&](BigComplex& r) {
        // The exponent is built as a complex number. Only its real part is set from y; the
        // imaginary part keeps its value-initialised state.
        BigComplex w{};
        FloatFromDouble(w.re, y);
        ComplexPow(r, C(s), w);
        // w is a local temporary that is not handed to any object, so its storage is released
        // here, after ComplexPow has used it.
        ComplexRelease(w);
    });
}

// Nil exponent: the base itself.
void* Pow(void* s, void* y) {
    if (!s) return nullptr;
    // The receiver object itself is returned, not a new copy.
    if (!y) return s;
    return makeComplex([&](BigComplex& r) { ComplexPow(r, C(s), C(y)); });
}

const Bindings methods(Cls::BigComplex, {
    {"kvSqr() As BigComplex", guard<unary<ComplexSqr>>},
    {"kvSqrt() As BigComplex", guard<unary<ComplexSqrt>>},
    {"Operator_Power(y As Double) As BigComplex", guard<PowDouble>},
    {"Operator_Power(y As BigComplex) As BigComplex", guard<Pow>},
});

// The kvPow Integer form binds PowInt directly, skipping the Double checks.
const Bindings globals(Table::BigComplex, {
    {"kvSqr(x As BigComplex) As BigComplex", guard<unary<ComplexSqr>>},
    {"kvSqrt(x As BigComplex) As BigComplex", guard<unary<ComplexSqrt>>},
    {"kvPow(x As BigComplex, y As Double) As BigComplex", guard<PowDouble>},
    {"kvPow(x As BigComplex, y As Integer) As BigComplex", guard<PowInt>},
    {"kvPow(x As BigComplex, y As BigComplex) As BigComplex", guard<Pow>},
    {"kvExp(x As BigComplex) As BigComplex", guard<unary<ComplexExp>>},
    {"kvLog(x As BigComplex) As BigComplex", guard<unary<ComplexLog>>},
    {"kvSin(x As BigComplex) As BigComplex", guard<unary<ComplexSin>>},
    {"kvCos(x As BigComplex) As BigComplex", guard<unary<ComplexCos>>},
    {"kvTan(x As BigComplex) As BigComplex", guard<unary<ComplexTan>>},
    {"kvASin(x As BigComplex) As BigComplex", guard<unary<ComplexASin>>},
    {"kvACos(x As BigComplex) As BigComplex", guard<unary<ComplexACos>>},
    {"kvATan(x As BigComplex) As BigComplex", guard<unary<ComplexATan>>},
    {"kvSinh(x As BigComplex) As BigComplex", guard<unary<ComplexSinh>>},
    {"kvCosh(x As BigComplex) As BigComplex", guard<unary<ComplexCosh>>},
    {"kvTanh(x As BigComplex) As BigComplex", guard<unary<ComplexTanh>>},
    {"kvASinh(x As BigComplex) As BigComplex", guard<unary<ComplexASinh>>},
    {"kvACosh(x As BigComplex) As BigComplex", guard<unary<ComplexACosh>>},
    {"kvATanh(x As BigComplex) As BigComplex", guard<unary<ComplexATanh>>},
    {"kvGamma(x As BigComplex) As BigComplex", guard<unary<ComplexGamma>>},
});

} // namespace
} // namespace kv::plugin
