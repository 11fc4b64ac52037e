// BigFloat through the host: settings, text in and out, the operations with
// every operand type, powers, the integer-valued functions, and the
// exceptions and nil outcomes of each declaration.
#include <gmp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PluginTestUtil.h"
#include "floating/FloatOracle.h"
#include "floating/Mpmath.h"

namespace {

using host::ObjRef;
using host::Value;
using kvtest::call;
using kvtest::exceptionName;

// Class name passed as the class argument of every BigFloat method call in this file.
constexpr const char* BF = "BigFloat";

// Every test here shares one runtime, so precision settings made by one test carry over to the
// next unless reset.
host::Runtime& rt() { return kvtest::shared(); }

// Sets the working digits, then the output digits, through the two global setters. Results are not
// checked, so a refused value passes silently; TextOutputLayout relies on that when it passes 0
// and -4.
void setPrecision(int digits, int output) {
    call(rt(), "", "kvSetPrecision(prec As Integer)", {}, {Value::integer(digits)});
    call(rt(), "", "kvSetOutputPrecision(prec As Integer)", {}, {Value::integer(output)});
}

// Every test starts and ends at the start-up settings.
class BigFloatHost : public ::testing::Test {
protected:
    // Settings are reset before each test because the runtime is shared and an earlier test may
    // have changed them.
    void SetUp() override { setPrecision(16, 16); }
    // Also reset afterwards, so a test that fails partway still leaves the next one at the
    // start-up settings.
    void TearDown() override { setPrecision(16, 16); }
};

// Makes a BigFloat object without running any constructor. Tests use it where they call a
// constructor or Operator_Convert on the object themselves.
ObjRef fresh() { return rt().newObject(rt().findClass(BF)); }

// Builds a BigFloat from text with the String constructor. A refused text fails the expectation
// and names the text, but the object is still returned.
ObjRef bf(const std::string& text) {
    ObjRef o = fresh();
    auto r = call(rt(), BF, "Constructor(inputString As String)", o, {kvtest::str(rt(), text)});
    EXPECT_FALSE(r.exception) << text;
    return o;
}

// Reads the receiver's text through its Str() method, so it follows the current output precision.
std::string textOf(const ObjRef& o) {
    return std::string(call(rt(), BF, "Str() As String", o).value.str.bytes());
}

// An empty class name and no receiver make this a call to a module-level function.
host::CallResult global(std::string_view decl, std::vector<Value> args) { return call(rt(), "", decl, {}, args); }
// Arguments default to empty for unary methods such as Operator_Negate and kvSqr.
host::CallResult method(std::string_view decl, const ObjRef& self, std::vector<Value> args = {}) {
    return call(rt(), BF, decl, self, args);
}
Value obj(const ObjRef& o) { return Value::object(o); }

// The text of a returned object, or the name of the raised exception.
std::string outcome(const host::CallResult& r) {
    // The exception is checked first, so a raised exception is reported even when an object also
    // came back.
    if (r.exception) return exceptionName(r);
    if (!r.value.obj) return "nil";
    return textOf(r.value.obj);
}

} // namespace

