// The host's persistent player settings: one object per named key set (the
// keys directly below "system/<name>"), over the key database. Methods return
// 0 success, 1 a database or key-set call failed, 2 invalid parameter, 3 key
// not found. Only the constructor throws: a Settings* carrying the address of
// the object under construction, which must not be used afterwards.
//
// The class takes no lock: the host uses its objects from one thread at a time.
#pragma once

#include "kdb/kdb.h"

class Settings {
public:
    Settings();
    explicit Settings(char const* pKeySetName);
    virtual ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    int Reload();
    ckdb::_Key* Create(char const* name);
    int Retrieve(char const* name, ckdb::_KeySet* set, ckdb::_Key** key, int pop);
    int Retrieve(char const* name, ckdb::_Key** key, int pop);
    int Retrieve(char const* name, ckdb::_KeySet** set);
    int Store(ckdb::_Key* key, ckdb::_KeySet* set);
    int Delete(char const* name);
    int Flush(ckdb::_KeySet* set);
    int Rewind();
    ckdb::_Key* GetNext();
    int GetCount();
    void PrintKey(ckdb::_Key* key);
    void PrintKeySet(char const* name, ckdb::_KeySet* set);

    // Shared by all objects: the database handle (NULL while no object lives)
    // and the number of objects constructed and not yet destroyed.
    static ckdb::_KDB* m_pKDB;
    static int m_RefCount;

private:
    char* m_pKeySetName = nullptr;
    ckdb::_KeySet* m_pKeySet = nullptr;
};
