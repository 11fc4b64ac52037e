// BigInteger products, quotients, residues, powers and shifts called through
// the host, with their exceptions and nil outcomes; GMP says what the values are.
#include <cmath>
#include <random>

#include "BigIntHostUtil.h"
#include "integer/GmpOracle.h"

namespace {

using host::ObjRef;
using host::Value;
using kvtest::call;
using kvtest::big;
using kvtest::exceptionName;
using kvtest::randomDecimal;
using kvtest::rt;
using kvtest::textOf;
using Z = kvtest::Mpz;

// Class name passed as the class argument of every BigInteger method call here.
constexpr const char* BI = "BigInteger";

const char* kMul = "Operator_Multiply(x As BigInteger) As BigInteger";
const char* kDiv = "Operator_Divide(x As BigInteger) As BigInteger";
const char* kMod = "Operator_Modulo(x As BigInteger) As BigInteger";
const char* kModInt = "Operator_Modulo(x As Integer) As BigInteger";
const char* kPow = "Operator_Power(x As double) As BigInteger";
const char* kPowBI = "kvPowBI(x As BigInteger, y As Double) As BigInteger";

// Every pair of sizes, measured in decimal digits, is tried with a fixed seed, so failures repeat.
TEST(BigIntegerArith, ProductsQuotientsResiduesAgainstGmp) {
    std::mt19937_64 rng(2201);
    const int sizes[] = {1, 9, 10, 20, 45, 200, 1500};
    for (int da : sizes) {
        for (int db : sizes) {
            const std::string sa = randomDecimal(rng, da), sb = randomDecimal(rng, db);
            SCOPED_TRACE(sa + " " + sb);
            ObjRef a = big(sa), b = big(sb);
            Z za(sa.c_str()), zb(sb.c_str()), want, half;
            mpz_mul(want.v, za.v, zb.v);
            EXPECT_EQ(textOf(call(rt(), BI, kMul, a, {Value::object(b)}).value.obj), want.str());
            // Division truncates toward zero, matching mpz_tdiv_q: -7 / 2 gives -3.
            mpz_tdiv_q(want.v, za.v, zb.v);
            EXPECT_EQ(textOf(call(rt(), BI, kDiv, a, {Value::object(b)}).value.obj), want.str());
            // Balanced residue: GMP's non-negative remainder, moved down by
            // |b| when above |b| / 2.
            mpz_abs(zb.v, zb.v);
            // Takes the remainder against |b|. For 18 mod 5 the remainder is 3, which is above 5 /
            // 2 = 2, so the result is 3 - 5 = -2.
            mpz_fdiv_r(want.v, za.v, zb.v);
            // half = floor(|b| / 2), so a remainder equal to half stays as it is: 17 mod 5 gives
            // 2.
            mpz_fdiv_q_2exp(half.v, zb.v, 1);
            if (mpz_cmp(want.v, half.v) > 0) mpz_sub(want.v, want.v, zb.v);
            EXPECT_EQ(textOf(call(rt(), BI, kMod, a, {Value::object(b)}).value.obj), want.str());
            mpz_mul(want.v, za.v, za.v);
            EXPECT_EQ(textOf(call(rt(), BI, "kvSqr() As BigInteger", a).value.obj), want.str());
            // The global kvSqrBI must give the same square as the kvSqr method.
            EXPECT_EQ(textOf(call(rt(), "", "kvSqrBI(x As BigInteger) As BigInteger", {}, {Value::object(a)}).value.obj),
                      want.str());
            // None of these calls may modify the receiver.
            EXPECT_EQ(textOf(a), Z(sa.c_str()).str()) << "operand unchanged";
        }
    }
}

TEST(BigIntegerArith, IntegerModulusAndSmallCases) {
    struct Case {
        const char* a;
        std::int32_t m;
        const char* want;
    } cases[] = {{"17", 5, "2"}, {"17", -5, "0"}, {"18", 5, "-2"}, {"-17", 5, "-2"}, {"-3", 2, "1"},
                 {"123456789012345678901234567890", 1000000007, "197434842"}};
    for (const auto& c : cases) {
        auto r = call(rt(), BI, kModInt, big(c.a), {Value::integer(c.m)});
        EXPECT_EQ(textOf(r.value.obj), c.want) << c.a << " mod " << c.m;
    }
    // The BigInteger modulus also balances around zero: -17 mod 5 gives -2 and -3 mod 2 gives 1.
    EXPECT_EQ(textOf(call(rt(), BI, kDiv, big("-7"), {Value::object(big("2"))}).value.obj), "-3");
    EXPECT_EQ(textOf(call(rt(), BI, kMod, big("17"), {Value::object(big("-5"))}).value.obj), "2");
}

TEST(BigIntegerArith, DivisionByZero) {
    ObjRef a = big("-12345678901234567890");
    ObjRef zero = big("0");
    // Division by zero raises kvDivideByZeroException and returns the receiver object itself.
    auto d = call(rt(), BI, kDiv, a, {Value::object(zero)});
    EXPECT_EQ(exceptionName(d), "kvDivideByZeroException");
    EXPECT_EQ(d.value.obj, a) << "the receiver comes back";
    for (auto m : {call(rt(), BI, kMod, a, {Value::object(zero)}), call(rt(), BI, kModInt, a, {Value::integer(0)})}) {
        EXPECT_EQ(exceptionName(m), "kvDivideByZeroException");
        ASSERT_TRUE(m.value.obj);
        // Both modulo forms raise but return a new object that holds a copy of the receiver's
        // value.
        EXPECT_NE(m.value.obj, a) << "a new object holding a copy";
        EXPECT_EQ(textOf(m.value.obj), "-12345678901234567890");
    }
}

TEST(BigIntegerArith, Powers) {
    struct Case {
        const char* base;
        double y;
        const char* want;  // null: kvBadEntryNumberException with the receiver back
    } cases[] = {
        {"7", 2.9, "49"},   {"7", -0.5, "1"}, {"2", 100, "1267650600228229401496703205376"},
        {"-1", -1, "0"},    {"1", -7, "1"},   {"-3", 3, "-27"},
        {"0", 0, nullptr},  {"0", -3, nullptr}, {"0", -0.9, nullptr}, {"0", 4, "0"},
        {"2", -2147483648.0, "0"}, {"2", -2147483648.9, "0"},  // the last Integer exponent
        {"2", 2147483648.0, nullptr}, {"2", -1e300, nullptr},  // no Integer exponent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + "^" + std::to_string(c.y));
        ObjRef b = big(c.base);
        // The method and the global kvPowBI must agree on every case.
        auto r = call(rt(), BI, kPow, b, {Value::real(c.y)});
        auto g = call(rt(), "", kPowBI, {}, {Value::object(b), Value::real(c.y)});
        for (const auto& res : {r, g}) {
            if (c.want) {
                EXPECT_FALSE(res.exception);
                EXPECT_EQ(textOf(res.value.obj), c.want);
            } else {
                EXPECT_EQ(exceptionName(res), "kvBadEntryNumberException");
                // A refused exponent returns the base object itself.
                EXPECT_EQ(res.value.obj, b);
            }
        }
    }
    std::mt19937_64 rng(2202);
    for (int e : {3, 17, 64, 255}) {
        const std::string s = randomDecimal(rng, 30);
        Z z(s.c_str()), want;
        mpz_pow_ui(want.v, z.v, static_cast<unsigned long>(e));
        // Adding 0.25 to the exponent must not change the integer power.
        EXPECT_EQ(textOf(call(rt(), BI, kPow, big(s), {Value::real(e + 0.25)}).value.obj), want.str());
    }
}

TEST(BigIntegerArith, Shifts) {
    const char* left = "kvShiftLeft(x As BigInteger, n As Integer) As BigInteger";
    const char* right = "kvShiftRight(x As BigInteger, n As Integer) As BigInteger";
    struct Case {
        const char* x;
        std::int32_t n;
        const char* l;
        const char* r;
    } cases[] = {
        {"-5", 1, "-10", "-2"}, {"3", -2, "12", "0"}, {"4294967295", 32, "18446744069414584320", "0"},
        {"-18446744073709551616", 33, "-158456325028528675187087900672", "-2147483648"}, {"0", 7, "0", "0"},
    };
    for (const auto& c : cases) {
        ObjRef x = big(c.x);
        EXPECT_EQ(textOf(call(rt(), "", left, {}, {Value::object(x), Value::integer(c.n)}).value.obj), c.l);
        EXPECT_EQ(textOf(call(rt(), "", right, {}, {Value::object(x), Value::integer(c.n)}).value.obj), c.r);
    }
    for (const char* decl : {left, right}) {
        auto r = call(rt(), "", decl, {}, {Value::nil(), Value::integer(3)});
        // Both shifts return nil and raise kvNilObjectException for a nil argument.
        EXPECT_FALSE(r.value.obj);
        EXPECT_EQ(exceptionName(r), "kvNilObjectException");
    }
}

TEST(BigIntegerArith, NilOperands) {
    ObjRef a = big("5");
    for (const char* decl : {kMul, kDiv, kMod}) {
        SCOPED_TRACE(decl);
        auto r = call(rt(), BI, decl, a, {Value::nil()});
        // A nil argument returns the receiver and raises nothing.
        EXPECT_EQ(r.value.obj, a) << "nil argument: the receiver";
        EXPECT_FALSE(r.exception);
        r = call(rt(), BI, decl, {}, {Value::object(a)});
        // A nil receiver returns nil and raises nothing.
        EXPECT_FALSE(r.value.obj) << "nil receiver: nil";
        EXPECT_FALSE(r.exception);
    }
    struct Unary {
        const char* cls;
        const char* decl;
        std::vector<Value> args;
    };
    // Nil receivers, and the globals' nil object arguments, give nil with no exception, unlike the
    // shifts.
    const Unary unary[] = {
        {BI, kModInt, {Value::integer(3)}},
        {BI, "kvSqr() As BigInteger", {}},
        {BI, kPow, {Value::real(2)}},
        {"", "kvSqrBI(x As BigInteger) As BigInteger", {Value::nil()}},
        {"", kPowBI, {Value::nil(), Value::real(2)}},
    };
    for (const auto& u : unary) {
        std::vector<Value> args = u.args;
        auto r = call(rt(), u.cls, u.decl, {}, args);
        EXPECT_FALSE(r.value.obj) << u.decl;
        EXPECT_FALSE(r.exception) << u.decl;
    }
}

} // namespace

