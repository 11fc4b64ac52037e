// The plugin unloaded and loaded again, and the process ending, while the
// large products' second thread is parked: that thread must be gone before
// its code is unmapped, and exit must not wait on it forever. A host of a
// few lines drives the plugin through dlopen and dlclose (the stand-in
// runtime never unloads), on a private copy of the library so that nothing
// else in this process keeps it mapped.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Class definition record words and the string object layout (see the plugin ABI).
enum : int { kName = 1, kDataSize = 3, kDataOffset = 4, kDestructor = 5, kMethods = 9, kMethodCount = 10 };
// Every object starts with a 32-byte header whose first word points at its class record, and its
// data starts right after. registerClass writes this offset into each record so the plugin finds
// the data there.
constexpr std::uintptr_t kOffset = 32;

struct Class {
    std::uintptr_t* record;
};
// Holds the records of the latest load only. They belong to a library that may be unloaded, so
// each load clears the list first.
std::vector<Class> gClasses;
// Counts the exceptions the plugin raised. It is never reset, so a raise in any round fails every
// later check.
int gRaised = 0;

const char* nameOf(const Class& c) { return reinterpret_cast<const char*>(c.record[kName]); }

void registerVersion(int) {}
void registerClass(void* record) {
    auto* w = static_cast<std::uintptr_t*>(record);
    w[kDataOffset] = kOffset;
    gClasses.push_back({w});
}
void registerMethod(void*) {}
double version() { return 2026.0; }
// Matches the name exactly, with case. The block is zeroed and sized to the header plus the
// class's data size. An unknown name gives null.
void* newInstance(const char* name) {
    for (const Class& c : gClasses)
        if (!std::strcmp(nameOf(c), name)) {
            auto* o = static_cast<std::uintptr_t*>(std::calloc(1, kOffset + c.record[kDataSize]));
            o[0] = reinterpret_cast<std::uintptr_t>(c.record);
            return o;
        }
    return nullptr;
}
void raise(void*) { ++gRaised; }
// The string layout the plugin reads. The text starts at p + 1, and buildString allocates n + 2
// bytes, so a zero byte follows the text. refs and encoding are left at zero.
struct String {
    std::uintptr_t refs;
    char* p;
    std::uintptr_t encoding;
    std::uint32_t length, unused;
};
void* buildString(const char* text, int n) {
    auto* s = static_cast<String*>(std::calloc(1, sizeof(String)));
    s->p = static_cast<char*>(std::calloc(n + 2, 1));
    if (text) std::memcpy(s->p + 1, text, n);
    s->length = static_cast<std::uint32_t>(n);
    return s;
}
void setEncoding(void*, std::uint32_t) {}
void freeString(void* p) {
    auto* s = static_cast<String*>(p);
    std::free(s->p);
    std::free(s);
}
// The destructor gets a pointer to the object's data, not to its header, and the whole block is
// freed after it.
void freeObject(void* p) {
    auto* o = static_cast<std::uintptr_t*>(p);
    auto destructor = reinterpret_cast<void (*)(void*)>(reinterpret_cast<std::uintptr_t*>(o[0])[kDestructor]);
    if (destructor) destructor(reinterpret_cast<char*>(o) + kOffset);
    std::free(o);
}

// The plugin's entry point calls this to resolve host functions by name. Any name not in the table
// gets null.
void* resolve(const char* name) {
    struct Entry {
        const char* name;
        void* fn;
    };
    static const Entry entries[] = {
        {"RegisterPluginVersion", reinterpret_cast<void*>(registerVersion)},
        {"PluginRegisterClass", reinterpret_cast<void*>(registerClass)},
        {"PluginRegisterMethod", reinterpret_cast<void*>(registerMethod)},
        {"REALGetRBVersion", reinterpret_cast<void*>(version)},
        {"PluginNewInstance", reinterpret_cast<void*>(newInstance)},
        {"RuntimeRaiseException", reinterpret_cast<void*>(raise)},
        {"REALBuildString", reinterpret_cast<void*>(buildString)},
        {"REALSetStringEncoding", reinterpret_cast<void*>(setEncoding)},
    };
    for (const Entry& e : entries)
        if (!std::strcmp(name, e.name)) return e.fn;
    return nullptr;
}

