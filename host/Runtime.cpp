#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <unistd.h>
#include <utility>

#include "host/AsciiCase.h"
#include "host/RuntimeImpl.h"

namespace host {

Runtime::Impl* gCurrent = nullptr;

namespace {

const std::uintptr_t* words(const void* record) { return static_cast<const std::uintptr_t*>(record); }

// Blocks of freed objects kept for reuse, one list per 16-byte size step:
// an arithmetic loop makes and drops an object of the same size per call.
// A class finds its list through ClassInfo::spares, set at its first use.
// Sanitized builds allocate afresh every time so use after release is caught.
struct FreeBlock {
    FreeBlock* next;
};
struct FreeList {
    FreeBlock* head = nullptr;
    unsigned count = 0;
    unsigned zeroBytes = 0;  // of a reused block: all but the header
};
constexpr std::size_t kFreeListStep = 16, kFreeListSizes = 16, kFreeListDepth = 64;
#ifndef KV_SANITIZE_BUILD
FreeList gFreeLists[kFreeListSizes];
#endif
// Larger objects, and all of them in sanitized builds: never a block to reuse,
// always full.
FreeList gNoFreeList{nullptr, kFreeListDepth, 0};

std::size_t blockBytes(const ClassInfo* cls) {
    return (cls->dataOffset + cls->dataSize + kFreeListStep - 1) / kFreeListStep * kFreeListStep;
}

[[gnu::noinline]] FreeList* findFreeList(const ClassInfo* cls) {
    FreeList* f = &gNoFreeList;
#ifndef KV_SANITIZE_BUILD
    if (std::size_t i = blockBytes(cls) / kFreeListStep; i < kFreeListSizes) {
        f = &gFreeLists[i];
        f->zeroBytes = static_cast<unsigned>(i * kFreeListStep - kDataOffset);
    }
#endif
    cls->spares = f;
    return f;
}

inline FreeList* freeListOf(const ClassInfo* cls) {
    auto* f = static_cast<FreeList*>(cls->spares);
    return f ? f : findFreeList(cls);
}

// A new block, zeroed; out of the way of the reuse path, which stays free of
// calls and saved registers.
[[gnu::noinline]] void* allocateFresh(const ClassInfo* cls) {
    void* p = std::calloc(1, blockBytes(cls));
    if (!p) std::abort();
    return p;
}

// A block for an object of cls with zero instance data; the caller writes the
// whole header.
inline void* allocateObject(const ClassInfo* cls) {
    FreeList* f = freeListOf(cls);
    FreeBlock* b = f->head;
    if (!b) return allocateFresh(cls);
    f->head = b->next;
    --f->count;
    char* data = reinterpret_cast<char*>(b) + kDataOffset;
    if (f->zeroBytes == 16) std::memset(data, 0, 16);  // the usual record: two words
    else std::memset(data, 0, f->zeroBytes);
    return b;
}

// A new object of cls, one reference, not yet tracked as the plugin's.
inline ObjectHeader* makeObject(Runtime::Impl& rt, const ClassInfo* cls) {
    auto* o = static_cast<ObjectHeader*>(allocateObject(cls));
    o->refs = 1;
    o->cls = cls;
    o->counters = rt.counters;
    o->message = nullptr;
    ++rt.counters->objects;
    return o;
}

void releaseObject(ObjectHeader* o) {
    if (!o || --o->refs) return;
    const ClassInfo* cls = o->cls;
    if (cls->destructor) cls->destructor(reinterpret_cast<char*>(o) + cls->dataOffset);
    if (o->message) std::free(o->message);
    --o->counters->objects;
    FreeList* f = freeListOf(cls);
    if (f->count < kFreeListDepth) {
        auto* b = reinterpret_cast<FreeBlock*>(o);
        b->next = f->head;
        f->head = b;
        ++f->count;
        return;
    }
    std::free(o);
}

void releaseString(StringObject* s) {
    if (!s || --s->refs) return;
    --s->counters->strings;
    std::free(s->p);
    std::free(s);
}

template <class T>
bool takeFrom(MadeList<T>& list, T* p) {
    auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end()) return false;
    *it = nullptr;  // the slot stays: calls keep marks into these lists
    return true;
}

// ---- the entry points served to the plugin ----

void hostRegisterPluginVersion(int) {}

void hostRegisterClass(void* record) {
    Runtime::Impl& rt = *gCurrent;
    auto* w = static_cast<std::uintptr_t*>(record);
    const char* name = reinterpret_cast<const char*>(w[kWordName]);
    const char* superName = reinterpret_cast<const char*>(w[kWordSuperName]);
    const ClassInfo* super = superName ? rt.self->findClass(superName) : nullptr;
    ClassInfo* c = rt.addClass(name ? name : "", super);
    c->fromPlugin = true;
    c->dataSize = w[kWordDataSize];
    w[kWordDataOffset] = kDataOffset;
    c->destructor = reinterpret_cast<void (*)(void*)>(w[kWordDestructor]);
    c->record = record;
    rt.records.push_back(record);
    if (name) rt.registeredNames.push_back({name, c});
    // Hosts before 5.9 read three-word method records; so do we then.
    std::size_t stride = rt.version < 5.9 ? 3 : 4;
    auto* methods = reinterpret_cast<const std::uintptr_t*>(w[kWordMethods]);
    for (std::uintptr_t i = 0; methods && i < w[kWordMethodCount]; ++i) {
        const std::uintptr_t* m = methods + i * stride;
        if (!m[2]) continue;  // a record without a declaration binds nothing
        MethodInfo info;
        info.impl = reinterpret_cast<void*>(m[0]);
        info.declaration = reinterpret_cast<const char*>(m[2]);
        info.owner = c;
        c->methods.push_back(std::move(info));
    }
}

// Tables arrive one after the other, each a contiguous array: a record that
// does not follow its predecessor starts the next table.
void hostRegisterMethod(void* record) {
    Runtime::Impl& rt = *gCurrent;
    const std::uintptr_t* m = words(record);
    if (!rt.lastGlobalRecord || m != words(rt.lastGlobalRecord) + 4) ++rt.globalTable;
    rt.lastGlobalRecord = record;
    MethodInfo& info = rt.globalStore.emplace_back();
    info.impl = reinterpret_cast<void*>(m[0]);
    info.declaration = reinterpret_cast<const char*>(m[2]);
    info.table = rt.globalTable;
    rt.globals.push_back(&info);
}

double hostVersion() { return gCurrent->version; }

// Every result object comes through here: the reuse path is inline.
void* hostNewInstance(const char* className) {
    Runtime::Impl& rt = *gCurrent;
    const ClassInfo* c = className ? rt.classByName(className) : nullptr;
    if (!c) return nullptr;
    ObjectHeader* o = makeObject(rt, c);
    rt.created.push(o);
    return o;
}

void hostRaise(void* exception) {
    Runtime::Impl& rt = *gCurrent;
    auto* e = static_cast<ObjectHeader*>(exception);
    if (!e) return;
    if (!takeFrom(rt.created, e)) ++e->refs;  // not ours to take: keep our own reference
    releaseObject(rt.pending);
    rt.pending = e;
}

void* hostBuildString(const char* text, int length) {
    std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
    return gCurrent->newString(text, n);
}

void hostSetEncoding(void* string, std::uint32_t encoding) {
    if (string) static_cast<StringObject*>(string)->encoding = encoding;
}

void* resolve(const char* name) {
    struct Entry { const char* name; void* fn; };
    static const Entry entries[] = {
        {"RegisterPluginVersion", reinterpret_cast<void*>(hostRegisterPluginVersion)},
        {"PluginRegisterClass", reinterpret_cast<void*>(hostRegisterClass)},
        {"PluginRegisterMethod", reinterpret_cast<void*>(hostRegisterMethod)},
        {"REALGetRBVersion", reinterpret_cast<void*>(hostVersion)},
        {"PluginNewInstance", reinterpret_cast<void*>(hostNewInstance)},
        {"RuntimeRaiseException", reinterpret_cast<void*>(hostRaise)},
        {"REALBuildString", reinterpret_cast<void*>(hostBuildString)},
        {"REALSetStringEncoding", reinterpret_cast<void*>(hostSetEncoding)},
    };
    if (!name) return nullptr;
    // A host that cannot report its version offers no such entry point.
    if (!std::strcmp(name, "REALGetRBVersion") && gCurrent && gCurrent->version == 0) return nullptr;
    for (const Entry& e : entries)
        if (!std::strcmp(name, e.name)) return e.fn;
    return nullptr;
}

// A second runtime in the same process needs its own copy of the plugin's
// static state (records, tables, settings), so it loads a private copy.
void* openPlugin(const std::string& path, std::string& error) {
    static std::set<std::string> loaded;
    std::string canonical = std::filesystem::weakly_canonical(path).string();
    if (loaded.insert(canonical).second) {
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) error = dlerror();
        return h;
    }
    std::string copy = (std::filesystem::temp_directory_path() / "kvplugin-XXXXXX").string();
    int fd = mkstemp(copy.data());
    if (fd < 0) {
        error = "cannot create a copy of the plugin";
        return nullptr;
    }
    close(fd);
    std::error_code ec;
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, ec);
    void* h = ec ? nullptr : dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (ec) error = ec.message();
    else if (!h) error = dlerror();
    std::filesystem::remove(copy, ec);
    return h;
}

} // namespace

