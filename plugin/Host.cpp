/*
 * Resolves host entry points by name through the resolver and forwards each call, yielding a null
 * or zero result when the host lacks the service. Resolved addresses are cached in a per-slot
 * table. SetResolver clears that cache and the direct PluginNewInstance pointer, so nothing
 * resolved through an earlier resolver survives; calls made before any resolver is set are
 * skipped.
 */
#include "plugin/Host.h"

namespace kv::plugin {
namespace {

Resolver gResolver = nullptr;

// One cache slot per entry point, reset when a new resolver arrives.
struct Entry {
    const char* name;
    void* address;
};
enum Slot { kRegisterClass, kRegisterMethod, kVersion, kNewInstance, kRaise, kBuildString, kSetEncoding, kSlots };
// Order must match Slot, because lookup indexes this array by slot value.
Entry gEntries[kSlots] = {
    {"PluginRegisterClass", nullptr},  {"PluginRegisterMethod", nullptr},
    {"REALGetRBVersion", nullptr},     {"PluginNewInstance", nullptr},
    {"RuntimeRaiseException", nullptr}, {"REALBuildString", nullptr},
    {"REALSetStringEncoding", nullptr},
};

template <class Fn>
Fn lookup(Slot s) {
    Entry& e = gEntries[s];
    // Only a non-null answer is stored, so a missing service is asked for again on the next call.
    if (!e.address && gResolver) e.address = gResolver(e.name);
    return reinterpret_cast<Fn>(e.address);
}

} // namespace

// Set by PluginNewInstanceLookup so that the inline PluginNewInstance can call the host directly
// afterwards.
void* (*gNewInstance)(const char*) = nullptr;

void SetResolver(Resolver r) {
    gResolver = r;
    for (Entry& e : gEntries) e.address = nullptr;
    gNewInstance = nullptr;
}

// Resolved once, uncached; a host without it simply is not told.
void RegisterPluginVersion(int version) {
    void* f = gResolver ? gResolver("RegisterPluginVersion") : nullptr;
    if (f) reinterpret_cast<void (*)(int)>(f)(version);
}

void PluginRegisterClass(void* classRecord) {
    if (auto f = lookup<void (*)(void*)>(kRegisterClass)) f(classRecord);
}

void PluginRegisterMethod(void* methodRecord) {
    if (auto f = lookup<void (*)(void*)>(kRegisterMethod)) f(methodRecord);
}

double REALGetRBVersion() {
    auto f = lookup<double (*)()>(kVersion);
    // A missing service gives 0.0, which registerClass treats as a host older than 5.9.
    return f ? f() : 0.0;
}

void* PluginNewInstanceLookup(const char* className) {
    auto f = lookup<void* (*)(const char*)>(kNewInstance);
    // The result is stored even when null, in which case the inline wrapper keeps taking this
    // lookup path.
    gNewInstance = f;
    return f ? f(className) : nullptr;
}

void RuntimeRaiseException(void* exception) {
    if (auto f = lookup<void (*)(void*)>(kRaise)) f(exception);
}

void* REALBuildString(const char* text, int length) {
    auto f = lookup<void* (*)(const char*, int)>(kBuildString);
    return f ? f(text, length) : nullptr;
}

void REALSetStringEncoding(void* string, std::uint32_t encoding) {
    if (auto f = lookup<void (*)(void*, std::uint32_t)>(kSetEncoding)) f(string, encoding);
}

} // namespace kv::plugin
