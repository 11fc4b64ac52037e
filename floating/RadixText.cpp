#include "floating/RadixText.h"
#include "floating/FloatToolkit.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "floating/BigFloat.h"
#include "floating/Elementary.h"
#include "integer/MulDiv.h"
#include "integer/Radix.h"

namespace kv {

using namespace radix;

namespace {

// Takes ownership of a core text; empty means the conversion failed.
std::string Take(char* p) {
    std::string s(p);
    std::free(p);
    return s;
}

std::string ToDecimal(const std::string& text, std::int32_t baseFrom) {
    return Take(ConvertNumberText(text.c_str(), 10, baseFrom, 0, true));
}

// numPlaces / 8 + 2 words, at least 3 (a negative count asks for none).
std::int32_t WordsForPlaces(std::int32_t numPlaces) {
    std::int32_t w = numPlaces > 0 ? numPlaces / 8 : 0;
    return w == 0 ? 3 : w + 2;
}

// Float text output switches to exponent form for large or small scales;
// the digit converter reads plain decimals only.
std::string PlainDecimal(const std::string& t) {
    std::size_t e = t.find('e');
    if (e == std::string::npos) return t;
    std::string sign, digits;
    std::size_t i = 0;
    if (t[0] == '-') {
        sign = "-";
        i = 1;
    }
    std::size_t point = std::string::npos;
    for (; i < e; ++i) {
        if (t[i] == '.') point = digits.size();
        else digits.push_back(t[i]);
    }
    if (point == std::string::npos) point = digits.size();
    long shift = std::strtol(t.c_str() + e + 1, nullptr, 10);
    long pos = static_cast<long>(point) + shift;  // digits before the point
    if (pos <= 0) return sign + "0." + std::string(static_cast<std::size_t>(-pos), '0') + digits;
    if (pos >= static_cast<long>(digits.size()))
        return sign + digits + std::string(static_cast<std::size_t>(pos) - digits.size(), '0');
    return sign + digits.substr(0, pos) + "." + digits.substr(pos);
}

// Counts the digits of a digit string, a bracketed digit once.
std::size_t DigitCount(const std::string& s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            std::size_t j = s.find('>', i);
            if (j == std::string::npos) j = s.size() - 1;
            i = j;
        }
        ++n;
    }
    return n;
}

// m (decimal text) * base^scale, written in baseTo.
char* ExactInteger(const std::string& m, std::int32_t base, long scale, std::int32_t baseTo) {
    Owned<BigInteger> value, power;
    if (!ParseDecimal(value.v, m.c_str())) return Failure();
    if (value.v.size != 0 && scale > 0) {
        SetFromInt32(power.v, base);
        Power(power.v, power.v, static_cast<std::int32_t>(scale));  // refused when too large
        Multiply(value.v, value.v, power.v);
    }
    char* decimal = FormatDecimal(value.v);
    char* out = ConvertNumberText(decimal, baseTo, 10, 0, true);
    std::free(decimal);
    return out;
}

char* ConvertExponentForm(const std::string& s, std::size_t marker, std::int32_t baseTo,
                          std::int32_t baseFrom, std::int32_t numPlaces) {
    // "b^": the character before '^' only names the base.
    std::size_t mantEnd = marker;
    if (s[marker] == '^') {
        if (marker == 0) return Failure();
        mantEnd = marker - 1;
    }
    std::string mant = s.substr(0, mantEnd);
    std::string expText = ToDecimal(s.substr(marker + 1), baseFrom);
    char* end = nullptr;
    errno = 0;
    long x = expText.empty() ? 0 : std::strtol(expText.c_str(), &end, 10);
    // The whole exponent must be a number: "145e65ff" is not 145e65.
    if (expText.empty() || end == expText.c_str() || *end || errno || x > INT32_MAX || x < INT32_MIN)
        return Failure();

    std::size_t dot = mant.find('.');
    if (dot == std::string::npos) {
        mant.push_back('.');
        dot = mant.size() - 1;
    }
    while (mant.size() > dot + 1 && mant.back() == '0') mant.pop_back();
    long k = static_cast<long>(DigitCount(mant.substr(dot + 1)));
    mant.erase(dot, 1);
    long scale = x - k;

    std::string m = ToDecimal(mant, baseFrom);
    // With no places the mantissa below would have no digit at all; an
    // integer value is written out exactly instead ("1b^5" from base 16 is
    // 1048576), as the BigInteger constructor needs it.
    // Only values a conversion finishes quickly are written out; a larger one
    // has no text here rather than a rounded one (2^20 bits when the output
    // base is 10 or a power of two, 2^16 when it is worked digit by digit).
    if (numPlaces <= 0 && scale >= 0 && !m.empty()) {
        const double bits = m.size() * 3.33 + static_cast<double>(scale) * std::log2(double(baseFrom));
        const bool fast = baseTo == 10 || (baseTo & (baseTo - 1)) == 0;
        if (bits > (fast ? 1048576.0 : 65536.0)) return Failure();
        return ExactInteger(m, baseFrom, scale, baseTo);
    }
    WorkingPrecision wp(WordsForPlaces(numPlaces));
    Scratch<BigFloat> M, t, u, l, g, f;
    if (m.empty() || !FloatParse(M.v, m.c_str())) return Failure();
    if (FloatIsZero(M.v)) return ToBuffer("0");  // no logarithm to place it
    bool negative = FloatIsNegative(M.v);
    FloatAbs(M.v, M.v);

    // value = M * baseFrom^scale = f * baseTo^g with 1 <= f < baseTo
    FloatLog(l.v, M.v);
    FloatFromDouble(u.v, baseFrom);
    FloatLog(t.v, u.v);
    FloatMul(t.v, t.v, static_cast<double>(scale));
    FloatAdd(l.v, l.v, t.v);
    FloatFromDouble(u.v, baseTo);
    FloatLog(t.v, u.v);
    FloatDiv(l.v, l.v, t.v);
    FloatFloor(g.v, l.v);
    FloatSub(t.v, l.v, g.v);
    FloatPow(f.v, u.v, t.v);

    std::string mantissa;
    if (baseTo == 10) {
        mantissa = Take(FloatToText(f.v, numPlaces));
    } else {
        mantissa = Take(ConvertNumberText(PlainDecimal(Take(FloatToText(f.v, 8 * precisionWords))).c_str(),
                                          baseTo, 10, numPlaces, true));
    }
    std::string exponent =
        Take(ConvertNumberText(std::to_string(FloatToInt(g.v)).c_str(), baseTo, 10, 0, true));
    if (mantissa.empty() || exponent.empty()) return Failure();
    return ToBuffer((negative ? "-" : "") + mantissa + (baseTo == 10 ? "e" : "b^") + exponent);
}

} // namespace

