// Little byte writers for the extractors' tests: tags, TIFF blocks and ASF
// headers built field by field, so each case shows the bytes it is about.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

struct Bytes {
    std::vector<u8> b;
    bool big = false;  // byte order of u16/u32

    Bytes& u8s(std::initializer_list<int> v) {
        for (int x : v) b.push_back(static_cast<u8>(x));
        return *this;
    }
    Bytes& text(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& zeros(std::size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Bytes& put(u64 v, int n) {
        for (int i = 0; i < n; ++i) {
            const int shift = big ? 8 * (n - 1 - i) : 8 * i;
            b.push_back(static_cast<u8>(v >> shift));
        }
        return *this;
    }
    Bytes& u16v(u64 v) { return put(v, 2); }
    Bytes& u32v(u64 v) { return put(v, 4); }
    Bytes& u64v(u64 v) { return put(v, 8); }
    Bytes& raw(const std::vector<u8>& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    // Patches a field written earlier.
    void set(std::size_t at, u64 v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<u8>(v >> (big ? 8 * (n - 1 - i) : 8 * i));
    }
    std::size_t size() const { return b.size(); }
};

// UTF-16LE units of an ASCII text, with a terminating zero unit when asked.
inline std::vector<u8> Utf16(const std::string& s, bool zero = true) {
    std::vector<u8> out;
    for (char c : s) {
        out.push_back(static_cast<u8>(c));
        out.push_back(0);
    }
    if (zero) out.insert(out.end(), {0, 0});
    return out;
}

inline std::u16string U16(const std::string& s, bool zero = true) {
    std::u16string out(s.begin(), s.end());
    if (zero) out.push_back(0);
    return out;
}
