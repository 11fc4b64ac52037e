// The machine-type declarations of BigInteger through the host: all 81 mixed
// operators against GMP, their exceptions, and the kvEquate conversions.
#include <gmp.h>

#include <cmath>
#include <limits>
#include <string>

#include "PluginTestUtil.h"

namespace {

using host::TypeKind;
using host::Value;
using kvtest::call;
using kvtest::exceptionName;

// Runtime shared by every test in this file.
host::Runtime& rt() { return kvtest::shared(); }

// Builds a BigInteger from decimal text via its string constructor. A rejected text fails the
// test, but the object is still returned.
host::ObjRef Big(const std::string& text) {
    host::ObjRef o = rt().newObject(rt().findClass("BigInteger"));
    auto r = call(rt(), "BigInteger", "Constructor(inputString As String)", o, {kvtest::str(rt(), text)});
    EXPECT_FALSE(r.exception) << text;
    return o;
}

// Reads a BigInteger back through Str; nil gives "<nil>" so nil results compare as text.
std::string Text(const host::ObjRef& o) {
    if (!o) return "<nil>";
    return std::string(call(rt(), "BigInteger", "Str() As String", o).value.str.bytes());
}

// mpz_get_str with a null buffer allocates through GMP's allocator. The text is therefore copied
// and then released with GMP's own free function, whose size argument is the length plus the
// terminator.
std::string ZText(const mpz_t z) {
    char* t = mpz_get_str(nullptr, 10, z);
    std::string s(t);
    void (*freefunc)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &freefunc);
    freefunc(t, s.size() + 1);
    return s;
}

// One machine type under test. name is spliced into each declaration, kind picks how samples
// become host values, and the samples include the type's extremes.
struct Machine {
    const char* name;
    TypeKind kind;
    std::vector<std::string> samples;  // decimal; for Double a double literal
};

const std::vector<Machine>& Machines() {
    static const std::vector<Machine> m = {
        {"Integer", TypeKind::Integer, {"0", "-2147483648", "2147483647", "-3"}},
        {"Double", TypeKind::Double, {"0.5", "-7.9", "1e20", "-3e25"}},
        {"UINT8", TypeKind::UInt8, {"255", "1"}},
        {"INT8", TypeKind::Int8, {"-128", "127", "-1"}},
        {"UINT16", TypeKind::UInt16, {"65535", "2"}},
        {"INT16", TypeKind::Int16, {"-32768", "32767"}},
        {"UINT32", TypeKind::UInt32, {"4294967295", "5"}},
        {"UINT64", TypeKind::UInt64, {"18446744073709551615", "4294967296"}},
        {"INT64", TypeKind::Int64, {"-9223372036854775808", "9223372036854775807"}},
    };
    return m;
}

// Doubles are parsed with strtod, the unsigned kinds with stoull and the rest with stoll, each
// tagged with its kind.
Value MachineValue(const Machine& m, const std::string& s) {
    switch (m.kind) {
        case TypeKind::Double: return Value::real(std::strtod(s.c_str(), nullptr));
        case TypeKind::UInt8: case TypeKind::UInt16: case TypeKind::UInt32: case TypeKind::UInt64:
            return Value::unsignedInt(std::stoull(s), m.kind);
        default: return Value::integer(std::stoll(s), m.kind);
    }
}

// Builds the GMP oracle value. mpz_set_d truncates toward zero, so "-7.9" becomes -7 and "0.5"
// becomes 0, and the plugin's results are checked against these truncated values.
void MachineZ(mpz_t z, const Machine& m, const std::string& s) {
    if (m.kind == TypeKind::Double) mpz_set_d(z, std::strtod(s.c_str(), nullptr));
    else mpz_set_str(z, s.c_str(), 10);
}

