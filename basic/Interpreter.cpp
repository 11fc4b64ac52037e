/*
 * Runs whole files and the interactive prompt on one runtime, session and machine. Source is
 * parsed and compiled into a Block against the shared Session, and execute then runs it on the
 * Machine and turns the way it ended into an exit status. Compile errors are printed with the
 * offending line and a caret under the column. Uncaught exceptions and fatal errors are printed to
 * the error stream after output is flushed. The prompt collects lines until they parse, retries
 * text that is not a program as a bare expression to print, and keeps the session, so each input
 * adds to what earlier inputs declared.
 */
#include "basic/Interpreter.h"

#include <cctype>

#include "basic/Parser.h"
#include "basic/Reference.h"

namespace basic {

// rt_ is built in the initializer list first, and the session and machine are then built here
// holding references to it, so neither can exist without the runtime.
Interpreter::Interpreter(std::FILE* out, std::FILE* err)
    : out_(out), err_(err), rt_(std::make_unique<host::Runtime>()) {
    session_ = std::make_unique<Session>(*rt_);
    machine_ = std::make_unique<Machine>(*rt_, out_);
}

Interpreter::~Interpreter() {
    // Values go before the runtime that owns their classes.
    machine_.reset();
    // The session goes after the machine, so the array classes it owns outlive any array the
    // machine's ret or scratch still holds.
    session_.reset();
}

bool Interpreter::loadPlugin(const std::string& path, std::string& error) { return rt_->load(path, error); }

void Interpreter::reportCompileError(const CompileError& e, std::string_view source, const std::string& fileName) {
    std::fflush(out_);
    std::fprintf(err_, "%s:%d:%d: %s\n", fileName.c_str(), e.pos.line, e.pos.col, e.what());
    // The offending line, with a caret under the column.
    std::size_t start = 0;
    for (int l = 1; l < e.pos.line && start != std::string_view::npos; ++l) {
        start = source.find('\n', start);
        if (start != std::string_view::npos) ++start;
    }
    if (e.pos.line > 0 && start != std::string_view::npos && start <= source.size()) {
        std::size_t end = source.find('\n', start);
        std::string line(source.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        // A CRLF file would otherwise print a stray carriage return before the caret line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string caret;
        // The caret is indented col - 1 characters, and tabs are copied so it lines up under
        // tab-indented code: col 5 on a line that starts with a tab gives one tab and three
        // spaces. The padding stops at the line's end if the column lies past it.
        for (int i = 1; i < e.pos.col && i - 1 < static_cast<int>(line.size()); ++i)
            caret += line[i - 1] == '\t' ? '\t' : ' ';
        std::fprintf(err_, "%s\n%s^\n", line.c_str(), caret.c_str());
    }
    for (const auto& n : e.notes) std::fprintf(err_, "  %s\n", n.c_str());
}

// Each ending maps to a status: a normal end and StopProgram give kOk, QuitProgram gives its own
// status, and an uncaught Raised or FatalError gives kUncaught. m.err is set on every run, so
// Print to the error stream uses this interpreter's err_.
int Interpreter::execute(Block& main, const std::string& fileName) {
    Machine& m = *machine_;
    m.err = err_;
    int status = kOk;
    try {
        main.run(m);
    } catch (Raised& r) {
        std::fflush(out_);
        std::string msg(r.exc.message());
        std::fprintf(err_, "kvbasic: uncaught %s at %s:%d%s%s\n", r.exc.cls()->name.c_str(), fileName.c_str(), r.line,
                     msg.empty() ? "" : ": ", msg.c_str());
        status = kUncaught;
    } catch (StopProgram&) {
    } catch (QuitProgram& q) {
        status = q.status;
    } catch (FatalError& f) {
        std::fflush(out_);
        std::fprintf(err_, "kvbasic: %s at %s:%d\n", f.message.c_str(), fileName.c_str(), f.line);
        status = kUncaught;
    }
    // The frame pointers, depth and return value are cleared whatever way the run ended, so the
    // next input at the prompt starts in the main program with no stale frame or held value.
    m.slots = nullptr;
    m.refs = nullptr;
    m.depth = 0;
    m.ret = Value{};
    std::fflush(out_);
    return status;
}

int Interpreter::run(std::string_view source, const std::string& fileName) {
    if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);  // a UTF-8 byte-order mark
    std::unique_ptr<Block> main;
    try {
        // Every run compiles into the same session, so its functions and globals join those
        // already there.
        ast::Program prog = parseProgram(source);
        main = compileProgram(*session_, prog);
    } catch (const CompileError& e) {
        reportCompileError(e, source, fileName);
        return kCompileError;
    }
    return execute(*main, fileName);
}

// getline grows one buffer that is reused for every line and freed once the prompt ends. A
// negative count, at end of input or on error, ends the prompt. The line keeps its newline.
int Interpreter::prompt(std::FILE* in) {
    char* buf = nullptr;
    std::size_t cap = 0;
    int status = prompt([&](const char* p, std::string& line) {
        std::fputs(p, out_);
        std::fflush(out_);
        ssize_t n = getline(&buf, &cap, in);
        if (n < 0) return false;
        line.assign(buf, static_cast<std::size_t>(n));
        return true;
    });
    std::free(buf);
    return status;
}

namespace {

std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

} // namespace

// pending collects lines until they parse. Exit, Quit, help and ? are recognised in any case, but
// only as the first line of an input, never inside an unfinished block.
int Interpreter::prompt(const LineReader& read) {
    std::fprintf(out_, "%s with the kvmath plugin. Type help for help, help NAME for a function, Exit to leave.\n",
                 kVersion);
    std::string pending, line;
    for (;;) {
        if (!read(pending.empty() ? "> " : "... ", line)) break;
        if (pending.empty()) {
            std::string t = trimmed(line), lower = toLower(t);
            if (lower == "exit" || lower == "quit") return kOk;
            if (lower == "help" || lower.starts_with("help ") || lower == "?") {
                // t.substr(4) drops the word help and keeps the topic's own case, so "help Sqrt"
                // asks for "Sqrt" and a bare "help" asks for "".
                std::string topic = lower == "?" ? "" : trimmed(t.substr(4));
                std::fputs(helpText(*rt_, topic).c_str(), out_);
                continue;
            }
        }
        pending += line;
        // A reader that returns lines without their newline still gives the parser a line end
        // after each line.
        if (pending.empty() || pending.back() != '\n') pending += '\n';
        std::unique_ptr<Block> main;
        try {
            ast::Program prog;
            try {
                prog = parseProgram(pending);
            } catch (const CompileError& e) {
                // atEnd means the text stopped inside an unfinished construct. The line stays in
                // pending and the next one is read with the "... " prompt.
                if (e.atEnd) continue;  // an unfinished block: read on
                // A bare expression such as "1 + 2" prints its value.
                ast::ExprP x = parseExpressionOnly(pending);
                if (!x) throw;
                auto p = std::make_unique<ast::Stmt>(ast::StmtKind::Print, x->pos);
                p->items.push_back(std::move(x));
                p->seps.push_back(0);
                prog.main.push_back(std::move(p));
            }
            // The prompt option lets names be declared again in later inputs.
            main = compileProgram(*session_, prog, CompileOptions{true});
        } catch (const CompileError& e) {
            reportCompileError(e, pending, "<stdin>");
            // After a failed compile the whole pending text is dropped, so the next line starts a
            // fresh input.
            pending.clear();
            continue;
        }
        pending.clear();
        try {
            // The status is discarded, so neither an uncaught exception nor Quit ends the prompt.
            execute(*main, "<stdin>");
        } catch (QuitProgram&) {
        }
    }
    // Ends the prompt's line when input runs out without Exit.
    std::fputs("\n", out_);
    return kOk;
}

// A line shows when filter is empty or when its lower-case text contains the lower-cased filter.
// Only classes from plugins are listed, each followed by its methods prefixed with the class name,
// and then every global declaration.
void Interpreter::list(std::string_view filter) {
    std::string f = toLower(filter);
    auto show = [&](const std::string& text) {
        if (f.empty() || toLower(text).find(f) != std::string::npos) std::fprintf(out_, "%s\n", text.c_str());
    };
    for (const host::ClassInfo* c : rt_->classes()) {
        if (!c->fromPlugin) continue;
        show("Class " + c->name + (c->super ? " Inherits " + c->super->name : ""));
        for (const auto& m : c->methods) show(c->name + "." + m.declaration);
    }
    for (const host::MethodInfo* m : rt_->globals()) show(m->declaration);
    std::fflush(out_);
}

} // namespace basic
