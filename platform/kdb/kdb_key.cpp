/*
 * Creates keys, reads and changes their values, and decides when they may be freed. Names are
 * brought to one canonical form before a key gets them, which lets the sets and the database
 * compare them byte by byte. A string value carries its NUL inside the vector, while a binary
 * value is stored as given and may be empty. The count of sets holding a key governs its lifetime:
 * keyDel and ReleaseKey both leave a key alone while that count is above zero.
 */
#include <cstdarg>
#include <cstring>

#include "kdb_internal.h"

namespace kdb {

// Drops leading, trailing and repeated slashes, so "/system//a/" becomes "system/a". An empty name
// fails the root check below.
std::optional<std::string> CanonicalName(const char* name) {
    if (!name) return std::nullopt;
    std::string out;
    for (const char* p = name; *p; ++p) {
        if (*p == '/' && (out.empty() || out.back() == '/')) continue;
        out += *p;
    }
    while (!out.empty() && out.back() == '/') out.pop_back();
    // Without a slash find gives npos and the whole name is the root, so plain "user" is valid.
    const std::string root = out.substr(0, out.find('/'));
    if (root != "system" && root != "user") return std::nullopt;
    return out;
}

void ReleaseKey(ckdb::_Key* key) {
    if (key && key->sets == 0) delete key;
}

}  // namespace kdb

namespace ckdb {

// After the name come options, each KEY_VALUE followed by a C string, and KEY_END must close the
// list. Any failure frees the half-built key, so the caller gets a complete key or null.
_Key* keyNew(const char* keyName, ...) {
    _Key* key = kdb::Guarded<_Key*>(nullptr, [&]() -> _Key* {
        std::optional<std::string> name = kdb::CanonicalName(keyName);
        if (!name) {
            errno = EINVAL;
            return nullptr;
        }
        auto* made = new _Key;
        made->name = std::move(*name);
        return made;
    });
    if (!key) return nullptr;
    va_list args;
    va_start(args, keyName);
    bool ok = true;
    for (int option = va_arg(args, int); ok && option != KEY_END; option = va_arg(args, int)) {
        if (option == KEY_VALUE) {
            ok = keySetString(key, va_arg(args, const char*)) >= 0;
        } else {
            errno = EINVAL;  // the arguments after an unknown option cannot be skipped
            ok = false;
        }
    }
    va_end(args);
    if (!ok) {
        delete key;
        return nullptr;
    }
    return key;
}

int keyDel(_Key* key) {
    if (!key) {
        errno = EINVAL;
        return -1;
    }
    // A positive result means that the key still exists; the sets holding it are responsible for
    // it.
    if (key->sets > 0) return static_cast<int>(key->sets);
    delete key;
    return 0;
}

// Only marks the key. The stored entry goes when the key is passed to kdbSetKey, and a later
// kdbGet that finds the name clears the mark.
int keyRemove(_Key* key) {
    if (!key) {
        errno = EINVAL;
        return -1;
    }
    key->remove = true;
    return 0;
}

const char* keyName(const _Key* key) { return key ? key->name.c_str() : ""; }

const char* keyBaseName(const _Key* key) {
    if (!key) return "";
    const std::size_t slash = key->name.rfind('/');
    // Points into the key's own name: "user/a/b" gives "b", and "user" gives all of it.
    return key->name.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

int keyIsBinary(const _Key* key) {
    if (!key) {
        errno = EINVAL;
        return -1;
    }
    return key->binary ? 1 : 0;
}

const void* keyValue(const _Key* key) {
    // data() of an empty vector need not be null, so an empty binary value is answered explicitly.
    if (!key || key->value.empty()) return nullptr;
    return key->value.data();
}

ssize_t keyGetValueSize(const _Key* key) {
    if (!key) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<ssize_t>(key->value.size());
}

const char* keyString(const _Key* key) {
    if (!key) return "";
    if (key->binary) return "(binary)";
    return key->value.data();
}

ssize_t keySetString(_Key* key, const char* newString) {
    if (!key) {
        errno = EINVAL;
        return -1;
    }
    const char* text = newString ? newString : "";
    return kdb::Guarded<ssize_t>(-1, [&] {
        // The + 1 copies the NUL, which is also counted in the result: "abc" returns 4, a null
        // string 1.
        key->value.assign(text, text + std::strlen(text) + 1);
        key->binary = false;
        return static_cast<ssize_t>(key->value.size());
    });
}

ssize_t keySetBinary(_Key* key, const void* newBinary, size_t dataSize) {
    if (!key) {
        errno = EINVAL;
        return -1;
    }
    return kdb::Guarded<ssize_t>(-1, [&] {
        const auto* bytes = static_cast<const char*>(newBinary);
        // Null data or size 0 stores an empty binary value and returns 0, which is not an error.
        if (bytes && dataSize > 0) {
            key->value.assign(bytes, bytes + dataSize);
        } else {
            key->value.clear();
        }
        key->binary = true;
        return static_cast<ssize_t>(key->value.size());
    });
}

}  // namespace ckdb
