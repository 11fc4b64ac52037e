// The host services the plugin relies on, and the only place that knows how
// host objects and strings are laid out.
//
// Entry points are looked up by name through the resolver handed to
// REALPluginMain. A non-null address is cached; while the resolver answers
// null the call is skipped and yields 0 / null / 0.0, and the next call asks
// again (a host may come to offer a service later). RegisterPluginVersion is
// asked for once, at entry, and skipped when the host lacks it.
//
// Direct reads. Our build is 64-bit, so a host word is 8 bytes and the string
// object's fields sit at word boundaries:
//   byte  8: pointer p; the string's bytes start at p + 1
//   byte 16: encoding tag
//   byte 24: byte length, 32-bit
// Instance data of an object starts dataOffset bytes after its address, the
// offset the host stored in the class record when it registered the class.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::plugin {

using Resolver = void* (*)(const char* name);

inline constexpr std::uint32_t kUtf8Encoding = 0x08000100;
inline constexpr std::size_t kStringBytesOffset = 8;
inline constexpr std::size_t kStringEncodingOffset = 16;
inline constexpr std::size_t kStringLengthOffset = 24;

void SetResolver(Resolver r);

void RegisterPluginVersion(int version);
void PluginRegisterClass(void* classRecord);
void PluginRegisterMethod(void* methodRecord);
double REALGetRBVersion();
// Every result object is made through PluginNewInstance, so once the host
// has answered for it the address is called without a look-up.
void* PluginNewInstanceLookup(const char* className);
extern void* (*gNewInstance)(const char* className);
inline void* PluginNewInstance(const char* className) {
    if (void* (*f)(const char*) = gNewInstance) return f(className);
    return PluginNewInstanceLookup(className);
}
void RuntimeRaiseException(void* exception);
void* REALBuildString(const char* text, int length);
void REALSetStringEncoding(void* string, std::uint32_t encoding);

inline void* InstanceData(void* object, std::uintptr_t dataOffset) {
    return static_cast<char*>(object) + dataOffset;
}

// 0 for a null string.
inline std::uint32_t StringLength(const void* string) {
    if (!string) return 0;
    std::uint32_t n;
    __builtin_memcpy(&n, static_cast<const char*>(string) + kStringLengthOffset, sizeof n);
    return n;
}

// The byte area, writable for strings fresh from REALBuildString; "" for a
// null string.
inline char* StringBytes(const void* string) {
    static char empty[1] = {0};
    if (!string) return empty;
    char* p;
    __builtin_memcpy(&p, static_cast<const char*>(string) + kStringBytesOffset, sizeof p);
    return p + 1;
}

} // namespace kv::plugin
