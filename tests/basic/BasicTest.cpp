// The parser's shapes, the compile-time error reports, the prompt and the
// memory behaviour of kvbasic. Whole programs live in the golden folders.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <filesystem>
#include <fstream>

#include "basic/Interpreter.h"
#include "basic/Parser.h"
#include "basic/Reference.h"

namespace {

// Result of one run. status holds what run or prompt returned: the cases below expect 0 for
// success, 1 for an uncaught runtime exception or runaway recursion, and 2 for a compile error.
// out and err are the captured streams, and liveObjects is the runtime's object count just before
// the interpreter is destroyed.
struct Outcome {
    int status = -1;
    std::string out, err;
    std::size_t liveObjects = 0;
};

// Runs src (or, with prompt set, feeds it to the interactive prompt).
Outcome run(const std::string& src, bool prompt = false, const char* plugin = KV_FIXTURE_PATH) {
    char *ob = nullptr, *eb = nullptr;
    std::size_t on = 0, en = 0;
    // open_memstream is POSIX and grows a malloc'd buffer. ob and on are only final after fclose,
    // so r.out and r.err can be read only after the closes below.
    std::FILE* o = open_memstream(&ob, &on);
    std::FILE* e = open_memstream(&eb, &en);
    Outcome r;
    {
        // The interpreter lives in this inner block so it is destroyed before the streams are
        // closed, and anything it writes while tearing down still lands in open streams.
        basic::Interpreter in(o, e);
        std::string why;
        // A plugin that fails to load is recorded as a test failure, but the run still goes on, so
        // the later expectations report what happened.
        if (!in.loadPlugin(plugin, why)) ADD_FAILURE() << why;
        if (prompt) {
            // fmemopen needs a non-const buffer, but the mode is "r", so src is only read. The
            // prompt consumes it line by line as if typed.
            std::FILE* input = fmemopen(const_cast<char*>(src.data()), src.size(), "r");
            r.status = in.prompt(input);
            std::fclose(input);
        } else {
            // "t.bas" is the file name every report carries, so the expected texts below all start
            // "t.bas:LINE:COL".
            r.status = in.run(src, "t.bas");
        }
        // Read while the interpreter still exists, so the count shows what the finished program
        // still holds.
        r.liveObjects = in.runtime().liveObjects();
    }
    std::fclose(o);
    std::fclose(e);
    r.out = ob;
    r.err = eb;
    // Both buffers came from malloc inside open_memstream and are released with free once copied
    // into the strings.
    std::free(ob);
    std::free(eb);
    return r;
}

using basic::ast::ExprKind;
using basic::ast::Op;
using basic::ast::StmtKind;

TEST(BasicParser, PrecedenceFollowsTheDialect) {
    // -2 ^ 2 is -(2 ^ 2); Not binds looser than comparisons; \ looser than *.
    auto prog = basic::parseProgram("Print -2 ^ 2\nPrint Not a = b And c\nPrint a \\ b * c\nPrint a & b + c = d\n");
    ASSERT_EQ(prog.main.size(), 4u);
    // items[0] is the first expression of the Print. "-2 ^ 2" must come back as a Neg whose
    // operand is the Pow, so it prints -4 and not 4.
    const auto& neg = *prog.main[0]->items[0];
    EXPECT_EQ(neg.kind, ExprKind::Unary);
    EXPECT_EQ(neg.op, Op::Neg);
    EXPECT_EQ(neg.lhs->op, Op::Pow);
    // "Not a = b And c" is And(Not(Eq(a, b)), c): comparison binds tighter than Not, and Not binds
    // tighter than And.
    const auto& logic = *prog.main[1]->items[0];
    EXPECT_EQ(logic.op, Op::And);
    EXPECT_EQ(logic.lhs->op, Op::Not);
    EXPECT_EQ(logic.lhs->lhs->op, Op::Eq);
    const auto& div = *prog.main[2]->items[0];
    EXPECT_EQ(div.op, Op::IntDiv);
    EXPECT_EQ(div.rhs->op, Op::Mul);
    const auto& cat = *prog.main[3]->items[0];  // & between the comparisons and + -
    // The tree expected is Eq(Concat(a, Add(b, c)), d).
    EXPECT_EQ(cat.op, Op::Eq);
    EXPECT_EQ(cat.lhs->op, Op::Concat);
    EXPECT_EQ(cat.lhs->rhs->op, Op::Add);
}

TEST(BasicParser, StatementForms) {
    auto prog = basic::parseProgram(
        "If x Then y = 1 Else Foo 2, 3\n"
        "Dim a, b As Integer, c As New Num(1), d = 2\n"
        "x += 1 _\n  + 2 ' comment\n"
        "Sub S(ByRef p As Integer, q As String)\nEnd Sub\n");
    // Three statements, not four or five. The Sub goes to prog.functions, and the "_" continuation
    // joins "x += 1" with "+ 2" into one statement; the trailing ' comment is dropped.
    ASSERT_EQ(prog.main.size(), 3u);
    const auto& ifs = *prog.main[0];
    // A single-line If with Else yields two arms: the Then arm and the Else arm.
    ASSERT_EQ(ifs.arms.size(), 2u);
    EXPECT_EQ(ifs.arms[0].body[0]->kind, StmtKind::Assign);
    const auto& call = *ifs.arms[1].body[0];
    EXPECT_EQ(call.kind, StmtKind::Call);
    // "Foo 2, 3" is a call without parentheses whose two arguments are collected into value->args.
    EXPECT_EQ(call.value->args.size(), 2u);
    const auto& dim = *prog.main[1];
    ASSERT_EQ(dim.vars.size(), 4u);
    EXPECT_EQ(dim.vars[0].type.name, "Integer");  // "a, b As Integer" share the type
    EXPECT_TRUE(dim.vars[2].isNew);
    EXPECT_EQ(dim.vars[2].newArgs.size(), 1u);
    // "d = 2" has no As clause, so its type name stays empty and the type comes from the value.
    EXPECT_TRUE(dim.vars[3].type.name.empty());
    const auto& inc = *prog.main[2];
    EXPECT_EQ(inc.value->op, Op::Add);  // x = x + (1 + 2)
    ASSERT_EQ(prog.functions.size(), 1u);
    EXPECT_TRUE(prog.functions[0]->params[0].byRef);
    EXPECT_FALSE(prog.functions[0]->params[1].byRef);
}

TEST(BasicParser, UnfinishedBlocksAreMarkedForThePrompt) {
    // Each source ends inside an open block. atEnd tells the caller that the error is only that
    // more input is needed; the prompt test below shows such lines continued with "... ".
    for (const char* src : {"If x Then\n", "For i As Integer = 1 To 2\n", "Sub S()\n", "Try\nPrint 1\n"}) {
        try {
            basic::parseProgram(src);
            ADD_FAILURE() << src;
        } catch (const basic::CompileError& e) {
            EXPECT_TRUE(e.atEnd) << src;
        }
    }
    try {
        // An unclosed parenthesis on a line is an ordinary syntax error, not a request for more
        // lines.
        basic::parseProgram("Print (1\n");
        ADD_FAILURE();
    } catch (const basic::CompileError& e) {
        EXPECT_FALSE(e.atEnd);
    }
}

// Every report starts with FILE:LINE:COL and a message; the cases that need
// judgement in the resolver or the parser.
TEST(BasicErrors, ReportsPointAtTheFault) {
    struct Case {
        const char* src;
        const char* report;
    } cases[] = {
        {"Print x", "t.bas:1:7: unknown name 'x'"},
        {"Dim a As Integr", "t.bas:1:10: unknown type 'Integr'"},
        {"Dim a As Integer\nDim a As Double", "t.bas:2:5: 'a' is already declared in this scope"},
        {"Dim n As Num = MakeNum(1)\nPrint n.Nope()", "t.bas:2:9: class Num has no method 'Nope'"},
        {"Dim n As Num = MakeNum(1)\nPrint n.Pick(1)", "t.bas:2:9: ambiguous call: Num.Pick(Integer)"},
        {"Twice 5", "t.bas:1:1: no Twice takes (Integer) (a ByRef argument must be a variable"},
        {"Dim d As Double\nTwice d", "t.bas:2:1: no Twice takes (Double)"},
        {"Const k As Integer = 1\nTwice k", "t.bas:2:1: no Twice takes (Integer) (a ByRef"},
        {"Const k As Integer = 1\nk = 2", "t.bas:2:1: 'k' is a Const"},
        {"Print 1.5 + MakeNum(1)", "t.bas:1:11: no Operator_Add for Double + Num"},
        {"Print Not MakeNum(1)", "t.bas:1:7: class Num has no 'Not' operator"},
        {"Print MakeNum(1) \\ MakeNum(2)", "t.bas:1:18: '\\' is not defined on objects"},
        {"Print 1 Is 2", "t.bas:1:9: 'Is' compares objects"},
        {"Exit For", "t.bas:1:1: 'Exit For' outside a For loop"},
        {"Sub S()\nReturn 1\nEnd Sub", "t.bas:2:8: a Sub returns no value"},
        {"Function F() As Integer\nReturn\nEnd Function", "t.bas:2:1: Return in a Function needs a value"},
        {"Sub S(a As Integer)\nEnd Sub\nSub S(b As Integer)\nEnd Sub", "t.bas:3:5: 'S' with these parameter types is already defined at line 1"},
        {"Raise 5", "t.bas:1:7: Raise needs an exception object"},
        {"Try\nCatch e As Num\nEnd Try", "t.bas:2:12: 'Num' is not an exception class"},
        {"Print Num", "t.bas:1:7: 'Num' is a class: write 'New Num'"},
        {"Dim x = Nil", "t.bas:1:9: the type of 'x' cannot come from Nil"},
        {"x = 1", "t.bas:1:1: unknown variable 'x' (declare it with Dim)"},
        {"Dim y As Integer = Twice", "t.bas:1:20: no Twice takes ()"},
        {"Sub S()\nEnd Sub\nPrint S()", "t.bas:3:7: this call returns no value"},
        {"For i As Integer = 1 To 3\nNext j", "t.bas:2:6: 'Next j' does not match 'For i'"},
        {"If 1 Then\nPrint 1\nEnd Sub", "t.bas:3:1: 'End' without a matching opening statement"},
        {"Print \"abc", "t.bas:1:7: string not closed on its line"},
        {"Print 1 $ 2", "t.bas:1:9: unexpected character '$'"},
        {"5", "t.bas:1:1: this is a value, not a statement"},
        {"Dim s As String\nFor s = 1 To 2\nNext", "t.bas:2:5: a For variable must be a number, not String"},
        // blocks left open name the block and where it started
        {"Print 1\nIf 1 > 0 Then\nPrint 2\n", "t.bas:4:1: the If at line 2 is not closed: 'End If' is missing"},
        {"For i As Integer = 1 To 2\nWhile True\nWend\n", "t.bas:4:1: the For at line 1 is not closed: 'Next' is missing"},
        {"Function F() As Integer\nReturn 1\n", "t.bas:3:1: the Function at line 1 is not closed: 'End Function'"},
        {"Select Case 1\nCase 1\nPrint 1\n", "t.bas:4:1: the Select Case at line 1 is not closed: 'End Select'"},
        // unknown names suggest the nearest ones
        {"Print MakeNun(1)", "t.bas:1:7: unknown name 'MakeNun'; did you mean MakeNum?"},
        {"Dim total As Integer\ntotl = 1", "t.bas:2:1: unknown variable 'totl' (declare it with Dim); did you mean total?"},
        {"Dim n As Num = MakeNum(1)\nPrint n.Scal(2)", "t.bas:2:9: class Num has no method 'Scal'; did you mean Scale?"},
        {"Dim x As Nmu", "t.bas:1:10: unknown type 'Nmu'; did you mean Num?"},
        // numbers that would change on the way
        {"Print 99999999999999999999", "t.bas:1:7: the number 99999999999999999999 does not fit a 64-bit integer: write New BigInteger"},
        {"Dim n As Num = 9007199254740993", "t.bas:1:1: the number 9007199254740993 would not arrive whole as Double"},
        // arrays, Select and loops
        {"Dim a(3) As Integer\nPrint a(1, 2)", "t.bas:2:7: the array has 1 dimension(s): give 1 index(es)"},
        {"Dim a(3) As Integer\nPrint a(\"x\")", "t.bas:2:9: an index or a bound must be a number, not String"},
        {"Dim a(3)", "t.bas:1:5: 'a' needs a type ('As Type')"},
        {"Dim a(3) As Integer\nReDim a(1, 2)", "t.bas:2:9: 'a' has 1 dimension(s), not 2"},
        {"Dim x As Integer\nReDim x(2)", "t.bas:2:7: 'x' is not an array"},
        {"Dim a() As Integer = Array(1, \"x\")", "t.bas:1:31: Array elements of different types: Integer and String"},
        {"Dim a() As Integer\nDim b() As Double = a", "t.bas:2:1: a Integer() cannot be assigned to a Double()"},
        {"For Each x In 5\nNext", "t.bas:1:15: For Each needs an array, not Integer"},
        {"Continue For", "t.bas:1:1: 'Continue For' outside a For loop"},
        {"Exit Select", "t.bas:1:1: 'Exit Select' outside a Select Case"},
        {"Select Case 1\nCase Else\nCase 2\nEnd Select", "t.bas:3:1: 'Case' after 'Case Else'"},
        {"Select Case 1\nCase \"a\"\nEnd Select", "t.bas:2:6: this Case cannot be compared with the Select's value"},
        {"Print Format(1)", "t.bas:1:7: no Format takes (Integer)"},
    };
    // Every case must fail at compile time: status 2, nothing printed, and stderr starting with
    // the report. rfind(report, 0) == 0 is a starts-with check, so reports may run on. For
    // example, the ByRef case only fixes the text up to "(a ByRef argument must be a variable".
    for (const auto& c : cases) {
        Outcome r = run(c.src);
        EXPECT_EQ(r.status, 2) << c.src;
        EXPECT_EQ(r.err.rfind(c.report, 0), 0u) << c.src << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.src;
    }
}

TEST(BasicErrors, NoMatchListsEveryCandidate) {
    // Adding a String to a Num matches no overload. Every Operator_Add of Num must then be listed,
    // each on its own line indented by two spaces.
    Outcome r = run("Print MakeNum(1) + \"x\"");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("  candidate: Num.Operator_Add(x As Num) As Num\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  candidate: Num.Operator_Add(x As Double) As Num\n"), std::string::npos) << r.err;
}