namespace {

// Host values from short descriptions: "f:2.5" a BigFloat from text, "i:3" an
// Integer, "d:0.5" a Double, "b:7" a BigInteger from text, "nil".
Value arg(const std::string& s) {
    // Drops the two-character prefix, so "f:2.5" gives "2.5".
    const std::string v = s.size() > 2 ? s.substr(2) : "";
    switch (s[0]) {
    case 'f': return obj(bf(v));
    // std::stoll parses the rest as a 64-bit integer before it is wrapped as a host Integer.
    case 'i': return Value::integer(std::stoll(v));
    case 'd': return Value::real(std::stod(v));
    case 'b': {
        // The BigInteger is built by its own text constructor, and that call's result is not
        // checked.
        ObjRef o = rt().newObject(rt().findClass("BigInteger"));
        call(rt(), "BigInteger", "Constructor(inputString As String)", o, {kvtest::str(rt(), v)});
        return obj(o);
    }
    // Any other first letter, including the 'n' of "nil", gives a host nil.
    default: return Value::nil();
    }
}

TEST_F(BigFloatHost, PrecisionSetsTheWordCount) {
    // 1/3 rounded to w words, scaled by 2^(32w+1), is (2^(32w+1) + 1) / 3.
    struct Case { int digits; int words; };
    // Digits map to words as -7, 0 and 7 give 1 word, 8 and 15 give 2, 16 gives 3, and 40 gives 6.
    for (Case c : {Case{-7, 1}, Case{0, 1}, Case{7, 1}, Case{8, 2}, Case{15, 2}, Case{16, 3}, Case{40, 6}}) {
        SCOPED_TRACE(c.digits);
        setPrecision(c.digits, 16);
        // The getter returns the digit count exactly as it was set, even when that count is
        // negative or zero.
        EXPECT_EQ(global("kvGetPrecision() As Integer", {}).value.i, c.digits);
        ObjRef third = method("Operator_Divide(x As Integer) As BigFloat", bf("1"), {Value::integer(3)}).value.obj;
        // 2^(32w+1) as a BigInteger operand keeps the product exact.
        mpz_t p;
        mpz_init(p);
        // p = 2^(32w+1). For w = 1 that is 2^33 = 8589934592.
        mpz_ui_pow_ui(p, 2, 32 * c.words + 1);
        // mpz_get_str with a null buffer allocates the text, which is freed with free at the end
        // of the loop.
        char* pt = mpz_get_str(nullptr, 10, p);
        ObjRef scaled = method("Operator_Multiply(x As BigInteger) As BigFloat", third, {arg(std::string("b:") + pt)}).value.obj;
        mpz_add_ui(p, p, 1);
        // Truncating division gives the expected integer. For w = 1, (8589934592 + 1) / 3 =
        // 2863311531.
        mpz_tdiv_q_ui(p, p, 3);
        char* want = mpz_get_str(nullptr, 10, p);
        // The BigFloat-to-BigInteger conversion keeps only the integer part, and that part must
        // equal the expected quotient digit for digit.
        auto i = global("kvEquateBI_BF(x As BigFloat) As BigInteger", {obj(scaled)});
        EXPECT_EQ(call(rt(), "BigInteger", "Str() As String", i.value.obj).value.str.bytes(), want);
        free(pt);
        free(want);
        mpz_clear(p);
    }
    // Counts that keep or print nothing, or beyond the documented maximum, are
    // refused and change nothing.
    for (int bad : {-8, -100, 10000001, INT32_MAX}) {
        EXPECT_EQ(outcome(global("kvSetPrecision(prec As Integer)", {Value::integer(bad)})), "kvBadEntryNumberException");
        EXPECT_EQ(global("kvGetPrecision() As Integer", {}).value.i, 40);
    }
    // Output precision refuses zero and negative counts, while working precision accepts values
    // down to -7.
    for (int bad : {0, -5, 10000001, INT32_MAX}) {
        EXPECT_EQ(outcome(global("kvSetOutputPrecision(prec As Integer)", {Value::integer(bad)})), "kvBadEntryNumberException");
        // Output precision stays at the 16 set by every setPrecision call in the first loop.
        EXPECT_EQ(global("kvGetOutputPrecision() As Integer", {}).value.i, 16);
    }
    // Plain text still prints correctly after all the refused settings.
    EXPECT_EQ(textOf(bf("3.25")), "3.25");
}

TEST_F(BigFloatHost, TextInput) {
    // Each case runs twice: through the String constructor on an existing object, and through the
    // global kvEquateBF_S.
    struct Case { const char* text; const char* value; };  // value null: refused
    const Case cases[] = {
        {"1.5e3", "1500"}, {"1E3", "1000"}, {"1e+5", "1.e5"}, {"-.5", "-0.5"}, {".5", "0.5"}, {"5.", "5"},
        {"5.e2", "500"}, {"0012", "12"}, {"", "0"}, {"0e999999999", "0"}, {"-0.000", "0"},
        {"123456789012345678901234567890", "1.234567890123457e29"},
        {"e5", nullptr}, {"1e", nullptr}, {"1e5.0", nullptr}, {"1.2.3", nullptr}, {"+-1", nullptr}, {"1-2", nullptr},
        {"1,5", nullptr}, {"abc", nullptr}, {"1 5", nullptr}, {" 1", nullptr}, {"1ee3", nullptr}, {".e3", nullptr},
        {"+.e3", nullptr}, {"inf", nullptr},
        // Exponents beyond int32, or powers of ten beyond the binary exponent range.
        {"1e99999999999", nullptr}, {"1e700000000", nullptr}, {"1e-700000000", nullptr},
        {"1e-646457000", nullptr}, {"2e646456000", "2.e646456000"}, {"5e-646456000", "5.e-646456000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The object starts at a nonzero value, so a refused text proves the constructor resets it
        // to 0 rather than leaving the old value.
        ObjRef o = bf("987.25");
        auto r = method("Constructor(inputString As String)", o, {kvtest::str(rt(), c.text)});
        EXPECT_EQ(exceptionName(r), c.value ? "" : "kvBadInputException");
        // A refused text leaves the object reading "0".
        EXPECT_EQ(textOf(o), c.value ? c.value : "0");
        auto e = global("kvEquateBF_S(inputString As String) As BigFloat", {kvtest::str(rt(), c.text)});
        EXPECT_EQ(exceptionName(e), c.value ? "" : "kvBadInputException");
        // Even when it raises kvBadInputException, the global returns a new object, which holds 0.
        ASSERT_TRUE(e.value.obj) << "the new object comes back even for unreadable text";
        EXPECT_EQ(textOf(e.value.obj), c.value ? c.value : "0");
    }
}

// The BigInteger constructor reads text with an exponent as a float and cuts toward zero: "1e-3"
// gives 0 and "-7.9e0" gives -7.
TEST_F(BigFloatHost, IntegerTextWithAnExponentGoesThroughTheFloatReader) {
    for (auto [text, value] : {std::pair{"1e3", "1000"}, {"2.5E1", "25"}, {"1e-3", "0"}, {"-7.9e0", "-7"}}) {
        ObjRef o = rt().newObject(rt().findClass("BigInteger"));
        auto r = call(rt(), "BigInteger", "Constructor(inputString As String)", o, {kvtest::str(rt(), text)});
        EXPECT_FALSE(r.exception) << text;
        EXPECT_EQ(call(rt(), "BigInteger", "Str() As String", o).value.str.bytes(), value) << text;
    }
}

TEST_F(BigFloatHost, TextOutputLayout) {
    struct Case { const char* a; const char* op; const char* b; const char* text; };
    // The cases mark where plain layout gives way to exponent form. 1000 and 1234000 stay plain,
    // while 10000 and 12340000 do not. 0.0001 and 0.00012 stay plain, while 0.00001 and 0.000012
    // do not. A mantissa with no fraction digits keeps its point, as in "1.e4".
    const Case cases[] = {
        {"1", "/", "3", "0.3333333333333333"}, {"2", "/", "3", "0.6666666666666667"}, {"-0.5", "", "", "-0.5"},
        {"1.5", "", "", "1.5"}, {"3", "", "", "3"}, {"1000", "", "", "1000"}, {"10000", "", "", "1.e4"},
        {"12340000", "", "", "1.234e7"}, {"1234000", "", "", "1234000"}, {"1e100", "", "", "1.e100"},
        {"0.0001", "", "", "0.0001"}, {"0.00001", "", "", "1.e-5"}, {"0.00012", "", "", "0.00012"},
        {"0.000012", "", "", "1.2e-5"}, {"9.99999999999999999", "", "", "10"}, {"-123.456", "", "", "-123.456"},
        {"2", "^", "100", "1.267650600228229e30"}, {"0", "", "", "0"}, {"-1e-100", "", "", "-1.e-100"},
    };
    // Each expected text is checked through both the Str() method and the global Str(x As
    // BigFloat).
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + c.op + c.b);
        ObjRef x = bf(c.a);
        // Op "/" divides by b, op "^" raises to b as an Integer, and an empty op prints a as read.
        if (*c.op == '/') x = method("Operator_Divide(x As BigFloat) As BigFloat", x, {arg(std::string("f:") + c.b)}).value.obj;
        if (*c.op == '^') x = method("Operator_Power(x As Integer) As BigFloat", x, {Value::integer(std::stoi(c.b))}).value.obj;
        EXPECT_EQ(textOf(x), c.text);
        EXPECT_EQ(global("Str(x As BigFloat) As String", {obj(x)}).value.str.bytes(), c.text);
    }
    ObjRef pi = global("kvPi() As BigFloat", {}).value.obj;
    EXPECT_EQ(textOf(pi), "3.141592653589793");
    // 5 output digits print 3.1416 and 1 digit prints 3. The setters refuse 0 and -4, so the
    // setting stays at 1 and pi still prints "3".
    for (auto [digits, text] : {std::pair{5, "3.1416"}, {1, "3"}, {0, "3"}, {-4, "3"}}) {  // 0, -4 refused
        global("kvSetOutputPrecision(prec As Integer)", {Value::integer(digits)});
        EXPECT_EQ(textOf(pi), text);
    }
    // Str on a nil receiver returns an empty string with encoding 0 rather than raising.
    auto nilText = call(rt(), BF, "Str() As String", {});
    EXPECT_EQ(nilText.value.str.bytes(), "");
    EXPECT_EQ(nilText.value.str.encoding(), 0u);
}

