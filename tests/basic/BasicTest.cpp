// The parser's shapes, the compile-time error reports, the prompt and the
// memory behaviour of kvbasic. Whole programs live in the golden folders.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "basic/Interpreter.h"
#include "basic/Parser.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
    std::size_t liveObjects = 0;
};

// Runs src (or, with prompt set, feeds it to the interactive prompt).
Outcome run(const std::string& src, bool prompt = false, const char* plugin = KV_FIXTURE_PATH) {
    char *ob = nullptr, *eb = nullptr;
    std::size_t on = 0, en = 0;
    std::FILE* o = open_memstream(&ob, &on);
    std::FILE* e = open_memstream(&eb, &en);
    Outcome r;
    {
        basic::Interpreter in(o, e);
        std::string why;
        if (!in.loadPlugin(plugin, why)) ADD_FAILURE() << why;
        if (prompt) {
            std::FILE* input = fmemopen(const_cast<char*>(src.data()), src.size(), "r");
            r.status = in.prompt(input);
            std::fclose(input);
        } else {
            r.status = in.run(src, "t.bas");
        }
        r.liveObjects = in.runtime().liveObjects();
    }
    std::fclose(o);
    std::fclose(e);
    r.out = ob;
    r.err = eb;
    std::free(ob);
    std::free(eb);
    return r;
}

using basic::ast::ExprKind;
using basic::ast::Op;
using basic::ast::StmtKind;

TEST(BasicParser, PrecedenceFollowsTheDialect) {
    // -2 ^ 2 is -(2 ^ 2); Not binds looser than comparisons; \ looser than *.
    auto prog = basic::parseProgram("Print -2 ^ 2\nPrint Not a = b And c\nPrint a \\ b * c\n");
    ASSERT_EQ(prog.main.size(), 3u);
    const auto& neg = *prog.main[0]->value;
    EXPECT_EQ(neg.kind, ExprKind::Unary);
    EXPECT_EQ(neg.op, Op::Neg);
    EXPECT_EQ(neg.lhs->op, Op::Pow);
    const auto& logic = *prog.main[1]->value;
    EXPECT_EQ(logic.op, Op::And);
    EXPECT_EQ(logic.lhs->op, Op::Not);
    EXPECT_EQ(logic.lhs->lhs->op, Op::Eq);
    const auto& div = *prog.main[2]->value;
    EXPECT_EQ(div.op, Op::IntDiv);
    EXPECT_EQ(div.rhs->op, Op::Mul);
}

TEST(BasicParser, StatementForms) {
    auto prog = basic::parseProgram(
        "If x Then y = 1 Else Foo 2, 3\n"
        "Dim a, b As Integer, c As New Num(1), d = 2\n"
        "x += 1 _\n  + 2 ' comment\n"
        "Sub S(ByRef p As Integer, q As String)\nEnd Sub\n");
    ASSERT_EQ(prog.main.size(), 3u);
    const auto& ifs = *prog.main[0];
    ASSERT_EQ(ifs.arms.size(), 2u);
    EXPECT_EQ(ifs.arms[0].body[0]->kind, StmtKind::Assign);
    const auto& call = *ifs.arms[1].body[0];
    EXPECT_EQ(call.kind, StmtKind::Call);
    EXPECT_EQ(call.value->args.size(), 2u);
    const auto& dim = *prog.main[1];
    ASSERT_EQ(dim.vars.size(), 4u);
    EXPECT_EQ(dim.vars[0].type.name, "Integer");  // "a, b As Integer" share the type
    EXPECT_TRUE(dim.vars[2].isNew);
    EXPECT_EQ(dim.vars[2].newArgs.size(), 1u);
    EXPECT_TRUE(dim.vars[3].type.name.empty());
    const auto& inc = *prog.main[2];
    EXPECT_EQ(inc.value->op, Op::Add);  // x = x + (1 + 2)
    ASSERT_EQ(prog.functions.size(), 1u);
    EXPECT_TRUE(prog.functions[0]->params[0].byRef);
    EXPECT_FALSE(prog.functions[0]->params[1].byRef);
}

