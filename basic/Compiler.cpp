/*
 * Turns a parsed program into executable nodes inside a Session. The Compiler declares every Sub
 * and Function first, so calls may come before definitions, then compiles the main block in the
 * global scope, then each body. Names resolve through a stack of scope maps: globals get storage
 * in the session and locals get slot numbers in the current Function. Each call collects
 * candidates from program functions, registered globals, built-ins or class methods, scores them
 * with argCost, binds the cheapest and converts its arguments through coerce. compileProgram puts
 * the session's name tables back when compilation throws.
 */
#include "basic/Compiler.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "basic/Builtins.h"
#include "basic/Nodes.h"
#include "basic/Parser.h"
#include "host/AsciiCase.h"

namespace basic {

namespace {

using ast::ExprKind;
using ast::Op;
using ast::StmtKind;

// Str and CStr take one argument of any acceptable type, Val takes a String, and Table stands for
// an entry of builtinTable.
enum class Builtin : std::uint8_t { None, Str, CStr, Val, Table };

// One declaration a call could bind to.
struct Candidate {
    std::vector<ParamDecl> params;
    TypeRef result;
    const host::MethodInfo* method = nullptr;
    Function* user = nullptr;
    Builtin builtin = Builtin::None;
    const BuiltinDef* def = nullptr;  // Builtin::Table
    std::string text;  // shown in error messages
};

// variable is true only for an assignable variable that is not a Const; argCost lets only such
// arguments bind to ByRef parameters.
struct ArgInfo {
    TypeRef type;
    bool variable = false;
};

// An Object kind with no class is the type of the Nil literal.
const TypeRef kNil{TypeKind::Object, nullptr};
const TypeRef kBoolean{TypeKind::Boolean, nullptr};
const TypeRef kInteger{TypeKind::Integer, nullptr};
const TypeRef kDouble{TypeKind::Double, nullptr};
const TypeRef kString{TypeKind::String, nullptr};

bool isNumeric(TypeRef t) { return isIntegerKind(t.kind) || t.kind == TypeKind::Double; }
bool isClass(TypeRef t) { return t.kind == TypeKind::Object && t.cls && !isArrayType(t); }
bool isObjectish(TypeRef t) { return t.kind == TypeKind::Object; }  // a class or Nil

// Int32 and Integer count as one kind. Classes must be the same pointer, which is enough for
// arrays because internArrayClass returns one class per element type and rank.
bool sameType(TypeRef a, TypeRef b) {
    auto norm = [](TypeKind k) { return k == TypeKind::Int32 ? TypeKind::Integer : k; };
    return norm(a.kind) == norm(b.kind) && a.cls == b.cls;
}

// Integer ranks for promotion; Integer and INT32 are one type.
int rank(TypeKind k) {
    switch (k) {
    case TypeKind::Int8: return 1;
    case TypeKind::UInt8: return 2;
    case TypeKind::Int16: return 3;
    case TypeKind::UInt16: return 4;
    case TypeKind::Integer: case TypeKind::Int32: return 5;
    case TypeKind::UInt32: return 6;
    case TypeKind::Int64: return 7;
    case TypeKind::UInt64: return 8;
    default: return 0;
    }
}

TypeKind promote(TypeKind a, TypeKind b) {
    TypeKind k = rank(a) >= rank(b) ? a : b;
    return rank(k) <= 5 ? TypeKind::Integer : k;
}

// Every value of `from` fits `to`.
bool widens(TypeKind from, TypeKind to) {
    bool fs = isSignedKind(from), ts = isSignedKind(to);
    int fw = bitWidth(from), tw = bitWidth(to);
    if (fs == ts) return tw >= fw;
    return !fs && ts && tw > fw;
}

// Lower is better; -1: not applicable. Exact matches win, then widening of
// integers, then Integer to Double, then narrowing to a sized integer type.
int argCost(const ParamDecl& p, const ArgInfo& a) {
    if (p.byRef) return a.variable && sameType(a.type, p.type) ? 0 : -1;
    if (sameType(a.type, p.type)) return 0;
    if (p.type.kind == TypeKind::Object) {
        if (a.type.kind != TypeKind::Object) return -1;
        if (!a.type.cls) return 1;  // Nil
        return a.type.cls->isA(p.type.cls) ? 1 : -1;
    }
    if (isIntegerKind(a.type.kind)) {
        if (isIntegerKind(p.type.kind)) return widens(a.type.kind, p.type.kind) ? 1 : 3;
        if (p.type.kind == TypeKind::Double) return 2;
    }
    return -1;
}

// Returns -1 when the arity differs or any argument is inapplicable. Str refuses Object-kind
// arguments, CStr accepts anything but Void, and both cost 1.
int candidateCost(const Candidate& c, const std::vector<ArgInfo>& args) {
    if (c.params.size() != args.size()) return -1;
    if (c.builtin == Builtin::Str || c.builtin == Builtin::CStr) {
        TypeRef t = args[0].type;
        if (t.kind == TypeKind::Void) return -1;
        if (c.builtin == Builtin::Str && t.kind == TypeKind::Object) return -1;
        return 1;
    }
    int total = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A built-in's String parameter takes an object through its text: Len(big), Format(big, "#,##0").
        if (c.builtin == Builtin::Table && c.params[i].type.kind == TypeKind::String && isClass(args[i].type)) {
            total += 4;
            continue;
        }
        int k = argCost(c.params[i], args[i]);
        if (k < 0) return -1;
        total += k;
    }
    return total;
}

std::string argList(const std::vector<ArgInfo>& args) {
    std::string s = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += typeName(args[i].type);
    }
    return s + ")";
}

std::string declText(const host::MethodInfo& m) {
    return m.owner ? m.owner->name + "." + m.declaration : m.declaration;
}

// Copies the signature so that method, user and builtin candidates are scored the same way.
Candidate fromMethod(const host::MethodInfo& m) {
    Candidate c;
    for (const auto& p : m.sig.params) c.params.push_back({p.name, p.type, p.byRef});
    c.result = m.sig.result;
    c.method = &m;
    c.text = declText(m);
    return c;
}

// The declaration text, with its line, is what error notes show for this candidate.
Candidate fromFunction(Function& f) {
    Candidate c;
    c.params = f.params;
    c.result = f.result;
    c.user = &f;
    c.text = std::string(f.isFunction ? "Function " : "Sub ") + f.name + "(";
    for (std::size_t i = 0; i < f.params.size(); ++i) {
        if (i) c.text += ", ";
        if (f.params[i].byRef) c.text += "ByRef ";
        c.text += f.params[i].name + " As " + typeName(f.params[i].type);
    }
    c.text += ")";
    if (f.isFunction) c.text += " As " + typeName(f.result);
    c.text += " (line " + std::to_string(f.line) + ")";
    return c;
}

// Str, CStr and Val each give one special candidate. Any other name gives every table entry whose
// lowercased name matches, possibly none.
std::vector<Candidate> builtins(const std::string& lower) {
    auto make = [](Builtin b, const char* text, TypeRef param, TypeRef result) {
        Candidate c;
        c.builtin = b;
        c.params.push_back({"x", param, false});
        c.result = result;
        c.text = text;
        return c;
    };
    if (lower == "str") return {make(Builtin::Str, "Str(x) As String (built-in, any host value)", {}, kString)};
    if (lower == "cstr") return {make(Builtin::CStr, "CStr(x) As String (built-in, any value)", {}, kString)};
    if (lower == "val") return {make(Builtin::Val, "Val(s As String) As Double (built-in)", kString, kDouble)};
    std::vector<Candidate> out;
    for (const BuiltinDef& d : builtinTable()) {
        if (toLower(d.name) != lower) continue;
        Candidate c;
        c.builtin = Builtin::Table;
        c.def = &d;
        for (TypeKind k : d.params) c.params.push_back({"", {k, nullptr}, false});
        c.result = {d.result, nullptr};
        c.text = std::string(d.summary) + " (built-in)";
        out.push_back(std::move(c));
    }
    return out;
}

// The methods named `lower` of a class and of the classes it derives from.
std::vector<const host::MethodInfo*> methodsNamed(const host::ClassInfo* cls, std::string_view lower) {
    std::vector<const host::MethodInfo*> out;
    for (const host::ClassInfo* c = cls; c; c = c->super)
        for (const auto& m : c->methods)
            if (toLower(m.sig.name) == lower) out.push_back(&m);
    return out;
}

// Returns nullptr for operators with no overload name, such as \, comparisons, Is and &; binaryOp
// reports those as undefined on objects.
const char* operatorName(Op op) {
    switch (op) {
    case Op::Add: return "Operator_Add";
    case Op::Sub: return "Operator_Subtract";
    case Op::Mul: return "Operator_Multiply";
    case Op::Div: return "Operator_Divide";
    case Op::Mod: return "Operator_Modulo";
    case Op::Pow: return "Operator_Power";
    case Op::And: return "Operator_And";
    case Op::Or: return "Operator_Or";
    case Op::Xor: return "Operator_Xor";
    case Op::Neg: return "Operator_Negate";
    default: return nullptr;
    }
}

// Mod and Pow have no "Right" form, so only the left operand's method can serve them.
bool hasRightForm(Op op) { return op != Op::Mod && op != Op::Pow; }

bool isComparison(Op op) {
    return op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Gt || op == Op::Le || op == Op::Ge;
}

class Compiler {
public:
    Compiler(Session& s, CompileOptions o) : s_(s), rt_(s.rt), opt_(o) {}