TEST(PluginMixedOperators, EveryFamilyForEveryMachineType) {
    // Receivers cover zero, a small value, a negative beyond 64 bits, and 2^32.
    const char* receivers[] = {"0", "7", "-123456789012345678901234567890", "4294967296"};
    for (const Machine& m : Machines()) {
        const std::string t = m.name;
        for (const std::string& sample : m.samples) {
            for (const char* rtext : receivers) {
                // Fresh GMP values are made for each combination and cleared at the end of the
                // iteration.
                mpz_t a, x, w;
                mpz_inits(a, x, w, nullptr);
                mpz_set_str(a, rtext, 10);
                MachineZ(x, m, sample);
                host::ObjRef self = Big(rtext);
                std::string ctx = std::string(rtext) + " with " + t + " " + sample;
                // Calls decl with the sample on the current receiver, expecting no exception and
                // the oracle's text.
                auto expect = [&](const std::string& decl, const std::string& want) {
                    auto r = call(rt(), "BigInteger", decl, self, {MachineValue(m, sample)});
                    EXPECT_FALSE(r.exception) << decl << " " << ctx;
                    EXPECT_EQ(Text(r.value.obj), want) << decl << " " << ctx;
                };
                mpz_add(w, a, x);
                expect("Operator_Add(x As " + t + ") As BigInteger", ZText(w));
                expect("Operator_AddRight(x As " + t + ") As BigInteger", ZText(w));
                // SubtractRight is the machine value minus the receiver, so its expectation is the
                // negated difference. With receiver 7 and Integer -3, a - x is 10 and the right
                // form is -10.
                mpz_sub(w, a, x);
                expect("Operator_Subtract(x As " + t + ") As BigInteger", ZText(w));
                mpz_neg(w, w);
                expect("Operator_SubtractRight(x As " + t + ") As BigInteger", ZText(w));
                mpz_mul(w, a, x);
                expect("Operator_Multiply(x As " + t + ") As BigInteger", ZText(w));
                expect("Operator_MultiplyRight(x As " + t + ") As BigInteger", ZText(w));
                // Divide is skipped when the oracle's divisor is zero, which includes Double 0.5
                // after truncation. The quotient truncates toward zero, as mpz_tdiv_q does.
                if (mpz_sgn(x) != 0) {
                    mpz_tdiv_q(w, a, x);
                    expect("Operator_Divide(x As " + t + ") As BigInteger", ZText(w));
                }
                // DivideRight divides the machine value by the receiver, so it is skipped for
                // receiver 0.
                if (mpz_sgn(a) != 0) {
                    mpz_tdiv_q(w, x, a);
                    expect("Operator_DivideRight(x As " + t + ") As BigInteger", ZText(w));
                }
                auto c = call(rt(), "BigInteger", "Operator_Compare(x As " + t + ") As Integer", self,
                              {MachineValue(m, sample)});
                // The plugin must return exactly -1, 0 or 1; cmp > 0 converts to 0 or 1.
                int cmp = mpz_cmp(a, x);
                EXPECT_EQ(c.value.i, cmp < 0 ? -1 : cmp > 0) << ctx;
                mpz_clears(a, x, w, nullptr);
            }
        }
    }
}

TEST(PluginMixedOperators, DivisionByZeroAndNil) {
    host::ObjRef seven = Big("7"), zero = Big("0");
    for (const Machine& m : Machines()) {
        const std::string t = m.name;
        std::string div = "Operator_Divide(x As " + t + ") As BigInteger";
        // Dividing by zero raises kvDivideByZeroException and returns the receiver itself.
        auto r = call(rt(), "BigInteger", div, seven, {MachineValue(m, "0")});
        EXPECT_EQ(exceptionName(r), "kvDivideByZeroException") << t;
        EXPECT_EQ(r.value.obj, seven) << t;
        // DivideRight with a zero receiver is the divide-by-zero case from the other side.
        r = call(rt(), "BigInteger", "Operator_DivideRight(x As " + t + ") As BigInteger", zero,
                 {MachineValue(m, "5")});
        EXPECT_EQ(exceptionName(r), "kvDivideByZeroException") << t;
        EXPECT_EQ(r.value.obj, zero) << t;
        // A nil receiver returns nil without raising for Divide, and Compare returns 0.
        r = call(rt(), "BigInteger", div, host::ObjRef(), {MachineValue(m, "1")});
        EXPECT_FALSE(r.exception);
        EXPECT_FALSE(r.value.obj) << "nil receiver gives nil: " << t;
        r = call(rt(), "BigInteger", "Operator_Compare(x As " + t + ") As Integer", host::ObjRef(),
                 {MachineValue(m, "1")});
        EXPECT_EQ(r.value.i, 0);
    }
    // A non-zero Double below 1 truncates to 0: quotient 0, nothing raised.
    auto r = call(rt(), "BigInteger", "Operator_Divide(x As Double) As BigInteger", seven, {Value::real(0.5)});
    EXPECT_FALSE(r.exception);
    EXPECT_EQ(Text(r.value.obj), "0");
    // SubtractRight computes the argument minus the receiver: 5 - 7 = -2.
    r = call(rt(), "BigInteger", "Operator_SubtractRight(x As UINT8) As BigInteger", seven,
             {Value::unsignedInt(5, TypeKind::UInt8)});
    EXPECT_EQ(Text(r.value.obj), "-2");
    // Compare sees 2.9 as 2 after truncation, so the receiver 2 compares equal.
    r = call(rt(), "BigInteger", "Operator_Compare(x As Double) As Integer", Big("2"), {Value::real(2.9)});
    EXPECT_EQ(r.value.i, 0);
}

