// Decimal text in and out, and the Double conversions that go through it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "floating/BigFloat.h"
#include "floating/Elementary.h"
#include "floating/FloatToolkit.h"
#include "integer/DecimalText.h"
#include "integer/MulDiv.h"

namespace kv {

namespace {

char* CopyText(const std::string& s) {
    char* out = static_cast<char*>(AllocateOrThrow(s.size() + 1));
    std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

constexpr double kLog2Of10 = 3.321928094887362;
// Room left below the int32 exponent limits for rounding; values closer to
// the edge are caught by the range flag.
constexpr double kExponentLimit = 2147483647.0 - 128.0;
// From here text with a moderate exponent is scaled by an exact power of
// five instead of a power of ten by squarings at the working precision.
constexpr std::int32_t kFastParseWords = 40;

} // namespace

// A mantissa needs a digit and at most one point, and the whole exponent is
// read (SplitDecimalText); every text of that form keeps its value.
bool FloatParse(BigFloat& x, const char* text) {
    FloatSetZero(x);
    DecimalParts parts;
    if (!SplitDecimalText(text, parts)) return false;
    if (!ParseDecimal(x.mantissa, parts.digits.c_str())) {
        FloatSetZero(x);
        return false;
    }
    if (parts.negative) x.mantissa.size = -x.mantissa.size;
    x.exponent = 0;
    if (FloatIsZero(x)) return true;
    const std::int64_t E = parts.exponent;
    // Powers of ten whose binary exponent would leave the int32 range are
    // refused before any work is spent on them.
    const double bits = 32.0 * std::abs(x.mantissa.size) + static_cast<double>(E) * kLog2Of10;
    if (std::abs(static_cast<double>(E)) * kLog2Of10 > kExponentLimit || std::abs(bits) > kExponentLimit) {
        FloatSetZero(x);
        return false;
    }
    const bool before = floatRangeError;
    floatRangeError = false;
    if (precisionWords >= kFastParseWords && E != 0 && 2.33 * std::abs(static_cast<double>(E)) < 64.0 * precisionWords + 4096) {
        // 10^E = 5^E 2^E with 5^|E| exact: the product is exact and rounded
        // once; the quotient is cut at a guard word (a unit and a half there,
        // so within a hair over half a unit after the rounding).
        Scratch<BigInteger> five, power;
        SetFromInt32(five, 5);
        Power(power, five, static_cast<std::int32_t>(E < 0 ? -E : E));
        if (E > 0) {
            FloatMul(x, x, power);  // FloatMul with an integer is exact, then rounded
        } else {
            WorkingPrecision guard = WorkingPrecision::Guard(32);
            Scratch<BigFloat> divisor;
            FloatFromInteger(divisor, power);
            FloatNormalize(divisor);
            FloatNormalize(x);
            FloatDiv(x, x, divisor);
        }
        ScaleByPow2(x, E);
    } else {
        // 10^E by binary powering: one guard word plus the bits of E.
        Scratch<BigFloat> ten, power;
        WorkingPrecision guard = WorkingPrecision::Guard(32 + 64 - std::countl_zero(static_cast<std::uint64_t>(E < 0 ? -E : E)));
        FloatFromSmallInt(ten, 10);
        FloatPowInt(power, ten, static_cast<std::int32_t>(E));
        FloatMul(x, x, power);
    }
    FloatNormalize(x);
    const bool outOfRange = floatRangeError;
    floatRangeError = before;
    if (outOfRange) FloatSetZero(x);
    return !outOfRange;
}

bool FloatFromDouble(BigFloat& x, double d) {
    if (d == 0.0) {
        FloatRelease(x);
        return true;
    }
    // An integer below 10^15 prints exactly in 15 digits, and the text route
    // then yields the integer itself with exponent 0; skip the text.
    if (std::abs(d) < 1e15 && d == std::trunc(d)) {
        FloatFromSmallInt(x, static_cast<std::int64_t>(d));
        FloatNormalize(x);
        return true;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", d);
    if (char* e = std::strchr(buf, 'e')) {
        char* z = e;
        while (z - 1 > buf && z[-1] == '0') --z;
        std::memmove(z, e, std::strlen(e) + 1);
    }
    return FloatParse(x, buf);
}

// Layout of digits s (no trailing zeros) scaled by 10^a.
static std::string LayOut(bool negative, const std::string& s, std::int64_t a) {
    const std::int64_t m = static_cast<std::int64_t>(s.size());
    std::string out = negative ? "-" : "";
    if (a > 3 || a < -m - 3) {
        out += s[0];
        out += '.';
        out.append(s, 1);
        out += 'e';
        out += std::to_string(a + m - 1);
    } else if (a >= 0) {
        out += s;
        out.append(static_cast<std::size_t>(a), '0');
    } else if (a > -m) {
        out.append(s, 0, static_cast<std::size_t>(m + a));
        out += '.';
        out.append(s, static_cast<std::size_t>(m + a));
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-m - a), '0');
        out += s;
    }
    return out;
}

namespace {

// Bits of the numbers that ScaledDigitsExact works with.
double ExactBits(const BigFloat& y, std::int64_t m) {
    return 32.0 * std::abs(y.mantissa.size) + std::abs(static_cast<double>(y.exponent)) +
           3.33 * std::abs(static_cast<double>(m));
}

// floor(|x| * 10^m) exactly, from the mantissa and the powers of 2 and 5
// (10^m = 5^m 2^m, and a power of two in the divisor is a shift); false when
// the numbers involved would be too long to be worth it (the caller then
// scales at a guarded precision).
bool ScaledDigitsExact(BigInteger& digits, const BigFloat& y, std::int64_t m, std::int64_t budgetBits) {
    if (ExactBits(y, m) > static_cast<double>(budgetBits)) return false;
    Scratch<BigInteger> p, five;
    CopyInteger(digits, y.mantissa);
    if (digits.size < 0) digits.size = -digits.size;
    SetFromInt32(five, 5);
    const std::int64_t m5 = m < 0 ? -m : m;
    if (m5 != 0) Power(p, five, static_cast<std::int32_t>(m5));
    if (m > 0) Multiply(digits, digits, p);
    // The remaining power of two; floor(floor(a / 2^s) / 5^k) = floor(a / (2^s 5^k)).
    const std::int64_t shift = static_cast<std::int64_t>(y.exponent) + m;
    if (shift > 0) ShiftLeft(digits, digits, static_cast<std::int32_t>(shift));
    if (shift < 0) ShiftRight(digits, digits, static_cast<std::int32_t>(-shift));
    if (m < 0) Divide(digits, digits, p);
    return true;
}

// floor(|x| * 10^m) from a product at the working precision plus one word
// and the guard bits of the power.
void ScaledDigitsGuarded(BigInteger& digits, const BigFloat& y, std::int64_t m) {
    Scratch<BigFloat> ten, power, scaled;
    {
        WorkingPrecision guard = WorkingPrecision::Guard(32 + 64 - std::countl_zero(static_cast<std::uint64_t>(m < 0 ? -m : m)));
        FloatFromSmallInt(ten, 10);
        // Near the ends of the exponent range 10^m alone would not fit.
        const std::int64_t first = (m > 600000000 || m < -600000000) ? m / 2 : m;
        FloatPowInt(power, ten, static_cast<std::int32_t>(first));
        FloatMul(scaled, y, power);
        if (first != m) {
            FloatPowInt(power, ten, static_cast<std::int32_t>(m - first));
            FloatMul(scaled, scaled, power);
        }
    }
    FloatToInteger(digits, scaled);
    if (digits.size < 0) digits.size = -digits.size;
}

} // namespace

namespace {

// The digits of floor(|x| 10^-k) rounded half away from zero to n digits, laid
// out. The digits must be exact and number more than n.
char* RoundAndLayOut(bool negative, const char* d, std::int64_t L, std::int64_t n, std::int64_t k) {
    std::string s(d, static_cast<std::size_t>(n));
    std::int64_t a = k + L - n;
    if (d[n] >= '5') {
        std::int64_t i = n - 1;
        while (i >= 0 && s[static_cast<std::size_t>(i)] == '9') s[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++s[static_cast<std::size_t>(i)];
        } else {
            s[0] = '1';  // 99...9 became 100...0, one place up
            ++a;
        }
    }
    std::size_t used = s.size();
    while (used > 1 && s[used - 1] == '0') --used;
    a += static_cast<std::int64_t>(s.size() - used);
    s.resize(used);
    return CopyText(LayOut(negative, s, a));
}

} // namespace

char* FloatToText(const BigFloat& x, std::int32_t n) {
    if (FloatIsZero(x) || n <= 0) return CopyText("0");
    // Far more digits than any precision can fill would only exhaust memory.
    if (n > 100000000) n = 100000000;
    Scratch<BigFloat> y, t, ten, lnTen;
    Scratch<BigInteger> digits, roundUnit, tenInt;
    const bool negative = FloatIsNegative(x);
    FloatAbs(y, x);
    // The scaled value has n + 2 digits when e10 is right; it is exact when
    // that is cheap (always for values with short exponents), so halves in the
    // last place are seen as halves.
    const std::int64_t budget = 8 * (32 * static_cast<std::int64_t>(precisionWords) + 4 * static_cast<std::int64_t>(n)) + 4096;
    {
        // floor(log10 |x|) or up to two less, from the binary exponent alone.
        // The exact digits do not depend on it (only their count does), so
        // when the exact scaling is sure to be taken whatever the estimate,
        // the text is that of the exact digits rounded once.
        const double top = static_cast<double>(TopBit64(y));
        const std::int64_t e10 = static_cast<std::int64_t>(std::floor(top * 0.30102999566398120 - 1e-6));
        const std::int64_t k = e10 - n - 1;
        if (ExactBits(y, -k + 32) <= static_cast<double>(budget) && ExactBits(y, -k - 32) <= static_cast<double>(budget)) {
            ScaledDigitsExact(digits, y, -k, budget);
            char* d = FormatDecimal(digits);
            const std::int64_t L = static_cast<std::int64_t>(std::strlen(d));
            char* out = L > n ? RoundAndLayOut(negative, d, L, n, k) : nullptr;
            std::free(d);
            if (out) return out;
        }
    }
    std::int64_t e10;
    {
        // The decimal exponent, estimated at 96 bits whatever the precision;
        // near a power of ten it may be one off, which the digit count shows.
        WorkingPrecision estimate(3);
        FloatFromSmallInt(ten, 10);
        FloatLog(t, y);
        FloatLog(lnTen, ten);
        FloatDiv(t, t, lnTen);
        FloatFloor(t, t);
        e10 = FloatToInt(t);
    }
    std::int64_t k = e10 - n - 1;
    std::int64_t L = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!ScaledDigitsExact(digits, y, -k, budget)) ScaledDigitsGuarded(digits, y, -k);
        if (digits->size == 0) return CopyText("0");
        char* d = FormatDecimal(digits);
        L = static_cast<std::int64_t>(std::strlen(d));
        std::free(d);
        if (L > n) break;
        k -= n + 2 - L;  // e10 was estimated too high
    }
    // Round half away from zero at digit n + 1.
    if (n < L) {
        SetFromInt32(tenInt, 10);
        Power(roundUnit, tenInt, static_cast<std::int32_t>(L - n - 1));
        SetFromInt32(tenInt, 5);
        Multiply(roundUnit, roundUnit, tenInt);
        AddSigned(digits, digits, roundUnit);
    }
    char* d = FormatDecimal(digits);
    const std::int64_t total = static_cast<std::int64_t>(std::strlen(d));
    std::string s(d, static_cast<std::size_t>(std::min<std::int64_t>(n, total)));
    std::free(d);
    std::int64_t a = k + std::max<std::int64_t>(total - n, 0);
    while (s.size() > 1 && s.back() == '0') {
        s.pop_back();
        ++a;
    }
    return CopyText(LayOut(negative, s, a));
}

