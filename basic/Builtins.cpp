/*
 * Implements the host's built-in functions: UTF-8 helpers that count and cut by code point, a
 * decimal Format engine, and one FN body per overload, each reading its arguments from a.
 * builtinTable binds every name and parameter-kind list to its body and help line; several entries
 * with one name form overloads. Numbers reach Format as decimal text: formatNumber picks the
 * shortest text that reads back exactly, parseDecimal splits it into digits and a point, and
 * applyPattern rounds it and lays it out. The random generator and the timer's start are
 * function-local statics that every call shares.
 */
#include "basic/Builtins.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>

namespace basic {

namespace {

using K = TypeKind;

std::string_view text(const Value& v) { return v.str.bytes(); }
Value str(Machine& m, std::string_view s) { return Value::string(m.rt.newString(s)); }
Value dbl(double d) { return Value::real(d); }
// Truncates to 32 bits, so callers pass values already known to fit.
Value i32(std::int64_t x) { return Value::integer(static_cast<std::int32_t>(x)); }
Value i64(std::int64_t x) { return Value::integer(x, K::Int64); }

// Byte offset of code point k (or the end).
std::size_t utf8Offset(std::string_view s, std::int64_t k) {
    // Steps past one lead byte and then any continuation bytes (10xxxxxx) for each code point. A k
    // past the end stops at s.size(). Example: in "héllo", where é takes two bytes, k = 2 gives
    // byte 3.
    std::size_t i = 0;
    for (; i < s.size() && k > 0; --k) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

// A negative start becomes 0 and a count of 0 or less gives "". The end is measured from a, so a
// count past the end stops at the end. Example: from 1, count 2 on "héllo" gives "él".
std::string_view utf8Sub(std::string_view s, std::int64_t from, std::int64_t count) {
    if (from < 0) from = 0;
    if (count <= 0) return {};
    std::size_t a = utf8Offset(s, from);
    std::size_t b = a + utf8Offset(s.substr(a), count);
    return s.substr(a, b - a);
}

// Emits 1 to 4 bytes chosen by range. fnChr has already refused surrogates and values above
// 0x10FFFF.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Returns -1 for "". The lead byte decides the length, and a missing continuation byte reads as 0.
// Example: C3 A9 gives (3 << 6) | 0x29 = 233.
std::int64_t firstCodePoint(std::string_view s) {
    if (s.empty()) return -1;
    auto b = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) & 0x3F : 0; };
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c < 0x80) return c;
    if (c >= 0xF0) return ((c & 0x07) << 18) | (b(1) << 12) | (b(2) << 6) | b(3);
    if (c >= 0xE0) return ((c & 0x0F) << 12) | (b(1) << 6) | b(2);
    return ((c & 0x1F) << 6) | b(1);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only bytes below 0x80 change, so letters outside ASCII keep their case.
std::string mapCase(std::string_view s, bool upper) {
    std::string r(s);
    for (char& c : r)
        if (static_cast<unsigned char>(c) < 0x80)
            c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// InStr positions count code points from 1; 0 means not found.
std::int64_t instr(std::string_view s, std::string_view find, std::int64_t start) {
    // Starts below 1 count as 1. The byte offset found is turned back into code points plus one.
    // Example: "l" in "héllo" sits at byte 3, and utf8Length("hé") + 1 = 3. An empty find returns
    // the start position.
    if (start < 1) start = 1;
    std::size_t from = utf8Offset(s, start - 1);
    if (from > s.size()) return 0;
    std::size_t k = s.find(find, from);
    if (k == std::string_view::npos) return 0;
    return static_cast<std::int64_t>(utf8Length(s.substr(0, k))) + 1;
}

// Compares unsigned bytes. When one string is a prefix of the other, the shorter sorts first: "ab"
// against "abc" gives -1.
int strcompare(std::string_view a, std::string_view b, bool noCase) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (noCase) {
            x = std::tolower(x);
            y = std::tolower(y);
        }
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::mt19937_64& rng() {
    // The fixed seed makes Rnd repeat the same sequence in every run until Randomize reseeds it.
    static std::mt19937_64 r(0x6b76626173696331ULL);
    return r;
}

// ok becomes true once any byte is read, even a lone newline. Only a read that finds nothing sets
// inputEnded, which fnEOF then trusts without reading again. A trailing CR is dropped, so CRLF
// input reads like LF input.
std::string readLine(Machine& m, bool& ok) {
    std::string line;
    ok = false;
    for (int c; (c = std::fgetc(m.in)) != EOF;) {
        ok = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!ok) m.inputEnded = true;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Zero or fewer digits round to a whole number. More than 15 digits return x unchanged. Example:
// roundTo(1.25, 1) = round(12.5) / 10 = 1.3.
double roundTo(double x, std::int64_t digits) {
    if (digits <= 0) return std::round(x);
    if (digits > 15) return x;
    double p = std::pow(10.0, static_cast<double>(digits));
    return std::round(x * p) / p;
}

// ---- Format

// A decimal number: 0.digits x 10^point, digits without leading zeros.
struct Decimal {
    bool negative = false;
    std::string digits;
    long point = 0;
};

// Example: "-012.50e1" collects digits "01250" with point 3, and the exponent makes the point 4.
// Stripping the leading zero gives "1250" with point 3, and stripping trailing zeros gives "125",
// so the value is -0.125 x 10^3 = -125.
bool parseDecimal(std::string_view s, Decimal& d) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) d.negative = s[i++] == '-';
    std::string digits;
    long point = -1;
    bool any = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
            any = true;
        } else if (c == '.' && point < 0) {
            point = static_cast<long>(digits.size());
        } else {
            break;
        }
    }
    // Text with no digit at all, such as "-" or ".", is no number, and formatNumberText then
    // returns it unchanged.
    if (!any) return false;
    if (point < 0) point = static_cast<long>(digits.size());
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        char* end = nullptr;
        std::string rest(s.substr(i + 1));
        long e = std::strtol(rest.c_str(), &end, 10);
        // An exponent with no digits, or beyond plus or minus 100000000, makes the whole text no
        // number.
        if (end == rest.c_str() || e > 100000000 || e < -100000000) return false;
        i += 1 + static_cast<std::size_t>(end - rest.c_str());
        point += e;
    }
    while (i < s.size() && isSpace(s[i])) ++i;
    if (i != s.size()) return false;
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    point -= static_cast<long>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    d.digits = digits;
    // When every digit was a zero, point and sign are reset, so "-0.0" lays out like "0".
    d.point = digits.empty() ? 0 : point;
    if (digits.empty()) d.negative = false;
    return true;
}

