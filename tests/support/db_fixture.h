// What the database tests share: a writer of big-endian bytes, and a
// platform root directory of their own in which files are laid out below
// "/mnt/cdrom".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "temp_root.h"
#include "util/types.h"

namespace dbfix {

using Bytes = std::vector<u8>;

inline void put8(Bytes& b, unsigned v) { b.push_back(static_cast<u8>(v)); }
inline void put16(Bytes& b, unsigned v) {
    put8(b, v >> 8);
    put8(b, v);
}
inline void put32(Bytes& b, u32 v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}
inline void put64(Bytes& b, u64 v) {
    put32(b, static_cast<u32>(v >> 32));
    put32(b, static_cast<u32>(v));
}
inline void putText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline void zeros(Bytes& b, std::size_t n) { b.insert(b.end(), n, 0); }
inline void setBe32(Bytes& b, std::size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (24 - 8 * i));
}
inline Bytes cut(Bytes b, std::size_t bytes) {
    b.resize(bytes);
    return b;
}

// A fresh platform root for one test, with the database files laid out in it.
class DiscRoot : public TempRoot {
public:
    DiscRoot() : TempRoot("bdrom") {}

    void write(const std::string& playerPath, const Bytes& bytes) const { Write(host(playerPath), bytes); }
    void write(const std::string& playerPath, const std::string& text) const {
        write(playerPath, Bytes(text.begin(), text.end()));
    }
    void makeDir(const std::string& playerPath) const { std::filesystem::create_directories(host(playerPath)); }
};

}  // namespace dbfix