// Every operation with every operand type, 2.5 on the left.
TEST_F(BigFloatHost, ArithmeticWithEveryOperandType) {
    struct Case { const char* decl; const char* x; const char* value; };
    // The "Right" forms put the operand on the left: SubtractRight with 10 gives 10 - 2.5 = 7.5,
    // and DivideRight with 5 gives 5 / 2.5 = 2. Double operands read as their short decimal, so
    // 2.5 + 0.1 prints exactly 2.6.
    const Case cases[] = {
        {"Operator_Add(x As BigFloat) As BigFloat", "f:0.25", "2.75"},
        {"Operator_Subtract(x As BigFloat) As BigFloat", "f:0.25", "2.25"},
        {"Operator_Multiply(x As BigFloat) As BigFloat", "f:-4", "-10"},
        {"Operator_Divide(x As BigFloat) As BigFloat", "f:8", "0.3125"},
        {"Operator_Add(x As BigInteger) As BigFloat", "b:3", "5.5"},
        {"Operator_AddRight(x As BigInteger) As BigFloat", "b:3", "5.5"},
        {"Operator_Subtract(x As BigInteger) As BigFloat", "b:3", "-0.5"},
        {"Operator_SubtractRight(x As BigInteger) As BigFloat", "b:10", "7.5"},
        {"Operator_Multiply(x As BigInteger) As BigFloat", "b:100000000000000000000", "2.5e20"},
        {"Operator_MultiplyRight(x As BigInteger) As BigFloat", "b:-2", "-5"},
        {"Operator_Divide(x As BigInteger) As BigFloat", "b:5", "0.5"},
        {"Operator_DivideRight(x As BigInteger) As BigFloat", "b:5", "2"},
        {"Operator_Add(x As Integer) As BigFloat", "i:-3", "-0.5"},
        {"Operator_AddRight(x As Integer) As BigFloat", "i:2147483647", "2147483649.5"},
        {"Operator_Subtract(x As Integer) As BigFloat", "i:1", "1.5"},
        {"Operator_SubtractRight(x As Integer) As BigFloat", "i:1", "-1.5"},
        {"Operator_Multiply(x As Integer) As BigFloat", "i:4", "10"},
        {"Operator_MultiplyRight(x As Integer) As BigFloat", "i:-4", "-10"},
        {"Operator_Divide(x As Integer) As BigFloat", "i:-2", "-1.25"},
        {"Operator_DivideRight(x As Integer) As BigFloat", "i:5", "2"},
        {"Operator_Add(x As Double) As BigFloat", "d:0.1", "2.6"},
        {"Operator_AddRight(x As Double) As BigFloat", "d:1e300", "1.e300"},
        {"Operator_Subtract(x As Double) As BigFloat", "d:2.5", "0"},
        {"Operator_SubtractRight(x As Double) As BigFloat", "d:0.5", "-2"},
        {"Operator_Multiply(x As Double) As BigFloat", "d:0.4", "1"},
        {"Operator_MultiplyRight(x As Double) As BigFloat", "d:-1e-10", "-2.5e-10"},
        {"Operator_Divide(x As Double) As BigFloat", "d:0.5", "5"},
        {"Operator_DivideRight(x As Double) As BigFloat", "d:1", "0.4"},
    };
    // One receiver serves every case, and a check after the loop confirms it is unchanged.
    ObjRef self = bf("2.5");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.decl) + " " + c.x);
        EXPECT_EQ(outcome(method(c.decl, self, {arg(c.x)})), c.value);
        // Only object operand types are tried with nil, since an Integer or Double argument cannot
        // be nil.
        if (c.x[0] == 'f' || c.x[0] == 'b') {
            auto r = method(c.decl, self, {Value::nil()});
            // With a nil argument the result is the receiver object itself, not a new copy.
            EXPECT_EQ(r.value.obj, self) << "nil argument: the receiver";
        }
        // A nil receiver gives nil with no exception, whatever the operand.
        EXPECT_EQ(outcome(method(c.decl, {}, {arg(c.x)})), "nil");
    }
    EXPECT_EQ(textOf(self), "2.5") << "operands are never modified";
    // Negation returns a new value, as shown by the receiver still printing 2.5 just before.
    EXPECT_EQ(outcome(method("Operator_Negate() As BigFloat", self)), "-2.5");
}

