// The parse tree: what the program says, before names and types are known.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basic/Lexer.h"

namespace basic::ast {

struct TypeName {
    std::string name;  // empty: none given
    Pos pos;
    int rank = 0;      // "Integer()" is 1, "Integer(,)" 2
};

enum class Op : std::uint8_t {
    Add, Sub, Mul, Div, IntDiv, Mod, Pow,
    Eq, Ne, Lt, Gt, Le, Ge, Is,
    And, Or, Xor,
    Neg, Not,
    Concat,  // &
};
const char* opText(Op op);

enum class ExprKind : std::uint8_t { Integer, Real, String, Boolean, Nil, Name, Member, Call, New, Unary, Binary };

struct Expr;
using ExprP = std::unique_ptr<Expr>;

struct Expr {
    ExprKind kind;
    Pos pos;               // the operator for Unary/Binary, the name for Name/Member/Call/New
    std::uint64_t ival = 0;
    double rval = 0;
    bool bval = false;
    std::string text;      // string literal; name (Name, Member, New); literal as written
    Op op = Op::Add;
    ExprP lhs;             // Unary operand, Binary left, Member object, Call callee
    ExprP rhs;             // Binary right
    std::vector<ExprP> args;
    bool parens = false;   // Call/New written with an argument list in parentheses
    explicit Expr(ExprKind k, Pos p) : kind(k), pos(p) {}
    // Iterative: a million-term sum is a million-deep left spine.
    ~Expr();
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
};

enum class StmtKind : std::uint8_t {
    Dim, Assign, Call, Print, If, For, ForEach, While, Do, Select, Exit, Continue, Return, Try, Raise, Stop, ReDim
};

struct Stmt;
using StmtP = std::unique_ptr<Stmt>;
using Block = std::vector<StmtP>;

struct DimVar {
    std::string name;
    Pos pos;
    TypeName type;
    bool isNew = false;     // Dim x As New T(args)
    std::vector<ExprP> newArgs;
    ExprP init;
    bool isConst = false;
    int rank = 0;               // Dim a(10): an array
    std::vector<ExprP> bounds;  // upper bounds; empty for "Dim a()"
};

struct IfArm {
    ExprP cond;  // null for Else
    Block body;
};

struct CatchArm {
    std::string var;  // may be empty
    Pos varPos;
    TypeName type;    // empty: catches everything
    Block body;
    Pos pos;
};

enum class ExitKind : std::uint8_t { For, While, Do, Select, Sub, Function };  // also Continue's loop

// One test of a Case: a value, a range "a To b" or "Is op a".
struct CaseTest {
    enum Kind : std::uint8_t { Value, Range, Is } kind = Value;
    Op op = Op::Eq;  // for Is
    ExprP a, b;
    Pos pos;
};

struct CaseArm {
    std::vector<CaseTest> tests;  // empty: Case Else
    Block body;
    Pos pos;
};
enum class LoopCond : std::uint8_t { None, While, Until };

struct Stmt {
    StmtKind kind;
    Pos pos;
    explicit Stmt(StmtKind k, Pos p) : kind(k), pos(p) {}

    std::vector<DimVar> vars;     // Dim
    ExprP target;                 // Assign: target; For: the loop variable (a Name)
    ExprP value;                  // Assign value, Call expression, Print, Return, Raise, loop condition
    std::vector<IfArm> arms;      // If
    // For
    TypeName varType;             // "For i As Integer"
    ExprP from, to, step;
    bool downTo = false;
    Block body;                   // For, While, Do, Try
    LoopCond pre = LoopCond::None, post = LoopCond::None;  // Do
    ExprP postCond;
    ExitKind exit = ExitKind::For;
    std::vector<CatchArm> catches;  // Try
    Block finally;
    bool hasFinally = false;
    std::vector<CaseArm> cases;     // Select Case (value is the subject)
    std::vector<ExprP> bounds;      // ReDim
    bool preserve = false;          // ReDim Preserve
    // Print: items with the separator after each (',' tab, ';' nothing, 0 none)
    std::vector<ExprP> items;
    std::vector<char> seps;
    bool toError = false;           // PrintError
};

struct Param {
    std::string name;
    Pos pos;
    TypeName type;
    bool byRef = false;
};

struct Function {
    std::string name;
    Pos pos;
    bool isFunction = false;  // Function (returns a value) or Sub
    std::vector<Param> params;
    TypeName result;
    Block body;
};

struct Program {
    Block main;
    std::vector<std::unique_ptr<Function>> functions;
};

} // namespace basic::ast
