// Matrix records: text, arithmetic against Python's fractions, powers.
#include <gtest/gtest.h>

#include <string>

#include "MatrixOracle.h"
#include "integer/Integer.h"
#include "rational/Matrix.h"

using kv::Fraction;
using kv::Integer;
using kv::Matrix;

namespace {

// Records a failure naming the text when it is rejected, but still returns the matrix so the test
// can go on.
Matrix parse(const std::string& text) {
    Matrix m;
    EXPECT_TRUE(Matrix::Parse(m, text.c_str())) << text;
    return m;
}

} // namespace

TEST(Matrix, TextRoundTripAndFieldRules) {
    struct Case {
        const char* text;
        int rows, cols;
        const char* printed;  // nullptr: rejected
    };
    const Case cases[] = {
        {"1, 2;3, 4", 2, 2, "1, 2;3, 4"},
        {" 1 , 2 ; 3 , 4 ]", 2, 2, "1, 2;3, 4"},
        {"1, 2;3, 4;", 2, 2, "1, 2;3, 4"},
        {"2/4, -6/-8;1/-3, 0/7", 2, 2, "1/2, 3/4;-1/3, 0"},
        {"1, 2;3", 2, 2, "1, 2;3, 3"},    // a row without a comma repeats its field
        {"1, 2;3,", 2, 2, "1, 2;3, 3"},   // the trailing comma is cut first
        {"1, 2, 3;4, 5, 6, 7", 2, 3, "1, 2, 3;4, 5, 6"},  // the first row fixes the width
        {"7", 1, 1, "7"},
        {"1, 2;, 3", 0, 0, nullptr},  // an empty field
        {"1, 2;3, x4", 0, 0, nullptr},
        {"1/0", 0, 0, nullptr},
        {"abc", 0, 0, nullptr},       // no digit: cut to "a"
        {"[1, 2]", 0, 0, nullptr},    // only the end is trimmed
        {"1, 2;3;4, 5, 6", 3, 2, "1, 2;3, 3;4, 5"},
    };
    // Ragged rows are evened out. A short row repeats its field, and the first row fixes the
    // width, so "1, 2;3;4, 5, 6" becomes 3×2 with 3, 3 and 4, 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Matrix m = parse("5, 6");  // a rejected text replaces what was there
        const bool ok = Matrix::Parse(m, c.text);
        EXPECT_EQ(ok, c.printed != nullptr);
        if (!ok) {
            // A rejected text leaves the 1×1 zero matrix, not the earlier 5, 6.
            EXPECT_EQ(m.str(), "0");
            EXPECT_EQ(m.rows(), 1);
            continue;
        }
        EXPECT_EQ(m.rows(), c.rows);
        EXPECT_EQ(m.cols(), c.cols);
        EXPECT_EQ(m.str(), c.printed);
    }
    // The 0×0 identity prints as empty text, while a default Matrix is 1×1 and prints "0".
    EXPECT_EQ(Matrix::identity(0).str(), "");
    EXPECT_EQ(Matrix::identity(3).str(), "1, 0, 0;0, 1, 0;0, 0, 1");
    EXPECT_EQ(Matrix().str(), "0");
}

// A text whose shape would exceed the element limit is refused before any
// element is read.
TEST(Matrix, OversizedTextRefused) {
    // The shape is 5000 columns by 4000 rows, that is, 20,000,000 elements.
    std::string t = "1";
    for (int j = 1; j < 5000; ++j) t += ",1";
    for (int i = 1; i < 4000; ++i) t += ";1";
    Matrix m;
    EXPECT_FALSE(Matrix::Parse(m, t.c_str()));
    EXPECT_EQ(m.str(), "0");
}

