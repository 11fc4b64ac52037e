// Hostile input through the host: sizes no record can hold, exponents no
// power can apply, malformed and truncated text, NaN and infinities, and a
// memory limit. Each either gives the exact value or raises a named
// exception; nothing crashes, ends the process or reports a wrong value.
#include <gmp.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BigIntHostUtil.h"

namespace {

using host::ObjRef;
using host::Value;
using kvtest::call;
using kvtest::rt;

// Drives the plugin through the host with inputs meant to break it: results too large for a
// record, exponents outside the Integer range, NaN and infinities as Double operands, malformed
// text and text holding a NUL byte, and allocations cut short by an address-space limit. Each test
// builds a table of Case rows. Each row pairs a label with a lambda that makes one host call and
// turns the result into text through outcome or constructed. runTable then compares that text with
// the expected value or exception name. The memory-limit check runs in a forked child, so its
// limit never reaches the test process.
host::CallResult global(std::string_view decl, std::vector<Value> args) { return call(rt(), "", decl, {}, args); }
Value obj(const ObjRef& o) { return Value::object(o); }
// Takes a string_view, so a text with an embedded NUL keeps its full length on the way to the
// host.
Value text(std::string_view s) { return kvtest::str(rt(), s); }

ObjRef newOf(const char* cls) { return rt().newObject(rt().findClass(cls)); }

// A value's text, a returned string or Integer, or the raised exception.
std::string outcome(const host::CallResult& r) {
    // An exception takes precedence over any value, so a raised call is always reported by the
    // exception's name.
    if (r.exception) return kvtest::exceptionName(r);
    switch (r.value.kind) {
    case host::TypeKind::String: return std::string(r.value.str.bytes());
    case host::TypeKind::Integer: return std::to_string(r.value.i);
    // Doubles are truncated to a whole number: kvLg2BI's 2147483647.0 prints as "2147483647", and
    // any fraction is dropped.
    case host::TypeKind::Double: return std::to_string(static_cast<long long>(r.value.d));
    case host::TypeKind::Boolean: return r.value.b ? "True" : "False";
    case host::TypeKind::Object: {
        if (!r.value.obj) return "nil";
        // An object is rendered by calling Str() on its own class, so one helper shows BigInteger,
        // BigMatrix and the other types alike; a null object prints as "nil".
        return std::string(call(rt(), r.value.obj.cls()->name, "Str() As String", r.value.obj).value.str.bytes());
    }
    default: return "?";
    }
}

// Constructing from text: the receiver's text after the call, or the exception.
std::string constructed(const char* cls, std::string_view s, int base = 0) {
    ObjRef o = newOf(cls);
    // A base of 0 selects the one-argument constructor; any other base is passed as baseFrom.
    auto r = base ? call(rt(), cls, "Constructor(inputString As String, baseFrom As Integer)", o, {text(s), Value::integer(base)})
                  : call(rt(), cls, "Constructor(inputString As String)", o, {text(s)});
    // On an exception the receiver's text is never read, so the row sees only the exception name.
    if (r.exception) return kvtest::exceptionName(r);
    return std::string(call(rt(), cls, "Str() As String", o).value.str.bytes());
}

// Returns GMP's digits in upper case, so they compare equal with the plugin's base texts for bases
// up to 36.
std::string gmpText(const mpz_t v, int base) {
    char* s = mpz_get_str(nullptr, base, v);
    // The text is copied out before GMP's buffer is released.
    std::string out(s);
    free(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// outcome and constructed return these names when a call raises; rows compare against them.
const std::string kOverflow = "kvOverflowOrNegativeException";
const std::string kBadEntry = "kvBadEntryNumberException";
const std::string kBadInput = "kvBadInputException";

// One table row: a label for failure messages, a deferred call that produces text, and the text
// expected from it.
struct Case {
    const char* what;
    std::function<std::string()> run;
    std::string want;
};

// Uses EXPECT rather than ASSERT, so every row runs and each mismatch is reported with its label.
void runTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.want) << c.what;
}

// A size that no record can hold surfaces as kvOverflowOrNegativeException. A finite exponent
// outside the Integer range surfaces as kvBadEntryNumberException. NaN or an infinity surfaces as
// kvBadInputException.
TEST(HostileInput, SizesAndExponents) {
    const double nan = std::nan(""), inf = INFINITY;
    // Raises the decimal receiver to a Double exponent. For example, 2147483647.0 fits an Integer,
    // but (2^128 + 1)^(2^31 - 1) would need about 129 · 2^31 bits, so it must be refused from its
    // size. By contrast, 1e10 exceeds 2^31 - 1 and is not an Integer exponent at all.
    auto pow = [](const char* base, double y) {
        return outcome(call(rt(), "BigInteger", "Operator_Power(x As double) As BigInteger", kvtest::big(base), {Value::real(y)}));
    };
    runTable({
        // Results larger than a record may hold are refused from their size.
        {"two's complement of -1 over 2^31 - 1 limbs",
         [] { return outcome(global("kvTwosComplement(x As BigInteger, numBlocks As Integer) As BigInteger",
                                    {obj(kvtest::big("-1")), Value::integer(2147483647)})); }, kOverflow},
        {"factorial of 4000000000", [] { return outcome(global("kvFactorialBI(x As BigInteger) As BigInteger", {obj(kvtest::big("4000000000"))})); }, kOverflow},
        {"factorial of 10^12", [] { return outcome(global("kvFactorialBI(x As BigInteger) As BigInteger", {obj(kvtest::big("1000000000000"))})); }, kOverflow},
        {"2^128 + 1 to the 2^31 - 1", [&] { return pow("340282366920938463463374607431768211457", 2147483647.0); }, kOverflow},
        {"10^(3 * 10^9) as integer text", [] { return constructed("BigInteger", "1e3000000000"); }, kOverflow},
        // Exponents outside the Integer range cannot be applied; NaN and
        // infinities are no exponents.
        {"2^40 ^ 1e10", [&] { return pow("1099511627776", 1e10); }, kBadEntry},
        {"2 ^ 2^40", [&] { return pow("2", 1099511627776.0); }, kBadEntry},
        {"5 ^ 1e308", [&] { return pow("5", 1e308); }, kBadEntry},
        {"5 ^ inf", [&] { return pow("5", inf); }, kBadInput},
        {"5 ^ NaN", [&] { return pow("5", nan); }, kBadInput},
        {"kvPowBI(2, -inf)", [&] { return outcome(global("kvPowBI(x As BigInteger, y As Double) As BigInteger", {obj(kvtest::big("2")), Value::real(-inf)})); }, kBadInput},
    });
}

// The shift builds one value that every row below reads. Counts that would reach 2^31 must raise,
// while counts that stay within 2^31 - 1 come back exact.
TEST(HostileInput, BitCountsOfAValueWith2To31Bits) {
    // 2^(2^31 - 1) has 2^31 bits: counts of its bits do not fit an Integer.
    auto x = global("kvShiftLeft(x As BigInteger, n As Integer) As BigInteger", {obj(kvtest::big("1")), Value::integer(2147483647)});
    // Stops the test if the shift failed, since every row dereferences v.
    ASSERT_FALSE(x.exception);
    const ObjRef v = x.value.obj;
    // kvLg2BI returns the exact exponent 2^31 - 1 as a Double, and kvCountOnes finds the single
    // set bit of a power of two.
    runTable({
        {"kvNumBits", [&] { return outcome(global("kvNumBits(x As BigInteger) As Integer", {obj(v)})); }, kOverflow},
        {"kvCompareBits over 2^31 positions",
         [&] { return outcome(global("kvCompareBits(x As BigInteger, y As BigInteger, lowBitIndex As Integer, highBitIndex As Integer) As Integer",
                                     {obj(v), obj(v), Value::integer(0), Value::integer(2147483647)})); }, kOverflow},
        {"kvCompareBits over 2^31 - 1 positions",
         [&] { return outcome(global("kvCompareBits(x As BigInteger, y As BigInteger, lowBitIndex As Integer, highBitIndex As Integer) As Integer",
                                     {obj(v), obj(kvtest::big("1")), Value::integer(1), Value::integer(2147483647)})); }, "2147483646"},
        {"kvLg2BI", [&] { return outcome(global("kvLg2BI(x As BigInteger) As Double", {obj(v)})); }, "2147483647"},
        {"kvCountOnes", [&] { return outcome(global("kvCountOnes(x As BigInteger) As Integer", {obj(v)})); }, "1"},
    });
}

TEST(HostileInput, Text) {
    using namespace std::string_literals;
    mpz_t v;
    mpz_init(v);
    // The expected texts come from GMP. 10^400 in decimal checks the exponent reader. 10^41 / 3,
    // truncated toward zero and written in hex, is the answer for the ratio row, which asks
    // kvConvBase for no places after the point.
    mpz_ui_pow_ui(v, 10, 400);
    const std::string tenTo400 = gmpText(v, 10);
    mpz_ui_pow_ui(v, 10, 41);
    const std::string tenTo41 = gmpText(v, 10);
    mpz_tdiv_q_ui(v, v, 3);
    const std::string thirdHex = gmpText(v, 16);
    mpz_clear(v);
    // Fixes numPlaces at 0 and upper-case output, so ratio results are whole numbers in upper-case
    // digits.
    auto convBase = [](std::string_view s, int to, int from) {
        return outcome(global("kvConvBase(inStr As String, baseTo As Integer, baseFrom As Integer, numPlaces As Integer, toUpperCase As Boolean) As String",
                              {text(s), Value::integer(to), Value::integer(from), Value::integer(0), Value::boolean(true)}));
    };
    // The literals with the s suffix keep the NUL inside the std::string: "12\0"s "34" is five
    // characters, where a plain literal would stop at the NUL. Worked rows: "1b^5" read in base 16
    // is 16^5 = 1048576, and "25e-1" is 2.5, which as an integer is expected to be 2.
    std::vector<Case> cases = {
        {"integer text with an exponent is exact", [] { return constructed("BigInteger", "1e400"); }, tenTo400},
        {"kvEquateBI_S likewise", [] { return outcome(global("kvEquateBI_S(inputString As String) As BigInteger", {text("25e-1")})); }, "2"},
        {"the whole float exponent is read", [] { return constructed("BigFloat", "1e0000000000000000000005"); }, "1.e5"},
        {"1b^5 from base 16", [] { return constructed("BigInteger", "1b^5", 16); }, "1048576"},
        {"kvConvBase 1b^5 to base 10", [&] { return convBase("1b^5", 10, 16); }, "1048576"},
        {"a ratio keeps every integer digit", [&] { return convBase(tenTo41 + "/3", 16, 10); }, thirdHex},
        {"an exponent with trailing junk", [&] { return convBase("145e65ff", 16, 10); }, kBadEntry},
        {"NUL inside a BigInteger text", [] { return constructed("BigInteger", "12\0"s "34"); }, kBadInput},
        {"NUL inside kvEquateBI_S", [] { return outcome(global("kvEquateBI_S(inputString As String) As BigInteger", {text("12\0"s "34")})); }, kBadInput},
        {"NUL inside a BigFloat text", [] { return constructed("BigFloat", "1.5\0e400"s); }, kBadInput},
        {"NUL inside a text in a base", [] { return constructed("BigInteger", "ff\0zz"s, 16); }, kBadInput},
        {"NUL inside kvConvBase", [&] { return convBase("ff\0zz"s, 10, 16); }, kBadInput},
    };
    // Texts with doubled or misplaced points, a lone sign, or a lone point are each added as a row
    // expecting kvBadInputException from the BigFloat reader.
    for (const char* bad : {"..5", ".5.7", "..", "-.", "+", "."})
        cases.push_back({bad, [bad] { return constructed("BigFloat", bad); }, kBadInput});
    runTable(cases);
}

// A NaN or infinite Double must raise kvBadInputException whether it enters through a conversion,
// a constructor, an operator or a comparison.
TEST(HostileInput, NotANumber) {
    const double nan = std::nan(""), inf = INFINITY;
    runTable({
        {"kvEquateBI_D(NaN)", [&] { return outcome(global("kvEquateBI_D(x As Double) As BigInteger", {Value::real(nan)})); }, kBadInput},
        {"BigInteger + inf", [&] { return outcome(call(rt(), "BigInteger", "Operator_Add(x As Double) As BigInteger", kvtest::big("5"), {Value::real(inf)})); }, kBadInput},
        {"BigInteger compared with inf", [&] { return outcome(call(rt(), "BigInteger", "Operator_Compare(x As Double) As Integer", kvtest::big("5"), {Value::real(inf)})); }, kBadInput},
        {"BigInteger / NaN", [&] { return outcome(call(rt(), "BigInteger", "Operator_Divide(x As Double) As BigInteger", kvtest::big("5"), {Value::real(nan)})); }, kBadInput},
        {"kvEquateBF_D(-inf)", [&] { return outcome(global("kvEquateBF_D(x As Double) As BigFloat", {Value::real(-inf)})); }, kBadInput},
        {"BigFloat constructor from NaN",
         [&] { ObjRef o = newOf("BigFloat"); return outcome(call(rt(), "BigFloat", "Constructor(x As Double)", o, {Value::real(nan)})); }, kBadInput},
        {"BigFloat compared with inf",
         [&] { ObjRef o = newOf("BigFloat"); return outcome(call(rt(), "BigFloat", "Operator_Compare(x As Double) As Integer", o, {Value::real(inf)})); }, kBadInput},
        {"BigFloat ^ NaN",
         [&] { ObjRef o = newOf("BigFloat"); return outcome(call(rt(), "BigFloat", "Operator_Power(x As Double) As BigFloat", o, {Value::real(nan)})); }, kBadInput},
    });
}

// Fractions, polynomials, matrices and complex values: their text readers,
// Double operands and powers.
TEST(HostileInput, RationalAndComplexValues) {
    using namespace std::string_literals;
    const double nan = std::nan(""), inf = INFINITY;
    // A failed construction is flagged with EXPECT, but the object is still returned, so the row
    // goes on and reports its own outcome.
    auto of = [](const char* cls, std::string_view s) {
        ObjRef o = newOf(cls);
        EXPECT_FALSE(call(rt(), cls, "Constructor(inputString As String)", o, {text(s)}).exception) << s;
        return o;
    };
    auto method = [](const char* cls, ObjRef self, std::string_view decl, std::vector<Value> args) {
        return outcome(call(rt(), cls, decl, self, args));
    };
    // Yields the constructor's exception name, or otherwise the fraction's text.
    auto fromDouble = [](double x) {
        ObjRef o = newOf("BigFraction");
        auto r = call(rt(), "BigFraction", "Constructor(x As Double)", o, {Value::real(x)});
        return r.exception ? kvtest::exceptionName(r) : outcome(call(rt(), "BigFraction", "Str() As String", o));
    };
    auto matrixPower = [&](const char* m, std::int64_t y) {
        return method("BigMatrix", of("BigMatrix", m), "Operator_Power(y As Integer) As BigMatrix", {Value::integer(y)});
    };
    auto powerMod = [&](const char* m, const char* y, const char* q) {
        return outcome(global("kvPowerMod(x As BigMatrix, y As BigInteger, q As BigInteger) As BigMatrix",
                              {obj(of("BigMatrix", m)), obj(kvtest::big(y)), obj(kvtest::big(q))}));
    };
    // The exponent is passed as a Double, so 1e10 lies outside the Integer range and must raise
    // rather than be narrowed.
    auto fractionPower = [&](const char* f, double y) {
        return method("BigFraction", of("BigFraction", f), "Operator_Power(x As Double) As BigFraction", {Value::real(y)});
    };
    // The worked numbers below are traced as follows. 1e300 is not exact as a Double, so a
    // fraction holding its exact binary value starts with 10000000000000000525 rather than 1 and
    // zeros. The shear [[1,1],[0,1]] raised to n is [[1,n],[0,1]]. An odd power of the swap
    // permutation is itself. [[1,a],[0,0]] squared is itself. These powers therefore finish at
    // once, while the powers of [2] and [[9,1],[1,2]] grow and must be refused.
    runTable({
        // A value too large to hold ended the process from a constructor.
        {"BigFraction of 10^(3 * 10^9)", [] { return constructed("BigFraction", "1e3000000000"); }, kOverflow},
        {"BigPoly coefficient 10^(3 * 10^9)", [] { return constructed("BigPoly", "1e3000000000"); }, kOverflow},
        {"BigMatrix element 10^(3 * 10^9)", [] { return constructed("BigMatrix", "1,2;1e3000000000,1"); }, kOverflow},
        // Text was cut at a NUL byte.
        {"NUL inside a BigFraction text", [] { return constructed("BigFraction", "12\0"s "34"); }, kBadInput},
        {"NUL inside a BigPoly text", [] { return constructed("BigPoly", "1,2\0"s ",3"); }, kBadInput},
        {"NUL inside a BigMatrix text", [] { return constructed("BigMatrix", "1,2\0"s ";3,4"); }, kBadInput},
        {"NUL inside a BigComplex text", [] { return constructed("BigComplex", "1\0"s "5,2"); }, kBadInput},
        {"NUL inside kvIsxPresent",
         [] { return outcome(global("kvIsxPresent(ByRef n As Integer, inputStr As String) As Boolean", {Value::integer(0), text("x^2\0"s "+x^9")})); }, kBadInput},
        {"NUL inside kvInputPolyWithx", [] {
             ObjRef v = newOf("ComplexVector");
             call(rt(), "ComplexVector", "Constructor(n As Integer)", v, {Value::integer(3)});
             // The NUL falls after a well-formed prefix, so a reader that stopped there would see
             // a valid polynomial; the row requires an exception instead.
             return outcome(global("kvInputPolyWithx(vectorArray As ComplexVector, n As Integer, inputStr As String) As Boolean",
                                   {obj(v), Value::integer(2), text("x^2\0"s "+3x")}));
         }, kBadInput},
        // NaN and the infinities were taken as 0.
        {"BigFraction from NaN", [&] { return fromDouble(nan); }, kBadInput},
        {"BigFraction from 1e300 is exact", [&] { return fromDouble(1e300).substr(0, 20); }, "10000000000000000525"},
        {"BigFraction + inf", [&] { return method("BigFraction", of("BigFraction", "1/3"), "Operator_Add(x As Double) As BigFraction", {Value::real(inf)}); }, kBadInput},
        {"BigFraction compared with NaN", [&] { return method("BigFraction", of("BigFraction", "1/3"), "Operator_Compare(x As Double) As Integer", {Value::real(nan)}); }, kBadInput},
        {"kvEquateBFR_D(-inf)", [&] { return outcome(global("kvEquateBFR_D(x As Double) As BigFraction", {Value::real(-inf)})); }, kBadInput},
        {"BigPoly * NaN", [&] { return method("BigPoly", of("BigPoly", "1,2"), "Operator_Multiply(x As Double) As BigPoly", {Value::real(nan)}); }, kBadInput},
        {"kvPolyMod by inf", [&] { return outcome(global("kvPolyMod(x As BigPoly, y As Double) As BigPoly", {obj(of("BigPoly", "5,7")), Value::real(inf)})); }, kBadInput},
        {"BigMatrix Mod NaN", [&] { return method("BigMatrix", of("BigMatrix", "5,7"), "Operator_Modulo(q As Double) As BigMatrix", {Value::real(nan)}); }, kBadInput},
        // A fraction exponent was clamped to the Integer range: (-1)^(1e10) gave -1.
        {"(-1)^(1e10)", [&] { return fractionPower("-1", 1e10); }, kBadEntry},
        {"(2/3)^NaN", [&] { return fractionPower("2/3", nan); }, kBadInput},
        {"(-1)^(2^31 - 1)", [&] { return fractionPower("-1", 2147483647.0); }, "-1"},
        // Matrix powers that grow are refused before the work, not after
        // minutes and gigabytes; those that do not grow still run.
        {"[2]^(2^31 - 1)", [&] { return matrixPower("2", 2147483647); }, kOverflow},
        {"[[9,1],[1,2]]^(2^30)", [&] { return matrixPower("9,1;1,2", 1 << 30); }, kOverflow},
        {"a permutation to the 2^31 - 1", [&] { return matrixPower("0,1;1,0", 2147483647); }, "0, 1;1, 0"},
        {"a shear to the 2^31 - 1", [&] { return matrixPower("1,1;0,1", 2147483647); }, "1, 2147483647;0, 1"},
        {"an idempotent with a large element",
         [&] { return matrixPower("1,123456789012345678901234567890;0,0", 2147483647); }, "1, 123456789012345678901234567890;0, 0"},
        {"kvPowerMod: a modulus bounds numerators, not denominators",
         [&] { return powerMod("1/3,1;1,1", "1000000000000000000000000000000", "7"); }, kOverflow},
        {"kvPowerMod with integer elements", [&] { return powerMod("1,1;1,0", "1000000000000000000000000000005", "7"); },
         "1, -2;-2, 3"},
    });
}

// Each negative random value goes through Str in every listed base and back through the
// constructor in that base. 2, 16, 32 and 65536 are powers of two; the other bases are not.
TEST(HostileInput, LongTextInAnyBaseAgreesWithGmp) {
    // Long integers to and from the powers of two (the linear path), other
    // bases (split at powers of their chunk base) and decimal.
    gmp_randstate_t st;
    gmp_randinit_default(st);
    // Seed 11 fixes the values, so any failure repeats exactly.
    gmp_randseed_ui(st, 11);
    mpz_t v;
    mpz_init(v);
    for (unsigned long bits : {100ul, 5000ul, 300000ul}) {
        mpz_urandomb(v, st, bits);
        mpz_neg(v, v);
        const ObjRef x = kvtest::big(gmpText(v, 10));
        for (int base : {2, 16, 32, 65536, 3, 7, 36, 37, 1000}) {
            // Only the 300000-bit value is skipped, and only in base 65536.
            if (base == 65536 && bits > 5000) continue;
            auto s = call(rt(), "BigInteger", "Str(baseTo As Integer) As String", x, {Value::integer(base)});
            const std::string got(s.value.str.bytes());
            // Only bases up to 36 are compared with GMP's text; the larger bases are checked by
            // the round trip below.
            if (base <= 36) {
                EXPECT_EQ(got, gmpText(v, base)) << bits << " bits, base " << base;
            }
            // Reading the text back in the same base must give the original decimal value.
            EXPECT_EQ(constructed("BigInteger", got, base), gmpText(v, 10)) << bits << " bits, base " << base;
        }
    }
    mpz_clear(v);
    gmp_randclear(st);
}

#ifndef KV_SANITIZE_BUILD  // the sanitizer reserves address space a limit would cut into
// Runs in a child under an address-space limit; its exit status is the verdict.
int allocationFailureChild() {
    // Room for about 256 MiB more than the process holds now.
    long pages = 0;
    // The first field of /proc/self/statm is the process's total size in pages. If it cannot be
    // read, pages stays 0 and the limit is just the 256 MiB.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    // Assumes 4096-byte pages. For example, 50000 pages gives 204800000 bytes, plus 268435456 for
    // the headroom.
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (rlim_t{256} << 20);
    const rlimit rl{limit, limit};
    // RLIMIT_AS caps this child's whole address space, so the large allocations below fail while
    // small ones still succeed.
    setrlimit(RLIMIT_AS, &rl);
    const ObjRef x = kvtest::big("-1");
    // 2^27 - 1 limbs (512 MiB) fit a record but not the limit.
    auto r = global("kvTwosComplement(x As BigInteger, numBlocks As Integer) As BigInteger",
                    {obj(x), Value::integer((1 << 27) - 1)});
    // The failed allocation must surface as this exception rather than end the child.
    const bool raised = kvtest::exceptionName(r) == "kvOverflowOrNegativeException";
    // The failed call must leave its argument x holding -1.
    const bool kept = kvtest::textOf(x) == "-1";
    // Two blocks of -1 in two's complement give 2^64 - 1. This shows that allocation and
    // arithmetic still work after the failure.
    auto again = global("kvTwosComplement(x As BigInteger, numBlocks As Integer) As BigInteger", {obj(x), Value::integer(2)});
    const bool works = kvtest::textOf(again.value.obj) == "18446744073709551615";
    // The 4096×4096 identity: 2^24 elements (400 MiB) fit a matrix, not the limit.
    auto unit = global("kvUnit(n As Integer) As BigMatrix", {Value::integer(4096)});
    // Building a matrix too large for the limit must raise in the same way.
    const bool matrix = kvtest::exceptionName(unit) == "kvOverflowOrNegativeException";
    // The flags go to stderr, where EXPECT_EXIT matches them against its pattern.
    std::fprintf(stderr, "raised=%d kept=%d works=%d matrix=%d\n", raised, kept, works, matrix);
    // Exits 0 only when all four checks hold.
    return raised && kept && works && matrix ? 0 : 1;
}

TEST(HostileInput, AFailingAllocationRaisesAndChangesNothing) {
    // EXPECT_EXIT runs the statement in a child process. _Exit ends that child with the returned
    // code without running destructors or atexit handlers, so the address-space limit never
    // touches the test process.
    EXPECT_EXIT(std::_Exit(allocationFailureChild()), ::testing::ExitedWithCode(0), "raised=1 kept=1 works=1 matrix=1");
}
#endif

} // namespace
