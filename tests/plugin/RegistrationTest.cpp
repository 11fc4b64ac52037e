// What the plugin hands the host at load: classes, records, method tables.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "floating/BigFloat.h"
#include "integer/BigInteger.h"
#include "plugin/PluginTestUtil.h"

using namespace kvtest;

namespace {

// Registration order: the first seven are value classes and the last eight exception classes,
// which the record test tells apart by index 7.
const char* const kPluginClasses[] = {
    "BigInteger", "BigFloat", "BigComplex", "ComplexVector", "BigFraction", "BigPoly", "BigMatrix",
    "kvBadInputException", "kvDivideByZeroException", "kvNilObjectException", "kvNegativeNumberException",
    "kvNegativeOrZeroException", "kvBadEntryNumberException", "kvOverflowOrNegativeException",
    "kvPrecisionNotMetException",
};

// Views a class record as pointer-sized words, so fields are checked at raw positions rather than
// through the host's parsed ClassInfo.
const std::uintptr_t* words(const void* p) { return static_cast<const std::uintptr_t*>(p); }

// Blank lines are dropped, so a trailing newline in a list file adds no empty declaration.
std::vector<std::string> readLines(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The declaration lists: class name -> texts, and global text -> table.
struct DeclarationLists {
    std::map<std::string, std::set<std::string>> classes;
    std::map<std::string, int> globals;
    DeclarationLists() {
        // The file stem decides the kind. A stem starting with class- names a class and adds its
        // declarations. Any other stem is read as a global table number from position 7 to the
        // next hyphen, so a stem abcdefg12-x gives table 12.
        for (const auto& e : std::filesystem::directory_iterator(std::string(KV_TEST_DATA) + "/declarations")) {
            std::string f = e.path().stem().string();
            auto lines = readLines(e.path());
            if (f.rfind("class-", 0) == 0) {
                classes[f.substr(6)].insert(lines.begin(), lines.end());
            } else {
                int table = std::stoi(f.substr(7, f.find('-', 7) - 7));
                // A global declaration may belong to only one table across all files; a repeat
                // fails the test, and emplace keeps the first table.
                for (const auto& l : lines) EXPECT_TRUE(globals.emplace(l, table).second) << "listed twice: " << l;
            }
        }
    }
};

} // namespace

TEST(Registration, FifteenClassesInOrderWithTheirRecords) {
    host::Runtime& rt = shared();
    const auto& records = rt.registeredClassRecords();
    ASSERT_EQ(records.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(kPluginClasses[i]);
        // Word 1 holds the name. Word 2 holds RuntimeException for exception classes and 0
        // otherwise. Word 9 points to the class method table and word 10 gives its length. Word 5
        // must be set whenever word 10 is nonzero.
        const std::uintptr_t* w = words(records[i]);
        const host::ClassInfo* c = rt.findClass(kPluginClasses[i]);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->record, records[i]);
        EXPECT_EQ(w[0], 9u);
        EXPECT_STREQ(reinterpret_cast<const char*>(w[1]), kPluginClasses[i]);
        EXPECT_EQ(w[20], 4u) << "flags";
        EXPECT_EQ(w[4], c->dataOffset) << "dataOffset written by the host";
        for (int k : {6, 7, 8, 11, 12, 19, 21, 31}) EXPECT_EQ(w[k], 0u) << "word " << k;
        bool exception = i >= 7;
        EXPECT_EQ(c->isException, exception);
        if (exception) {
            EXPECT_STREQ(reinterpret_cast<const char*>(w[2]), "RuntimeException");
            EXPECT_EQ(w[3], 0u);
            EXPECT_EQ(w[9], 0u);
            EXPECT_EQ(w[10], 0u);
            EXPECT_EQ(w[5], 0u);
        } else {
            EXPECT_EQ(w[2], 0u);
            // The raw method count must equal the number of methods the host parsed from the
            // table.
            EXPECT_EQ(w[10], c->methods.size());
            // A class with bindings must say how its records die, or long
            // programs leak (RecordRelease in its binding file).
            if (w[10]) {
                EXPECT_NE(w[5], 0u) << "no destructor";
            }
        }
    }
    // The host's own five classes come first, the plugin's in registration order.
    const auto& all = rt.classes();
    // Five host classes plus fifteen from the plugin; RuntimeException, which exception records
    // name in word 2, is the host's first.
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all[0]->name, "RuntimeException");
    for (int i = 0; i < 15; ++i) EXPECT_EQ(all[5 + i]->name, kPluginClasses[i]);
    // The host allocates dataSize bytes per object, which must match the C++ layout the plugin's
    // code reads.
    EXPECT_EQ(rt.findClass("BigInteger")->dataSize, sizeof(kv::BigInteger));
    EXPECT_EQ(rt.findClass("BigFloat")->dataSize, sizeof(kv::BigFloat));
}

