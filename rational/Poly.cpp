// Polynomial record, ring operations, powers, primitive part, text.
// Every operation builds its result in a fresh array and then replaces the
// destination, so the destination may be an operand.
#include "rational/Poly.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "floating/TextField.h"
#include "integer/MulDiv.h"
#include "integer/NumberTheory.h"
#include "integer/Scratch.h"
#include "rational/PolyInternal.h"

namespace kv {

namespace poly {

// Shared all-zero record that PolyCoeff returns for an index outside a polynomial. It reads as 0,
// so arithmetic can read past the shorter operand's degree without special cases.
const BigFraction kZero{};

// Builds degree+1 coefficients set to 0. For degree 2 that is three coefficients. Each record is
// first zeroed, so that if FractionSetInt32 throws, the holder p releases only valid records.
// Clearing p.v at the end hands ownership to the caller instead of the holder.
BigPoly fresh(std::int32_t degree) {
    Owned<BigPoly> p;  // released if a coefficient cannot be set
    const std::size_t n = static_cast<std::size_t>(degree) + 1;
    p.v.coeffs = static_cast<BigFraction*>(AllocateOrThrow(n * sizeof(BigFraction)));
    for (std::size_t i = 0; i < n; ++i) p.v.coeffs[i] = BigFraction{};
    p.v.degree = degree;
    for (std::size_t i = 0; i < n; ++i) FractionSetInt32(p.v.coeffs[i], 0);
    const BigPoly built = p.v;
    p.v = BigPoly{};
    return built;
}

// Releases dest's old coefficients and takes over built's array. Clearing built stops the Owned
// holder around it from releasing the array now owned by dest.
void assign(BigPoly& dest, BigPoly& built) {
    ReleasePoly(dest);
    dest = built;
    built = BigPoly{};
}

// Degree ignoring trailing zero coefficients, leaving p unchanged. For coefficients 1, 2, 0, 0
// (degree 3) it gives 1. A null array counts as degree 0, and a zero constant still gives 0.
std::int32_t strippedDegree(const BigPoly& p) {
    std::int32_t d = p.coeffs ? p.degree : 0;
    while (d > 0 && FractionIsZero(p.coeffs[d])) --d;
    return d;
}

} // namespace poly

using namespace poly;

// Releases coefficients 0..degree, which PolyStrip keeps equal to the live ones. Resets p to the
// empty record so a second release does nothing.
void ReleasePoly(BigPoly& p) {
    if (p.coeffs) {
        for (std::int32_t i = 0; i <= p.degree; ++i) ReleaseFraction(p.coeffs[i]);
        std::free(p.coeffs);
    }
    p = BigPoly{};
}

void PolySetZero(BigPoly& r) {
    Owned<BigPoly> heldT(fresh(0));
    BigPoly& t = heldT;
    assign(r, t);
}

void PolySetConstant(BigPoly& r, const BigFraction& c) {
    Owned<BigPoly> heldT(fresh(0));
    BigPoly& t = heldT;
    FractionCopy(t.coeffs[0], c);
    assign(r, t);
}

// An empty vector gives the zero constant. The coefficients are not stripped, so trailing zeros in
// c keep the degree.
void PolySetCoeffs(BigPoly& r, const std::vector<BigFraction>& c) {
    Owned<BigPoly> heldT(fresh(c.empty() ? 0 : static_cast<std::int32_t>(c.size()) - 1));
    BigPoly& t = heldT;
    for (std::size_t i = 0; i < c.size(); ++i) FractionCopy(t.coeffs[i], c[i]);
    assign(r, t);
}

void PolyCopy(BigPoly& dest, const BigPoly& src) {
    if (&dest == &src) return;
    // A source with no array becomes the degree-0 zero polynomial.
    Owned<BigPoly> heldT(fresh(src.coeffs ? src.degree : 0));
    BigPoly& t = heldT;
    for (std::int32_t i = 0; src.coeffs && i <= src.degree; ++i) FractionCopy(t.coeffs[i], src.coeffs[i]);
    assign(dest, t);
}

const BigFraction& PolyCoeff(const BigPoly& p, std::int32_t i) {
    return p.coeffs && i >= 0 && i <= p.degree ? p.coeffs[i] : kZero;
}

bool PolyPutCoeff(BigPoly& r, const BigPoly& p, const BigFraction& c, std::int32_t i) {
    // The index is checked against p's stored degree, not its stripped degree.
    if (i < 0 || i > p.degree) return false;
    static ScratchFraction saved;
    // PolyCopy releases r's old coefficients, so c is saved first in case it is one of them.
    FractionCopy(saved, c);  // c may live in r
    PolyCopy(r, p);
    FractionCopy(r.coeffs[i], saved);
    return true;
}

void PolyStrip(BigPoly& p) {
    if (!p.coeffs) return;
    while (p.degree > 0 && FractionIsZero(p.coeffs[p.degree])) ReleaseFraction(p.coeffs[p.degree--]);
}

void PolyNorm(BigPoly& r, const BigPoly& p) {
    PolyCopy(r, p);
    PolyStrip(r);
}

bool PolyIsZero(const BigPoly& p) {
    // A polynomial without an array also counts as zero.
    return strippedDegree(p) == 0 && FractionIsZero(PolyCoeff(p, 0));
}

bool PolyIsIntegral(const BigPoly& p) {
    for (std::int32_t i = 0; p.coeffs && i <= p.degree; ++i)
        if (!FractionIsIntegral(p.coeffs[i])) return false;
    return true;
}

bool PolyEqual(const BigPoly& a, const BigPoly& b) {
    // Compares up to the larger stored degree, with PolyCoeff supplying zeros past the shorter
    // one. So 1 + 0x equals the constant 1.
    const std::int32_t n = std::max(a.degree, b.degree);
    for (std::int32_t i = 0; i <= n; ++i)
        if (FractionCompare(PolyCoeff(a, i), PolyCoeff(b, i)) != 0) return false;
    return true;
}

// ---- arithmetic ----

namespace {

// Works to the longer operand's degree and then strips. With a = 1 + 2x + 3x² and b = 3x²,
// subtracting gives 1 + 2x + 0x², stripped to degree 1.
void addOrSubtract(BigPoly& r, const BigPoly& a, const BigPoly& b, bool subtract) {
    const std::int32_t da = a.coeffs ? a.degree : 0, db = b.coeffs ? b.degree : 0;
    Owned<BigPoly> heldT(fresh(std::max(da, db)));
    BigPoly& t = heldT;
    for (std::int32_t i = 0; i <= t.degree; ++i) {
        if (subtract) FractionSub(t.coeffs[i], PolyCoeff(a, i), PolyCoeff(b, i));
        else FractionAdd(t.coeffs[i], PolyCoeff(a, i), PolyCoeff(b, i));
    }
    PolyStrip(t);
    assign(r, t);
}

// Every coefficient through op(dest, coefficient); degree kept.
template <class Op> void eachCoeff(BigPoly& r, const BigPoly& a, Op op) {
    Owned<BigPoly> heldT(fresh(a.coeffs ? a.degree : 0));
    BigPoly& t = heldT;
    for (std::int32_t i = 0; i <= t.degree; ++i) op(t.coeffs[i], PolyCoeff(a, i));
    assign(r, t);
}

} // namespace

void PolyAdd(BigPoly& r, const BigPoly& a, const BigPoly& b) { addOrSubtract(r, a, b, false); }
void PolySub(BigPoly& r, const BigPoly& a, const BigPoly& b) { addOrSubtract(r, a, b, true); }

void PolyMul(BigPoly& r, const BigPoly& a, const BigPoly& b) {
    const std::int32_t da = a.coeffs ? a.degree : 0, db = b.coeffs ? b.degree : 0;
    Owned<BigPoly> heldT(fresh(da + db));
    BigPoly& t = heldT;
    // Integer-only operands go to MultiplyIntegral. Otherwise a schoolbook product accumulates
    // a[i]·b[j] into t[i+j] through a static scratch, skipping zero coefficients of a.
    if (PolyIsIntegral(a) && PolyIsIntegral(b)) {
        MultiplyIntegral(t, a, da, b, db);
    } else {
        static ScratchFraction p;
        for (std::int32_t i = 0; i <= da; ++i) {
            if (FractionIsZero(a.coeffs[i])) continue;
            for (std::int32_t j = 0; j <= db; ++j) {
                FractionMul(p, a.coeffs[i], b.coeffs[j]);
                FractionAdd(t.coeffs[i + j], t.coeffs[i + j], p);
            }
        }
    }
    // The product degree da + db can overstate the true degree when a leading coefficient is zero.
    PolyStrip(t);
    assign(r, t);
}

void PolyNegate(BigPoly& r, const BigPoly& a) { eachCoeff(r, a, FractionNegate); }

void PolyAddFraction(BigPoly& r, const BigPoly& a, const BigFraction& f) {
    static ScratchFraction c;
    // The new constant term is computed before PolyCopy, since a or f may share storage with r.
    // The swap moves it in and leaves the old term in the scratch.
    FractionAdd(c, PolyCoeff(a, 0), f);
    PolyCopy(r, a);
    if (!r.coeffs) PolySetZero(r);
    std::swap(r.coeffs[0], c.v);
}

void PolySubFraction(BigPoly& r, const BigPoly& a, const BigFraction& f) {
    static ScratchFraction c;
    FractionSub(c, PolyCoeff(a, 0), f);
    PolyCopy(r, a);
    if (!r.coeffs) PolySetZero(r);
    std::swap(r.coeffs[0], c.v);
}

void PolyFractionSub(BigPoly& r, const BigFraction& f, const BigPoly& a) {
    // f − a is computed as −(a − f).
    PolySubFraction(r, a, f);
    PolyNegate(r, r);
}

void PolyMulFraction(BigPoly& r, const BigPoly& a, const BigFraction& f) {
    eachCoeff(r, a, [&](BigFraction& d, const BigFraction& c) { FractionMul(d, c, f); });
    // Stripped because a zero f turns every coefficient to zero. For example, (1 + x)·0 becomes
    // the degree-0 zero.
    PolyStrip(r);
}

void PolyDivFraction(BigPoly& r, const BigPoly& a, const BigFraction& f) {
    // Dividing by zero gives the zero polynomial, not a failure.
    if (FractionIsZero(f)) {
        PolySetZero(r);
        return;
    }
    eachCoeff(r, a, [&](BigFraction& d, const BigFraction& c) { FractionDiv(d, c, f); });
}

void PolyFractionDiv(BigPoly& r, const BigFraction& f, const BigPoly& a) {
    const BigFraction& k = PolyCoeff(a, 0);
    // Only a constant divisor is accepted; anything else gives zero. With f = 3 and a = 2, r
    // becomes the constant 3/2.
    if (strippedDegree(a) != 0 || FractionIsZero(k)) {
        PolySetZero(r);
        return;
    }
    static ScratchFraction q;
    FractionDiv(q, f, k);
    PolySetConstant(r, q);
}

// ---- powers ----

namespace {

// Index of the highest set bit. For y = 10 (binary 1010) it gives 3; y = 0 and y = 1 both give 0.
std::int32_t topBit(std::uint32_t y) {
    std::int32_t k = 31;
    while (k > 0 && !(y >> k & 1)) --k;
    return k;
}

// An upper bound of 32 bits per limb. The sign is carried in size, so its magnitude is the limb
// count.
double bitsOf(const BigInteger& v) {
    const std::int32_t n = v.size < 0 ? -v.size : v.size;
    return n ? 32.0 * n : 0.0;
}

} // namespace

// A negative exponent gives zero, and y = 0 gives the constant 1.
void PolyPower(BigPoly& r, const BigPoly& p, std::int32_t y) {
    if (y < 0) {
        PolySetZero(r);
        return;
    }
    static ScratchFraction one;
    FractionSetInt32(one, 1);
    if (y == 0) {
        PolySetConstant(r, one);
        return;
    }
    // A non-constant p is raised through its primitive part, square-and-multiply from the bit
    // below the top. For y = 5 (101): k = 1 squares to base², and k = 0 squares to base⁴ and
    // multiplies to base⁵.
    if (p.coeffs && p.degree > 0) {
        static ScratchPoly base;
        primitivePart(base, p);
        Owned<BigPoly> heldAcc;
        BigPoly& acc = heldAcc;
        PolyCopy(acc, base);
        for (std::int32_t k = topBit(static_cast<std::uint32_t>(y)) - 1; k >= 0; --k) {
            PolyMul(acc, acc, acc);
            if (y >> k & 1) PolyMul(acc, acc, base);
        }
        PolyStrip(acc);
        assign(r, acc);
        return;
    }
    // A constant raises only the numerator of coefficient 0, and the result has denominator 1.
    static ScratchFraction c;
    Power(c.v.num, PolyCoeff(p, 0).num, y);
    SetFromInt32(c.v.den, 1);
    PolySetConstant(r, c);
}

double PolyPowerBits(const BigPoly& p, std::int32_t y) {
    // Exponents 0 and 1 estimate no growth.
    if (y <= 1) return 0;
    const std::int32_t d = strippedDegree(p);
    double coeffBits = 0;
    for (std::int32_t i = 0; i <= d; ++i) {
        const BigFraction& c = PolyCoeff(p, i);
        coeffBits = std::max(coeffBits, bitsOf(c.num));
        // The running figure keeps the largest numerator so far and adds every denominator on top.
        coeffBits += bitsOf(c.den);  // clearing denominators multiplies them in
    }
    if (d == 0) return coeffBits * y;
    // Estimates d·y + 1 coefficients, each about y·(coeffBits + log2(d+1)) bits. For d = 2, y = 3
    // and coeffBits = 64: 7 · 3 · 65.58 ≈ 1377 bits.
    return (static_cast<double>(d) * y + 1) * (static_cast<double>(y) * (coeffBits + std::log2(d + 1.0)));
}

void primitivePart(BigPoly& r, const BigPoly& p) {
    Owned<BigPoly> heldT;
    BigPoly& t = heldT;
    PolyCopy(t, p);
    static ScratchInteger s, g, u;
    // Clear denominators with their least common multiple: the content
    // removal below gives the same result as with their product.
    SetFromInt32(s, 1);
    // s becomes the least common multiple of the non-integral denominators. For 1/2 + (1/3)x, s =
    // 6, giving 3 + 2x.
    for (std::int32_t i = 0; i <= t.degree; ++i) {
        const BigInteger& d = t.coeffs[i].den;
        if (FractionIsIntegral(t.coeffs[i])) continue;
        GreatestCommonDivisor(g, s, d);
        Divide(u, d, g);
        Multiply(s, s, u);
    }
    // When s is 1 every coefficient is already integral and the scaling pass is skipped.
    if (!(s->size == 1 && s->limbs[0] == 1)) {
        for (std::int32_t i = 0; i <= t.degree; ++i) {
            BigFraction& c = t.coeffs[i];
            // s is a multiple of each denominator, so u = s / den is exact and the numerator
            // scaled by u keeps the value times s.
            Divide(u, s, c.den);
            Multiply(c.num, c.num, u);
            SetFromInt32(c.den, 1);
        }
    }
    if (t.degree == 0) {
        // A nonzero constant reduces to 1, and the zero constant stays 0.
        if (!FractionIsZero(t.coeffs[0])) FractionSetInt32(t.coeffs[0], 1);
        assign(r, t);
        return;
    }
    GreatestCommonDivisor(g, t.coeffs[0].num, t.coeffs[1].num);
    // The gcd of all numerators is gathered, stopping early once it is a unit. For 2x + 4 it is 2,
    // giving x + 2.
    for (std::int32_t i = 2; i <= t.degree && !isUnitInteger(g); ++i)
        GreatestCommonDivisor(g, g, t.coeffs[i].num);
    if (g->size > 1 || (g->size == 1 && g->limbs[0] > 1)) {
        for (std::int32_t i = 0; i <= t.degree; ++i) Divide(t.coeffs[i].num, t.coeffs[i].num, g);
    }
    // A negative (or zero) leading numerator flips the sign of every numerator, so the leading
    // coefficient ends positive.
    if (t.coeffs[t.degree].num.size <= 0) {
        for (std::int32_t i = 0; i <= t.degree; ++i) t.coeffs[i].num.size = -t.coeffs[i].num.size;
    }
    assign(r, t);
}

void derivative(BigPoly& r, const BigPoly& p) {
    // A constant, or a polynomial with no array, has the zero derivative.
    if (!p.coeffs || p.degree == 0) {
        PolySetZero(r);
        return;
    }
    Owned<BigPoly> heldT(fresh(p.degree - 1));
    BigPoly& t = heldT;
    static ScratchFraction k;
    // Coefficient i times i moves to index i − 1. For 3 + 2x + 5x² this gives 2 + 10x.
    for (std::int32_t i = 1; i <= p.degree; ++i) {
        FractionSetInt32(k, i);
        FractionMul(t.coeffs[i - 1], p.coeffs[i], k);
    }
    PolyStrip(t);
    assign(r, t);
}

void PolyModulo(BigPoly& r, const BigPoly& p, const BigInteger& q) {
    // Numerators only; denominators are kept. A zero modulus turns every numerator to 0, and the
    // degree is not stripped.
    eachCoeff(r, p, [&](BigFraction& d, const BigFraction& c) {
        FractionCopy(d, c);
        if (q.size == 0) SetFromInt32(d.num, 0);
        else Modulo(d.num, d.num, q);
    });
}

void PolyModulo(BigPoly& r, const BigPoly& p, double q) {
    // Numerators only, through ModuloByDouble; denominators and degree are kept.
    eachCoeff(r, p, [&](BigFraction& d, const BigFraction& c) {
        FractionCopy(d, c);
        ModuloByDouble(d.num, d.num, q);
    });
}

// ---- text ----

namespace {

// A coefficient field: empty is 0; an unreadable numerator reads as 0; false
// for a zero or unreadable denominator. Not reduced.
bool readCoeff(BigFraction& c, const std::string& field) {
    FractionSetInt32(c, 0);
    if (field.empty()) return true;
    const std::size_t slash = field.find('/');
    // "3/-4" reads as −3/4 after the sign move below, and "5/" reads as 5. An unreadable numerator
    // such as "abc" becomes 0.
    if (!ParseDecimal(c.num, field.substr(0, slash).c_str())) SetFromInt32(c.num, 0);
    if (slash == std::string::npos || slash + 1 == field.size()) return true;
    if (!ParseDecimal(c.den, field.c_str() + slash + 1) || c.den.size == 0) return false;
    if (c.den.size < 0) {
        c.num.size = -c.num.size;
        c.den.size = -c.den.size;
    }
    return true;
}

} // namespace

// Fields are coefficients from degree 0 upward, so "1, 0, 2" is 1 + 2x². On any bad field r
// becomes the zero polynomial and the result is false. built releases the partial array if reading
// throws.
bool PolyParse(BigPoly& r, const char* text) {
    const std::string_view t = text ? text : "";
    const int k = countFields(t, ",");
    Poly built;  // released should a coefficient be too large to hold
    BigPoly& p = built.record();
    p = fresh(k - 1);
    bool ok = true;
    for (int i = 1; i <= k && ok; ++i) ok = readCoeff(p.coeffs[i - 1], getField(t, ",", i));
    if (!ok) {
        PolySetZero(r);
        return false;
    }
    PolyStrip(p);
    assign(r, p);
    return true;
}

// Lists coefficients from degree 0 upward, separated by ", ", in the form PolyParse reads. The
// buffer is the caller's to free with std::free.
char* PolyToText(const BigPoly& p) {
    std::string out;
    const std::int32_t d = p.coeffs ? p.degree : 0;
    for (std::int32_t i = 0; i <= d; ++i) {
        char* c = FractionToText(PolyCoeff(p, i));
        if (i) out += ", ";
        out += c;
        std::free(c);
    }
    char* buf = static_cast<char*>(AllocateOrThrow(out.size() + 1));
    std::memcpy(buf, out.c_str(), out.size() + 1);
    return buf;
}

} // namespace kv
