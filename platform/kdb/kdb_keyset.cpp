/*
 * Keeps pointers to keys in a vector sorted by name, so lookups are binary searches and a name
 * occurs once. A key may be in several sets, and each set adds one to its count on entry and takes
 * one off on removal. Deleting a set or replacing a key frees those whose count falls to zero,
 * while popping hands the key to the caller unfreed. Adding and popping also move the cursor that
 * ksNext walks with.
 */
#include <algorithm>
#include <cstdarg>
#include <string_view>

#include "kdb_internal.h"

namespace ckdb {
namespace {

// Gives the first key whose name is not less than `name`: either the match or the place to insert
// it, so callers must compare the name.
std::vector<_Key*>::iterator Find(_KeySet* ks, std::string_view name) {
    return std::lower_bound(ks->keys.begin(), ks->keys.end(), name,
                            [](const _Key* k, std::string_view n) { return std::string_view(k->name) < n; });
}

_Key* Lookup(_KeySet* ks, std::string_view name, option_t options) {
    auto at = Find(ks, name);
    if (at == ks->keys.end() || (*at)->name != name) return nullptr;
    _Key* key = *at;
    if (options & KDB_O_POP) {
        ks->keys.erase(at);
        // Erasing shifts the later keys, so the walk starts over.
        ks->cursor = 0;
        --key->sets;
    }
    return key;
}

}  // namespace

_KeySet* ksNew(size_t alloc, ...) {
    _KeySet* ks = kdb::Guarded<_KeySet*>(nullptr, [&] {
        auto* made = new _KeySet;
        made->keys.reserve(alloc);
        return made;
    });
    // With alloc 0 the further arguments are not read, so such a call needs no terminating null.
    if (!ks || alloc == 0) return ks;
    va_list args;
    va_start(args, alloc);
    for (_Key* key = va_arg(args, _Key*); key; key = va_arg(args, _Key*)) {
        if (ksAppendKey(ks, key) < 0) {
            // Keys already added go with the set unless another set holds them. The key that
            // failed was never counted here and is not freed.
            ksDel(ks);
            ks = nullptr;
            break;
        }
    }
    va_end(args);
    return ks;
}

int ksDel(_KeySet* ks) {
    if (!ks) {
        errno = EINVAL;
        return -1;
    }
    for (_Key* key : ks->keys) {
        // The count must drop first, as ReleaseKey frees only at zero.
        --key->sets;
        kdb::ReleaseKey(key);
    }
    delete ks;
    return 0;
}

ssize_t ksAppendKey(_KeySet* ks, _Key* toAppend) {
    if (!ks || !toAppend) {
        errno = EINVAL;
        return -1;
    }
    return kdb::Guarded<ssize_t>(-1, [&] {
        auto at = Find(ks, toAppend->name);
        if (at != ks->keys.end() && (*at)->name == toAppend->name) {
            // Adding the same key again must not count it twice or release it; only the cursor
            // moves.
            if (*at != toAppend) {
                _Key* old = *at;
                *at = toAppend;
                ++toAppend->sets;
                --old->sets;
                kdb::ReleaseKey(old);
            }
        } else {
            // If insert runs out of memory it throws before the count changes, so the key still
            // belongs to the caller.
            at = ks->keys.insert(at, toAppend);
            ++toAppend->sets;
        }
        // Puts the cursor on the added key: at index 2 it becomes 3, and ksNext returns the key
        // after it.
        ks->cursor = static_cast<std::size_t>(at - ks->keys.begin()) + 1;
        return static_cast<ssize_t>(ks->keys.size());
    });
}

_Key* ksLookup(_KeySet* ks, _Key* key, option_t options) {
    if (!ks || !key) return nullptr;
    return Lookup(ks, key->name, options);
}

_Key* ksLookupByName(_KeySet* ks, const char* name, option_t options) {
    if (!ks || !name) return nullptr;
    // Names are canonical in a set, so "a//b/" finds "a/b".
    const std::optional<std::string> canonical =
        kdb::Guarded(std::optional<std::string>{}, [&] { return kdb::CanonicalName(name); });
    return canonical ? Lookup(ks, *canonical, options) : nullptr;
}

int ksRewind(_KeySet* ks) {
    if (!ks) {
        errno = EINVAL;
        return -1;
    }
    ks->cursor = 0;
    return 0;
}

_Key* ksNext(_KeySet* ks) {
    // At the end the cursor stays put, so further calls keep returning null until it is moved or
    // the set grows.
    if (!ks || ks->cursor >= ks->keys.size()) return nullptr;
    return ks->keys[ks->cursor++];
}

_Key* ksPop(_KeySet* ks) {
    if (!ks || ks->keys.empty()) return nullptr;
    _Key* key = ks->keys.back();
    ks->keys.pop_back();
    ks->cursor = 0;
    // Not released even at zero: the caller now has the key and frees it with keyDel.
    --key->sets;
    return key;
}

ssize_t ksGetSize(const _KeySet* ks) {
    if (!ks) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<ssize_t>(ks->keys.size());
}

}  // namespace ckdb