TEST_F(BigFloatHost, DivisionByZero) {
    // Zero divisors are checked on 2 as receiver; for the Right forms the zero is the receiver, so
    // 3 is divided by 0.
    ObjRef two = bf("2"), zero = bf("0");
    struct Case { const char* decl; ObjRef self; const char* x; };
    const Case cases[] = {
        {"Operator_Divide(x As BigFloat) As BigFloat", two, "f:0"},
        {"Operator_Divide(x As BigInteger) As BigFloat", two, "b:0"},
        {"Operator_Divide(x As Integer) As BigFloat", two, "i:0"},
        {"Operator_Divide(x As Double) As BigFloat", two, "d:0"},
        {"Operator_Divide(x As Double) As BigFloat", two, "d:-0"},
        {"Operator_DivideRight(x As BigInteger) As BigFloat", zero, "b:3"},
        {"Operator_DivideRight(x As Integer) As BigFloat", zero, "i:3"},
        {"Operator_DivideRight(x As Double) As BigFloat", zero, "d:3"},
    };
    // Every operand type raises kvDivideByZeroException, including a Double minus zero
    // (std::stod("-0") gives -0.0).
    for (const Case& c : cases) EXPECT_EQ(outcome(method(c.decl, c.self, {arg(c.x)})), "kvDivideByZeroException") << c.decl << " " << c.x;
    // A NaN divisor raises kvBadInputException, not a divide-by-zero.
    auto nan = method("Operator_Divide(x As Double) As BigFloat", two, {Value::real(std::nan(""))});
    EXPECT_EQ(outcome(nan), "kvBadInputException") << "a NaN divisor is no number";
}

TEST_F(BigFloatHost, Comparison) {
    ObjRef a = bf("2.5");
    // Compare returns -1, 0 or 1. 2.5 and 2.50 are equal, so trailing zeros in the text do not
    // matter.
    EXPECT_EQ(method("Operator_Compare(x As BigFloat) As Integer", a, {arg("f:3")}).value.i, -1);
    EXPECT_EQ(method("Operator_Compare(x As BigFloat) As Integer", a, {arg("f:2.50")}).value.i, 0);
    EXPECT_EQ(method("Operator_Compare(x As BigFloat) As Integer", a, {arg("f:-1e100")}).value.i, 1);
    // A nil argument compares as equal (0), and so does a nil receiver in the next call.
    EXPECT_EQ(method("Operator_Compare(x As BigFloat) As Integer", a, {Value::nil()}).value.i, 0);
    EXPECT_EQ(method("Operator_Compare(x As BigFloat) As Integer", {}, {arg("f:1")}).value.i, 0);
    // The Integer and Double overloads compare across types the same way as the BigFloat overload.
    EXPECT_EQ(method("Operator_Compare(x As Integer) As Integer", a, {Value::integer(2)}).value.i, 1);
    EXPECT_EQ(method("Operator_Compare(x As Integer) As Integer", a, {Value::integer(3)}).value.i, -1);
    EXPECT_EQ(method("Operator_Compare(x As Double) As Integer", a, {Value::real(2.5)}).value.i, 0);
    EXPECT_EQ(method("Operator_Compare(x As Double) As Integer", {}, {Value::real(2.5)}).value.i, 0);
    // 0.1 as a Double is the decimal 0.1, not the binary double.
    EXPECT_EQ(method("Operator_Compare(x As Double) As Integer", bf("0.1"), {Value::real(0.1)}).value.i, 0);
}

