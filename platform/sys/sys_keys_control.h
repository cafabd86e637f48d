/*
 * The key service's keys (sys_keys.h), for tests and the host: loading a
 * keys file into the key database, and the objects alive. The engine never
 * calls these.
 *
 * A keys file holds one key a line, "NAME HEX": a key database name
 * ("system/...") and its binary value in hex digits (an even number, at most
 * 64 bytes). Blank lines and lines starting with '#' are skipped. The update
 * fixtures' keys file (make_update.sh) holds SYS_KEY_UPDATE_COMMAND and the
 * flashing service's UPE_KEY_MANIFEST.
 */
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace standin::keys {

// Stores every key of the file in the key database (kdb.h), replacing keys of
// the same names. True when all were stored; false, with `error` naming the
// line (never the value), for an unreadable file, a malformed line or a
// database that refused one; keys before the bad line stay stored.
bool LoadKeysFile(const std::string& path, std::string& error);
// Stores one binary key; true on success.
bool StoreKey(const std::string& name, const unsigned char* value, std::size_t size);
// Takes the key out of the database; true when it is gone (also when none was).
bool RemoveKey(const std::string& name);

// The stored binary value of `name` (for the platform's services): true with
// its bytes in `value`.
bool ReadBinaryKey(const std::string& name, std::vector<unsigned char>& value);
// Zeroes the bytes in a way the compiler keeps.
void Wipe(void* bytes, std::size_t size);

// Key service objects alive now.
unsigned LiveServices();

}  // namespace standin::keys
