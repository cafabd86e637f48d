// The key service: one object per task, answering with the command-file key
// read from the key database each time, so that a key loaded or removed
// later is what the next retrieval sees and no copy outlives the call.
#include "sys/sys_keys.h"

#include <pthread.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kdb/kdb.h"
#include "sys/sys.h"
#include "sys/sys_keys_control.h"

struct SysKeyService {
    pthread_t owner;
};

namespace {

constexpr const char* kTag = "keys";
constexpr std::size_t kMaxKeyBytes = 64;

std::mutex& OwnersMutex() {
    static auto* m = new std::mutex;
    return *m;
}
// The tasks that hold an object.
std::vector<pthread_t>& Owners() {
    static auto* v = new std::vector<pthread_t>;
    return *v;
}

bool Owns(pthread_t task) {
    for (const pthread_t t : Owners())
        if (pthread_equal(t, task)) return true;
    return false;
}

using standin::keys::Wipe;

// The stored binary value of `name`: true with its bytes in out.
bool ReadKey(const char* name, std::vector<unsigned char>& out) {
    using namespace ckdb;
    KDB* db = kdbOpen();
    if (!db) return false;
    Key* parent = keyNew(name, KEY_END);
    KeySet* set = ksNew(0, KS_END);
    bool found = false;
    if (parent && set && kdbGet(db, set, parent, KDB_O_NONE) >= 0) {
        if (Key* key = ksLookupByName(set, name, KDB_O_NONE)) {
            const ssize_t size = keyGetValueSize(key);
            if (keyIsBinary(key) == 1 && size > 0) {
                const auto* value = static_cast<const unsigned char*>(keyValue(key));
                out.assign(value, value + size);
                found = true;
            }
        }
    }
    // The set's copies of the value go with it; wipe what we can reach.
    if (set) {
        ksRewind(set);
        while (Key* key = ksNext(set)) {
            if (keyIsBinary(key) == 1 && keyGetValueSize(key) > 0)
                Wipe(const_cast<void*>(keyValue(key)), static_cast<std::size_t>(keyGetValueSize(key)));
        }
        ksDel(set);
    }
    if (parent) keyDel(parent);
    kdbClose(db);
    return found;
}

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

extern "C" SysKeyService* SysKeyServiceCreate(void) {
    std::lock_guard lock(OwnersMutex());
    const pthread_t self = pthread_self();
    if (Owns(self)) {
        SysLogf(kTag, "SysKeyServiceCreate: this task holds a key service already");
        return nullptr;
    }
    auto* service = new (std::nothrow) SysKeyService{self};
    if (service) Owners().push_back(self);
    return service;
}

extern "C" int SysKeyServiceGetUpdateKey(SysKeyService* service, unsigned char key[16]) {
    if (!key) return SYS_KEYS_NONE;
    std::memset(key, 0, 16);
    if (!service) return SYS_KEYS_NONE;
    if (!pthread_equal(service->owner, pthread_self())) {
        SysLogf(kTag, "SysKeyServiceGetUpdateKey: called from a task that does not own the service");
        return SYS_KEYS_NONE;
    }
    std::vector<unsigned char> value;
    if (!ReadKey(SYS_KEY_UPDATE_COMMAND, value)) {
        SysLogf(kTag, "SysKeyServiceGetUpdateKey: no command-file key stored");
        return SYS_KEYS_NONE;
    }
    const bool ok = value.size() == 16;
    if (ok) std::memcpy(key, value.data(), 16);
    else SysLogf(kTag, "SysKeyServiceGetUpdateKey: the stored key is %zu bytes, not 16", value.size());
    Wipe(value.data(), value.size());
    return ok ? SYS_KEYS_OK : SYS_KEYS_NONE;
}

extern "C" void SysKeyServiceDestroy(SysKeyService* service) {
    if (!service) return;
    std::lock_guard lock(OwnersMutex());
    if (!pthread_equal(service->owner, pthread_self())) {
        SysLogf(kTag, "SysKeyServiceDestroy: called from a task that does not own the service");
        return;
    }
    auto& owners = Owners();
    for (auto it = owners.begin(); it != owners.end(); ++it) {
        if (pthread_equal(*it, service->owner)) {
            owners.erase(it);
            break;
        }
    }
    delete service;
}

namespace standin::keys {

// Through a volatile pointer, so that the compiler keeps the stores.
void Wipe(void* p, std::size_t n) {
    auto* v = static_cast<volatile unsigned char*>(p);
    while (n--) *v++ = 0;
}

bool ReadBinaryKey(const std::string& name, std::vector<unsigned char>& value) {
    return ReadKey(name.c_str(), value);
}

bool StoreKey(const std::string& name, const unsigned char* value, std::size_t size) {
    using namespace ckdb;
    KDB* db = kdbOpen();
    if (!db) return false;
    Key* key = keyNew(name.c_str(), KEY_END);
    bool ok = key && keySetBinary(key, value, size) >= 0 && kdbSetKey(db, key) == 0;
    if (key) keyDel(key);
    kdbClose(db);
    return ok;
}

bool RemoveKey(const std::string& name) {
    using namespace ckdb;
    KDB* db = kdbOpen();
    if (!db) return false;
    Key* key = keyNew(name.c_str(), KEY_END);
    bool ok = key && keyRemove(key) == 0 && kdbSetKey(db, key) == 0;
    if (key) keyDel(key);
    kdbClose(db);
    return ok;
}

bool LoadKeysFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    unsigned number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        if (line.empty() || line[0] == '#') continue;
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos || blank == 0) {
            error = where + ": expected NAME HEX";
            return false;
        }
        const std::string name = line.substr(0, blank);
        const std::string_view hex(line.data() + blank + 1, line.size() - blank - 1);
        if (hex.empty() || hex.size() % 2 != 0 || hex.size() / 2 > kMaxKeyBytes) {
            error = where + ": the value is not an even number of hex digits (at most 128)";
            return false;
        }
        std::vector<unsigned char> value(hex.size() / 2);
        for (std::size_t i = 0; i < value.size(); ++i) {
            const int hi = Nibble(hex[2 * i]), lo = Nibble(hex[2 * i + 1]);
            if (hi < 0 || lo < 0) {
                Wipe(value.data(), value.size());
                error = where + ": the value is not hex digits";
                return false;
            }
            value[i] = static_cast<unsigned char>(hi * 16 + lo);
        }
        const bool stored = StoreKey(name, value.data(), value.size());
        Wipe(value.data(), value.size());
        Wipe(line.data(), line.size());
        if (!stored) {
            error = where + ": the key database refused " + name;
            return false;
        }
    }
    Wipe(line.data(), line.size());
    return true;
}

unsigned LiveServices() {
    std::lock_guard lock(OwnersMutex());
    return static_cast<unsigned>(Owners().size());
}

}  // namespace standin::keys