TEST(BasicPrompt, BareExpressionsPrintAndBlocksSpanLines) {
    Outcome r = run(
        "Dim x As Integer = 4\n"
        "x * 2\n"
        "x - 1\n"  // an expression, not a call of x with the argument -1
        "x\n"
        "MakeNum(x)\n"
        "If x > 1 Then\n"
        "Print \"big\"\n"
        "End If\n"
        "Print nothing\n"       // an error, then the prompt goes on
        "Dim x As Double = 1.5\n"  // declaring again is allowed at the prompt
        "x\n"
        "Twice 3\n"
        "Boom()\n"              // an uncaught exception does not end the prompt
        "Function Sq(v As Integer) As Integer\n"
        "Return v * v\n"
        "End Function\n"
        "Sq(7)\n",
        true);
    // Status 0 even though one line had a compile error and one raised an uncaught exception: the
    // prompt reports both and goes on.
    EXPECT_EQ(r.status, 0);
    // "> " is printed per entry. "x - 1" gives 3, so it is a subtraction. MakeNum(4) echoes as
    // "n4". The two inner lines of the If get "... " continuation prompts before "big" is printed.
    EXPECT_NE(r.out.find("> 8\n> 3\n> 4\n> n4\n> ... ... big\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> 1.5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> 49\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("<stdin>:1:7: unknown name 'nothing'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no Twice takes (Integer)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kvbasic: uncaught NumException at <stdin>:1: raised by Boom() As Num"), std::string::npos) << r.err;
}

TEST(BasicRuntime, LoopsOfObjectsRunInConstantMemory) {
    // Each iteration drops the previous object; only the live variables remain.
    Outcome small = run("Dim s As Num = MakeNum(0)\nFor i As Integer = 1 To 10\ns = s + MakeNum(i)\nNext\nPrint s");
    // 10 and 20000 iterations: 1 + 2 + ... + 20000 = 20000 * 20001 / 2 = 200010000, printed with
    // Num's "n" prefix.
    Outcome large = run("Dim s As Num = MakeNum(0)\nFor i As Integer = 1 To 20000\ns = s + MakeNum(i)\nNext\nPrint s");
    EXPECT_EQ(small.out, "n55\n");
    EXPECT_EQ(large.out, "n200010000\n");
    // The same live count after 10 and after 20000 iterations means objects replaced in s are
    // released each time round. At most s and one more object remain.
    EXPECT_EQ(small.liveObjects, large.liveObjects);
    EXPECT_LE(large.liveObjects, 2u);
}

// The reported line is where the exception arose, also in conditions that
// are evaluated after the body has run and in callees.
TEST(BasicRuntime, UncaughtReportsTheRaisingLine) {
    struct Case {
        const char* src;
        int line;
    } cases[] = {
        {"Dim x As Integer = 1\nIf x = 2 Then\nPrint 1\nElseIf Boom() Is Nil Then\nEnd If", 4},
        {"Do\nPrint 1\nLoop Until Boom() Is Nil", 3},
        {"Dim k As Integer\nWhile k < 2\nk = k + 1\nWend\nWhile Boom() Is Nil\nWend", 5},
        {"Function F() As Integer\nDim n As Num = Boom()\nReturn 1\nEnd Function\nPrint 1 + _\n  F()", 2},
        {"Sub S()\nEnd Sub\nS\nDim n As Num = MakeNum(1)\nn = n Mod MakeNum(0)", 5},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.src);
        // Status 1 marks an uncaught runtime exception, as opposed to 2 for compile errors.
        EXPECT_EQ(r.status, 1) << c.src;
        EXPECT_EQ(r.err.rfind("kvbasic: uncaught NumException at t.bas:" + std::to_string(c.line) + ": raised by ", 0), 0u)
            << c.src << r.err;
    }
}

TEST(BasicRuntime, RunawayRecursionEndsTheProgram) {
    Outcome r = run("Function F(n As Integer) As Integer\nReturn F(n + 1)\nEnd Function\nPrint F(1)");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("kvbasic: too many nested calls", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("at t.bas:2"), std::string::npos) << r.err;
}

TEST(BasicRuntime, RealPluginArithmeticMatchesPythonIntegers) {
    // 2^200 by doubling, 30! by products with host integers; expectations from Python.
    Outcome r = run(
        "Dim p As BigInteger = 1\nFor i As Integer = 1 To 200\np = p + p\nNext\nPrint p\n"
        "Dim f As BigInteger = 1\nFor i As Integer = 2 To 30\nf = f * i\nNext\nPrint f\nPrint f - p > 0\n",
        false, KV_PLUGIN_PATH);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "1606938044258990275541962092341162602522202993782792835301376\n"
              "265252859812191058636308480000000\n"
              "False\n");
}

} // namespace

