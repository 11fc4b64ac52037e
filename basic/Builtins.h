// The host's own functions: strings, numbers, input and the program's end.
// Each is a fixed signature bound to a function of the argument values; the
// compiler chooses among them as among any overloads.
#pragma once
#include <string_view>
#include <vector>

#include "basic/Nodes.h"

namespace basic {

struct BuiltinDef {
    const char* name;
    std::vector<TypeKind> params;
    TypeKind result;
    node::BuiltinImpl fn;
    const char* summary;  // one line, for help
};

const std::vector<BuiltinDef>& builtinTable();

// Format(x, pattern) on a number written in decimal ("-12.5", "1e3"); text
// that is no such number comes back unchanged.
std::string formatNumberText(std::string_view number, std::string_view pattern);
std::string formatNumber(double x, std::string_view pattern);

// UTF-8: code points counted and cut at code point boundaries.
std::size_t utf8Length(std::string_view s);

} // namespace basic