TEST(BasicParser, UnfinishedBlocksAreMarkedForThePrompt) {
    for (const char* src : {"If x Then\n", "For i As Integer = 1 To 2\n", "Sub S()\n", "Try\nPrint 1\n"}) {
        try {
            basic::parseProgram(src);
            ADD_FAILURE() << src;
        } catch (const basic::CompileError& e) {
            EXPECT_TRUE(e.atEnd) << src;
        }
    }
    try {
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
    };
    for (const auto& c : cases) {
        Outcome r = run(c.src);
        EXPECT_EQ(r.status, 2) << c.src;
        EXPECT_EQ(r.err.rfind(c.report, 0), 0u) << c.src << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.src;
    }
}

TEST(BasicErrors, NoMatchListsEveryCandidate) {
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
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("> 8\n> 3\n> 4\n> n4\n> ... ... big\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> 1.5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> 49\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("<stdin>:1:7: unknown name 'nothing'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no Twice takes (Integer)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kvbasic: uncaught NumException at line 1"), std::string::npos) << r.err;
}

TEST(BasicRuntime, LoopsOfObjectsRunInConstantMemory) {
    // Each iteration drops the previous object; only the live variables remain.
    Outcome small = run("Dim s As Num = MakeNum(0)\nFor i As Integer = 1 To 10\ns = s + MakeNum(i)\nNext\nPrint s");
    Outcome large = run("Dim s As Num = MakeNum(0)\nFor i As Integer = 1 To 20000\ns = s + MakeNum(i)\nNext\nPrint s");
    EXPECT_EQ(small.out, "n55\n");
    EXPECT_EQ(large.out, "n200010000\n");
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
        EXPECT_EQ(r.status, 1) << c.src;
        EXPECT_EQ(r.err, "kvbasic: uncaught NumException at line " + std::to_string(c.line) + "\n") << c.src;
    }
}

TEST(BasicRuntime, RunawayRecursionEndsTheProgram) {
    Outcome r = run("Function F(n As Integer) As Integer\nReturn F(n + 1)\nEnd Function\nPrint F(1)");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("kvbasic: too many nested calls", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("at line 2"), std::string::npos) << r.err;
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
    std::FILE* sink = std::fopen("/dev/null", "w");
    basic::Interpreter probe(sink, sink);
    std::string why;
    ASSERT_TRUE(probe.loadPlugin(KV_PLUGIN_PATH, why)) << why;
    host::Runtime& rt = probe.runtime();
    std::string prog = "Dim reached As Integer\n";
    int calls = 0;
    auto add = [&](const std::string& decls, const std::string& stmt) {
        prog += "Try\n" + decls + "  " + stmt + "\nCatch\nEnd Try\nreached = reached + 1\n";
        ++calls;
    };
    for (const host::ClassInfo* c : rt.classes()) {
        if (!c->fromPlugin) continue;
        for (const auto& m : c->methods) {
            std::string decls = "  Dim self As " + c->name + " = New " + c->name + "\n";
            std::string args = arguments(m, decls);
            const std::string& name = m.sig.name;
            if (name == "Constructor") {
                add(decls, "self = New " + c->name + "(" + args + ")");
                continue;
            }
            add(decls, "self." + name + "(" + args + ")");
            bool right = name.size() > 5 && name.compare(name.size() - 5, 5, "Right") == 0;
            if (const char* op = operatorSymbol(name); op && m.sig.params.size() == 1) {
                std::string expr = right ? "p0 " + std::string(op) + " self" : "self " + std::string(op) + " p0";
                add(decls, "Dim r = " + expr);
            } else if (name == "Operator_Negate") {
                add(decls, "Dim r = -self");
            }
        }
    }
    for (const host::MethodInfo* m : rt.globals()) {
        std::string decls;
        std::string args = arguments(*m, decls);
        add(decls, m->sig.name + "(" + args + ")");
    }
    prog += "Print reached\n";
    std::fclose(sink);
    Outcome r = run(prog, false, KV_PLUGIN_PATH);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(calls) + "\n") << r.err;
}
