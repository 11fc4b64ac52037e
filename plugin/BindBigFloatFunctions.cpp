// BigFloat global functions: constants, exponential and logarithm, the
// integer-valued operations, and the logarithm of a BigInteger.
#include "floating/Elementary.h"
#include "plugin/BindBigFloat.h"

namespace kv::plugin {
namespace {

BigFloat& F(void* o) { return rec<BigFloat>(o); }

void* Pi() {
    // Pi uses make, not makeFloat, so no range-error check runs.
    return make<BigFloat>([](BigFloat& r) { FloatPi(r); });
}

void* Exp(void* x) {
    if (!x) return nilObject();
    return makeFloat([&](BigFloat& r) { FloatExp(r, F(x)); });
}

void* Log(void* x) {
    if (!x) return nilObject();
    // Both zero and negative arguments are refused before FloatLog runs.
    if (FloatIsNegative(F(x)) || FloatIsZero(F(x))) return fail(Cls::NegativeOrZero);
    return makeFloat([&](BigFloat& r) { FloatLog(r, F(x)); });
}

double Lg2(void* x) {
    // A nil argument returns 0.0 without raising.
    if (!x) return 0.0;
    if (FloatIsNegative(F(x))) {
        raise(Cls::NegativeOrZero);
        return 0.0;
    }
    // Only negatives are refused, so a zero argument reaches FloatTopBit. The result is that value
    // converted to double.
    return FloatTopBit(F(x));
}

// The integer-valued operations return nil for a nil argument.
template <void (*Op)(BigFloat&, const BigFloat&)> void* integral(void* x) {
    if (!x) return nullptr;
    return makeFloat([&](BigFloat& r) { Op(r, F(x)); });
}

bool IsItInteger(void* x) {
    // The return value is required even after raising, so false stands in as the result.
    if (!x) {
        raise(Cls::NilObject);
        return false;
    }
    return FloatIsInteger(F(x));
}

void* NumberFromLog(void* x) {
    if (!x) return emptyString();
    return hostString(FloatNumberFromLog(F(x)));
}

double LogBI(void* x) {
    if (!x) return 0.0;
    const BigInteger& v = rec<BigInteger>(x);
    // size <= 0 covers zero (size 0) and negatives (size < 0). Example: -5 raises NegativeOrZero.
    if (v.size <= 0) {
        raise(Cls::NegativeOrZero);
        return 0.0;
    }
    // f and l are local temporaries. Both are released once the logarithm has been copied out as a
    // double.
    BigFloat f{}, l{};
    FloatFromInteger(f, v);
    FloatLog(l, f);
    double d;
    FloatToDouble(l, d);
    FloatRelease(f);
    FloatRelease(l);
    return d;
}

// Registered under the BigInteger table, although the work is done in BigFloat.
const Bindings table1(Table::BigInteger, {
    {"kvLogBI(x As BigInteger) As Double", guard<LogBI>},
});

const Bindings table2(Table::BigFloat, {
    {"kvPi() As BigFloat", guard<Pi>},
    {"kvExp(x As BigFloat) As BigFloat", guard<Exp>},
    {"kvLog(x As BigFloat) As BigFloat", guard<Log>},
    {"kvLg2(x As BigFloat) As Double", guard<Lg2>},
    {"kvTrunc(x As BigFloat) As BigFloat", guard<integral<FloatTrunc>>},
    {"kvRound(x As BigFloat) As BigFloat", guard<integral<FloatRound>>},
    {"kvFloor(x As BigFloat) As BigFloat", guard<integral<FloatFloor>>},
    {"kvCeil(x As BigFloat) As BigFloat", guard<integral<FloatCeil>>},
    {"kvAbs(x As BigFloat) As BigFloat", guard<integral<FloatAbs>>},
    {"kvIsItInteger(x As BigFloat) As Boolean", guard<IsItInteger>},
    {"kvGetNumberFromLog(logNumber As BigFloat) As String", guard<NumberFromLog>},
});

} // namespace
} // namespace kv::plugin
