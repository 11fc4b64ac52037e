// Elimination, echelon forms, determinant, inverse and null space against
// Python's fractions (tests/rational/matrix_oracle.py), plus the small
// fixtures whose exact shape matters.
#include <gtest/gtest.h>

#include <string>

#include "MatrixOracle.h"
#include "integer/MulDiv.h"
#include "rational/Elimination.h"
#include "rational/Matrix.h"

using kv::Fraction;
using kv::Matrix;

namespace {

Matrix parse(const std::string& text) {
    Matrix m;
    EXPECT_TRUE(Matrix::Parse(m, text.c_str())) << text;
    return m;
}

Matrix eliminated(const Matrix& a, std::int32_t& parity) {
    Matrix e;
    kv::eliminate(e.record(), a.record(), parity);
    return e;
}

// Rank by the elimination itself: the number of non-zero rows.
int rankOf(const Matrix& a) {
    std::int32_t parity;
    const Matrix e = eliminated(a, parity);
    int r = 0;
    for (int i = 0; i < e.rows(); ++i)
        for (int j = 0; j < e.cols(); ++j)
            if (!e.at(i, j).isZero()) {
                ++r;
                break;
            }
    return r;
}

bool isZero(const Matrix& m) {
    for (int i = 0; i < m.rows(); ++i)
        for (int j = 0; j < m.cols(); ++j)
            if (!m.at(i, j).isZero()) return false;
    return true;
}

// Both the Gauss-Jordan and the multimodular forms, whatever the size.
void checkDetAndInverse(const Matrix& a, const std::string& det, const std::string& inverse) {
    Fraction d1, d2;
    Matrix inv1, inv2;
    const bool ok1 = kv::invertWithDeterminant(inv1.record(), d1.record(), a.record());
    kv::MatrixDeterminantMultimodular(d2.record(), a.record());
    const bool ok2 = kv::MatrixInverseMultimodular(inv2.record(), a.record());
    EXPECT_EQ(d1.str(), det);
    EXPECT_EQ(d2.str(), det);
    EXPECT_EQ(ok1, inverse != "-");
    EXPECT_EQ(ok2, inverse != "-");
    if (inverse == "-") return;
    EXPECT_EQ(inv1.str(), inverse);
    EXPECT_EQ(inv2.str(), inverse);
    EXPECT_TRUE(a * inv1 == Matrix::identity(a.rows()));
}

} // namespace