char* ConvertRatioText(const char* text, std::int32_t baseTo, std::int32_t baseFrom,
                       std::int32_t numPlaces, bool toUpperCase) {
    if (std::strpbrk(text, ".^")) return Failure();
    std::string s = StripWhiteSpace(text);
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.erase(0, 1);
    std::size_t slash = s.find('/');
    if (slash == std::string::npos || !ValidBase(baseTo) || !ValidBase(baseFrom)) return Failure();
    std::string p = ToDecimal(s.substr(0, slash), baseFrom);
    std::string q = ToDecimal(s.substr(slash + 1), baseFrom);
    if (p.empty() || q.empty()) return Failure();

    // The places ask for `digits` significant decimal digits; every digit of
    // the integer part comes on top of them (10^41/3 in base 16 needs all 41),
    // at a precision that holds them all. A quotient with more digits than any
    // precision setting allows is refused.
    const std::int64_t places =
        static_cast<std::int64_t>(std::floor(numPlaces * std::log(double(baseTo)) / std::log(10.0))) + 1;
    std::int64_t digits = places;
    std::int32_t words = WordsForPlaces(numPlaces);
    Scratch<BigFloat> P, Q;
    for (;;) {
        WorkingPrecision wp(words);
        if (!FloatParse(P.v, p.c_str()) || !FloatParse(Q.v, q.c_str()) || FloatIsZero(Q.v)) return Failure();
        FloatDiv(P.v, P.v, Q.v);
        const std::int32_t top = FloatIsZero(P.v) ? -1 : FloatTopBit(P.v);  // floor(log2 |p/q|)
        const std::int64_t whole = top < 0 ? 0 : static_cast<std::int64_t>((top + 1) * 0.30103) + 1;
        digits = places + whole;
        if (digits > kMaxPrecisionDigits) return Failure();
        const std::int64_t needed = digits / 8 + 2;
        if (needed <= words) break;
        words = static_cast<std::int32_t>(needed);
    }
    WorkingPrecision wp(words);
    std::string decimal = PlainDecimal(Take(FloatToText(P.v, static_cast<std::int32_t>(digits))));
    std::string out = Take(ConvertNumberText(decimal.c_str(), baseTo, 10, numPlaces, toUpperCase));
    if (out.empty()) return Failure();
    return ToBuffer((negative ? "-" : "") + out);
}

char* ConvertBase(const char* text, std::int32_t baseTo, std::int32_t baseFrom, std::int32_t numPlaces,
                  bool toUpperCase) {
    if (std::strchr(text, '/')) return ConvertRatioText(text, baseTo, baseFrom, numPlaces, toUpperCase);
    std::string s = StripWhiteSpace(text);
    if (s.empty() || !ValidBase(baseTo) || !ValidBase(baseFrom)) return Failure();
    if (baseTo == baseFrom) {
        if (!toUpperCase) LowerCase(s);
        return ToBuffer(s);
    }
    std::size_t marker = s.find_first_of(baseFrom == 10 ? "eE^" : "^");
    if (marker == std::string::npos)
        return ConvertNumberText(s.c_str(), baseTo, baseFrom, numPlaces, toUpperCase);
    return ConvertExponentForm(s, marker, baseTo, baseFrom, numPlaces);
}

char* ConvertWithGray(const char* text, std::int32_t baseTo, std::int32_t baseFrom, std::int32_t numPlaces,
                      bool toUpperCase) {
    if (baseTo != 1 && baseFrom != 1) return ConvertBase(text, baseTo, baseFrom, numPlaces, toUpperCase);
    if (baseTo == 1 && baseFrom == 1) return ToBuffer(text);
    if (std::strchr(text, '.')) return Failure();
    auto binaryOnly = [](const std::string& b) {
        return !b.empty() && b.find_first_not_of("01") == std::string::npos;
    };
    if (baseTo == 1) {
        // Negative numbers have no Gray code here: the '-' fails the digit test.
        std::string b = Take(ConvertBase(text, 2, baseFrom, numPlaces, toUpperCase));
        if (!binaryOnly(b)) return Failure();
        std::string g = b;
        for (std::size_t i = 1; i < b.size(); ++i) g[i] = static_cast<char>('0' + ((b[i] - '0') ^ (b[i - 1] - '0')));
        return ToBuffer(g);
    }
    std::string g = StripWhiteSpace(text);
    if (!binaryOnly(g)) return Failure();
    std::string b = g;
    for (std::size_t i = 1; i < g.size(); ++i) b[i] = static_cast<char>('0' + ((g[i] - '0') ^ (b[i - 1] - '0')));
    return ConvertBase(b.c_str(), baseTo, 2, numPlaces, toUpperCase);
}

} // namespace kv