TEST(Matrix, ArithmeticAgainstFractionsOracle) {
    // Each oracle row has seven fields: a, b, c, a + c, a - c, a·b, and the trace of a·aᵀ.
    for (const auto& c : kvtest::matrixOracle("arith", 5, 40)) {
        ASSERT_EQ(c.size(), 7u);
        const Matrix a = parse(c[0]), b = parse(c[1]), cm = parse(c[2]);
        SCOPED_TRACE(c[0]);
        EXPECT_EQ((a + cm).str(), c[3]);
        EXPECT_EQ((a - cm).str(), c[4]);
        EXPECT_EQ((a * b).str(), c[5]);
        Fraction tr;
        ASSERT_TRUE(kv::MatrixTrace(tr.record(), (a * a.transpose()).record()));
        EXPECT_EQ(tr.str(), c[6]);
        // Negation, and the destination as an operand.
        Matrix n;
        kv::MatrixNegate(n.record(), a.record());
        Matrix s = a;
        kv::MatrixAdd(s.record(), s.record(), n.record());
        // a + (-a), written into a's own copy, must give the zero matrix of a's shape.
        EXPECT_EQ(s.str(), Matrix(a.rows(), a.cols()).str());
    }
}

TEST(Matrix, ShapeMismatchesRefusedDestinationKept) {
    const Matrix a = parse("1, 2, 3;4, 5, 6"), b = parse("1, 2;3, 4");
    Matrix r = parse("9");
    EXPECT_FALSE(kv::MatrixAdd(r.record(), a.record(), b.record()));
    EXPECT_FALSE(kv::MatrixSub(r.record(), a.record(), b.record()));
    // Each call needs a shape that a (2×3) lacks. a·a needs 3 columns to meet 3 rows. Row augment
    // needs equal widths (3 vs 2). Column augment with a 1×3 needs equal heights (2 vs 1). Power
    // and trace need a square matrix.
    EXPECT_FALSE(kv::MatrixMul(r.record(), a.record(), a.record()));
    EXPECT_FALSE(kv::MatrixRowAugment(r.record(), a.record(), b.record()));
    EXPECT_FALSE(kv::MatrixColumnAugment(r.record(), a.record(), parse("1, 2, 3").record()));
    EXPECT_FALSE(kv::MatrixPower(r.record(), a.record(), 2));
    Fraction t;
    EXPECT_FALSE(kv::MatrixTrace(t.record(), a.record()));
    EXPECT_EQ(r.str(), "9");
    // The products confirm the shapes: a·aᵀ is 2×2 and aᵀ·a is 3×3.
    EXPECT_EQ((a * a.transpose()).rows(), 2);
    EXPECT_EQ((a.transpose() * a).rows(), 3);
}

TEST(Matrix, ShapeOperations) {
    const Matrix a = parse("1, 2;3, 1/2"), b = parse("5, 6");
    Matrix r;
    ASSERT_TRUE(kv::MatrixRowAugment(r.record(), a.record(), b.record()));
    EXPECT_EQ(r.str(), "1, 2;3, 1/2;5, 6");
    ASSERT_TRUE(kv::MatrixColumnAugment(r.record(), a.record(), b.transpose().record()));
    EXPECT_EQ(r.str(), "1, 2, 5;3, 1/2, 6");
    EXPECT_EQ(parse("1, 2, 3;4, 5, 6").transpose().str(), "1, 4;2, 5;3, 6");
    // 5.9 acts as 5, giving 7 → 2, 10 → 0 and 2 → 2. Below, a modulus of 0 turns every element
    // into 0.
    kv::MatrixModDouble(r.record(), parse("7, -8/3;10, 2").record(), 5.9);
    EXPECT_EQ(r.str(), "2, 2/3;0, 2");
    kv::MatrixModInteger(r.record(), parse("7, 3").record(), Integer(0).record());
    EXPECT_EQ(r.str(), "0, 0");
    // Equality compares values, so an unreduced element equals its reduced form.
    Matrix u = parse("1, 1/2");
    // Writes 2/4 straight into the element, bypassing the reduction that parsing would do.
    kv::SetFromInt32(u.record().elements[0][1].num, 2);
    kv::SetFromInt32(u.record().elements[0][1].den, 4);
    EXPECT_EQ(u.str(), "1, 2/4");
    // Equality fails on shape alone when the other matrix has a second row.
    EXPECT_TRUE(u == parse("1, 1/2"));
    EXPECT_FALSE(u == parse("1, 1/2;1, 1/2"));
}