TEST(Elimination, SmallFixtures) {
    struct Case {
        const char* a;
        const char* echelon;
        int parity;
        const char* rowEchelon;
    };
    const Case cases[] = {
        {"1, 2;3, 4", "3, 4;0, 2/3", -1, "1, 0;0, 1"},
        {"0, 1;1, 0", "1, 0;0, 1", -1, "1, 0;0, 1"},
        {"1, 2;2, 4", "2, 4;0, 0", -1, "1, 2;0, 0"},
        {"1, 2, 3;4, 5, 6;7, 8, 9", "7, 8, 9;0, 6/7, 12/7;0, 0, 0", 1, "1, 0, -1;0, 1, 2;0, 0, 0"},
        // The second row's pivot lies right of the diagonal: neither scaled
        // nor used to clear its column.
        {"2, 4, 1;1, 2, 3", "2, 4, 1;0, 0, 5/2", 1, "1, 2, 1/2;0, 0, 5/2"},
        {"0, 0;0, 5;0, 3", "0, 5;0, 0;0, 0", -1, "0, 5;0, 0;0, 0"},
        {"4, 5, 6", "4, 5, 6", 1, "1, 5/4, 3/2"},  // a single row is left as it is
        // Ties keep the earlier row; an unreduced entry below comes out reduced.
        {"-2, 1;2, 3", "-2, 1;0, 4", 1, "1, 0;0, 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        std::int32_t parity = 0;
        const Matrix e = eliminated(parse(c.a), parity);
        EXPECT_EQ(e.str(), c.echelon);
        EXPECT_EQ(parity, c.parity);
        Matrix r;
        kv::reduceDiagonal(r.record(), e.record());
        EXPECT_EQ(r.str(), c.rowEchelon);
    }
    // Unreduced entries, as the pair constructors leave them: the pivot row
    // is never recomputed, a row below is even when its multiplier is 0.
    Matrix m = parse("1, 7;0, 7");
    auto unreduced = [&](int i, int num, int den) {
        kv::BigFraction& x = m.record().elements[i][1];
        kv::SetFromInt32(x.num, num);
        kv::SetFromInt32(x.den, den);
    };
    unreduced(0, 2, 4);
    unreduced(1, 6, 8);
    std::int32_t parity;
    EXPECT_EQ(eliminated(m, parity).str(), "1, 2/4;0, 3/4");
}

TEST(Elimination, ModQFixtures) {
    struct Case {
        const char* a;
        double q;
        const char* echelon;
    };
    const Case cases[] = {
        {"1, 2;3, 4", 5, "3, 4;0, 2"},
        {"1, 2;3, 4", 0, "3, 4;0, 0"},  // a zero modulus makes every residue 0
        {"2, 7;1, 9", 7.9, "2, 7;0, -3"},  // q truncates to 7: 2·9 − 7 = 11 ≡ −3
    };
    for (const Case& c : cases) {
        Matrix e;
        kv::eliminateModQ(e.record(), parse(c.a).record(), c.q);
        EXPECT_EQ(e.str(), c.echelon) << c.a << " mod " << c.q;
    }
}

TEST(Elimination, NullSpaceFixtures) {
    struct Case {
        const char* a;
        double q;  // 0: over the rationals
        int count;
        const char* basis;
    };
    const Case cases[] = {
        {"1, 1, 1;1, 1, 1", 0, 2, "-1, 0;1, -1;0, 1"},
        {"1, 2, 3;4, 5, 6;7, 8, 9", 0, 1, "-1;2;-1"},
        {"1, 2;3, 4", 0, 0, "0"},
        {"2, 4, 1;1, 2, 3", 0, 1, "2;-1;0"},
        {"0;0", 0, 1, "1"},  // one column: the entry becomes 1
        {"1, 2;3, 1", 5, 1, "2;-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        Matrix basis, reduced;
        const Matrix a = parse(c.a);
        const int count = c.q ? kv::nullSpaceModQ(basis.record(), reduced.record(), a.record(), c.q)
                              : kv::nullSpace(basis.record(), reduced.record(), a.record());
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(basis.str(), c.basis);
        EXPECT_EQ(reduced.rows(), a.cols());
        EXPECT_EQ(reduced.cols(), a.rows() + a.cols());
    }
}

TEST(Elimination, DeterminantAndInverseFixtures) {
    checkDetAndInverse(parse("1, 2;3, 4"), "-2", "-2, 1;3/2, -1/2");
    checkDetAndInverse(parse("0, 1;1, 0"), "-1", "0, 1;1, 0");
    checkDetAndInverse(parse("1, 2;2, 4"), "0", "-");
    checkDetAndInverse(parse("5"), "5", "1/5");
    checkDetAndInverse(parse("0"), "0", "-");
    checkDetAndInverse(parse("1/2, 1/3;1/4, 1/5"), "1/60", "12, -20;-15, 30");
    // Denominators sharing a factor above the trial division's primes with
    // one entry, and a power of a small prime.
    checkDetAndInverse(parse("1022117, 0;0, 1"), "1022117", "1/1022117, 0;0, 1");
    checkDetAndInverse(parse("1009, 1;0, 1013"), "1022117", "1/1009, -1/1022117;0, 1/1013");
    checkDetAndInverse(parse("8, 0, 0;0, 4, 2;0, 0, 6"), "192", "1/8, 0, 0;0, 1/4, -1/12;0, 0, 1/6");
    // A zero row: the Hadamard bound is 0 and no prime is tried.
    checkDetAndInverse(parse("1, 2, 3;0, 0, 0;4, 5, 6"), "0", "-");
    Fraction d;
    Matrix empty(0, 0), inv;
    EXPECT_TRUE(kv::invertWithDeterminant(inv.record(), d.record(), empty.record()));
    EXPECT_EQ(d.str(), "1");
}

// Random integer and rational matrices up to 30×30, full rank and not.
TEST(Elimination, AgainstFractionsOracle) {
    for (const auto& c : kvtest::matrixOracle("elim", 2026, 30)) {
        ASSERT_EQ(c.size(), 7u);
        const Matrix a = parse(c[0]);
        SCOPED_TRACE(std::to_string(a.rows()) + "x" + std::to_string(a.cols()) + ": " + c[0].substr(0, 60));
        std::int32_t parity = 0;
        const Matrix e = eliminated(a, parity);
        EXPECT_EQ(e.str(), c[3]);
        EXPECT_EQ(parity, std::stoi(c[4]));
        Matrix r, r2;
        kv::reduceDiagonal(r.record(), e.record());
        EXPECT_EQ(r.str(), c[6]);
        kv::eliminateAndReduce(r2.record(), a.record());
        EXPECT_EQ(r2.str(), c[6]);
        if (a.rows() <= 12) {  // the same through fraction arithmetic at every step
            Matrix e2;
            std::int32_t parity2 = 0;
            kv::eliminateWithFractions(e2.record(), a.record(), parity2);
            EXPECT_EQ(e2.str(), c[3]);
            EXPECT_EQ(parity2, parity);
            kv::reduceDiagonalWithFractions(r2.record(), e.record());
            EXPECT_EQ(r2.str(), c[6]);
        }
        if (a.rows() == a.cols()) {
            checkDetAndInverse(a, c[1], c[2]);
            // det = parity · the product of the echelon form's diagonal.
            Fraction p(parity);
            for (int i = 0; i < e.rows(); ++i) p *= e.at(i, i);
            EXPECT_EQ(p.str(), c[1]);
        }
        const int rank = std::stoi(c[5]);
        Matrix basis, reduced;
        const int count = kv::nullSpace(basis.record(), reduced.record(), a.record());
        EXPECT_EQ(count, a.cols() - rank);
        if (count > 0) {
            EXPECT_EQ(basis.rows(), a.cols());
            EXPECT_EQ(basis.cols(), count);
            EXPECT_TRUE(isZero(a * basis));
            EXPECT_EQ(rankOf(basis.transpose()), count);
            for (int i = 0; i < basis.rows(); ++i)
                for (int j = 0; j < basis.cols(); ++j) EXPECT_TRUE(basis.at(i, j).isIntegral());
        }
    }
}

// Entries of many limbs and with denominators: both determinant and inverse
// paths, including a singular case with large entries.
TEST(Elimination, LargeEntriesAgainstFractionsOracle) {
    for (const auto& c : kvtest::matrixOracle("bigdet", 7, 16)) {
        ASSERT_EQ(c.size(), 3u);
        const Matrix a = parse(c[0]);
        SCOPED_TRACE(std::to_string(a.rows()) + ": " + c[0].substr(0, 60));
        checkDetAndInverse(a, c[1], c[2]);
    }
}

TEST(Elimination, ModQAgainstFractionsOracle) {
    for (const auto& c : kvtest::matrixOracle("elimq", 99, 30)) {
        ASSERT_EQ(c.size(), 3u);
        const Matrix a = parse(c[0]);
        const double q = std::stod(c[1]);
        SCOPED_TRACE(c[0].substr(0, 60) + " mod " + c[1]);
        Matrix e;
        kv::eliminateModQ(e.record(), a.record(), q);
        EXPECT_EQ(e.str(), c[2]);
        // Null vectors modulo q: a·v ≡ 0 and v ≢ 0.
        Matrix basis, reduced;
        const int count = kv::nullSpaceModQ(basis.record(), reduced.record(), a.record(), q);
        if (count == 0) continue;
        Matrix av = a * basis;
        kv::MatrixModDouble(av.record(), av.record(), q);
        EXPECT_TRUE(isZero(av));
        for (int j = 0; j < basis.cols(); ++j) {
            bool nonzero = false;
            for (int i = 0; i < basis.rows(); ++i) {
                kv::Integer v = basis.at(i, j).num() % q;
                nonzero = nonzero || !v.isZero();
            }
            EXPECT_TRUE(nonzero) << "column " << j;
        }
    }
}