TEST(PluginMixedOperators, IntegerMultiplyHasTwoBindings) {
    // Looks up the method records by declaration; the ASSERT stops the test before a missing
    // record is dereferenced.
    auto* a = kvtest::findMethod(rt(), "BigInteger", "Operator_Multiply(x As Integer) As BigInteger");
    auto* b = kvtest::findMethod(rt(), "BigInteger", "Operator_MultiplyRight(x As Integer) As BigInteger");
    auto* c = kvtest::findMethod(rt(), "BigInteger", "Operator_Multiply(x As INT64) As BigInteger");
    auto* d = kvtest::findMethod(rt(), "BigInteger", "Operator_MultiplyRight(x As INT64) As BigInteger");
    ASSERT_TRUE(a && b && c && d);
    // The Integer Multiply pair must be bound to two different implementations, while the INT64
    // pair shares one.
    EXPECT_NE(a->impl, b->impl);
    EXPECT_EQ(c->impl, d->impl);
}

TEST(PluginConvert, OperatorConvertFromDouble) {
    host::ObjRef x = Big("99");
    // Operator_Convert overwrites the receiver in place. -1e19 is exactly representable as a
    // double, so the text is exact.
    call(rt(), "BigInteger", "Operator_Convert(x As Double)", x, {Value::real(-1e19)});
    EXPECT_EQ(Text(x), "-10000000000000000000");
    // NaN raises kvBadInputException and leaves the previous value in place.
    auto nan = call(rt(), "BigInteger", "Operator_Convert(x As Double)", x, {Value::real(std::nan(""))});
    EXPECT_EQ(kvtest::exceptionName(nan), "kvBadInputException");
    EXPECT_EQ(Text(x), "-10000000000000000000");
    // A nil receiver does not raise.
    auto r = call(rt(), "BigInteger", "Operator_Convert(x As Double)", host::ObjRef(), {Value::real(1)});
    EXPECT_FALSE(r.exception);
}

TEST(PluginConvert, EquateFromMachineTypes) {
    // Each conversion takes the type's extreme value; the Double case truncates -2.75 toward zero,
    // giving -2.
    struct Case { const char* decl; Value v; const char* want; } cases[] = {
        {"kvEquateBI_D(x As Double) As BigInteger", Value::real(-2.75), "-2"},
        {"kvEquateBI_UINT8(x As UINT8) As BigInteger", Value::unsignedInt(255, TypeKind::UInt8), "255"},
        {"kvEquateBI_INT8(x As INT8) As BigInteger", Value::integer(-128, TypeKind::Int8), "-128"},
        {"kvEquateBI_UINT16(x As UINT16) As BigInteger", Value::unsignedInt(65535, TypeKind::UInt16), "65535"},
        {"kvEquateBI_INT16(x As INT16) As BigInteger", Value::integer(-32768, TypeKind::Int16), "-32768"},
        {"kvEquateBI_UINT32(x As UINT32) As BigInteger", Value::unsignedInt(4294967295u, TypeKind::UInt32), "4294967295"},
        {"kvEquateBI_INT32(x As Integer) As BigInteger", Value::integer(-2147483648LL), "-2147483648"},
        {"kvEquateBI_UINT64(x As UINT64) As BigInteger", Value::unsignedInt(~0ull, TypeKind::UInt64), "18446744073709551615"},
        {"kvEquateBI_INT64(x As INT64) As BigInteger", Value::integer(std::numeric_limits<std::int64_t>::min(), TypeKind::Int64), "-9223372036854775808"},
    };
    for (auto& c : cases) {
        // Module-level call: empty class name and null receiver.
        auto r = call(rt(), "", c.decl, host::ObjRef(), {c.v});
        EXPECT_EQ(Text(r.value.obj), c.want) << c.decl;
    }
}