// Keeps `keep` digits (rounding half away from zero); keep may be <= 0.
void roundDigits(Decimal& d, long keep) {
    if (keep >= static_cast<long>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        long k = keep - 1;
        while (k >= 0 && d.digits[static_cast<std::size_t>(k)] == '9') d.digits[static_cast<std::size_t>(k--)] = '0';
        if (k >= 0) {
            ++d.digits[static_cast<std::size_t>(k)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) {
        d.point = 0;
        d.negative = false;
    }
}

// Positions outside the stored digits read as '0', which supplies padding zeros on both sides of
// the point.
char digitAt(const Decimal& d, long k) {  // k-th digit after the start (0-based)
    return k >= 0 && k < static_cast<long>(d.digits.size()) ? d.digits[static_cast<std::size_t>(k)] : '0';
}

// Example: "#,##0.00" gives minInt 1, grouping, and minFrac = maxFrac = 2. For 1234.5 (digits
// "12345", point 4), rounding keeps 6 digits, intText is "1234" and fracText is "50", so the
// result is "1,234.50".
std::string applyPattern(Decimal d, std::string_view pattern) {
    // prefix, the number part (0 # , . and an exponent e+0), suffix
    std::size_t b = pattern.find_first_of("0#.,");
    // A pattern with none of 0 # . , is returned literally and ignores the number.
    if (b == std::string_view::npos) return std::string(pattern);
    std::size_t e = b;
    int minInt = 0, minFrac = 0, maxFrac = 0, minExp = 0;
    bool group = false, frac = false, expo = false, expPlus = false;
    char expChar = 'e';
    while (e < pattern.size()) {
        char c = pattern[e];
        if (c == '0' || c == '#') {
            if (expo) break;
            if (frac) {
                ++maxFrac;
                // minFrac records the position of the last '0' after the point, so "0.0#" gives
                // minFrac 1 and maxFrac 2.
                if (c == '0') minFrac = maxFrac;
            } else if (c == '0') {
                ++minInt;
            }
        } else if (c == ',' && !frac) {
            group = true;
        } else if (c == '.' && !frac) {
            frac = true;
        } else if ((c == 'e' || c == 'E') && !expo && e + 2 < pattern.size() + 1 && e + 1 < pattern.size() &&
                   (pattern[e + 1] == '+' || pattern[e + 1] == '-')) {
            expo = true;
            expChar = c;
            expPlus = pattern[e + 1] == '+';
            e += 2;
            while (e < pattern.size() && pattern[e] == '0') {
                ++minExp;
                ++e;
            }
            break;
        } else {
            break;
        }
        ++e;
    }
    std::string prefix(pattern.substr(0, b)), suffix(pattern.substr(e));
    // A '%' in the prefix or suffix multiplies by 100 by moving the point two places: 0.125 with
    // "0%" becomes 12.5, which rounds to "13%".
    if (suffix.find('%') != std::string::npos || prefix.find('%') != std::string::npos) d.point += 2;

    std::string intText, fracText, expText;
    // The mantissa keeps lead integer digits, and the exponent is whatever the point had beyond
    // them. Example: 1234.5 with "0.00e+00" gives exponent 4 - 1 = 3 and rounds to 3 digits,
    // "123", so the text is "1.23e+03".
    if (expo) {
        int lead = std::max(minInt, 1);
        long exponent = d.digits.empty() ? 0 : d.point - lead;
        Decimal m = d;
        m.point = d.digits.empty() ? 0 : lead;
        roundDigits(m, lead + maxFrac);
        // Example: 9.996 with "0.00e+0" rounds to "1" with point 2, so the exponent grows to 1 and
        // the text is "1.00e+1".
        if (m.point > lead) {  // 9.99 rounded up to 10.0
            ++exponent;
            m.point = lead;
        }
        d = m;
        std::string ex = std::to_string(exponent < 0 ? -exponent : exponent);
        while (static_cast<int>(ex.size()) < minExp) ex.insert(ex.begin(), '0');
        expText = std::string(1, expChar) + (exponent < 0 ? "-" : expPlus ? "+" : "") + ex;
    } else {
        // Keeps the integer digits plus maxFrac. Example: 0.004 with "0.00" has point -2 and keep
        // 0; its digit 4 rounds down to zero, giving "0.00".
        roundDigits(d, d.point + maxFrac);
    }
    for (long k = 0; k < d.point; ++k) intText += digitAt(d, k);
    while (static_cast<int>(intText.size()) < minInt) intText.insert(intText.begin(), '0');
    for (long k = 0; k < maxFrac; ++k) fracText += digitAt(d, d.point + k);
    while (static_cast<int>(fracText.size()) > minFrac && fracText.back() == '0') fracText.pop_back();
    if (group) {
        std::string g;
        for (std::size_t k = 0; k < intText.size(); ++k) {
            // Puts a comma before each full group of three digits counted from the right:
            // "1234567" becomes "1,234,567".
            if (k && (intText.size() - k) % 3 == 0) g += ',';
            g += intText[k];
        }
        intText = g;
    }
    std::string out = prefix;
    if (d.negative) out += '-';
    out += intText;
    if (!fracText.empty()) out += "." + fracText;
    // A value that lays out as nothing, such as 0 with "#", still prints "0".
    if (intText.empty() && fracText.empty()) out += '0';
    return out + expText + suffix;
}

// ---- the functions

#define FN(name) Value name(Machine& m, Value* a)
// Lets bodies that use neither the machine nor the arguments compile without unused-parameter
// warnings.
#define UNUSED (void)m, (void)a

FN(fnLen) { UNUSED; return i32(static_cast<std::int64_t>(utf8Length(text(a[0])))); }
// Mid's start counts from 1, so it shifts to 0-based. INT64_MAX as the count runs to the end.
FN(fnMid2) { return str(m, utf8Sub(text(a[0]), a[1].i - 1, INT64_MAX)); }
FN(fnMid3) { return str(m, utf8Sub(text(a[0]), a[1].i - 1, a[2].i)); }
FN(fnLeft) { return str(m, utf8Sub(text(a[0]), 0, a[1].i)); }
// The count is clamped to 0 through the length. Example: Right("héllo", 3) starts at code point 2
// and gives "llo".
FN(fnRight) {
    std::int64_t n = static_cast<std::int64_t>(utf8Length(text(a[0])));
    std::int64_t k = std::min(std::max<std::int64_t>(a[1].i, 0), n);
    return str(m, utf8Sub(text(a[0]), n - k, k));
}
FN(fnInStr2) { UNUSED; return i32(instr(text(a[0]), text(a[1]), 1)); }
// In this overload the start comes first, so s and find are a[1] and a[2].
FN(fnInStr3) { UNUSED; return i32(instr(text(a[1]), text(a[2]), a[0].i)); }
FN(fnReplace) {
    std::string_view s = text(a[0]), f = text(a[1]), w = text(a[2]);
    // An empty find would match at every position without advancing, so the string comes back
    // unchanged.
    if (f.empty()) return a[0];
    std::string out;
    for (std::size_t at = 0;;) {
        std::size_t k = s.find(f, at);
        if (k == std::string_view::npos) {
            out += s.substr(at);
            break;
        }
        out += s.substr(at, k - at);
        out += w;
        // The search resumes after the replaced text, so new text is never rescanned:
        // Replace("aaa", "aa", "a") gives "aa".
        at = k + f.size();
    }
    return str(m, out);
}
std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    return s;
}
std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}
// isSpace counts only space, tab, CR and LF as whitespace.
FN(fnTrim) { return str(m, trimRight(trimLeft(text(a[0])))); }
FN(fnLTrim) { return str(m, trimLeft(text(a[0]))); }
FN(fnRTrim) { return str(m, trimRight(text(a[0]))); }
FN(fnUCase) { return str(m, mapCase(text(a[0]), true)); }
FN(fnLCase) { return str(m, mapCase(text(a[0]), false)); }
FN(fnChr) {
    std::int64_t c = a[0].i;
    // UTF-8 cannot encode negatives, values past 0x10FFFF, or the surrogate range.
    if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) m.raise("OutOfBoundsException", "not a Unicode code point");
    std::string s;
    appendUtf8(s, static_cast<std::uint32_t>(c));
    return str(m, s);
}
FN(fnAsc) {
    std::int64_t c = firstCodePoint(text(a[0]));
    if (c < 0) m.raise("OutOfBoundsException", "Asc of an empty string");
    return i32(c);
}
// The count is clamped to 0 through 2^28 before the string is built.
FN(fnSpace) { return str(m, std::string(static_cast<std::size_t>(std::clamp<std::int64_t>(a[0].i, 0, 1 << 28)), ' ')); }
FN(fnStrComp2) { UNUSED; return i32(strcompare(text(a[0]), text(a[1]), false)); }
// Any nonzero third argument compares without case.
FN(fnStrComp3) { UNUSED; return i32(strcompare(text(a[0]), text(a[1]), a[2].i != 0)); }
FN(fnFormatD) { return str(m, formatNumber(a[0].d, text(a[1]))); }
// The integer goes through its exact decimal text, so large Int64 values keep every digit instead
// of passing through a Double.
FN(fnFormatI) { return str(m, formatNumberText(std::to_string(a[0].i), text(a[1]))); }
FN(fnFormatS) { return str(m, formatNumberText(text(a[0]), text(a[1]))); }