namespace {

// A literal of a host type, written so that its static type is exactly t.
std::string argumentValue(host::TypeRef t) {
    // Each literal has exactly the type t: "1.0" stays Double and "1" stays Integer. Objects come
    // from their no-argument New. Any kind not listed falls to "1".
    switch (t.kind) {
    case host::TypeKind::Boolean: return "False";
    case host::TypeKind::Double: return "1.0";
    case host::TypeKind::String: return "\"1\"";
    case host::TypeKind::Object: return "New " + t.cls->name;
    default: return "1";
    }
}

// Declares one variable per parameter (of the parameter's exact type, so
// ByRef parameters take them too) and returns the argument list.
std::string arguments(const host::MethodInfo& m, std::string& decls) {
    // The variables are named p0, p1, and so on. Each declaration is indented two spaces to sit
    // inside the Try block that add builds. For parameters (Integer, String) the declarations are
    // "Dim p0 As Integer = 1" and "Dim p1 As String = "1"", and the returned list is "p0, p1".
    std::string list;
    for (std::size_t i = 0; i < m.sig.params.size(); ++i) {
        host::TypeRef t = m.sig.params[i].type;
        std::string v = "p" + std::to_string(i);
        decls += "  Dim " + v + " As " + basic::typeName(t) + " = " + argumentValue(t) + "\n";
        list += (i ? ", " : "") + v;
    }
    return list;
}

const char* operatorSymbol(const std::string& name) {
    // Both Operator_X and Operator_XRight map to the same symbol. Compare is reached through "<".
    // Names not in the table, such as Operator_Negate, give nullptr.
    static const std::pair<const char*, const char*> ops[] = {
        {"Add", "+"}, {"Subtract", "-"}, {"Multiply", "*"}, {"Divide", "/"}, {"Modulo", "Mod"},
        {"Power", "^"}, {"Compare", "<"}, {"And", "And"}, {"Or", "Or"}, {"Xor", "Xor"}};
    for (auto& [n, s] : ops)
        if (name == "Operator_" + std::string(n) || name == "Operator_" + std::string(n) + "Right") return s;
    return nullptr;
}

} // namespace

