// What the key, key-set, handle and file parts of the key database share.
#pragma once

#include <cerrno>
#include <cstddef>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "kdb/kdb.h"

namespace ckdb {

struct _Key {
    std::string name;
    std::vector<char> value{'\0'};  // a string keeps its NUL
    bool binary = false;
    bool remove = false;
    std::size_t sets = 0;  // how many sets hold the key
};

struct _KeySet {
    std::vector<_Key*> keys;  // sorted by name, names unique
    std::size_t cursor = 0;   // 0 before the first key, i on keys[i - 1]
};

}  // namespace ckdb

namespace kdb {

struct StoredValue {
    bool binary = false;
    std::vector<char> bytes;  // a string's bytes without its NUL
};
using Image = std::map<std::string, StoredValue>;

// The canonical form of a key name, or nothing for a name that is not one.
std::optional<std::string> CanonicalName(const char* name);

// Frees a key that no set holds any more.
void ReleaseKey(ckdb::_Key* key);

std::vector<unsigned char> Encode(const Image& image);
// Nothing on success, else why the bytes are not a database.
std::optional<std::string> Decode(const std::vector<unsigned char>& bytes, Image& out);

// Reads the database at `path` into `out`: missing is empty; a damaged file is
// logged and kept aside. false (errno set) when the store cannot be used.
bool Load(const std::string& path, Image& out);
// Writes the image in place of the file at `path`, atomically. false (errno
// set, the old file untouched) on failure.
bool Save(const std::string& path, const Image& image);

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs `body`, turning an allocation failure into errno ENOMEM and `failed`:
// nothing may be thrown across the C interface.
template <typename T, typename F>
T Guarded(T failed, F body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return failed;
    }
}

}  // namespace kdb
