/*
 * Key database: the small file-backed store behind the settings class, with
 * the Elektra-style calls the engine uses. In C++ everything lives in
 * namespace ckdb with C linkage (ckdb::_KeySet*, ckdb::kdbGet).
 *
 * Keys are named "system/..." or "user/..."; a name is made canonical when the
 * key is made (repeated slashes folded, a trailing slash dropped). A key holds
 * a string (stored with its terminating NUL) or a binary value.
 *
 * A key set is kept sorted by name (so KDB_O_SORT is always honoured) and has
 * one cursor: ksRewind puts it before the first key, ksNext steps it,
 * ksAppendKey puts it on the appended key, and taking a key out rewinds it.
 * Sets count their references to keys: a key in a set belongs to the set,
 * keyDel frees only a key that no set holds (and otherwise returns the number
 * of sets holding it), ksDel frees the keys no other set holds.
 *
 * The database is one file, KDB_DATABASE_PATH below the platform's root
 * directory, read whole by kdbOpen; each handle works on its own image of it,
 * so a process keeps one handle open at a time. Every kdbSetKey rewrites the
 * file atomically (a new file "<path>.tmp", flushed, then renamed over the
 * old), so a crash mid-write leaves the previous database in place.
 *
 * File format, little-endian:
 *   magic "MKDB" | u32 version (1) | u32 key count | u32 record bytes | u32 CRC-32 of the records
 *   then per key, in ascending byte order of names:
 *   u8 type (0 string, 1 binary) | u32 name length | name | u32 value length | value
 * A string value is stored without its NUL. A file that does not match this
 * exactly (short, long, bad checksum, bad record) is logged, renamed to
 * "<path>.bad.<n>" (the first free n from 1) and the store starts empty.
 *
 * Calls that fail return -1 (or NULL) and set errno.
 */
#ifndef METANAV_KDB_H
#define METANAV_KDB_H

#include <stddef.h>
#include <sys/types.h>

#define KDB_DATABASE_PATH "/mnt/pstor/kdb/keys.db"

#ifdef __cplusplus
namespace ckdb {
extern "C" {
#endif

typedef struct _KDB KDB;
typedef struct _Key Key;
typedef struct _KeySet KeySet;

typedef unsigned int option_t;

/* Options of kdbGet, ksLookup and ksLookupByName. */
#define KDB_O_NONE 0x0u
#define KDB_O_DEL 0x1u           /* kdbGet: delete the parent key before returning (on every path) */
#define KDB_O_POP 0x2u           /* lookups: take the found key out of the set; the caller owns it */
#define KDB_O_NODIR 0x4u         /* kdbGet: leave out keys that have keys below them */
#define KDB_O_SORT 0x400u        /* kdbGet: sorted result (sets are always sorted) */
#define KDB_O_NORECURSIVE 0x800u /* kdbGet: only the keys directly below the parent */

/* Options of keyNew, each followed by its argument; the list ends with KEY_END. */
#define KEY_END 0
#define KEY_VALUE 2 /* followed by a const char*: the string value */

/* Ends the key list of ksNew (a pointer, as va_arg reads one). */
#ifdef __cplusplus
#define KS_END (static_cast<ckdb::_Key*>(nullptr))
#else
#define KS_END ((struct _Key*)0)
#endif

/* Opens the database, creating its directory when needed. NULL when the
 * directory cannot be made, the file cannot be read, or a damaged file cannot
 * be kept aside. */
KDB* kdbOpen(void);
/* Closes the handle and frees its image: 0, -1 for NULL. */
int kdbClose(KDB* handle);
/* Appends copies of the stored keys below parentKey (and parentKey itself when
 * it is stored) to `returned`; a key that `returned` already holds under one of
 * their names takes the stored value in place. The size of `returned`
 * afterwards, or -1. */
ssize_t kdbGet(KDB* handle, KeySet* returned, Key* parentKey, option_t options);
/* Stores the key (or removes it from the database when it is marked with
 * keyRemove; removing a key that is not stored succeeds) and rewrites the
 * file. 0, or -1 with the database left as it was. */
int kdbSetKey(KDB* handle, const Key* key);

/* A new key with a canonical name, then options up to KEY_END. NULL (errno
 * EINVAL) for a NULL or invalid name or an unknown option. A new key holds the
 * empty string. */
Key* keyNew(const char* keyName, ...);
/* 0 when freed, the number of sets holding the key when not, -1 for NULL. */
int keyDel(Key* key);
/* Marks the key so that kdbSetKey removes it from the database: 0, -1. */
int keyRemove(Key* key);
const char* keyName(const Key* key);     /* "" for NULL */
const char* keyBaseName(const Key* key); /* the part after the last slash; "" for NULL */
int keyIsBinary(const Key* key);         /* 1, 0, -1 for NULL */
/* The value's bytes (a string's with its NUL), NULL for an empty binary value. */
const void* keyValue(const Key* key);
ssize_t keyGetValueSize(const Key* key); /* bytes of the value (a string's NUL counts), -1 */
/* The string value; "(binary)" for a binary key, "" for NULL. */
const char* keyString(const Key* key);
/* Sets a string value (NULL: the empty string); returns its size with the NUL, -1. */
ssize_t keySetString(Key* key, const char* newString);
/* Sets a binary value of dataSize bytes (NULL or 0: empty); returns the size, -1. */
ssize_t keySetBinary(Key* key, const void* newBinary, size_t dataSize);

/* A new set; with alloc non-zero the keys that follow, up to KS_END, are appended. */
KeySet* ksNew(size_t alloc, ...);
int ksDel(KeySet* ks); /* 0, -1 for NULL */
/* Appends the key (a key of the same name is replaced): the new size, -1. */
ssize_t ksAppendKey(KeySet* ks, Key* toAppend);
/* The key of the set with the name of `key` (KDB_O_POP: taken out), NULL when none. */
Key* ksLookup(KeySet* ks, Key* key, option_t options);
Key* ksLookupByName(KeySet* ks, const char* name, option_t options);
int ksRewind(KeySet* ks); /* 0, -1 for NULL */
Key* ksNext(KeySet* ks);  /* NULL at the end */
/* Takes the last key out of the set (the caller owns it), NULL when empty. */
Key* ksPop(KeySet* ks);
ssize_t ksGetSize(const KeySet* ks); /* -1 for NULL */

#ifdef __cplusplus
}  // extern "C"
}  // namespace ckdb
#endif

#endif
