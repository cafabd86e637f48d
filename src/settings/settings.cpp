#include "settings/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sys/sys.h"
#include "util/log.h"

namespace {

constexpr const char* kModule = "src/settings/settings";
constexpr const char* kRoot = "system";

// Key names live in a 128-byte buffer: longer names are cut to 127 characters.
struct KeyName {
    char text[128];
};

KeyName ParentName(const char* set) {
    KeyName n;
    std::snprintf(n.text, sizeof n.text, "%s/%s", kRoot, set);
    return n;
}

KeyName FullName(const char* set, const char* name) {
    KeyName n;
    std::snprintf(n.text, sizeof n.text, "%s/%s/%s", kRoot, set, name);
    return n;
}

void LogFailure(const char* method, int line, const char* call) {
    AppLog("%s(): Line %d: %s Error: %s\n", method, line, call, std::strerror(errno));
}

}  // namespace

ckdb::_KDB* Settings::m_pKDB = nullptr;
int Settings::m_RefCount = 0;

Settings::Settings() : Settings("Settings") {}

Settings::Settings(char const* pKeySetName) {
    if (!pKeySetName) {
        AppLog("%s::%s(): pKeySetName invalid\n", kModule, "Settings");
        throw this;
    }
    if (!m_pKDB) {
        m_pKDB = ckdb::kdbOpen();
        if (!m_pKDB) {
            AppLog("%s::%s(): kdbOpen Error: %s\n", kModule, "Settings", std::strerror(errno));
            throw this;
        }
    }
    m_pKeySetName = strdup(pKeySetName);
    if (!m_pKeySetName) {
        LogFailure("Settings", __LINE__, "strdup(pKeySetName)");
        // A failed construction does not count, so the handle may be ours alone.
        if (m_RefCount == 0) {
            ckdb::kdbClose(m_pKDB);
            m_pKDB = nullptr;
        }
        throw this;
    }
    Reload();
    PrintKeySet(m_pKeySetName, m_pKeySet);
    ++m_RefCount;
}

Settings::~Settings() {
    std::free(m_pKeySetName);
    if (--m_RefCount == 0) {
        ckdb::kdbClose(m_pKDB);
        m_pKDB = nullptr;
    }
    if (m_pKeySet) ckdb::ksDel(m_pKeySet);
}

int Settings::Reload() {
    if (m_pKeySet) ckdb::ksDel(m_pKeySet);
    m_pKeySet = ckdb::ksNew(0, KS_END);
    const KeyName parent = ParentName(m_pKeySetName);
    ckdb::_Key* pParent = ckdb::keyNew(parent.text, KEY_END);
    return static_cast<int>(
        ckdb::kdbGet(m_pKDB, m_pKeySet, pParent, KDB_O_NORECURSIVE | KDB_O_SORT | KDB_O_DEL));
}

ckdb::_Key* Settings::Create(char const* name) {
    if (!name) {
        AppLog("%s::%s(): Invalid Parameter\n", kModule, "Create");
        return nullptr;
    }
    const KeyName full = FullName(m_pKeySetName, name);
    ckdb::_Key* pKey = ckdb::keyNew(full.text, KEY_END);
    if (!pKey) return nullptr;
    if (ckdb::ksAppendKey(m_pKeySet, pKey) < 0)
        LogFailure("Create", __LINE__, "ksAppendKey(m_pKeySet, pKey)");
    return pKey;
}

int Settings::Retrieve(char const* name, ckdb::_KeySet* set, ckdb::_Key** key, int pop) {
    if (!name || !key) {
        AppLog("%s::%s(): Invalid Parameter\n", kModule, "Retrieve");
        return 2;
    }
    const KeyName full = FullName(m_pKeySetName, name);
    *key = ckdb::ksLookupByName(set, full.text, pop ? KDB_O_POP : KDB_O_NONE);
    return 0;
}

int Settings::Retrieve(char const* name, ckdb::_Key** key, int pop) {
    return Retrieve(name, m_pKeySet, key, pop);
}

int Settings::Retrieve(char const* name, ckdb::_KeySet** set) {
    if (!name || !set) {
        AppLog("%s::%s(): Invalid Parameter\n", kModule, "Retrieve");
        return 2;
    }
    ckdb::_Key* pKey = nullptr;
    Retrieve(name, &pKey, 0);
    if (!pKey) {
        AppLog("%s::%s(): %s Not Found\n", kModule, "Retrieve", name);
        return 3;
    }
    ckdb::_KeySet* mKeySet = ckdb::ksNew(0, KS_END);
    if (ckdb::kdbGet(m_pKDB, mKeySet, pKey, KDB_O_NORECURSIVE | KDB_O_SORT | KDB_O_NODIR) < 0) {
        LogFailure("Retrieve", __LINE__,
                   "kdbGet(Settings::m_pKDB, mKeySet, pKey, KDB_O_NORECURSIVE | KDB_O_SORT | KDB_O_NODIR)");
        if (mKeySet) ckdb::ksDel(mKeySet);
        return 1;
    }
    PrintKeySet(name, mKeySet);
    ckdb::ksRewind(mKeySet);
    *set = mKeySet;
    return 0;
}

