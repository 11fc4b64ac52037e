// Reading declaration texts such as
// "kvBigFactorial(x As BigFloat, ByRef calcGood As Boolean) As String".
#include "host/AsciiCase.h"
#include "host/Runtime.h"

namespace host {
namespace {

// The C locale's isalnum, inline: the plugin's 500-odd declarations are
// read at every start.
inline bool isWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// A cursor over the declaration text. Each reader skips spaces first, so only ' ' separates
// tokens; a tab stops every reader.
struct Scanner {
    std::string_view s;
    std::size_t pos = 0;

    void skipSpace() {
        while (pos < s.size() && s[pos] == ' ') ++pos;
    }
    bool done() {
        skipSpace();
        return pos == s.size();
    }
    bool punct(char c) {
        skipSpace();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Returns an empty view without moving when the next character is not a word character.
    // Callers treat that empty result as "missing".
    std::string_view word() {
        skipSpace();
        std::size_t start = pos;
        while (pos < s.size() && isWordChar(s[pos])) ++pos;
        return s.substr(start, pos - start);
    }
    // Consumes the keyword when it is next (any letter case).
    bool keyword(std::string_view k) {
        // Restoring pos on a mismatch lets the same word be read again. In "x As Double",
        // keyword("ByRef") reads "x", fails, and word() then takes "x" as the parameter name.
        std::size_t saved = pos;
        if (equalNoCase(word(), k)) return true;
        pos = saved;
        return false;
    }
};

// Machine type names are checked before the runtime's classes, so they win over a class of the
// same name. Any other name resolves to an Object type that carries the found class.
bool typeNamed(std::string_view name, const Runtime& rt, TypeRef& out) {
    static const struct { const char* name; TypeKind kind; } machine[] = {
        {"Boolean", TypeKind::Boolean}, {"Integer", TypeKind::Integer}, {"INT8", TypeKind::Int8},
        {"UINT8", TypeKind::UInt8},     {"INT16", TypeKind::Int16},     {"UINT16", TypeKind::UInt16},
        {"INT32", TypeKind::Int32},     {"UINT32", TypeKind::UInt32},   {"INT64", TypeKind::Int64},
        {"UINT64", TypeKind::UInt64},   {"Double", TypeKind::Double},   {"String", TypeKind::String},
    };
    // name is one word, so matching the whole of it is matching the keyword.
    for (const auto& m : machine) {
        if (equalNoCase(name, m.name)) {
            out = {m.kind, nullptr};
            return true;
        }
    }
    if (const ClassInfo* c = rt.findClass(name)) {
        out = {TypeKind::Object, c};
        return true;
    }
    return false;
}

} // namespace

// Reads Name "(" [ByRef|ByVal] param As Type {"," ...} ")" [As Type]. "f(ByRef a As Integer) As
// String" yields name f, one by-reference Integer param a, and result String. On failure, error is
// set and out may be partly filled.
bool parseDeclaration(std::string_view text, const Runtime& rt, Signature& out, std::string& error) {
    Scanner sc{text};
    // Resetting out keeps params from an earlier declaration from carrying over.
    out = {};
    out.name = std::string(sc.word());
    if (out.name.empty()) return error = "no method name", false;
    if (!sc.punct('(')) return error = "'(' expected after the name", false;
    if (!sc.punct(')')) {
        do {
            Param p;
            p.byRef = sc.keyword("ByRef");
            // ByVal is only consumed; it leaves byRef false.
            if (!p.byRef) sc.keyword("ByVal");
            p.name = std::string(sc.word());
            if (p.name.empty()) return error = "parameter name expected", false;
            if (!sc.keyword("As")) return error = "'As' expected after " + p.name, false;
            std::string_view type = sc.word();
            if (!typeNamed(type, rt, p.type)) return error = "unknown type " + std::string(type), false;
            out.params.push_back(std::move(p));
        } while (sc.punct(','));
        if (!sc.punct(')')) return error = "')' expected", false;
    }
    // Without a trailing As, result keeps its reset value.
    if (sc.keyword("As")) {
        std::string_view type = sc.word();
        if (!typeNamed(type, rt, out.result)) return error = "unknown type " + std::string(type), false;
    }
    // Only trailing spaces may follow.
    if (!sc.done()) return error = "unexpected text after the declaration", false;
    return true;
}

} // namespace host
