// Each allocation of an operation made to fail in turn: the operation throws
// SizeError and its destination keeps its value. The sanitizer build's leak
// checker then shows whether the failed attempts released what they took.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "integer/BigInteger.h"
#include "rational/Elimination.h"
#include "rational/Matrix.h"
#include "rational/Poly.h"

using kv::Fraction;
using kv::Matrix;
using kv::Poly;

namespace {

// Fails allocation 1, 2, ... of op until op runs through; returns the number
// of attempts that failed.
long failEachAllocation(const std::function<void()>& op, const std::function<std::string()>& destination) {
    const std::string before = destination();
    for (long k = 1; k < 100000; ++k) {
        kv::gAllocationsBeforeFailure = k;
        bool threw = false;
        try {
            op();
        } catch (const kv::SizeError&) {
            threw = true;
        }
        const bool reached = kv::gAllocationsBeforeFailure == 0;
        kv::gAllocationsBeforeFailure = 0;
        if (!reached) {
            EXPECT_FALSE(threw) << "SizeError with no failed allocation";
            return k - 1;
        }
        if (threw) {
            EXPECT_EQ(destination(), before) << "allocation " << k << " failed";
        }
        if (::testing::Test::HasFailure()) return k;
    }
    ADD_FAILURE() << "the operation never ran through";
    return 0;
}

// Six rows or more take the multimodular path, fewer the elimination over Q.
const char* const kMatrices[] = {
    "1/2, 3, -4/7;5, 6/11, 7;8, -9, 10/3",
    "1/2, 3, -4/7, 1, 0, 2;5, 6/11, 7, -1, 3, 1;8, -9, 10/3, 2, 2, 2;1, 1, 1, 1, 1, 9/5;"
    "0, 2, 0, 3, 0, 4;7, 0, -5, 0, 3/4, 0",
};

TEST(FailurePaths, MatrixInverseAndDeterminant) {
    for (const char* text : kMatrices) {
        const Matrix a(text);
        Matrix inv("1, 2;3, 4");
        Fraction det(7);
        EXPECT_GT(failEachAllocation([&] { kv::MatrixInverse(inv.record(), a.record()); }, [&] { return inv.str(); }), 0)
            << text;
        EXPECT_GT(failEachAllocation([&] { kv::MatrixDeterminant(det.record(), a.record()); }, [&] { return det.str(); }),
                  0)
            << text;
        Matrix expected;
        kv::MatrixInverse(expected.record(), a.record());
        EXPECT_EQ(inv.str(), expected.str()) << text;
    }
}

TEST(FailurePaths, PolynomialDivisionAndGcd) {
    const Poly a("3, -1/2, 0, 7, 2, 1"), b("1, 4/3, -2, 1");
    const Poly ab = a * b, bb = b * b;
    Poly q("5"), r("6"), g("7");
    EXPECT_GT(failEachAllocation([&] { kv::divEuclid(q.record(), r.record(), a.record(), b.record()); },
                                 [&] { return q.str() + " | " + r.str(); }),
              0);
    EXPECT_GT(failEachAllocation([&] { kv::polyGCD(g.record(), ab.record(), bb.record()); },
                                 [&] { return g.str(); }),
              0);
    EXPECT_EQ(g.str(), gcd(ab, bb).str());
}

} // namespace
