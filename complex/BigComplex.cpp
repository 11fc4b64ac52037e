/*
 * Provides arithmetic, ordering and text conversion for complex numbers held as two BigFloat
 * parts, re and im, by applying the Float routines to each part. Multiplication and division first
 * test which parts are zero, so they can use fewer real products or a single real division. In the
 * general case multiplication needs three real multiplications. Temporaries live in Scratch
 * objects, and each result part is written only after the inputs it needs have been read. Division
 * by a zero complex value gives zero instead of failing, and the text form is "(re , im)".
 */
#include "complex/BigComplex.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "floating/FloatToolkit.h"

namespace kv {

void ComplexRelease(BigComplex& z) {
    FloatRelease(z.re);
    FloatRelease(z.im);
}

void ComplexSetZero(BigComplex& z) {
    FloatSetZero(z.re);
    FloatSetZero(z.im);
}

void ComplexCopy(BigComplex& dest, const BigComplex& src) {
    FloatCopy(dest.re, src.re);
    FloatCopy(dest.im, src.im);
}

bool ComplexEquals(const BigComplex& z, const BigComplex& w) {
    return FloatCompare(z.re, w.re) == 0 && FloatCompare(z.im, w.im) == 0;
}

// Equal to a real number only when the imaginary part is exactly zero and the real part compares
// equal.
bool ComplexEquals(const BigComplex& z, double d) { return FloatIsZero(z.im) && FloatCompare(z.re, d) == 0; }

bool ComplexFromDoubles(BigComplex& z, double re, double im) {
    // Rejects NaN or infinity before writing z. If the second conversion fails, re has already
    // been overwritten.
    if (!std::isfinite(re) || !std::isfinite(im)) return false;
    return FloatFromDouble(z.re, re) && FloatFromDouble(z.im, im);
}

void ComplexAdd(BigComplex& r, const BigComplex& z, const BigComplex& w) {
    FloatAdd(r.re, z.re, w.re);
    FloatAdd(r.im, z.im, w.im);
}

void ComplexSub(BigComplex& r, const BigComplex& z, const BigComplex& w) {
    FloatSub(r.re, z.re, w.re);
    FloatSub(r.im, z.im, w.im);
}

void ComplexMul(BigComplex& r, const BigComplex& z, const BigComplex& w) {
    Scratch<BigFloat> s, t, u, a;
    const bool zr = !FloatIsZero(z.re), zi = !FloatIsZero(z.im);
    const bool wr = !FloatIsZero(w.re), wi = !FloatIsZero(w.im);
    // With all four parts nonzero: re = ac - bd and im = (a+b)(c+d) - ac - bd. For (1+2i)(3+4i), s
    // = 3, t = 8 and u = 3*7 = 21, so im = 21 - 3 - 8 = 10 and re = 3 - 8 = -5.
    if (zr && zi && wr && wi) {
        FloatMul(s, z.re, w.re);
        FloatMul(t, z.im, w.im);
        FloatAdd(u, z.re, z.im);
        FloatAdd(a, w.re, w.im);
        FloatMul(u, u, a);
        FloatSub(u, u, s);
        FloatSub(r.im, u, t);
        FloatSub(r.re, s, t);
        return;
    }
    // One factor has a zero part: two products, computed before r is written.
    if (!zr) {
        FloatMul(s, z.im, w.im);
        FloatNegate(s, s);
        FloatMul(t, z.im, w.re);
    } else if (!zi) {
        FloatMul(s, z.re, w.re);
        FloatMul(t, z.re, w.im);
    } else if (wr) {
        FloatMul(s, z.re, w.re);
        FloatMul(t, z.im, w.re);
    } else {
        FloatMul(s, z.im, w.im);
        FloatNegate(s, s);
        FloatMul(t, z.re, w.im);
    }
    // Moves the products into r without copying; r's previous parts go into the scratch slots.
    std::swap(r.re, s.v);
    std::swap(r.im, t.v);
}

void ComplexDiv(BigComplex& r, const BigComplex& z, const BigComplex& w) {
    Scratch<BigFloat> den, p, q, a, b;
    // A zero divisor yields zero. Equal operands yield exactly 1, with no rounding from a
    // division.
    if (ComplexIsZero(w)) return ComplexSetZero(r);
    if (ComplexEquals(z, w)) {
        FloatFromDouble(r.re, 1.0);
        FloatSetZero(r.im);
        return;
    }
    const bool zr = !FloatIsZero(z.re), zi = !FloatIsZero(z.im);
    const bool wr = !FloatIsZero(w.re), wi = !FloatIsZero(w.im);
    // Both operands are real: a/c.
    if (!zi && !wi) {
        FloatDiv(r.re, z.re, w.re);
        FloatSetZero(r.im);
    } else if (!zr && !wr) {
        FloatDiv(r.re, z.im, w.im);
        FloatSetZero(r.im);
    } else if (!zr && !wi) {
        FloatDiv(r.im, z.im, w.re);
        FloatSetZero(r.re);
    } else if (!zi && !wr) {
        FloatNegate(a, z.re);
        FloatDiv(r.im, a, w.im);
        FloatSetZero(r.re);
    } else {
        // den = c^2 + d^2, re = (ac + bd)/den, and im = ((a+b)(c-d) - ac + bd)/den, which equals
        // (bc - ad)/den. For (1+2i)/(3+4i), den = 25, p = 3, q = 8 and a = -3 - 3 + 8 = 2, giving
        // 0.44 + 0.08i.
        FloatMul(den, w.re, w.re);
        FloatMul(a, w.im, w.im);
        FloatAdd(den, den, a);
        FloatMul(p, z.re, w.re);
        FloatMul(q, z.im, w.im);
        FloatAdd(a, z.re, z.im);
        FloatSub(b, w.re, w.im);
        FloatMul(a, a, b);
        FloatSub(a, a, p);
        FloatAdd(a, a, q);
        FloatAdd(p, p, q);
        FloatDiv(r.im, a, den);
        FloatDiv(r.re, p, den);
    }
}

void ComplexNegate(BigComplex& r, const BigComplex& z) {
    FloatNegate(r.re, z.re);
    FloatNegate(r.im, z.im);
}

void ComplexConjugate(BigComplex& r, const BigComplex& z) {
    FloatCopy(r.re, z.re);
    FloatNegate(r.im, z.im);
}

// ---- real operands ----

void ComplexAdd(BigComplex& r, const BigComplex& z, const BigFloat& x) {
    FloatAdd(r.re, z.re, x);
    FloatCopy(r.im, z.im);
}
void ComplexAdd(BigComplex& r, const BigComplex& z, const BigInteger& x) {
    FloatAdd(r.re, z.re, x);
    FloatCopy(r.im, z.im);
}
void ComplexAdd(BigComplex& r, const BigComplex& z, double x) {
    FloatAdd(r.re, z.re, x);
    FloatCopy(r.im, z.im);
}
void ComplexSub(BigComplex& r, const BigComplex& z, const BigFloat& x) {
    FloatSub(r.re, z.re, x);
    FloatCopy(r.im, z.im);
}
void ComplexSub(BigComplex& r, const BigComplex& z, const BigInteger& x) {
    FloatSub(r.re, z.re, x);
    FloatCopy(r.im, z.im);
}
void ComplexSub(BigComplex& r, const BigComplex& z, double x) {
    FloatSub(r.re, z.re, x);
    FloatCopy(r.im, z.im);
}
void ComplexSub(BigComplex& r, const BigFloat& x, const BigComplex& z) {
    FloatSub(r.re, x, z.re);
    FloatNegate(r.im, z.im);
}
void ComplexSub(BigComplex& r, const BigInteger& x, const BigComplex& z) {
    FloatSub(r.re, x, z.re);
    FloatNegate(r.im, z.im);
}
void ComplexSub(BigComplex& r, double x, const BigComplex& z) {
    FloatSub(r.re, x, z.re);
    FloatNegate(r.im, z.im);
}

void ComplexScale(BigComplex& r, const BigComplex& z, const BigFloat& x) {
    Scratch<BigFloat> c;
    FloatCopy(c, x);  // x may be a part of r
    FloatMul(r.re, z.re, c);
    FloatMul(r.im, z.im, c);
}
void ComplexScale(BigComplex& r, const BigComplex& z, double x) {
    // A double cannot alias a part of r, so no copy is taken.
    FloatMul(r.re, z.re, x);
    FloatMul(r.im, z.im, x);
}

void ComplexDiv(BigComplex& r, const BigFloat& x, const BigComplex& z) {
    Scratch<BigComplex> c;
    // The zero check happens before the real operand is widened to x + 0i and handed to complex
    // division.
    if (ComplexIsZero(z)) return ComplexSetZero(r);
    FloatCopy(c.v.re, x);
    FloatSetZero(c.v.im);
    ComplexDiv(r, c, z);
}
void ComplexDiv(BigComplex& r, double x, const BigComplex& z) {
    Scratch<BigComplex> c;
    if (ComplexIsZero(z)) return ComplexSetZero(r);
    FloatFromDouble(c.v.re, x);
    FloatSetZero(c.v.im);
    ComplexDiv(r, c, z);
}
void ComplexDiv(BigComplex& r, const BigInteger& x, const BigComplex& z) {
    Scratch<BigComplex> c;
    if (ComplexIsZero(z)) return ComplexSetZero(r);
    FloatFromInteger(c.v.re, x);
    FloatSetZero(c.v.im);
    ComplexDiv(r, c, z);
}

// ---- comparison ----

namespace {
// Collapses any comparison value to -1, 0 or 1.
int Sign(int c) { return (c > 0) - (c < 0); }
} // namespace

// Lexicographic order, not by magnitude: real parts decide, and imaginary parts break ties. So (1,
// 5) < (2, 0).
int ComplexCompare(const BigComplex& z, const BigComplex& w) {
    if (int c = FloatCompare(z.re, w.re)) return Sign(c);
    return Sign(FloatCompare(z.im, w.im));
}

int ComplexCompare(const BigComplex& z, double x) {
    if (int c = FloatCompare(z.re, x)) return Sign(c);
    // When the real parts are equal, the imaginary part's sign decides against the implicit zero
    // imaginary part of x.
    return FloatIsZero(z.im) ? 0 : (FloatIsNegative(z.im) ? -1 : 1);
}

// ---- text ----

bool ComplexParse(BigComplex& z, const char* text) {
    std::string t;
    // Strips every parenthesis, so "(1.5,2)" becomes "1.5,2". The text is split at the first
    // comma, and with no comma it is read as a real number.
    for (const char* p = text; *p; ++p)
        if (*p != '(' && *p != ')') t += *p;
    bool ok = !std::string_view(text).empty();
    if (ok) {
        const auto comma = t.find(',');
        if (comma == std::string::npos) {
            ok = FloatParse(z.re, t.c_str());
            FloatSetZero(z.im);
        } else {
            ok = FloatParse(z.re, t.substr(0, comma).c_str()) && FloatParse(z.im, t.c_str() + comma + 1);
        }
    }
    // On any failure z is left as zero rather than half parsed.
    if (!ok) ComplexSetZero(z);
    return ok;
}

char* ComplexToText(const BigComplex& z, std::int32_t digits) {
    char* re = FloatToText(z.re, digits);
    char* im = FloatToText(z.im, digits);
    const std::size_t a = std::strlen(re), b = std::strlen(im);
    // The size covers '(' plus re, " , " (3 bytes), im, ')' and the terminating NUL, which totals
    // a + b + 6.
    char* out = static_cast<char*>(AllocateOrThrow(a + b + 6));
    out[0] = '(';
    std::memcpy(out + 1, re, a);
    std::memcpy(out + 1 + a, " , ", 3);
    std::memcpy(out + 4 + a, im, b);
    // Copying two bytes writes both ')' and the terminator.
    std::memcpy(out + 4 + a + b, ")", 2);
    // FloatToText's buffers are released with std::free once they have been copied.
    std::free(re);
    std::free(im);
    return out;
}

} // namespace kv