// The negation is done in unsigned arithmetic, which is defined for every input.
FN(fnAbsI) { UNUSED; return i64(a[0].i < 0 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a[0].i)) : a[0].i); }
FN(fnAbsD) { UNUSED; return dbl(std::fabs(a[0].d)); }
FN(fnSqrt) { UNUSED; return dbl(std::sqrt(a[0].d)); }
FN(fnFloor) { UNUSED; return dbl(std::floor(a[0].d)); }
FN(fnCeiling) { UNUSED; return dbl(std::ceil(a[0].d)); }
FN(fnRound) { UNUSED; return dbl(std::round(a[0].d)); }
FN(fnRound2) { UNUSED; return dbl(roundTo(a[0].d, a[1].i)); }
// Floors, so Int(-2.5) is -3, not -2.
FN(fnInt) { UNUSED; return dbl(std::floor(a[0].d)); }
FN(fnSignI) { UNUSED; return i32(a[0].i > 0 ? 1 : a[0].i < 0 ? -1 : 0); }
FN(fnSignD) { UNUSED; return i32(a[0].d > 0 ? 1 : a[0].d < 0 ? -1 : 0); }
FN(fnMinI) { UNUSED; return i64(std::min(a[0].i, a[1].i)); }
FN(fnMaxI) { UNUSED; return i64(std::max(a[0].i, a[1].i)); }
// fmin and fmax return the other argument when one is NaN.
FN(fnMinD) { UNUSED; return dbl(std::fmin(a[0].d, a[1].d)); }
FN(fnMaxD) { UNUSED; return dbl(std::fmax(a[0].d, a[1].d)); }
FN(fnPow) { UNUSED; return dbl(std::pow(a[0].d, a[1].d)); }
FN(fnExp) { UNUSED; return dbl(std::exp(a[0].d)); }
FN(fnLog) { UNUSED; return dbl(std::log(a[0].d)); }
// Uses the change of base: ln x / ln base.
FN(fnLog2) { UNUSED; return dbl(std::log(a[0].d) / std::log(a[1].d)); }
FN(fnSin) { UNUSED; return dbl(std::sin(a[0].d)); }
FN(fnCos) { UNUSED; return dbl(std::cos(a[0].d)); }
FN(fnTan) { UNUSED; return dbl(std::tan(a[0].d)); }
FN(fnATan) { UNUSED; return dbl(std::atan(a[0].d)); }
FN(fnATan2) { UNUSED; return dbl(std::atan2(a[0].d, a[1].d)); }
FN(fnRnd) { UNUSED; return dbl(std::uniform_real_distribution<double>(0.0, 1.0)(rng())); }
FN(fnRandomize) {
    UNUSED;
    // Reseeding restarts the shared generator, so one seed always yields the same Rnd sequence.
    rng().seed(static_cast<std::uint64_t>(a[0].i));
    return Value{};
}
FN(fnMicroseconds) {
    UNUSED;
    // Initialised on the first call, so times count from that first call.
    static const auto start = std::chrono::steady_clock::now();
    return i64(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
}

FN(fnInput0) {
    UNUSED;
    bool ok;
    return str(m, readLine(m, ok));
}
FN(fnInput1) {
    std::string_view p = text(a[0]);
    // The prompt is written and flushed before reading, so it is visible while input is awaited.
    std::fwrite(p.data(), 1, p.size(), m.out);
    std::fflush(m.out);
    bool ok;
    return str(m, readLine(m, ok));
}
// Peeks one byte and pushes it back, so the next Input still sees it. Once the end has been seen,
// EOF stays true without reading again.
FN(fnEOF) {
    UNUSED;
    if (m.inputEnded) return Value::boolean(true);
    int c = std::fgetc(m.in);
    if (c == EOF) return Value::boolean(m.inputEnded = true);
    std::ungetc(c, m.in);
    return Value::boolean(false);
}
FN(fnQuit0) {
    UNUSED;
    throw QuitProgram{0};
}
FN(fnQuit1) {
    UNUSED;
    throw QuitProgram{static_cast<int>(a[0].i)};
}

#undef FN
#undef UNUSED

} // namespace