namespace {

// A dropped result lends its limbs to the next one: every value must come out
// as from a fresh record whatever buffer it was given (larger, smaller, or the
// remains of a negative or zero value), and results kept alive are untouched
// by later ones.
TEST(BigIntegerArith, ResultsOnReusedLimbsAgainstGmp) {
    std::mt19937_64 rng(1826);
    // The sizes are in decimal digits.
    const int sizes[] = {1, 5, 10, 40, 300, 2600};  // the last beyond what is kept
    const char* ops[] = {"Operator_Add(x As BigInteger) As BigInteger",
                         "Operator_Subtract(x As BigInteger) As BigInteger", kMul, kDiv};
    struct Kept {
        ObjRef obj;
        std::string want;
    };
    // Five slots hold recent results. Overwriting a slot drops the result it held, so those limbs
    // can be lent to a later result.
    std::vector<Kept> alive(5);
    for (int step = 0; step < 240; ++step) {
        const std::string sa = randomDecimal(rng, sizes[rng() % 6]);
        // Every seventh step uses the same text for both operands, so subtraction gives zero.
        const std::string sb = step % 7 == 0 ? sa : randomDecimal(rng, sizes[rng() % 6]);  // a - a is zero
        const int op = static_cast<int>(rng() % 4);
        SCOPED_TRACE(std::string(ops[op]) + " " + sa + " " + sb);
        Z za(sa.c_str()), zb(sb.c_str()), want;
        switch (op) {
        case 0: mpz_add(want.v, za.v, zb.v); break;
        case 1: mpz_sub(want.v, za.v, zb.v); break;
        case 2: mpz_mul(want.v, za.v, zb.v); break;
        // Any other op index is the truncating division.
        default: mpz_tdiv_q(want.v, za.v, zb.v); break;
        }
        ObjRef a = big(sa), b = big(sb);
        ObjRef r = call(rt(), BI, ops[op], a, {Value::object(b)}).value.obj;
        // ASSERT stops the test at the first wrong value, since later steps reuse buffers that
        // this result may have left behind.
        ASSERT_EQ(textOf(r), want.str());
        // Results die in a shifting order, so the kept buffers come in every size.
        alive[rng() % alive.size()] = {r, want.str()};
        // Every result still kept is rechecked after each step, so a later result written into a
        // buffer still in use would show up here.
        for (const Kept& k : alive) {
            if (k.obj) {
                ASSERT_EQ(textOf(k.obj), k.want);
            }
        }
    }
}

} // namespace
