// Square-free decomposition and factorization declarations through the host:
// out-objects, ByRef counts, nil outcomes and the refused moduli. The values
// are checked against PARI in test_factor.cpp.
#include "RationalHost.h"

namespace {

using host::ObjRef;
using host::Value;
using kvtest::call;
using kvtest::exceptionName;
using kvtest::poly;
using kvtest::rt;
using kvtest::textOf;

Value obj(const ObjRef& o) { return Value::object(o); }

// Looks up a global by its full declaration text. If none is registered, it records a test failure
// and returns an empty CallResult, so the test goes on without touching a null method. The
// arguments are taken by non-const reference because ByRef parameters are written back into the
// vector, and the tests read them afterwards.
host::CallResult callGlobal(const char* decl, std::vector<Value>& args) {
    const host::MethodInfo* m = kvtest::findGlobal(rt(), decl);
    if (!m) {
        ADD_FAILURE() << "not registered: " << decl;
        return {};
    }
    return rt().call(*m, {}, args);
}
// Takes the arguments by value for calls whose ByRef slots are never inspected, and forwards its
// own copy to callGlobal.
host::CallResult global(const char* decl, std::vector<Value> args) { return callGlobal(decl, args); }

TEST(FactorHost, SquareFreeForms) {
    // Coefficients run from the constant term up, so "-1, 0, 1" is x^2 - 1.
    EXPECT_EQ(textOf(global("kvPolySquareFree(x As BigPoly) As BigMatrix", {obj(poly("-1, 0, 1"))})),
              "1, 0, 0;-1, 0, 1");
    const char* text = "kvPowersOfSquareFreeFactors(x As BigPoly, ByRef numPolys As Integer) As String";
    // "0, 1, 2, 1" is x + 2x^2 + x^3 = x(1 + x)^2. The text therefore lists (0, 1) once and (1, 1)
    // squared, and the ByRef count at index 1 becomes 2.
    std::vector<Value> a{obj(poly("0, 1, 2, 1")), Value::integer(0)};
    EXPECT_EQ(std::string(callGlobal(text, a).value.str.bytes()), "(0, 1) (1, 1)^2");
    EXPECT_EQ(a[1].i, 2);
    const char* two =
        "kvPowersOfSquareFreeFactors2(x As BigPoly, theExp As BigMatrix, ByRef numPolys As Integer) As BigMatrix";
    // The exponent matrix starts as "9, 9" so that the check below proves the call replaced it
    // with the exponent column "1;2", one row per returned factor.
    ObjRef e = kvtest::fromText("BigMatrix", "9, 9");
    std::vector<Value> b{obj(poly("0, 1, 2, 1")), obj(e), Value::integer(0)};
    EXPECT_EQ(textOf(callGlobal(two, b)), "0, 1;1, 1");
    EXPECT_EQ(textOf(e), "1;2");
    EXPECT_EQ(b[2].i, 2);
    // The same out-matrix is reused. The linear 1 + x is its own only factor, so e shrinks to the
    // single exponent 1 and the count is 1.
    std::vector<Value> c{obj(poly("1, 1")), obj(e), Value::integer(0)};
    EXPECT_EQ(textOf(callGlobal(two, c)), "1, 1");
    EXPECT_EQ(textOf(e), "1");
    EXPECT_EQ(c[2].i, 1);
    // Nil: nil (an empty string for the text form), nothing written.
    std::vector<Value> nilX{Value::nil(), obj(e), Value::integer(-3)};
    EXPECT_FALSE(callGlobal(two, nilX).value.obj);
    std::vector<Value> nilExp{obj(poly("1, 2, 1")), Value::nil(), Value::integer(-3)};
    auto r = callGlobal(two, nilExp);
    EXPECT_FALSE(r.exception);
    EXPECT_FALSE(r.value.obj);
    EXPECT_EQ(nilExp[2].i, -3);
    std::vector<Value> nilText{Value::nil(), Value::integer(-3)};
    EXPECT_EQ(callGlobal(text, nilText).value.str.bytes(), "");
    EXPECT_EQ(nilText[1].i, -3);
    // The one-argument square-free form also answers nil input with nil.
    EXPECT_FALSE(global("kvPolySquareFree(x As BigPoly) As BigMatrix", {Value::nil()}).value.obj);
}

TEST(FactorHost, MatrixRowsAndBerlekampSteps) {
    const char* row = "kvPolyFromMatrixRow(x As BigMatrix, theRow As Integer) As BigPoly";
    // Row 0 "1, 2, 0" comes back as "1, 2", so trailing zero coefficients are dropped. Rows -1 and
    // 2 lie outside the two rows and give nil without raising.
    ObjRef m = kvtest::fromText("BigMatrix", "1, 2, 0;3, 0, 0");
    EXPECT_EQ(textOf(global(row, {obj(m), Value::integer(0)})), "1, 2");
    EXPECT_EQ(textOf(global(row, {obj(m), Value::integer(1)})), "3");
    for (int i : {-1, 2}) {
        auto r = global(row, {obj(m), Value::integer(i)});
        EXPECT_FALSE(r.exception);
        EXPECT_FALSE(r.value.obj) << i;
    }
    EXPECT_EQ(textOf(global("kvCalcQ(x As BigPoly) As BigMatrix", {obj(poly("1, 0, 1"))})), "1, 0;0, 1");
    const char* q = "kvCalcQ(x As BigPoly, q As Double) As BigMatrix";
    // The result matches q = 3 with the fraction dropped. Row 0 is x^0 = 1, and row 1 is x^3 =
    // x·x^2 ≡ -x modulo x^2 + 1, printed as "0, -1", a balanced residue rather than 2.
    EXPECT_EQ(textOf(global(q, {obj(poly("1, 0, 1")), Value::real(3.7)})), "1, 0;0, -1");
    // A modulus of 1e12 is refused with kvBadEntryNumberException and yields nil.
    auto big = global(q, {obj(poly("1, 0, 1")), Value::real(1e12)});
    EXPECT_EQ(exceptionName(big), "kvBadEntryNumberException");
    EXPECT_FALSE(big.value.obj);

    const char* find = "kvFindFactor(x As BigPoly, nullVectors As BigMatrix, q As Double) As BigPoly";
    ObjRef f = poly("-1, 0, 1");
    // The Berlekamp null space of x^2 - 1 modulo 3: the constant vector and x.
    ObjRef n = kvtest::fromText("BigMatrix", "1, 0;0, 1");
    // With both null vectors modulo 3, the split finds "-1, 1", which is x - 1, a proper factor of
    // x^2 - 1.
    EXPECT_EQ(textOf(global(find, {obj(f), obj(n), Value::real(3)})), "-1, 1");
    // When there is no split, the input object itself comes back, compared by identity. That
    // happens with only the constant null vector, with q = 0, and with nil null vectors.
    EXPECT_TRUE(global(find, {obj(f), obj(kvtest::fromText("BigMatrix", "1;0")), Value::real(3)}).value.obj == f);
    EXPECT_TRUE(global(find, {obj(f), obj(n), Value::real(0)}).value.obj == f);
    EXPECT_TRUE(global(find, {obj(f), Value::nil(), Value::real(3)}).value.obj == f);
    EXPECT_EQ(exceptionName(global(find, {obj(f), obj(n), Value::real(1e10)})), "kvBadEntryNumberException");

    const char* all = "kvFindPolyFactors(x As BigPoly) As BigMatrix";
    // 6 + 11x + 6x^2 + x^3 = (x + 1)(x + 2)(x + 3). The factors come back one per row as "3, 1",
    // "2, 1" and "1, 1".
    EXPECT_EQ(textOf(global(all, {obj(poly("6, 11, 6, 1"))})), "3, 1;2, 1;1, 1");
    // Unlike the other forms, nil input here returns a new empty matrix rather than nil.
    auto nil = global(all, {Value::nil()});
    ASSERT_TRUE(nil.value.obj);  // a new empty matrix
    EXPECT_EQ(textOf(nil), "");
    auto huge = global(all, {obj(poly("1, 0, 3000000000"))});
    EXPECT_EQ(exceptionName(huge), "kvBadEntryNumberException");
    // A degree whose square matrix would pass the size limit is refused.
    const ObjRef long8192 =
        global("kvPolyFromMatrixRow(x As BigMatrix, theRow As Integer) As BigPoly", {obj(kvtest::wideRow(13)), Value::integer(0)})
            .value.obj;
    // The degree is checked first so that the refusals below rest on a degree of 8191, that is,
    // 8192 coefficients.
    ASSERT_EQ(call(rt(), "BigPoly", "Deg() As Integer", long8192).value.i, 8191);
    // Both the Q-matrix builder and the full factorization refuse this degree with
    // kvBadInputException, not kvBadEntryNumberException, and return nil.
    for (const char* d : {"kvCalcQ(x As BigPoly) As BigMatrix", all}) {
        auto r = global(d, {obj(long8192)});
        EXPECT_EQ(exceptionName(r), "kvBadInputException") << d;
        EXPECT_FALSE(r.value.obj) << d;
    }
}

} // namespace
