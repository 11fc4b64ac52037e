// BigMatrix through the host: every declaration reaches its core operation,
// with the exceptions, nil outcomes, out-objects and ByRef results each one
// promises. The values themselves are checked against the oracle in
// test_matrix.cpp and test_elimination.cpp.
#include "RationalHost.h"

namespace {

using host::ObjRef;
using host::Value;
using kvtest::call;
using kvtest::exceptionName;
using kvtest::frac;
using kvtest::rt;
using kvtest::textOf;

// Class name used by mat and method; the runtime looks up each member declaration under it.
constexpr const char* BM = "BigMatrix";

// Rows are separated by ';' and entries by ', ', as every expected string shows: "1, 2;3, 1/2" is
// a 2×2 matrix whose bottom-right entry is 1/2.
ObjRef mat(const std::string& text) { return kvtest::fromText(BM, text); }
Value obj(const ObjRef& o) { return Value::object(o); }
Value num(std::int64_t n) { return Value::integer(n); }

// A global method with ByRef arguments written back into args.
host::CallResult callGlobal(const char* decl, std::vector<Value>& args) {
    // Declarations are matched by their full text, so a decl string must agree with the registered
    // one word for word, ByRef included. args is taken by reference so values written into ByRef
    // slots reach the caller; global copies its vector, so the cases that read a ByRef result use
    // this helper.
    const host::MethodInfo* m = kvtest::findGlobal(rt(), decl);
    if (!m) {
        // A non-fatal failure: the empty CallResult lets the test go on, and the checks made on it
        // then fail as well.
        ADD_FAILURE() << "not registered: " << decl;
        return {};
    }
    // The empty receiver marks a call that has no self.
    return rt().call(*m, {}, args);
}

// self may be an empty ObjRef, which is how the nil-receiver cases below are built.
host::CallResult method(const ObjRef& self, const char* decl, std::vector<Value> args = {}) {
    return call(rt(), BM, decl, self, std::move(args));
}
// An empty class name selects the global declarations.
host::CallResult global(const char* decl, std::vector<Value> args) { return call(rt(), "", decl, {}, std::move(args)); }

TEST(MatrixHost, ConstructorsAndText) {
    // Allocated without a constructor call, so its text is "" rather than the "0" that
    // Constructor() gives next.
    ObjRef m = rt().newObject(rt().findClass(BM));
    EXPECT_EQ(textOf(m), "");  // a fresh object is the empty matrix
    method(m, "Constructor()");
    EXPECT_EQ(textOf(m), "0");
    ObjRef t = mat("1, 2;3, 1/2");
    EXPECT_EQ(textOf(t), "1, 2;3, 1/2");
    EXPECT_EQ(method(t, "NumRows() As Integer").value.i, 2);
    EXPECT_EQ(global("kvNumColumns(x As BigMatrix) As Integer", {obj(t)}).value.i, 2);
    EXPECT_EQ(std::string(global("Str(x As BigMatrix) As String", {obj(t)}).value.str.bytes()), "1, 2;3, 1/2");
    // A rejected text raises and leaves the 1×1 zero matrix; an empty one reads as it.
    auto r = method(t, "Constructor(inputString As String)", {kvtest::str(rt(), "1, 2;, 3")});
    EXPECT_EQ(exceptionName(r), "kvBadInputException");
    EXPECT_EQ(textOf(t), "0");
    method(t, "Constructor(inputString As String)", {kvtest::str(rt(), "")});
    EXPECT_EQ(textOf(t), "0");
}

TEST(MatrixHost, ElementAccess) {
    ObjRef m = mat("1, 2;3, 4");
    // Indices are zero-based: (1, 0) of "1, 2;3, 4" is row 1, column 0, which holds 3.
    EXPECT_EQ(textOf(method(m, "GetElement(i As Integer, j As Integer) As BigFraction", {num(1), num(0)})), "3");
    const char* get = "kvGetBigMatrixElement(x As BigMatrix, i As Integer, j As Integer) As BigFraction";
    // An index equal to the size or below zero, in either position, gives nil and raises nothing.
    for (auto [i, j] : {std::pair{2, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        auto r = global(get, {obj(m), num(i), num(j)});
        EXPECT_FALSE(r.exception);
        EXPECT_FALSE(r.value.obj) << i << "," << j;
    }
    const char* put = "PutElement(theElement As BigFraction, i As Integer, j As Integer) As BigMatrix";
    // Entry (0, 1) is replaced in a new matrix; the next check shows m itself still holds 2.
    EXPECT_EQ(textOf(method(m, put, {obj(frac("-2/3")), num(0), num(1)})), "1, -2/3;3, 4");
    EXPECT_EQ(textOf(m), "1, 2;3, 4");  // the operand is not changed
    // A column index past the end and a nil element both give nil.
    EXPECT_FALSE(method(m, put, {obj(frac("1")), num(0), num(2)}).value.obj);
    EXPECT_FALSE(method(m, put, {Value::nil(), num(0), num(0)}).value.obj);
    EXPECT_EQ(textOf(global("kvPutBigMatrixElement(x As BigMatrix, theElement As BigFraction, i As Integer, j As "
                            "Integer) As BigMatrix",
                            {obj(m), obj(frac("9")), num(1), num(1)})),
              "1, 2;3, 9");
}

TEST(MatrixHost, ArithmeticAndShapeErrors) {
    // a is 2×3, b is 3×2 and s is 2×2, so each pairing below either fits or is refused by shape.
    ObjRef a = mat("1, 2, 3;4, 5, 6"), b = mat("1, 2;3, 4;5, 6"), s = mat("1, 2;3, 4");
    // Row 0 of a times the columns of b: 1·1+2·3+3·5 = 22 and 1·2+2·4+3·6 = 28; row 1 gives 49 and
    // 64.
    EXPECT_EQ(textOf(method(a, "Operator_Multiply(x As BigMatrix) As BigMatrix", {obj(b)})), "22, 28;49, 64");
    EXPECT_EQ(textOf(method(s, "Operator_Add(x As BigMatrix) As BigMatrix", {obj(s)})), "2, 4;6, 8");
    EXPECT_EQ(textOf(method(s, "Operator_Subtract(x As BigMatrix) As BigMatrix", {obj(s)})), "0, 0;0, 0");
    EXPECT_EQ(textOf(method(s, "Operator_Negate() As BigMatrix")), "-1, -2;-3, -4");
    EXPECT_EQ(textOf(global("kvTranspose(x As BigMatrix) As BigMatrix", {obj(a)})), "1, 4;2, 5;3, 6");
    // For q = 3 the residues come out in −1..1: 2 becomes -1, 3 becomes 0 and 4 becomes 1.
    EXPECT_EQ(textOf(method(s, "Operator_Modulo(q As Double) As BigMatrix", {Value::real(3)})), "1, -1;0, 1");
    // A zero modulus gives the zero matrix of the same shape, without an exception.
    EXPECT_EQ(textOf(global("kvMod(x As BigMatrix, q As BigInteger) As BigMatrix", {obj(s), obj(kvtest::bigInt("0"))})),
              "0, 0;0, 0");
    // RowAugment stacks y below x, so both need the same column count; ColumnAugment appends
    // columns and needs equal row counts.
    EXPECT_EQ(textOf(method(a, "RowAugment(y As BigMatrix) As BigMatrix", {obj(a)})), "1, 2, 3;4, 5, 6;1, 2, 3;4, 5, 6");
    EXPECT_EQ(textOf(global("kvColumnAugment(x As BigMatrix, y As BigMatrix) As BigMatrix", {obj(a), obj(s)})),
              "1, 2, 3, 1, 2;4, 5, 6, 3, 4");
    // 1 + 4, the sum of the diagonal.
    EXPECT_EQ(textOf(method(s, "Trace() As BigFraction")), "5");
    // Refused shapes: kvBadInputException, the receiver returned (Trace: nil).
    struct Refusal {
        const char* decl;
        ObjRef arg;
    };
    // Each pairing breaks a shape rule: 2×3 plus or minus 3×2, a times a with inner sizes 3 and 2,
    // stacking the 2-column s under the 3-column a, and putting the 3-row b beside the 2-row a.
    for (const Refusal& f : {Refusal{"Operator_Add(x As BigMatrix) As BigMatrix", b},
                             Refusal{"Operator_Subtract(x As BigMatrix) As BigMatrix", b},
                             Refusal{"Operator_Multiply(x As BigMatrix) As BigMatrix", a},
                             Refusal{"RowAugment(y As BigMatrix) As BigMatrix", s},
                             Refusal{"ColumnAugment(y As BigMatrix) As BigMatrix", b}}) {
        auto r = method(a, f.decl, {obj(f.arg)});
        EXPECT_EQ(exceptionName(r), "kvBadInputException") << f.decl;
        // Identity, not equality: the very receiver object comes back alongside the exception.
        EXPECT_TRUE(r.value.obj == a) << f.decl;
    }
    // Trace has a BigFraction result, so on a non-square matrix it gives nil instead of the
    // receiver.
    auto tr = global("kvTrace(x As BigMatrix) As BigFraction", {obj(a)});
    EXPECT_EQ(exceptionName(tr), "kvBadInputException");
    EXPECT_FALSE(tr.value.obj);
    // Equal matrices compare as 0; every unequal case checked here, whether a differing entry, a
    // differing shape, a nil argument or a nil receiver, gives 1.
    EXPECT_EQ(method(s, "Operator_Compare(x As BigMatrix) As Integer", {obj(s)}).value.i, 0);
    EXPECT_EQ(method(s, "Operator_Compare(x As BigMatrix) As Integer", {obj(mat("1, 2;3, 5"))}).value.i, 1);
    EXPECT_EQ(method(s, "Operator_Compare(x As BigMatrix) As Integer", {obj(a)}).value.i, 1);
    EXPECT_EQ(method(s, "Operator_Compare(x As BigMatrix) As Integer", {Value::nil()}).value.i, 1);
    EXPECT_EQ(method({}, "Operator_Compare(x As BigMatrix) As Integer", {obj(s)}).value.i, 1);
}

TEST(MatrixHost, PowersAndUnit) {
    // Powers of this matrix hold Fibonacci numbers, so the tenth power is F11, F10; F10, F9 = 89,
    // 55; 55, 34.
    ObjRef s = mat("1, 1;1, 0");
    auto same = method(s, "Operator_Power(y As Integer) As BigMatrix", {num(1)});
    // Exponent 1 hands back the receiver object itself.
    EXPECT_TRUE(same.value.obj == s);
    EXPECT_EQ(textOf(global("kvPow(x As BigMatrix, y As Integer) As BigMatrix", {obj(s), num(10)})), "89, 55;55, 34");
    EXPECT_EQ(textOf(method(s, "Operator_Power(y As Integer) As BigMatrix", {num(0)})), "1, 0;0, 1");
    auto neg = method(s, "Operator_Power(y As Integer) As BigMatrix", {num(-1)});
    EXPECT_EQ(exceptionName(neg), "kvBadInputException");
    EXPECT_TRUE(neg.value.obj == s);
    // Powers need a square matrix; a 1×2 one is refused.
    EXPECT_EQ(exceptionName(method(mat("1, 2"), "Operator_Power(y As Integer) As BigMatrix", {num(2)})),
              "kvBadInputException");
    const char* pm = "kvPowerMod(x As BigMatrix, y As BigInteger, q As BigInteger) As BigMatrix";
    // 89, 55 and 34 modulo 7 are 5, 6 and 6, printed as -2, -1 and -1, so the residues lie in
    // −3..3.
    EXPECT_EQ(textOf(global(pm, {obj(s), obj(kvtest::bigInt("10")), obj(kvtest::bigInt("7"))})), "-2, -1;-1, -1");
    auto bad = global(pm, {obj(s), obj(kvtest::bigInt("-1")), obj(kvtest::bigInt("7"))});
    EXPECT_EQ(exceptionName(bad), "kvBadInputException");
    EXPECT_TRUE(bad.value.obj == s);
    // A nil matrix gives nil; a nil exponent returns the matrix unchanged.
    EXPECT_FALSE(global(pm, {Value::nil(), obj(kvtest::bigInt("1")), obj(kvtest::bigInt("7"))}).value.obj);
    EXPECT_TRUE(global(pm, {obj(s), Value::nil(), obj(kvtest::bigInt("7"))}).value.obj == s);
    EXPECT_EQ(textOf(global("kvUnit(n As Integer) As BigMatrix", {num(2)})), "1, 0;0, 1");
    // Size 0 yields the empty matrix, text "" and 0 rows, unlike the "0" of Constructor().
    auto empty = global("kvUnit(n As Integer) As BigMatrix", {num(0)});
    EXPECT_EQ(textOf(empty), "");
    EXPECT_EQ(method(empty.value.obj, "NumRows() As Integer").value.i, 0);
    // An order this large is refused up front, with an exception and nil.
    auto huge = global("kvUnit(n As Integer) As BigMatrix", {num(2000000000)});
    EXPECT_EQ(exceptionName(huge), "kvBadInputException");
    EXPECT_FALSE(huge.value.obj);
}

TEST(MatrixHost, EliminationDeclarations) {
    ObjRef a = mat("1, 2;3, 4");
    std::vector<Value> args{obj(a), num(0)};
    // One row swap brings 3, 4 to the top; subtracting a third of it from 1, 2 leaves 0, 2 − 4/3 =
    // 2/3. The swap turns the ByRef parity from 0 into -1.
    auto g = callGlobal("kvGaussEliminate(x As BigMatrix, ByRef swapParity As Integer) As BigMatrix", args);
    EXPECT_EQ(textOf(g), "3, 4;0, 2/3");
    EXPECT_EQ(args[1].i, -1);
    // Modulo 5 the second pivot is 2 instead of the rational 2/3.
    EXPECT_EQ(textOf(method(a, "GaussEliminate(q As Double) As BigMatrix", {Value::real(5)})), "3, 4;0, 2");
    // Full reduction of an invertible matrix ends at the identity.
    EXPECT_EQ(textOf(global("kvReduce(x As BigMatrix) As BigMatrix", {obj(mat("2, 4;0, 3"))})), "1, 0;0, 1");
    // This matrix has rank 2, so its reduced form keeps a zero row.
    EXPECT_EQ(textOf(method(mat("1, 2, 3;4, 5, 6;7, 8, 9"), "ReduceRowEchelon() As BigMatrix")),
              "1, 0, -1;0, 1, 2;0, 0, 0");
    // 1·4 − 2·3.
    EXPECT_EQ(textOf(method(a, "Det() As BigFraction")), "-2");
    // The adjugate 4, -2; -3, 1 divided by the determinant -2.
    EXPECT_EQ(textOf(global("kvInvert(x As BigMatrix) As BigMatrix", {obj(a)})), "-2, 1;3/2, -1/2");
    // A singular matrix inverts to the text "0".
    EXPECT_EQ(textOf(method(mat("1, 2;2, 4"), "Invert() As BigMatrix")), "0");
    ObjRef rect = mat("1, 2, 3;4, 5, 6");
    auto det = method(rect, "Det() As BigFraction");
    EXPECT_EQ(exceptionName(det), "kvBadInputException");
    EXPECT_FALSE(det.value.obj);
    auto inv = global("kvInvert(x As BigMatrix) As BigMatrix", {obj(rect)});
    EXPECT_EQ(exceptionName(inv), "kvBadInputException");
    // Invert, unlike Det, returns the receiver together with its exception.
    EXPECT_TRUE(inv.value.obj == rect);
    // Nil receivers: nil, and the ByRef slot untouched.
    std::vector<Value> nilArgs{Value::nil(), num(7)};
    EXPECT_FALSE(callGlobal("kvGaussEliminate(x As BigMatrix, ByRef swapParity As Integer) As BigMatrix", nilArgs)
                     .value.obj);
    // The slot still holds 7, so nothing is written for a nil receiver.
    EXPECT_EQ(nilArgs[1].i, 7);
    EXPECT_FALSE(global("kvDet(x As BigMatrix) As BigFraction", {Value::nil()}).exception);
}

TEST(MatrixHost, NullSpaceOutObjects) {
    const char* decl = "kvNullSpace(ByRef numNV As Integer, reduced As BigMatrix, x As BigMatrix) As BigMatrix";
    ObjRef reduced = mat("7"), x = mat("2, 4, 1;1, 2, 3");
    std::vector<Value> args{num(-5), obj(reduced), obj(x)};
    // numNV starts at -5 and reduced at "7" so that the writes into both out-objects are visible.
    auto r = callGlobal(decl, args);
    // One column null vector 2, -1, 0: 2·2 + 4·(−1) + 1·0 = 0 and 1·2 + 2·(−1) + 3·0 = 0.
    EXPECT_EQ(textOf(r), "2;-1;0");
    EXPECT_EQ(args[0].i, 1);
    // reduced is overwritten with the reduced 3×5 work matrix, the 3×2 transpose of x beside the
    // 3×3 identity.
    EXPECT_EQ(textOf(reduced), "1, 0, 0, 3/10, -1/5;0, 1, 0, -1/10, 2/5;0, 0, 1, -1/2, 0");
    // Modulo 5.
    const char* declQ =
        "kvNullSpace(ByRef numNV As Integer, reduced As BigMatrix, x As BigMatrix, q As Double) As BigMatrix";
    // Modulo 5 the determinant 1 − 6 = −5 vanishes, so 2, -1 is a null vector: 1·2 + 2·(−1) = 0
    // and 3·2 − 1 = 5.
    std::vector<Value> q{num(0), obj(reduced), obj(mat("1, 2;3, 1")), Value::real(5)};
    EXPECT_EQ(textOf(callGlobal(declQ, q)), "2;-1");
    EXPECT_EQ(q[0].i, 1);
    // A nil matrix or out-object: x returned, nothing computed.
    std::vector<Value> nilReduced{num(-5), Value::nil(), obj(x)};
    // A nil out-object returns x itself and leaves numNV at -5.
    EXPECT_TRUE(callGlobal(decl, nilReduced).value.obj == x);
    EXPECT_EQ(nilReduced[0].i, -5);
    std::vector<Value> nilX{num(-5), obj(reduced), Value::nil()};
    EXPECT_FALSE(callGlobal(decl, nilX).value.obj);
    // This is the 2×4 work matrix from the modulo-5 call above; a nil x writes nothing into
    // reduced.
    EXPECT_EQ(textOf(reduced), "1, 1/2, 0, 1/2;0, 0, 2, -1");  // the last result stays
    // A work matrix [xᵀ | I] beyond the size limit is refused, not attempted.
    std::vector<Value> tooWide{num(-5), obj(reduced), obj(kvtest::wideRow(13))};
    auto refused = callGlobal(decl, tooWide);
    // The refusal comes with nil and an untouched numNV.
    EXPECT_EQ(exceptionName(refused), "kvBadInputException");
    EXPECT_FALSE(refused.value.obj);
    EXPECT_EQ(tooWide[0].i, -5);
}

// Nil receivers of the class methods give nil (Str the empty string, the
// counts 0), and so do the global forms that share them.
TEST(MatrixHost, NilOutcomes) {
    // Every parameterless declaration listed returns an object, so one loop checks them all with a
    // nil receiver.
    const char* objectResults[] = {
        "Operator_Negate() As BigMatrix", "Transpose() As BigMatrix", "Trace() As BigFraction",
        "Reduce() As BigMatrix",          "ReduceRowEchelon() As BigMatrix", "Det() As BigFraction",
        "Invert() As BigMatrix",
    };
    for (const char* d : objectResults) {
        auto r = method({}, d);
        EXPECT_FALSE(r.exception) << d;
        EXPECT_FALSE(r.value.obj) << d;
    }
    EXPECT_EQ(std::string(method({}, "Str() As String").value.str.bytes()), "");
    EXPECT_EQ(method({}, "NumRows() As Integer").value.i, 0);
    EXPECT_FALSE(global("kvTranspose(x As BigMatrix) As BigMatrix", {Value::nil()}).exception);
    ObjRef s = mat("1, 2;3, 4");
    // A nil argument, whether a matrix or a BigInteger modulus, returns the receiver.
    EXPECT_TRUE(method(s, "Operator_Add(x As BigMatrix) As BigMatrix", {Value::nil()}).value.obj == s);
    EXPECT_TRUE(method(s, "Operator_Modulo(q As BigInteger) As BigMatrix", {Value::nil()}).value.obj == s);
}

} // namespace
