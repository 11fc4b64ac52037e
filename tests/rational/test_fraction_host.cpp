// BigFraction through the host: every operator form against the core, the
// storage rules of the constructors, exceptions and nil outcomes.
#include <cmath>
#include <random>

#include "RationalHost.h"
#include "rational/Fraction.h"

namespace {

using host::ObjRef;
using host::Value;
using kv::Fraction;
using kvtest::call;
using kvtest::exceptionName;
using kvtest::frac;
using kvtest::rt;
using kvtest::textOf;

// The class name used for every method lookup and object creation in this file.
constexpr const char* BFR = "BigFraction";

// Creates a fresh BigFraction and runs the given constructor on it. An exception records a
// failure, but the object is still returned so the table can be built.
ObjRef construct(const std::string& decl, std::vector<Value> args) {
    ObjRef o = rt().newObject(rt().findClass(BFR));
    auto r = call(rt(), BFR, decl, o, std::move(args));
    EXPECT_FALSE(r.exception) << decl;
    return o;
}

TEST(FractionHost, EveryOperatorFormMatchesTheCore) {
    // A fixed seed keeps n reproducible. rng() % 2001 - 1000 puts n in [-1000, 1000].
    std::mt19937 rng(77);
    const char* ops[] = {"Add", "Subtract", "Multiply", "Divide"};
    const char* texts[] = {"3/4", "-5/6", "7", "-12", "22/7", "1/3", "123456789012345678901/2"};
    for (const char* at : texts) {
        for (const char* bt : texts) {
            const Fraction a(at), b(bt);
            const std::int32_t n = static_cast<std::int32_t>(rng() % 2001) - 1000;
            // For example, n = -5 gives d = -5.75 and n = 0 gives d = 0.75. Both truncate back to
            // n, so the Double forms can be checked against the same Fraction(n).
            const double d = n + 0.75 * (n < 0 ? -1 : 1);  // truncates to n
            const Fraction bn(n);
            for (int op = 0; op < 4; ++op) {
                auto want = [&](const Fraction& x, const Fraction& y) {
                    return op == 0 ? x + y : op == 1 ? x - y : op == 2 ? x * y : x / y;
                };
                const std::string name = std::string("Operator_") + ops[op];
                SCOPED_TRACE(name + " " + at + " " + bt + " " + std::to_string(n));
                ObjRef x = frac(at);
                EXPECT_EQ(textOf(call(rt(), BFR, name + "(x As BigFraction) As BigFraction", x,
                                      {Value::object(frac(bt))})),
                          want(a, b).str());
                // The BigInteger forms need an integer-valued operand, so a non-integral b is
                // replaced by 91. bif carries the same value as a Fraction for the expected
                // result.
                const std::string bi = b.isIntegral() ? b.str() : "91";
                const Fraction bif(bi);
                EXPECT_EQ(textOf(call(rt(), BFR, name + "(x As BigInteger) As BigFraction", x,
                                      {Value::object(kvtest::bigInt(bi))})),
                          want(a, bif).str());
                EXPECT_EQ(textOf(call(rt(), BFR, name + "Right(x As BigInteger) As BigFraction", x,
                                      {Value::object(kvtest::bigInt(bi))})),
                          want(bif, a).str());
                // Skipped for n = 0 because the Divide form would raise. For the Double form, d =
                // 0.75 truncates to 0 as well. The Right forms below divide by a, which no text
                // makes zero.
                if (n != 0) {
                    EXPECT_EQ(textOf(call(rt(), BFR, name + "(x As Integer) As BigFraction", x, {Value::integer(n)})),
                              want(a, bn).str());
                    EXPECT_EQ(textOf(call(rt(), BFR, name + "(x As Double) As BigFraction", x, {Value::real(d)})),
                              want(a, bn).str());
                }
                EXPECT_EQ(textOf(call(rt(), BFR, name + "Right(x As Integer) As BigFraction", x, {Value::integer(n)})),
                          want(bn, a).str());
                EXPECT_EQ(textOf(call(rt(), BFR, name + "Right(x As Double) As BigFraction", x, {Value::real(d)})),
                          want(bn, a).str());
                EXPECT_EQ(textOf(x), Fraction(at).str()) << "receiver unchanged";
            }
        }
    }
}

// Each constructor's stored pair is checked as printed. 2/4 stays unreduced. 1 and -2 move the
// sign up to give -1/2. The doubles -6.9 and -9.99 truncate to -6 and -9, whose signs cancel to
// 6/9. -1e19 converts exactly.
TEST(FractionHost, ConstructorsStorePairsUnreduced) {
    struct Case { ObjRef obj; const char* text; };
    const Case cases[] = {
        {construct("Constructor(x As Integer, y As Integer)", {Value::integer(2), Value::integer(4)}), "2/4"},
        {construct("Constructor(x As Integer, y As Integer)", {Value::integer(1), Value::integer(-2)}), "-1/2"},
        {construct("Constructor(x As Double, y As Double)", {Value::real(-6.9), Value::real(-9.99)}), "6/9"},
        {construct("Constructor(x As BigInteger, y As BigInteger)",
                   {Value::object(kvtest::bigInt("10")), Value::object(kvtest::bigInt("-100000000000000000000"))}),
         "-10/100000000000000000000"},
        {construct("Constructor(x As Double)", {Value::real(-1e19)}), "-10000000000000000000"},
        {construct("Constructor(x As Double)", {Value::real(-2.9)}), "-2"},
        {construct("Constructor(x As Integer)", {Value::integer(-7)}), "-7"},
        {construct("Constructor(x As BigInteger)", {Value::object(kvtest::bigInt("12"))}), "12"},
        {construct("Constructor()", {}), "0"},
        {construct("Constructor(inputString As String)", {kvtest::str(rt(), "")}), "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(textOf(c.obj), c.text);
    // half holds 2/4, so Num and Den report the stored parts 2 and 4. Adding 0 produces the
    // reduced 1/2.
    ObjRef half = cases[0].obj;
    EXPECT_EQ(textOf(call(rt(), BFR, "Num() As BigInteger", half)), "2");
    EXPECT_EQ(textOf(call(rt(), BFR, "Den() As BigInteger", half)), "4");
    // Comparison goes by value: the stored -1/2 is below 0.
    EXPECT_EQ(textOf(call(rt(), BFR, "Operator_Add(x As Integer) As BigFraction", half, {Value::integer(0)})), "1/2");
    EXPECT_EQ(call(rt(), BFR, "Operator_Compare(x As Integer) As Integer", cases[1].obj, {Value::integer(0)}).value.i,
              -1);
    // The empty text stores 0/1, whose denominator is 1.
    EXPECT_EQ(textOf(call(rt(), "", "kvDen(x As BigFraction) As BigInteger", {}, {Value::object(cases[9].obj)})),
              "1");
    // A copy is a new object.
    auto copy = call(rt(), BFR, "Operator_Convert() As BigFraction", half);
    // The convert operator returns a distinct object that keeps the unreduced 2/4.
    EXPECT_FALSE(copy.value.obj == half);
    EXPECT_EQ(textOf(copy), "2/4");
}

// A divisor of 0/5, 0, 0.5 (which truncates to 0) or BigInteger 0 raises kvDivideByZeroException
// and returns the receiver itself. Power with 0.0 raises nothing, since an empty name means no
// exception.
TEST(FractionHost, ExceptionsLeaveTheRightState) {
    struct Case { std::string decl; Value arg; const char* exception; };
    const Case cases[] = {
        {"Operator_Divide(x As BigFraction) As BigFraction", Value::object(frac("0/5")), "kvDivideByZeroException"},
        {"Operator_Divide(x As Integer) As BigFraction", Value::integer(0), "kvDivideByZeroException"},
        {"Operator_Divide(x As Double) As BigFraction", Value::real(0.5), "kvDivideByZeroException"},
        {"Operator_Divide(x As BigInteger) As BigFraction", Value::object(kvtest::bigInt("0")),
         "kvDivideByZeroException"},
        {"Operator_Power(x As Double) As BigFraction", Value::real(0), ""},
    };
    ObjRef x = frac("2/3");
    for (const Case& c : cases) {
        auto r = call(rt(), BFR, c.decl, x, {c.arg});
        EXPECT_EQ(exceptionName(r), c.exception) << c.decl;
        // Only the cases that name an exception check that the receiver comes back.
        if (*c.exception) {
            EXPECT_TRUE(r.value.obj == x) << "returns the receiver";
        }
    }
    // The Right forms divide 3 by the receiver, so a zero receiver raises even though the argument
    // is nonzero.
    ObjRef zero = frac("0");
    for (const char* decl : {"Operator_DivideRight(x As Integer) As BigFraction",
                             "Operator_DivideRight(x As Double) As BigFraction"}) {
        // Picks a Double or an Integer 3 depending on whether the declaration names Double.
        std::vector<Value> arg = {std::string(decl).find("Double") != std::string::npos ? Value::real(3) : Value::integer(3)};
        EXPECT_EQ(exceptionName(call(rt(), BFR, decl, zero, arg)), "kvDivideByZeroException") << decl;
    }
    // Pair constructors with a zero denominator leave the receiver untouched.
    ObjRef p = frac("5/7");
    // -0.9 truncates to 0, so the denominator is zero even though the double itself is not.
    auto r = call(rt(), BFR, "Constructor(x As Double, y As Double)", p, {Value::real(3), Value::real(-0.9)});
    EXPECT_EQ(exceptionName(r), "kvDivideByZeroException");
    EXPECT_EQ(textOf(p), "5/7");
    // Unreadable text raises and leaves 0/1.
    r = call(rt(), BFR, "Constructor(inputString As String)", p, {kvtest::str(rt(), "1/0")});
    EXPECT_EQ(exceptionName(r), "kvBadInputException");
    EXPECT_EQ(textOf(p), "0");
}

TEST(FractionHost, PowersAndComparisons) {
    const char* pow = "Operator_Power(x As Double) As BigFraction";
    ObjRef x = frac("-2/3");
    // An exponent of exactly 1.0 returns the receiver object itself, not a copy.
    EXPECT_TRUE(call(rt(), BFR, pow, x, {Value::real(1.0)}).value.obj == x);
    struct Case { const char* base; double y; const char* want; const char* exception; };
    const Case cases[] = {
        {"-2/3", 2.7, "4/9", ""},       {"-2/3", 0, "1", ""},  {"-2/3", -3, "-27/8", ""},
        {"0", 0, "", "kvBadEntryNumberException"},             {"0", -2, "", "kvDivideByZeroException"},
        {"0", 5, "0", ""},              {"-1", 2147483648.0 * 4, "", "kvBadEntryNumberException"},
        {"3", 1e12, "", "kvBadEntryNumberException"},
    };
    // 2.7 truncates to 2, giving (-2/3)^2 = 4/9. 0^0 is refused, and 0^-2 divides by zero. The
    // exponent 2147483648 × 4 = 8589934592 lies outside the Integer range and is refused even for
    // base -1. 3^1e12 is refused as well.
    for (const Case& c : cases) {
        ObjRef b = frac(c.base);
        auto r = call(rt(), BFR, pow, b, {Value::real(c.y)});
        EXPECT_EQ(exceptionName(r), c.exception) << c.base << "^" << c.y;
        if (*c.exception) {
            EXPECT_TRUE(r.value.obj == b);
        } else {
            EXPECT_EQ(textOf(r), c.want) << c.base << "^" << c.y;
        }
        // The global form kvPowBFR must raise the same exception as the operator for every case.
        auto g = call(rt(), "", "kvPowBFR(x As BigFraction, y As Double) As BigFraction", {},
                      {Value::object(b), Value::real(c.y)});
        EXPECT_EQ(exceptionName(g), c.exception);
    }
    const char* cmpD = "Operator_Compare(x As Double) As Integer";
    // The double is truncated before comparing: 0.5 becomes 0, so 1/3 > 0. Likewise 3.9 becomes 3,
    // so 7/2 > 3, and -3.9 becomes -3, so -7/2 < -3.
    EXPECT_EQ(call(rt(), BFR, cmpD, frac("1/3"), {Value::real(0.5)}).value.i, 1);
    EXPECT_EQ(call(rt(), BFR, cmpD, frac("7/2"), {Value::real(3.9)}).value.i, 1);
    EXPECT_EQ(call(rt(), BFR, cmpD, frac("-7/2"), {Value::real(-3.9)}).value.i, -1);
    // 2/4 and 1/2 compare equal by value, whatever their stored form.
    EXPECT_EQ(call(rt(), BFR, "Operator_Compare(x As BigFraction) As Integer", frac("2/4"), {Value::object(frac("1/2"))})
                  .value.i,
              0);
    // Sqr of -3/4 gives 9/16; Abs and Negate both give 3/4.
    EXPECT_EQ(textOf(call(rt(), BFR, "Sqr() As BigFraction", frac("-3/4"))), "9/16");
    EXPECT_EQ(textOf(call(rt(), BFR, "Abs() As BigFraction", frac("-3/4"))), "3/4");
    EXPECT_EQ(textOf(call(rt(), BFR, "Operator_Negate() As BigFraction", frac("-3/4"))), "3/4");
}

TEST(FractionHost, NilOutcomes) {
    ObjRef x = frac("1/2");
    // A nil argument to Add returns the receiver unchanged, while a nil receiver yields nil.
    EXPECT_TRUE(call(rt(), BFR, "Operator_Add(x As BigFraction) As BigFraction", x, {Value::nil()}).value.obj == x);
    EXPECT_FALSE(call(rt(), BFR, "Operator_Add(x As BigFraction) As BigFraction", {}, {Value::object(x)}).value.obj);
    // Comparing with nil reports 0, not an exception.
    EXPECT_EQ(call(rt(), BFR, "Operator_Compare(x As BigFraction) As Integer", x, {Value::nil()}).value.i, 0);
    // Str on a nil receiver gives an empty string with encoding 0.
    auto s = call(rt(), BFR, "Str() As String", {});
    EXPECT_TRUE(s.value.str.bytes().empty());
    EXPECT_EQ(s.value.str.encoding(), 0u);
    // Num and Den on nil raise kvNilObjectException, and so do the global forms below.
    EXPECT_EQ(exceptionName(call(rt(), BFR, "Num() As BigInteger", {})), "kvNilObjectException");
    EXPECT_EQ(exceptionName(call(rt(), BFR, "Den() As BigInteger", {})), "kvNilObjectException");
    for (const char* g : {"kvAbsBFR(x As BigFraction) As BigFraction", "kvSqrBFR(x As BigFraction) As BigFraction",
                          "kvNum(x As BigFraction) As BigInteger"}) {
        EXPECT_EQ(exceptionName(call(rt(), "", g, {}, {Value::nil()})), "kvNilObjectException") << g;
    }
    // The global converters follow the constructors: -2.9 truncates to -2.
    EXPECT_EQ(textOf(call(rt(), "", "kvEquateBFR_D(x As Double) As BigFraction", {}, {Value::real(-2.9)})), "-2");
    EXPECT_EQ(textOf(call(rt(), "", "kvEquateBFR_Int(x As Integer) As BigFraction", {}, {Value::integer(9)})), "9");
}

} // namespace
