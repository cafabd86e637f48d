#include <algorithm>

#include "core/bdrom/sounddb/sound_internal.h"
#include "os/os.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

const BdmvHeaderMessages kLoadHeaderMessages{
    .readFailed = "SOUNDDBLoad: Failed to read type indicator!\n",
    .badType = "SOUNDDBLoad: Invalid type indicator!\n",
    .badVersion = "SOUNDDBLoad: Version Number Invalid!\n",
};
const BdmvHeaderMessages kParseHeaderMessages{
    .readFailed = "SOUNDDBParse: Failed to read type indicator!\n",
    .badType = "SOUNDDBParse: Invalid type indicator!\n",
    .badVersion = "SOUNDDBParse: Version Number Invalid!\n",
};

const char* const kSource = bdmvSourcePath(__FILE__);

DbResult readEntries(ByteReader& in, u8 count, tagSOUNDDB_db& out) {
    if (in.left() / kSoundEntryBytes < count) {
        AppLog("%s: %u: Failed to read!\n", kSource, __LINE__);
        return DbResult::Io;
    }
    auto* attributes =
        static_cast<tagSOUND_ATTRIBUTES_db*>(OS_MemAlloc(count * sizeof(tagSOUND_ATTRIBUTES_db)));
    auto* addresses = static_cast<tagSOUND_ADDRESS_db*>(OS_MemAlloc(count * sizeof(tagSOUND_ADDRESS_db)));
    if (!attributes || !addresses) {
        OS_MemFree(attributes);
        OS_MemFree(addresses);
        AppLog("%s: %u: OS_MemAlloc Failure!\n", kSource, __LINE__);
        return DbResult::Fail;
    }
    for (u8 i = 0; i < count; ++i) {
        const u8 coding = in.be8();
        const u8 bits = in.be8();
        attributes[i] = {.channel_configuration = static_cast<u8>(coding >> 4),
                         .sampling_frequency = static_cast<u8>(coding & 0xF),
                         .bits_per_sample = static_cast<u8>(bits >> 6)};
        addresses[i].start = in.be32();
        addresses[i].length = in.be32();
    }
    out.number_of_sound_entries = count;
    out.attributes = attributes;
    out.addresses = addresses;
    return DbResult::Ok;
}

// The sound data reaches to the end of the last entry's samples; an entry
// whose samples end beyond that, or an end that does not fit 32 bits, would
// let a query point outside the data.
DbResult checkSamples(const tagSOUNDDB_db& record, u32& dataSize) {
    const u8 count = record.number_of_sound_entries;
    dataSize = 0;
    if (count == 0) return DbResult::Ok;
    const tagSOUND_ADDRESS_db& last = record.addresses[count - 1];
    const u64 end = u64{last.start} + last.length;
    if (end > 0xFFFFFFFFu) {
        AppLog("%s: %u: size of the sound data overflows!\n", kSource, __LINE__);
        return DbResult::Format;
    }
    for (u8 i = 0; i < count; ++i) {
        if (u64{record.addresses[i].start} + record.addresses[i].length > end) {
            AppLog("%s: %u: sound %u lies outside the sound data!\n", kSource, __LINE__,
                   static_cast<unsigned>(i));
            return DbResult::Format;
        }
    }
    dataSize = static_cast<u32>(end);
    return DbResult::Ok;
}

}  // namespace

const char* soundReaderName(SoundReader who) {
    return who == SoundReader::Load ? "SOUNDDBLoad" : "SOUNDDBParse";
}

void soundFreeTables(tagSOUNDDB_db& record) {
    record.number_of_sound_entries = 0;
    OS_MemFree(record.attributes);
    OS_MemFree(record.addresses);
    record.attributes = nullptr;
    record.addresses = nullptr;
}

DbResult soundReadIndex(std::span<const u8> file, SoundReader who, tagSOUNDDB_db& seen, SoundIndex& out) {
    const char* name = soundReaderName(who);
    ByteReader in{file};
    if (in.left() < kSoundHeaderBytes) {
        AppLog("%s: Failed to read type indicator!\n", name);
        return DbResult::Io;
    }
    BdmvHeader header{};
    const DbResult headerRc = bdmvParseHeader(
        in, "BCLK", header, who == SoundReader::Load ? kLoadHeaderMessages : kParseHeaderMessages);
    std::copy(header.type.begin(), header.type.end(), seen.type_indicator);
    std::copy(header.version.begin(), header.version.end(), seen.version_number);
    if (headerRc != DbResult::Ok) return headerRc;

    SoundIndex fresh{};
    std::copy(header.type.begin(), header.type.end(), fresh.record.type_indicator);
    std::copy(header.version.begin(), header.version.end(), fresh.record.version_number);
    fresh.record.sound_data_start_address = in.be32();
    fresh.record.extension_data_start_address = in.be32();

    if (!in.seek(kSoundIndexLengthAt)) {
        AppLog("%s: %u:  Failed to seek in file!\n", kSource, __LINE__);
        return DbResult::Io;
    }
    fresh.record.sound_index_length = in.be32();
    if (!in.ok()) {
        AppLog("%s: Failed to read length!\n", name);
        return DbResult::Io;
    }
    if (fresh.record.sound_index_length == 0) {
        AppLog("%s: %u:  length is zero!\n", kSource, __LINE__);
        out = fresh;
        return DbResult::Ok;
    }
    in.skip(1);
    const u8 count = in.be8();
    if (!in.ok()) {
        AppLog("%s: %u: Failed to read!\n", kSource, __LINE__);
        return DbResult::Io;
    }
    if (count > 0) {
        const DbResult rc = readEntries(in, count, fresh.record);
        if (rc != DbResult::Ok) return rc;
    }
    const DbResult rc = checkSamples(fresh.record, fresh.data_size);
    if (rc != DbResult::Ok) {
        soundFreeTables(fresh.record);
        return rc;
    }
    out = fresh;
    return DbResult::Ok;
}
