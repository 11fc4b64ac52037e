// BigInteger with the host's machine numbers: the mixed-operand operators for
// every machine type, Operator_Convert from Double, and the kvEquate
// conversions both ways.
#include "integer/Convert.h"
#include "plugin/Binding.h"

#include <type_traits>

namespace kv::plugin {
namespace {

// Takes the compute callable by forwarding reference and hands it to make<BigInteger> as an
// lvalue.
void* newInteger(auto&& compute) { return make<BigInteger>(compute); }

// A Double operand must be a number (see notFinite).
template <class T> bool rejected(T x) {
    // Decided at compile time: integer operand types are never rejected, so only the Double
    // instantiations test anything.
    if constexpr (std::is_floating_point_v<T>) return notFinite(x);
    else return false;
}

template <class T> void* Add(void* self, T x) {
    if (!self) return nullptr;
    // A rejected Double returns the receiver and makes no object.
    if (rejected(x)) return self;
    return newInteger([&](BigInteger& r) { AddMachine(r, rec<BigInteger>(self), x); });
}

template <class T> void* Subtract(void* self, T x) {
    if (!self) return nullptr;
    if (rejected(x)) return self;
    return newInteger([&](BigInteger& r) { SubtractMachine(r, rec<BigInteger>(self), x); });
}

// The receiver is the right operand: for a receiver of 10 and an x of 3, the result is 3 - 10 =
// -7.
template <class T> void* SubtractRight(void* self, T x) {
    if (!self) return nullptr;
    if (rejected(x)) return self;
    return newInteger([&](BigInteger& r) { SubtractFromMachine(r, x, rec<BigInteger>(self)); });
}

// Variant only gives the Integer multiply a second, separate binding for its
// "Right" declaration.
template <class T, int Variant = 0> void* Multiply(void* self, T x) {
    // Multiply<std::int32_t, 1> runs the same code as Multiply<std::int32_t> but is a distinct
    // function, so the Integer MultiplyRight entry gets its own binding. Other types reuse
    // Multiply<T>.
    if (!self) return nullptr;
    if (rejected(x)) return self;
    return newInteger([&](BigInteger& r) { MultiplyMachine(r, rec<BigInteger>(self), x); });
}

// A Double is tested for zero before truncation: 0.5 divides (and gives 0)
// without an exception.
template <class T> void* Divide(void* self, T x) {
    if (!self) return nullptr;
    if (rejected(x)) return self;
    // For integer types this is an exact zero test. In every case a zero divisor raises
    // DivideByZero and returns the receiver.
    if (x == 0) {
        raise(Cls::DivideByZero);
        return self;
    }
    return newInteger([&](BigInteger& r) { DivideMachine(r, rec<BigInteger>(self), x); });
}

template <class T> void* DivideRight(void* self, T x) {
    if (!self) return nullptr;
    if (rejected(x)) return self;
    // In DivideRight the receiver is the divisor, so a zero BigInteger (size 0) is refused before
    // any object is made.
    if (rec<BigInteger>(self).size == 0) {
        raise(Cls::DivideByZero);
        return self;
    }
    return newInteger([&](BigInteger& r) { DivideIntoMachine(r, x, rec<BigInteger>(self)); });
}

template <class T> std::int32_t Compare(void* self, T x) {
    // A nil receiver or a rejected Double reports 0, the same answer as equality.
    if (!self || rejected(x)) return 0;
    return CompareMachine(rec<BigInteger>(self), x);
}

template <class T> void* EquateFrom(T x) {
    // A rejected Double gives nil, not a zero BigInteger.
    if (rejected(x)) return nullptr;
    return newInteger([&](BigInteger& r) { SetFromMachine(r, x); });
}

template <class T, bool (*To)(const BigInteger&, T&)> T EquateTo(void* x) {
    if (!x) {
        raise(Cls::NilObject);
        return 0;
    }
    T v;
    // To reports whether the value fits T, and a false answer raises OverflowOrNegative.
    if (!To(rec<BigInteger>(x), v)) raise(Cls::OverflowOrNegative);
    return v;
}

double EquateD_BI(void* x) {
    if (!x) {
        raise(Cls::NilObject);
        return 0.0;
    }
    return ToDouble(rec<BigInteger>(x));
}

void ConvertFromDouble(void* self, double x) {
    // Converts in place into the receiver's own record. A nil receiver, or a NaN or infinite x,
    // leaves the record untouched.
    if (self && !notFinite(x)) SetFromDouble(rec<BigInteger>(self), x);
}

// The nine operator families for one machine type; Add and Multiply serve
// their "Right" declarations too.
#define KV_MIXED_OPERATORS(T, NAME, MULTIPLY_RIGHT)                                            \
    {"Operator_Add(x As " NAME ") As BigInteger", guard<Add<T>>},                              \
    {"Operator_AddRight(x As " NAME ") As BigInteger", guard<Add<T>>},                         \
    {"Operator_Subtract(x As " NAME ") As BigInteger", guard<Subtract<T>>},                    \
    {"Operator_SubtractRight(x As " NAME ") As BigInteger", guard<SubtractRight<T>>},          \
    {"Operator_Multiply(x As " NAME ") As BigInteger", guard<Multiply<T>>},                    \
    {"Operator_MultiplyRight(x As " NAME ") As BigInteger", guard<MULTIPLY_RIGHT>},            \
    {"Operator_Divide(x As " NAME ") As BigInteger", guard<Divide<T>>},                        \
    {"Operator_DivideRight(x As " NAME ") As BigInteger", guard<DivideRight<T>>},              \
    {"Operator_Compare(x As " NAME ") As Integer", guard<Compare<T>>}

// Nine types give eighty-one operator entries, plus Operator_Convert. The Integer multiply-right
// argument is parenthesized because the comma inside Multiply<std::int32_t, 1> would otherwise
// split it into two macro arguments.
const Bindings methods(Cls::BigInteger, {
    KV_MIXED_OPERATORS(std::int32_t, "Integer", (Multiply<std::int32_t, 1>)),
    KV_MIXED_OPERATORS(double, "Double", Multiply<double>),
    KV_MIXED_OPERATORS(std::uint8_t, "UINT8", Multiply<std::uint8_t>),
    KV_MIXED_OPERATORS(std::int8_t, "INT8", Multiply<std::int8_t>),
    KV_MIXED_OPERATORS(std::uint16_t, "UINT16", Multiply<std::uint16_t>),
    KV_MIXED_OPERATORS(std::int16_t, "INT16", Multiply<std::int16_t>),
    KV_MIXED_OPERATORS(std::uint32_t, "UINT32", Multiply<std::uint32_t>),
    KV_MIXED_OPERATORS(std::uint64_t, "UINT64", Multiply<std::uint64_t>),
    KV_MIXED_OPERATORS(std::int64_t, "INT64", Multiply<std::int64_t>),
    {"Operator_Convert(x As Double)", guard<ConvertFromDouble>},
});
#undef KV_MIXED_OPERATORS

// Integer and INT32 both map to std::int32_t. Conversions out of a BigInteger exist for Double and
// eight machine types.
const Bindings globals(Table::BigInteger, {
    {"kvEquateBI_D(x As Double) As BigInteger", guard<EquateFrom<double>>},
    {"kvEquateBI_UINT8(x As UINT8) As BigInteger", guard<EquateFrom<std::uint8_t>>},
    {"kvEquateBI_INT8(x As INT8) As BigInteger", guard<EquateFrom<std::int8_t>>},
    {"kvEquateBI_UINT16(x As UINT16) As BigInteger", guard<EquateFrom<std::uint16_t>>},
    {"kvEquateBI_INT16(x As INT16) As BigInteger", guard<EquateFrom<std::int16_t>>},
    {"kvEquateBI_UINT32(x As UINT32) As BigInteger", guard<EquateFrom<std::uint32_t>>},
    {"kvEquateBI_INT32(x As Integer) As BigInteger", guard<EquateFrom<std::int32_t>>},
    {"kvEquateBI_UINT64(x As UINT64) As BigInteger", guard<EquateFrom<std::uint64_t>>},
    {"kvEquateBI_INT64(x As INT64) As BigInteger", guard<EquateFrom<std::int64_t>>},
    {"kvEquateD_BI(x As BigInteger) As Double", guard<EquateD_BI>},
    {"kvEquateUINT8_BI(x As BigInteger) As UINT8", guard<EquateTo<std::uint8_t, ToUInt8>>},
    {"kvEquateINT8_BI(x As BigInteger) As INT8", guard<EquateTo<std::int8_t, ToInt8>>},
    {"kvEquateUINT16_BI(x As BigInteger) As UINT16", guard<EquateTo<std::uint16_t, ToUInt16>>},
    {"kvEquateINT16_BI(x As BigInteger) As INT16", guard<EquateTo<std::int16_t, ToInt16>>},
    {"kvEquateUINT32_BI(x As BigInteger) As UINT32", guard<EquateTo<std::uint32_t, ToUInt32>>},
    {"kvEquateINT32_BI(x As BigInteger) As INT32", guard<EquateTo<std::int32_t, ToInt32>>},
    {"kvEquateUINT64_BI(x As BigInteger) As UINT64", guard<EquateTo<std::uint64_t, ToUInt64>>},
    {"kvEquateINT64_BI(x As BigInteger) As INT64", guard<EquateTo<std::int64_t, ToInt64>>},
});

} // namespace
} // namespace kv::plugin
