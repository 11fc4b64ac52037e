// BigInteger construction, text, copies, sign, addition and comparison called
// through the host, with their nil outcomes; GMP says what the values are.
#include <gmp.h>

#include <cstring>
#include <random>

#include "PluginTestUtil.h"

namespace {

using host::ObjRef;
using host::Value;
using kvtest::call;
using kvtest::exceptionName;

constexpr const char* BI = "BigInteger";
// Encoding tag the host reports on strings the plugin returns with text; a nil receiver's empty
// string carries 0 instead.
constexpr std::uint32_t kUtf8 = 0x08000100;

host::Runtime& rt() { return kvtest::shared(); }

// An object the host allocates without running any constructor; OtherConstructors shows it reads
// as 0.
ObjRef fresh() { return rt().newObject(rt().findClass(BI)); }

// A BigInteger read from text; the test fails when the text is refused.
ObjRef big(const std::string& text) {
    ObjRef o = fresh();
    auto r = call(rt(), BI, "Constructor(inputString As String)", o, {kvtest::str(rt(), text)});
    EXPECT_FALSE(r.exception) << text;
    return o;
}

// A nil receiver is passed straight to Str here, which returns an empty string, not a marker.
std::string textOf(const ObjRef& o) {
    auto r = call(rt(), BI, "Str() As String", o);
    return std::string(r.value.str.bytes());
}

// The first digit is 1 to 9, so the text has exactly `digits` digits with no leading zero; about
// half the values get a minus sign, e.g. 3 digits may give -507.
std::string randomDecimal(std::mt19937_64& rng, int digits) {
    std::string s = rng() % 2 ? "-" : "";
    s += char('1' + rng() % 9);
    for (int i = 1; i < digits; ++i) s += char('0' + rng() % 10);
    return s;
}

// A GMP integer as the reference value. str sizes its buffer as mpz_sizeinbase plus 2 for sign and
// terminator; sizeinbase may count one digit too many, so the string is cut at the first NUL.
struct Z {
    mpz_t v;
    explicit Z(const std::string& s) { mpz_init_set_str(v, s.c_str(), 10); }
    ~Z() { mpz_clear(v); }
    std::string str() const {
        std::string s(mpz_sizeinbase(v, 10) + 2, '\0');
        mpz_get_str(s.data(), 10, v);
        s.resize(std::strlen(s.c_str()));
        return s;
    }
};

TEST(BigIntegerCore, StringConstructorReadsDecimalText) {
    // The table pins these rules: empty text and a lone sign read as 0, inner spaces are skipped
    // but a leading tab is refused, a fraction is cut toward zero, and text that is not digits
    // before the dot reads as 0. A refused text must raise kvBadInputException and leave 0.
    struct Case { const char* text; const char* value; };  // value null: refused
    const Case cases[] = {
        {"", "0"}, {"0", "0"}, {"-0", "0"}, {"+", "0"}, {"-", "0"}, {" 1 2 3 ", "123"}, {"\t5", nullptr},
        {"12x", nullptr}, {"--5", nullptr}, {"+-5", nullptr}, {"12.99", "12"}, {"-12.99", "-12"}, {".5", "0"},
        {"abc.5", "0"}, {"+0042", "42"}, {"4294967296", "4294967296"}, {"-4294967296", "-4294967296"},
        {"1000000000", "1000000000"}, {"1000000000000000001", "1000000000000000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from a large nonzero value shows that a refused read stores 0 rather than
        // keeping the old value.
        ObjRef o = big("987654321987654321");  // what a failed read must clear
        auto r = call(rt(), BI, "Constructor(inputString As String)", o, {kvtest::str(rt(), c.text)});
        EXPECT_EQ(exceptionName(r), c.value ? "" : "kvBadInputException");
        EXPECT_EQ(textOf(o), c.value ? c.value : "0");

        // The global kvEquateBI_S must agree with the constructor on both the value and the
        // exception, and still return its new object when it raises.
        auto e = call(rt(), "", "kvEquateBI_S(inputString As String) As BigInteger", {}, {kvtest::str(rt(), c.text)});
        EXPECT_EQ(exceptionName(e), c.value ? "" : "kvBadInputException");
        ASSERT_TRUE(e.value.obj) << "the new object comes back even for unreadable text";
        EXPECT_EQ(textOf(e.value.obj), c.value ? c.value : "0");
    }
}

// Integer text with an exponent is read by the floating layer, whose reader
// the plugin's start-up installs.
TEST(BigIntegerCore, ExponentTextReadByTheFloatingReader) {
    ObjRef o = fresh();
    auto r = call(rt(), BI, "Constructor(inputString As String)", o, {kvtest::str(rt(), "12e3")});
    EXPECT_FALSE(r.exception) << exceptionName(r);
    EXPECT_EQ(textOf(o), "12000");
}

TEST(BigIntegerCore, TextRoundTripsAgainstGmp) {
    std::mt19937_64 rng(2101);
    // Neighbouring digit counts such as 9 and 10, or 18 to 20, are round-tripped, as is text
    // thousands of digits long.
    for (int digits : {1, 9, 10, 18, 19, 20, 38, 100, 301, 1000, 5000}) {
        for (int k = 0; k < 4; ++k) {
            std::string s = randomDecimal(rng, digits);
            ObjRef o = big(s);
            EXPECT_EQ(textOf(o), Z(s).str());
            auto g = call(rt(), "", "Str(x As BigInteger) As String", {}, {Value::object(o)});
            EXPECT_EQ(g.value.str.bytes(), Z(s).str());
            EXPECT_EQ(g.value.str.encoding(), kUtf8);
        }
    }
}

TEST(BigIntegerCore, OtherConstructors) {
    ObjRef o = big("-123456789123456789123456789");
    // One object is reused, so each constructor must overwrite the previous value, starting from a
    // large negative one.
    call(rt(), BI, "Constructor()", o);
    EXPECT_EQ(textOf(o), "0");
    // The int32 extremes are included; the minimum is written as -2147483647 - 1 because
    // 2147483648 does not fit in int.
    for (std::int32_t x : {0, 5, -1, 2147483647, -2147483647 - 1}) {
        call(rt(), BI, "Constructor(x As Integer)", o, {Value::integer(x)});
        EXPECT_EQ(textOf(o), std::to_string(x));
    }
    EXPECT_EQ(textOf(fresh()), "0") << "an object made without a constructor holds 0";
    // A nil receiver: nothing happens, nothing is raised.
    for (const char* decl : {"Constructor()", "Constructor(x As Integer)", "Constructor(inputString As String)"}) {
        // Arguments are chosen from the declaration text, so each overload gets the argument type
        // it declares.
        std::vector<Value> args;
        if (std::string(decl).find("Integer") != std::string::npos) args.push_back(Value::integer(3));
        if (std::string(decl).find("String") != std::string::npos) args.push_back(kvtest::str(rt(), "x"));
        auto r = call(rt(), BI, decl, {}, args);
        EXPECT_FALSE(r.exception) << decl;
    }
}

TEST(BigIntegerCore, StrOfNilIsEmptyAndUntagged) {
    for (auto r : {call(rt(), BI, "Str() As String", {}),
                   call(rt(), "", "Str(x As BigInteger) As String", {}, {Value::nil()})}) {
        ASSERT_TRUE(r.value.str);
        EXPECT_EQ(r.value.str.bytes(), "");
        EXPECT_EQ(r.value.str.encoding(), 0u);
        EXPECT_FALSE(r.exception);
    }
    EXPECT_EQ(call(rt(), BI, "Str() As String", big("7")).value.str.encoding(), kUtf8);
}

TEST(BigIntegerCore, CopySignAndAbsoluteValue) {
    struct Op { const char* cls; const char* decl; bool global; };
    const Op ops[] = {
        {BI, "Operator_Convert() As BigInteger", false}, {BI, "Operator_Negate() As BigInteger", false},
        {BI, "kvAbs() As BigInteger", false}, {"", "kvAbsBI(x As BigInteger) As BigInteger", true},
        {"", "kvEquateBI_BI(x As BigInteger) As BigInteger", true},
    };
    for (const char* s : {"0", "17", "-17", "-340282366920938463463374607431768211456"}) {
        ObjRef x = big(s);
        Z z(s);
        // neg strips a leading minus, keeps 0 as 0, or adds a minus: -17 gives 17 and 17 gives
        // -17. abs strips any minus.
        std::string neg = s[0] == '-' ? s + 1 : std::string(s) == "0" ? "0" : "-" + std::string(s);
        std::string abs = s[0] == '-' ? s + 1 : s;
        // Indexed like ops: Convert and kvEquateBI_BI copy, Negate negates, and both
        // absolute-value forms give abs.
        const std::string expected[] = {s, neg, abs, abs, s};
        for (std::size_t i = 0; i < std::size(ops); ++i) {
            SCOPED_TRACE(ops[i].decl);
            auto r = ops[i].global ? call(rt(), "", ops[i].decl, {}, {Value::object(x)}) : call(rt(), BI, ops[i].decl, x);
            ASSERT_TRUE(r.value.obj);
            EXPECT_NE(r.value.obj, x) << "a new object";
            EXPECT_EQ(textOf(r.value.obj), expected[i]);
            EXPECT_EQ(textOf(x), z.str()) << "operand unchanged";
        }
    }
    // Nil: nil for all; the copy of a nil argument also raises.
    for (const Op& op : ops) {
        auto r = op.global ? call(rt(), "", op.decl, {}, {Value::nil()}) : call(rt(), BI, op.decl, {});
        EXPECT_FALSE(r.value.obj) << op.decl;
        // rfind at position 0 is a starts-with test: only kvEquateBI_BI raises on nil.
        bool raises = std::string(op.decl).rfind("kvEquateBI_BI", 0) == 0;
        EXPECT_EQ(exceptionName(r), raises ? "kvNilObjectException" : "") << op.decl;
    }
}

TEST(BigIntegerCore, AddSubtractCompareAgainstGmp) {
    std::mt19937_64 rng(2102);
    const int sizes[] = {1, 5, 9, 10, 19, 20, 40, 100, 500};
    for (int da : sizes) {
        for (int db : sizes) {
            // About one b in eight is 0, and, drawn separately, about one in eight becomes the
            // negation of a, so the sum is exactly 0.
            std::string sa = randomDecimal(rng, da), sb = rng() % 8 ? randomDecimal(rng, db) : "0";
            if (rng() % 8 == 0) sb = sa[0] == '-' ? sa.substr(1) : "-" + sa;  // cancels in a sum
            SCOPED_TRACE(sa + " " + sb);
            ObjRef a = big(sa), b = big(sb);
            Z za(sa), zb(sb), sum("0"), diff("0");
            mpz_add(sum.v, za.v, zb.v);
            mpz_sub(diff.v, za.v, zb.v);
            auto add = call(rt(), BI, "Operator_Add(x As BigInteger) As BigInteger", a, {Value::object(b)});
            auto sub = call(rt(), BI, "Operator_Subtract(x As BigInteger) As BigInteger", a, {Value::object(b)});
            auto cmp = call(rt(), BI, "Operator_Compare(x As BigInteger) As Integer", a, {Value::object(b)});
            EXPECT_EQ(textOf(add.value.obj), sum.str());
            EXPECT_EQ(textOf(sub.value.obj), diff.str());
            int want = mpz_cmp(za.v, zb.v);
            // Operator_Compare must return exactly -1, 0 or 1, while mpz_cmp only promises a sign,
            // so GMP's result is reduced to its sign first.
            EXPECT_EQ(cmp.value.i, (want > 0) - (want < 0));
        }
    }
    // An object added to itself.
    ObjRef a = big("-4294967295");
    // Receiver and argument are the same object, so the addition must read it while building a
    // fresh result: -4294967295 doubled is -8589934590.
    auto twice = call(rt(), BI, "Operator_Add(x As BigInteger) As BigInteger", a, {Value::object(a)});
    EXPECT_EQ(textOf(twice.value.obj), "-8589934590");
}

TEST(BigIntegerCore, NilOperandsOfBinaryOperators) {
    ObjRef a = big("5");
    for (const char* decl : {"Operator_Add(x As BigInteger) As BigInteger",
                             "Operator_Subtract(x As BigInteger) As BigInteger"}) {
        SCOPED_TRACE(decl);
        auto r = call(rt(), BI, decl, a, {Value::nil()});
        EXPECT_EQ(r.value.obj, a) << "nil argument: the receiver itself";
        EXPECT_FALSE(r.exception);
        r = call(rt(), BI, decl, {}, {Value::object(a)});
        EXPECT_FALSE(r.value.obj) << "nil receiver: nil";
        EXPECT_FALSE(r.exception);
    }
    const char* cmp = "Operator_Compare(x As BigInteger) As Integer";
    // Comparing with nil on either side gives 0; afterwards a must still read 5, so no nil case
    // changed it.
    EXPECT_EQ(call(rt(), BI, cmp, a, {Value::nil()}).value.i, 0);
    EXPECT_EQ(call(rt(), BI, cmp, {}, {Value::object(a)}).value.i, 0);
    EXPECT_EQ(textOf(a), "5");
}

} // namespace
