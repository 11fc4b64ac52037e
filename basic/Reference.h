// The function reference: one entry per declaration (or per family of
// overloads), written in docs/reference/*.txt and compiled into kvbasic. It
// serves `kvbasic --help NAME`, `help NAME` at the prompt and the generated
// docs/reference.md.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/Runtime.h"

namespace basic {

struct RefEntry {
    std::vector<std::string> keys;  // "kvSqrt", "BigInteger.Str", "*.Operator_Add", or a whole declaration
    std::string text;               // first line: what it computes; then arguments, exceptions, notes
};

const std::vector<RefEntry>& referenceEntries();

// The entry that documents a declaration of a class (owner) or a global one
// (owner empty); the most specific key wins. Null when there is none.
const RefEntry* referenceFor(std::string_view owner, std::string_view declaration);

// "" gives an overview of the language; otherwise the entries of every
// registered declaration and built-in named topic ("kvSqrt", "BigFloat.Str",
// "Mid"), or a note that there is none.
std::string helpText(const host::Runtime& rt, std::string_view topic);

// Markdown for every registered class and global table.
std::string referenceMarkdown(const host::Runtime& rt);

} // namespace basic
