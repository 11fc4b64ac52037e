/*
 * Parses the reference text into entries keyed by lower-cased names, then answers lookups for help
 * and builds the Markdown reference. The text is parsed once, on the first call to index(). Every
 * later lookup reads that shared index, which is not modified after it is built. The RefEntry
 * pointers handed out point into its entries vector. referenceFor turns an owner and a declaration
 * into candidate keys, from most to least specific. helpText and referenceMarkdown walk the
 * runtime's registered classes and globals, use referenceFor to attach each declaration to its
 * entry, and group declarations that resolve to the same entry.
 */
#include "basic/Reference.h"

#include <map>

#include "basic/Builtins.h"
#include "basic/Lexer.h"

namespace basic {

extern const char* const kReferenceText;  // docs/reference/*.txt, joined at build time

namespace {

// Returns the part before the first '(' or the whole text when there is none: "f(x, y)" gives "f",
// and "f" gives "f".
std::string_view nameOf(std::string_view declaration) {
    std::size_t p = declaration.find('(');
    return declaration.substr(0, p);
}

// Strips spaces, tabs and carriage returns from both ends, so text with CRLF line ends parses like
// text with LF ones.
std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

// "@ key" lines start an entry (several in a row share it); "#" lines are
// comments; the text runs to the next key.
std::vector<RefEntry> parse(std::string_view src) {
    std::vector<RefEntry> out;
    // True while the last non-comment line was a key, so consecutive keys go into the same entry
    // even with comment lines between them; any text line ends the run.
    bool inKeys = false;
    while (!src.empty()) {
        std::size_t nl = src.find('\n');
        std::string_view line = src.substr(0, nl);
        // The last line may lack a newline; npos makes it the whole remainder and empties src, so
        // the loop ends.
        src = nl == std::string_view::npos ? std::string_view() : src.substr(nl + 1);
        if (line.starts_with("#")) continue;
        if (line.starts_with("@")) {
            if (!inKeys) out.emplace_back();
            out.back().keys.push_back(trim(line.substr(1)));
            inKeys = true;
            continue;
        }
        inKeys = false;
        // Text before the first key belongs to no entry and is dropped.
        if (out.empty()) continue;
        std::string t = trim(line);
        // Blank lines between the keys and the first text line are skipped, so the entry's text
        // starts with its first real line.
        if (t.empty() && out.back().text.empty()) continue;
        out.back().text += t + "\n";
    }
    // Trailing blank lines are cut back to a single newline, so text ending in three newlines
    // keeps one; an entry that had only blank lines stays empty.
    for (auto& e : out)
        while (e.text.size() > 1 && e.text.ends_with("\n\n")) e.text.pop_back();
    return out;
}

struct Index {
    std::vector<RefEntry> entries;
    std::map<std::string, const RefEntry*> byKey;  // lower-case keys
};

const Index& index() {
    // Built on the first call and kept for the program's life; C++ initializes a function-local
    // static once, even with concurrent callers.
    static const Index idx = [] {
        Index i;
        i.entries = parse(kReferenceText);
        for (const RefEntry& e : i.entries)
            for (const std::string& k : e.keys) i.byKey.emplace(toLower(k), &e);
        return i;
    }();
    return idx;
}

// Lookups are case-insensitive because both the stored keys and the searched key are lower-cased;
// the result is null when the key is absent.
const RefEntry* find(const std::string& key) {
    auto it = index().byKey.find(toLower(key));
    return it == index().byKey.end() ? nullptr : it->second;
}

// Prefixes four spaces to each non-empty line and leaves blank lines empty; every line, the last
// one too, ends with a newline.
std::string indent(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl - at);
        out += (line.empty() ? "" : "    ") + line + "\n";
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return out;
}

} // namespace

const std::vector<RefEntry>& referenceEntries() { return index().entries; }

const RefEntry* referenceFor(std::string_view owner, std::string_view declaration) {
    std::string decl(declaration), name(nameOf(declaration));
    // For globals, the full declaration is tried first, then its bare name.
    if (owner.empty()) {
        if (const RefEntry* e = find(decl)) return e;
        return find(name);
    }
    std::string cls(owner);
    // For members, the class with the full declaration is tried first, then the class with the
    // name, then the "*." wildcard keys in the same order, so a class-specific entry overrides one
    // shared by all classes.
    if (const RefEntry* e = find(cls + "." + decl)) return e;
    if (const RefEntry* e = find(cls + "." + name)) return e;
    if (const RefEntry* e = find("*." + decl)) return e;
    return find("*." + name);
}

