// Bit operations, number theory and the random functions of BigInteger called
// through the host: values, exceptions and nil outcomes.
#include <string>

#include "PluginTestUtil.h"
#include "integer/GmpOracle.h"

namespace {

using host::ObjRef;
using host::Value;
using kvtest::exceptionName;

// Class name passed to every member call; module-level functions use an empty class name instead,
// as in global.
constexpr const char* BI = "BigInteger";

// Every test in this file shares one runtime, so state such as the random seed carries over
// between calls and between tests.
host::Runtime& rt() { return kvtest::shared(); }

// Builds a BigInteger by running its string constructor on a fresh object. A rejected string is
// reported as a test failure, but the object is still returned, so later checks see whatever it
// holds.
ObjRef big(const std::string& text) {
    ObjRef o = rt().newObject(rt().findClass(BI));
    auto r = kvtest::call(rt(), BI, "Constructor(inputString As String)", o, {kvtest::str(rt(), text)});
    EXPECT_FALSE(r.exception) << text;
    return o;
}

// Nil maps to "<nil>" so that nil results can be compared as text alongside numbers. For example,
// outcome gives "kvNilObjectException: <nil>" for a call that raises and returns nil.
std::string textOf(const ObjRef& o) {
    if (!o) return "<nil>";
    auto r = kvtest::call(rt(), BI, "Str() As String", o);
    return std::string(r.value.str.bytes());
}

Value obj(const ObjRef& o) { return Value::object(o); }
// Builds a new BigInteger from decimal text, so cases can pass literals straight into argument
// lists.
Value obj(const std::string& text) { return Value::object(big(text)); }
Value nil() { return Value::nil(); }
Value num(std::int64_t v) { return Value::integer(v); }

// Calls a module-level function with an empty class name and a null receiver.
host::CallResult global(std::string_view decl, std::vector<Value> args) {
    return kvtest::call(rt(), "", decl, {}, std::move(args));
}
// Calls a BigInteger member with self as receiver; passing {} as self tests the nil-receiver path.
host::CallResult method(std::string_view decl, const ObjRef& self, std::vector<Value> args = {}) {
    return kvtest::call(rt(), BI, decl, self, std::move(args));
}

// The text of a returned object, prefixed by the exception raised if any.
std::string outcome(const host::CallResult& r) {
    const std::string e = exceptionName(r);
    // With no exception the text stands alone, e.g. "8"; otherwise it reads like
    // "kvBadInputException: 0".
    return (e.empty() ? "" : e + ": ") + textOf(r.value.obj);
}

// Returns 2^e + add in decimal, computed with GMP; a negative add is subtracted as its magnitude.
// For example, pow2(64, -5) is 18446744073709551611 and pow2(521, -1) is 2^521 - 1.
std::string pow2(unsigned long e, long add = 0) {
    kvtest::Mpz z;
    mpz_ui_pow_ui(z, 2, e);
    if (add >= 0) mpz_add_ui(z, z, add);
    else mpz_sub_ui(z, z, -add);
    return z.str();
}

TEST(BigIntegerBits, Operators) {
    // Each row gives declaration, receiver, argument and expected text. The rows show a negative
    // operand acting as its 32-bit two's complement: -1 And -1 gives 2^32 - 1 = 4294967295, and 0
    // Or -5 gives 2^32 - 5.
    struct Case { const char* decl; const char* a; const char* b; const char* want; } cases[] = {
        {"Operator_And(x As BigInteger) As BigInteger", "-1", "-1", "4294967295"},
        {"Operator_And(x As BigInteger) As BigInteger", "12", "10", "8"},
        {"Operator_Or(x As BigInteger) As BigInteger", "12", "3", "15"},
        {"Operator_Xor(x As BigInteger) As BigInteger", "12", "12", "0"},
        {"Operator_Or(x As BigInteger) As BigInteger", "0", "-5", "4294967291"},
    };
    // A fresh receiver is built for each row, so one case cannot see a receiver left over from
    // another.
    for (const auto& c : cases) {
        auto r = method(c.decl, big(c.a), {obj(c.b)});
        EXPECT_EQ(outcome(r), c.want) << c.decl << " " << c.a << " " << c.b;
    }
    // These are the Integer-argument forms, including the Right variants. With 1099511627783 =
    // 2^40 + 7, And -1 keeps it whole, AndRight 255 keeps the low byte 7, and Xor 7 leaves 2^40.
    // The most negative Integer XorRight 0 gives 2^31 = 2147483648.
    struct IntCase { const char* decl; const char* a; std::int32_t v; const char* want; } intCases[] = {
        {"Operator_And(x As Integer) As BigInteger", "1099511627783", -1, "1099511627783"},
        {"Operator_AndRight(x As Integer) As BigInteger", "1099511627783", 255, "7"},
        {"Operator_Or(x As Integer) As BigInteger", "-5", 0, "4294967291"},
        {"Operator_OrRight(x As Integer) As BigInteger", "0", 9, "9"},
        {"Operator_Xor(x As Integer) As BigInteger", "1099511627783", 7, "1099511627776"},
        {"Operator_XorRight(x As Integer) As BigInteger", "0", -2147483647 - 1, "2147483648"},
    };
    for (const auto& c : intCases) {
        auto r = method(c.decl, big(c.a), {num(c.v)});
        EXPECT_EQ(outcome(r), c.want) << c.decl << " " << c.a << " " << c.v;
    }
    // For each of the three BigInteger-argument operators, both a nil argument and a nil receiver
    // must raise kvNilObjectException and return nil.
    for (const char* decl : {"Operator_And(x As BigInteger) As BigInteger", "Operator_Or(x As BigInteger) As BigInteger",
                             "Operator_Xor(x As BigInteger) As BigInteger"}) {
        EXPECT_EQ(outcome(method(decl, big("5"), {nil()})), "kvNilObjectException: <nil>") << decl;
        EXPECT_EQ(outcome(method(decl, {}, {obj("5")})), "kvNilObjectException: <nil>") << decl;
    }
    // A nil receiver with an Integer argument raises as well.
    EXPECT_EQ(outcome(method("Operator_AndRight(x As Integer) As BigInteger", {}, {num(3)})),
              "kvNilObjectException: <nil>");
}

TEST(BigIntegerBits, TwosComplementAndBitFunctions) {
    const ObjRef five = big("5");
    // One block is 32 bits here: 5 with the default block count becomes 2^32 - 5, and -5 passed to
    // the module-level form gives the same value.
    EXPECT_EQ(outcome(method("kvTwosComplement() As BigInteger", five)), "4294967291");
    EXPECT_EQ(outcome(global("kvTwosComplement(x As BigInteger) As BigInteger", {obj("-5")})), "4294967291");
    // Two blocks widen the result to 64 bits, giving 2^64 - 5; zero stays zero at four blocks.
    EXPECT_EQ(outcome(method("kvTwosComplement(numBlocks As Integer) As BigInteger", five, {num(2)})), pow2(64, -5));
    EXPECT_EQ(outcome(global("kvTwosComplement(x As BigInteger, numBlocks As Integer) As BigInteger",
                             {obj("0"), num(4)})), "0");
    // five was the receiver of two calls above, and its text must still be 5.
    EXPECT_EQ(textOf(five), "5") << "operands are not modified";
    EXPECT_EQ(outcome(global("kvTwosComplement(x As BigInteger) As BigInteger", {nil()})),
              "kvNilObjectException: <nil>");
    EXPECT_EQ(outcome(method("kvTwosComplement(numBlocks As Integer) As BigInteger", {}, {num(2)})),
              "kvNilObjectException: <nil>");

    // Renders an Integer result, prefixed by the exception name when one was raised, so "0" alone
    // means the call returned 0 without raising.
    auto integer = [](const host::CallResult& r) {
        return (r.exception ? exceptionName(r) + ": " : std::string()) + std::to_string(r.value.i);
    };
    // Counts the bits of the magnitude: 256 needs 9 bits, 2^32 needs 33, and zero still counts as
    // 1.
    EXPECT_EQ(integer(method("kvNumBits() As Integer", big("-256"))), "9");
    EXPECT_EQ(integer(global("kvNumBits(x As BigInteger) As Integer", {obj("4294967296")})), "33");
    EXPECT_EQ(integer(global("kvNumBits(x As BigInteger) As Integer", {obj("0")})), "1");
    // A nil argument or nil receiver yields 0 with no exception.
    EXPECT_EQ(integer(global("kvNumBits(x As BigInteger) As Integer", {nil()})), "0");
    EXPECT_EQ(integer(method("kvNumBits() As Integer", {})), "0");

    const char* getBit = "kvGetBit(x As BigInteger, bitIndex As Integer) As Integer";
    // Bit 0 of -5 is 1, and bit 3 of 5 (binary 101) is 0. A negative index reads as 0 without
    // raising.
    EXPECT_EQ(integer(global(getBit, {obj("-5"), num(0)})), "1");
    EXPECT_EQ(integer(global(getBit, {obj("5"), num(3)})), "0");
    EXPECT_EQ(integer(global(getBit, {obj("5"), num(-1)})), "0");
    EXPECT_EQ(integer(global(getBit, {nil(), num(0)})), "kvNilObjectException: 0");

    const char* countOnes = "kvCountOnes(x As BigInteger) As Integer";
    // -7 gives 3, the ones in binary 111, not the count of its 32-bit two's complement form.
    EXPECT_EQ(integer(global(countOnes, {obj("-7")})), "3");
    EXPECT_EQ(integer(global(countOnes, {nil()})), "kvNilObjectException: 0");

    const char* compare = "kvCompareBits(x As BigInteger, y As BigInteger, lowBitIndex As Integer, "
                          "highBitIndex As Integer) As Integer";
    // Comparing bits 0 to 2 of 5 and 4 is expected to give 2, while a negative low index gives 0.
    // A nil operand raises and gives 0.
    EXPECT_EQ(integer(global(compare, {obj("5"), obj("4"), num(0), num(2)})), "2");
    EXPECT_EQ(integer(global(compare, {obj("5"), obj("4"), num(-1), num(2)})), "0");
    EXPECT_EQ(integer(global(compare, {obj("5"), nil(), num(0), num(2)})), "kvNilObjectException: 0");

    // Each row runs once with its value and once with nil. Setting bit 64 of 1 gives 2^64 + 1, and
    // clearing bit 2 of 13 (1101) gives 9. Clearing an already clear bit, or one past the top,
    // leaves 13, and index -1 leaves -13 unchanged.
    struct Case { const char* fn; const char* x; int i; std::string want; } cases[] = {
        {"kvSetBit", "0", 5, "32"}, {"kvSetBit", "1", 0, "1"}, {"kvSetBit", "1", 64, pow2(64, 1)},
        {"kvFlipBit", "0", 3, "8"}, {"kvFlipBit", "8", 3, "0"}, {"kvClearBit", "13", 2, "9"},
        {"kvClearBit", "13", 1, "13"}, {"kvClearBit", "13", 10, "13"}, {"kvSetBit", "-13", -1, "-13"},
    };
    for (const auto& c : cases) {
        const std::string decl = std::string(c.fn) + "(x As BigInteger, bitIndex As Integer) As BigInteger";
        EXPECT_EQ(outcome(global(decl, {obj(c.x), num(c.i)})), c.want) << decl << " " << c.x << " " << c.i;
        EXPECT_EQ(outcome(global(decl, {nil(), num(c.i)})), "kvNilObjectException: <nil>") << decl;
    }
}

TEST(BigIntegerNumberTheory, GcdInverseAndPower) {
    const char* gcd = "kvGCD(x As BigInteger, y As BigInteger) As BigInteger";
    // The gcd is not negative in these cases: -12 and 18 give 6, 0 and -5 give 5, and two zeros
    // give 0.
    EXPECT_EQ(outcome(global(gcd, {obj("-12"), obj("18")})), "6");
    EXPECT_EQ(outcome(global(gcd, {obj("0"), obj("0")})), "0");
    EXPECT_EQ(outcome(global(gcd, {obj("0"), obj("-5")})), "5");
    const ObjRef x = big("12");
    // With a nil second argument the call raises and hands back the first argument object itself,
    // checked by identity rather than by text.
    auto r = global(gcd, {obj(x), nil()});
    EXPECT_EQ(exceptionName(r), "kvNilObjectException");
    EXPECT_TRUE(r.value.obj == x) << "returns x";

    // The three out-objects come first and the two inputs last; each row expects the gcd and the
    // two coefficients written into the out-objects.
    const char* ext = "kvExtendedGCD(x As BigInteger, y As BigInteger, gcd As BigInteger, a As BigInteger, "
                      "b As BigInteger)";
    // Each row satisfies a·x + b·y = g, e.g. 7·(-1) + 4·2 = 1. With -6 and 4 the gcd comes back as
    // -2, with coefficients 1 and 1.
    struct ExtCase { const char* a; const char* b; const char* g; const char* x; const char* y; } extCases[] = {
        {"7", "4", "1", "-1", "2"}, {"5", "0", "5", "1", "0"}, {"-6", "4", "-2", "1", "1"},
    };
    for (const auto& c : extCases) {
        // Out-objects start at 99, so the checks show they were overwritten rather than left
        // alone.
        ObjRef ox = big("99"), oy = big("99"), og = big("99"), oa = big(c.a), ob = big(c.b);
        auto e = global(ext, {obj(ox), obj(oy), obj(og), obj(oa), obj(ob)});
        EXPECT_FALSE(e.exception);
        EXPECT_EQ(textOf(og) + " " + textOf(ox) + " " + textOf(oy), std::string(c.g) + " " + c.x + " " + c.y);
        EXPECT_EQ(textOf(oa) + " " + textOf(ob), std::string(c.a) + " " + c.b) << "inputs unchanged";
    }
    {  // Out-objects may be the inputs themselves.
        // a and b serve as both inputs and coefficient outputs; the expected gcd 2 with -9 and 47
        // satisfies 240·(-9) + 46·47 = 2.
        ObjRef a = big("240"), b = big("46"), g = big("0");
        global(ext, {obj(a), obj(b), obj(g), obj(a), obj(b)});
        EXPECT_EQ(textOf(g) + " " + textOf(a) + " " + textOf(b), "2 -9 47");
    }
    // A nil gcd out-object raises kvNilObjectException.
    EXPECT_EQ(exceptionName(global(ext, {obj("1"), obj("1"), nil(), obj("3"), obj("4")})), "kvNilObjectException");

    const char* inv = "kvInvMod(x As BigInteger, y As BigInteger) As BigInteger";
    // 3 mod 7 gives -2, since 3·(-2) = -6 ≡ 1 (mod 7); likewise 2·(-3) and 6·(-1) are both -6.
    EXPECT_EQ(outcome(global(inv, {obj("3"), obj("7")})), "-2");
    EXPECT_EQ(outcome(global(inv, {obj("2"), obj("7")})), "-3");
    EXPECT_EQ(outcome(global(inv, {obj("6"), obj("7")})), "-1");
    // 4 has no inverse mod 8 because they share the factor 4, so the result is 0 and nothing is
    // raised.
    EXPECT_EQ(outcome(global(inv, {obj("4"), obj("8")})), "0");
    EXPECT_EQ(outcome(global(inv, {obj("1"), obj("1000")})), "1");
    // A zero or negative modulus raises kvNegativeOrZeroException and returns the x object itself.
    for (const char* n : {"0", "-7"}) {
        auto e = global(inv, {obj(x), obj(n)});
        EXPECT_EQ(exceptionName(e), "kvNegativeOrZeroException") << n;
        EXPECT_TRUE(e.value.obj == x);
    }
    EXPECT_EQ(exceptionName(global(inv, {nil(), obj("7")})), "kvNilObjectException");

    // The exponent used is m·2^k, as the rows show. m = 10 with k = 0, m = 5 with k = 1, and m =
    // 20 with k = -1 all give 2^10 = 1024 ≡ 24 (mod 1000).
    const char* pm = "kvPowerMod(b As BigInteger, m As BigInteger, k As Integer, n As BigInteger) As BigInteger";
    struct PmCase { const char* b; const char* m; int k; const char* n; const char* want; } pmCases[] = {
        {"2", "10", 0, "1000", "24"}, {"2", "5", 1, "1000", "24"}, {"2", "20", -1, "1000", "24"},
        {"3", "-1", 0, "7", "-2"}, {"2", "-1", 0, "4", "0"}, {"0", "3", 0, "7", "0"},
    };
    // A negative exponent uses the inverse: 3^-1 mod 7 is 5, returned as -2. 2 has no inverse mod
    // 4, so that row gives 0.
    for (const auto& c : pmCases) {
        const ObjRef m = big(c.m);
        EXPECT_EQ(outcome(global(pm, {obj(c.b), obj(m), num(c.k), obj(c.n)})), c.want) << c.b << " " << c.m;
        // m is compared against its original text after the call, including the rows where k is
        // not zero.
        EXPECT_EQ(textOf(m), c.m) << "the exponent's record is restored";
    }
    // A negative base, 0 to the power 0, and a zero or negative modulus each raise
    // kvBadInputException and return the base object.
    for (auto args : {std::vector<const char*>{"-2", "3", "7"}, {"0", "0", "7"}, {"2", "3", "0"}, {"2", "3", "-7"}}) {
        const ObjRef b = big(args[0]);
        auto e = global(pm, {obj(b), obj(args[1]), num(0), obj(args[2])});
        EXPECT_EQ(exceptionName(e), "kvBadInputException") << args[0] << " " << args[1] << " " << args[2];
        EXPECT_TRUE(e.value.obj == b);
    }
    // A nil exponent raises and returns the first argument, reusing the 12 built for the gcd
    // checks.
    auto e = global(pm, {obj(x), nil(), num(0), obj("7")});
    EXPECT_EQ(exceptionName(e), "kvNilObjectException");
    EXPECT_TRUE(e.value.obj == x);
}

TEST(BigIntegerNumberTheory, PredicatesRootsFactorialLog) {
    // Fixes the shared generator so the probabilistic trials below give the same outcome on each
    // run.
    global("kvResetSeed(seed As Integer)", {num(31337)});
    const char* prime = "kvIsItPrime(x As BigInteger, numTrials As Integer) As Boolean";
    const std::string m521 = pow2(521, -1);
    // 2^521 - 1 is prime and must pass 10 trials.
    EXPECT_TRUE(global(prime, {obj(m521), num(10)}).value.b);
    EXPECT_FALSE(global(prime, {obj("3215031751"), num(20)}).value.b);
    EXPECT_TRUE(method("kvIsItPrime(numTrials As Integer) As Boolean", big("65537"), {num(5)}).value.b);
    // With zero trials, values below 2 report false while 1000 reports true.
    for (const char* x : {"1", "0", "-7"}) EXPECT_FALSE(global(prime, {obj(x), num(0)}).value.b) << x;
    EXPECT_TRUE(global(prime, {obj("1000"), num(0)}).value.b);
    // Nil gives false without raising.
    auto n = global(prime, {nil(), num(3)});
    EXPECT_FALSE(n.value.b);
    EXPECT_FALSE(n.exception);

    // The root is written into the first argument z: 12 for 144, and 0 when x is not a perfect
    // square. z starts at 77 so each write is visible.
    const char* square = "kvIsItSquare(z As BigInteger, x As BigInteger) As Boolean";
    struct SqCase { const char* x; bool is; const char* z; } sqCases[] = {
        {"144", true, "12"}, {"145", false, "0"}, {"0", true, "0"}, {"-4", true, "0"},
    };
    for (const auto& c : sqCases) {
        const ObjRef z = big("77");
        EXPECT_EQ(global(square, {obj(z), obj(c.x)}).value.b, c.is) << c.x;
        EXPECT_EQ(textOf(z), c.z) << c.x;
    }
    EXPECT_EQ(exceptionName(global(square, {nil(), obj("4")})), "kvNilObjectException");

    const char* even = "kvIsItEven(x As BigInteger) As Boolean";
    EXPECT_TRUE(global(even, {obj("0")}).value.b);
    EXPECT_FALSE(global(even, {obj("-3")}).value.b);
    // Parity of a nil argument raises rather than returning false.
    EXPECT_EQ(exceptionName(global(even, {nil()})), "kvNilObjectException");

    const char* sqrt = "kvSqrtBI(x As BigInteger) As BigInteger";
    // Square roots round down: 24 gives 4, and 10^40 gives 10^20.
    EXPECT_EQ(outcome(global(sqrt, {obj("24")})), "4");
    EXPECT_EQ(outcome(global(sqrt, {obj("10000000000000000000000000000000000000000")})), "100000000000000000000");
    EXPECT_EQ(outcome(method("kvSqrt() As BigInteger", big("16"))), "4");
    const ObjRef neg = big("-4");
    // A negative receiver raises and returns the receiver itself.
    auto s = method("kvSqrt() As BigInteger", neg);
    EXPECT_EQ(exceptionName(s), "kvNegativeNumberException");
    EXPECT_TRUE(s.value.obj == neg);
    // The module-level form returns nil for nil without raising.
    EXPECT_EQ(outcome(global(sqrt, {nil()})), "<nil>");

    const char* root = "kvNthRootBI(x As BigInteger, n As Integer) As BigInteger";
    // Odd roots of negatives keep the sign, roots are truncated (26 gives 2, as 3^3 = 27), and n =
    // 1 returns the value itself.
    EXPECT_EQ(outcome(global(root, {obj("-27"), num(3)})), "-3");
    EXPECT_EQ(outcome(global(root, {obj("26"), num(3)})), "2");
    EXPECT_EQ(outcome(global(root, {obj("123456789"), num(1)})), "123456789");
    // n = 0 raises kvNegativeOrZeroException and an even root of -4 raises
    // kvNegativeNumberException; each returns the x object.
    auto r0 = global(root, {obj(neg), num(0)});
    EXPECT_EQ(exceptionName(r0), "kvNegativeOrZeroException");
    EXPECT_TRUE(r0.value.obj == neg);
    auto r2 = global(root, {obj(neg), num(2)});
    EXPECT_EQ(exceptionName(r2), "kvNegativeNumberException");
    EXPECT_TRUE(r2.value.obj == neg);
    EXPECT_EQ(outcome(global(root, {nil(), num(3)})), "kvNilObjectException: <nil>");

    const char* fact = "kvFactorialBI(x As BigInteger) As BigInteger";
    // 0! is 1, and 20! is checked digit for digit.
    EXPECT_EQ(outcome(global(fact, {obj("0")})), "1");
    EXPECT_EQ(outcome(global(fact, {obj("20")})), "2432902008176640000");
    auto f = global(fact, {obj(neg)});
    EXPECT_EQ(exceptionName(f), "kvNegativeNumberException");
    EXPECT_TRUE(f.value.obj == neg);
    EXPECT_EQ(outcome(global(fact, {nil()})), "kvNilObjectException: <nil>");

    const char* lg2 = "kvLg2BI(x As BigInteger) As Double";
    // Results are whole numbers, the floor of log2: 2^32 gives 32 and 2^32 - 1 gives 31.
    EXPECT_EQ(global(lg2, {obj("1")}).value.d, 0.0);
    EXPECT_EQ(global(lg2, {obj("4294967296")}).value.d, 32.0);
    EXPECT_EQ(global(lg2, {obj("4294967295")}).value.d, 31.0);
    // Zero raises and yields 0.0, whereas nil yields 0.0 without raising.
    auto l = global(lg2, {obj("0")});
    EXPECT_EQ(exceptionName(l), "kvNegativeOrZeroException");
    EXPECT_EQ(l.value.d, 0.0);
    auto ln = global(lg2, {nil()});
    EXPECT_FALSE(ln.exception);
    EXPECT_EQ(ln.value.d, 0.0);
}

TEST(BigIntegerRandom, SeededSequencesAndBounds) {
    // Takes one value from each random function in a fixed order and joins them, so two runs match
    // only if every draw matches.
    auto draws = [] {
        std::string out;
        out += std::to_string(global("kvRandomDouble() As Double", {}).value.d) + " ";
        out += std::to_string(global("kvRandomInteger(n As Integer) As Integer", {num(1000)}).value.i) + " ";
        out += textOf(global("kvRandom(x As BigInteger) As BigInteger", {obj(pow2(100, 7))}).value.obj) + " ";
        out += textOf(method("kvRandom() As BigInteger", big("1000000")).value.obj) + " ";
        out += textOf(global("kvRandom2(n As Integer) As BigInteger", {num(80)}).value.obj);
        return out;
    };
    global("kvResetSeed(seed As Integer)", {num(12345)});
    // The first double after seeding with 12345 is pinned to an exact hex literal, so a change in
    // the generator or its seeding shows up here.
    EXPECT_EQ(global("kvRandomDouble() As Double", {}).value.d, 0x1.2a8af5a9e1ba3p-3);
    global("kvResetSeed(seed As Integer)", {num(777)});
    // Reseeding with the same value must reproduce the whole joined sequence.
    const std::string first = draws();
    global("kvResetSeed(seed As Integer)", {num(777)});
    EXPECT_EQ(draws(), first);
    // Primality trials draw from the same generator.
    global("kvResetSeed(seed As Integer)", {num(777)});
    // Its trials consume draws between reseeding and draws(), so the sequence must differ from
    // first.
    global("kvIsItPrime(x As BigInteger, numTrials As Integer) As Boolean", {obj("1000003"), num(3)});
    EXPECT_NE(draws(), first);

    // A bound of 0 for kvRandomInteger returns 1.
    EXPECT_EQ(global("kvRandomInteger(n As Integer) As Integer", {num(0)}).value.i, 1);
    // A bound of 1 yields 0.
    EXPECT_EQ(outcome(global("kvRandom(x As BigInteger) As BigInteger", {obj("1")})), "0");
    // Zero and negative bounds raise and return an object whose text is 0, whereas a nil bound
    // below returns nil without raising.
    for (const char* bound : {"0", "-5"})
        EXPECT_EQ(outcome(global("kvRandom(x As BigInteger) As BigInteger", {obj(bound)})), "kvBadInputException: 0");
    EXPECT_EQ(outcome(method("kvRandom() As BigInteger", big("-1"))), "kvBadInputException: 0");
    EXPECT_EQ(outcome(global("kvRandom(x As BigInteger) As BigInteger", {nil()})), "<nil>");
    EXPECT_EQ(outcome(method("kvRandom() As BigInteger", {})), "<nil>");
    // kvRandom2(1) gives 1 and kvRandom2(0) raises. With 33 the value must fall in [2^32, 2^33),
    // i.e. 4294967296 to 8589934591, both of ten digits.
    EXPECT_EQ(outcome(global("kvRandom2(n As Integer) As BigInteger", {num(1)})), "1");
    EXPECT_EQ(outcome(global("kvRandom2(n As Integer) As BigInteger", {num(0)})), "kvBadInputException: 0");
    auto wide = global("kvRandom2(n As Integer) As BigInteger", {num(33)});
    const std::string w = textOf(wide.value.obj);
    EXPECT_GE(w, pow2(32)) << w;  // same length: compares as numbers
    EXPECT_LT(w, pow2(33)) << w;
}

} // namespace
