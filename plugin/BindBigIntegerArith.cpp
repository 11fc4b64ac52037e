// BigInteger: products, quotients, balanced residues, powers and shifts.
#include <cmath>

#include "integer/MulDiv.h"
#include "plugin/Binding.h"

namespace kv::plugin {
namespace {

void* Multiply(void* self, void* x) {
    if (!self) return nullptr;
    if (!x) return self;
    return make<BigInteger>([&](BigInteger& r) { kv::Multiply(r, rec<BigInteger>(self), rec<BigInteger>(x)); });
}

void* Divide(void* self, void* x) {
    if (!self) return nullptr;
    if (!x) return self;
    const BigInteger& d = rec<BigInteger>(x);
    if (d.size == 0) {
        raise(Cls::DivideByZero);
        return self;
    }
    return make<BigInteger>([&](BigInteger& r) { kv::Divide(r, rec<BigInteger>(self), d); });
}

// The residue bindings answer a failed creation with the receiver and raise
// nothing, so they ask the host directly rather than through newObject.
template <class F> void* residue(void* self, bool byZero, F&& compute) {
    void* obj = PluginNewInstance(ClassName(Cls::BigInteger));
    if (!obj) return self;
    BigInteger& r = rec<BigInteger>(obj);
    const bool done = guarded([&] {
        if (byZero) CopyInteger(r, rec<BigInteger>(self));
        else compute(r);
    });
    if (!done) {
        releaseRecord(Cls::BigInteger, obj);
        return nullptr;
    }
    if (byZero) raise(Cls::DivideByZero);
    return obj;
}

void* Modulo(void* self, void* x) {
    if (!self || !x) return self;
    const BigInteger& m = rec<BigInteger>(x);
    return residue(self, m.size == 0, [&](BigInteger& r) { kv::Modulo(r, rec<BigInteger>(self), m); });
}

void* ModuloInt(void* self, std::int32_t x) {
    if (!self) return nullptr;
    return residue(self, x == 0, [&](BigInteger& r) { ModuloByDouble(r, rec<BigInteger>(self), x); });
}

void* Sqr(void* self) {
    if (!self) return nullptr;
    const BigInteger& a = rec<BigInteger>(self);
    return make<BigInteger>([&](BigInteger& r) { kv::Multiply(r, a, a); });
}

// The exponent is the Double truncated toward zero. One outside the signed
// 32-bit range cannot be applied (saturating it would report a wrong power as
// a success); NaN and the infinities are not exponents at all. A power too
// large for a record is refused from its size before it is computed.
void* Pow(void* self, double y) {
    if (!self) return nullptr;
    if (notFinite(y)) return self;
    if (!(std::trunc(y) >= -2147483648.0 && std::trunc(y) <= 2147483647.0)) {
        raise(Cls::BadEntryNumber);
        return self;
    }
    const BigInteger& base = rec<BigInteger>(self);
    const auto n = static_cast<std::int32_t>(y);
    if (base.size == 0 && n <= 0) {
        raise(Cls::BadEntryNumber);
        return self;
    }
    return make<BigInteger>([&](BigInteger& r) { Power(r, base, n); });
}

void* ShiftLeftGlobal(void* x, std::int32_t n) {
    if (!x) return nilObject();
    return make<BigInteger>([&](BigInteger& r) { ShiftLeft(r, rec<BigInteger>(x), n); });
}

void* ShiftRightGlobal(void* x, std::int32_t n) {
    if (!x) return nilObject();
    return make<BigInteger>([&](BigInteger& r) { ShiftRight(r, rec<BigInteger>(x), n); });
}

const Bindings methods(Cls::BigInteger, {
    {"Operator_Multiply(x As BigInteger) As BigInteger", guard<Multiply>},
    {"Operator_Divide(x As BigInteger) As BigInteger", guard<Divide>},
    {"Operator_Modulo(x As BigInteger) As BigInteger", guard<Modulo>},
    {"Operator_Modulo(x As Integer) As BigInteger", guard<ModuloInt>},
    {"kvSqr() As BigInteger", guard<Sqr>},
    {"Operator_Power(x As double) As BigInteger", guard<Pow>},
});

const Bindings globals(Table::BigInteger, {
    {"kvSqrBI(x As BigInteger) As BigInteger", guard<Sqr>},
    {"kvPowBI(x As BigInteger, y As Double) As BigInteger", guard<Pow>},
    {"kvShiftLeft(x As BigInteger, n As Integer) As BigInteger", guard<ShiftLeftGlobal>},
    {"kvShiftRight(x As BigInteger, n As Integer) As BigInteger", guard<ShiftRightGlobal>},
});

} // namespace
} // namespace kv::plugin
