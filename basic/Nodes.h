// The node kinds the compiler builds. Each does one thing; the compiler has
// already inserted every conversion, so operands arrive with the kinds the
// node expects.
#pragma once
#include "basic/Array.h"
#include "basic/Ast.h"
#include "basic/Exec.h"

namespace basic::node {

using ast::Op;

struct Const : Expr {
    Value v;
    explicit Const(Value x, TypeRef t) : v(std::move(x)) { type = t; }
    Value eval(Machine&) override { return v; }
    bool callsProgram() const override { return false; }
};

struct LocalVar : Expr {
    int slot;
    LocalVar(int s, TypeRef t) : slot(s) { type = t; }
    Value eval(Machine& m) override { return m.slots[slot]; }
    Value* ref(Machine& m) override { return &m.slots[slot]; }
    bool isVariable() const override { return true; }
    bool place(VarPlace& at) const override {
        at = {nullptr, slot};
        return true;
    }
    bool callsProgram() const override { return false; }
};

struct GlobalVar : Expr {
    Value* p;
    GlobalVar(Value* at, TypeRef t) : p(at) { type = t; }
    Value eval(Machine&) override { return *p; }
    Value* ref(Machine&) override { return p; }
    bool isVariable() const override { return true; }
    bool place(VarPlace& at) const override {
        at = {p, 0};
        return true;
    }
    bool callsProgram() const override { return false; }
};

struct RefVar : Expr {
    int index;
    RefVar(int i, TypeRef t) : index(i) { type = t; }
    Value eval(Machine& m) override { return *m.refs[index]; }
    Value* ref(Machine& m) override { return m.refs[index]; }
    bool isVariable() const override { return true; }
    bool callsProgram() const override { return false; }
};

// --- conversions
struct IntConvert : Expr {
    ExprP e;
    IntConvert(ExprP x, TypeKind to) : e(std::move(x)) { type = {to, nullptr}; }
    Value eval(Machine& m) override { return makeInteger(type.kind, integerBits(e->eval(m))); }
    bool callsProgram() const override { return e->callsProgram(); }
};

struct ToDouble : Expr {
    ExprP e;
    explicit ToDouble(ExprP x) : e(std::move(x)) { type = {TypeKind::Double, nullptr}; }
    Value eval(Machine& m) override { return Value::real(toDouble(e->eval(m))); }
    bool callsProgram() const override { return e->callsProgram(); }
};

// Double to an integer kind truncates toward zero; out of range raises TypeMismatchException.
struct DoubleToInt : Expr {
    ExprP e;
    DoubleToInt(ExprP x, TypeKind to) : e(std::move(x)) { type = {to, nullptr}; }
    Value eval(Machine& m) override;
    bool callsProgram() const override { return e->callsProgram(); }
};

struct DownCast : Expr {
    ExprP e;
    DownCast(ExprP x, TypeRef to) : e(std::move(x)) { type = to; }
    Value eval(Machine& m) override;
};

struct Mismatch : Expr {
    ExprP e;
    Mismatch(ExprP x, TypeRef to) : e(std::move(x)) { type = to; }
    Value eval(Machine& m) override;
};

// --- calls
struct ArgList {
    std::vector<ExprP> exprs;
    std::vector<char> byRef;
    std::vector<Value> buf;  // temporaries, reused between calls
    bool busy = false;
    // Variables are passed where they are when no argument runs program code
    // (nothing can then reassign them before the call): -1 until first asked.
    std::int8_t inPlace = -1;
    bool allInPlace() {
        if (inPlace < 0) decide();
        return inPlace == 2;
    }
    void decide();
    Value call(Machine& m, const host::MethodInfo& method, host::ObjectHeader* receiver);
};

struct MethodCall : Expr {
    const host::MethodInfo* method;
    ExprP receiver;  // null for a global method
    std::string nilNote;  // why the receiver may be Nil, for the exception's message
    bool receiverInPlace = false;  // a variable, and no argument runs program code
    ArgList args;
    explicit MethodCall(const host::MethodInfo* mi) : method(mi) { type = mi->sig.result; }
    Value eval(Machine& m) override;
    // Whether assignTo serves: an object result, receiver and arguments variables used in place.
    bool assignsInPlace();
    // `variable = this call`: the result goes straight into the variable's slot.
    void assignTo(Machine& m, Value& dest);
    bool callsProgram() const override {
        if (receiver && receiver->callsProgram()) return true;
        for (const auto& a : args.exprs)
            if (a->callsProgram()) return true;
        return false;
    }
};

struct NewObject : Expr {
    const host::ClassInfo* cls;
    const host::MethodInfo* ctor = nullptr;
    ArgList args;
    ExprP message;  // New SomeException("text")
    explicit NewObject(const host::ClassInfo* c) : cls(c) { type = {TypeKind::Object, c}; }
    Value eval(Machine& m) override;
};

// Assigning a host value to a variable of a class: a new object set through
// the class's Operator_Convert(x As T).
struct ConvertCall : Expr {
    const host::MethodInfo* method;
    ArgList args;
    ConvertCall(const host::MethodInfo* mi, TypeRef to) : method(mi) { type = to; }
    Value eval(Machine& m) override;
};

struct UserCall : Expr {
    Function* fn;
    std::vector<ExprP> args;
    explicit UserCall(Function* f) : fn(f) { type = f->result; }
    Value eval(Machine& m) override;
};

// --- operators on host values
struct IntBinary : Expr {
    Op op;
    ExprP l, r;
    IntBinary(Op o, TypeKind k, ExprP a, ExprP b) : op(o), l(std::move(a)), r(std::move(b)) { type = {k, nullptr}; }
    Value eval(Machine& m) override;
    bool callsProgram() const override { return l->callsProgram() || r->callsProgram(); }
};

struct DoubleBinary : Expr {
    Op op;
    ExprP l, r;
    bool zeroCheck;  // the divisor was a host integer
    DoubleBinary(Op o, ExprP a, ExprP b, bool check)
        : op(o), l(std::move(a)), r(std::move(b)), zeroCheck(check) { type = {TypeKind::Double, nullptr}; }
    Value eval(Machine& m) override;
    bool callsProgram() const override { return l->callsProgram() || r->callsProgram(); }
};

struct Unary : Expr {
    Op op;
    ExprP e;
    Unary(Op o, TypeRef t, ExprP x) : op(o), e(std::move(x)) { type = t; }
    Value eval(Machine& m) override;
    bool callsProgram() const override { return e->callsProgram(); }
};

struct Concat : Expr {
    ExprP l, r;
    Concat(ExprP a, ExprP b) : l(std::move(a)), r(std::move(b)) { type = {TypeKind::String, nullptr}; }
    Value eval(Machine& m) override;
    bool callsProgram() const override { return l->callsProgram() || r->callsProgram(); }
};

enum class CmpKind : std::uint8_t { Integer, Double, String, Boolean, Identity };

struct Compare : Expr {
    Op op;
    CmpKind kind;
    ExprP l, r;
    Compare(Op o, CmpKind k, ExprP a, ExprP b) : op(o), kind(k), l(std::move(a)), r(std::move(b)) {
        type = {TypeKind::Boolean, nullptr};
    }
    Value eval(Machine& m) override;
    bool callsProgram() const override { return l->callsProgram() || r->callsProgram(); }
};

// Relation from an Operator_Compare result; flipped when the object stood on the right.
struct ObjCompare : Expr {
    Op op;
    bool flipped;
    std::unique_ptr<MethodCall> call;
    ObjCompare(Op o, bool f, std::unique_ptr<MethodCall> c) : op(o), flipped(f), call(std::move(c)) {
        type = {TypeKind::Boolean, nullptr};
    }
    Value eval(Machine& m) override;
};

struct Logic : Expr {  // And / Or (short-circuit) and Xor on Booleans
    Op op;
    ExprP l, r;
    Logic(Op o, ExprP a, ExprP b) : op(o), l(std::move(a)), r(std::move(b)) { type = {TypeKind::Boolean, nullptr}; }
    Value eval(Machine& m) override;
    bool callsProgram() const override { return l->callsProgram() || r->callsProgram(); }
};

// A long left-associative run of operators, a op b op c ...: each step is an
// operator node whose left operand is a ChainValue reading the running value.
struct Chain : Expr {
    ExprP first;
    std::vector<ExprP> steps;
    Value* acc = nullptr;  // the running value of the innermost evaluation
    Value eval(Machine& m) override;
};

struct ChainValue : Expr {
    Chain* chain;
    ChainValue(Chain* c, TypeRef t) : chain(c) { type = t; }
    Value eval(Machine&) override { return std::move(*chain->acc); }
    bool callsProgram() const override { return false; }
};

// --- arrays
struct ArrayIndex : Expr {
    ExprP array;
    std::vector<ExprP> index;  // Int64 each
    explicit ArrayIndex(TypeRef elem) { type = elem; }
    Value eval(Machine& m) override { return *ref(m); }
    Value* ref(Machine& m) override;
    Value* locate(Machine& m, const std::int64_t* at);
    bool callsProgram() const override {
        if (array->callsProgram()) return true;
        for (auto& i : index)
            if (i->callsProgram()) return true;
        return false;
    }
};

struct NewArray : Expr {  // Dim a(n, m) and Dim a()
    std::vector<ExprP> bounds;  // Int64 each; empty: one empty dimension per rank
    explicit NewArray(const ArrayClass* c) { type = {TypeKind::Object, c}; }
    Value eval(Machine& m) override;
};

struct ArrayLiteral : Expr {  // Array(a, b, ...)
    std::vector<ExprP> items;
    explicit ArrayLiteral(const ArrayClass* c) { type = {TypeKind::Object, c}; }
    Value eval(Machine& m) override;
};

struct Bound : Expr {  // UBound(a [, dim]), LBound
    ExprP array, dim;
    bool upper = true;
    Bound() { type = {TypeKind::Integer, nullptr}; }
    Value eval(Machine& m) override;
};

struct ReDim : Stmt {
    ExprP var;
    const ArrayClass* cls = nullptr;
    std::vector<ExprP> bounds;
    bool preserve = false;
    Flow exec(Machine& m) override;
};

// --- built-in functions
// A host function of fixed arity: Mid, Sqrt, Format, ...
using BuiltinImpl = Value (*)(Machine& m, Value* args);
struct BuiltinCall : Expr {
    BuiltinImpl fn;
    std::vector<ExprP> args;
    BuiltinCall(BuiltinImpl f, TypeRef t) : fn(f) { type = t; }
    Value eval(Machine& m) override;
    bool callsProgram() const override {
        for (auto& a : args)
            if (a->callsProgram()) return true;
        return false;
    }
};

struct Split : Expr {
    ExprP text, sep;
    explicit Split(const ArrayClass* c) { type = {TypeKind::Object, c}; }
    Value eval(Machine& m) override;
};

struct Join : Expr {
    ExprP array, sep;
    const host::MethodInfo* str = nullptr;  // the elements' Str(), for objects
    Join() { type = {TypeKind::String, nullptr}; }
    Value eval(Machine& m) override;
};

struct Args : Expr {  // the program's command-line arguments
    explicit Args(const ArrayClass* c) { type = {TypeKind::Object, c}; }
    Value eval(Machine& m) override;
};

struct ExceptionMessage : Expr {
    ExprP e;
    explicit ExceptionMessage(ExprP x) : e(std::move(x)) { type = {TypeKind::String, nullptr}; }
    Value eval(Machine& m) override;
};

struct ToText : Expr {  // Str, CStr
    ExprP e;
    const host::MethodInfo* str;
    ToText(ExprP x, const host::MethodInfo* s) : e(std::move(x)), str(s) { type = {TypeKind::String, nullptr}; }
    Value eval(Machine& m) override;
};

struct Len : Expr {
    ExprP e;
    explicit Len(ExprP x) : e(std::move(x)) { type = {TypeKind::Integer, nullptr}; }
    Value eval(Machine& m) override;
};

struct Val : Expr {
    ExprP e;
    explicit Val(ExprP x) : e(std::move(x)) { type = {TypeKind::Double, nullptr}; }
    Value eval(Machine& m) override;
};

// Print's text of a value: objects through their class's Str().
std::string formatValue(Machine& m, const Value& v, const host::MethodInfo* str);

// --- statements
struct ExprStmt : Stmt {
    ExprP e;
    bool print = false;  // the prompt shows the value of a bare expression
    const host::MethodInfo* str = nullptr;
    Flow exec(Machine& m) override;
};

struct Assign : Stmt {
    ExprP target, value;
    // A variable set from a method call on variables (s = s + x): the call
    // writes its result into the variable. -1 until first run; 2 when the
    // variables are globals or locals, their places kept in `places`
    // (the target, the receiver, then the arguments).
    std::int8_t direct = -1;
    static constexpr std::size_t kMaxPlaces = 6;
    VarPlace places[kMaxPlaces];
    Flow exec(Machine& m) override;
};

struct Print : Stmt {
    struct Item {
        ExprP e;  // null: only a separator
        const host::MethodInfo* str = nullptr;
        char sep = 0;  // after the item: ',' a tab, ';' nothing, 0 the end of the line
    };
    std::vector<Item> items;
    bool newline = true;
    bool toError = false;
    Flow exec(Machine& m) override;
};

// Select Case: the subject is stored in a hidden variable the arms' tests read.
struct Select : Stmt {
    ExprP var, subject;
    struct Arm {
        std::vector<ExprP> tests;  // any one true; none for Case Else
        int line = 0;
        Block body;
    };
    std::vector<Arm> arms;
    Flow exec(Machine& m) override;
};

struct ForEach : Stmt {
    ExprP array;
    ExprP var;    // the loop variable
    ExprP item;   // the current element converted to the variable's type
    Value* current = nullptr;  // read by ForEachItem
    Block body;
    Flow exec(Machine& m) override;
};

struct ForEachItem : Expr {
    ForEach* loop;
    ForEachItem(ForEach* l, TypeRef t) : loop(l) { type = t; }
    Value eval(Machine&) override { return *loop->current; }
    bool callsProgram() const override { return false; }
};

struct If : Stmt {
    struct Arm {
        ExprP cond;  // null for Else
        int line = 0;
        Block body;
    };
    std::vector<Arm> arms;
    Flow exec(Machine& m) override;
};

struct For : Stmt {
    ExprP var, from, to, step;  // all of the variable's kind
    bool isDouble = false;
    Block body;
    Flow exec(Machine& m) override;
};

struct Loop : Stmt {  // While ... Wend and Do ... Loop
    ExprP pre, post;  // conditions, either may be null
    bool preUntil = false, postUntil = false;
    int postLine = 0;
    Flow exitFlow = Flow::ExitDo;
    Flow continueFlow = Flow::ContinueDo;
    Block body;
    Flow exec(Machine& m) override;
};

struct Exit : Stmt {
    Flow flow;
    explicit Exit(Flow f) : flow(f) {}
    Flow exec(Machine&) override { return flow; }
};

struct Return : Stmt {
    ExprP value;  // null in a Sub and in the main program
    Flow exec(Machine& m) override;
};

struct Try : Stmt {
    struct Arm {
        const host::ClassInfo* cls = nullptr;  // null catches everything
        ExprP var;                             // may be null
        Block body;
    };
    Block body;
    std::vector<Arm> arms;
    bool hasFinally = false;
    Block finally;
    Flow exec(Machine& m) override;
};

struct RaiseStmt : Stmt {
    ExprP e;
    Flow exec(Machine& m) override;
};

struct Stop : Stmt {
    Flow exec(Machine&) override { throw StopProgram{}; }
};

} // namespace basic::node