TEST_F(BigFloatHost, Powers) {
    struct Case { const char* base; const char* decl; const char* y; const char* value; };
    const char* PI = "kvPow(x As BigFloat, y As Integer) As BigFloat";
    const char* PD = "kvPow(x As BigFloat, y As Double) As BigFloat";
    const char* PF = "kvPow(x As BigFloat, y As BigFloat) As BigFloat";
    // Zero bases differ by overload: the Integer power gives 0 for exponents -1 and 0, the Double
    // power raises kvOverflowOrNegativeException for -1 and 0, and the BigFloat power gives 0 for
    // 0 and -2. Results beyond the exponent range in either direction raise
    // kvOverflowOrNegativeException, and a negative base with a non-integer or huge exponent
    // raises kvNegativeNumberException.
    const Case cases[] = {
        {"2", PI, "i:10", "1024"}, {"-2", PI, "i:3", "-8"}, {"0", PI, "i:-1", "0"}, {"0", PI, "i:0", "0"},
        {"2", PI, "i:-2", "0.25"}, {"1", PI, "i:2147483647", "1"},
        {"10", PI, "i:1000000000", "kvOverflowOrNegativeException"},
        {"0.001", PI, "i:1000000000", "kvOverflowOrNegativeException"},  // below the exponent range
        {"0", PD, "d:-1", "kvOverflowOrNegativeException"}, {"0", PD, "d:0", "kvOverflowOrNegativeException"},
        {"0", PD, "d:2", "0"}, {"-2", PD, "d:3", "-8"}, {"2", PD, "d:0.5", "1.414213562373095"},
        {"-2", PD, "d:0.5", "kvNegativeNumberException"}, {"0", PD, "d:0.5", "0"},
        {"-8", PF, "f:0.3333333333333333", "kvNegativeNumberException"}, {"4", PF, "f:0.5", "2"},
        {"2", PF, "f:3", "8"}, {"0", PF, "f:0", "0"}, {"0", PF, "f:-2", "0"}, {"-3", PF, "f:-1", "-0.3333333333333333"},
        {"2", PF, "f:1e12", "kvOverflowOrNegativeException"}, {"-2", PF, "f:1e12", "kvNegativeNumberException"},
        {"1", PF, "f:1e12", "1"}, {"0.5", PF, "f:1e12", "kvOverflowOrNegativeException"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + c.decl + " " + c.y);
        // Each case runs through the global kvPow and through Operator_Power with the same operand
        // type, and both must give the same outcome.
        EXPECT_EQ(outcome(global(c.decl, {arg(std::string("f:") + c.base), arg(c.y)})), c.value);
        // Picks the Operator_Power overload from the first letter of the exponent description.
        std::string op = std::string("Operator_Power(x As ") + (c.y[0] == 'i' ? "Integer" : c.y[0] == 'd' ? "Double" : "BigFloat") + ") As BigFloat";
        EXPECT_EQ(outcome(method(op, bf(c.base), {arg(c.y)})), c.value);
    }
    // The global with a nil base raises kvNilObjectException, while the method on a nil receiver
    // in the next check returns nil quietly.
    EXPECT_EQ(outcome(global(PI, {Value::nil(), Value::integer(2)})), "kvNilObjectException");
    EXPECT_EQ(outcome(method("Operator_Power(x As BigFloat) As BigFloat", {}, {arg("f:2")})), "nil");
}

