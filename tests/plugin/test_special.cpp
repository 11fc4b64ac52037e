// The special functions through the host: printed values at the defaults,
// the exceptions each declaration raises, ByRef flags and nil arguments.
// (Accuracy across precisions is tested on the core in tests/special.)
#include <string>
#include <vector>

#include "PluginTestUtil.h"

namespace {

using host::Value;
using kvtest::call;
using kvtest::exceptionName;

// Every helper and test here goes through this one runtime, so a precision set by one call stays
// in force for later calls; each test that raises it sets it back to 16 afterwards.
host::Runtime& rt() { return kvtest::shared(); }

// Makes a fresh BigFloat object and runs its string constructor on it. A constructor exception is
// recorded as a test failure, but the object is still returned so the test can go on.
host::ObjRef BigF(const std::string& text) {
    host::ObjRef o = rt().newObject(rt().findClass("BigFloat"));
    auto r = call(rt(), "BigFloat", "Constructor(inputString As String)", o, {kvtest::str(rt(), text)});
    EXPECT_FALSE(r.exception) << text;
    return o;
}

// Prints through the global Str at the current output precision. A nil object maps to "<nil>", so
// expected results can state "no object" as text without passing nil to Str.
std::string Text(const host::ObjRef& o) {
    if (!o) return "<nil>";
    return std::string(call(rt(), "", "Str(x As BigFloat) As String", host::ObjRef(), {Value::object(o)})
                           .value.str.bytes());
}

// rt().call with the arguments' ByRef slots written back into `args`.
host::CallResult CallByRef(const char* decl, std::vector<Value>& args) {
    // A missing declaration fails the test and yields a default CallResult instead of a call
    // through a null method.
    const host::MethodInfo* m = kvtest::findGlobal(rt(), decl);
    EXPECT_NE(m, nullptr) << decl;
    return m ? rt().call(*m, host::ObjRef(), args) : host::CallResult{};
}

// Calls a global by declaration with BigFloat arguments given as text ("" is Nil).
host::CallResult Call(const std::string& decl, const std::vector<std::string>& args) {
    std::vector<Value> v;
    // Each non-empty text builds its own object, so no two arguments share an object.
    for (const auto& a : args) v.push_back(a.empty() ? Value::nil() : Value::object(BigF(a)));
    return call(rt(), "", decl, host::ObjRef(), v);
}

struct Expect {
    const char* decl;
    std::vector<std::string> args;
    // A nullptr skips the value check and leaves only the exception pinned.
    const char* value;      // printed result at 16 digits, or nullptr
    const char* exception;  // "" for none
};

// Runs every case and labels failures with the declaration and its arguments, with Nil for empty
// texts. The exception is compared even on success, where "" means none. The value is still
// compared when an exception is raised, which pins the object returned alongside it.
void Check(const std::vector<Expect>& cases) {
    for (const auto& c : cases) {
        auto r = Call(c.decl, c.args);
        std::string where = c.decl;
        for (const auto& a : c.args) where += " " + (a.empty() ? std::string("Nil") : a);
        EXPECT_EQ(exceptionName(r), c.exception) << where;
        if (c.value) {
            EXPECT_EQ(Text(r.value.obj), c.value) << where;
        }
    }
}

// Globals are looked up by their full declaration text, which is also what tells overloads such as
// the two kvLnFactorial forms apart.
const char* kGamma = "kvGamma(x As BigFloat) As BigFloat";
const char* kFactorial = "kvFactorial(x As BigFloat) As BigFloat";
const char* kLnFactorial = "kvLnFactorial(x As BigFloat) As BigFloat";

TEST(PluginSpecial, GammaAndFactorials) {
    // kvGamma returns 0 without an exception at a negative integer or a huge argument, while
    // kvFactorial raises in those cases. Worked number: 20! = 2432902008176640000 prints as
    // 2.43290200817664e18 at 16 digits, with its trailing zeros dropped.
    Check({
        {kGamma, {"5"}, "24", ""},
        {kGamma, {"0.5"}, "1.772453850905516", ""},
        {kGamma, {"-0.5"}, "-3.544907701811032", ""},
        {kGamma, {"-7"}, "0", ""},
        {kGamma, {"90000000"}, "0", ""},
        {kGamma, {""}, "<nil>", "kvNilObjectException"},
        {kFactorial, {"-2.5"}, "2.363271801207355", ""},  // Gamma(-1.5)
        {kFactorial, {"-3"}, "<nil>", "kvBadEntryNumberException"},
        {kFactorial, {"100000000"}, "<nil>", "kvOverflowOrNegativeException"},
        {kFactorial, {"20"}, "2.43290200817664e18", ""},
        {kLnFactorial, {"10000001"}, "151180981.6056653", ""},
        {kLnFactorial, {"-3"}, "<nil>", "kvBadEntryNumberException"},
        {kLnFactorial, {""}, "<nil>", "kvNilObjectException"},
        {"kvEulerGamma() As BigFloat", {}, "0.5772156649015329", ""},
    });
}

TEST(PluginSpecial, ByRefFlagsOfTheFactorialLogarithms) {
    for (auto [x, good] : std::vector<std::pair<const char*, bool>>{{"-0.5", false}, {"1e20000", true}, {"7", true}}) {
        // calcGood starts as the opposite of the expected flag, so the check below passes only if
        // the call really writes the ByRef slot. For example, "7" starts with false and must come
        // back true.
        std::vector<Value> args{Value::object(BigF(x)), Value::boolean(!good)};
        auto r = CallByRef("kvLnFactorial(x As BigFloat, ByRef calcGood As Boolean) As BigFloat", args);
        EXPECT_FALSE(r.exception) << x;
        EXPECT_EQ(args[1].b, good) << x;
    }
    std::vector<Value> args{Value::object(BigF("1000")), Value::boolean(false)};
    auto r = CallByRef("kvBigFactorial(x As BigFloat, ByRef calcGood As Boolean) As String", args);
    // Only the leading 17 characters of 1000! are compared; the rest of the long string is not
    // pinned.
    EXPECT_EQ(std::string(r.value.str.bytes()).substr(0, 17), "4.023872600770937");
    EXPECT_TRUE(args[1].b);
    // The overload without the flag returns the text "0" for -5 and an empty string for Nil;
    // neither call's exception is checked.
    auto neg = call(rt(), "", "kvBigFactorial(x As BigFloat) As String", host::ObjRef(), {Value::object(BigF("-5"))});
    EXPECT_EQ(std::string(neg.value.str.bytes()), "0");
    auto nil = call(rt(), "", "kvBigFactorial(x As BigFloat) As String", host::ObjRef(), {Value::nil()});
    EXPECT_EQ(std::string(nil.value.str.bytes()), "");
}

TEST(PluginSpecial, ErrorFunctionAndFresnelIntegrals) {
    // Unlike kvGamma, a nil argument to kvErf gives a nil result with no exception. The huge
    // arguments saturate: erf(-1000) prints -1 and erfc(-2000) prints 2.
    Check({
        {"kvErf(x As BigFloat) As BigFloat", {"1"}, "0.8427007929497149", ""},
        {"kvErf(x As BigFloat) As BigFloat", {"-1000"}, "-1", ""},
        {"kvErf(x As BigFloat) As BigFloat", {""}, "<nil>", ""},
        {"kvErfc(x As BigFloat) As BigFloat", {"1"}, "0.1572992070502851", ""},
        {"kvErfc(x As BigFloat) As BigFloat", {"-2000"}, "2", ""},
        {"kvFresnelS(x As BigFloat) As BigFloat", {"1"}, "0.4382591473903548", ""},
        {"kvFresnelC(x As BigFloat) As BigFloat", {"1"}, "0.7798934003768228", ""},
        {"kvFresnelS(x As BigFloat) As BigFloat", {"20"}, "0.4840845359259539", ""},
        {"kvFresnelC(x As BigFloat) As BigFloat", {"-20"}, "-0.4999873349723444", ""},
    });
    // Precision goes back to 16 right after the call and before any expectation, so later tests
    // run at the default whatever this one finds.
    call(rt(), "", "kvSetPrecision(prec As Integer)", host::ObjRef(), {Value::integer(200)});
    auto r = Call("kvFresnelS(x As BigFloat) As BigFloat", {"10.5"});
    call(rt(), "", "kvSetPrecision(prec As Integer)", host::ObjRef(), {Value::integer(16)});
    EXPECT_EQ(exceptionName(r), "kvPrecisionNotMetException");
    EXPECT_TRUE(r.value.obj);  // the object is returned all the same
}

TEST(PluginSpecial, BetaExponentialIntegralAndKummer) {
    const char* beta = "kvBeta(a As BigFloat, b As BigFloat) As BigFloat";
    const char* ibeta = "kvIbeta(a As BigFloat, b As BigFloat, x As BigFloat) As BigFloat";
    const char* expint = "kvExpInt(n As BigFloat, x As BigFloat) As BigFloat";
    const char* kummer = "kvKummerM(a As BigFloat, b As BigFloat, x As BigFloat) As BigFloat";
    // kvIbeta is the unregularized integral of t(1-t)^2: at 0.5 it is 0.125 - 0.0833 + 0.015625 =
    // 0.0572917, and at 0.9 it is 0.405 - 0.486 + 0.164025 = 0.083025. kvExpInt(2, 0) = 1/(2-1) =
    // 1. kvKummerM(-1, -2, 3) = 1 + (-1)(3)/(-2) = 2.5, because the series stops after one term;
    // the rows with b = -2 and a = 0.5, or with b = 0, raise instead.
    Check({
        {beta, {"0.5", "0.5"}, "3.141592653589793", ""},
        {beta, {"0", "2"}, "0", "kvNegativeOrZeroException"},   // returns a
        {beta, {"2", "-1"}, "-1", "kvNegativeOrZeroException"},  // returns b
        {beta, {"", "2"}, "<nil>", ""},
        {ibeta, {"2", "3", "0.5"}, "0.05729166666666667", ""},
        {ibeta, {"2", "3", "0.9"}, "0.083025", ""},
        {ibeta, {"2", "3", "1.5"}, "3", "kvBadInputException"},   // returns b
        {ibeta, {"2", "3", ""}, "<nil>", ""},
        {expint, {"1", "1"}, "0.2193839343955203", ""},
        {expint, {"0.5", "2"}, "0.05702612399289205", ""},
        {expint, {"2", "0"}, "1", ""},
        {expint, {"1", "0"}, "0", "kvBadInputException"},          // returns x
        {expint, {"-1", "2"}, "-1", "kvNegativeNumberException"},  // returns n
        {expint, {"1", "-2"}, "-2", "kvNegativeNumberException"},  // returns x
        {kummer, {"1", "1.5", "1"}, "2.030078469278705", ""},
        {kummer, {"-1", "-2", "3"}, "2.5", ""},
        {kummer, {"0.5", "-2", "1"}, nullptr, "kvBadInputException"},
        {kummer, {"1", "0", "1"}, nullptr, "kvBadInputException"},
        {kummer, {"1", "", "1"}, "<nil>", ""},
    });
}

TEST(PluginSpecial, BesselFunctions) {
    // Every Bessel global shares one two-argument signature, so only the name changes; for example
    // "BesselJ" gives "kvBesselJ(n As BigFloat, x As BigFloat) As BigFloat".
    auto decl = [](const char* name) { return std::string("kv") + name + "(n As BigFloat, x As BigFloat) As BigFloat"; };
    const std::string J = decl("BesselJ"), Y = decl("BesselY"), I = decl("BesselI"), K = decl("BesselK");
    const std::string Jz = decl("BesselJzero"), Yz = decl("BesselYzero");
    const std::string sj = decl("SphericalBesselJ"), sy = decl("SphericalBesselY");
    // kvBesselY at x = 0 raises PrecisionNotMet yet returns an object printing 0, while a negative
    // x raises BadInput with no object. kvSphericalBesselJ(0, 0) gives 1.
    Check({
        {J.c_str(), {"0", "1"}, "0.7651976865579666", ""},
        {J.c_str(), {"1", "50"}, "-0.09751182812517514", ""},
        {J.c_str(), {"0", "-3"}, "-0.2600519549019334", ""},   // integer order: J_n(-x) = (-1)^n J_n(x)
        {J.c_str(), {"0.5", "-3"}, "<nil>", "kvBadInputException"},
        {J.c_str(), {"0", ""}, "<nil>", ""},
        {J.c_str(), {"", "2"}, "2", ""},                        // a nil order returns x
        {Y.c_str(), {"0", "1"}, "0.08825696421567696", ""},
        {Y.c_str(), {"1", "0"}, "0", "kvPrecisionNotMetException"},
        {Y.c_str(), {"1", "-2"}, "<nil>", "kvBadInputException"},
        {I.c_str(), {"0", "1"}, "1.266065877752008", ""},
        {K.c_str(), {"0", "1"}, "0.4210244382407083", ""},
        {Jz.c_str(), {"0", "2"}, "2.404825557695773", ""},
        {Jz.c_str(), {"0", "3.7"}, nullptr, "kvPrecisionNotMetException"},
        {Yz.c_str(), {"0", "1"}, "0.8935769662791675", ""},
        {sj.c_str(), {"1", "2.5"}, "0.4162129892754065", ""},
        {sj.c_str(), {"0", "0"}, "1", ""},
        {sy.c_str(), {"0", "0"}, nullptr, "kvPrecisionNotMetException"},
        {sj.c_str(), {"0", "-1"}, nullptr, "kvPrecisionNotMetException"},
    });
    // This runs at 30 digits and restores 16 straight after the call, before the expectations.
    call(rt(), "", "kvSetPrecision(prec As Integer)", host::ObjRef(), {Value::integer(30)});
    auto r = Call(J, {"0", "40.5"});  // Hankel's sums cannot reach 30 digits this close to 40
    call(rt(), "", "kvSetPrecision(prec As Integer)", host::ObjRef(), {Value::integer(16)});
    EXPECT_EQ(exceptionName(r), "kvPrecisionNotMetException");
    EXPECT_TRUE(r.value.obj);
}

} // namespace
