// Fraction arithmetic: integral fast paths without GCD work, otherwise one
// GCD of the final numerator and denominator. Results are built in scratch
// values and swapped into the destination, so an operand may be the
// destination and the steady state allocates nothing.
#include "rational/Fraction.h"

#include <cstring>
#include <string>
#include <utility>

#include "integer/MulDiv.h"
#include "integer/NumberTheory.h"
#include "integer/Scratch.h"

namespace kv {
namespace {

// A one-limb record for 1 that denOf hands out in place of a zero denominator; it must only be
// read.
Limb oneLimb = 1;
const BigInteger kOne{1, 1, &oneLimb};

// The all-zero record's denominator 0 reads as 1.
const BigInteger& denOf(const BigFraction& x) { return x.den.size ? x.den : kOne; }

// True for +1 and −1 alike.
bool isUnit(const BigInteger& v) { return (v.size == 1 || v.size == -1) && v.limbs[0] == 1; }

void setOne(BigInteger& r) { SetFromInt32(r, 1); }

// Moves the scratch numerator and denominator into r; r's old storage goes
// back to the scratch values for the next call.
void take(BigFraction& r, BigInteger& num, BigInteger& den) {
    std::swap(r.num, num);
    std::swap(r.den, den);
}

// Leaves the value unchanged; used to move a negative denominator's sign into the numerator.
void negateBoth(BigFraction& r) {
    r.num.size = -r.num.size;
    r.den.size = -r.den.size;
}

// |base| = 1 is answered without Power, which would size its buffers for
// m bits first.
void powerOf(BigInteger& dest, const BigInteger& base, std::uint32_t m) {
    // m = 0 gives 1 even for a zero base; FractionPower rejects that case before calling.
    if (m == 0) {
        setOne(dest);
    } else if (isUnit(base)) {
        // (−1)^3 gives −1 and (−1)^4 gives 1.
        SetFromInt32(dest, base.size < 0 && (m & 1) ? -1 : 1);
    } else {
        Power(dest, base, static_cast<std::int32_t>(m));
    }
}

void addOrSubtract(BigFraction& r, const BigFraction& a, const BigFraction& b, bool subtract) {
    // With both denominators 1, the result is an integer and needs no GCD.
    if (FractionIsIntegral(a) && FractionIsIntegral(b)) {
        if (subtract) SubtractSigned(r.num, a.num, b.num);
        else AddSigned(r.num, a.num, b.num);
        setOne(r.den);
        return;
    }
    // Kept across calls so their buffers are reused. Because the result is only swapped into r
    // after a and b are fully read, r may alias either operand.
    static ScratchInteger t, u, d;
    const BigInteger& ad = denOf(a);
    const BigInteger& bd = denOf(b);
    // a/ad ± b/bd = (a·bd ± ad·b)/(ad·bd). For 1/2 + 1/3: t = 3, u = 2, t = 5, d = 6, giving 5/6.
    Multiply(t, a.num, bd);
    Multiply(u, ad, b.num);
    if (subtract) SubtractSigned(t, t, u);
    else AddSigned(t, t, u);
    Multiply(d, ad, bd);
    take(r, t.v, d.v);
    // Both denominators are positive, so d is too and only reduction is left.
    reduceFraction(r);
}

} // namespace

void ReleaseFraction(BigFraction& f) {
    ReleaseInteger(f.num);
    ReleaseInteger(f.den);
}

void FractionCopy(BigFraction& dest, const BigFraction& src) {
    CopyInteger(dest.num, src.num);
    if (src.den.size == 0) setOne(dest.den);
    else CopyInteger(dest.den, src.den);
}

void FractionSetInt32(BigFraction& r, std::int32_t n) {
    SetFromInt32(r.num, n);
    setOne(r.den);
}

void FractionSetInteger(BigFraction& r, const BigInteger& n) {
    CopyInteger(r.num, n);
    setOne(r.den);
}

void FractionSetDouble(BigFraction& r, double x) {
    SetFromDouble(r.num, x);
    setOne(r.den);
}

bool FractionSetPair(BigFraction& r, const BigInteger& num, const BigInteger& den) {
    if (den.size == 0) return false;
    static ScratchInteger n, d;
    CopyInteger(n, num);
    CopyInteger(d, den);
    // Copying into scratch first lets num or den be r's own fields.
    take(r, n.v, d.v);
    if (r.den.size < 0) negateBoth(r);
    return true;
}

void reduceFraction(BigFraction& r) {
    // A zero numerator becomes 0/1, and a zero denominator is read as 1, as in the all-zero
    // record.
    if (r.den.size == 0 || r.num.size == 0) {
        setOne(r.den);
        return;
    }
    static ScratchInteger g;
    GreatestCommonDivisor(g, r.num, r.den);
    // A GCD of 1 means the fraction is already reduced, so both divisions are skipped. For 6/4 the
    // GCD is 2, giving 3/2.
    if (isUnit(g)) return;
    Divide(r.num, r.num, g);
    Divide(r.den, r.den, g);
}

void FractionAdd(BigFraction& r, const BigFraction& a, const BigFraction& b) { addOrSubtract(r, a, b, false); }

void FractionSub(BigFraction& r, const BigFraction& a, const BigFraction& b) { addOrSubtract(r, a, b, true); }

void FractionMul(BigFraction& r, const BigFraction& a, const BigFraction& b) {
    if (FractionIsIntegral(a) && FractionIsIntegral(b)) {
        Multiply(r.num, a.num, b.num);
        setOne(r.den);
        return;
    }
    static ScratchInteger t, d;
    Multiply(t, a.num, b.num);
    Multiply(d, denOf(a), denOf(b));
    take(r, t.v, d.v);
    reduceFraction(r);
}

bool FractionDiv(BigFraction& r, const BigFraction& a, const BigFraction& b) {
    if (b.num.size == 0) return false;
    static ScratchInteger t, d;
    // Integral operands divide numerator by numerator. For 3 ÷ −6: t = 3, d = −6, the signs are
    // flipped, and the result reduces to −1/2.
    if (FractionIsIntegral(a) && FractionIsIntegral(b)) {
        CopyInteger(t, a.num);
        CopyInteger(d, b.num);
    } else {
        Multiply(t, a.num, denOf(b));
        Multiply(d, denOf(a), b.num);
    }
    take(r, t.v, d.v);
    // The sign of b's numerator can land in the denominator.
    if (r.den.size < 0) negateBoth(r);
    reduceFraction(r);
    return true;
}

void FractionNegate(BigFraction& r, const BigFraction& x) {
    FractionCopy(r, x);
    // The denominator stays positive, so only the numerator's sign changes.
    r.num.size = -r.num.size;
}

void FractionAbs(BigFraction& r, const BigFraction& x) {
    FractionCopy(r, x);
    if (r.num.size < 0) r.num.size = -r.num.size;
}

int FractionCompare(const BigFraction& a, const BigFraction& b) {
    if (FractionIsIntegral(a) && FractionIsIntegral(b)) return CompareSigned(a.num, b.num);
    // Denominators are positive, so the signs decide unless they agree.
    const int sa = FractionSign(a), sb = FractionSign(b);
    // Positive denominators make each fraction's sign its numerator's sign, so differing signs
    // decide the order alone.
    if (sa != sb) return sa < sb ? -1 : 1;
    // Both operands are zero.
    if (sa == 0) return 0;
    static ScratchInteger t, u;
    // Cross-multiplying by positive denominators keeps the order. For 1/3 against 2/5: 5 < 6, so
    // the result is −1.
    Multiply(t, a.num, denOf(b));
    Multiply(u, b.num, denOf(a));
    return CompareSigned(t, u);
}

bool FractionPower(BigFraction& r, const BigFraction& x, std::int32_t n) {
    // Rejects 0^0 and negative powers of zero.
    if (x.num.size == 0 && n <= 0) return false;
    static ScratchInteger t, d;
    if (n >= 0) {
        powerOf(t, x.num, static_cast<std::uint32_t>(n));
        powerOf(d, denOf(x), static_cast<std::uint32_t>(n));
    } else {
        // The negation is done in unsigned arithmetic, so n = INT32_MIN gives m = 2^31 without
        // overflow.
        const std::uint32_t m = 0u - static_cast<std::uint32_t>(n);
        // 2^31 does not fit Power's exponent; only units survive it.
        if (m > static_cast<std::uint32_t>(INT32_MAX) && !(isUnit(x.num) && isUnit(denOf(x)))) return false;
        // (a/b)^−m = b^m / a^m. For (−2/3)^−3: t = 27, d = −8, and the sign fix below gives −27/8.
        powerOf(t, denOf(x), m);
        powerOf(d, x.num, m);
    }
    // No reduction is done: powers of a reduced pair stay coprime.
    take(r, t.v, d.v);
    if (r.den.size < 0) negateBoth(r);
    return true;
}

bool FractionParse(BigFraction& r, const char* text) {
    static ScratchInteger n, d;
    // Null, empty and leading-slash text fail without reading anything.
    bool ok = text && text[0] != '\0' && text[0] != '/';
    const char* slash = ok ? std::strchr(text, '/') : nullptr;
    if (ok && !slash) {
        ok = ParseDecimal(n, text);
        setOne(d);
    } else if (ok) {
        // The numerator is copied out so that ParseDecimal sees only the text left of the slash.
        const std::string numText(text, slash);
        // A trailing slash or a zero denominator fails.
        ok = slash[1] != '\0' && ParseDecimal(n, numText.c_str()) && ParseDecimal(d, slash + 1) && d->size != 0;
    }
    if (!ok) {
        // On any failure r is reset to 0/1, whatever the scratch values hold.
        FractionSetInt32(r, 0);
        return false;
    }
    take(r, n.v, d.v);
    reduceFraction(r);
    // The sign is moved only after reduction, so the denominator ends up positive.
    if (r.den.size < 0) negateBoth(r);
    return true;
}

char* FractionToText(const BigFraction& x) {
    char* num = FormatDecimal(x.num);
    // An integral value returns the numerator's buffer directly, and the denominator is never
    // formatted.
    if (FractionIsIntegral(x)) return num;
    char* den = FormatDecimal(x.den);
    const std::size_t a = std::strlen(num), b = std::strlen(den);
    // Two extra bytes hold the slash and the terminator; the second memcpy copies den's own
    // terminator.
    char* out = static_cast<char*>(AllocateOrThrow(a + b + 2));
    std::memcpy(out, num, a);
    out[a] = '/';
    std::memcpy(out + a + 1, den, b + 1);
    // Both intermediate buffers are released once their text is copied into out.
    std::free(num);
    std::free(den);
    return out;
}

} // namespace kv
