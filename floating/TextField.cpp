/*
 * Scans text up to its first NUL: findChar and findText locate a delimiter, countFields and
 * getField number the fields between delimiters, and the syntax tests nest on those fields,
 * isIntegerText inside isDecimalText inside isRealText inside isFractionText, which
 * splitFractionText and splitComplexText apply to their parts. Each test above isIntegerText first
 * strips its own characters with without, so it can be handed raw text.
 */
#include "floating/TextField.h"

#include <cctype>

namespace kv {
namespace {

std::string_view untilNul(std::string_view t) {
    const std::size_t z = t.find('\0');
    return z == std::string_view::npos ? t : t.substr(0, z);
}

// Keeps each character before the first NUL that does not occur in drop.
std::string without(std::string_view text, std::string_view drop) {
    std::string out;
    for (char c : untilNul(text))
        if (drop.find(c) == std::string_view::npos) out += c;
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool findChar(std::string_view text, char c, std::size_t start, std::size_t& pos) {
    text = untilNul(text);
    if (text.empty() || c == '\0') return false;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == c) {
            pos = i;
            return true;
        }
    }
    return false;
}

bool findText(std::string_view text, std::string_view delim, std::size_t start, std::size_t& pos) {
    text = untilNul(text);
    delim = untilNul(delim);
    const std::size_t L = text.size(), D = delim.size();
    // The L - start < D test also ensures L >= D, so L - D below cannot wrap.
    if (L == 0 || D == 0 || start > L || L - start < D) return false;
    std::size_t s = start;
    while (s <= L - D) {
        std::size_t p;
        if (!findChar(text, delim[0], s, p)) return false;
        // findChar has already matched delim[0], so only the remaining D - 1 characters are
        // compared; for "a::b" and "::", p = 1 and text[2] matches delim[1].
        if (p + D <= L && text.compare(p + 1, D - 1, delim, 1, D - 1) == 0) {
            pos = p;
            return true;
        }
        s = p + 1;
    }
    return false;
}

int countFields(std::string_view text, std::string_view delim) {
    text = untilNul(text);
    delim = untilNul(delim);
    const std::size_t L = text.size(), D = delim.size();
    if (L == 0 || D == 0 || L < D) return 1;
    int count = 1;
    std::size_t s = 0, p;
    // The strict bound means an occurrence found by a search that starts at L - D is not counted,
    // which gives the field counts the header lists.
    while (s < L - D && findText(text, delim, s, p)) {
        ++count;
        s = p + 1;
    }
    return count;
}

std::string getField(std::string_view text, std::string_view delim, int n) {
    text = untilNul(text);
    delim = untilNul(delim);
    if (n < 1) return {};
    const int k = countFields(text, delim);
    if (k == 1) return std::string(text);
    const std::size_t L = text.size(), D = delim.size();
    // The positions of the first `times` finds, each search one past the last.
    std::size_t q = 0, p = 0;
    // After a successful call, p is the last find and q the find before it (0 when times is 1);
    // for "a,b,c" with n = 2, q = 1 and p = 3, so the field is substr(2, 1) = "b".
    auto search = [&](int times) {
        std::size_t s = 0;
        for (int i = 0; i < times; ++i) {
            q = p;
            if (!findText(text, delim, s, p)) return false;
            s = p + 1;
        }
        return true;
    };
    if (n == 1) {
        // p == 0 means the text starts with the delimiter, so the first field is empty.
        if (!search(1) || p == 0) return {};
        return std::string(text.substr(0, p));
    }
    if (n == k) {
        // p == L - D means the text ends with the delimiter, so the last field is empty.
        if (!search(n - 1) || p == L - D) return {};
        return std::string(text.substr(p + D));
    }
    if (!search(n)) return {};
    // Two adjacent delimiters leave an empty middle field.
    if (p < q + D || p - q - D == 0) return {};
    return std::string(text.substr(q + D, p - q - D));
}

bool isIntegerText(std::string_view text) {
    text = untilNul(text);
    if (text.empty()) return false;
    if (!(text[0] == '+' || text[0] == '-' || isDigit(text[0]))) return false;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (!isDigit(text[i])) return false;
    return true;
}

bool isDecimalText(std::string_view text) {
    const std::string t = without(text, " ");
    if (t.empty()) return false;
    const int k = countFields(t, ".");
    if (k >= 3) return false;
    const std::string whole = getField(t, ".", 1);
    // An empty integer part is allowed, as in ".5"; a lone "." has one field and fails here.
    if (!whole.empty() && !isIntegerText(whole)) return false;
    if (k == 2) {
        const std::string part = getField(t, ".", 2);
        // isIntegerText accepts a leading sign, so a sign after the point is rejected separately.
        if (!part.empty() && (part[0] == '+' || part[0] == '-' || !isIntegerText(part))) return false;
    }
    return true;
}

bool isRealText(std::string_view text) {
    std::string t = without(text, " ");
    // Lower-casing lets "E" be found by the "e" delimiter.
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t.empty()) return false;
    const int k = countFields(t, "e");
    if (k >= 3) return false;
    if (!isDecimalText(getField(t, "e", 1))) return false;
    return k == 1 || isIntegerText(getField(t, "e", 2));
}

bool isFractionText(std::string_view text) {
    const std::string t = without(text, " ");
    if (t.empty()) return false;
    const int k = countFields(t, "/");
    if (k >= 3) return false;
    if (!isRealText(getField(t, "/", 1))) return false;
    return k == 1 || isRealText(getField(t, "/", 2));
}

bool splitFractionText(std::string_view text, std::string& num, std::string& den) {
    num = "0";
    den = "1";
    const std::string t = without(text, " ");
    if (t.empty()) return false;
    const int k = countFields(t, "/");
    if (k >= 3) return false;
    num = getField(t, "/", 1);
    if (!isRealText(num)) return false;
    if (k == 2) {
        den = getField(t, "/", 2);
        return isRealText(den);
    }
    return true;
}

bool splitComplexText(std::string_view text, std::string& re, std::string& im) {
    re = "0/1";
    im = "0/1";
    // Dropping "+" also removes plus signs inside the parts, such as the one in an exponent "e+3".
    const std::string t = without(text, " ()+");
    if (t.empty()) return false;
    const int k = countFields(t, ",");
    if (k >= 3) return false;
    re = getField(t, ",", 1);
    if (!isFractionText(re)) return false;
    if (k == 2) {
        im = getField(t, ",", 2);
        return isFractionText(im);
    }
    return true;
}

} // namespace kv
