// Layouts the host shares with the plugin (see DEVELOPERS.md, "Plugin ABI").
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

struct ClassInfo;

// Live-object counts, outliving the runtime while its objects do.
struct Counters {
    std::size_t objects = 0;
    std::size_t strings = 0;
};

// Instance data starts at kDataOffset, aligned for any record.
struct ObjectHeader {
    std::size_t refs;
    const ClassInfo* cls;
    Counters* counters;
    char* message;  // an exception's text (malloc'd), or null
};
inline constexpr std::size_t kDataOffset = (sizeof(ObjectHeader) + 15) / 16 * 16;

// Word 0 is ours (the reference count); the plugin reads the byte pointer at
// offset 8 (bytes start one past it), the encoding tag at 16 and the 32-bit
// length at 24.
struct StringObject {
    std::uintptr_t refs;
    char* p;
    std::uintptr_t encoding;
    std::uint32_t length;
    std::uint32_t unused;
    Counters* counters;
};
static_assert(offsetof(StringObject, p) == 8);
static_assert(offsetof(StringObject, encoding) == 16);
static_assert(offsetof(StringObject, length) == 24);

inline constexpr std::uint32_t kUtf8 = 0x08000100;

// Class definition record words the host reads or writes.
enum RecordWord : int {
    kWordName = 1, kWordSuperName = 2, kWordDataSize = 3, kWordDataOffset = 4,
    kWordDestructor = 5, kWordMethods = 9, kWordMethodCount = 10, kWordFlags = 20,
};

} // namespace host