bool FloatToDouble(const BigFloat& x, double& out) {
    out = 0.0;
    if (FloatIsZero(x)) return true;
    char* text = FloatToText(x, 16);
    double v = 0.0;
    const bool ok = std::sscanf(text, "%lg", &v) == 1;
    std::free(text);
    out = ok ? v : 0.0;
    return ok;
}

// e^L = M 10^E with t = L / ln 10, E = floor(t), M = 10^(t - E). An absolute
// error in t is a relative error of M, so t gets the integer bits of L as
// guard bits; M is rounded to the working precision before it is written.
char* FloatNumberFromLog(const BigFloat& logNumber) {
    if (FloatIsZero(logNumber)) return CopyText("1");
    Scratch<BigFloat> ten, lnTen, t, whole, frac, mant;
    Scratch<BigInteger> E;
    {
        const std::int64_t top = TopBit64(logNumber);
        WorkingPrecision wp = WorkingPrecision::Guard(64 + std::max<std::int64_t>(top + 1, 0));
        FloatFromSmallInt(ten, 10);
        FloatLog(lnTen, ten);
        FloatDiv(t, logNumber, lnTen);
        FloatFloor(whole, t);
        FloatSub(frac, t, whole);
        FloatMul(t, frac, lnTen);
        FloatExp(mant, t);
        wp.Finish(mant, mant);
    }
    FloatToInteger(E, whole);
    char* et = FormatDecimal(E);
    const std::string expText(et);
    std::free(et);
    std::string out;
    if (!FloatIsZero(frac)) {
        const std::int64_t v = 8 * static_cast<std::int64_t>(precisionWords) -
                               static_cast<std::int64_t>(expText.size()) + (E->size < 0 ? 1 : 0);
        if (v > 1) {
            char* m = FloatToText(mant, static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX)));
            out = m;
            std::free(m);
        } else {
            out = "1";
        }
    } else {
        char* m = FloatToText(mant, outputDigits);
        out = m;
        std::free(m);
    }
    return CopyText(out + "e" + expText);
}

} // namespace kv
