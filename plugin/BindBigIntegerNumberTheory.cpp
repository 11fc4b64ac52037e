// BigInteger number theory: GCDs, modular inverse and power, primality,
// squares, parity, integer roots, factorial and the binary logarithm.
#include "integer/NumberTheory.h"
#include "plugin/Binding.h"

namespace kv::plugin {
namespace {

// Raises and hands back `result` (nil outcomes of the "returns x" kind).
void* failWith(Cls exception, void* result) {
    // Raises the exception and returns result unchanged. Callers pass their first argument, which
    // may itself be nil.
    raise(exception);
    return result;
}

void* Gcd(void* x, void* y) {
    if (!x || !y) return failWith(Cls::NilObject, x);
    return make<BigInteger>([&](BigInteger& r) {
        GreatestCommonDivisor(r, rec<BigInteger>(x), rec<BigInteger>(y));
    });
}

// x, y and gcd are out-objects; all five objects must exist.
void ExtendedGcd(void* x, void* y, void* gcd, void* a, void* b) {
    // If any of the five objects is nil, nothing is computed.
    if (!x || !y || !gcd || !a || !b) {
        raise(Cls::NilObject);
        return;
    }
    // The outcome of guarded is ignored. On failure the objects keep whatever ExtendedGCD left in
    // them, and no value reports it.
    guarded([&] {
        ExtendedGCD(rec<BigInteger>(x), rec<BigInteger>(y), rec<BigInteger>(gcd), rec<BigInteger>(a),
                    rec<BigInteger>(b));
    });
}

void* InvMod(void* x, void* y) {
    if (!x || !y) return failWith(Cls::NilObject, x);
    // The modulus must be positive: a zero or negative y raises NegativeOrZero and returns x.
    if (rec<BigInteger>(y).size <= 0) return failWith(Cls::NegativeOrZero, x);
    return make<BigInteger>([&](BigInteger& r) {
        // When InverseModulo reports failure, the new object holds 0 rather than being withheld.
        if (!InverseModulo(r, rec<BigInteger>(x), rec<BigInteger>(y))) SetFromInt32(r, 0);
    });
}

// A negative exponent inverts the power of its magnitude (0 when there is
// no inverse). The magnitude is read through a view of m's limbs, so m's
// record is never touched.
void* PowerMod(void* b, void* m, std::int32_t k, void* n) {
    if (!b || !m || !n) return failWith(Cls::NilObject, b);
    const BigInteger& base = rec<BigInteger>(b);
    const BigInteger& e = rec<BigInteger>(m);
    const BigInteger& mod = rec<BigInteger>(n);
    // Refused with BadInput are a negative base, a zero base with a zero exponent, and a modulus
    // of zero or below. A negative exponent is allowed.
    if (base.size < 0 || (base.size == 0 && e.size == 0) || mod.size <= 0) return failWith(Cls::BadInput, b);
    // Shares e's capacity and limb pointer but carries the absolute size, so an exponent of -5 is
    // read as 5.
    const BigInteger magnitude{e.capacity, e.size < 0 ? -e.size : e.size, e.limbs};
    return make<BigInteger>([&](BigInteger& r) {
        PowerModulo(r, base, magnitude, k, mod);
        // The inverse is taken in place, with r as both input and output, and only when the
        // exponent was negative.
        if (e.size < 0 && !InverseModulo(r, r, mod)) SetFromInt32(r, 0);
    });
}

bool IsItPrime(void* x, std::int32_t numTrials) {
    bool prime = false;
    // A nil x, or a failure inside the test, answers false with no exception.
    if (x) guarded([&] { prime = IsProbablePrime(rec<BigInteger>(x), numTrials); });
    return prime;
}

bool IsItSquare(void* z, void* x) {
    if (!z || !x) {
        raise(Cls::NilObject);
        return false;
    }
    bool square = false;
    // A failure inside IsSquare leaves the answer false.
    guarded([&] { square = IsSquare(rec<BigInteger>(z), rec<BigInteger>(x)); });
    return square;
}

bool IsItEven(void* x) {
    if (!x) {
        raise(Cls::NilObject);
        return false;
    }
    return IsEven(rec<BigInteger>(x));
}

void* Sqrt(void* x) {
    // A nil x gives nil with no exception.
    if (!x) return nullptr;
    if (rec<BigInteger>(x).size < 0) return failWith(Cls::NegativeNumber, x);
    return make<BigInteger>([&](BigInteger& r) { IntegerSqrt(r, rec<BigInteger>(x)); });
}

void* NthRoot(void* x, std::int32_t n) {
    // n is checked before x, so an n of 0 raises NegativeOrZero even for a nil x, and that nil
    // comes back.
    if (n <= 0) return failWith(Cls::NegativeOrZero, x);
    if (!x) return nilObject();
    // Only even roots of negatives are refused: n = 3 with x = -8 passes on to IntegerNthRoot.
    if (n % 2 == 0 && rec<BigInteger>(x).size < 0) return failWith(Cls::NegativeNumber, x);
    return make<BigInteger>([&](BigInteger& r) { IntegerNthRoot(r, rec<BigInteger>(x), n); });
}

void* FactorialOf(void* x) {
    if (!x) return nilObject();
    if (rec<BigInteger>(x).size < 0) return failWith(Cls::NegativeNumber, x);
    void* r = make<BigInteger>([&](BigInteger& out) { Factorial(out, rec<BigInteger>(x)); });
    // If the result object is not made, x itself is returned.
    return r ? r : x;
}

double Lg2(void* x) {
    if (!x) return 0.0;
    // Zero and negative values raise NegativeOrZero and give 0.0.
    if (rec<BigInteger>(x).size <= 0) {
        raise(Cls::NegativeOrZero);
        return 0.0;
    }
    // FloorLog2's result is converted to a Double for the host.
    return static_cast<double>(FloorLog2(rec<BigInteger>(x)));
}

const Bindings methods(Cls::BigInteger, {
    {"kvIsItPrime(numTrials As Integer) As Boolean", guard<IsItPrime>},
    {"kvSqrt() As BigInteger", guard<Sqrt>},
});

const Bindings globals(Table::BigInteger, {
    {"kvGCD(x As BigInteger, y As BigInteger) As BigInteger", guard<Gcd>},
    {"kvExtendedGCD(x As BigInteger, y As BigInteger, gcd As BigInteger, a As BigInteger, b As BigInteger)",
     guard<ExtendedGcd>},
    {"kvInvMod(x As BigInteger, y As BigInteger) As BigInteger", guard<InvMod>},
    {"kvPowerMod(b As BigInteger, m As BigInteger, k As Integer, n As BigInteger) As BigInteger", guard<PowerMod>},
    {"kvIsItPrime(x As BigInteger, numTrials As Integer) As Boolean", guard<IsItPrime>},
    {"kvIsItSquare(z As BigInteger, x As BigInteger) As Boolean", guard<IsItSquare>},
    {"kvIsItEven(x As BigInteger) As Boolean", guard<IsItEven>},
    {"kvSqrtBI(x As BigInteger) As BigInteger", guard<Sqrt>},
    {"kvNthRootBI(x As BigInteger, n As Integer) As BigInteger", guard<NthRoot>},
    {"kvFactorialBI(x As BigInteger) As BigInteger", guard<FactorialOf>},
    {"kvLg2BI(x As BigInteger) As Double", guard<Lg2>},
});

} // namespace
} // namespace kv::plugin
