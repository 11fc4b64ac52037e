// BigPoly through the host: the text reader's field rules, every declaration
// with its nil outcomes, and division, GCD and modular powers by name.
#include "RationalHost.h"

namespace {

using host::ObjRef;
using host::Value;
using kvtest::call;
using kvtest::exceptionName;
using kvtest::frac;
using kvtest::poly;
using kvtest::rt;
using kvtest::textOf;

// Class name for the member-form calls below.
constexpr const char* BP = "BigPoly";

// Deg reports the stored degree, which can count trailing zero coefficients, as the PutCoeff
// checks show.
std::int64_t degreeOf(const ObjRef& p) { return call(rt(), BP, "Deg() As Integer", p).value.i; }

TEST(PolyHost, TextReader) {
    // exception holds the expected exception name, empty when none is raised.
    struct Case { const char* text; const char* out; int degree; const char* exception; };
    // Coefficients run from the constant term upward. An empty field, as in "1,,2", and a
    // non-numeric one read as 0; trailing zeros are stripped ("1, 2, 0" has degree 1); "3/" reads
    // as 3; a minus in the denominator moves to the numerator; "2/4" stays unreduced; a trailing
    // comma and surrounding spaces are ignored; an empty string is the zero polynomial. A zero or
    // non-numeric denominator raises and leaves "0".
    const Case cases[] = {
        {"1, 2, 3", "1, 2, 3", 2, ""},     {"0, 0, 0", "0", 0, ""},        {"1,,2", "1, 0, 2", 2, ""},
        {"1, -2, 3/4", "1, -2, 3/4", 2, ""}, {"1, 2, 0", "1, 2", 1, ""},    {",5", "0, 5", 1, ""},
        {"x, 2", "0, 2", 1, ""},           {"3/", "3", 0, ""},             {"1/-2", "-1/2", 0, ""},
        {"2/4", "2/4", 0, ""},             {"1,2,", "1, 2", 1, ""},        {" 7 ", "7", 0, ""},
        {"", "0", 0, ""},                  {"1, 2/0", "0", 0, "kvBadInputException"},
        {"1, 2/x", "0", 0, "kvBadInputException"},
    };
    for (const Case& c : cases) {
        // A fresh degree-3 receiver each time, so a case ending at "0" or a lower degree shows
        // that the old value was replaced.
        ObjRef p = poly("9, 9, 9, 9");
        auto r = call(rt(), BP, "Constructor(inputString As String)", p, {kvtest::str(rt(), c.text)});
        EXPECT_EQ(exceptionName(r), c.exception) << c.text;
        EXPECT_EQ(textOf(p), c.out) << c.text;
        EXPECT_EQ(degreeOf(p), c.degree) << c.text;
    }
    // "2/4" is stored as read until an operation recomputes it.
    EXPECT_EQ(textOf(call(rt(), BP, "Operator_Add(x As Double) As BigPoly", poly("2/4"), {Value::real(0)})), "1/2");
}

TEST(PolyHost, CoefficientsAndDegree) {
    ObjRef p = poly("1, 0, 1");
    // Zeroing the top coefficient of 1 + x² keeps the stored degree 2; Norm then strips it to the
    // constant 1.
    auto put = call(rt(), BP, "PutCoeff(theCoeff As BigFraction, i As Integer) As BigPoly", p,
                    {Value::object(frac("0")), Value::integer(2)});
    EXPECT_EQ(textOf(put), "1, 0, 0");
    EXPECT_EQ(degreeOf(put.value.obj), 2);
    auto norm = call(rt(), BP, "Norm() As BigPoly", put.value.obj);
    EXPECT_EQ(degreeOf(norm.value.obj), 0);
    EXPECT_EQ(textOf(call(rt(), BP, "GetCoeff(i As Integer) As BigFraction", p, {Value::integer(2)})), "1");
    // Index -1 and index 3, one past degree 2, give nil without an exception in both the get and
    // the put form, so PutCoeff cannot extend a polynomial.
    for (int i : {-1, 3}) {
        auto g = call(rt(), BP, "GetCoeff(i As Integer) As BigFraction", p, {Value::integer(i)});
        EXPECT_FALSE(g.value.obj);
        EXPECT_FALSE(g.exception);
        auto q = call(rt(), "", "kvPutBigPolyCoeff(x As BigPoly, theCoeff As BigFraction, i As Integer) As BigPoly", {},
                      {Value::object(p), Value::object(frac("5")), Value::integer(i)});
        EXPECT_FALSE(q.value.obj);
        EXPECT_FALSE(q.exception);
    }
    // A nil coefficient gives nil.
    EXPECT_FALSE(call(rt(), BP, "PutCoeff(theCoeff As BigFraction, i As Integer) As BigPoly", p,
                      {Value::nil(), Value::integer(0)}).value.obj);
    EXPECT_EQ(textOf(call(rt(), "", "kvGetBigPolyCoeff(x As BigPoly, i As Integer) As BigFraction", {},
                          {Value::object(p), Value::integer(0)})),
              "1");
    EXPECT_EQ(textOf(p), "1, 0, 1") << "operand unchanged";
}

TEST(PolyHost, ArithmeticDeclarations) {
    // An arg of kind Void, written Value{}, means the declaration takes no argument.
    struct Case { const char* self; const char* decl; Value arg; const char* out; };
    // Modulo 5 maps -3, 10, 7 to 2, 0, 2 and keeps a vanished top term ("1, 0"); a negative
    // modulus gives zeros. Double operands act as if truncated toward zero: 1 + 2.9 gives 3, 1 −
    // 2.9 gives -1, times 0.5 gives 0, and dividing by 0.5 gives "0", like any zero divisor.
    // DivideRight divides the operand by a constant polynomial and gives "0" for a non-constant
    // one. Powers use the primitive part, so (2 + 2x)² is 1 + 2x + x².
    const Case cases[] = {
        {"1, 1", "Operator_Subtract(x As BigPoly) As BigPoly", Value::object(poly("1, 1")), "0"},
        {"1, 1", "Operator_Multiply(x As BigPoly) As BigPoly", Value::object(poly("0")), "0"},
        {"1, 1", "Operator_Multiply(x As BigPoly) As BigPoly", Value::object(poly("-1, 1")), "-1, 0, 1"},
        {"1, 2", "Operator_Add(x As BigPoly) As BigPoly", Value::object(poly("0, -2, 3")), "1, 0, 3"},
        {"1, 2", "Operator_Negate() As BigPoly", Value{}, "-1, -2"},
        {"-3, 10, 7", "Operator_Modulo(q As Double) As BigPoly", Value::real(5), "2, 0, 2"},
        {"1, 5", "Operator_Modulo(q As Double) As BigPoly", Value::real(5), "1, 0"},
        {"1, 5", "Operator_Modulo(q As Double) As BigPoly", Value::real(-5), "0, 0"},
        {"1, 2", "Operator_Add(x As BigFraction) As BigPoly", Value::object(frac("1/2")), "3/2, 2"},
        {"1, 2", "Operator_AddRight(x As BigFraction) As BigPoly", Value::object(frac("1/2")), "3/2, 2"},
        {"1, 2", "Operator_Subtract(x As BigFraction) As BigPoly", Value::object(frac("1")), "0, 2"},
        {"1, 2", "Operator_SubtractRight(x As BigFraction) As BigPoly", Value::object(frac("1")), "0, -2"},
        {"1, 2", "Operator_Multiply(x As BigFraction) As BigPoly", Value::object(frac("0")), "0"},
        {"1, 2", "Operator_MultiplyRight(x As BigFraction) As BigPoly", Value::object(frac("-1/2")), "-1/2, -1"},
        {"1, 2", "Operator_Divide(x As BigFraction) As BigPoly", Value::object(frac("2/3")), "3/2, 3"},
        {"1, 2", "Operator_Divide(x As BigFraction) As BigPoly", Value::object(frac("0")), "0"},
        {"4", "Operator_DivideRight(x As BigFraction) As BigPoly", Value::object(frac("2")), "1/2"},
        {"1, 4", "Operator_DivideRight(x As BigFraction) As BigPoly", Value::object(frac("2")), "0"},
        {"1, 2", "Operator_Add(x As Double) As BigPoly", Value::real(2.9), "3, 2"},
        {"1, 2", "Operator_AddRight(x As Double) As BigPoly", Value::real(-2.9), "-1, 2"},
        {"1, 2", "Operator_Subtract(x As Double) As BigPoly", Value::real(1), "0, 2"},
        {"1, 2", "Operator_SubtractRight(x As Double) As BigPoly", Value::real(1), "0, -2"},
        {"1, 2", "Operator_Multiply(x As Double) As BigPoly", Value::real(3), "3, 6"},
        {"1, 2", "Operator_MultiplyRight(x As Double) As BigPoly", Value::real(0.5), "0"},
        {"1, 2", "Operator_Divide(x As Double) As BigPoly", Value::real(0.5), "0"},
        {"3", "Operator_DivideRight(x As Double) As BigPoly", Value::real(2), "2/3"},
        {"2, 2", "Operator_Power(y As Integer) As BigPoly", Value::integer(2), "1, 2, 1"},
        {"1/2", "Operator_Power(y As Integer) As BigPoly", Value::integer(2), "1"},
        {"1, 1", "Operator_Power(y As Integer) As BigPoly", Value::integer(-1), "0"},
        {"-1, 0, 1", "Operator_Divide(x As BigPoly) As BigPoly", Value::object(poly("-1, 1")), "1, 1"},
        {"-1, 0, 1", "Operator_Divide(x As BigPoly) As BigPoly", Value::object(poly("0")), "0"},
        {"-1, 0, 1", "GCD(x As BigPoly) As BigPoly", Value::object(poly("1, -2, 1")), "-1, 1"},
        {"1, 0, 1", "GCD(x As BigPoly, q As Double) As BigPoly", Value::object(poly("3, 1")), "3, 1"},
    };
    for (const Case& c : cases) {
        ObjRef self = poly(c.self);
        std::vector<Value> args;
        if (c.arg.kind != host::TypeKind::Void) args.push_back(c.arg);
        // The modulus form of GCD gets the real 5 appended after its polynomial operand, since the
        // table has no field for it.
        if (std::string(c.decl).find("GCD(x As BigPoly, q") != std::string::npos) args.push_back(Value::real(5));
        auto r = call(rt(), BP, c.decl, self, args);
        EXPECT_FALSE(r.exception) << c.decl;
        EXPECT_EQ(textOf(r), c.out) << c.self << " " << c.decl;
        // Parsing c.self again gives the text the receiver must still have; the "" branch covers a
        // parse that yields no object.
        EXPECT_EQ(textOf(self), poly(c.self) ? textOf(poly(c.self)) : "") << "receiver unchanged";
    }
    ObjRef p = poly("1, 1");
    // Exponent 1 returns the receiver object itself.
    EXPECT_TRUE(call(rt(), BP, "Operator_Power(y As Integer) As BigPoly", p, {Value::integer(1)}).value.obj == p);
    auto big = call(rt(), BP, "Operator_Power(y As Integer) As BigPoly", p, {Value::integer(2000000000)});
    // The polynomial power raises kvBadEntryNumberException where the matrix power raises
    // kvBadInputException.
    EXPECT_EQ(exceptionName(big), "kvBadEntryNumberException");
}

TEST(PolyHost, GlobalsDivisionGcdPowers) {
    // kvDivEuclid writes the remainder into its first argument.
    struct Div { const char* x; const char* y; const char* q; const char* r; };
    // (x² + 1) / (2x) gives x/2 with remainder 1; when the divisor has the higher degree the
    // quotient is 0 and the dividend becomes the remainder.
    const Div divs[] = {
        {"-1, 0, 1", "-1, 1", "1, 1", "0"},
        {"1, 0, 1", "0, 2", "0, 1/2", "1"},
        {"1, 1", "0, 0, 1", "0", "1, 1"},
    };
    for (const Div& d : divs) {
        // r starts as the constant 5 so that the written remainder is visible.
        ObjRef r = poly("5");
        auto q = call(rt(), "", "kvDivEuclid(r As BigPoly, x As BigPoly, y As BigPoly) As BigPoly", {},
                      {Value::object(r), Value::object(poly(d.x)), Value::object(poly(d.y))});
        EXPECT_EQ(textOf(q), d.q) << d.x << " / " << d.y;
        EXPECT_EQ(textOf(r), d.r) << d.x << " / " << d.y;
    }
    ObjRef r = poly("5");
    // Modulo 7, 10x² + 100 divided by x gives 3x, since 10 reduces to 3, while the remainder 100,
    // which the division never touches, keeps its value.
    auto q = call(rt(), "", "kvDivEuclid(r As BigPoly, x As BigPoly, y As BigPoly, q As Double) As BigPoly", {},
                  {Value::object(r), Value::object(poly("100, 0, 10")), Value::object(poly("0, 1")), Value::real(7)});
    EXPECT_EQ(textOf(q), "0, 3");
    EXPECT_EQ(textOf(r), "100");

    struct Global { const char* decl; std::vector<Value> args; const char* out; };
    // x³ mod (x² + 1) is −x. Modulo 2, 1 + 3x² mod (x − 1) leaves 4, which is 0. A BigInteger
    // modulus works coefficient by coefficient, and 0 gives zeros with the degree kept. The Double
    // 7.9 turns 8 into 1, consistent with a modulus of 7. The GCD of 2x² − 2 and 4x − 4 comes out
    // as −1 + x. Modulo 7 every middle binomial coefficient of (1 + x)^7 vanishes and x^7 reduces
    // to 0, leaving 1.
    const Global globals[] = {
        {"kvPolyMod(x As BigPoly, y As BigPoly) As BigPoly", {Value::object(poly("0, 0, 0, 1")), Value::object(poly("1, 0, 1"))}, "0, -1"},
        {"kvPolyMod(x As BigPoly, y As BigPoly, q As Double) As BigPoly",
         {Value::object(poly("1, 0, 3")), Value::object(poly("-1, 1")), Value::real(2)}, "0"},
        {"kvPolyMod(x As BigPoly, y As BigInteger) As BigPoly", {Value::object(poly("-3, 10, 7")), Value::object(kvtest::bigInt("5"))}, "2, 0, 2"},
        {"kvPolyMod(x As BigPoly, y As BigInteger) As BigPoly", {Value::object(poly("-3, 10, 7")), Value::object(kvtest::bigInt("0"))}, "0, 0, 0"},
        {"kvPolyMod(x As BigPoly, y As Double) As BigPoly", {Value::object(poly("1/2, 8")), Value::real(7.9)}, "1/2, 1"},
        {"kvGCD(x As BigPoly, y As BigPoly) As BigPoly", {Value::object(poly("0, 1")), Value::object(poly("1, 1"))}, "1"},
        {"kvGCD(x As BigPoly, y As BigPoly) As BigPoly", {Value::object(poly("0, 0, 0, 1")), Value::object(poly("0, 0, 1"))}, "0, 0, 1"},
        {"kvGCD(x As BigPoly, y As BigPoly) As BigPoly", {Value::object(poly("-2, 0, 2")), Value::object(poly("-4, 4"))}, "-1, 1"},
        {"kvGCD(x As BigPoly, y As BigPoly) As BigPoly", {Value::object(poly("0, 1")), Value::object(poly("0"))}, "0, 1"},
        {"kvGCD(x As BigPoly, y As BigPoly, q As Double) As BigPoly",
         {Value::object(poly("1, 0, 1")), Value::object(poly("3, 1")), Value::real(5)}, "3, 1"},
        {"kvPolyPowerMod(x As BigPoly, p As Integer, y As BigPoly) As BigPoly",
         {Value::object(poly("0, 1")), Value::integer(5), Value::object(poly("1, 0, 1"))}, "0, 1"},
        {"kvPolyPowerMod(x As BigPoly, p As Integer, y As BigPoly) As BigPoly",
         {Value::object(poly("0, 1")), Value::integer(0), Value::object(poly("1, 0, 1"))}, "1"},
        {"kvPolyPowerMod(x As BigPoly, p As Integer, y As BigPoly) As BigPoly",
         {Value::object(poly("0, 1")), Value::integer(-1), Value::object(poly("1, 0, 1"))}, "0"},
        {"kvPolyPowerMod(x As BigPoly, p As Integer, y As BigPoly, q As Double) As BigPoly",
         {Value::object(poly("1, 1")), Value::integer(7), Value::object(poly("0, 0, 0, 0, 0, 0, 0, 1")), Value::real(7)},
         "1"},
        {"kvPow(x As BigPoly, y As Integer) As BigPoly", {Value::object(poly("0, -1")), Value::integer(2)}, "0, 0, 1"},
        {"kvNorm(x As BigPoly) As BigPoly", {Value::object(poly("1, 2"))}, "1, 2"},
        {"Str(x As BigPoly) As String", {Value::object(poly("1, 2"))}, ""},
    };
    for (const Global& g : globals) {
        // g is const, so its arguments are copied into a mutable vector.
        std::vector<Value> args = g.args;
        auto out = call(rt(), "", g.decl, {}, args);
        EXPECT_FALSE(out.exception) << g.decl;
        // The Str row's out field is "", so a String result is checked against "1, 2" here
        // instead.
        if (out.value.kind == host::TypeKind::String) {
            EXPECT_EQ(out.value.str.bytes(), "1, 2");
        } else {
            EXPECT_EQ(textOf(out), g.out) << g.decl;
        }
    }
    EXPECT_EQ(call(rt(), "", "kvDeg(x As BigPoly) As Integer", {}, {Value::object(poly("1, 2, 3"))}).value.i, 2);
    // A constant raised over Q beyond any useful size is refused, not attempted.
    auto huge = call(rt(), "", "kvPolyPowerMod(x As BigPoly, p As Integer, y As BigPoly) As BigPoly", {},
                     {Value::object(poly("3")), Value::integer(2000000000), Value::object(poly("0, 1"))});
    EXPECT_EQ(exceptionName(huge), "kvBadEntryNumberException");
    // Modulo 7 the same exponent is allowed: 3^6 ≡ 1 and 2·10^9 = 6·333333333 + 2, so the result
    // is 3² = 9 ≡ 2.
    auto fine = call(rt(), "", "kvPolyPowerMod(x As BigPoly, p As Integer, y As BigPoly, q As Double) As BigPoly", {},
                     {Value::object(poly("3")), Value::integer(2000000000), Value::object(poly("0, 1")), Value::real(7)});
    EXPECT_EQ(textOf(fine), "2");  // 3^(2*10^9) = 2 modulo 7
}

TEST(PolyHost, NilOutcomes) {
    ObjRef p = poly("1, 2");
    // A nil argument returns the receiver; a nil receiver gives nil.
    EXPECT_TRUE(call(rt(), BP, "Operator_Add(x As BigPoly) As BigPoly", p, {Value::nil()}).value.obj == p);
    EXPECT_FALSE(call(rt(), BP, "Operator_Add(x As BigPoly) As BigPoly", {}, {Value::object(p)}).value.obj);
    // For a nil receiver, Deg gives 0 and Str the empty string.
    EXPECT_EQ(call(rt(), BP, "Deg() As Integer", {}).value.i, 0);
    EXPECT_TRUE(call(rt(), BP, "Str() As String", {}).value.str.bytes().empty());
    // Shared global forms: a nil first argument gives nil, without an exception.
    auto n = call(rt(), "", "kvNorm(x As BigPoly) As BigPoly", {}, {Value::nil()});
    EXPECT_FALSE(n.value.obj);
    EXPECT_FALSE(n.exception);
    // A nil second GCD operand or a nil modulus returns the first argument.
    auto g = call(rt(), "", "kvGCD(x As BigPoly, y As BigPoly) As BigPoly", {}, {Value::object(p), Value::nil()});
    EXPECT_TRUE(g.value.obj == p);
    auto m = call(rt(), "", "kvPolyMod(x As BigPoly, y As BigInteger) As BigPoly", {}, {Value::object(p), Value::nil()});
    EXPECT_TRUE(m.value.obj == p);
    // kvDivEuclid: nil x or y returns r untouched; nil r raises.
    ObjRef r = poly("5");
    // r is where the remainder goes, so a nil x leaves r at "5" and returns it, while a nil r has
    // nowhere to write and raises kvNilObjectException.
    auto d = call(rt(), "", "kvDivEuclid(r As BigPoly, x As BigPoly, y As BigPoly) As BigPoly", {},
                  {Value::object(r), Value::nil(), Value::object(p)});
    EXPECT_TRUE(d.value.obj == r);
    EXPECT_EQ(textOf(r), "5");
    d = call(rt(), "", "kvDivEuclid(r As BigPoly, x As BigPoly, y As BigPoly) As BigPoly", {},
             {Value::nil(), Value::object(p), Value::object(p)});
    EXPECT_EQ(exceptionName(d), "kvNilObjectException");
}

} // namespace
