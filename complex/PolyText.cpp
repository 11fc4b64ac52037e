/*
 * Turns polynomial text into complex coefficient slots. Every coefficient goes through
 * CoefficientFromText, which checks the characters, splits the real and imaginary parts and reads
 * each as a fraction. The term reader sums signed terms into a private copy and swaps that copy
 * into the caller's slots when it returns. The field reader writes fields, highest power first,
 * straight into the slots. The degree functions find the highest power in the same texts.
 */
#include "complex/PolyText.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "complex/Complex.h"
#include "floating/TextField.h"

namespace kv {

namespace {

bool onlyChars(std::string_view text, const char* allowed) {
    for (char c : text)
        if (c == '\0' || !std::strchr(allowed, c)) return false;
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal integer at the start of `text`: leading blanks allowed, trailing
// characters ignored; beyond the int32 range it saturates.
bool readInteger(std::string_view text, std::int64_t& v) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !isDigit(text[i])) return false;
    v = 0;
    // Clamping at each digit keeps v below 2^31, so v * 10 cannot overflow; a negative value
    // saturates at -INT32_MAX.
    for (; i < text.size() && isDigit(text[i]); ++i) v = std::min<std::int64_t>(v * 10 + (text[i] - '0'), INT32_MAX);
    if (negative) v = -v;
    return true;
}

// numerator / denominator, each read as a BigFloat.
bool readFraction(BigFloat& out, const std::string& text) {
    std::string num, den;
    if (!splitFractionText(text, num, den)) return false;
    Float a, b;
    if (!FloatParse(a.rec(), num.c_str()) || !FloatParse(b.rec(), den.c_str()) || b.isZero()) return false;
    FloatDiv(out, a.rec(), b.rec());
    return true;
}

// The index of the highest nonzero slot, 0 when all are zero.
std::int32_t topIndex(const BigComplex* s, std::int32_t n) {
    for (std::int32_t h = n; h > 0; --h)
        if (!ComplexIsZero(s[h])) return h;
    return 0;
}

PolyTextRead outcome(const BigComplex* s, std::int32_t n) {
    return topIndex(s, n) >= 1 ? PolyTextRead::Polynomial : PolyTextRead::NotPolynomial;
}

// Bytes at most 32 as signed chars: blanks, control characters and 128-255.
bool skippable(char c) { return static_cast<signed char>(c) <= 32; }

} // namespace

bool CoefficientFromText(BigComplex& c, const char* text) {
    const std::string_view t(text);
    // This lets a bare sign before x, as in "-x^2", stand for a coefficient of -1 or 1.
    if (t.empty() || t == "+" || t == "-") return ComplexFromDoubles(c, t == "-" ? -1.0 : 1.0, 0.0);
    if (!onlyChars(t, " (),/^+-.eE0123456789")) return false;
    std::string re, im;
    if (!splitComplexText(t, re, im)) return false;
    Complex v;
    if (!readFraction(v.rec().re, re) || !readFraction(v.rec().im, im)) return false;
    // c is written only after both parts have been read, so a failure leaves it as it was.
    std::swap(c, v.rec());
    return true;
}

bool TermTextDegree(std::int32_t& n, const char* text) {
    const std::string_view t(text);
    n = 0;
    std::size_t i = t.find('x');
    if (i == std::string_view::npos) return false;
    // Example: "3x^2-x" reads exponent 2 at the first x, where the exponent runs to the next sign;
    // the bare x at the end raises n to 1 only when n is below 1, so n ends as 2.
    while (i != std::string_view::npos) {
        ++i;
        while (i < t.size() && skippable(t[i])) ++i;
        if (i >= t.size() || t[i] != '^') {
            if (n <= 0) n = 1;
            if (i >= t.size()) return true;
            i = t.find('x', i + 1);
            continue;
        }
        if (i + 1 >= t.size()) return n = 0, false;
        ++i;
        while (i < t.size() && skippable(t[i])) ++i;
        if (i >= t.size()) return n = 0, false;
        std::size_t end = i + (t[i] == '+' || t[i] == '-' ? 1 : 0);
        while (end < t.size() && t[end] != '+' && t[end] != '-') ++end;
        std::int64_t e;
        if (!readInteger(t.substr(i, end - i), e)) return n = 0, false;
        if (e > n) n = static_cast<std::int32_t>(e);
        i = t.find('x', end);
    }
    return true;
}

