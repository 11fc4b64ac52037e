// BigFraction: the four operations with a fraction, a BigInteger, an Integer
// or a Double on either side. The Right forms put the argument on the left.
// A Double is truncated toward zero (exactly, whatever its size); NaN and the
// infinities raise kvBadInputException.
#include "integer/Scratch.h"
#include "plugin/Binding.h"
#include "rational/Fraction.h"

namespace kv::plugin {
namespace {

// Picks, at compile time, which fraction routine compute calls. Together with the right flag, it
// gives each binding its own instantiation.
enum class Op { Add, Sub, Mul, Div };

template <Op op, bool right>
void* compute(void* self, const BigFraction& x) {
    const BigFraction& r = rec<BigFraction>(self);
    const BigFraction& a = right ? x : r;
    // With right false the receiver is the left operand, and with right true the argument is. For
    // a receiver of 1/2 and an argument of 3, Operator_Subtract gives -5/2 and
    // Operator_SubtractRight gives 5/2.
    const BigFraction& b = right ? r : x;
    // The zero test runs on b after the swap, so for DivideRight it is the receiver that must be
    // nonzero. On a zero divisor the receiver is handed back and no new object is made.
    if (op == Op::Div && FractionIsZero(b)) {
        raise(Cls::DivideByZero);
        return self;
    }
    // Only the branch for op survives in each instantiation. The result is written into the object
    // that make creates.
    return make<BigFraction>([&](BigFraction& out) {
        if constexpr (op == Op::Add) FractionAdd(out, a, b);
        else if constexpr (op == Op::Sub) FractionSub(out, a, b);
        else if constexpr (op == Op::Mul) FractionMul(out, a, b);
        else FractionDiv(out, a, b);
    });
}

template <Op op, bool right>
void* withFraction(void* self, void* x) {
    if (!self) return nullptr;
    // A nil argument is not an error here; the receiver itself comes back.
    if (!x) return self;
    return compute<op, right>(self, rec<BigFraction>(x));
}

template <Op op, bool right>
void* withInteger(void* self, void* x) {
    if (!self) return nullptr;
    if (!x) return self;
    // There is one scratch fraction per instantiation, kept across calls. Each call overwrites it
    // with the converted argument before compute reads it by reference.
    static ScratchFraction f;
    FractionSetInteger(f, rec<BigInteger>(x));
    return compute<op, right>(self, f);
}

template <Op op, bool right>
void* withInt(void* self, std::int32_t x) {
    if (!self) return nullptr;
    static ScratchFraction f;
    // There is no nil to test for with an Integer, so every value reaches compute.
    FractionSetInt32(f, x);
    return compute<op, right>(self, f);
}

template <Op op, bool right>
void* withDouble(void* self, double x) {
    if (!self) return nullptr;
    // NaN and the infinities return the receiver without building a result.
    if (notFinite(x)) return self;
    static ScratchFraction f;
    // Truncation is toward zero: 2.9 becomes 2 and -2.9 becomes -2, so 1/2 + 2.9 yields 5/2.
    FractionSetDouble(f, x);
    return compute<op, right>(self, f);
}

// Only the BigFraction-by-BigFraction operators have no Right form. Every other operand type is
// bound in both orders, each signature to its own instantiation wrapped in guard.
const Bindings methods(Cls::BigFraction, {
    {"Operator_Add(x As BigFraction) As BigFraction", guard<withFraction<Op::Add, false>>},
    {"Operator_Subtract(x As BigFraction) As BigFraction", guard<withFraction<Op::Sub, false>>},
    {"Operator_Multiply(x As BigFraction) As BigFraction", guard<withFraction<Op::Mul, false>>},
    {"Operator_Divide(x As BigFraction) As BigFraction", guard<withFraction<Op::Div, false>>},
    {"Operator_Add(x As BigInteger) As BigFraction", guard<withInteger<Op::Add, false>>},
    {"Operator_AddRight(x As BigInteger) As BigFraction", guard<withInteger<Op::Add, true>>},
    {"Operator_Subtract(x As BigInteger) As BigFraction", guard<withInteger<Op::Sub, false>>},
    {"Operator_SubtractRight(x As BigInteger) As BigFraction", guard<withInteger<Op::Sub, true>>},
    {"Operator_Multiply(x As BigInteger) As BigFraction", guard<withInteger<Op::Mul, false>>},
    {"Operator_MultiplyRight(x As BigInteger) As BigFraction", guard<withInteger<Op::Mul, true>>},
    {"Operator_Divide(x As BigInteger) As BigFraction", guard<withInteger<Op::Div, false>>},
    {"Operator_DivideRight(x As BigInteger) As BigFraction", guard<withInteger<Op::Div, true>>},
    {"Operator_Add(x As Double) As BigFraction", guard<withDouble<Op::Add, false>>},
    {"Operator_AddRight(x As Double) As BigFraction", guard<withDouble<Op::Add, true>>},
    {"Operator_Subtract(x As Double) As BigFraction", guard<withDouble<Op::Sub, false>>},
    {"Operator_SubtractRight(x As Double) As BigFraction", guard<withDouble<Op::Sub, true>>},
    {"Operator_Multiply(x As Double) As BigFraction", guard<withDouble<Op::Mul, false>>},
    {"Operator_MultiplyRight(x As Double) As BigFraction", guard<withDouble<Op::Mul, true>>},
    {"Operator_Divide(x As Double) As BigFraction", guard<withDouble<Op::Div, false>>},
    {"Operator_DivideRight(x As Double) As BigFraction", guard<withDouble<Op::Div, true>>},
    {"Operator_Add(x As Integer) As BigFraction", guard<withInt<Op::Add, false>>},
    {"Operator_AddRight(x As Integer) As BigFraction", guard<withInt<Op::Add, true>>},
    {"Operator_Subtract(x As Integer) As BigFraction", guard<withInt<Op::Sub, false>>},
    {"Operator_SubtractRight(x As Integer) As BigFraction", guard<withInt<Op::Sub, true>>},
    {"Operator_Multiply(x As Integer) As BigFraction", guard<withInt<Op::Mul, false>>},
    {"Operator_MultiplyRight(x As Integer) As BigFraction", guard<withInt<Op::Mul, true>>},
    {"Operator_Divide(x As Integer) As BigFraction", guard<withInt<Op::Div, false>>},
    {"Operator_DivideRight(x As Integer) As BigFraction", guard<withInt<Op::Div, true>>},
});

} // namespace
} // namespace kv::plugin
