#include <algorithm>

#include "core/bdrom/sounddb/sound_internal.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr const char* kSoundPath = "/mnt/cdrom/BDMV/AUXDATA/sound.bdmv";
const char* const kSource = bdmvSourcePath(__FILE__);

void soundEmpty(tagSOUNDDB_db& db) {
    soundFreeTables(db);
    OS_MemFree(db.sound_data);
    db.sound_data = nullptr;
}

// The index, then the block of sound data copied out of the file; stored in
// the handle only when both are whole.
DbResult soundLoadBytes(std::span<const u8> file, tagSOUNDDB_db& db) {
    SoundIndex index{};
    DbResult rc = soundReadIndex(file, SoundReader::Load, db, index);
    if (rc != DbResult::Ok) return rc;

    u8* block = nullptr;
    if (index.record.number_of_sound_entries > 0) {
        const u32 start = index.record.sound_data_start_address;
        if (start > file.size()) {
            AppLog("%s: %u:  Failed to seek in file!\n", kSource, __LINE__);
            soundFreeTables(index.record);
            return DbResult::Io;
        }
        if (file.size() - start < index.data_size) {
            AppLog("%s: Failed to LOAD SOUNDDATA!\n", "SOUNDDBLoad");
            soundFreeTables(index.record);
            return DbResult::Io;
        }
        block = static_cast<u8*>(OS_MemAlloc(index.data_size));
        if (!block) {
            AppLog("%s: %u: OS_MemAlloc Failure!\n", kSource, __LINE__);
            soundFreeTables(index.record);
            return DbResult::Fail;
        }
        std::copy_n(file.begin() + start, index.data_size, block);
    }
    index.record.sound_data = block;
    db = index.record;
    return DbResult::Ok;
}

// The database is emptied before the file is opened: a load that fails leaves
// no sounds of the previous disc behind.
template <class Open>
DbResult soundLoad(Open&& open) {
    tagSOUNDDB_db& db = *hSoundDB;
    soundEmpty(db);
    BdmvFile file;
    if (!open(file)) {
        AppLog("%s: Could not open file!\n", "SOUNDDBLoad");
        return DbResult::Fail;
    }
    return soundLoadBytes(file.bytes(), db);
}

}  // namespace

int SOUNDDBLoad(void) {
    if (!hSoundDB) {
        AppLog("%s: Database doesn't exist!\n", "SOUNDDBLoad");
        return DbCode(DbResult::Fail);
    }
    return DbCode(soundLoad([](BdmvFile& file) { return file.open(kSoundPath); }));
}

int SOUNDDBLoadFromBytes(std::optional<std::span<const u8>> bytes) {
    if (!hSoundDB) {
        AppLog("%s: Database doesn't exist!\n", "SOUNDDBLoad");
        return DbCode(DbResult::Fail);
    }
    return DbCode(soundLoad([&](BdmvFile& file) {
        if (bytes) file.assign(*bytes);
        return bytes.has_value();
    }));
}