TEST(Matrix, PowersMatchRepeatedProducts) {
    const Matrix a = parse("1, -2, 1/3;0, 2, 1;4, -1, 1/2");
    Matrix expect = Matrix::identity(3);
    // Starting from the identity for y = 0, each power must match the running product.
    for (int y = 0; y <= 9; ++y) {
        Matrix r;
        ASSERT_TRUE(kv::MatrixPower(r.record(), a.record(), y));
        EXPECT_EQ(r.str(), expect.str()) << y;
        expect = expect * a;
    }
    Matrix r;
    // A negative exponent is refused. The identity raised to a million stays the identity.
    EXPECT_FALSE(kv::MatrixPower(r.record(), a.record(), -1));
    ASSERT_TRUE(kv::MatrixPower(r.record(), Matrix::identity(4).record(), 1000000));
    EXPECT_TRUE(r == Matrix::identity(4));
}

// For integer matrices reducing after every product is reducing once.
TEST(Matrix, PowerModMatchesPowerThenResidues) {
    const Matrix fib = parse("1, 1;1, 0");
    Matrix r;
    // fib^10 is [[89, 55], [55, 34]]. Modulo 7 in balanced form, 89 → -2, 55 → -1 and 34 → -1.
    ASSERT_TRUE(kv::MatrixPowerMod(r.record(), fib.record(), Integer(10).record(), Integer(7).record()));
    EXPECT_EQ(r.str(), "-2, -1;-1, -1");  // F11 = 89 ≡ −2 (mod 7)
    const Matrix a = parse("3, -7, 2;5, 0, -1;1, 1, 9");
    for (int y : {0, 1, 2, 5, 17, 40}) {
        // Three kinds of modulus are tried: a seven-digit one, the small composite 12, and one
        // just above 2^64.
        for (const char* q : {"1000003", "12", "18446744073709551629"}) {
            Matrix p, expect;
            ASSERT_TRUE(kv::MatrixPower(p.record(), a.record(), y));
            kv::MatrixModInteger(expect.record(), p.record(), Integer(q).record());
            if (y == 0) expect = Matrix::identity(3);  // the identity is not reduced
            ASSERT_TRUE(kv::MatrixPowerMod(r.record(), a.record(), Integer(y).record(), Integer(q).record()));
            EXPECT_EQ(r.str(), expect.str()) << y << " mod " << q;
        }
    }
    // An exponent of several limbs: Fermat on the 1×1 matrix (3) modulo a prime.
    ASSERT_TRUE(kv::MatrixPowerMod(r.record(), parse("3").record(), Integer("1000000006").record(),
                                   Integer("1000000007").record()));
    EXPECT_EQ(r.str(), "1");
    ASSERT_TRUE(kv::MatrixPowerMod(r.record(), parse("2").record(), Integer("18446744073709551616").record(),
                                   Integer("1000000007").record()));
    EXPECT_EQ(r.str(), "-36938478");  // Python: pow(2, 2**64, 10**9 + 7), balanced
    // A negative exponent is refused.
    EXPECT_FALSE(kv::MatrixPowerMod(r.record(), fib.record(), Integer(-1).record(), Integer(7).record()));
    // With modulus 1, the identity's power still prints as the identity, unreduced.
    ASSERT_TRUE(kv::MatrixPowerMod(r.record(), Matrix::identity(2).record(), Integer(5).record(), Integer(1).record()));
    EXPECT_EQ(r.str(), "1, 0;0, 1");
}
