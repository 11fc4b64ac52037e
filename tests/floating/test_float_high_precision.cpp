// exp, log, sin, cos and atan change method at word counts (binary
// splitting and the AGM above them): results on both sides of the change, and
// far above it, stay within one unit of the last place against MPFR, as do
// the functions built on them. Random arguments (fixed seed) over each
// function's range plus the points where the methods are weakest: pieces of
// the argument that are zero, arguments near 1 for log, near multiples of
// pi/2 for sin and cos, tiny and huge ones for atan.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FloatOracle.h"
#include "floating/BitBurst.h"
#include "floating/Elementary.h"
#include "floating/Float.h"
#include "floating/Trig.h"

namespace {

using kv::BigFloat;
using kv::Float;
using kvtest::Mpfr;

struct Words {
    explicit Words(int w) : saved(kv::precisionWords) { kv::precisionWords = w; }
    ~Words() { kv::precisionWords = saved; }
    int saved;
};

struct Unary {
    const char* name;
    void (*ours)(BigFloat&, const BigFloat&);
    int (*theirs)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
};

const Unary kFunctions[] = {
    {"exp", kv::FloatExp, mpfr_exp},    {"log", kv::FloatLog, mpfr_log},      {"sin", kv::FloatSin, mpfr_sin},
    {"cos", kv::FloatCos, mpfr_cos},    {"atan", kv::FloatAtan, mpfr_atan},   {"tan", kv::FloatTan, mpfr_tan},
    {"asin", kv::FloatAsin, mpfr_asin}, {"log1p", kv::FloatLogOnePlus, mpfr_log1p}, {"cosh", kv::FloatCosh, mpfr_cosh},
};

// |ours - exact| in units of the last place of a w-word result; at most one.
void Check(const Unary& f, const Float& x, int w) {
    Float r;
    f.ours(r.rec(), x.rec());
    Mpfr X(64 * w + 64, x.rec()), want(32 * w + 256);
    f.theirs(want.v, X.v, MPFR_RNDN);
    EXPECT_LE(kvtest::ulpsOff(r.rec(), want.v, w), 1.0) << f.name << "(" << x.str(30) << "...) at " << w << " words";
}

// A w-word value m * 2^e with a random full mantissa.
Float RandomFloat(std::mt19937_64& g, int w, int e) {
    std::string digits;
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < 10 * w; ++i) digits += char('0' + digit(g));
    Float m(("0." + digits).c_str());
    return m * Float::pow2(e);
}

// Arguments where a piece of the expansion is zero or the method loses bits.
std::vector<std::string> SpecialArguments(const char* name, int w) {
    const std::string bits = std::to_string(32 * w);
    if (std::string(name) == "log" || std::string(name) == "log1p")
        return {"0.5", "1.0000000000000000000000000000001", "0.999999999999", "1e-3000", "1e40000",
                "1." + std::string(static_cast<std::size_t>(w * 3), '0') + "7"};
    if (std::string(name) == "atan") return {"1e-50", "1e-700", "0.015625", "1e60", "0.99999999999999"};
    return {"0.5", "0.0078125", "1e-100", "-1e-40", "355", "-104348", "1e6"};
}

class HighPrecision : public ::testing::TestWithParam<int> {};

// Many word counts around the change of method and above it.
TEST_P(HighPrecision, WithinOneUlpOfMpfr) {
    const int w = GetParam();
    Words words(w);
    std::mt19937_64 g(1234 + w);
    std::uniform_int_distribution<int> exponent(-40, 6);
    for (const Unary& f : kFunctions) {
        for (const std::string& s : SpecialArguments(f.name, w)) {
            const Float x(s.c_str());
            if (std::string(f.name) != "asin" || abs(x) <= Float(1)) Check(f, x, w);
        }
        for (int i = 0; i < 4; ++i) {
            Float x = RandomFloat(g, w, exponent(g));
            if (i & 1) x = -x;
            const std::string name = f.name;
            if (name == "log" || name == "log1p") x = abs(x);
            if (name == "asin" && abs(x) >= Float(1)) continue;
            Check(f, x, w);
        }
    }
}

// Each side of each function's change of method.
INSTANTIATE_TEST_SUITE_P(Words, HighPrecision,
                         ::testing::Values(30, kv::kLogAgmWords - 1, kv::kLogAgmWords, kv::kSinCosBitBurstWords - 1,
                                           kv::kSinCosBitBurstWords, kv::kAtanBitBurstWords - 1, kv::kAtanBitBurstWords,
                                           kv::kExpBitBurstWords - 1, kv::kExpBitBurstWords));

// Ten thousand digits: the pieces of many lengths all take part.
TEST(HighPrecision, TenThousandDigits) {
    Words words(1251);
    std::mt19937_64 g(99);
    for (const Unary& f : kFunctions) {
        if (std::string(f.name) == "asin" || std::string(f.name) == "cosh") continue;
        Check(f, RandomFloat(g, 1251, 0), 1251);
    }
    Check(kFunctions[0], Float("-123.456"), 1251);
    Check(kFunctions[2], Float("1e5"), 1251);
}

} // namespace
