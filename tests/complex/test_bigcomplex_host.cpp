// BigComplex through the host: every operand combination, the exceptions and
// the nil outcomes of the declarations.
#include <string>
#include <vector>

#include "plugin/PluginTestUtil.h"

namespace {

using host::ObjRef;
using host::Value;
using kvtest::call;

// The class name shared by the constructors, the calls and the cases below.
constexpr const char* BC = "BigComplex";
// One runtime with the plugin, shared by every case in this file.
host::Runtime& rt() { return kvtest::shared(); }

// Makes an empty object of cls, then runs the named constructor on it with text as a host string.
// Constructors write into the receiver, so o holds the parsed value. A raised exception is
// recorded with the offending text.
ObjRef object(const char* cls, const char* ctor, const std::string& text) {
    ObjRef o = rt().newObject(rt().findClass(cls));
    auto r = call(rt(), cls, ctor, o, {kvtest::str(rt(), text)});
    EXPECT_FALSE(r.exception) << text;
    return o;
}
ObjRef bc(const std::string& t) { return object(BC, "Constructor(inputString As String)", t); }
ObjRef bf(const std::string& t) { return object("BigFloat", "Constructor(inputString As String)", t); }
ObjRef bi(const std::string& t) { return object("BigInteger", "Constructor(inputString As String)", t); }

std::string textOf(const ObjRef& o) {
    // The object's own Str() method, looked up on its runtime class, so the same helper prints
    // BigComplex, BigFloat and BigInteger results.
    return std::string(call(rt(), o.cls()->name, "Str() As String", o).value.str.bytes());
}

// The text of a returned object, "self" for the receiver itself, "nil", or
// the name of the raised exception (with the text of what came back).
std::string outcome(const host::CallResult& r, const ObjRef& self = {}) {
    // The rendering depends on the value. Integers print as numbers and strings in single quotes.
    // A null object prints "nil", and the receiver itself prints "self", compared by identity and
    // not by value. Any other object prints its text. A raised exception puts its name first, as
    // in "kvDivideByZeroException self".
    std::string e = r.exception ? kvtest::exceptionName(r) : "";
    std::string v;
    if (r.value.kind == host::TypeKind::Integer) v = std::to_string(r.value.i);
    else if (r.value.kind == host::TypeKind::String) (v = "'").append(r.value.str.bytes()).append("'");
    else if (!r.value.obj) v = "nil";
    else if (self && r.value.obj == self) v = "self";
    else v = textOf(r.value.obj);
    return e.empty() ? v : e + " " + v;
}

// Host arguments from short descriptions: "c:(1,2)" BigComplex, "f:2.5"
// BigFloat, "b:7" BigInteger, "d:0.5" Double, "nil".
Value arg(const std::string& s) {
    // v is the text after the two-character prefix. For "c:(1,2)" it is "(1,2)". "nil" falls to
    // the default branch, whatever v holds. std::stod accepts "nan", which the NaN divisor case
    // uses.
    const std::string v = s.size() > 2 ? s.substr(2) : "";
    switch (s[0]) {
    case 'c': return Value::object(bc(v));
    case 'f': return Value::object(bf(v));
    case 'b': return Value::object(bi(v));
    case 'd': return Value::real(std::stod(v));
    default: return Value::nil();
    }
}

TEST(BigComplexHost, OperatorsWithEveryOperandType) {
    struct Case {
        const char* self;  // text of the receiver, or "nil"
        const char* decl;
        const char* arg;
        const char* want;
    } cases[] = {
        {"(1,2)", "Operator_Add(x As BigComplex) As BigComplex", "c:(3,-5)", "(4 , -3)"},
        {"(1,2)", "Operator_Subtract(x As BigComplex) As BigComplex", "c:(3,-5)", "(-2 , 7)"},
        {"(3,4)", "Operator_Multiply(x As BigComplex) As BigComplex", "c:(1,-2)", "(11 , -2)"},
        {"(11,-2)", "Operator_Divide(x As BigComplex) As BigComplex", "c:(1,-2)", "(3 , 4)"},
        {"(1,2)", "Operator_Divide(x As BigComplex) As BigComplex", "c:0", "kvDivideByZeroException self"},
        {"(1,2)", "Operator_Add(x As BigComplex) As BigComplex", "nil", "self"},
        {"nil", "Operator_Add(x As BigComplex) As BigComplex", "c:1", "nil"},
        {"(1,2)", "Operator_Add(x As BigInteger) As BigComplex", "b:10", "(11 , 2)"},
        {"(1,2)", "Operator_AddRight(x As BigInteger) As BigComplex", "b:10", "(11 , 2)"},
        {"(1,2)", "Operator_Subtract(x As BigInteger) As BigComplex", "b:10", "(-9 , 2)"},
        {"(1,2)", "Operator_SubtractRight(x As BigInteger) As BigComplex", "b:10", "(9 , -2)"},
        {"(1,2)", "Operator_Multiply(x As BigInteger) As BigComplex", "b:-3", "(-3 , -6)"},
        {"(1,2)", "Operator_MultiplyRight(x As BigInteger) As BigComplex", "b:-3", "(-3 , -6)"},
        {"(1,2)", "Operator_Divide(x As BigInteger) As BigComplex", "b:4", "(0.25 , 0.5)"},
        {"(1,2)", "Operator_Divide(x As BigInteger) As BigComplex", "b:0", "kvDivideByZeroException self"},
        {"(0,2)", "Operator_DivideRight(x As BigInteger) As BigComplex", "b:4", "(0 , -2)"},
        {"0", "Operator_DivideRight(x As BigInteger) As BigComplex", "b:4", "kvDivideByZeroException self"},
        {"(1,2)", "Operator_Add(x As BigFloat) As BigComplex", "f:0.5", "(1.5 , 2)"},
        {"(1,2)", "Operator_AddRight(x As BigFloat) As BigComplex", "f:0.5", "(1.5 , 2)"},
        {"(1,2)", "Operator_Subtract(x As BigFloat) As BigComplex", "f:0.5", "(0.5 , 2)"},
        {"(1,2)", "Operator_SubtractRight(x As BigFloat) As BigComplex", "f:0.5", "(-0.5 , -2)"},
        {"(1,2)", "Operator_Multiply(x As BigFloat) As BigComplex", "f:0.5", "(0.5 , 1)"},
        {"(1,2)", "Operator_MultiplyRight(x As BigFloat) As BigComplex", "f:0.5", "(0.5 , 1)"},
        {"(1,2)", "Operator_Divide(x As BigFloat) As BigComplex", "f:0.5", "(2 , 4)"},
        {"(1,2)", "Operator_Divide(x As BigFloat) As BigComplex", "f:0", "kvDivideByZeroException self"},
        {"(1,1)", "Operator_DivideRight(x As BigFloat) As BigComplex", "f:2", "(1 , -1)"},
        {"(1,2)", "Operator_Add(x As Double) As BigComplex", "d:0.25", "(1.25 , 2)"},
        {"(1,2)", "Operator_AddRight(x As Double) As BigComplex", "d:0.25", "(1.25 , 2)"},
        {"(1,2)", "Operator_Subtract(x As Double) As BigComplex", "d:0.25", "(0.75 , 2)"},
        {"(1,2)", "Operator_SubtractRight(x As Double) As BigComplex", "d:0.25", "(-0.75 , -2)"},
        {"(1,2)", "Operator_Multiply(x As Double) As BigComplex", "d:0.1", "(0.1 , 0.2)"},
        {"(1,2)", "Operator_MultiplyRight(x As Double) As BigComplex", "d:2", "(2 , 4)"},
        {"(1,2)", "Operator_Divide(x As Double) As BigComplex", "d:2", "(0.5 , 1)"},
        {"(1,2)", "Operator_Divide(x As Double) As BigComplex", "d:0", "kvDivideByZeroException self"},
        {"(1,2)", "Operator_Divide(x As Double) As BigComplex", "d:nan", "kvBadInputException nil"},
        {"(0,1)", "Operator_DivideRight(x As Double) As BigComplex", "d:5", "(0 , -5)"},
        {"0", "Operator_DivideRight(x As Double) As BigComplex", "d:5", "kvDivideByZeroException self"},
        {"nil", "Operator_Multiply(x As Double) As BigComplex", "d:5", "nil"},
        {"(1,5)", "Operator_Compare(x As BigComplex) As Integer", "c:(2,-7)", "-1"},
        {"(2,1)", "Operator_Compare(x As BigComplex) As Integer", "c:(2,-7)", "1"},
        {"(2,1)", "Operator_Compare(x As BigComplex) As Integer", "nil", "0"},
        {"(2,0)", "Operator_Compare(x As Double) As Integer", "d:2", "0"},
        {"(2,-1)", "Operator_Compare(x As Double) As Integer", "d:2", "-1"},
        {"(1,1)", "Operator_Power(y As Double) As BigComplex", "d:3", "(-2 , 2)"},
        {"4", "Operator_Power(y As Double) As BigComplex", "d:0.5", "(2 , 0)"},
        {"4", "Operator_Power(y As BigComplex) As BigComplex", "c:0.5", "(2 , 0)"},
        {"(1,1)", "Operator_Power(y As BigComplex) As BigComplex", "nil", "self"},
    };
    // The cases show three nil rules: a nil argument to Add or Power returns the receiver
    // unchanged, a nil receiver gives nil, and Compare against nil gives 0. Division by zero
    // raises and hands back the receiver.
    for (const auto& k : cases) {
        // "nil" gives an empty receiver; any other text builds a BigComplex from it.
        const ObjRef self = std::string(k.self) == "nil" ? ObjRef() : bc(k.self);
        // self is passed so that returning the receiver reads "self" and not its text. Compare
        // results agree with ordering by real part, then imaginary: (2,1) against (2,-7) has equal
        // real parts, and 1 > -7 gives 1.
        EXPECT_EQ(outcome(call(rt(), BC, k.decl, self, {arg(k.arg)}), self), k.want)
            << k.self << " " << k.decl << " " << k.arg;
    }
}

TEST(BigComplexHost, ConstructionTextPartsAndNilOutcomes) {
    // Constructors write into the receiver.
    ObjRef z = rt().newObject(rt().findClass(BC));
    // A new object starts at zero before any constructor runs.
    EXPECT_EQ(textOf(z), "(0 , 0)");
    auto r = call(rt(), BC, "Constructor(inputString As String)", z, {kvtest::str(rt(), "1.5, -2")});
    // Text without parentheses is rejected with kvBadInputException, and the receiver keeps its
    // old value.
    EXPECT_EQ(outcome(r), "kvBadInputException nil");
    EXPECT_EQ(textOf(z), "(0 , 0)");
    // An empty string leaves the receiver at zero.
    call(rt(), BC, "Constructor(inputString As String)", z, {kvtest::str(rt(), "")});
    EXPECT_EQ(textOf(z), "(0 , 0)");
    call(rt(), BC, "Constructor(x As Double, y As Double)", z, {Value::real(0.1), Value::real(-3)});
    EXPECT_EQ(textOf(z), "(0.1 , -3)");
    call(rt(), BC, "Constructor(x As Double)", z, {Value::real(7)});
    EXPECT_EQ(textOf(z), "(7 , 0)");

    // An empty cls means a global function, called with an empty receiver.
    struct Case {
        const char* cls;  // "" for a global
        const char* decl;
        std::vector<std::string> args;
        const char* want;
    } cases[] = {
        {"", "Str(x As BigComplex) As String", {"c:(0.5,0)"}, "'(0.5 , 0)'"},
        {"", "Str(x As BigComplex) As String", {"nil"}, "''"},
        {"", "kvConjugate(x As BigComplex) As BigComplex", {"c:(1,2)"}, "(1 , -2)"},
        {"", "kvConjugate(x As BigComplex) As BigComplex", {"nil"}, "nil"},
        {"", "kvRe(x As BigComplex) As BigFloat", {"c:(1,2)"}, "1"},
        {"", "kvIm(x As BigComplex) As BigFloat", {"c:(1,2)"}, "2"},
        {"", "kvRe(x As BigComplex) As BigFloat", {"nil"}, "kvNilObjectException 0"},
        {"", "kvAbs(x As BigComplex) As BigFloat", {"c:(3,-4)"}, "5"},
        {"", "kvAbs(x As BigComplex) As BigFloat", {"nil"}, "nil"},
        {"", "kvArg(x As BigComplex) As BigFloat", {"c:(0,-2)"}, "-1.570796326794897"},
        {"", "kvI() As BigComplex", {}, "(0 , 1)"},
        {"", "kvEquateBC_BF(x As BigFloat, y As BigFloat) As BigComplex", {"f:2", "f:-1"}, "(2 , -1)"},
        {"", "kvEquateBC_BF(x As BigFloat, y As BigFloat) As BigComplex", {"f:2", "nil"}, "(0 , 0)"},
        {"", "kvEquateBC_DD(x As Double, y As Double) As BigComplex", {"d:0.3", "d:4"}, "(0.3 , 4)"},
        {"", "kvSqrt(x As BigComplex) As BigComplex", {"c:-4"}, "(0 , 2)"},
        {"", "kvSqr(x As BigComplex) As BigComplex", {"c:(1,1)"}, "(0 , 2)"},
        {"", "kvPow(x As BigComplex, y As BigComplex) As BigComplex", {"c:0", "c:0"}, "(1 , 0)"},
        {"", "kvLog(x As BigComplex) As BigComplex", {"c:0"}, "(0 , 0)"},
        {"", "kvExp(x As BigComplex) As BigComplex", {"nil"}, "nil"},
        {"", "kvACosh(x As BigComplex) As BigComplex", {"c:2"}, "(1.316957896924817 , 0)"},
        {"", "kvExp(x As BigComplex) As BigComplex", {"c:(1e10,0)"}, "kvOverflowOrNegativeException nil"},
    };
    // Each description becomes a host value through arg. The nil rows show the differences: kvRe
    // raises kvNilObjectException but returns a zero BigFloat, while kvAbs, kvExp and kvConjugate
    // quietly return nil. kvEquateBC_BF with a nil part gives (0 , 0).
    for (const auto& k : cases) {
        std::vector<Value> args;
        for (const auto& a : k.args) args.push_back(arg(a));
        EXPECT_EQ(outcome(call(rt(), k.cls, k.decl, {}, args)), k.want) << k.decl << " " << k.args.size();
    }
    // Zero to a negative integer power gives (0 , 0) without raising.
    auto p = call(rt(), "", "kvPow(x As BigComplex, y As Integer) As BigComplex", {},
                  {arg("c:0"), Value::integer(-2)});
    EXPECT_EQ(outcome(p), "(0 , 0)");

    // The two-object conversion copies the source into the object the host made.
    const ObjRef src = bc("(4,-5)");
    auto c = call(rt(), BC, "Operator_Convert() As BigComplex", src, {});
    ASSERT_TRUE(c.value.obj);
    // The result is a distinct object from src, carrying the same value.
    EXPECT_FALSE(c.value.obj == src);
    EXPECT_EQ(textOf(c.value.obj), "(4 , -5)");
    // A nil source raises kvNilObjectException, and the object the host made stays at zero.
    EXPECT_EQ(outcome(call(rt(), BC, "Operator_Convert() As BigComplex", ObjRef(), {})),
              "kvNilObjectException (0 , 0)");
}

} // namespace
