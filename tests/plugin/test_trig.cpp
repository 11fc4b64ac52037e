// kvSin ... kvATanh through the host: the values printed at the output
// precision, the domain exceptions (argument left unchanged), nil arguments.
#include <mpfr.h>

#include <cmath>
#include <string>

#include "PluginTestUtil.h"

namespace {

using host::Value;
using kvtest::call;
using kvtest::exceptionName;

// Works on the same shared runtime, so SetDigits changes persist until the next SetDigits.
host::Runtime& rt() { return kvtest::shared(); }

host::ObjRef BigF(const std::string& text) {
    host::ObjRef o = rt().newObject(rt().findClass("BigFloat"));
    auto r = call(rt(), "BigFloat", "Constructor(inputString As String)", o, {kvtest::str(rt(), text)});
    EXPECT_FALSE(r.exception) << text;
    return o;
}

std::string Text(const host::ObjRef& o) {
    if (!o) return "<nil>";
    return std::string(call(rt(), "", "Str(x As BigFloat) As String", host::ObjRef(), {Value::object(o)})
                           .value.str.bytes());
}

// Builds the one-argument declaration from the bare name; for example, "Sin" gives "kvSin(x As
// BigFloat) As BigFloat".
host::CallResult Fn(const std::string& name, const host::ObjRef& x) {
    return call(rt(), "", "kv" + name + "(x As BigFloat) As BigFloat", host::ObjRef(), {Value::object(x)});
}

// Sets both the working precision and the printed digits, so Text shows n significant digits.
void SetDigits(int n) {
    call(rt(), "", "kvSetPrecision(prec As Integer)", host::ObjRef(), {Value::integer(n)});
    call(rt(), "", "kvSetOutputPrecision(prec As Integer)", host::ObjRef(), {Value::integer(n)});
}

// How far a printed value is from the reference, in units of its n-th digit.
double UnitsOff(const std::string& got, const char* want, int n) {
    mpfr_t a, b;
    // 256 bits holds about 77 decimal digits, enough for the 60-digit references.
    mpfr_inits2(256, a, b, nullptr);
    // mpfr_set_str returns 0 only when the whole printed string parses as a number.
    EXPECT_EQ(mpfr_set_str(a, got.c_str(), 10, MPFR_RNDN), 0) << got;
    mpfr_set_str(b, want, 10, MPFR_RNDN);
    mpfr_sub(a, a, b, MPFR_RNDN);
    // e10 is the decimal exponent of the reference's leading digit, taken through a double.
    long e10 = static_cast<long>(std::floor(std::log10(std::fabs(mpfr_get_d(b, MPFR_RNDN)))));
    // One unit is 10^(e10-n+1). For Sin(1.7) ≈ 0.99, e10 = -1 and n = 30 give 1e-30; for
    // ASinh(1e-20), e10 = -20 gives 1e-49.
    double units = std::fabs(mpfr_get_d(a, MPFR_RNDN)) / std::pow(10.0, e10 - n + 1);
    mpfr_clears(a, b, nullptr);
    return units;
}

// References from mpmath at 60 digits.
TEST(PluginTrig, ValuesAtThirtyDigits) {
    SetDigits(30);
    struct Case { const char* fn; const char* x; const char* want; } cases[] = {
        {"Sin", "1.7", "0.9916648104524686153461333986478756524068"},
        {"Sin", "1000000", "-0.3499935021712929521176524867807714690614"},
        {"Cos", "2", "-0.416146836547142386997568229500762189766"},
        {"Tan", "-0.5", "-0.5463024898437905132551794657802853832976"},
        {"ATan", "1000", "1.569796327128229752564797882004830898087"},
        {"ASin", "0.25", "0.2526802551420786534856574369937109722522"},
        {"ACos", "-0.75", "2.418858405776377627284266030638169522172"},
        {"Sinh", "0.1", "0.1001667500198440258237293835219050235149"},
        {"Cosh", "-3", "10.06766199577776584195393603511588983681"},
        {"Tanh", "0.5", "0.4621171572600097585023184836436725487303"},
        {"ASinh", "1e-20", "1.0e-20"},
        {"ACosh", "10", "2.993222846126380897912667713774182913084"},
        {"ATanh", "-0.9", "-1.472219489583220230004513715943926768619"},
    };
    for (const auto& c : cases) {
        auto r = Fn(c.fn, BigF(c.x));
        EXPECT_FALSE(r.exception) << c.fn;
        // A bound of one unit allows the last printed digit to be rounded either way.
        EXPECT_LE(UnitsOff(Text(r.value.obj), c.want, 30), 1.0) << c.fn << "(" << c.x << ") = " << Text(r.value.obj);
    }
    auto r = call(rt(), "", "kvATan2(y As BigFloat, x As BigFloat) As BigFloat", host::ObjRef(),
                  {Value::object(BigF("-1")), Value::object(BigF("-1"))});
    // kvATan2(-1, -1) falls in the third quadrant: -3π/4.
    EXPECT_LE(UnitsOff(Text(r.value.obj), "-2.356194490192344928846982537459627163148", 30), 1.0);
    SetDigits(16);
}

// The boundary values ±1 are accepted by kvASin and kvACos, and 1 by kvACosh, but kvATanh raises
// at both ±1. Every raising call returns no object.
TEST(PluginTrig, DomainExceptionsLeaveTheArgumentAlone) {
    SetDigits(16);
    struct Case { const char* fn; const char* x; bool raises; } cases[] = {
        {"ASin", "1.0000001", true}, {"ASin", "-1.0000001", true}, {"ASin", "1", false},
        {"ACos", "1.0000001", true}, {"ACos", "-1", false},
        {"ACosh", "0.5", true}, {"ACosh", "1", false}, {"ACosh", "-2", true},
        {"ATanh", "1", true}, {"ATanh", "-1", true}, {"ATanh", "0.999", false},
    };
    for (const auto& c : cases) {
        host::ObjRef x = BigF(c.x);
        std::string before = Text(x);
        auto r = Fn(c.fn, x);
        EXPECT_EQ(exceptionName(r), c.raises ? "kvBadInputException" : "") << c.fn << "(" << c.x << ")";
        EXPECT_EQ(bool(r.value.obj), !c.raises) << c.fn << "(" << c.x << ")";
        // The argument object prints the same after the call, whether or not it raised.
        EXPECT_EQ(Text(x), before);
    }
    EXPECT_EQ(Text(Fn("ASin", BigF("1")).value.obj), "1.570796326794897");
    EXPECT_EQ(Text(Fn("ACos", BigF("-1")).value.obj), "3.141592653589793");
    EXPECT_EQ(Text(Fn("ACosh", BigF("1")).value.obj), "0");
    EXPECT_EQ(Text(Fn("Cos", BigF("0")).value.obj), "1");
}

TEST(PluginTrig, NilArgumentsRaiseNilObject) {
    // Each of the twelve one-argument functions raises NilObject on nil and returns no object.
    for (const char* fn : {"Sin", "Cos", "Tan", "ATan", "ASin", "ACos", "Sinh", "Cosh", "Tanh", "ASinh",
                           "ACosh", "ATanh"}) {
        auto r = Fn(fn, host::ObjRef());
        EXPECT_EQ(exceptionName(r), "kvNilObjectException") << fn;
        EXPECT_FALSE(r.value.obj);
    }
    auto r = call(rt(), "", "kvATan2(y As BigFloat, x As BigFloat) As BigFloat", host::ObjRef(),
                  {Value::object(BigF("1")), Value::nil()});
    EXPECT_EQ(exceptionName(r), "kvNilObjectException");
}

} // namespace
