// Complex arithmetic and elementary functions against MPC at 16, 50 and 200
// digits: random operands off the branch cuts, both printed parts within one
// unit in their last digit.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ComplexOracle.h"
#include "complex/Complex.h"
#include "complex/ComplexFunctions.h"

namespace {

using kv::BigComplex;
using kvtest::Mpc;

// Saves the working and output precision on construction, sets both to `digits`, and writes the
// saved values back on destruction, so each pass of a test loop ends with the global settings it
// started with.
struct Precision {
    explicit Precision(int digits) : words(kv::precisionWords), out(kv::outputDigits) {
        kv::SetPrecision(digits);
        kv::SetOutputPrecision(digits);
    }
    ~Precision() {
        kv::precisionWords = words;
        kv::outputDigits = out;
    }
    int words, out;
};

// A random part m x 10^e, m with `digits` digits in [1, 10), e in [lo, hi], random sign.
std::string randomPart(std::mt19937_64& g, int digits, int lo, int hi) {
    // Each piece takes its own draw from g, so the sign, leading digit, other digits and exponent
    // vary independently.
    std::string s = g() % 2 ? "-" : "";
    // The leading digit is 1 to 9, so no part is ever zero; with digits 3, lo -3 and hi 3 a draw
    // could read -4.07e-2.
    s += char('1' + g() % 9);
    s += '.';
    for (int i = 1; i < digits; ++i) s += char('0' + g() % 10);
    s += 'e';
    // g() % (hi - lo + 1) lies in 0..hi-lo, and adding lo gives lo..hi; for lo -3 and hi 1 that is
    // five exponents, -3 to 1.
    s += std::to_string(lo + static_cast<int>(g() % (hi - lo + 1)));
    return s;
}

kv::Complex randomComplex(std::mt19937_64& g, int digits, int lo, int hi) {
    kv::Complex z;
    kv::FloatParse(z.rec().re, randomPart(g, digits, lo, hi).c_str());
    kv::FloatParse(z.rec().im, randomPart(g, digits, lo, hi).c_str());
    return z;
}

constexpr int kDigits[] = {16, 50, 200};
// About 3.33 bits per decimal digit, tripled, plus 256 guard bits: 16 digits give 159 + 256 = 415
// bits.
mpfr_prec_t oracleBits(int digits) { return static_cast<mpfr_prec_t>(digits * 3.33 * 3) + 256; }

struct Unary {
    const char* name;
    void (*ours)(BigComplex&, const BigComplex&);
    int (*theirs)(mpc_ptr, mpc_srcptr, mpc_rnd_t);
    int lo, hi;  // decimal exponent range of the operand parts
};

// The upper exponent bound is lower for exp and the trigonometric and hyperbolic functions: hi 1
// keeps each part below 100, and hi 0 keeps it below 10.
const Unary kUnary[] = {
    {"sqrt", kv::ComplexSqrt, mpc_sqrt, -3, 3},
    {"sqr", kv::ComplexSqr, mpc_sqr, -3, 3},
    {"exp", kv::ComplexExp, mpc_exp, -3, 1},
    {"log", kv::ComplexLog, mpc_log, -3, 3},
    {"sin", kv::ComplexSin, mpc_sin, -3, 1},
    {"cos", kv::ComplexCos, mpc_cos, -3, 1},
    {"tan", kv::ComplexTan, mpc_tan, -3, 0},
    {"sinh", kv::ComplexSinh, mpc_sinh, -3, 1},
    {"cosh", kv::ComplexCosh, mpc_cosh, -3, 1},
    {"tanh", kv::ComplexTanh, mpc_tanh, -3, 0},
    {"asin", kv::ComplexASin, mpc_asin, -3, 2},
    {"acos", kv::ComplexACos, mpc_acos, -3, 2},
    {"atan", kv::ComplexATan, mpc_atan, -3, 2},
    {"asinh", kv::ComplexASinh, mpc_asinh, -3, 2},
    {"acosh", kv::ComplexACosh, mpc_acosh, -3, 2},
    {"atanh", kv::ComplexATanh, mpc_atanh, -3, 2},
};

TEST(ComplexAccuracy, ElementaryFunctionsAgreeWithMpc) {
    // A fixed seed makes every run draw the same operands; one generator runs through all
    // precisions and functions, so adding a row to kUnary changes the operands of every row after
    // it.
    std::mt19937_64 g(20261216);
    for (int digits : kDigits) {
        Precision p(digits);
        const int samples = digits == 200 ? 6 : 25;
        for (const Unary& f : kUnary) {
            for (int i = 0; i < samples; ++i) {
                const kv::Complex z = randomComplex(g, digits, f.lo, f.hi);
                kv::Complex r;
                f.ours(r.rec(), z.rec());
                // The oracle works far above `digits`, so its own rounding does not decide the
                // comparison.
                Mpc a(oracleBits(digits)), want(oracleBits(digits));
                kvtest::toMpc(a.v, z.rec());
                // MPC_RNDNN rounds both the real and the imaginary part to nearest.
                f.theirs(want.v, a.v, MPC_RNDNN);
                // An empty string means both parts agree; any other text describes the mismatch
                // and is shown with the function name and operand.
                EXPECT_EQ(kvtest::partsDisagree(r.rec(), want.v, digits), "")
                    << f.name << z.str(digits) << " at " << digits << " digits";
            }
        }
    }
}

TEST(ComplexAccuracy, ArithmeticAndPowersAgreeWithMpc) {
    std::mt19937_64 g(7);
    for (int digits : kDigits) {
        Precision p(digits);
        const int samples = digits == 200 ? 10 : 40;
        for (int i = 0; i < samples; ++i) {
            const kv::Complex z = randomComplex(g, digits, -3, 3), w = randomComplex(g, digits, -3, 3);
            const kv::Complex u = randomComplex(g, digits, -1, 0);
            // g() % 41 is 0..40, so n runs from -20 to 20, covering negative powers and zero.
            const std::int32_t n = static_cast<std::int32_t>(g() % 41) - 20;
            Mpc a(oracleBits(digits)), b(oracleBits(digits)), c(oracleBits(digits)), want(oracleBits(digits));
            kvtest::toMpc(a.v, z.rec());
            kvtest::toMpc(b.v, w.rec());
            kvtest::toMpc(c.v, u.rec());
            struct Case {
                const char* name;
                kv::Complex ours;
                int (*theirs)(mpc_ptr, mpc_srcptr, mpc_srcptr, mpc_rnd_t);
                mpc_srcptr x, y;
            } cases[] = {
                {"+", z + w, mpc_add, a.v, b.v},
                {"-", z - w, mpc_sub, a.v, b.v},
                {"*", z * w, mpc_mul, a.v, b.v},
                {"/", z / w, mpc_div, a.v, b.v},
                {"^", {}, mpc_pow, a.v, c.v},
            };
            // The power case starts empty in the table because ComplexPow writes into a record; it
            // is filled here before the loop reads it.
            kv::ComplexPow(cases[4].ours.rec(), z.rec(), u.rec());
            for (auto& k : cases) {
                k.theirs(want.v, k.x, k.y, MPC_RNDNN);
                // k.y is compared with b.v to print whichever second operand the case used, w or
                // u.
                EXPECT_EQ(kvtest::partsDisagree(k.ours.rec(), want.v, digits), "")
                    << z.str(digits) << ' ' << k.name << ' ' << (k.y == b.v ? w : u).str(digits);
            }
            kv::Complex r;
            kv::ComplexPowInt(r.rec(), z.rec(), n);
            mpc_pow_si(want.v, a.v, n, MPC_RNDNN);
            EXPECT_EQ(kvtest::partsDisagree(r.rec(), want.v, digits), "") << z.str(digits) << " ^ " << n;
        }
    }
}

} // namespace