// Every registered declaration of the real plugin can be reached from a
// program, by name and, for operators, by the operator itself: each call
// compiles (no ambiguity, no missing overload) and runs, raising at most a
// catchable exception on its zero-valued operands.
TEST(BasicRuntime, EveryRegisteredDeclarationIsCallable) {
    // The probe interpreter is only used to list what the plugin registers. Its output goes to
    // /dev/null, and the generated program runs in a separate interpreter through run.
    std::FILE* sink = std::fopen("/dev/null", "w");
    basic::Interpreter probe(sink, sink);
    std::string why;
    ASSERT_TRUE(probe.loadPlugin(KV_PLUGIN_PATH, why)) << why;
    host::Runtime& rt = probe.runtime();
    std::string prog = "Dim reached As Integer\n";
    int calls = 0;
    // Each call sits in Try ... Catch ... End Try, so a raised exception is swallowed. The
    // increment after End Try runs only if that block compiled and finished, so the final count
    // equals calls only when every call was reached.
    auto add = [&](const std::string& decls, const std::string& stmt) {
        prog += "Try\n" + decls + "  " + stmt + "\nCatch\nEnd Try\nreached = reached + 1\n";
        ++calls;
    };
    for (const host::ClassInfo* c : rt.classes()) {
        // Classes the runtime provides itself are skipped; only plugin classes are probed.
        if (!c->fromPlugin) continue;
        for (const auto& m : c->methods) {
            // A fresh default-constructed receiver for every method, so one call's changes cannot
            // affect the next.
            std::string decls = "  Dim self As " + c->name + " = New " + c->name + "\n";
            std::string args = arguments(m, decls);
            const std::string& name = m.sig.name;
            // Constructors are reached through New with the arguments, not as a method call on
            // self.
            if (name == "Constructor") {
                add(decls, "self = New " + c->name + "(" + args + ")");
                continue;
            }
            add(decls, "self." + name + "(" + args + ")");
            // A name ending in "Right" takes self as the right operand. For example,
            // Operator_SubtractRight becomes "p0 - self".
            bool right = name.size() > 5 && name.compare(name.size() - 5, 5, "Right") == 0;
            // Only one-parameter operator methods are also written with the operator symbol. The
            // method-call form above is added for all of them.
            if (const char* op = operatorSymbol(name); op && m.sig.params.size() == 1) {
                std::string expr = right ? "p0 " + std::string(op) + " self" : "self " + std::string(op) + " p0";
                add(decls, "Dim r = " + expr);
            } else if (name == "Operator_Negate") {
                add(decls, "Dim r = -self");
            }
        }
    }
    // Global functions have no receiver, so decls starts empty and only the argument variables are
    // declared.
    for (const host::MethodInfo* m : rt.globals()) {
        std::string decls;
        std::string args = arguments(*m, decls);
        add(decls, m->sig.name + "(" + args + ")");
    }
    prog += "Print reached\n";
    std::fclose(sink);
    Outcome r = run(prog, false, KV_PLUGIN_PATH);
    EXPECT_EQ(r.status, 0) << r.err;
    // reached must equal the number of generated blocks. A block that fails to compile would give
    // status 2 instead.
    EXPECT_EQ(r.out, std::to_string(calls) + "\n") << r.err;
}