// Hosts below 5.9 (and those that report no version) get three-word class
// method records; 5.9 and later the four-word ones. Read the raw tables so the
// host's own reading is not what is checked.
TEST(Registration, ClassMethodRecordWidthFollowsHostVersion) {
    DeclarationLists lists;
    // 0.0 (no version reported) and 5.8 fall below 5.9 and get three-word records; 5.9 and 2026.0
    // get four-word records.
    for (double version : {0.0, 5.8, 5.9, 2026.0}) {
        SCOPED_TRACE(version);
        auto rt = loadPlugin(version);
        const bool fourWords = version >= 5.9;
        const std::uintptr_t* w = words(rt->registeredClassRecords()[0]);
        // The first record is BigInteger's. Reading it with the wrong stride would put r[2] on a
        // word that is not a declaration pointer, so the lookup below would fail.
        const auto* m = reinterpret_cast<const std::uintptr_t*>(w[9]);
        const std::size_t count = w[10];
        ASSERT_GT(count, 1u);
        const std::size_t stride = fourWords ? 4 : 3;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uintptr_t* r = m + i * stride;
            EXPECT_NE(r[0], 0u);
            EXPECT_EQ(r[1], 0u) << "setter";
            ASSERT_NE(r[2], 0u);
            // r[2] must point to a declaration listed for BigInteger; r[0] must be set and r[1]
            // must be zero.
            EXPECT_TRUE(lists.classes["BigInteger"].count(reinterpret_cast<const char*>(r[2])));
            if (fourWords) {
                EXPECT_EQ(r[3], 4u);
            }
        }
        // Global records stay four words: the host numbers tables by their
        // contiguity at that width, so every table still reads as one run.
        std::set<int> hostTables, listTables;
        // The host must number as many distinct tables as the lists hold, so no table is split or
        // merged at either record width.
        for (const host::MethodInfo* g : rt->globals()) {
            hostTables.insert(g->table);
            listTables.insert(lists.globals[g->declaration]);
        }
        EXPECT_EQ(hostTables.size(), listTables.size());
    }
}

// The registered declarations and the lists are the same sets, character for
// character, per class and per global table, and the tables arrive in order.
TEST(Registration, DeclarationsMatchTheListsAndTables) {
    DeclarationLists lists;
    host::Runtime& rt = shared();
    std::size_t registered = 0, listed = 0;
    // Each class's registered declarations and its listed set are compared both ways, and a
    // registered duplicate fails the test.
    for (const auto& [name, decls] : lists.classes) {
        const host::ClassInfo* c = rt.findClass(name);
        ASSERT_TRUE(c) << name;
        std::set<std::string> seen;
        for (const auto& m : c->methods) {
            EXPECT_TRUE(decls.count(m.declaration)) << name << ": not listed: " << m.declaration;
            EXPECT_TRUE(seen.insert(m.declaration).second) << name << ": registered twice: " << m.declaration;
        }
        for (const std::string& d : decls)
            EXPECT_TRUE(seen.count(d)) << name << ": listed but not registered: " << d;
        registered += seen.size();
        listed += decls.size();
    }
    int lastTable = 0, lastHostTable = 0;
    std::set<std::string> seen;
    for (const host::MethodInfo* g : rt.globals()) {
        auto it = lists.globals.find(g->declaration);
        ASSERT_NE(it, lists.globals.end()) << "global not listed: " << g->declaration;
        EXPECT_TRUE(seen.insert(g->declaration).second) << "registered twice: " << g->declaration;
        // List tables must not decrease, and the host's table number must change exactly when the
        // listed table changes. With list tables 1, 1, 2, the host number may change only at the
        // third global.
        EXPECT_GE(it->second, lastTable) << g->declaration << " registered out of table order";
        EXPECT_EQ(it->second != lastTable, g->table != lastHostTable) << g->declaration << " not in table " << it->second;
        lastTable = it->second;
        lastHostTable = g->table;
    }
    for (const auto& [decl, table] : lists.globals)
        EXPECT_TRUE(seen.count(decl)) << "table " << table << ": listed but not registered: " << decl;
    registered += seen.size();
    listed += lists.globals.size();
    // The totals show that every declaration in every list was registered exactly once.
    EXPECT_EQ(registered, listed);
}

TEST(Registration, PluginExportsOnlyItsEntryPoint) {
    // Only defined dynamic symbols are listed; types T, W and i are text, weak and
    // indirect-function symbols, so the plugin must export just one function.
    FILE* nm = popen(("nm -D --defined-only " + std::string(KV_PLUGIN_PATH) + " 2>/dev/null").c_str(), "r");
    if (!nm) GTEST_SKIP() << "nm not available";
    std::vector<std::string> functions;
    char line[512];
    while (std::fgets(line, sizeof line, nm)) {
        char addr[64], type[8], name[400];
        if (std::sscanf(line, "%63s %7s %399s", addr, type, name) == 3 && (type[0] == 'T' || type[0] == 'W' ||
                                                                            type[0] == 'i'))
            functions.push_back(name);
    }
    // The test is skipped only when nm fails and nothing was read; partial output is still
    // compared.
    if (pclose(nm) != 0 && functions.empty()) GTEST_SKIP() << "nm failed";
    EXPECT_EQ(functions, std::vector<std::string>{"REALPluginMain"});
}

TEST(Registration, StartupSettings) {
    auto rt = loadPlugin();  // a fresh copy: no other test has changed its settings
    for (const char* decl : {"kvGetPrecision() As Integer", "kvGetOutputPrecision() As Integer"}) {
        auto r = call(*rt, "", decl, {});
        // Both precision settings start at 16 when the plugin loads.
        EXPECT_EQ(r.value.i, 16) << decl;
    }
}