TEST_F(BigFloatHost, RootsLogarithmsAndExponentials) {
    struct Case { const char* decl; const char* x; const char* value; };
    const Case cases[] = {
        {"kvSqrt(x As BigFloat) As BigFloat", "4", "2"}, {"kvSqrt(x As BigFloat) As BigFloat", "2", "1.414213562373095"},
        {"kvSqrt(x As BigFloat) As BigFloat", "0", "0"}, {"kvSqrt(x As BigFloat) As BigFloat", "-1", "kvNegativeNumberException"},
        {"kvSqr(x As BigFloat) As BigFloat", "-1.5", "2.25"},
        {"kvLog(x As BigFloat) As BigFloat", "1", "0"}, {"kvLog(x As BigFloat) As BigFloat", "0", "kvNegativeOrZeroException"},
        {"kvLog(x As BigFloat) As BigFloat", "-2", "kvNegativeOrZeroException"},
        {"kvLog(x As BigFloat) As BigFloat", "0.5", "-0.6931471805599453"},
        {"kvLog(x As BigFloat) As BigFloat", "1e100", "230.2585092994046"},
        {"kvExp(x As BigFloat) As BigFloat", "0", "1"}, {"kvExp(x As BigFloat) As BigFloat", "1", "2.718281828459045"},
        {"kvExp(x As BigFloat) As BigFloat", "-1", "0.3678794411714423"},
        {"kvExp(x As BigFloat) As BigFloat", "1e10", "kvOverflowOrNegativeException"},
        {"kvExp(x As BigFloat) As BigFloat", "-1e10", "kvOverflowOrNegativeException"},
        {"kvExp(x As BigFloat) As BigFloat", "1e-600000000", "1"},
        {"kvExp(x As BigFloat) As BigFloat", "20", "485165195.4097903"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.decl) + " " + c.x);
        // Every function is checked once with its value and once with nil, which must raise
        // kvNilObjectException.
        EXPECT_EQ(outcome(global(c.decl, {arg(std::string("f:") + c.x)})), c.value);
        EXPECT_EQ(outcome(global(c.decl, {Value::nil()})), "kvNilObjectException");
    }
    // The method forms give the same result as the globals, and a nil receiver gives nil without
    // an exception.
    EXPECT_EQ(outcome(method("kvSqrt() As BigFloat", bf("6.25"))), "2.5");
    EXPECT_EQ(outcome(method("kvSqrt() As BigFloat", {})), "nil");
    EXPECT_EQ(outcome(method("kvSqr() As BigFloat", bf("3"))), "9");

    struct Lg { const char* x; double value; const char* exception; };
    // The expected values equal floor(log2 x) for positive x: log2(0.75) ≈ -0.415 gives -1, and
    // log2(1e-300) ≈ -996.6 gives -997. Zero gives 0 with no exception, and only the negative
    // input raises.
    for (Lg c : {Lg{"1", 0, ""}, Lg{"0.75", -1, ""}, Lg{"1024", 10, ""}, Lg{"0", 0, ""}, Lg{"1e-300", -997, ""},
                 Lg{"-1", 0, "kvNegativeOrZeroException"}}) {
        auto r = global("kvLg2(x As BigFloat) As Double", {arg(std::string("f:") + c.x)});
        // Exact equality on the Double is intended, since each expected result is a whole number.
        EXPECT_EQ(r.value.d, c.value) << c.x;
        EXPECT_EQ(exceptionName(r), c.exception) << c.x;
    }
    // A nil argument gives 0.0 and no exception, unlike the BigFloat-valued functions above.
    auto nilLg = global("kvLg2(x As BigFloat) As Double", {Value::nil()});
    EXPECT_EQ(nilLg.value.d, 0.0);
    EXPECT_FALSE(nilLg.exception);
}

