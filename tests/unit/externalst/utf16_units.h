// UTF-16 code units as the bytes of a file in either byte order, without a
// byte-order mark: the one writer the module's tests build their UTF-16
// texts with.
#pragma once

#include <string>
#include <string_view>

namespace extst_units {

inline std::string Utf16Bytes(std::u16string_view units, bool bigEndian) {
    std::string out;
    out.reserve(units.size() * 2);
    for (char16_t u : units) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

}  // namespace extst_units