std::string repeat(const std::string& s, int n) {
    // The result has n copies of s filled cyclically. For example, repeat("ab", 3) gives "ababab".
    std::string r(s.size() * static_cast<std::size_t>(n), ' ');
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = s[i % s.size()];
    return r;
}

// Hostile shapes: deep nesting is a syntax error, long flat runs of operators
// compile and run without recursing once per term (either would overflow the
// stack long before these sizes).
TEST(BasicLimits, DeepNestingIsASyntaxErrorAndLongChainsRun) {
    struct Deep {
        std::string src;
        const char* what;
    } deep[] = {
        {"Print " + repeat("(", 10000) + "1" + repeat(")", 10000), "expressions nested too deeply"},
        {"Print " + repeat("-", 100000) + "1", "expressions nested too deeply"},
        {"Print " + repeat("Not ", 100000) + "True", "expressions nested too deeply"},
        {"Print 2 ^ " + repeat("-", 100000) + "1", "expressions nested too deeply"},
        {repeat("If True Then\n", 20000) + repeat("End If\n", 20000), "nested too deeply"},
        {repeat("If True Then ", 20000) + "Print 1", "nested too deeply"},
        {"Print " + repeat("Twice(", 100000) + "1" + repeat(")", 100000), "expressions nested too deeply"},
    };
    for (const auto& d : deep) {
        Outcome r = run(d.src);
        EXPECT_EQ(r.status, 2) << d.src.substr(0, 40);
        EXPECT_NE(r.err.find(d.what), std::string::npos) << r.err.substr(0, 200);
    }
    // Nesting within the limit still works.
    EXPECT_EQ(run("Print " + repeat("(", 150) + "7" + repeat(")", 150)).out, "7\n");

    // One flat chain of 30000 terms, each + 1, prints 30000.
    std::string sum = "Print 1" + repeat(" + 1", 29999);
    EXPECT_EQ(run(sum).out, "30000\n");
    // Every kind of step in one long chain: integer, Double, string, object and comparison.
    EXPECT_EQ(run("Print 0" + repeat(" + 2 - 1", 5000) + " * 2.5").out, "4998.5\n");  // the last 1 * 2.5 binds tighter
    // 3000 concatenations of "ab" compared with a 6000-character literal.
    EXPECT_EQ(run("Print \"\"" + repeat(" + \"ab\"", 3000) + " = \"" + repeat("ab", 3000) + "\"").out, "True\n");
    // 4000 Num additions in one expression: the count MakeNum(0) plus 4000 MakeNum(1) prints
    // n4000.
    EXPECT_EQ(run("Print MakeNum(0)" + repeat(" + MakeNum(1)", 4000)).out, "n4000\n");
    EXPECT_EQ(run("Print True" + repeat(" And True", 4000) + " Or False").out, "True\n");
    // One Case with 30001 zeros before the 5 that matches.
    std::string cases = "Select Case 5\nCase 0" + repeat(", 0", 30000) + ", 5\nPrint \"found\"\nEnd Select";
    EXPECT_EQ(run(cases).out, "found\n");
    // A step that runs the same chain again (recursion inside a chain).
    std::string rec = "Function F(n As Integer) As Integer\nIf n = 0 Then Return 0\nReturn n" + repeat(" + 0", 100) +
                      " + F(n - 1)" + repeat(" + 0", 100) + "\nEnd Function\nPrint F(50)";
    EXPECT_EQ(run(rec).out, "1275\n");
}