bool FieldTextDegree(std::int32_t& n, const char* sep, const char* text) {
    const int k = countFields(text, sep);
    // A last field that is empty is not counted as a coefficient.
    n = getField(text, sep, k).empty() ? k - 2 : k - 1;
    return n != 0;
}

PolyTextRead PolyFromTermText(BigComplex* slots, std::int32_t n, const char* text) {
    std::string t(text);
    if (n <= 0 || t.empty()) return PolyTextRead::NotPolynomial;
    if (!onlyChars(t, "\n\rx (),/^+-.eE0123456789")) return PolyTextRead::NotPolynomial;
    // A leading '+' lets every term, the first included, start with its sign.
    if (t[0] != '+' && t[0] != '-') t.insert(t.begin(), '+');
    // Read into a copy, so that a power above n leaves the caller's slots as they were.
    std::vector<Complex> s(static_cast<std::size_t>(n) + 1);
    auto finish = [&](PolyTextRead r) {
        for (std::int32_t k = 0; k <= n; ++k) std::swap(slots[k], s[static_cast<std::size_t>(k)].rec());
        // The outcome is recomputed from the slots, so text holding only a constant term gives
        // NotPolynomial.
        return r == PolyTextRead::Polynomial ? outcome(slots, n) : r;
    };
    const std::size_t len = t.size();
    std::size_t i = 0;
    for (;;) {
        std::string coef;
        if (t[i] == '+' || t[i] == '-') coef += t[i++];
        if (i < len && t[i] == '(') {
            const std::size_t close = t.find(')', i);
            if (close == std::string::npos) return finish(PolyTextRead::NotPolynomial);
            coef.append(t, i, close + 1 - i);
            i = close + 1;
        } else {
            const std::size_t end = std::min(t.find_first_of("x\n\r", i), len);
            coef.append(t, i, end - i);
            i = end;
        }
        const bool negate = !coef.empty() && coef[0] == '-';
        // The sign is applied after parsing, to the whole value: "-(1,2)" gives (-1,-2), and a
        // bare "-" reads as 1 and then becomes -1.
        if (negate) coef[0] = '+';
        Complex value;
        if (!CoefficientFromText(value.rec(), coef.c_str())) return finish(PolyTextRead::NotPolynomial);
        if (negate) value = -value;

        const char ch = i < len ? t[i] : '\0';
        std::size_t power;
        if (ch != 'x') {
            // After a constant, only a sign or a single last character may follow.
            if (i + 1 < len && ch != '+' && ch != '-') return finish(PolyTextRead::NotPolynomial);
            power = 0;
        } else if (++i < len && t[i] == '^') {
            if (i >= len - 1) return finish(PolyTextRead::NotPolynomial);
            std::size_t end = i + 1 + (t[i + 1] == '+' || t[i + 1] == '-' ? 1 : 0);
            while (end < len && t[end] != '+' && t[end] != '-') ++end;
            std::int64_t e;
            if (!readInteger(std::string_view(t).substr(i + 1, end - i - 1), e) || e < 0)
                return finish(PolyTextRead::NotPolynomial);
            // This returns without calling finish, so the caller's slots keep their old contents.
            if (e > n) return PolyTextRead::OutOfRange;
            power = static_cast<std::size_t>(e);
            i = end;
        } else {
            power = 1;
        }
        s[power] += value;
        // Trace of "+3x^2-(1,2)x+5": s[2] gets 3, s[1] gets (-1,-2), and "+5" runs to the end into
        // s[0]. The loop stops once at most one character is left, so a single trailing character
        // is never read as a term.
        if (i + 1 >= len) break;
    }
    return finish(PolyTextRead::Polynomial);
}

PolyTextRead PolyFromFieldText(BigComplex* s, std::int32_t n, const char* sep, const char* text) {
    for (std::int32_t k = 1; k <= n + 1; ++k) {
        const std::string field = getField(text, sep, k);
        // Field 1 is the highest power: for n = 2, "1;(0,1);-3/4" sets s[2] = 1, s[1] = (0,1) and
        // s[0] = -0.75.
        if (!CoefficientFromText(s[n - k + 1], field.c_str())) return PolyTextRead::NotPolynomial;
    }
    return n < 0 ? PolyTextRead::NotPolynomial : outcome(s, n);
}

} // namespace kv