std::string helpText(const host::Runtime& rt, std::string_view topic) {
    if (topic.empty()) {
        return "kvbasic runs programs that compute with the kvmath plugin.\n"
               "  Dim a As New BigInteger(\"123456789012345678901234567890\")\n"
               "  Print a * a, kvSqrt(New BigFloat(\"2\"))\n"
               "Statements: Dim, If, For [Each], While, Do, Select Case, Try, Function, Sub, Print.\n"
               "Built-ins: Len Mid Left Right InStr Replace Trim Split Join Format UBound Array Input Args Quit ...\n"
               "help NAME     the reference entry of a function or method (help kvSqrt, help BigFloat.Str)\n"
               "kvbasic --list TEXT   the registered declarations containing TEXT\n"
               "Exit or Quit leaves the prompt.\n";
    }
    // Matching is case-insensitive, and the text up to the first dot names the class:
    // "BigFloat.Str" gives owner "bigfloat" and name "str".
    std::string want = toLower(topic);
    std::string owner;
    if (std::size_t dot = want.find('.'); dot != std::string::npos) {
        owner = want.substr(0, dot);
        want = want.substr(dot + 1);
    }
    // Declarations that share an entry are shown together above its text.
    std::vector<std::pair<const RefEntry*, std::vector<std::string>>> groups;
    // Joins a declaration to an earlier group with the same entry; null entries never join, so
    // each undocumented declaration and each built-in gets its own group.
    auto add = [&](const RefEntry* e, const std::string& shown) {
        for (auto& g : groups)
            if (g.first == e && e) {
                g.second.push_back(shown);
                return;
            }
        groups.push_back({e, {shown}});
    };
    for (const host::ClassInfo* c : rt.classes()) {
        if (!owner.empty() && toLower(c->name) != owner) continue;
        for (const auto& m : c->methods)
            if (toLower(m.sig.name) == want) add(referenceFor(c->name, m.declaration), c->name + "." + m.declaration);
    }
    // Globals and built-ins have no owner, so a dotted topic only searches class methods.
    if (owner.empty()) {
        for (const host::MethodInfo* m : rt.globals())
            if (toLower(m->sig.name) == want) add(referenceFor("", m->declaration), m->declaration);
        for (const BuiltinDef& b : builtinTable())
            if (toLower(b.name) == want) add(nullptr, std::string(b.summary) + " (built-in)");
    }
    // main returns exit status 1 when the help text starts with "no function", as this message
    // does.
    if (groups.empty()) return "no function or method named '" + std::string(topic) + "' (kvbasic --list shows them all)\n";
    std::string out;
    for (auto& [e, decls] : groups) {
        for (auto& d : decls) out += d + "\n";
        if (e) out += indent(e->text);
        out += "\n";
    }
    return out;
}

std::string referenceMarkdown(const host::Runtime& rt) {
    std::string out =
        "# kvmath function reference\n\n"
        "Generated from docs/reference/*.txt by `kvbasic --reference` (tools/reference.sh); edit those files, "
        "not this one. Every registered declaration is listed under its class or global table; "
        "declarations that share an entry are listed together.\n";
    // Emits one heading, then blocks of declarations. Consecutive declarations that resolve to the
    // same non-null entry share a block, followed by that entry's text. A declaration without an
    // entry forms a block of its own with no text. Only neighbours merge, so entries A, B, A give
    // three blocks.
    auto section = [&](const std::string& title, const std::vector<std::pair<std::string, std::string>>& decls) {
        out += "\n## " + title + "\n";
        const RefEntry* last = nullptr;
        std::string pending;
        auto flush = [&] {
            // Nothing is pending before the first declaration, so the first call prints nothing.
            if (!last && pending.empty()) return;
            out += "\n" + pending;
            if (last) {
                // Markdown joins lines: each line of the entry keeps its own.
                out += "\n";
                std::size_t at = 0;
                while (at < last->text.size()) {
                    std::size_t nl = last->text.find('\n', at);
                    std::string line = last->text.substr(at, nl - at);
                    // Two trailing spaces force a line break in Markdown; blank lines of the entry
                    // are dropped.
                    if (!line.empty()) out += line + "  \n";
                    if (nl == std::string::npos) break;
                    at = nl + 1;
                }
            }
            pending.clear();
        };
        for (auto& [owner, d] : decls) {
            const RefEntry* e = referenceFor(owner, d);
            if (e != last || !e) {
                flush();
                last = e;
            }
            pending += "`" + d + "`  \n";
        }
        flush();
    };
    for (const host::ClassInfo* c : rt.classes()) {
        // Only plugin classes with at least one method get a section.
        if (!c->fromPlugin || c->methods.empty()) continue;
        std::vector<std::pair<std::string, std::string>> decls;
        for (const auto& m : c->methods) decls.emplace_back(c->name, m.declaration);
        section("Class " + c->name, decls);
    }
    // std::map orders the global tables by number, so their sections come out in ascending table
    // order.
    std::map<int, std::vector<std::pair<std::string, std::string>>> tables;
    for (const host::MethodInfo* m : rt.globals()) tables[m->table].emplace_back("", m->declaration);
    for (auto& [t, decls] : tables) section("Global functions, table " + std::to_string(t), decls);
    return out;
}

} // namespace basic
