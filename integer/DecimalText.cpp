/*
 * Splits decimal text into sign, digits and a power-of-ten exponent, then builds the integer from
 * them. Leading zeros are dropped, a negative exponent cuts trailing digits, and a positive one
 * multiplies by a power of ten.
 */
#include "integer/DecimalText.h"

#include <algorithm>

#include "integer/MulDiv.h"
#include "integer/Scratch.h"

namespace kv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::int64_t kExponentBound = 1000000000000000;  // 10^15

} // namespace

bool SplitDecimalText(const char* text, DecimalParts& out) {
    out = DecimalParts{};
    if (!text) return false;
    const char* p = text;
    if (*p == '+' || *p == '-') out.negative = *p++ == '-';
    bool point = false;
    std::int64_t fraction = 0;
    // A second point ends the digit run and then fails at the final check, so "1.2.3" is rejected;
    // ".5" and "5." are accepted.
    for (;; ++p) {
        if (IsDigit(*p)) {
            out.digits.push_back(*p);
            if (point) ++fraction;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (out.digits.empty()) return false;
    std::int64_t e = 0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negative = false;
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        if (!IsDigit(*p)) return false;
        // Clamping at 10^15 keeps e * 10 + 9 far below INT64_MAX.
        for (; IsDigit(*p); ++p) e = std::min(e * 10 + (*p - '0'), kExponentBound);
        if (negative) e = -e;
    }
    if (*p) return false;
    // Example: "12.5e3" gives digits 125 with fraction 1, so the exponent is 2.
    out.exponent = e - fraction;
    return true;
}

bool ParseDecimalWithExponent(BigInteger& r, const char* text) {
    r.size = 0;
    Resize(r);
    DecimalParts parts;
    if (!SplitDecimalText(text, parts)) return false;
    std::string& d = parts.digits;
    const std::size_t lead = d.find_first_not_of('0');
    if (lead == std::string::npos) return true;
    d.erase(0, lead);
    // Example: "1234e-2" keeps 12, while "5e-3" cuts every digit and returns 0.
    if (parts.exponent < 0) {
        // Cutting toward zero drops the last -exponent digits.
        const std::uint64_t cut = static_cast<std::uint64_t>(-parts.exponent);
        if (cut >= d.size()) return true;
        d.resize(d.size() - cut);
        parts.exponent = 0;
    }
    // 10^(2^31) alone has more bits than any record may hold.
    if (parts.exponent > INT32_MAX) throw SizeError();
    static ScratchInteger power, ten;
    if (!ParseDecimal(r, d.c_str())) return false;
    if (parts.exponent > 0) {
        SetFromInt32(ten, 10);
        Power(power, ten, static_cast<std::int32_t>(parts.exponent));
        Multiply(r, r, power);
    }
    // At least one non-zero leading digit survived, so r is non-zero here and negation never
    // produces a negative zero.
    if (parts.negative) r.size = -r.size;
    return true;
}

} // namespace kv