// Every declaration of the plugin, registered yet or not (the lists are the
// complete catalogue), has a reference entry.
TEST(BasicReference, EveryDeclarationHasAnEntry) {
    std::vector<std::string> missing;
    std::size_t seen = 0;
    for (const auto& f : std::filesystem::directory_iterator(KV_DECLARATIONS_DIR)) {
        std::string file = f.path().filename().string();
        if (f.path().extension() != ".txt") continue;
        // class-BigInteger.txt: methods of BigInteger; global-N-X.txt: global functions
        std::string owner = file.starts_with("class-") ? file.substr(6, file.size() - 10) : "";
        std::ifstream in(f.path());
        for (std::string line; std::getline(in, line);) {
            if (line.empty()) continue;
            ++seen;
            if (!basic::referenceFor(owner, line)) missing.push_back((owner.empty() ? "" : owner + ".") + line);
        }
    }
    // More than 500 lines seen guards against an empty or wrong directory passing with nothing
    // missing.
    EXPECT_GT(seen, 500u);
    std::string list;
    for (auto& m : missing) list += "  " + m + "\n";
    EXPECT_TRUE(missing.empty()) << missing.size() << " declarations without an entry:\n" << list;
}

TEST(BasicReference, HelpShowsEntriesAndBuiltins) {
    basic::Interpreter in(stdout, stderr);
    std::string why;
    ASSERT_TRUE(in.loadPlugin(KV_PLUGIN_PATH, why)) << why;
    std::string h = basic::helpText(in.runtime(), "kvPowerMod");
    EXPECT_NE(h.find("kvPowerMod("), std::string::npos) << h;
    EXPECT_NE(h.find("2^k"), std::string::npos) << h;
    // "mid" finds the builtin Mid, so builtins are found whatever the letter case. An unknown name
    // gets a reply starting "no function or method named".
    EXPECT_NE(basic::helpText(in.runtime(), "mid").find("Mid(s, start, n)"), std::string::npos);
    EXPECT_EQ(basic::helpText(in.runtime(), "NoSuchThing").rfind("no function or method named", 0), 0u);
}

TEST(BasicPrompt, BannerHelpAndExit) {
    // Entries in order: help, help for one function, help for an unknown name, a Print, a syntax
    // error, exit, then a Print that must never run.
    Outcome r = run("help\nhelp kvGCD\nhelp Nope\nPrint 1\nPrint (\nexit\nPrint 2\n", true, KV_PLUGIN_PATH);
    EXPECT_EQ(r.status, 0);
    // The banner must be the first thing written, before any prompt.
    EXPECT_EQ(r.out.rfind("kvbasic 0.2 with the kvmath plugin. Type help for help", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("help NAME"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("kvGCD(x As BigInteger, y As BigInteger) As BigInteger\n    The greatest common divisor"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("no function or method named 'Nope'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("expected an expression"), std::string::npos) << r.err;  // the error did not end it
    // No "2\n" anywhere in the output shows that reading stopped at exit.
    EXPECT_EQ(r.out.find("2\n"), std::string::npos) << r.out;                    // Exit did
}
