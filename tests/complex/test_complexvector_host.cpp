// ComplexVector and the polynomial readers through the host: the reading
// rules as a table, the component accessors, the root finder's bindings, and
// indexes outside a vector (an exception, the vectors unchanged).
#include <string>
#include <vector>

#include "plugin/PluginTestUtil.h"

namespace {

using host::ObjRef;
using host::Value;
using kvtest::call;

constexpr const char* CV = "ComplexVector";
// All tests share one runtime, and every class and global below is looked up in it.
host::Runtime& rt() { return kvtest::shared(); }

// Creates the object and then runs its Constructor with length n; an n of 0 or less leaves an
// empty vector, as tested below.
ObjRef vec(int n) {
    ObjRef o = rt().newObject(rt().findClass(CV));
    call(rt(), CV, "Constructor(n As Integer)", o, {Value::integer(n)});
    return o;
}

std::string textOf(const ObjRef& v) { return std::string(call(rt(), CV, "Str() As String", v).value.str.bytes()); }

// The components as '(re , im)' joined by ' '.
std::string components(const ObjRef& v) {
    // Str ends each component with two newlines; each pass takes the text before the next pair,
    // erases through it and joins the pieces with single spaces, so an empty vector gives an empty
    // string.
    std::string t = textOf(v), out;
    for (std::size_t p; (p = t.find("\n\n")) != std::string::npos; t.erase(0, p + 2)) {
        if (!out.empty()) out += ' ';
        out.append(t, 0, p);
    }
    return out;
}

Value s(const std::string& t) { return kvtest::str(rt(), t); }

// A global called with args kept by the caller, for ByRef results.
host::CallResult callByRef(std::string_view decl, std::vector<Value>& args) {
    const host::MethodInfo* m = kvtest::findGlobal(rt(), decl);
    EXPECT_TRUE(m) << decl;
    return m ? rt().call(*m, {}, args) : host::CallResult{};
}

TEST(ComplexVectorHost, DegreeOfPolynomialTexts) {
    // kvIsxPresent sets n to the highest power of x and returns whether one was found: a constant,
    // a caret without a number, a letter after it or an uppercase X give false, a negative power
    // is passed over, and a space after the caret is allowed where a tab is not.
    struct Case {
        const char* text;
        bool result;
        int n;
    } terms[] = {
        {"3x^5 - 2x + 1", true, 5}, {"x", true, 1},         {"12", false, 0},   {"x^", false, 0},
        {"x^-2 + x", true, 1},      {"", false, 0},         {"x^ 3", true, 3},  {"2x^\t", false, 0},
        {"x^a", false, 0},          {"4x^2+x^10-x", true, 10}, {"X^2", false, 0},
    };
    for (const auto& k : terms) {
        // n starts at -7 so every row shows that the call writes it.
        std::vector<Value> args = {Value::integer(-7), s(k.text)};
        auto r = callByRef("kvIsxPresent(ByRef n As Integer, inputStr As String) As Boolean", args);
        EXPECT_EQ(r.value.b, k.result) << k.text;
        EXPECT_EQ(args[0].i, k.n) << k.text;
    }
    // kvxNotPresent sets n to the number of fields less one, ignoring a trailing separator; a
    // single field gives false with 0, and empty text gives true with -1.
    struct FieldCase {
        const char *sep, *text;
        bool result;
        int n;
    } fields[] = {{",", "1,2,3", true, 2}, {",", "1,2,3,", true, 2}, {",", "7", false, 0}, {",", "", true, -1},
                  {";", "1;(0,1);-3/4", true, 2}};
    for (const auto& k : fields) {
        std::vector<Value> args = {Value::integer(-7), s(k.sep), s(k.text)};
        auto r = callByRef("kvxNotPresent(ByRef n As Integer, sep As String, inputStr As String) As Boolean", args);
        EXPECT_EQ(r.value.b, k.result) << k.text;
        EXPECT_EQ(args[0].i, k.n) << k.text;
    }
}

TEST(ComplexVectorHost, ReadingTermsAndFields) {
    // Component k holds the coefficient of x^k, so the constant term comes first.
    struct Case {
        int n;
        const char* text;
        bool result;
        const char* want;  // components 0..n
    } cases[] = {
        {2, "x^2-1", true, "(-1 , 0) (0 , 0) (1 , 0)"},
        {1, "5", false, "(5 , 0) (0 , 0)"},
        {2, "3x^2-(1,2)x+5", true, "(5 , 0) (-1 , -2) (3 , 0)"},
        {2, "3x^2 + 2x + 1", true, "(1 , 0) (2 , 0) (3 , 0)"},
        {2, "x^2 -x", true, "(0 , 0) (-1 , 0) (1 , 0)"},
        {2, "x^2 - x", false, "(0 , 0) (0 , 0) (1 , 0)"},  // a bare x needs its sign right before it
        {1, "x - (1,2)", true, "(-1 , 2) (1 , 0)"},          // the sign is the real part's
        {1, "x-(1,2)", true, "(-1 , -2) (1 , 0)"},           // the sign is the coefficient's
        {2, "x^2+x^2+1/4x", true, "(0 , 0) (0.25 , 0) (2 , 0)"},
        {1, "(1/2,-3/4)x+1.5E2", true, "(150 , 0) (0.5 , -0.75)"},
        {1, "2*x", false, "(9 , 9) (9 , 9)"},
        {1, "(1,2x", false, "(0 , 0) (0 , 0)"},
        {1, "x^-1", false, "(0 , 0) (0 , 0)"},
        {1, "2x+1/0", false, "(0 , 0) (2 , 0)"},
        {3, "0x^3+0", false, "(0 , 0) (0 , 0) (0 , 0) (0 , 0)"},
        {0, "x", false, "(9 , 9)"},
    };
    // Rows where the 9s survive, such as '2*x', are refused before any slot is written; other
    // failing rows have zeroed the slots and show what was written up to the failure.
    for (const auto& k : cases) {
        ObjRef v = vec(k.n + 1);
        // Every slot 9 + 9i first: readers that get past the character check zero them.
        ObjRef filled = v;
        // kvSetComplexVectorComponent returns a new vector and leaves its argument alone, so
        // filled is replaced by each result and the reader is given that last vector.
        for (int i = 0; i <= k.n; ++i)
            filled = call(rt(), "", "kvSetComplexVectorComponent(x As ComplexVector, index As Integer, yRe As Double, yIm As Double) As ComplexVector",
                          {}, {Value::object(filled), Value::integer(i), Value::real(9), Value::real(9)})
                         .value.obj;
        auto r = call(rt(), "", "kvInputPolyWithx(vectorArray As ComplexVector, n As Integer, inputStr As String) As Boolean",
                      {}, {Value::object(filled), Value::integer(k.n), s(k.text)});
        // No input in this table raises; failure shows only in the Boolean and the components.
        EXPECT_FALSE(r.exception) << k.text;
        EXPECT_EQ(r.value.b, k.result) << k.text;
        EXPECT_EQ(components(filled), k.want) << k.text;
    }

    // Fields are read from the highest power down, so the first field lands in component n.
    struct FieldCase {
        int n;
        const char *sep, *text;
        bool result;
        const char* want;
    } fields[] = {
        {2, ";", "1;(0,1);-3/4", true, "(-0.75 , 0) (0 , 1) (1 , 0)"},
        {2, ";", "2;;1", true, "(1 , 0) (1 , 0) (2 , 0)"},  // an empty field is 1
        {1, ",", "0,5", false, "(5 , 0) (0 , 0)"},
        {2, ",", "1,a,3", false, "(0 , 0) (0 , 0) (1 , 0)"},  // stops at the bad field
    };
    for (const auto& k : fields) {
        ObjRef v = vec(k.n + 1);
        auto r = call(rt(), "",
                      "kvInputPolyWithOutx(vectorArray As ComplexVector, n As Integer, sep As String, inputStr As String) As Boolean",
                      {}, {Value::object(v), Value::integer(k.n), s(k.sep), s(k.text)});
        // With '0,5' the constant 5 is still written although the call returns false.
        EXPECT_EQ(r.value.b, k.result) << k.text;
        EXPECT_EQ(components(v), k.want) << k.text;
    }
}

TEST(ComplexVectorHost, ComponentsAndIndexesOutsideTheVector) {
    // A length of zero or below gives a vector whose text is empty.
    EXPECT_EQ(textOf(vec(0)), "");
    EXPECT_EQ(textOf(vec(-3)), "");
    ObjRef v = vec(2);
    EXPECT_EQ(textOf(v), "(0 , 0)\n\n(0 , 0)\n\n");

    const char* setD =
        "kvSetComplexVectorComponent(x As ComplexVector, index As Integer, yRe As Double, yIm As Double) As ComplexVector";
    const char* setC = "kvSetComplexVectorComponent(x As ComplexVector, index As Integer, y As BigComplex) As ComplexVector";
    const char* get = "kvGetComplexVectorComponent(x As ComplexVector, index As Integer) As BigComplex";
    // Setting returns a changed copy, and v stays as it was.
    auto w = call(rt(), "", setD, {}, {Value::object(v), Value::integer(1), Value::real(0.5), Value::real(-2)});
    EXPECT_EQ(components(w.value.obj), "(0 , 0) (0.5 , -2)");
    EXPECT_EQ(components(v), "(0 , 0) (0 , 0)") << "the argument is not changed";
    auto z = call(rt(), "", get, {}, {Value::object(w.value.obj), Value::integer(1)});
    ASSERT_TRUE(z.value.obj);
    // The BigComplex read back from w goes into slot 0 of a copy of v.
    auto w2 = call(rt(), "", setC, {}, {Value::object(v), Value::integer(0), Value::object(z.value.obj)});
    EXPECT_EQ(components(w2.value.obj), "(0.5 , -2) (0 , 0)");
    // A nil value yields a vector whose text is empty.
    EXPECT_EQ(components(call(rt(), "", setC, {}, {Value::object(v), Value::integer(0), Value::nil()}).value.obj), "");
    // Reading from a nil vector raises nothing checked here and gives a BigComplex that prints (0
    // , 0).
    EXPECT_EQ(std::string(call(rt(), "", "Str(x As BigComplex) As String", {},
                               {Value::object(call(rt(), "", get, {}, {Value::nil(), Value::integer(5)}).value.obj)})
                              .value.str.bytes()),
              "(0 , 0)");

    // -1, the length 2 itself and 2^30 each lie outside the two slots, and get and set both raise
    // kvBadEntryNumberException.
    for (int index : {-1, 2, 1 << 30}) {
        EXPECT_EQ(kvtest::exceptionName(call(rt(), "", get, {}, {Value::object(v), Value::integer(index)})),
                  "kvBadEntryNumberException");
        EXPECT_EQ(kvtest::exceptionName(call(rt(), "", setD, {},
                                             {Value::object(v), Value::integer(index), Value::real(1), Value::real(1)})),
                  "kvBadEntryNumberException");
    }
    // Readers and the root finder: a degree the vectors cannot hold, or a
    // power above n in the text, raises and writes nothing.
    auto r = call(rt(), "", "kvInputPolyWithx(vectorArray As ComplexVector, n As Integer, inputStr As String) As Boolean",
                  {}, {Value::object(v), Value::integer(2), s("x^2+1")});
    // n 2 needs three slots, and v has two.
    EXPECT_EQ(kvtest::exceptionName(r), "kvBadEntryNumberException");
    r = call(rt(), "", "kvInputPolyWithx(vectorArray As ComplexVector, n As Integer, inputStr As String) As Boolean",
             {}, {Value::object(v), Value::integer(1), s("x^2+7")});
    // n 1 fits, but the text has x^2.
    EXPECT_EQ(kvtest::exceptionName(r), "kvBadEntryNumberException");
    EXPECT_EQ(components(v), "(0 , 0) (0 , 0)");
    const char* roots = "kvFindPolyRoots(root As ComplexVector, Parray As ComplexVector, coeffArray As ComplexVector, "
                        "index As Integer, doRoundToZero As Boolean) As Boolean";
    // rv holds one slot where degree 2 needs two roots, so the call raises, returns false and
    // leaves rv as it was.
    ObjRef c = vec(3), rv = vec(1), pv = vec(2);
    r = call(rt(), "", roots, {}, {Value::object(rv), Value::object(pv), Value::object(c), Value::integer(2), Value::boolean(true)});
    EXPECT_EQ(kvtest::exceptionName(r), "kvBadEntryNumberException");
    EXPECT_FALSE(r.value.b);
    EXPECT_EQ(components(rv), "(0 , 0)");
    // A nil root vector gives false without an exception.
    r = call(rt(), "", roots, {}, {Value::nil(), Value::object(pv), Value::object(c), Value::integer(2), Value::boolean(true)});
    EXPECT_FALSE(r.exception);
    EXPECT_FALSE(r.value.b);
    // A length that cannot be allocated is refused the same way.
    ObjRef big = rt().newObject(rt().findClass(CV));
    // INT32_MAX slots cannot be allocated, so the constructor raises and the object is left with
    // no components.
    EXPECT_EQ(kvtest::exceptionName(call(rt(), CV, "Constructor(n As Integer)", big, {Value::integer(INT32_MAX)})),
              "kvBadEntryNumberException");
    EXPECT_EQ(textOf(big), "");
}

TEST(ComplexVectorHost, RootsOfATypedPolynomial) {
    // c holds the three coefficients of degree 2, and rv has room for both roots.
    ObjRef c = vec(3), rv = vec(2), pv = vec(2);
    call(rt(), "", "kvInputPolyWithx(vectorArray As ComplexVector, n As Integer, inputStr As String) As Boolean", {},
         {Value::object(c), Value::integer(2), s("x^2+1")});
    auto r = call(rt(), "",
                  "kvFindPolyRoots(root As ComplexVector, Parray As ComplexVector, coeffArray As ComplexVector, "
                  "index As Integer, doRoundToZero As Boolean) As Boolean",
                  {}, {Value::object(rv), Value::object(pv), Value::object(c), Value::integer(2), Value::boolean(true)});
    EXPECT_TRUE(r.value.b);
    // The root with the positive imaginary part comes first.
    EXPECT_EQ(components(rv), "(0 , 1) (0 , -1)");
    EXPECT_EQ(components(c), "(1 , 0) (0 , 0) (1 , 0)") << "the coefficients stay";
}

} // namespace
