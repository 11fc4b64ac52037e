/*
 * Implements the registration tables and the shared helpers of the binding files. Each Bindings
 * constant appends its entries to a class table or a global table while static objects are
 * initialised, and REALPluginMain reads those tables afterwards. The remaining functions raise
 * host exceptions and convert between host strings and std::string.
 */
#include "plugin/Binding.h"

#include <cmath>
#include <cstring>

namespace kv::plugin {

// Function-local so that registrars in any translation unit may run first.
std::vector<MethodRecord>& ClassTable(Cls cls) {
    // Holds tables only for the seven value classes, the first entries of Cls.
    static std::vector<MethodRecord> tables[kValueClassCount];
    return tables[static_cast<int>(cls)];
}

std::vector<MethodRecord>& GlobalTable(Table table) {
    static std::vector<MethodRecord> tables[kGlobalTableCount];
    // Table numbers start at 1, so Table::BigInteger uses slot 0 and Table::BigMatrix slot 6.
    return tables[static_cast<int>(table) - 1];
}

namespace {
void append(std::vector<MethodRecord>& to, std::initializer_list<Binding> list) {
    // Each record gets no setter and flags 4, the value registerClass also sets on class records.
    for (const Binding& b : list) to.push_back({b.implementation, nullptr, b.declaration, 4});
}
} // namespace

Bindings::Bindings(Cls cls, std::initializer_list<Binding> list) { append(ClassTable(cls), list); }

Bindings::Bindings(Table table, std::initializer_list<Binding> list) {
    append(GlobalTable(table), list);
}

void releaseRecord(Cls c, void* object) {
    if (void (*release)(void*) = ClassRecordOf(c).destructor) release(RecordData(c, object));
}

void failedAtBoundary() { raise(Cls::OverflowOrNegative); }

void raise(Cls exception) {
    // If the host cannot create the exception object, nothing is raised, and the caller still
    // returns as usual.
    if (void* e = PluginNewInstance(ClassName(exception))) RuntimeRaiseException(e);
}

std::string text(void* hostString) {
    return std::string(StringBytes(hostString), StringLength(hostString));
}

bool numberText(void* hostString, std::string& out) {
    out = text(hostString);
    // An embedded NUL would end the text early for a C-string number reader, so such input is
    // refused.
    if (out.find('\0') == std::string::npos) return true;
    raise(Cls::BadInput);
    return false;
}

bool notFinite(double x) {
    if (std::isfinite(x)) return false;
    raise(Cls::BadInput);
    return true;
}

void* hostString(std::string_view text) {
    // Asks the host for a string of the needed length, then copies the bytes into its writable
    // area; a failed build returns null before any copy.
    void* s = REALBuildString(nullptr, static_cast<int>(text.size()));
    if (!s) return nullptr;
    if (!text.empty()) std::memcpy(StringBytes(s), text.data(), text.size());
    REALSetStringEncoding(s, kUtf8Encoding);
    return s;
}

void* hostString(char* buffer) {
    void* s = hostString(std::string_view(buffer));
    // The buffer is released with std::free, so it must come from a malloc-family allocation.
    std::free(buffer);
    return s;
}

// No encoding is set, unlike the builder above.
void* emptyString() { return REALBuildString(nullptr, 0); }

} // namespace kv::plugin