TEST_F(BigFloatHost, IntegerValuedFunctions) {
    struct Case { const char* decl; const char* x; const char* value; };
    const char* FL = "kvFloor(x As BigFloat) As BigFloat";
    const char* CE = "kvCeil(x As BigFloat) As BigFloat";
    const char* RO = "kvRound(x As BigFloat) As BigFloat";
    const char* TR = "kvTrunc(x As BigFloat) As BigFloat";
    const char* AB = "kvAbs(x As BigFloat) As BigFloat";
    // Round sends halves away from zero (2.5 gives 3, -2.5 gives -3), Trunc cuts toward zero, and
    // Floor and Ceil are exact on integral inputs written with ".0".
    const Case cases[] = {
        {FL, "-0.5", "-1"}, {FL, "-3.5", "-4"}, {FL, "3.5", "3"}, {FL, "-3", "-3"}, {FL, "-3.0", "-3"}, {FL, "3.0", "3"},
        {FL, "0", "0"}, {FL, "1e30", "1.e30"}, {CE, "0.25", "1"}, {CE, "-3.5", "-3"}, {CE, "-3.0", "-3"}, {CE, "-0.25", "0"},
        {RO, "2.5", "3"}, {RO, "-2.5", "-3"}, {RO, "2.4999", "2"}, {RO, "0.4", "0"}, {TR, "-2.7", "-2"}, {TR, "2.7", "2"},
        {AB, "-2.5", "2.5"}, {AB, "7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.decl) + " " + c.x);
        EXPECT_EQ(outcome(global(c.decl, {arg(std::string("f:") + c.x)})), c.value);
        // Unlike the roots and logarithms, these functions return nil for a nil argument without
        // raising.
        EXPECT_EQ(outcome(global(c.decl, {Value::nil()})), "nil");
    }
    // (-6)/2 is held left-aligned with a negative exponent; floor is still -3.
    ObjRef m3 = method("Operator_Divide(x As Integer) As BigFloat", bf("-6"), {Value::integer(2)}).value.obj;
    EXPECT_EQ(outcome(global(FL, {obj(m3)})), "-3");
    EXPECT_EQ(outcome(global(CE, {obj(m3)})), "-3");

    const char* II = "kvIsItInteger(x As BigFloat) As Boolean";
    // 1e40 counts as an integer even though it is far beyond the 16 working digits, while 1e-12
    // does not.
    for (auto [x, value] : {std::pair{"3", true}, {"3.0", true}, {"-3.5", false}, {"0", true}, {"1e40", true}, {"1e-12", false}}) {
        EXPECT_EQ(global(II, {arg(std::string("f:") + x)}).value.b, value) << x;
    }
    // 2^-40 is a small fraction, so it is not an integer.
    EXPECT_FALSE(global(II, {obj(global("kvPow(x As BigFloat, y As Integer) As BigFloat", {arg("f:2"), Value::integer(-40)}).value.obj)}).value.b);
    // A nil argument raises kvNilObjectException and returns false.
    auto nilII = global(II, {Value::nil()});
    EXPECT_EQ(exceptionName(nilII), "kvNilObjectException");
    EXPECT_FALSE(nilII.value.b);
}

// Reads a BigInteger's text through its own Str() method.
std::string integerText(const ObjRef& o) {
    return std::string(call(rt(), "BigInteger", "Str() As String", o).value.str.bytes());
}

TEST_F(BigFloatHost, ConversionsKeepOrCutAsDeclared) {
    // Fifty digits, far more than the 16 working digits the test runs at.
    const std::string fifty = "12345678901234567890123456789012345678901234567890";
    // The BigInteger-to-BigFloat conversion keeps all 50 digits, which the round trip in the next
    // check proves.
    ObjRef f = global("kvEquateBF_BI(x As BigInteger) As BigFloat", {arg("b:" + fifty)}).value.obj;
    EXPECT_EQ(integerText(global("kvEquateBI_BF(x As BigFloat) As BigInteger", {obj(f)}).value.obj), fifty);
    EXPECT_EQ(integerText(global("kvEquateBI_BF(x As BigFloat) As BigInteger", {obj(global("kvTrunc(x As BigFloat) As BigFloat", {obj(f)}).value.obj)}).value.obj), fifty)
        << "kvTrunc keeps every bit of the integer part";
    // The conversion to BigInteger cuts toward zero, so -2.7 gives -2 and 2.7 gives 2.
    EXPECT_EQ(integerText(global("kvEquateBI_BF(x As BigFloat) As BigInteger", {arg("f:-2.7")}).value.obj), "-2");
    EXPECT_EQ(integerText(global("kvEquateBI_BF(x As BigFloat) As BigInteger", {arg("f:2.7")}).value.obj), "2");
    // Copying a BigFloat keeps every bit rather than rounding to the working precision.
    ObjRef copy = global("kvEquateBF_BF(x As BigFloat) As BigFloat", {obj(f)}).value.obj;
    EXPECT_EQ(integerText(global("kvEquateBI_BF(x As BigFloat) As BigInteger", {obj(copy)}).value.obj), fifty) << "not rounded";
    for (const char* decl : {"kvEquateBF_BF(x As BigFloat) As BigFloat", "kvEquateBF_BI(x As BigInteger) As BigFloat",
                             "kvEquateBI_BF(x As BigFloat) As BigInteger"})
        EXPECT_EQ(outcome(global(decl, {Value::nil()})), "kvNilObjectException") << decl;

    auto d = global("kvEquateD_BF(x As BigFloat) As Double", {obj(method("Operator_Divide(x As Integer) As BigFloat", bf("1"), {Value::integer(3)}).value.obj)});
    // 1/3 at 16 digits converts to the nearest double to one third.
    EXPECT_EQ(d.value.d, 0.3333333333333333);
    // 1e400 is beyond the double range and converts to HUGE_VAL, that is positive infinity.
    EXPECT_EQ(global("kvEquateD_BF(x As BigFloat) As Double", {arg("f:1e400")}).value.d, HUGE_VAL);
    auto dn = global("kvEquateD_BF(x As BigFloat) As Double", {Value::nil()});
    // A nil argument raises kvNilObjectException and returns 0.0.
    EXPECT_EQ(exceptionName(dn), "kvNilObjectException");
    EXPECT_EQ(dn.value.d, 0.0);

    // Each double is converted three ways: by the global, by the Double constructor on a fresh
    // object, and by Operator_Convert onto an object holding 55. All three must equal the double's
    // 15-significant-digit decimal from "%.14e", so 0.1 becomes exactly 0.1.
    for (double x : {0.5, -2.5, 2147483647.0, 0.1, 1e-300, 6.02214076e23}) {
        ObjRef a = global("kvEquateBF_D(x As Double) As BigFloat", {Value::real(x)}).value.obj;
        ObjRef b = fresh();
        method("Constructor(x As Double)", b, {Value::real(x)});
        ObjRef c = bf("55");
        method("Operator_Convert(x As Double)", c, {Value::real(x)});
        char text[40];
        std::snprintf(text, sizeof text, "%.14e", x);
        ObjRef want = bf(text);
        for (const ObjRef& o : {a, b, c}) EXPECT_EQ(method("Operator_Compare(x As BigFloat) As Integer", o, {obj(want)}).value.i, 0) << x;
    }
    // Infinity is refused with kvBadInputException.
    EXPECT_EQ(outcome(global("kvEquateBF_D(x As Double) As BigFloat", {Value::real(INFINITY)})), "kvBadInputException");

    // The host makes the destination and passes the receiver as the source.
    auto conv = method("Operator_Convert() As BigFloat", bf("-7.25"));
    // The Operator_Convert call raises nothing and returns a new object with the same value.
    EXPECT_FALSE(conv.exception);
    EXPECT_EQ(outcome(conv), "-7.25");
    // A nil receiver has no source, so the call raises kvNilObjectException.
    EXPECT_EQ(exceptionName(method("Operator_Convert() As BigFloat", {})), "kvNilObjectException");
}

TEST_F(BigFloatHost, ExponentRangeIsReportedNotWrapped) {
    ObjRef big = bf("1e600000000"), tiny = bf("1e-600000000");
    // Squaring 10^600000000 passes the top of the exponent range and is reported as
    // kvOverflowOrNegativeException.
    EXPECT_EQ(outcome(method("Operator_Multiply(x As BigFloat) As BigFloat", big, {obj(big)})), "kvOverflowOrNegativeException");
    // Squaring 10^-600000000 passes the bottom of the range and raises the same exception.
    EXPECT_EQ(outcome(method("Operator_Multiply(x As BigFloat) As BigFloat", tiny, {obj(tiny)})), "kvOverflowOrNegativeException");
    EXPECT_EQ(outcome(method("Operator_Divide(x As BigFloat) As BigFloat", big, {obj(tiny)})), "kvOverflowOrNegativeException");
    EXPECT_EQ(outcome(method("kvSqr() As BigFloat", big)), "kvOverflowOrNegativeException");
    // Dividing equal huge values keeps the exponent in range and gives 1.
    EXPECT_EQ(outcome(method("Operator_Divide(x As BigFloat) As BigFloat", big, {obj(big)})), "1");
    // The operands that overflowed still print their own values.
    EXPECT_EQ(textOf(big), "1.e600000000");
    EXPECT_EQ(textOf(tiny), "1.e-600000000");
    // The next call starts clean.
    EXPECT_EQ(outcome(method("Operator_Add(x As BigFloat) As BigFloat", big, {obj(big)})), "2.e600000000");
}

TEST_F(BigFloatHost, NumberFromLogAndLogOfInteger) {
    const char* NL = "kvGetNumberFromLog(logNumber As BigFloat) As String";
    // A log of 0 gives "1", since e^0 = 1.
    EXPECT_EQ(global(NL, {arg("f:0")}).value.str.bytes(), "1");
    // A nil argument gives an empty string.
    EXPECT_EQ(global(NL, {Value::nil()}).value.str.bytes(), "");
    // 1000 / ln 10 = 434.2944819...: the mantissa 10^0.2944819... gets 24 - 3
    // digits at 3 words, 24 - 4 + 1 for the negative exponent; every one of
    // them right, and the same whatever precision ln 2 was cached at before.
    const auto want = kvtest::mpmathValues({"mp.exp(1000)", "mp.exp(-1000)", "mp.exp(mp.mpf(10)**6)"}, 40);
    // The reference holds three decimal strings, one per expression, each at 40 digits.
    ASSERT_EQ(want.size(), 3u);
    struct Case { const char* log; int digits; const std::string& exact; };
    // Run 0 computes with nothing done before. Runs 100 and 2 first compute a log and pi at that
    // precision and then return to 16, so any constant cached at another precision must not change
    // the digits.
    for (int warm : {0, 100, 2}) {
        if (warm) {
            setPrecision(warm, 16);
            global("kvLog(x As BigFloat) As BigFloat", {arg("f:3")});
            global("kvPi() As BigFloat", {});
        }
        setPrecision(16, 16);
        // The digit counts follow the rule in the comment above: 24 - 3 = 21 for ±1000, and 24 - 6
        // = 18 for 10^6, whose log has 6 integer digits.
        for (const Case& c : {Case{"f:1000", 21, want[0]}, Case{"f:-1000", 21, want[1]}, Case{"f:1000000", 18, want[2]}}) {
            const std::string text(global(NL, {arg(c.log)}).value.str.bytes());
            kvtest::Mpfr exact(256);
            mpfr_set_str(exact.v, c.exact.c_str(), 10, MPFR_RNDN);
            // digitsDisagree returns an empty string when the first c.digits digits match the
            // 256-bit reference.
            EXPECT_EQ(kvtest::digitsDisagree(text, exact.v, c.digits), "") << c.log << " after precision " << warm;
            // The mantissa must print exactly c.digits digits, plus its point, before the 'e'. The
            // sign character is not counted.
            EXPECT_EQ(text.find('e') - (text[0] == '-'), static_cast<std::size_t>(c.digits + 1)) << text;
        }
    }
    // ln(10^30) = 30 · ln 10 ≈ 69.0775527898, checked to within 1e-13.
    auto l = global("kvLogBI(x As BigInteger) As Double", {arg("b:1000000000000000000000000000000")});
    EXPECT_NEAR(l.value.d, 69.07755278982137, 1e-13);
    // Zero and negative arguments raise kvNegativeOrZeroException and return 0.0.
    for (const char* x : {"b:0", "b:-5"}) {
        auto r = global("kvLogBI(x As BigInteger) As Double", {arg(x)});
        EXPECT_EQ(exceptionName(r), "kvNegativeOrZeroException");
        EXPECT_EQ(r.value.d, 0.0);
    }
    // A nil argument also returns 0.0.
    EXPECT_EQ(global("kvLogBI(x As BigInteger) As Double", {Value::nil()}).value.d, 0.0);
}

} // namespace
