// The database handle: opening, reading keys below a parent, writing one key.
#include "kdb_internal.h"
#include "sys/sys.h"

namespace ckdb {

// The image is filled once by kdbOpen and replaced by kdbSetKey after a successful save. kdbGet
// reads only this copy and does not go back to the file.
struct _KDB {
    std::string path;  // on the host, below the platform's root
    kdb::Image image;  // what the file holds
};

namespace {

// The prefix ends in a slash and the search starts after it: below "user/a/", "user/a/b" is direct
// and "user/a/b/c" is not.
bool DirectlyBelow(const std::string& name, const std::string& prefix) {
    return name.find('/', prefix.size()) == std::string::npos;
}

// The added slash keeps "user/ab" from counting as below "user/a". Names sharing a prefix are
// adjacent in the map, so looking at the first one not less than it is enough.
bool HasKeysBelow(const kdb::Image& image, const std::string& name) {
    const std::string prefix = name + '/';
    auto below = image.lower_bound(prefix);
    return below != image.end() && below->first.compare(0, prefix.size(), prefix) == 0;
}

void Assign(_Key* key, const kdb::StoredValue& stored) {
    key->binary = stored.binary;
    key->value = stored.bytes;
    // The NUL left out of the file is put back, as keyString hands out these bytes as a C string.
    if (!stored.binary) key->value.push_back('\0');
    key->remove = false;
}

// First collects pointers into the image, the parent's own key included, then merges them into the
// set. The result is the size of the whole set, counting keys it held before the call.
ssize_t Get(_KDB* handle, _KeySet* returned, const _Key* parent, option_t options) {
    if (!handle || !returned || !parent) {
        errno = EINVAL;
        return -1;
    }
    const kdb::Image& image = handle->image;
    std::vector<std::pair<const std::string*, const kdb::StoredValue*>> found;
    if (auto self = image.find(parent->name); self != image.end())
        found.emplace_back(&self->first, &self->second);
    const std::string prefix = parent->name + '/';
    for (auto at = image.lower_bound(prefix); at != image.end(); ++at) {
        if (at->first.compare(0, prefix.size(), prefix) != 0) break;
        // Skips instead of stopping, because deeper names sort in between the direct ones.
        if ((options & KDB_O_NORECURSIVE) && !DirectlyBelow(at->first, prefix)) continue;
        found.emplace_back(&at->first, &at->second);
    }
    for (const auto& [name, stored] : found) {
        // This asks the whole image, not `found`, so a key is left out even when KDB_O_NORECURSIVE
        // has already dropped the keys below it.
        if ((options & KDB_O_NODIR) && HasKeysBelow(image, *name)) continue;
        // A key the set already has takes the stored value in place, so that
        // no pointer the caller holds (the parent's, say) goes stale.
        if (_Key* have = ksLookupByName(returned, name->c_str(), KDB_O_NONE)) {
            Assign(have, *stored);
            continue;
        }
        auto* key = new _Key;
        key->name = *name;
        Assign(key, *stored);
        if (ksAppendKey(returned, key) < 0) {
            // The set did not take the key, so it is freed here. Keys merged earlier stay in the
            // set.
            delete key;
            return -1;
        }
    }
    return ksGetSize(returned);
}

}  // namespace

_KDB* kdbOpen(void) {
    return kdb::Guarded<_KDB*>(nullptr, []() -> _KDB* {
        auto* handle = new _KDB;
        handle->path = SysMappedPath(KDB_DATABASE_PATH);
        if (!kdb::Load(handle->path, handle->image)) {
            const int error = errno;
            delete handle;
            errno = error;
            return nullptr;
        }
        return handle;
    });
}

int kdbClose(_KDB* handle) {
    if (!handle) {
        errno = EINVAL;
        return -1;
    }
    delete handle;
    return 0;
}

ssize_t kdbGet(_KDB* handle, _KeySet* returned, _Key* parentKey, option_t options) {
    const ssize_t result =
        kdb::Guarded<ssize_t>(-1, [&] { return Get(handle, returned, parentKey, options); });
    // The parent is released on failure too. keyDel frees it only if no set holds it, so a parent
    // that is also in `returned` survives.
    if ((options & KDB_O_DEL) && parentKey) {
        const int error = errno;
        keyDel(parentKey);
        errno = error;
    }
    return result;
}

int kdbSetKey(_KDB* handle, const _Key* key) {
    if (!handle || !key) {
        errno = EINVAL;
        return -1;
    }
    return kdb::Guarded(-1, [&] {
        // The change is made on a copy, so a failed save or allocation leaves the handle's image
        // matching the file.
        kdb::Image changed = handle->image;
        if (key->remove) {
            // Removing a name that is not stored succeeds without writing the file.
            if (changed.erase(key->name) == 0) return 0;
        } else {
            kdb::StoredValue& stored = changed[key->name];
            stored.binary = key->binary;
            stored.bytes = key->value;
            if (!key->binary && !stored.bytes.empty()) stored.bytes.pop_back();  // the NUL
        }
        if (!kdb::Save(handle->path, changed)) return -1;
        handle->image = std::move(changed);
        return 0;
    });
}

}  // namespace ckdb