    // Declaring every function first lets main and every body call any of them. Main compiles into
    // globalNames before any body, so bodies see every global that main declares.
    std::unique_ptr<Block> program(ast::Program& prog) {
        std::vector<std::pair<Function*, ast::Function*>> todo;
        for (auto& f : prog.functions) todo.emplace_back(declare(*f), f.get());
        auto main = std::make_unique<Block>();
        scopes_.push_back(&s_.globalNames);
        *main = block(prog.main, false);
        for (auto& [fn, decl] : todo) body(*fn, *decl);
        return main;
    }

private:
    // ---- scopes and variables

    struct ScopeGuard {
        // Pushing on construction and popping on destruction ends the scope even when a
        // CompileError unwinds through it.
        Compiler& c;
        std::unordered_map<std::string, VarInfo> names;
        explicit ScopeGuard(Compiler& cc) : c(cc) { c.scopes_.push_back(&names); }
        ~ScopeGuard() { c.scopes_.pop_back(); }
    };

    // Searches innermost first, so an inner declaration hides an outer one of the same name.
    const VarInfo* lookup(const std::string& lower) const {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            auto f = (*it)->find(lower);
            if (f != (*it)->end()) return &f->second;
        }
        return nullptr;
    }

    VarInfo& declareVar(const std::string& name, Pos pos, TypeRef type, bool isConst = false) {
        std::string lower = toLower(name);
        auto& scope = *scopes_.back();
        // Only at the prompt's global level may a name be declared again; the new entry replaces
        // the old one.
        if (!opt_.prompt || scopes_.size() > 1) {
            if (scope.count(lower)) throw CompileError(pos, "'" + name + "' is already declared in this scope");
        }
        if (rt_.findClass(name)) throw CompileError(pos, "'" + name + "' is a class name");
        VarInfo v;
        v.type = type;
        v.isConst = isConst;
        v.name = name;
        v.line = pos.line;
        // A global gets a fresh value in the session. A local gets the current Function's next
        // slot, and slots are not reused after a scope ends.
        if (!fn_) {
            s_.globals.push_back(defaultValue(type));
            v.where = VarInfo::Global;
            v.addr = &s_.globals.back();
        } else {
            v.where = VarInfo::Local;
            v.index = fn_->slotCount++;
        }
        scope[lower] = v;
        // References into an unordered_map stay valid across rehashing, so callers may keep the
        // VarInfo pointer.
        return scope[lower];
    }

    ExprP varNode(const VarInfo& v) {
        switch (v.where) {
        case VarInfo::Global: return std::make_unique<node::GlobalVar>(v.addr, v.type);
        case VarInfo::Local: return std::make_unique<node::LocalVar>(v.index, v.type);
        // Ref is a ByRef parameter, numbered among the Function's ref slots rather than its value
        // slots.
        case VarInfo::Ref: return std::make_unique<node::RefVar>(v.index, v.type);
        }
        return nullptr;
    }

    // Built-in type names match case-insensitively. Any other name must be a registered class, or
    // the error suggests near names. A rank makes it an array type.
    TypeRef type(const ast::TypeName& t) {
        static const std::pair<const char*, TypeKind> names[] = {
            {"integer", TypeKind::Integer}, {"int8", TypeKind::Int8}, {"uint8", TypeKind::UInt8},
            {"int16", TypeKind::Int16}, {"uint16", TypeKind::UInt16}, {"int32", TypeKind::Int32},
            {"uint32", TypeKind::UInt32}, {"int64", TypeKind::Int64}, {"uint64", TypeKind::UInt64},
            {"double", TypeKind::Double}, {"boolean", TypeKind::Boolean}, {"string", TypeKind::String}};
        TypeRef elem;
        std::string lower = toLower(t.name);
        for (auto& [n, k] : names)
            if (lower == n) elem = {k, nullptr};
        if (elem.kind == TypeKind::Void) {
            const host::ClassInfo* c = rt_.findClass(t.name);
            if (!c) throw CompileError(t.pos, "unknown type '" + t.name + "'" + suggest(t.name, typeNames()));
            elem = {TypeKind::Object, c};
        }
        return t.rank ? arrayOf(elem, t.rank, t.pos) : elem;
    }

    TypeRef arrayOf(TypeRef elem, int rank, Pos pos) {
        if (rank > static_cast<int>(kMaxRank))
            throw CompileError(pos, "an array has at most " + std::to_string(kMaxRank) + " dimensions");
        // Normalising Int32 makes "INT32()" and "Integer()" intern to the same class, which
        // sameType needs.
        if (elem.kind == TypeKind::Int32) elem.kind = TypeKind::Integer;
        return {TypeKind::Object, internArrayClass(s_.arrayClasses, elem, rank)};
    }

    std::vector<std::string> typeNames() const {
        std::vector<std::string> v = {"Integer", "INT8", "UINT8", "INT16", "UINT16", "INT32", "UINT32",
                                      "INT64", "UINT64", "Double", "Boolean", "String"};
        for (const host::ClassInfo* c : rt_.classes()) v.push_back(c->name);
        return v;
    }

    // ", did you mean ...?" with the nearest of the known names, or nothing.
    static std::string suggest(const std::string& name, const std::vector<std::string>& known) {
        using host::asciiLower;
        // Edit distance, or cap once every path is past it: most names are far
        // from the one asked for, and a program full of unknown names asks often.
        auto distance = [&](std::string_view a, std::string_view b, std::size_t cap) {
            std::size_t row[128];  // b has at most 64 + 64 / 3 + 1 letters
            for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
            for (std::size_t i = 1; i <= a.size(); ++i) {
                std::size_t diag = row[0], best = row[0] = i;
                for (std::size_t j = 1; j <= b.size(); ++j) {
                    std::size_t up = row[j];
                    std::size_t v = diag + (asciiLower(a[i - 1]) == asciiLower(b[j - 1]) ? 0 : 1);
                    if (up + 1 < v) v = up + 1;
                    if (row[j - 1] + 1 < v) v = row[j - 1] + 1;
                    row[j] = v;
                    if (v < best) best = v;
                    diag = up;
                }
                if (best >= cap) return cap;
            }
            return std::min(row[b.size()], cap);
        };
        // Two letters swapped count as one slip (such a pair is always 2 edits apart).
        auto slips = [&](std::string_view a, std::string_view b, std::size_t cap) {
            // Same length, exactly two differing positions, and those two adjacent and swapped:
            // "Lenght" against "Length" scores 1 instead of 2.
            if (a.size() == b.size()) {
                std::size_t diff = 0, first = 0;
                for (std::size_t i = 0; i < a.size() && diff <= 2; ++i)
                    if (asciiLower(a[i]) != asciiLower(b[i])) {
                        if (!diff++) first = i;
                    }
                if (diff == 2 && first + 1 < a.size() && asciiLower(a[first]) == asciiLower(b[first + 1]) &&
                    asciiLower(a[first + 1]) == asciiLower(b[first]))
                    return std::size_t{1};
            }
            return distance(a, b, cap);
        };
        // Names over 64 letters get no suggestion; this also keeps b within the 128-entry row.
        if (name.size() > 64) return "";
        // Allows one edit per three letters, at least one: a 9-letter name may be 3 edits away.
        // Names whose length alone differs by more than limit + 1 are skipped without scoring.
        std::size_t limit = std::max<std::size_t>(1, name.size() / 3);
        std::vector<std::pair<std::size_t, std::string>> near;
        for (const std::string& k : known) {
            if (k.size() > name.size() + limit + 1 || k.size() + limit + 1 < name.size()) continue;
            std::size_t d = slips(name, k, limit + 1);
            if (d <= limit) near.emplace_back(d, k);
        }
        if (near.empty()) return "";
        // Sorting puts the nearest first, then unique drops neighbours that differ only in case.
        // At most three are listed.
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end(),
                               [](auto& x, auto& y) { return toLower(x.second) == toLower(y.second); }),
                   near.end());
        std::string out = "; did you mean ";
        for (std::size_t i = 0; i < near.size() && i < 3; ++i) out += (i ? ", " : "") + near[i].second;
        return out + "?";
    }

    // Every name a call or a variable could mean here.
    std::vector<std::string> visibleNames() const {
        std::vector<std::string> v;
        for (auto* scope : scopes_)
            for (auto& [n, info] : *scope)
                if (n.find('#') == std::string::npos) v.push_back(info.name.empty() ? n : info.name);
        for (auto& [n, fs] : s_.functions)
            for (Function* f : fs) v.push_back(f->name);
        for (const host::MethodInfo* m : rt_.globals()) v.push_back(m->sig.name);
        for (const BuiltinDef& d : builtinTable()) v.push_back(d.name);
        for (const char* b : {"Str", "CStr", "Val", "UBound", "LBound", "Array", "Split", "Join", "Args"}) v.push_back(b);
        return v;
    }

    // ---- functions

    Function* declare(ast::Function& d) {
        auto f = std::make_unique<Function>();
        f->name = d.name;
        f->line = d.pos.line;
        f->isFunction = d.isFunction;
        if (d.isFunction) f->result = type(d.result);
        for (auto& p : d.params) {
            for (auto& q : f->params)
                if (toLower(q.name) == toLower(p.name))
                    throw CompileError(p.pos, "parameter '" + p.name + "' appears twice");
            f->params.push_back({p.name, type(p.type), p.byRef});
            f->paramSlot.push_back(p.byRef ? f->refCount++ : f->slotCount++);
        }
        std::string lower = toLower(d.name);
        if (rt_.findClass(d.name)) throw CompileError(d.pos, "'" + d.name + "' is a class name");
        auto& set = s_.functions[lower];
        for (auto it = set.begin(); it != set.end(); ++it) {
            bool same = (*it)->params.size() == f->params.size();
            for (std::size_t i = 0; same && i < f->params.size(); ++i)
                same = sameType((*it)->params[i].type, f->params[i].type);
            if (!same) continue;
            if (!opt_.prompt)
                throw CompileError(d.pos, "'" + d.name + "' with these parameter types is already defined at line " +
                                              std::to_string((*it)->line));
            set.erase(it);  // redefined at the prompt
            break;
        }
        Function* raw = f.get();
        set.push_back(raw);
        // The session owns the Function. A replaced one leaves only the overload set and stays in
        // ownedFunctions.
        s_.ownedFunctions.push_back(std::move(f));
        return raw;
    }

    void body(Function& f, ast::Function& d) {
        fn_ = &f;
        // Parameters get a scope of their own. The body opens another scope inside it, so a Dim in
        // the body may reuse a parameter's name.
        ScopeGuard params(*this);
        for (std::size_t i = 0; i < f.params.size(); ++i) {
            VarInfo v;
            v.type = f.params[i].type;
            v.where = f.params[i].byRef ? VarInfo::Ref : VarInfo::Local;
            v.index = f.paramSlot[i];
            params.names[toLower(f.params[i].name)] = v;
        }
        f.body = block(d.body, true);
        fn_ = nullptr;
    }

    // ---- statements

    Block block(ast::Block& stmts, bool newScope) {
        // newScope is false for main, whose Dims must land in globalNames, and for Catch bodies,
        // which already have the arm's scope.
        std::optional<ScopeGuard> scope;
        if (newScope) scope.emplace(*this);
        Block b;
        for (auto& st : stmts) {
            for (StmtP& r : statement(*st)) {
                // One source statement may compile to several nodes, as a Dim of several variables
                // does, and each node gets its line.
                r->line = st->pos.line;
                b.stmts.push_back(std::move(r));
            }
        }
        return b;
    }

    std::vector<StmtP> statement(ast::Stmt& st) {
        std::vector<StmtP> out;
        // Conversions deep inside an expression have no position of their own and report errors
        // here.
        stmtPos_ = st.pos;
        switch (st.kind) {
        case StmtKind::Dim: dim(st, out); break;
        case StmtKind::Assign: out.push_back(assign(st)); break;
        case StmtKind::Call: out.push_back(callStatement(st)); break;
        case StmtKind::Print: {
            auto p = std::make_unique<node::Print>();
            p->toError = st.toError;
            // An item may be empty when only separators were written. Each item carries the Str
            // method for class values.
            for (std::size_t i = 0; i < st.items.size(); ++i) {
                node::Print::Item it;
                if (st.items[i]) {
                    it.e = valueExpr(*st.items[i]);
                    it.str = strMethod(it.e->type);
                }
                it.sep = st.seps[i];
                p->items.push_back(std::move(it));
            }
            // A final ',' or ';' keeps the cursor on the line; otherwise a newline follows.
            p->newline = st.seps.empty() || st.seps.back() == 0;
            out.push_back(std::move(p));
            break;
        }
        case StmtKind::Select: out.push_back(select(st)); break;
        case StmtKind::ForEach: out.push_back(forEach(st)); break;
        case StmtKind::ReDim: out.push_back(redim(st)); break;
        case StmtKind::Continue: {
            static const char* names[] = {"For", "While", "Do"};
            // ExitKind's first three values, For, While and Do, double as indexes into loops_ and
            // into these tables.
            int k = static_cast<int>(st.exit);
            if (!loops_[k])
                throw CompileError(st.pos, std::string("'Continue ") + names[k] + "' outside a " + names[k] + " loop");
            static const Flow flows[] = {Flow::ContinueFor, Flow::ContinueWhile, Flow::ContinueDo};
            out.push_back(std::make_unique<node::Exit>(flows[k]));
            break;
        }
        case StmtKind::If: {
            auto n = std::make_unique<node::If>();
            for (auto& arm : st.arms) {
                node::If::Arm a;
                if (arm.cond) {
                    a.cond = condition(*arm.cond);
                    a.line = arm.cond->pos.line;
                }
                a.body = block(arm.body, true);
                n->arms.push_back(std::move(a));
            }
            out.push_back(std::move(n));
            break;
        }
        case StmtKind::For: out.push_back(forLoop(st)); break;
        case StmtKind::While:
        case StmtKind::Do: out.push_back(loop(st)); break;
        case StmtKind::Exit: out.push_back(exit(st)); break;
        case StmtKind::Return: out.push_back(returnStmt(st)); break;
        case StmtKind::Try: out.push_back(tryStmt(st)); break;
        case StmtKind::Raise: {
            auto r = std::make_unique<node::RaiseStmt>();
            r->e = valueExpr(*st.value);
            // Accepts Nil, which has no class, or an object whose class is an exception class.
            if (!isObjectish(r->e->type) || (r->e->type.cls && !r->e->type.cls->isException))
                throw CompileError(st.value->pos, "Raise needs an exception object, not " + typeName(r->e->type));
            out.push_back(std::move(r));
            break;
        }
        case StmtKind::Stop: out.push_back(std::make_unique<node::Stop>()); break;
        }
        return out;
    }

    // Chooses the initial value for each kind of Dim: an array with bounds or an initial value, an
    // empty array, As New, an initial value, or the type's default. Each variable is stored
    // through an Assign node, so the value is set each time the statement runs.
    void dim(ast::Stmt& st, std::vector<StmtP>& out) {
        for (auto& v : st.vars) {
            ExprP init;
            TypeRef t;
            if (!v.type.name.empty()) t = type(v.type);
            if (v.rank) {
                // Dim a(10) As T: an array of T; the bounds are upper indexes.
                if (v.type.name.empty()) throw CompileError(v.pos, "the array '" + v.name + "' needs a type ('As Type')");
                if (v.isNew) throw CompileError(v.type.pos, "'As New' makes one object, not an array of them");
                if (isArrayType(t)) throw CompileError(v.type.pos, "arrays of arrays are not supported");
                t = arrayOf(t, v.rank, v.pos);
                if (v.init) {
                    if (!v.bounds.empty()) throw CompileError(v.init->pos, "an array with bounds takes no initial value");
                    // Coercing as an assignment lets an Array(...) literal convert its elements to
                    // this array's element type.
                    init = coerce(valueExpr(*v.init), t, true);
                } else {
                    auto a = std::make_unique<node::NewArray>(arrayClass(t));
                    for (auto& b : v.bounds) a->bounds.push_back(index(*b));
                    init = std::move(a);
                }
            } else if (isArrayType(t) && !v.init) {
                init = std::make_unique<node::NewArray>(arrayClass(t));  // Dim a As Integer(): empty
            } else if (v.isNew) {
                if (!isClass(t)) throw CompileError(v.type.pos, "'As New' needs a class, not " + typeName(t));
                init = newObject(t.cls, v.newArgs, v.type.pos);
            } else if (v.init) {
                init = valueExpr(*v.init);
                // Without As, the type comes from the initial value; Nil gives no type, and Int32
                // is stored as Integer.
                if (v.type.name.empty()) {
                    if (init->type.kind == TypeKind::Object && !init->type.cls)
                        throw CompileError(v.init->pos, "the type of '" + v.name + "' cannot come from Nil: give it one");
                    t = init->type;
                    if (t.kind == TypeKind::Int32) t.kind = TypeKind::Integer;
                } else {
                    init = coerce(std::move(init), t, true);
                }
            } else {
                init = std::make_unique<node::Const>(defaultValue(t), t);
            }
            // Declared after its initializer is compiled: "Dim x As Integer = x" reads an outer x.
            VarInfo& info = declareVar(v.name, v.pos, t, v.isConst);
            // Lets memberCall explain a later Nil receiver by pointing at this declaration.
            info.startsNil = isClass(t) && !v.isNew && !v.init;
            auto a = std::make_unique<node::Assign>();
            a->target = varNode(info);
            a->value = std::move(init);
            out.push_back(std::move(a));
        }
    }

    StmtP assign(ast::Stmt& st) {
        const ast::Expr& t = *st.target;
        // a(i) = v on an array variable becomes an element assignment with v converted to the
        // element type.
        if (t.kind == ExprKind::Call && t.lhs->kind == ExprKind::Name) {
            const VarInfo* v = lookup(toLower(t.lhs->text));
            if (v && isArrayType(v->type)) {
                auto a = std::make_unique<node::Assign>();
                a->target = element(*v, t);
                a->value = coerce(valueExpr(*st.value), a->target->type, true);
                return a;
            }
        }
        if (t.kind != ExprKind::Name)
            throw CompileError(t.pos, "only a variable or an array element can be assigned to");
        const VarInfo* v = lookup(toLower(t.text));
        if (!v) {
            // A function's name is not a variable, so assigning to it gets its own message instead
            // of "unknown variable".
            if (s_.functions.count(toLower(t.text)))
                throw CompileError(t.pos, "'" + t.text + "' is a function: use Return to give its result");
            throw CompileError(t.pos, "unknown variable '" + t.text + "' (declare it with Dim)" + suggest(t.text, visibleNames()));
        }
        if (v->isConst) throw CompileError(t.pos, "'" + t.text + "' is a Const");
        auto a = std::make_unique<node::Assign>();
        a->target = varNode(*v);
        a->value = coerce(valueExpr(*st.value), v->type, true);
        return a;
    }

    StmtP callStatement(ast::Stmt& st) {
        ast::Expr& e = *st.value;
        // A bare name that is no variable counts as a call, which is how a Sub without parentheses
        // is written.
        bool isCall = e.kind == ExprKind::Call || e.kind == ExprKind::Member || e.kind == ExprKind::New ||
                      (e.kind == ExprKind::Name && !lookup(toLower(e.text)));
        if (!isCall && !opt_.prompt)
            throw CompileError(e.pos, "this is a value, not a statement (Print it or assign it)");
        auto n = std::make_unique<node::ExprStmt>();
        n->e = expr(e);
        // At the prompt, a value written alone is accepted and printed.
        n->print = opt_.prompt;
        n->str = strMethod(n->e->type);
        return n;
    }

    StmtP forLoop(ast::Stmt& st) {
        // The scope makes a "For i As ..." variable end with the loop.
        ScopeGuard scope(*this);
        // Bounds are compiled before the variable exists: "For i As Integer = i To ..." reads an outer i.
        ExprP from = valueExpr(*st.from);
        ExprP to = valueExpr(*st.to);
        ExprP step = st.step ? valueExpr(*st.step) : nullptr;
        const VarInfo* v;
        if (!st.varType.name.empty()) {
            v = &declareVar(st.target->text, st.target->pos, type(st.varType));
        } else {
            v = lookup(toLower(st.target->text));
            if (!v) throw CompileError(st.target->pos, "unknown variable '" + st.target->text + "' (write 'For " +
                                                           st.target->text + " As Integer = ...')");
            if (v->isConst) throw CompileError(st.target->pos, "'" + st.target->text + "' is a Const");
        }
        if (!isNumeric(v->type))
            throw CompileError(st.target->pos, "a For variable must be a number, not " + typeName(v->type));
        auto f = std::make_unique<node::For>();
        f->var = varNode(*v);
        f->isDouble = v->type.kind == TypeKind::Double;
        f->from = coerce(std::move(from), v->type, true);
        f->to = coerce(std::move(to), v->type, true);
        // Without Step, the step is 1, or -1 for a downward loop. With Step in a downward loop,
        // the given step is negated.
        if (!step) {
            step = std::make_unique<node::Const>(Value::integer(st.downTo ? -1 : 1), kInteger);
        } else if (st.downTo) {
            step = negate(std::move(step), st.step->pos);
        }
        // from, to and step are all converted as assignments to the variable's type, so a Double
        // bound for an integer variable is converted, not refused.
        f->step = coerce(std::move(step), v->type, true);
        // loops_[0] counts enclosing For and For Each loops for the Exit For and Continue For
        // checks.
        ++loops_[0];
        f->body = block(st.body, true);
        --loops_[0];
        return f;
    }

    StmtP loop(ast::Stmt& st) {
        auto l = std::make_unique<node::Loop>();
        bool isWhile = st.kind == StmtKind::While;
        if (isWhile) {
            l->pre = condition(*st.value);
            l->exitFlow = Flow::ExitWhile;
        } else {
            // A Do may test before, after, both or neither; an Until flag inverts its test.
            if (st.value) {
                l->pre = condition(*st.value);
                l->preUntil = st.pre == ast::LoopCond::Until;
            }
            if (st.postCond) {
                l->post = condition(*st.postCond);
                l->postLine = st.postCond->pos.line;
                l->postUntil = st.post == ast::LoopCond::Until;
            }
        }
        int k = isWhile ? 1 : 2;
        if (isWhile) l->continueFlow = Flow::ContinueWhile;
        ++loops_[k];
        l->body = block(st.body, true);
        --loops_[k];
        return l;
    }

    StmtP exit(ast::Stmt& st) {
        switch (st.exit) {
        case ast::ExitKind::Select:
            if (!selects_) throw CompileError(st.pos, "'Exit Select' outside a Select Case");
            return std::make_unique<node::Exit>(Flow::ExitSelect);
        case ast::ExitKind::For:
        case ast::ExitKind::While:
        case ast::ExitKind::Do: {
            static const char* names[] = {"For", "While", "Do"};
            int k = static_cast<int>(st.exit);
            if (!loops_[k]) throw CompileError(st.pos, std::string("'Exit ") + names[k] + "' outside a " + names[k] + " loop");
            static const Flow flows[] = {Flow::ExitFor, Flow::ExitWhile, Flow::ExitDo};
            return std::make_unique<node::Exit>(flows[k]);
        }
        // Exit Sub and Exit Function become a Return. In a Function, Exit returns the result
        // type's default value. The check also rejects them in main, where fn_ is null.
        case ast::ExitKind::Sub:
        case ast::ExitKind::Function: {
            bool wantFunction = st.exit == ast::ExitKind::Function;
            if (!fn_ || fn_->isFunction != wantFunction)
                throw CompileError(st.pos, std::string("'Exit ") + (wantFunction ? "Function" : "Sub") + "' outside a " +
                                               (wantFunction ? "Function" : "Sub"));
            auto r = std::make_unique<node::Return>();
            if (fn_->isFunction) r->value = std::make_unique<node::Const>(defaultValue(fn_->result), fn_->result);
            return r;
        }
        }
        return nullptr;
    }

    StmtP returnStmt(ast::Stmt& st) {
        auto r = std::make_unique<node::Return>();
        // A Function must return a value. A Sub or main may only Return without one.
        if (fn_ && fn_->isFunction) {
            if (!st.value) throw CompileError(st.pos, "Return in a Function needs a value");
            r->value = coerce(valueExpr(*st.value), fn_->result, true);
        } else if (st.value) {
            throw CompileError(st.value->pos, fn_ ? "a Sub returns no value" : "the main program returns no value");
        }
        return r;
    }

    // Any numeric index becomes Int64; a Double converts as an assignment would.
    ExprP index(const ast::Expr& e) {
        ExprP x = valueExpr(e);
        if (!isNumeric(x->type)) throw CompileError(e.pos, "an index or a bound must be a number, not " + typeName(x->type));
        return coerce(std::move(x), {TypeKind::Int64, nullptr}, true);
    }

    // A variable no program can name, holding a value the compiler needs twice.
    const VarInfo& hidden(TypeRef t, Pos pos) {
        // The counter keeps every hidden name unique within its scope.
        return declareVar("select#" + std::to_string(++hidden_), pos, t);
    }

    // The subject is evaluated once into a hidden variable, and every test reads that variable, so
    // the subject's side effects happen once. "a To b" becomes v >= a And v <= b, "Is op a"
    // becomes v op a, and a plain value becomes v = a.
    StmtP select(ast::Stmt& st) {
        auto n = std::make_unique<node::Select>();
        ScopeGuard scope(*this);
        n->subject = valueExpr(*st.value);
        const VarInfo& v = hidden(n->subject->type, st.pos);
        n->var = varNode(v);
        for (auto& arm : st.cases) {
            node::Select::Arm a;
            a.line = arm.pos.line;
            for (auto& t : arm.tests) {
                ExprP one;
                if (t.kind == ast::CaseTest::Range) {
                    ExprP lo = condition(binaryOp(Op::Ge, varNode(v), valueExpr(*t.a), t.pos), t.pos);
                    ExprP hi = condition(binaryOp(Op::Le, varNode(v), valueExpr(*t.b), t.pos), t.pos);
                    one = std::make_unique<node::Logic>(Op::And, std::move(lo), std::move(hi));
                } else {
                    one = condition(binaryOp(t.kind == ast::CaseTest::Is ? t.op : Op::Eq, varNode(v), valueExpr(*t.a), t.pos),
                                    t.pos);
                }
                a.tests.push_back(std::move(one));
            }
            // Exit Select is legal only while selects_ is positive, and only arm bodies count.
            ++selects_;
            a.body = block(arm.body, true);
            --selects_;
            n->arms.push_back(std::move(a));
        }
        return n;
    }

    // A comparison built by the compiler must give a Boolean.
    ExprP condition(ExprP x, Pos pos) {
        // Checking the type alone is not enough: binaryOp returns a Boolean-typed Mismatch for
        // comparisons it cannot build.
        if (x->type.kind != TypeKind::Boolean || dynamic_cast<node::Mismatch*>(x.get()))
            throw CompileError(pos, "this Case cannot be compared with the Select's value");
        return x;
    }

    StmtP forEach(ast::Stmt& st) {
        ScopeGuard scope(*this);
        auto f = std::make_unique<node::ForEach>();
        f->array = valueExpr(*st.value);
        if (!isArrayType(f->array->type))
            throw CompileError(st.value->pos, "For Each needs an array, not " + typeName(f->array->type));
        TypeRef elem = arrayClass(f->array->type)->elem;
        const VarInfo* v;
        // Without As, an existing variable is reused; otherwise a new one of the element type is
        // declared in the loop's scope.
        if (!st.varType.name.empty()) {
            v = &declareVar(st.target->text, st.target->pos, type(st.varType));
        } else {
            v = lookup(toLower(st.target->text));
            if (!v) v = &declareVar(st.target->text, st.target->pos, elem);
            if (v->isConst) throw CompileError(st.target->pos, "'" + st.target->text + "' is a Const");
        }
        f->var = varNode(*v);
        // The item node refers back to this loop node. A Mismatch from the conversion becomes a
        // compile error here instead of a runtime one.
        f->item = coerce(std::make_unique<node::ForEachItem>(f.get(), elem), v->type, true);
        if (dynamic_cast<node::Mismatch*>(f->item.get()))
            throw CompileError(st.target->pos, "the elements are " + typeName(elem) + ", the variable " + typeName(v->type));
        ++loops_[0];
        f->body = block(st.body, true);
        --loops_[0];
        return f;
    }

    StmtP redim(ast::Stmt& st) {
        const VarInfo* v = lookup(toLower(st.target->text));
        if (!v) throw CompileError(st.target->pos, "unknown array '" + st.target->text + "' (declare it with Dim)");
        if (!isArrayType(v->type)) throw CompileError(st.target->pos, "'" + st.target->text + "' is not an array");
        auto r = std::make_unique<node::ReDim>();
        r->cls = arrayClass(v->type);
        // A ReDim must give exactly the number of dimensions the array's type has; the bounds
        // compile like indexes.
        if (static_cast<int>(st.bounds.size()) != r->cls->rank)
            throw CompileError(st.bounds[0]->pos, "'" + st.target->text + "' has " + std::to_string(r->cls->rank) +
                                                       " dimension(s), not " + std::to_string(st.bounds.size()));
        r->var = varNode(*v);
        r->preserve = st.preserve;
        for (auto& b : st.bounds) r->bounds.push_back(index(*b));
        return r;
    }

    StmtP tryStmt(ast::Stmt& st) {
        auto t = std::make_unique<node::Try>();
        t->body = block(st.body, true);
        // RuntimeException, if registered, types the variable of a Catch with no type and is
        // itself allowed as a Catch type.
        const host::ClassInfo* base = rt_.findClass("RuntimeException");
        for (auto& c : st.catches) {
            node::Try::Arm arm;
            // Each arm gets its own scope, so its variable and its body's Dims share that scope
            // and end with the arm.
            ScopeGuard scope(*this);
            if (!c.type.name.empty()) {
                TypeRef ct = type(c.type);
                if (!isClass(ct) || !(ct.cls->isException || (base && ct.cls == base)))
                    throw CompileError(c.type.pos, "'" + c.type.name + "' is not an exception class");
                arm.cls = ct.cls;
            }
            if (!c.var.empty()) {
                TypeRef vt{TypeKind::Object, arm.cls ? arm.cls : base};
                arm.var = varNode(declareVar(c.var, c.varPos, vt));
            }
            arm.body = block(c.body, false);
            t->arms.push_back(std::move(arm));
        }
        if (st.hasFinally) {
            t->hasFinally = true;
            t->finally = block(st.finally, true);
        }
        return t;
    }

    // ---- expressions

    ExprP valueExpr(const ast::Expr& e) {
        ExprP x = expr(e);
        // Rejects calls to Subs wherever a value is needed.
        if (x->type.kind == TypeKind::Void) throw CompileError(e.pos, "this call returns no value");
        return x;
    }

    // Conditions are not assignments, so a non-Boolean value becomes a Mismatch node rather than
    // being converted.
    ExprP condition(const ast::Expr& e) { return coerce(valueExpr(e), kBoolean, false); }

    ExprP expr(const ast::Expr& e) {
        switch (e.kind) {
        case ExprKind::Integer: {
            // Literals take the smallest of Integer, Int64 and UInt64 that holds them: 3000000000
            // is an Int64. A minus sign is a separate Unary node.
            if (e.ival <= static_cast<std::uint64_t>(INT32_MAX))
                return std::make_unique<node::Const>(Value::integer(static_cast<std::int64_t>(e.ival)), kInteger);
            if (e.ival <= static_cast<std::uint64_t>(INT64_MAX))
                return std::make_unique<node::Const>(Value::integer(static_cast<std::int64_t>(e.ival), TypeKind::Int64),
                                                     TypeRef{TypeKind::Int64, nullptr});
            return std::make_unique<node::Const>(Value::unsignedInt(e.ival, TypeKind::UInt64),
                                                 TypeRef{TypeKind::UInt64, nullptr});
        }
        case ExprKind::Real: return std::make_unique<node::Const>(Value::real(e.rval), kDouble);
        case ExprKind::String: return std::make_unique<node::Const>(Value::string(rt_.newString(e.text)), kString);
        case ExprKind::Boolean: return std::make_unique<node::Const>(Value::boolean(e.bval), kBoolean);
        case ExprKind::Nil: return std::make_unique<node::Const>(Value::nil(), kNil);
        case ExprKind::Name: return name(e);
        // obj.Name without parentheses is a call with no arguments.
        case ExprKind::Member: return memberCall(*e.lhs, e.text, {}, e.pos);
        case ExprKind::Call:
            if (e.lhs->kind == ExprKind::Member) return memberCall(*e.lhs->lhs, e.lhs->text, e.args, e.lhs->pos);
            if (e.lhs->kind == ExprKind::Name) {
                const VarInfo* v = lookup(toLower(e.lhs->text));
                // An array variable's name with arguments is indexing, not a call.
                if (v && isArrayType(v->type)) return element(*v, e);
                return globalCall(e.lhs->text, e.args, e.pos);
            }
            return element(valueExpr(*e.lhs), e);  // F(x)(i): an element of a returned array
        case ExprKind::New: {
            const host::ClassInfo* c = rt_.findClass(e.text);
            if (!c) throw CompileError(e.pos, "unknown class '" + e.text + "'");
            return newObject(c, e.args, e.pos);
        }
        case ExprKind::Unary: return unary(e);
        case ExprKind::Binary: return binary(e);
        }
        return nullptr;
    }

    // a(i, j) of an array variable.
    ExprP element(const VarInfo& v, const ast::Expr& call) { return element(varNode(v), call); }
    ExprP element(ExprP array, const ast::Expr& call) {
        if (!isArrayType(array->type))
            throw CompileError(call.pos, "only an array can be indexed, not " + typeName(array->type));
        const ArrayClass* cls = arrayClass(array->type);
        // The index count must equal the rank; each index becomes Int64 through index().
        if (static_cast<int>(call.args.size()) != cls->rank)
            throw CompileError(call.pos, "the array has " + std::to_string(cls->rank) + " dimension(s): give " +
                                             std::to_string(cls->rank) + " index(es)");
        auto n = std::make_unique<node::ArrayIndex>(cls->elem);
        n->array = std::move(array);
        for (auto& a : call.args) n->index.push_back(index(*a));
        return n;
    }

    // The built-ins that take or give arrays, or any number of arguments.
    ExprP arrayBuiltin(const std::string& lower, const std::vector<ast::ExprP>& argExprs, Pos pos) {
        auto needArray = [&](const ast::Expr& a) {
            ExprP x = valueExpr(a);
            if (!isArrayType(x->type)) throw CompileError(a.pos, "an array is needed here, not " + typeName(x->type));
            return x;
        };
        if (lower == "ubound" || lower == "lbound") {
            if (argExprs.empty() || argExprs.size() > 2)
                throw CompileError(pos, "UBound(array) or UBound(array, dimension)");
            auto b = std::make_unique<node::Bound>();
            b->upper = lower == "ubound";
            b->array = needArray(*argExprs[0]);
            if (argExprs.size() == 2) b->dim = index(*argExprs[1]);
            return b;
        }
        if (lower == "array") {
            if (argExprs.empty()) throw CompileError(pos, "Array(...) needs at least one element (Dim a() As T makes an empty one)");
            std::vector<ExprP> items;
            TypeRef t;
            for (auto& a : argExprs) {
                ExprP x = valueExpr(*a);
                TypeRef u = x->type;
                if (u.kind == TypeKind::Int32) u.kind = TypeKind::Integer;
                if (isArrayType(u)) throw CompileError(a->pos, "arrays of arrays are not supported");
                // The element type merges across items: integers promote, mixed numbers give
                // Double, and Nil joins any class. Example: Array(1, 3000000000) is Int64,
                // Array(1, 2.5) is Double, and Array(Nil, x) takes x's class.
                if (items.empty()) t = u;
                else if (isIntegerKind(t.kind) && isIntegerKind(u.kind)) t = {promote(t.kind, u.kind), nullptr};
                else if (isNumeric(t) && isNumeric(u)) t = kDouble;
                else if (isObjectish(t) && isObjectish(u) && (!t.cls || !u.cls || t.cls == u.cls)) t = t.cls ? t : u;
                else if (!sameType(t, u))
                    throw CompileError(a->pos, "Array elements of different types: " + typeName(t) + " and " + typeName(u));
                items.push_back(std::move(x));
            }
            // If every element is Nil, no element type can be found.
            if (isObjectish(t) && !t.cls) throw CompileError(pos, "the type of Array(Nil, ...) is unknown");
            auto n = std::make_unique<node::ArrayLiteral>(arrayClass(arrayOf(t, 1, pos)));
            for (auto& x : items) n->items.push_back(coerce(std::move(x), t, true));
            return n;
        }
        if (lower == "split") {
            if (argExprs.empty() || argExprs.size() > 2) throw CompileError(pos, "Split(text) or Split(text, separator)");
            auto n = std::make_unique<node::Split>(arrayClass(arrayOf(kString, 1, pos)));
            n->text = textArg(*argExprs[0]);
            if (argExprs.size() == 2) n->sep = textArg(*argExprs[1]);
            else n->sep = std::make_unique<node::Const>(Value::string(rt_.newString(" ")), kString);
            return n;
        }
        if (lower == "join") {
            if (argExprs.empty() || argExprs.size() > 2) throw CompileError(pos, "Join(array) or Join(array, separator)");
            auto n = std::make_unique<node::Join>();
            n->array = needArray(*argExprs[0]);
            // Join stores the element class's Str method to turn class elements into text.
            n->str = strMethod(arrayClass(n->array->type)->elem);
            if (argExprs.size() == 2) n->sep = textArg(*argExprs[1]);
            else n->sep = std::make_unique<node::Const>(Value::string(rt_.newString(" ")), kString);
            return n;
        }
        if (lower == "args") {
            if (!argExprs.empty()) throw CompileError(pos, "Args() takes no arguments");
            return std::make_unique<node::Args>(arrayClass(arrayOf(kString, 1, pos)));
        }
        return nullptr;
    }

    // Strings pass through and arrays are refused. Any other value is wrapped in ToText with its
    // class's Str method, which is null for non-class types.
    ExprP textArg(const ast::Expr& a) {
        ExprP x = valueExpr(a);
        if (x->type.kind == TypeKind::String) return x;
        if (isArrayType(x->type)) throw CompileError(a.pos, "a String is needed here, not " + typeName(x->type));
        const host::MethodInfo* str = strMethod(x->type);
        return std::make_unique<node::ToText>(std::move(x), str);
    }

    ExprP name(const ast::Expr& e) {
        std::string lower = toLower(e.text);
        // Variables come first. A class name alone is an error, and anything else is a call with
        // no arguments.
        if (const VarInfo* v = lookup(lower)) return varNode(*v);
        if (rt_.findClass(e.text)) throw CompileError(e.pos, "'" + e.text + "' is a class: write 'New " + e.text + "'");
        return globalCall(e.text, {}, e.pos);
    }

    std::vector<ExprP> compileArgs(const std::vector<ast::ExprP>& args, std::vector<ArgInfo>& info) {
        std::vector<ExprP> out;
        for (auto& a : args) {
            ExprP x = valueExpr(*a);
            // Consts are not variables here, so one can never be passed ByRef and changed.
            info.push_back({x->type, x->isVariable() && !isConstVar(*a)});
            out.push_back(std::move(x));
        }
        return out;
    }

    bool isConstVar(const ast::Expr& a) const {
        if (a.kind != ExprKind::Name) return false;
        const VarInfo* v = lookup(toLower(a.text));
        return v && v->isConst;
    }

    // Index of the best candidate; -1 when none applies. Throws when several tie.
    int best(const std::vector<Candidate>& cands, const std::vector<ArgInfo>& args, Pos pos, const std::string& what) {
        int bestCost = INT_MAX;
        std::vector<int> winners;
        for (std::size_t i = 0; i < cands.size(); ++i) {
            int c = candidateCost(cands[i], args);
            if (c < 0) continue;
            if (c < bestCost) {
                bestCost = c;
                winners.assign(1, static_cast<int>(i));
            } else if (c == bestCost) {
                winners.push_back(static_cast<int>(i));
            }
        }
        if (winners.size() > 1) {
            std::vector<std::string> notes;
            for (int w : winners) notes.push_back("candidate: " + cands[w].text);
            throw CompileError(pos, "ambiguous call: " + what + argList(args) + " matches several declarations",
                               std::move(notes));
        }
        return winners.empty() ? -1 : winners[0];
    }

    [[noreturn]] void noMatch(const std::vector<Candidate>& cands, const std::vector<ArgInfo>& args, Pos pos,
                              const std::string& what) {
        std::vector<std::string> notes;
        for (auto& c : cands) notes.push_back("candidate: " + c.text);
        // The ByRef hint is added when a candidate of the right arity has a ByRef parameter that
        // was given something other than a variable.
        bool byRefMiss = false;
        for (auto& c : cands)
            if (c.params.size() == args.size())
                for (std::size_t i = 0; i < args.size(); ++i)
                    if (c.params[i].byRef && !args[i].variable) byRefMiss = true;
        std::string msg = "no " + what + " takes " + argList(args);
        if (byRefMiss) msg += " (a ByRef argument must be a variable of the parameter's type)";
        throw CompileError(pos, msg, std::move(notes));
    }

    const Candidate& pick(const std::vector<Candidate>& cands, const std::vector<ArgInfo>& args, Pos pos,
                          const std::string& what) {
        int i = best(cands, args, pos, what);
        if (i < 0) noMatch(cands, args, pos, what);
        return cands[i];
    }

    // Fills an ArgList for a plugin method, converting each argument to its parameter's type.
    void bindArgs(node::ArgList& out, const Candidate& c, std::vector<ExprP> args) {
        for (std::size_t i = 0; i < args.size(); ++i) {
            bool byRef = c.params[i].byRef;
            // A literal the plugin would receive as a Double it cannot hold (BigInteger converts through Double).
            auto* k = dynamic_cast<node::Const*>(args[i].get());
            TypeKind pk = c.params[i].type.kind;
            bool lost = false;
            // Example: 9007199254740993 (2^53 + 1) sent to a Double parameter comes back as 2^53,
            // and 3000000000 sent to an Int32 parameter truncates; either one is a compile error,
            // not a silent change.
            if (k && isIntegerKind(k->type.kind) && pk == TypeKind::Double)
                lost = static_cast<__int128>(toDouble(k->v)) != integerValue(k->v);
            else if (k && isIntegerKind(k->type.kind) && isIntegerKind(pk))
                lost = integerValue(makeInteger(pk, integerBits(k->v))) != integerValue(k->v);
            if (lost) {
                std::string digits = isSignedKind(k->v.kind) ? std::to_string(k->v.i) : std::to_string(k->v.u);
                throw CompileError(stmtPos_, "the number " + digits + " would not arrive whole as " + typeName(c.params[i].type) + ": write New BigInteger(\"" +
                                                 digits + "\")");
            }
            out.byRef.push_back(byRef);
            out.exprs.push_back(byRef ? std::move(args[i]) : coerce(std::move(args[i]), c.params[i].type, false));
        }
    }

    ExprP bindCall(const Candidate& c, ExprP receiver, std::vector<ExprP> args) {
        if (c.method) {
            auto call = std::make_unique<node::MethodCall>(c.method);
            call->receiver = std::move(receiver);
            bindArgs(call->args, c, std::move(args));
            // Set only when the receiver is a variable. Any argument whose evaluation calls
            // program code clears it again.
            call->receiverInPlace = call->receiver && call->receiver->isVariable();
            for (const auto& a : call->args.exprs)
                if (a->callsProgram()) call->receiverInPlace = false;
            return call;
        }
        if (c.user) {
            auto call = std::make_unique<node::UserCall>(c.user);
            for (std::size_t i = 0; i < args.size(); ++i)
                call->args.push_back(c.params[i].byRef ? std::move(args[i])
                                                       : coerce(std::move(args[i]), c.params[i].type, false));
            return call;
        }
        switch (c.builtin) {
        case Builtin::Str:
        case Builtin::CStr: {
            const host::MethodInfo* str = strMethod(args[0]->type);
            return std::make_unique<node::ToText>(std::move(args[0]), str);
        }
        case Builtin::Val: return std::make_unique<node::Val>(coerce(std::move(args[0]), kString, false));
        case Builtin::Table: {
            auto n = std::make_unique<node::BuiltinCall>(c.def->fn, c.result);
            for (std::size_t i = 0; i < args.size(); ++i) {
                // Matches candidateCost's cost-4 rule: a class object sent to a String parameter
                // goes through its Str method.
                if (c.params[i].type.kind == TypeKind::String && isClass(args[i]->type)) {
                    const host::MethodInfo* str = strMethod(args[i]->type);
                    n->args.push_back(std::make_unique<node::ToText>(std::move(args[i]), str));
                } else {
                    n->args.push_back(coerce(std::move(args[i]), c.params[i].type, false));
                }
            }
            return n;
        }
        case Builtin::None: break;
        }
        return nullptr;
    }

    ExprP globalCall(const std::string& fname, const std::vector<ast::ExprP>& argExprs, Pos pos) {
        std::string lower = toLower(fname);
        // A variable's name cannot be called.
        if (lookup(lower)) throw CompileError(pos, "'" + fname + "' is a variable, not a function");
        std::vector<Candidate> cands;
        auto uf = s_.functions.find(lower);
        if (uf != s_.functions.end() && !uf->second.empty()) {
            // The program's own Subs and Functions hide registered methods of the same name.
            for (Function* f : uf->second) cands.push_back(fromFunction(*f));
        } else {
            // arrayBuiltin compiles its own arguments, so it runs before compileArgs.
            if (ExprP special = arrayBuiltin(lower, argExprs, pos)) return special;
            for (const host::MethodInfo* m : rt_.globals())
                if (toLower(m->sig.name) == lower) cands.push_back(fromMethod(*m));
            for (auto& b : builtins(lower)) cands.push_back(std::move(b));
        }
        if (cands.empty()) throw CompileError(pos, "unknown name '" + fname + "'" + suggest(fname, visibleNames()));
        std::vector<ArgInfo> info;
        // Arguments are compiled once, after the candidates are known, and scored against all of
        // them.
        std::vector<ExprP> args = compileArgs(argExprs, info);
        const Candidate& c = pick(cands, info, pos, fname);
        return bindCall(c, nullptr, std::move(args));
    }

    ExprP memberCall(const ast::Expr& objExpr, const std::string& mname, const std::vector<ast::ExprP>& argExprs,
                     Pos pos) {
        // Class.Method on a class name that is not also a variable is refused, since every method
        // here needs an object.
        if (objExpr.kind == ExprKind::Name && !lookup(toLower(objExpr.text)) && rt_.findClass(objExpr.text))
            throw CompileError(pos, "'" + mname + "' needs an object of class " + objExpr.text + ", not the class itself");
        ExprP obj = valueExpr(objExpr);
        if (!isClass(obj->type))
            throw CompileError(pos, "'." + mname + "' needs an object, not " + typeName(obj->type));
        std::vector<Candidate> cands;
        for (const host::MethodInfo* m : methodsNamed(obj->type.cls, toLower(mname)))
            if (toLower(m->sig.name) != "constructor") cands.push_back(fromMethod(*m));
        std::string what = obj->type.cls->name + "." + mname;
        // An exception class with no Message method of its own answers obj.Message through a
        // built-in node.
        if (cands.empty() && obj->type.cls->isException && toLower(mname) == "message" && argExprs.empty())
            return std::make_unique<node::ExceptionMessage>(std::move(obj));
        if (cands.empty()) {
            std::vector<std::string> names;
            for (const host::ClassInfo* c = obj->type.cls; c; c = c->super)
                for (const auto& m : c->methods) names.push_back(m.sig.name);
            throw CompileError(pos, "class " + obj->type.cls->name + " has no method '" + mname + "'" + suggest(mname, names));
        }
        std::vector<ArgInfo> info;
        std::vector<ExprP> args = compileArgs(argExprs, info);
        const Candidate& c = pick(cands, info, pos, what);
        std::string note;
        // The note is stored on the call for use when the receiver turns out Nil, and it names the
        // Dim without New when there was one.
        if (objExpr.kind == ExprKind::Name)
            if (const VarInfo* v = lookup(toLower(objExpr.text))) {
                note = "'" + v->name + "' is Nil";
                if (v->startsNil)
                    note += ": it was declared at line " + std::to_string(v->line) + " without New (write 'Dim " + v->name +
                            " As New " + obj->type.cls->name + "' or assign it an object)";
            }
        ExprP call = bindCall(c, std::move(obj), std::move(args));
        if (auto* mc = dynamic_cast<node::MethodCall*>(call.get())) mc->nilNote = std::move(note);
        return call;
    }

    ExprP newObject(const host::ClassInfo* cls, const std::vector<ast::ExprP>& argExprs, Pos pos) {
        auto n = std::make_unique<node::NewObject>(cls);
        std::vector<Candidate> cands;
        // Only the class's own methods are searched, not its bases'.
        for (const auto& m : cls->methods)
            if (toLower(m.sig.name) == "constructor") cands.push_back(fromMethod(m));
        std::vector<ArgInfo> info;
        std::vector<ExprP> args = compileArgs(argExprs, info);
        // An exception class without constructors takes a single String argument as its message.
        if (cands.empty() && cls->isException && args.size() == 1 && args[0]->type.kind == TypeKind::String) {
            n->message = std::move(args[0]);  // New SomeException("what went wrong")
            return n;
        }
        if (cands.empty()) {
            if (!args.empty()) throw CompileError(pos, "class " + cls->name + " has no Constructor taking arguments");
            return n;
        }
        const Candidate& c = pick(cands, info, pos, "Constructor of " + cls->name);
        n->ctor = c.method;
        bindArgs(n->args, c, std::move(args));
        return n;
    }

    // Returns the first Str() that returns a String, searching from the class toward its bases;
    // non-class types get nullptr.
    const host::MethodInfo* strMethod(TypeRef t) {
        if (!isClass(t)) return nullptr;
        for (const host::MethodInfo* m : methodsNamed(t.cls, "str"))
            if (m->sig.params.empty() && m->sig.result.kind == TypeKind::String) return m;
        return nullptr;
    }

    // Converts to `to`, or yields a node that raises TypeMismatchException.
    // Assignments also truncate Doubles to integers and use the target
    // class's Operator_Convert.
    ExprP coerce(ExprP e, TypeRef to, bool assignment) {
        TypeRef from = e->type;
        // Identical types need no node.
        if (from == to) return e;
        // An Array(...) literal is retyped in place and its elements converted one by one; this
        // works only for rank-1 targets.
        if (auto* lit = dynamic_cast<node::ArrayLiteral*>(e.get()); lit && isArrayType(to) && arrayClass(to)->rank == 1) {
            // Array(1, 2) where a Double() is wanted: the elements convert one by one.
            for (auto& x : lit->items) {
                x = coerce(std::move(x), arrayClass(to)->elem, true);
                if (dynamic_cast<node::Mismatch*>(x.get()))
                    throw CompileError(stmtPos_, "Array(...) of " + typeName(arrayClass(from)->elem) + " cannot become " +
                                                     typeName(to));
            }
            lit->type = to;
            return e;
        }
        // Integers convert to any integer kind and to Double anywhere. Double becomes an integer
        // only in assignments.
        if (isIntegerKind(from.kind) && isIntegerKind(to.kind)) return std::make_unique<node::IntConvert>(std::move(e), to.kind);
        if (isIntegerKind(from.kind) && to.kind == TypeKind::Double) return std::make_unique<node::ToDouble>(std::move(e));
        if (assignment && from.kind == TypeKind::Double && isIntegerKind(to.kind))
            return std::make_unique<node::DoubleToInt>(std::move(e), to.kind);
        if (to.kind == TypeKind::Object && to.cls) {
            if (from.kind == TypeKind::Object) {
                // Nil, or an object whose class derives from the target, only has its static type
                // changed. A base-to-derived conversion gets a DownCast node.
                if (!from.cls || from.cls->isA(to.cls)) {
                    e->type = to;
                    return e;
                }
                if (to.cls->isA(from.cls)) return std::make_unique<node::DownCast>(std::move(e), to);
            }
            if (assignment) {
                std::vector<Candidate> cands;
                for (const auto& m : to.cls->methods)
                    if (toLower(m.sig.name) == "operator_convert" && m.sig.params.size() == 1 &&
                        m.sig.result.kind == TypeKind::Void)
                        cands.push_back(fromMethod(m));
                std::vector<ArgInfo> info{{from, false}};
                int i = best(cands, info, stmtPos_, to.cls->name + ".Operator_Convert");
                if (i >= 0) {
                    auto c = std::make_unique<node::ConvertCall>(cands[i].method, to);
                    std::vector<ExprP> one;
                    one.push_back(std::move(e));
                    bindArgs(c->args, cands[i], std::move(one));
                    return c;
                }
                // Only class or array sources, or array targets, become compile errors here; other
                // failed conversions become Mismatch nodes below.
                if (isClass(from) || isArrayType(from) || isArrayType(to)) {
                    // One class is not another: say which declared function converts, if any.
                    std::string msg = "a " + typeName(from) + " cannot be assigned to a " + typeName(to);
                    // The message names a registered global whose lowercased name starts with
                    // "kvequate", whose first parameter has the source type and whose result is
                    // the target type, if such a global exists.
                    for (const host::MethodInfo* m : rt_.globals())
                        if (m->sig.result == to && m->sig.params.size() >= 1 && m->sig.params[0].type == from &&
                            toLower(m->sig.name).starts_with("kvequate")) {
                            msg += ": convert it with " + m->declaration;
                            break;
                        }
                    throw CompileError(stmtPos_, msg);
                }
            }
        }
        return std::make_unique<node::Mismatch>(std::move(e), to);
    }

    ExprP negate(ExprP x, Pos pos) {
        TypeRef t = x->type;
        // A class must supply Operator_Negate, which is called with no arguments.
        if (isClass(t)) {
            std::vector<Candidate> cands;
            for (const host::MethodInfo* m : methodsNamed(t.cls, "operator_negate")) cands.push_back(fromMethod(*m));
            if (cands.empty()) throw CompileError(pos, "class " + t.cls->name + " has no Operator_Negate");
            const Candidate& c = pick(cands, {}, pos, t.cls->name + ".Operator_Negate");
            return bindCall(c, std::move(x), {});
        }
        if (t.kind == TypeKind::Double) return std::make_unique<node::Unary>(Op::Neg, t, std::move(x));
        // Integers promote to at least Integer first: Int8 negates as Integer, and Int64 stays
        // Int64.
        if (isIntegerKind(t.kind)) {
            TypeRef r{promote(t.kind, TypeKind::Integer), nullptr};
            return std::make_unique<node::Unary>(Op::Neg, r, coerce(std::move(x), r, false));
        }
        return std::make_unique<node::Mismatch>(std::move(x), t);
    }

    ExprP unary(const ast::Expr& e) {
        ExprP x = valueExpr(*e.lhs);
        if (e.op == Op::Neg) return negate(std::move(x), e.pos);
        TypeRef t = x->type;
        // Not applies to Booleans, and to integers after the same promotion as negation.
        if (t.kind == TypeKind::Boolean) return std::make_unique<node::Unary>(Op::Not, t, std::move(x));
        if (isIntegerKind(t.kind)) {
            TypeRef r{promote(t.kind, TypeKind::Integer), nullptr};
            return std::make_unique<node::Unary>(Op::Not, r, coerce(std::move(x), r, false));
        }
        if (isClass(t)) throw CompileError(e.pos, "class " + t.cls->name + " has no 'Not' operator");
        return std::make_unique<node::Mismatch>(std::move(x), kBoolean);
    }

    // a op b on objects: a's Operator_op(b), else b's Operator_opRight(a).
    ExprP objectOperator(Op op, ExprP l, ExprP r, Pos pos) {
        std::string base = operatorName(op);
        std::vector<Candidate> left, right;
        if (isClass(l->type))
            for (const host::MethodInfo* m : methodsNamed(l->type.cls, toLower(base)))
                if (m->sig.params.size() == 1) left.push_back(fromMethod(*m));
        if (isClass(r->type) && hasRightForm(op))
            for (const host::MethodInfo* m : methodsNamed(r->type.cls, toLower(base + "Right")))
                if (m->sig.params.size() == 1) right.push_back(fromMethod(*m));
        std::vector<ArgInfo> la{{r->type, false}}, ra{{l->type, false}};
        std::string what = "'" + std::string(ast::opText(op)) + "'";
        int i = best(left, la, pos, what + " (" + base + ")");
        if (i >= 0) {
            std::vector<ExprP> args;
            args.push_back(std::move(r));
            return bindCall(left[i], std::move(l), std::move(args));
        }
        int j = best(right, ra, pos, what + " (" + base + "Right)");
        if (j >= 0) {
            std::vector<ExprP> args;
            args.push_back(std::move(l));
            return bindCall(right[j], std::move(r), std::move(args));
        }
        std::vector<Candidate> all = std::move(left);
        for (auto& c : right) all.push_back(std::move(c));
        throw CompileError(pos,
                           "no " + base + " for " + typeName(l->type) + " " + ast::opText(op) + " " + typeName(r->type),
                           [&] {
                               std::vector<std::string> notes;
                               for (auto& c : all) notes.push_back("candidate: " + c.text);
                               return notes;
                           }());
    }

    // Comparisons with an object: Operator_Compare of the left object, else
    // of the right one with the sign turned; = and <> fall back to identity.
    ExprP objectCompare(Op op, ExprP l, ExprP r, Pos pos) {
        bool lNil = l->type.kind == TypeKind::Object && !l->type.cls;
        bool rNil = r->type.kind == TypeKind::Object && !r->type.cls;
        bool equality = op == Op::Eq || op == Op::Ne;
        // = or <> with Nil compares identity without looking for methods.
        if (equality && (lNil || rNil) && isObjectish(l->type) && isObjectish(r->type))
            return std::make_unique<node::Compare>(op, node::CmpKind::Identity, std::move(l), std::move(r));
        std::vector<Candidate> left, right;
        if (isClass(l->type))
            for (const host::MethodInfo* m : methodsNamed(l->type.cls, "operator_compare"))
                if (m->sig.params.size() == 1) left.push_back(fromMethod(*m));
        if (isClass(r->type))
            for (const host::MethodInfo* m : methodsNamed(r->type.cls, "operator_compare"))
                if (m->sig.params.size() == 1) right.push_back(fromMethod(*m));
        std::vector<ArgInfo> la{{r->type, false}}, ra{{l->type, false}};
        auto wrap = [&](const Candidate& c, ExprP self, ExprP arg, bool flipped) -> ExprP {
            std::vector<ExprP> args;
            args.push_back(std::move(arg));
            ExprP call = bindCall(c, std::move(self), std::move(args));
            // flipped records that the right operand's method ran with the operands swapped.
            return std::make_unique<node::ObjCompare>(
                op, flipped, std::unique_ptr<node::MethodCall>(static_cast<node::MethodCall*>(call.release())));
        };
        int i = best(left, la, pos, "Operator_Compare");
        if (i >= 0) return wrap(left[i], std::move(l), std::move(r), false);
        int j = best(right, ra, pos, "Operator_Compare");
        if (j >= 0) return wrap(right[j], std::move(r), std::move(l), true);
        // When no Operator_Compare applies, = and <> between objects fall back to identity; any
        // other comparison is an error.
        if (equality && isObjectish(l->type) && isObjectish(r->type))
            return std::make_unique<node::Compare>(op, node::CmpKind::Identity, std::move(l), std::move(r));
        std::vector<std::string> notes;
        for (auto& c : left) notes.push_back("candidate: " + c.text);
        for (auto& c : right) notes.push_back("candidate: " + c.text);
        throw CompileError(pos, std::string("no Operator_Compare for ") + typeName(l->type) + " " + ast::opText(op) + " " +
                                    typeName(r->type),
                           std::move(notes));
    }

    // A run of binary operators is a left spine (a + b + c is (a + b) + c);
    // it is compiled by a loop, and a long one becomes a Chain node, so that
    // neither compiling nor running it recurses once per term.
    ExprP binary(const ast::Expr& e) {
        std::vector<const ast::Expr*> spine;
        const ast::Expr* x = &e;
        // The spine is gathered from the outermost operator inward, so reverse iteration applies
        // the innermost first. For a + b + c, x is a, then + b, then + c.
        for (; x->kind == ExprKind::Binary; x = x->lhs.get()) spine.push_back(x);
        constexpr std::size_t kNested = 32;
        ExprP acc = valueExpr(*x);
        // Up to 32 operators compile as ordinary nested nodes.
        if (spine.size() <= kNested) {
            for (auto it = spine.rbegin(); it != spine.rend(); ++it)
                acc = binaryOp((*it)->op, std::move(acc), valueExpr(*(*it)->rhs), (*it)->pos);
            return acc;
        }
        auto chain = std::make_unique<node::Chain>();
        TypeRef t = acc->type;
        chain->first = std::move(acc);
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            // Each step's left operand is a ChainValue typed as the result so far, and t follows
            // every step's result type.
            auto step = binaryOp((*it)->op, std::make_unique<node::ChainValue>(chain.get(), t), valueExpr(*(*it)->rhs),
                                 (*it)->pos);
            t = step->type;
            chain->steps.push_back(std::move(step));
        }
        chain->type = t;
        return chain;
    }

    // Any value as its text, for &.
    ExprP asText(ExprP x, Pos pos) {
        if (x->type.kind == TypeKind::String) return x;
        if (isArrayType(x->type)) throw CompileError(pos, "'&' joins values, not arrays (use Join)");
        const host::MethodInfo* str = strMethod(x->type);
        return std::make_unique<node::ToText>(std::move(x), str);
    }

    ExprP binaryOp(Op op, ExprP l, ExprP r, Pos pos) {
        // & turns both sides into text, so it joins any values except arrays.
        if (op == Op::Concat) return std::make_unique<node::Concat>(asText(std::move(l), pos), asText(std::move(r), pos));
        TypeRef lt = l->type, rt = r->type;
        if (op == Op::Is) {
            if (!isObjectish(lt) || !isObjectish(rt))
                throw CompileError(pos, "'Is' compares objects, not " + typeName(lt) + " and " + typeName(rt));
            return std::make_unique<node::Compare>(op, node::CmpKind::Identity, std::move(l), std::move(r));
        }
        // Any object operand, Nil included, goes through the operator or Operator_Compare methods.
        if (isObjectish(lt) || isObjectish(rt)) {
            if (isComparison(op)) return objectCompare(op, std::move(l), std::move(r), pos);
            if (!operatorName(op)) throw CompileError(pos, std::string("'") + ast::opText(op) + "' is not defined on objects");
            return objectOperator(op, std::move(l), std::move(r), pos);
        }
        bool lint = isIntegerKind(lt.kind), rint = isIntegerKind(rt.kind);
        bool ints = lint && rint;
        bool nums = isNumeric(lt) && isNumeric(rt);
        auto intOp = [&](Op o) -> ExprP {
            TypeRef k{promote(lt.kind, rt.kind), nullptr};
            return std::make_unique<node::IntBinary>(o, k.kind, coerce(std::move(l), k, false), coerce(std::move(r), k, false));
        };
        auto dblOp = [&](Op o) -> ExprP {
            return std::make_unique<node::DoubleBinary>(o, coerce(std::move(l), kDouble, false),
                                                        coerce(std::move(r), kDouble, false), rint);
        };
        switch (op) {
        case Op::Add:
            // + on two Strings concatenates; every other + is arithmetic.
            if (lt.kind == TypeKind::String && rt.kind == TypeKind::String)
                return std::make_unique<node::Concat>(std::move(l), std::move(r));
            [[fallthrough]];
        case Op::Sub:
        case Op::Mul:
        case Op::Mod:
            if (ints) return intOp(op);
            if (nums) return dblOp(op);
            break;
        // / and ^ always compute in Double, so 7 / 2 is 3.5 even for Integers.
        case Op::Div:
        case Op::Pow:
            if (nums) return dblOp(op);
            break;
        case Op::IntDiv:
            if (ints) return intOp(op);
            if (nums) {
                TypeRef k{TypeKind::Int64, nullptr};
                return std::make_unique<node::IntBinary>(op, k.kind, coerce(std::move(l), k, true), coerce(std::move(r), k, true));
            }
            break;
        case Op::And:
        case Op::Or:
        case Op::Xor:
            // And, Or and Xor are logical on two Booleans and integer operations on two integers;
            // mixing the two is a mismatch.
            if (lt.kind == TypeKind::Boolean && rt.kind == TypeKind::Boolean)
                return std::make_unique<node::Logic>(op, std::move(l), std::move(r));
            if (ints) return intOp(op);
            break;
        default:  // comparisons
            // Integer comparisons take the operands as they are, while a mixed Integer and Double
            // comparison converts both sides to Double.
            if (ints) return std::make_unique<node::Compare>(op, node::CmpKind::Integer, std::move(l), std::move(r));
            if (nums)
                return std::make_unique<node::Compare>(op, node::CmpKind::Double, coerce(std::move(l), kDouble, false),
                                                       coerce(std::move(r), kDouble, false));
            if (lt.kind == TypeKind::String && rt.kind == TypeKind::String)
                return std::make_unique<node::Compare>(op, node::CmpKind::String, std::move(l), std::move(r));
            if (lt.kind == TypeKind::Boolean && rt.kind == TypeKind::Boolean)
                return std::make_unique<node::Compare>(op, node::CmpKind::Boolean, std::move(l), std::move(r));
            // The Mismatch is typed Boolean so that the expression still fits where a condition is
            // expected. condition(ExprP, Pos) and the nodes that run it deal with the mismatch.
            return std::make_unique<node::Mismatch>(std::move(l), kBoolean);
        }
        return std::make_unique<node::Mismatch>(std::move(l), lt);
    }

    Session& s_;
    host::Runtime& rt_;
    CompileOptions opt_;
    // The bottom entry is the session's globalNames; each ScopeGuard pushes one more.
    std::vector<std::unordered_map<std::string, VarInfo>*> scopes_;
    // Null while compiling main, so a Dim there declares a global.
    Function* fn_ = nullptr;
    Pos stmtPos_;  // where an error found deep in a conversion is reported
    int loops_[3] = {0, 0, 0};  // For, While, Do nesting
    // Counts enclosing Select arm bodies for Exit Select.
    int selects_ = 0;
    int hidden_ = 0;  // hidden variables made so far
};

} // namespace

std::unique_ptr<Block> compileProgram(Session& s, ast::Program& prog, CompileOptions opt) {
    // A failed compilation leaves the session as it was (the prompt goes on).
    auto names = s.globalNames;
    auto functions = s.functions;
    try {
        return Compiler(s, opt).program(prog);
    } catch (...) {
        s.globalNames = std::move(names);
        s.functions = std::move(functions);
        throw;
    }
}

} // namespace basic
