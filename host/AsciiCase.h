// ASCII letter case, as the C locale's tolower: declarations and program
// names are ASCII, and these are inline for the hundreds read at start.
#pragma once
#include <cstddef>
#include <string_view>

namespace host {

inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

} // namespace host
