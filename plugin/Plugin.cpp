// The plugin's one export and the start-up sequence.
#include <vector>

#include "floating/BigFloat.h"
#include "integer/Random.h"
#include "plugin/Binding.h"

namespace kv::plugin {
namespace {

// Hosts before 5.9 read class method records of three words.
void registerClass(ClassRecord& c, std::vector<MethodRecord>& methods) {
    c.flags |= 4;
    c.methods = methods.empty() ? nullptr : methods.data();
    c.methodCount = methods.size();
    if (!methods.empty() && REALGetRBVersion() < 5.9) {
        // Kept for the life of the process: the host holds on to it.
        auto* old = new OldMethodRecord[methods.size()];
        for (std::size_t i = 0; i < methods.size(); ++i)
            old[i] = {methods[i].implementation, methods[i].setter, methods[i].declaration};
        c.methods = old;
    }
    PluginRegisterClass(&c);
}

void RegisterPluginContents() {
    for (int i = 0; i < kClassCount; ++i) {
        Cls c = static_cast<Cls>(i);
        static std::vector<MethodRecord> none;
        registerClass(ClassRecordOf(c), i < kValueClassCount ? ClassTable(c) : none);
    }
    for (int t = 1; t <= kGlobalTableCount; ++t)
        for (MethodRecord& m : GlobalTable(static_cast<Table>(t))) PluginRegisterMethod(&m);
    ResetSeed(0);  // the generator starts from the clock
    FloatStartupDefaults();
}

} // namespace
} // namespace kv::plugin

extern "C" __attribute__((visibility("default"))) void REALPluginMain(void* (*resolver)(const char*)) {
    using namespace kv::plugin;
    SetResolver(resolver);
    RegisterPluginVersion(9);
    RegisterPluginContents();
}