// Counts every byte that is not a continuation byte.
std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string formatNumberText(std::string_view number, std::string_view pattern) {
    Decimal d;
    if (!parseDecimal(number, d)) return std::string(number);
    return applyPattern(d, pattern);
}

std::string formatNumber(double x, std::string_view pattern) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
    // The shortest text that reads back as x: Format(2.675, "0.00") is 2.68.
    char buf[40];
    // Tries 15, 16, then 17 significant digits and keeps the first text that reads back as x; 17
    // always does. For 2.675, "%.15g" already reads back, so the pattern rounds 2.675 rather than
    // its binary neighbour.
    for (int p = 15; p <= 17; ++p) {
        std::snprintf(buf, sizeof buf, "%.*g", p, x);
        if (std::strtod(buf, nullptr) == x) break;
    }
    return formatNumberText(buf, pattern);
}

const std::vector<BuiltinDef>& builtinTable() {
    // Built once on first use. Entries sharing a name, such as the three Format overloads, are
    // told apart only by parameter kinds.
    static const std::vector<BuiltinDef> table = {
        {"Len", {K::String}, K::Integer, fnLen, "Len(s): the number of characters of s"},
        {"Mid", {K::String, K::Int64}, K::String, fnMid2, "Mid(s, start): s from character start (1 is the first)"},
        {"Mid", {K::String, K::Int64, K::Int64}, K::String, fnMid3, "Mid(s, start, n): n characters of s from start"},
        {"Left", {K::String, K::Int64}, K::String, fnLeft, "Left(s, n): the first n characters of s"},
        {"Right", {K::String, K::Int64}, K::String, fnRight, "Right(s, n): the last n characters of s"},
        {"InStr", {K::String, K::String}, K::Integer, fnInStr2, "InStr(s, find): where find starts in s (1-based), 0 if absent"},
        {"InStr", {K::Int64, K::String, K::String}, K::Integer, fnInStr3, "InStr(start, s, find): the same, from character start"},
        {"Replace", {K::String, K::String, K::String}, K::String, fnReplace, "Replace(s, find, with): every find in s replaced"},
        {"Trim", {K::String}, K::String, fnTrim, "Trim(s): s without leading and trailing spaces"},
        {"LTrim", {K::String}, K::String, fnLTrim, "LTrim(s): s without leading spaces"},
        {"RTrim", {K::String}, K::String, fnRTrim, "RTrim(s): s without trailing spaces"},
        {"UCase", {K::String}, K::String, fnUCase, "UCase(s): s in capitals"},
        {"LCase", {K::String}, K::String, fnLCase, "LCase(s): s in small letters"},
        {"Chr", {K::Int64}, K::String, fnChr, "Chr(code): the character with this Unicode code"},
        {"Asc", {K::String}, K::Integer, fnAsc, "Asc(s): the Unicode code of the first character of s"},
        {"Space", {K::Int64}, K::String, fnSpace, "Space(n): n spaces"},
        {"StrComp", {K::String, K::String}, K::Integer, fnStrComp2, "StrComp(a, b): -1, 0 or 1 comparing bytes"},
        {"StrComp", {K::String, K::String, K::Int64}, K::Integer, fnStrComp3, "StrComp(a, b, 1): the same, ignoring case"},
        {"Format", {K::Double, K::String}, K::String, fnFormatD, "Format(x, \"#,##0.00\"): x by a pattern (0 # , . % e+0)"},
        {"Format", {K::Int64, K::String}, K::String, fnFormatI, "Format(n, pattern): an integer by a pattern"},
        {"Format", {K::String, K::String}, K::String, fnFormatS, "Format(text, pattern): a number's text (any size) by a pattern"},
        {"Abs", {K::Int64}, K::Int64, fnAbsI, "Abs(x): |x|"},
        {"Abs", {K::Double}, K::Double, fnAbsD, "Abs(x): |x|"},
        {"Sqrt", {K::Double}, K::Double, fnSqrt, "Sqrt(x): the square root"},
        {"Floor", {K::Double}, K::Double, fnFloor, "Floor(x): the largest whole number <= x"},
        {"Ceiling", {K::Double}, K::Double, fnCeiling, "Ceiling(x): the smallest whole number >= x"},
        {"Round", {K::Double}, K::Double, fnRound, "Round(x): the nearest whole number (halves away from zero)"},
        {"Round", {K::Double, K::Int64}, K::Double, fnRound2, "Round(x, digits): rounded to digits decimals"},
        {"Int", {K::Double}, K::Double, fnInt, "Int(x): the whole part, toward minus infinity"},
        {"Sign", {K::Int64}, K::Integer, fnSignI, "Sign(x): -1, 0 or 1"},
        {"Sign", {K::Double}, K::Integer, fnSignD, "Sign(x): -1, 0 or 1"},
        {"Min", {K::Int64, K::Int64}, K::Int64, fnMinI, "Min(a, b)"},
        {"Min", {K::Double, K::Double}, K::Double, fnMinD, "Min(a, b)"},
        {"Max", {K::Int64, K::Int64}, K::Int64, fnMaxI, "Max(a, b)"},
        {"Max", {K::Double, K::Double}, K::Double, fnMaxD, "Max(a, b)"},
        {"Pow", {K::Double, K::Double}, K::Double, fnPow, "Pow(x, y): x to the power y"},
        {"Exp", {K::Double}, K::Double, fnExp, "Exp(x): e to the power x"},
        {"Log", {K::Double}, K::Double, fnLog, "Log(x): the natural logarithm"},
        {"Log", {K::Double, K::Double}, K::Double, fnLog2, "Log(x, base): the logarithm to a base"},
        {"Sin", {K::Double}, K::Double, fnSin, "Sin(x), x in radians"},
        {"Cos", {K::Double}, K::Double, fnCos, "Cos(x), x in radians"},
        {"Tan", {K::Double}, K::Double, fnTan, "Tan(x), x in radians"},
        {"ATan", {K::Double}, K::Double, fnATan, "ATan(x): the angle whose tangent is x"},
        {"ATan2", {K::Double, K::Double}, K::Double, fnATan2, "ATan2(y, x): the angle of the point (x, y)"},
        {"Rnd", {}, K::Double, fnRnd, "Rnd(): a pseudo-random number in [0, 1) (the same sequence each run)"},
        {"Randomize", {K::Int64}, K::Void, fnRandomize, "Randomize seed: starts Rnd's sequence from seed"},
        {"Microseconds", {}, K::Int64, fnMicroseconds, "Microseconds(): a timer, microseconds since the program started"},
        {"Input", {}, K::String, fnInput0, "Input(): the next line of standard input, \"\" at its end"},
        {"Input", {K::String}, K::String, fnInput1, "Input(prompt): prints prompt, then reads a line"},
        {"EOF", {}, K::Boolean, fnEOF, "EOF(): True when standard input has no more lines"},
        {"Quit", {}, K::Void, fnQuit0, "Quit: ends the program with exit status 0"},
        {"Quit", {K::Integer}, K::Void, fnQuit1, "Quit(code): ends the program with exit status code"},
    };
    return table;
}

} // namespace basic
