#include "core/bdrom/sounddb/sound_internal.h"
#include "util/log.h"

namespace {

const char* const kSource = bdmvSourcePath(__FILE__);

// Nothing is copied but the two tables: the record's sound data points into
// the caller's image. `samplesKnown`: the image's length covers the samples
// too, so they are checked against it.
DbResult soundParse(std::span<u8> image, bool samplesKnown, tagSOUNDDB_db& record) {
    record.number_of_sound_entries = 0;
    SoundIndex index{};
    const DbResult rc = soundReadIndex(image, SoundReader::Parse, record, index);
    if (rc != DbResult::Ok) return rc;
    if (index.record.number_of_sound_entries > 0) {
        const u32 start = index.record.sound_data_start_address;
        if (samplesKnown && (start > image.size() || image.size() - start < index.data_size)) {
            AppLog("%s: %u: sound data lies beyond the image!\n", kSource, __LINE__);
            soundFreeTables(index.record);
            return DbResult::Io;
        }
        index.record.sound_data = image.data() + start;
    }
    record = index.record;
    return DbResult::Ok;
}

}  // namespace

int SOUNDDBParse(u8* image, tagSOUNDDB_db* record) {
    if (!image || !record) {
        AppLog("%s: Database doesn't exist!\n", "SOUNDDBParse");
        return DbCode(DbResult::Fail);
    }
    // No length comes with the image: it reaches as far as its header says
    // the index goes (the index length, and with it the entries).
    const u32 indexLength = static_cast<u32>(image[kSoundIndexLengthAt]) << 24 |
                            static_cast<u32>(image[kSoundIndexLengthAt + 1]) << 16 |
                            static_cast<u32>(image[kSoundIndexLengthAt + 2]) << 8 |
                            image[kSoundIndexLengthAt + 3];
    const std::size_t described = indexLength == 0
                                      ? kSoundIndexLengthAt + 4
                                      : kSoundEntriesAt + kSoundEntryBytes * image[kSoundCountAt];
    return DbCode(soundParse(std::span<u8>(image, described), false, *record));
}

int SOUNDDBParseFromBytes(std::span<u8> image, tagSOUNDDB_db* record) {
    if (!image.data() || !record) {
        AppLog("%s: Database doesn't exist!\n", "SOUNDDBParse");
        return DbCode(DbResult::Fail);
    }
    return DbCode(soundParse(image, true, *record));
}
