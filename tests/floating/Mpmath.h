// mpmath (Debian's python3-mpmath, run by /usr/bin/python3) as an oracle for
// values MPFR has no function for. A missing interpreter or module fails the
// calling test: it never skips.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kvtest {

// Each expression (mpmath syntax, `mp` in scope) evaluated with `digits`
// significant digits, one text per expression; empty on failure.
inline std::vector<std::string> mpmathValues(const std::vector<std::string>& exprs, int digits) {
    std::string script = "from mpmath import mp\nmp.dps = " + std::to_string(digits + 20) + "\n";
    for (const std::string& e : exprs) script += "print(mp.nstr(" + e + ", " + std::to_string(digits) + ", min_fixed=1, max_fixed=0))\n";
    char path[] = "/tmp/kv_mpmath_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        ADD_FAILURE() << "cannot write the mpmath script";
        return {};
    }
    FILE* f = fdopen(fd, "w");
    std::fputs(script.c_str(), f);
    std::fclose(f);
    const std::string cmd = std::string("/usr/bin/python3 ") + path + " 2>&1";
    std::vector<std::string> out;
    std::string all;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (std::fgets(buf, sizeof buf, p)) {
            std::string line(buf);
            all += line;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            out.push_back(line);
        }
        const int status = pclose(p);
        std::remove(path);
        if (status != 0 || out.size() != exprs.size()) {
            ADD_FAILURE() << "/usr/bin/python3 with mpmath did not run: " << all;
            return {};
        }
        return out;
    }
    std::remove(path);
    ADD_FAILURE() << "cannot start /usr/bin/python3";
    return {};
}

} // namespace kvtest
