// kvbasic: runs BASIC-dialect programs that compute with the kvmath plugin.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "basic/Interpreter.h"
#include "basic/Reference.h"

#ifdef KV_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

namespace {


void usage(std::FILE* f) {
    std::fputs(
        "usage: kvbasic [--plugin PATH] [FILE.bas [ARG...] | -e CODE ...]\n"
        "       kvbasic --list [TEXT]\n"
        "\n"
        "  FILE.bas ARG   run a program file; Args() gives it the ARGs\n"
        "  -e CODE        run CODE; several -e join as lines\n"
        "  (no argument)  read a program from standard input; a prompt when it is a terminal\n"
        "  --list [TEXT]  print the registered classes and declarations (those containing TEXT)\n"
        "  --help NAME    the reference entry of a function or method (kvSqrt, BigFloat.Str, Mid)\n"
        "  --reference    the whole reference as Markdown (docs/reference.md)\n"
        "  --plugin PATH  load the plugin from PATH instead of libkvmath.so beside kvbasic\n"
        "  --help         this text\n"
        "  --version      the version\n"
        "\n"
        "Exit status: 0 success, 1 uncaught exception, 2 syntax or name error.\n",
        f);
}

// Finds the plugin path beside the running executable through /proc/self/exe. readlink does not
// NUL-terminate, so the returned length bounds the string. When readlink fails, the bare library
// name is returned; a path without a slash gives "./libkvmath.so".
std::string defaultPlugin() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "libkvmath.so";
    std::string exe(buf, static_cast<std::size_t>(n));
    std::size_t slash = exe.rfind('/');
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/libkvmath.so";
}

// Reports on stderr and passes the status through, so callers can return it straight from main.
int fail(const std::string& msg, int status) {
    std::fprintf(stderr, "kvbasic: %s\n", msg.c_str());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    std::string plugin = defaultPlugin();
    std::string file;
    std::vector<std::string> code;
    std::vector<std::string> programArgs;
    bool list = false;
    bool reference = false;
    std::string helpTopic;
    std::string listFilter;
    // Options are read until the first word that is not one; that word is the program file.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            // A following word that does not start with '-' becomes the topic. Otherwise --help
            // prints usage and exits at once, whatever options came before it.
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                helpTopic = argv[++i];
                continue;
            }
            usage(stdout);
            return 0;
        }
        if (a == "--reference") {
            reference = true;
            continue;
        }
        if (a == "--version") {
            std::printf("%s\n", basic::kVersion);
            return 0;
        }
        if (a == "--plugin" || a == "-e") {
            if (i + 1 >= argc) return fail(a + " needs an argument (see --help)", 2);
            (a == "-e" ? code.emplace_back() : plugin) = argv[++i];
            continue;
        }
        if (a == "--list") {
            list = true;
            if (i + 1 < argc && argv[i + 1][0] != '-') listFilter = argv[++i];
            continue;
        }
        // A lone "-" is not an option here and is taken as the file name.
        if (a.size() > 1 && a[0] == '-') return fail("unknown option " + a + " (see --help)", 2);
        file = a;
        // What follows the program file is the program's own: Args().
        for (++i; i < argc; ++i) programArgs.push_back(argv[i]);
    }
    if (!file.empty() && !code.empty()) return fail("give a program file or -e, not both", 2);

    basic::Interpreter interp(stdout, stderr);
    std::string error;
    // The plugin is loaded before any mode runs, because help, --reference and --list all read the
    // classes and globals it registers.
    if (!interp.loadPlugin(plugin, error)) return fail("cannot load the plugin: " + error, 1);

    interp.setArgs(programArgs);
    // Modes are checked in a fixed order: help topic, reference, list, -e code, file, terminal
    // prompt, piped input; the first that applies runs.
    if (!helpTopic.empty()) {
        std::string text = basic::helpText(interp.runtime(), helpTopic);
        std::fputs(text.c_str(), stdout);
        return text.starts_with("no function") ? 1 : 0;
    }
    if (reference) {
        std::fputs(basic::referenceMarkdown(interp.runtime()).c_str(), stdout);
        return 0;
    }
    if (list) {
        interp.list(listFilter);
        return 0;
    }
    if (!code.empty()) {
        std::string src;
        // Each -e argument becomes one line of the program.
        for (auto& c : code) src += c + "\n";
        return interp.run(src, "-e");
    }
    if (!file.empty()) {
        // Binary mode reads the file's bytes without newline translation.
        std::ifstream in(file, std::ios::binary);
        if (!in) return fail("cannot read " + file, 1);
        std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return interp.run(src, file);
    }
    // A terminal on standard input gets the interactive prompt; piped or redirected input is read
    // whole and run as one program.
    if (isatty(0)) {
#ifdef KV_HAVE_LIBEDIT
        std::string history;
        // Without HOME there is no history file, so nothing is read or written.
        if (const char* home = std::getenv("HOME")) history = std::string(home) + "/.kvbasic_history";
        if (!history.empty()) read_history(history.c_str());
        int status = interp.prompt([](const char* p, std::string& line) {
            // readline returns null at end of input, which ends the prompt; the line it returns is
            // malloc'd, hence the free.
            char* s = readline(p);
            if (!s) return false;
            line = s;
            // Empty lines are not added to the history.
            if (*s) add_history(s);
            std::free(s);
            return true;
        });
        // The history is saved only after the prompt session returns.
        if (!history.empty()) write_history(history.c_str());
        return status;
#else
        return interp.prompt(stdin);
#endif
    }
    std::string src((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    return interp.run(src, "<stdin>");
}
