#pragma once
#include <string_view>

#include "basic/Ast.h"

namespace basic {

// Throws CompileError; its atEnd flag says the text stopped inside an
// unfinished construct (an If without End If, ...).
ast::Program parseProgram(std::string_view src);

// The whole text as one expression, or null when it is not one.
ast::ExprP parseExpressionOnly(std::string_view src);

bool isReservedWord(std::string_view lower);

} // namespace basic
