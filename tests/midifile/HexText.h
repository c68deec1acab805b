#pragma once
// Bytes as upper-case hexadecimal pairs separated by blanks ("4D 54 72 6B"),
// so that byte-exact expectations read like a dump.
#include <cstdio>
#include <string>
#include <string_view>

namespace keyloom::test {

inline std::string Hex(std::string_view bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

}  // namespace keyloom::test
