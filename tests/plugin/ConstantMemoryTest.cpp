// Long programs must run in constant memory: objects that die release their
// records' storage.
#include <fstream>

#include "PluginTestUtil.h"

namespace {

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * 4096;
}

TEST(ConstantMemory, MillionAdditionsThroughTheHost) {
#ifdef KV_SANITIZE_BUILD
    const int n = 100000;
#else
    const int n = 1000000;
#endif
    host::Runtime& rt = kvtest::shared();
    const host::ClassInfo* bi = rt.findClass("BigInteger");
    const host::MethodInfo* add = kvtest::findMethod(rt, "BigInteger", "Operator_Add(x As BigInteger) As BigInteger");
    const host::MethodInfo* ctor = kvtest::findMethod(rt, "BigInteger", "Constructor(inputString As String)");
    ASSERT_TRUE(bi && add && ctor);
    // About 100 limbs, so a leaked result would show at once.
    host::ObjRef step = rt.newObject(bi);
    std::vector<host::Value> text{kvtest::str(rt, std::string(960, '7'))};
    rt.call(*ctor, step, text);
    host::ObjRef sum = rt.newObject(bi);
    const std::size_t objects = rt.liveObjects(), strings = rt.liveStrings();
    std::size_t warm = 0;
    for (int i = 0; i < n; ++i) {
        std::vector<host::Value> args{host::Value::object(step)};
        host::CallResult r = rt.call(*add, sum, args);
        ASSERT_TRUE(r.value.obj);
        sum = r.value.obj;
        if (i == n / 10) warm = residentBytes();
    }
    EXPECT_EQ(rt.liveObjects(), objects);
    EXPECT_EQ(rt.liveStrings(), strings);
#ifndef KV_SANITIZE_BUILD  // the sanitizer holds freed memory in quarantine
    EXPECT_LT(residentBytes(), warm + (8u << 20)) << "memory grew over the loop";
#else
    (void)warm;
#endif
}

} // namespace
