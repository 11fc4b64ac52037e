// BigInteger bit operations: AND, OR, XOR (results non-negative), two's
// complement forms, and reading, setting and counting single bits.
#include "integer/Bits.h"
#include "plugin/Binding.h"

namespace kv::plugin {
namespace {

// The bitwise routine is a template argument, so each operator gets its own plain function to
// bind.
template <void (*Op)(BigInteger&, const BigInteger&, const BigInteger&)>
void* Logical(void* self, void* x) {
    // A nil on either side gives nilObject() rather than the receiver.
    if (!self || !x) return nilObject();
    return make<BigInteger>([&](BigInteger& r) { Op(r, rec<BigInteger>(self), rec<BigInteger>(x)); });
}

// Serves the "Right" form as well: the operations are commutative.
template <void (*Op)(BigInteger&, const BigInteger&, std::int32_t)>
void* LogicalInt(void* self, std::int32_t x) {
    // A nil receiver gives nilObject(); the Integer is passed through as it is.
    if (!self) return nilObject();
    return make<BigInteger>([&](BigInteger& r) { Op(r, rec<BigInteger>(self), x); });
}

void* TwosComplementOwnForm(void* x) {
    if (!x) return nilObject();
    return make<BigInteger>([&](BigInteger& r) { TwosComplementOwn(r, rec<BigInteger>(x)); });
}

// numBlocks goes to TwosComplement unchecked; any range rule belongs to that routine.
void* TwosComplementBlocks(void* x, std::int32_t numBlocks) {
    if (!x) return nilObject();
    return make<BigInteger>([&](BigInteger& r) { TwosComplement(r, rec<BigInteger>(x), numBlocks); });
}

// Counts of bits are Integers to the host; a value with 2^31 bits or more has
// counts an Integer cannot hold.
std::int32_t count(std::int64_t n) {
    // Counts up to INT32_MAX pass through unchanged; 2147483648 would raise OverflowOrNegative and
    // report 0.
    if (n <= INT32_MAX) return static_cast<std::int32_t>(n);
    raise(Cls::OverflowOrNegative);
    return 0;
}

// A nil x gives 0 silently, whereas kvGetBit and kvCountOnes raise NilObject.
std::int32_t NumBitsOf(void* x) { return x ? count(NumBits(rec<BigInteger>(x))) : 0; }

std::int32_t GetBitOf(void* x, std::int32_t i) {
    if (!x) {
        raise(Cls::NilObject);
        return 0;
    }
    // The bit index is not range-checked here.
    return GetBit(rec<BigInteger>(x), i);
}

// A nil x, or a result object the host cannot create, gives x back.
template <void (*Op)(BigInteger&, const BigInteger&, std::int32_t)>
void* SingleBit(void* x, std::int32_t i) {
    if (!x) return nilObject();
    void* r = make<BigInteger>([&](BigInteger& out) { Op(out, rec<BigInteger>(x), i); });
    // A failed make leaves nil, so x itself is returned instead.
    return r ? r : x;
}

std::int32_t CountOnesOf(void* x) {
    if (!x) {
        raise(Cls::NilObject);
        return 0;
    }
    return count(CountOnes(rec<BigInteger>(x)));
}

std::int32_t CompareBitsOf(void* x, void* y, std::int32_t low, std::int32_t high) {
    if (!x || !y) {
        raise(Cls::NilObject);
        return 0;
    }
    // The CompareBits result is 64-bit and goes through count, so only values above INT32_MAX are
    // refused.
    return count(CompareBits(rec<BigInteger>(x), rec<BigInteger>(y), low, high));
}

// For Integer operands, the plain and Right declarations are bound to the same instantiation.
const Bindings methods(Cls::BigInteger, {
    {"Operator_And(x As BigInteger) As BigInteger", guard<Logical<BitAnd>>},
    {"Operator_And(x As Integer) As BigInteger", guard<LogicalInt<BitAndInt>>},
    {"Operator_AndRight(x As Integer) As BigInteger", guard<LogicalInt<BitAndInt>>},
    {"Operator_Or(x As BigInteger) As BigInteger", guard<Logical<BitOr>>},
    {"Operator_Or(x As Integer) As BigInteger", guard<LogicalInt<BitOrInt>>},
    {"Operator_OrRight(x As Integer) As BigInteger", guard<LogicalInt<BitOrInt>>},
    {"Operator_Xor(x As BigInteger) As BigInteger", guard<Logical<BitXor>>},
    {"Operator_Xor(x As Integer) As BigInteger", guard<LogicalInt<BitXorInt>>},
    {"Operator_XorRight(x As Integer) As BigInteger", guard<LogicalInt<BitXorInt>>},
    {"kvTwosComplement() As BigInteger", guard<TwosComplementOwnForm>},
    {"kvTwosComplement(numBlocks As Integer) As BigInteger", guard<TwosComplementBlocks>},
    {"kvNumBits() As Integer", guard<NumBitsOf>},
});

// kvTwosComplement and kvNumBits reuse the method functions. The global x arrives where a method
// receives self, so nil behaves alike in both forms.
const Bindings globals(Table::BigInteger, {
    {"kvTwosComplement(x As BigInteger) As BigInteger", guard<TwosComplementOwnForm>},
    {"kvTwosComplement(x As BigInteger, numBlocks As Integer) As BigInteger", guard<TwosComplementBlocks>},
    {"kvNumBits(x As BigInteger) As Integer", guard<NumBitsOf>},
    {"kvGetBit(x As BigInteger, bitIndex As Integer) As Integer", guard<GetBitOf>},
    {"kvSetBit(x As BigInteger, bitIndex As Integer) As BigInteger", guard<SingleBit<SetBit>>},
    {"kvClearBit(x As BigInteger, bitIndex As Integer) As BigInteger", guard<SingleBit<ClearBit>>},
    {"kvFlipBit(x As BigInteger, bitIndex As Integer) As BigInteger", guard<SingleBit<FlipBit>>},
    {"kvCountOnes(x As BigInteger) As Integer", guard<CountOnesOf>},
    {"kvCompareBits(x As BigInteger, y As BigInteger, lowBitIndex As Integer, highBitIndex As Integer) As Integer",
     guard<CompareBitsOf>},
});

} // namespace
} // namespace kv::plugin