TEST(PluginConvert, EquateToMachineTypesRangeNilAndDouble) {
    // Values out of range, including a negative one for an unsigned type, raise
    // kvOverflowOrNegativeException and give an integer result of 0. Boundaries are checked on
    // both sides for several widths.
    struct Case { const char* decl; const char* in; bool ok; std::int64_t want; } cases[] = {
        {"kvEquateINT8_BI(x As BigInteger) As INT8", "127", true, 127},
        {"kvEquateINT8_BI(x As BigInteger) As INT8", "-128", true, -128},
        {"kvEquateINT8_BI(x As BigInteger) As INT8", "128", false, 0},
        {"kvEquateUINT8_BI(x As BigInteger) As UINT8", "-1", false, 0},
        {"kvEquateUINT8_BI(x As BigInteger) As UINT8", "0", true, 0},
        {"kvEquateINT16_BI(x As BigInteger) As INT16", "32768", false, 0},
        {"kvEquateINT16_BI(x As BigInteger) As INT16", "-32768", true, -32768},
        {"kvEquateUINT16_BI(x As BigInteger) As UINT16", "65536", false, 0},
        {"kvEquateINT32_BI(x As BigInteger) As INT32", "-2147483648", true, -2147483648LL},
        {"kvEquateUINT32_BI(x As BigInteger) As UINT32", "4294967296", false, 0},
        {"kvEquateINT64_BI(x As BigInteger) As INT64", "9223372036854775808", false, 0},
        {"kvEquateINT64_BI(x As BigInteger) As INT64", "-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
    };
    for (auto& c : cases) {
        auto r = call(rt(), "", c.decl, host::ObjRef(), {Value::object(Big(c.in))});
        EXPECT_EQ(exceptionName(r), c.ok ? "" : "kvOverflowOrNegativeException") << c.decl << " " << c.in;
        EXPECT_EQ(r.value.i, c.want) << c.decl << " " << c.in;
    }
    // UINT64 is read through the unsigned field: its maximum converts, and one more overflows.
    auto r = call(rt(), "", "kvEquateUINT64_BI(x As BigInteger) As UINT64", host::ObjRef(),
                  {Value::object(Big("18446744073709551615"))});
    EXPECT_FALSE(r.exception);
    EXPECT_EQ(r.value.u, ~0ull);
    r = call(rt(), "", "kvEquateUINT64_BI(x As BigInteger) As UINT64", host::ObjRef(),
             {Value::object(Big("18446744073709551616"))});
    EXPECT_EQ(exceptionName(r), "kvOverflowOrNegativeException");
    // Nil raises kvNilObjectException, and the Double conversion then yields 0.0.
    r = call(rt(), "", "kvEquateUINT32_BI(x As BigInteger) As UINT32", host::ObjRef(), {Value::nil()});
    EXPECT_EQ(exceptionName(r), "kvNilObjectException");
    r = call(rt(), "", "kvEquateD_BI(x As BigInteger) As Double", host::ObjRef(), {Value::nil()});
    EXPECT_EQ(exceptionName(r), "kvNilObjectException");
    EXPECT_EQ(r.value.d, 0.0);
    // A 21-digit value converts to a double that is compared exactly against the literal
    // 1.234567890123457e20.
    r = call(rt(), "", "kvEquateD_BI(x As BigInteger) As Double", host::ObjRef(),
             {Value::object(Big("123456789012345678901"))});
    EXPECT_EQ(r.value.d, 1.234567890123457e20);
}

} // namespace
