// Runs tests/rational/matrix_oracle.py (Python's fractions module) and returns
// its cases as tab-separated fields. A missing interpreter fails the test.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kvtest {

inline std::vector<std::vector<std::string>> matrixOracle(const std::string& mode, int seed, int count) {
#ifdef KV_SANITIZE_BUILD
    // Sanitizer builds run a third of the cases plus one; for example, 30 becomes 11. The count
    // check below uses the reduced number.
    count = count / 3 + 1;
#endif
    // KV_TEST_DATA must be a string literal, since it is joined to the adjacent literals at
    // compile time.
    const std::string cmd = "/usr/bin/python3 " KV_TEST_DATA "/../rational/matrix_oracle.py " + mode + " " +
                            std::to_string(seed) + " " + std::to_string(count);
    std::vector<std::vector<std::string>> cases;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << cmd;
        return cases;
    }
    std::string out;
    char buf[4096];
    // The whole output is read before pclose, so the child never blocks on a full pipe.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    // A non-zero exit status fails the test, but whatever output was read is still parsed.
    EXPECT_EQ(pclose(p), 0) << cmd;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        // A trailing tab yields no empty last field, because getline stops at end of input.
        for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
        cases.push_back(fields);
    }
    EXPECT_EQ(static_cast<int>(cases.size()), count) << cmd;
    return cases;
}

} // namespace kvtest
