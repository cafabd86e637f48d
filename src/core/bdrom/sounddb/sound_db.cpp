#include <new>

#include "core/bdrom/sounddb/sound_internal.h"
#include "os/os.h"
#include "util/log.h"

tagSOUNDDB_db* hSoundDB = nullptr;

namespace {

int soundInfo(const char* function, const tagSOUNDDB_db* record, u8 n, u8* attributes) {
    if (!record) {
        AppLog("%s: Database not created!\n", function);
        return DbCode(DbResult::Fail);
    }
    if (!attributes) {
        AppLog("%s: NULL pointer!\n", function);
        return DbCode(DbResult::NullPointer);
    }
    if (n >= record->number_of_sound_entries) {
        AppLog("%s: Index too large!\n", function);
        return DbCode(DbResult::Fail);
    }
    const tagSOUND_ATTRIBUTES_db& a = record->attributes[n];
    attributes[0] = a.channel_configuration;
    attributes[1] = a.sampling_frequency;
    attributes[2] = a.bits_per_sample;
    return DbCode(DbResult::Ok);
}

enum class IndexLine { Short, Detailed };

int soundData(const char* function, const tagSOUNDDB_db* record, u8 n, u8** address, u32* length,
              IndexLine line) {
    if (!record) {
        AppLog("%s: Database not created!\n", function);
        return DbCode(DbResult::Fail);
    }
    if (!address || !length) {
        AppLog("%s: NULL pointer!\n", function);
        return DbCode(DbResult::NullPointer);
    }
    if (n >= record->number_of_sound_entries) {
        if (line == IndexLine::Detailed)
            AppLog("%s: Index %d too large. Num sound entries %d !\n", function, n,
                   record->number_of_sound_entries);
        else
            AppLog("%s: Index too large!\n", function);
        return DbCode(DbResult::Fail);
    }
    *address = record->sound_data + record->addresses[n].start;
    *length = record->addresses[n].length;
    return DbCode(DbResult::Ok);
}

}  // namespace

int SOUNDDBCreate(void) {
    if (hSoundDB) {
        AppLog("%s: Database already created!\n", "SOUNDDBCreate");
        return DbCode(DbResult::Fail);
    }
    void* block = OS_MemAlloc(sizeof(tagSOUNDDB_db));
    if (!block) {
        AppLog("%s: Error allocating local handle!\n", "SOUNDDBCreate");
        return DbCode(DbResult::Fail);
    }
    hSoundDB = new (block) tagSOUNDDB_db{};
    return DbCode(DbResult::Ok);
}

int SOUNDDBDelete(void) {
    if (!hSoundDB) {
        AppLog("%s: Database doesn't exist!\n", "SOUNDDBDelete");
        return DbCode(DbResult::Fail);
    }
    soundFreeTables(*hSoundDB);
    OS_MemFree(hSoundDB->sound_data);
    OS_MemFree(hSoundDB);
    hSoundDB = nullptr;
    return DbCode(DbResult::Ok);
}

int SOUNDDBGetSoundInfo(u8 n, u8 attributes[3]) {
    return soundInfo("SOUNDDBGetSoundInfo", hSoundDB, n, attributes);
}

int SOUNDDBGetSoundData(u8 n, u8** address, u32* length) {
    return soundData("SOUNDDBGetSoundData", hSoundDB, n, address, length, IndexLine::Short);
}

int SOUNDDBGetParsedSoundInfo(tagSOUNDDB_db* record, u8 n, u8 attributes[3]) {
    return soundInfo("SOUNDDBGetParsedSoundInfo", record, n, attributes);
}

int SOUNDDBGetParsedSoundData(tagSOUNDDB_db* record, u8 n, u8** address, u32* length) {
    return soundData("SOUNDDBGetParsedSoundData", record, n, address, length, IndexLine::Detailed);
}

void SOUNDDBParsedFree(tagSOUNDDB_db* record) {
    if (record) soundFreeTables(*record);
}