// ---- Impl ----

ClassInfo* Runtime::Impl::addClass(std::string name, const ClassInfo* super) {
    auto c = std::make_unique<ClassInfo>();
    c->name = std::move(name);
    c->super = super;
    c->dataOffset = kDataOffset;
    c->isException = super && super->isException;
    ClassInfo* raw = c.get();
    ownedClasses.push_back(std::move(c));
    classes.push_back(raw);
    return raw;
}

const ClassInfo* Runtime::Impl::classByNameSlow(const char* name, NameCacheEntry& e) {
    for (const NameCacheEntry& r : registeredNames)
        if (r.name == name) {
            e = r;
            return r.cls;
        }
    return self->findClass(name);
}

ObjectHeader* Runtime::Impl::newObject(const ClassInfo* cls) {
    ObjectHeader* o = makeObject(*this, cls);
    if (gCurrent == this) created.push(o);
    return o;
}


StringObject* Runtime::Impl::newString(const char* text, std::size_t n) {
    auto* s = static_cast<StringObject*>(std::calloc(1, sizeof(StringObject)));
    char* p = static_cast<char*>(std::calloc(n + 2, 1));
    if (!s || !p) std::abort();
    if (text && n) std::memcpy(p + 1, text, n);
    s->refs = 1;
    s->p = p;
    s->length = static_cast<std::uint32_t>(n);
    s->counters = counters;
    ++counters->strings;
    if (gCurrent == this) createdStrings.push(s);
    return s;
}