// A class's method table has four words per entry: word 0 is the function, and word 2 is the
// declaration text, which must match exactly.
void* method(const char* cls, const char* declaration) {
    for (const Class& c : gClasses) {
        if (std::strcmp(nameOf(c), cls)) continue;
        auto* m = reinterpret_cast<std::uintptr_t*>(c.record[kMethods]);
        for (std::uintptr_t i = 0; i < c.record[kMethodCount]; ++i)
            if (m[4 * i + 2] && !std::strcmp(reinterpret_cast<const char*>(m[4 * i + 2]), declaration))
                return reinterpret_cast<void*>(m[4 * i]);
    }
    return nullptr;
}

// Each entry of /proc/self/task that doesn't start with '.' is one thread of this process.
int threads() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// A private copy of the plugin, removed at scope end.
struct PluginCopy {
    std::string path;
    PluginCopy() {
        // The process id is in the file name, so test processes running side by side each get
        // their own copy.
        path = (std::filesystem::temp_directory_path() / ("kvunload-" + std::to_string(getpid()) + ".so")).string();
        std::filesystem::copy_file(KV_PLUGIN_PATH, path, std::filesystem::copy_options::overwrite_existing);
    }
    ~PluginCopy() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

// Loads the plugin and squares 10^n - 1 (n = 100000, a product on the
// transform with its second thread): (10^n - 1)^2 = 9..9 8 0..0 1.
void* loadAndSquare(const std::string& path) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        ADD_FAILURE() << dlerror();
        return nullptr;
    }
    // Cleared before the entry runs, so method() sees only the records this load registers.
    gClasses.clear();
    auto entry = reinterpret_cast<void (*)(void* (*)(const char*))>(dlsym(h, "REALPluginMain"));
    EXPECT_NE(entry, nullptr);
    if (!entry) return h;
    entry(resolve);
    auto construct = reinterpret_cast<void (*)(void*, void*)>(method("BigInteger", "Constructor(inputString As String)"));
    auto multiply =
        reinterpret_cast<void* (*)(void*, void*)>(method("BigInteger", "Operator_Multiply(x As BigInteger) As BigInteger"));
    auto str = reinterpret_cast<void* (*)(void*)>(method("BigInteger", "Str() As String"));
    EXPECT_TRUE(construct && multiply && str);
    if (!construct || !multiply || !str) return h;

    // For n = 2 the rule gives 99^2 = 9801, which is n - 1 nines, an 8, n - 1 zeros and a 1.
    const std::size_t n = 100000;
    const std::string nines(n, '9');
    void* text = buildString(nines.data(), static_cast<int>(n));
    void* a = newInstance("BigInteger");
    construct(a, text);
    void* b = newInstance("BigInteger");
    construct(b, text);
    void* product = multiply(a, b);
    void* out = product ? str(product) : nullptr;
    EXPECT_EQ(gRaised, 0);
    if (out) {
        const auto* s = static_cast<const String*>(out);
        const std::string want = std::string(n - 1, '9') + "8" + std::string(n - 1, '0') + "1";
        EXPECT_TRUE(std::string(s->p + 1, s->length) == want);
        freeString(out);
    }
    for (void* o : {a, b, product})
        if (o) freeObject(o);
    freeString(text);
    return h;
}

TEST(PluginUnload, SecondThreadEndsWithEachUnload) {
    PluginCopy copy;
    const int before = threads();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        void* h = loadAndSquare(copy.path);
        ASSERT_NE(h, nullptr);
        // After the square, the plugin's worker thread stays parked.
        EXPECT_EQ(threads(), before + 1);  // the worker, parked
        ASSERT_EQ(dlclose(h), 0);
        // With RTLD_NOLOAD, dlopen returns null when the library isn't mapped, so this checks that
        // dlclose really unmapped it.
        EXPECT_EQ(dlopen(copy.path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "still mapped";
        EXPECT_EQ(threads(), before);
    }
}

TEST(PluginUnload, ExitWithTheSecondThreadParked) {
    PluginCopy copy;
    // A child process runs the exit, so a hang or a crash there shows in its status rather than in
    // this process.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(60);  // a deadlock at exit ends in SIGALRM
        // _exit(3) reports a setup failure without running exit handlers. std::exit then runs them
        // while the worker is parked, and the parent expects a normal exit with status 0.
        if (!loadAndSquare(copy.path) || threads() < 2 || ::testing::Test::HasFailure()) _exit(3);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