int Settings::Store(ckdb::_Key* pKey, ckdb::_KeySet* pKeySet) {
    if (!pKey) {
        AppLog("%s::%s(): Invalid Parameter\n", kModule, "Store");
        return 2;
    }
    ckdb::_KeySet* target = pKeySet ? pKeySet : m_pKeySet;
    if (!ckdb::ksLookup(target, pKey, KDB_O_NONE) && ckdb::ksAppendKey(target, pKey) < 0) {
        LogFailure("Store", __LINE__, "ksAppendKey((pKeySet != NULL) ? pKeySet : m_pKeySet, pKey)");
        return 1;
    }
    if (ckdb::kdbSetKey(m_pKDB, pKey) < 0) {
        LogFailure("Store", __LINE__, "kdbSetKey(Settings::m_pKDB, pKey)");
        return 1;
    }
    PrintKey(pKey);
    return 0;
}

int Settings::Delete(char const* name) {
    ckdb::_Key* pKey = nullptr;
    if (name) Retrieve(name, &pKey, 1);
    if (!pKey) {
        AppLog("%s::%s(): Key %s not found \n", kModule, "Delete", name ? name : "(null)");
        return 3;
    }
    ckdb::keyRemove(pKey);
    if (ckdb::kdbSetKey(m_pKDB, pKey) < 0) {
        LogFailure("Delete", __LINE__, "kdbSetKey(Settings::m_pKDB, pKey)");
        // Already out of the set: freeing it keeps it from leaking. The
        // database still holds it, and the next Reload brings it back.
        ckdb::keyDel(pKey);
        return 1;
    }
    ckdb::keyDel(pKey);
    return 0;
}

int Settings::Flush(ckdb::_KeySet* pKeySet) {
    ckdb::_KeySet* target = pKeySet ? pKeySet : m_pKeySet;
    ckdb::ksRewind(target);
    while (ckdb::_Key* pKey = ckdb::ksPop(target)) {
        ckdb::keyRemove(pKey);
        if (ckdb::kdbSetKey(m_pKDB, pKey) < 0) {
            LogFailure("Flush", __LINE__, "kdbSetKey(Settings::m_pKDB, pKey)");
            ckdb::keyDel(pKey);  // as in Delete: out of the set, still in the database
            return 1;
        }
        ckdb::keyDel(pKey);
    }
    return 0;
}

int Settings::Rewind() {
    if (ckdb::ksRewind(m_pKeySet) < 0) {
        LogFailure("Rewind", __LINE__, "ksRewind(m_pKeySet)");
        return 1;
    }
    return 0;
}

ckdb::_Key* Settings::GetNext() {
    ckdb::_Key* pKey = ckdb::ksNext(m_pKeySet);
    if (pKey && std::strncmp(ckdb::keyBaseName(pKey), m_pKeySetName, std::strlen(m_pKeySetName)) == 0) {
        pKey = ckdb::ksNext(m_pKeySet);
    }
    return pKey;
}

int Settings::GetCount() { return static_cast<int>(ckdb::ksGetSize(m_pKeySet)); }

void Settings::PrintKey(ckdb::_Key* key) {
    if (!key) {
        AppLog("%s::%s(): Invalid Parameter\n", kModule, "PrintKey");
        return;
    }
    if (QAPrint(1, 1) != 0) return;
    if (ckdb::keyIsBinary(key) == 1) {
        // A binary value shorter than an integer is read as far as it goes.
        int value = 0;
        const ssize_t size = ckdb::keyGetValueSize(key);
        if (const void* bytes = ckdb::keyValue(key); bytes && size > 0) {
            std::memcpy(&value, bytes,
                        static_cast<size_t>(size) < sizeof value ? static_cast<size_t>(size) : sizeof value);
        }
        AppLog("%s: \t%d \n", ckdb::keyBaseName(key), value);
    } else {
        AppLog("%s: \t%s \n", ckdb::keyBaseName(key), ckdb::keyString(key));
    }
}

void Settings::PrintKeySet(char const* name, ckdb::_KeySet* set) {
    if (!name || !set) {
        AppLog("%s::%s(): Invalid Parameter\n", kModule, "PrintKeySet");
        return;
    }
    ckdb::ksRewind(set);
    if (QAPrint(2, 1) == 0) AppLog(" @@@ QA_OUTPUT KeySet: %s @@@ \n", name);
    while (ckdb::_Key* pKey = ckdb::ksNext(set)) PrintKey(pKey);
    if (QAPrint(2, 1) == 0) AppLog(" @@@ QA_OUTPUT KeySet EOF @@@ ");
}