// ---- Runtime ----

Runtime::Runtime(double reportedVersion) : impl_(std::make_unique<Impl>()) {
    impl_->version = reportedVersion;
    impl_->self = this;
    ClassInfo* base = impl_->addClass("RuntimeException", nullptr);
    base->isException = true;
    for (const char* name :
         {"NilObjectException", "TypeMismatchException", "DivideByZeroException", "OutOfBoundsException"})
        impl_->addClass(name, base);
}

Runtime::~Runtime() {
    releaseObject(impl_->pending);
    // Objects still held elsewhere keep the counters alive. The plugin stays
    // loaded: their destructors live in it.
    if (impl_->counters->objects == 0 && impl_->counters->strings == 0) delete impl_->counters;
}

bool Runtime::load(const std::string& pluginPath, std::string& error) {
    if (impl_->handle) {
        error = "a plugin is already loaded";
        return false;
    }
    void* h = openPlugin(pluginPath, error);
    if (!h) return false;
    auto entry = reinterpret_cast<void (*)(void* (*)(const char*))>(dlsym(h, "REALPluginMain"));
    if (!entry) {
        error = "no REALPluginMain in " + pluginPath;
        return false;
    }
    impl_->handle = h;
    {
        CurrentGuard guard(impl_.get());
        entry(resolve);
    }
    for (ObjectHeader* o : impl_->created) releaseObject(o);
    impl_->created.truncate(0);
    for (StringObject* s : impl_->createdStrings) releaseString(s);
    impl_->createdStrings.truncate(0);
    releaseObject(std::exchange(impl_->pending, nullptr));
    // Class methods may name classes registered after their own, so the
    // declarations are read once everything is in.
    auto parse = [&](MethodInfo& m) {
        std::string why;
        if (parseDeclaration(m.declaration, *this, m.sig, why)) return true;
        error = "bad declaration \"" + m.declaration + "\": " + why;
        return false;
    };
    for (auto& c : impl_->ownedClasses)
        for (MethodInfo& m : c->methods)
            if (!parse(m)) return false;
    for (MethodInfo& m : impl_->globalStore)
        if (!parse(m)) return false;
    return true;
}

double Runtime::reportedVersion() const { return impl_->version; }
const std::vector<const ClassInfo*>& Runtime::classes() const { return impl_->classes; }
const std::vector<const MethodInfo*>& Runtime::globals() const { return impl_->globals; }
const std::vector<const void*>& Runtime::registeredClassRecords() const { return impl_->records; }

const ClassInfo* Runtime::findClass(std::string_view name) const {
    for (const ClassInfo* c : impl_->classes)
        if (equalNoCase(c->name, name)) return c;
    return nullptr;
}

ObjRef Runtime::newObject(const ClassInfo* cls) {
    if (!cls) return {};
    // Made outside a plugin call, so not tracked as the plugin's.
    CurrentGuard guard(nullptr);
    return ObjRef(impl_->newObject(cls));
}

StrRef Runtime::newString(std::string_view bytes) {
    CurrentGuard guard(nullptr);
    StringObject* s = impl_->newString(bytes.data(), bytes.size());
    s->encoding = kUtf8;
    return StrRef(s);
}

ObjRef Runtime::newException(std::string_view className) {
    const ClassInfo* c = findClass(className);
    return c && c->isException ? newObject(c) : ObjRef();
}

std::size_t Runtime::liveObjects() const { return impl_->counters->objects; }
std::size_t Runtime::liveStrings() const { return impl_->counters->strings; }

bool ClassInfo::isA(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->super)
        if (c == other) return true;
    return false;
}

// ---- handles and values ----

ObjRef ObjRef::retain(ObjectHeader* p) {
    if (p) ++p->refs;
    return ObjRef(p);
}
void ObjRef::addRef(ObjectHeader* p) { ++p->refs; }
void ObjRef::release(ObjectHeader* p) { releaseObject(p); }
const ClassInfo* ObjRef::cls() const { return p_ ? p_->cls : nullptr; }
std::string_view ObjRef::message() const { return p_ && p_->message ? std::string_view(p_->message) : std::string_view(); }
void ObjRef::setMessage(std::string_view text) const {
    if (!p_) return;
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) return;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    std::free(p_->message);
    p_->message = copy;
}
void* ObjRef::data() const { return p_ ? reinterpret_cast<char*>(p_) + p_->cls->dataOffset : nullptr; }

StrRef StrRef::retain(StringObject* p) {
    if (p) ++p->refs;
    return StrRef(p);
}
void StrRef::addRef(StringObject* p) { ++p->refs; }
void StrRef::release(StringObject* p) { releaseString(p); }
std::string_view StrRef::bytes() const { return p_ ? std::string_view(p_->p + 1, p_->length) : std::string_view(); }
std::uint32_t StrRef::encoding() const { return p_ ? static_cast<std::uint32_t>(p_->encoding) : 0; }

Value Value::integer(std::int64_t x, TypeKind k) {
    Value v;
    v.kind = k;
    v.i = x;
    return v;
}

Value Value::unsignedInt(std::uint64_t x, TypeKind k) {
    Value v;
    v.kind = k;
    v.u = x;
    return v;
}

} // namespace host
