#include "core/bdrom/indexdb/index_internal.h"
#include "util/byte_reader.h"
#include "util/env.h"
#include "util/log.h"

namespace {

const BdmvHeaderMessages kIndicatorMessages{
    .readFailed = "indexLoadIndicator: Failed to read type indicator and version!",
    .badType = "indexLoadIndicator: Invalid type indicator!",
    .badVersion = "indexLoadIndicator: Version Number Invalid!",
    .detail = BdmvVersionDetail::Characters,
    .detailFormat = "version number: %s\n",
};

constexpr BdmvStepMessages kIndicatorStep{
    .noTwin = "IndexLoad: Failed to load indicator!",
    .twinFailed = "IndexLoad: Failed to load indicator!",
};
constexpr BdmvStepMessages kIndexesStartStep{
    .noTwin = "IndexLoad: Failed to read indexes start address!",
    .twinFailed = "IndexLoad: Failed to read indexes start address!",
};
constexpr BdmvStepMessages kAppInfoStep{
    .noTwin = "IndexLoad: Failed to load AppInfoBDMV",
    .twinFailed = "IndexLoad: Failed to load AppInfoBDMV",
};
constexpr BdmvStepMessages kIndexesStep{
    .noTwin = "IndexLoad: Failed to load indexes!",
    .twinFailed = "IndexLoad: Failed to load indexes!",
};

// First Playback and Top Menu name no movie object until the file says
// otherwise; the title table is empty.
void indexReset(tagINDEX_HANDLE& h) {
    h.indexes.FirstPlayback = {};
    h.indexes.FirstPlayback.object_type = INDEX_OBJECT_HDMV;
    h.indexes.FirstPlayback.mobj_id = INDEX_NO_MOVIE_OBJECT;
    h.indexes.TopMenu = h.indexes.FirstPlayback;
    h.indexes.number_of_Titles = 0;
}

void indexLogMisauthored() {
    const auto value = EnvGet("MISAUTHORED");
    if (value)
        AppLog("%s: diskNumber=%d\n", "indexLoadMCMF", bdmvMisauthored());
    else
        AppLog("%s: MISAUTHORED NOT SET\n", "indexLoadMCMF");
}

}  // namespace

DbResult indexLoadIndicator(std::span<const u8> file) {
    ByteReader in{file};
    BdmvHeader header{};
    return bdmvParseHeader(in, "INDX", header, kIndicatorMessages);
}

DbResult indexLoadIndexesStart(std::span<const u8> file, BdmvCopy copy, u32& out) {
    ByteReader in{file};
    if (!in.seek(kBdmvHeaderBytes)) {
        // The main file's read simply finds nothing there; only the twin is sought.
        if (copy == BdmvCopy::Twin) AppLog("indexLoadIndexes:  Failed to seek in file!");
        return DbResult::Io;
    }
    const u32 start = in.be32();
    if (!in.ok()) return DbResult::Io;
    out = start;
    return DbResult::Ok;
}

DbResult indexLoadAppInfoBDMV(std::span<const u8> file, tagAPPINFOBDMV_db& out) {
    ByteReader in{file};
    if (!in.seek(kIndexAppInfoAt)) {
        AppLog("%s()::  Failed to seek in file!\n", "indexLoadAppInfoBDMV");
        return DbResult::Io;
    }
    const u8 flags = in.be8();
    const u8 format = in.be8();
    if (!in.ok()) {
        AppLog("%s()::  Failed to read file!\n", "indexLoadAppInfoBDMV");
        return DbResult::Io;
    }
    out = {.initial_output_mode_preference = static_cast<u32>(flags >> 6 & 1),
           .SS_content_exist_flag = static_cast<u8>(flags >> 5 & 1),
           .video_format = static_cast<u8>(format >> 4),
           .frame_rate = static_cast<u8>(format & 0xF)};
    return DbResult::Ok;
}

DbResult indexLoadFiles(BdmvFilePair& files) {
    tagINDEX_HANDLE& h = *hIndex;
    indexReset(h);
    if (!files.open(BdmvTwinOpen::Eager)) {
        AppLog("IndexLoad: Could not open index file!");
        return DbResult::Io;
    }
    DbResult rc = bdmvRunHeaderStep(
        files, kIndicatorStep, [](std::span<const u8> file, BdmvCopy) { return indexLoadIndicator(file); });
    if (rc != DbResult::Ok) return rc;

    u32 indexesStart = 0;
    rc = bdmvRunStep(files, kIndexesStartStep, [&](std::span<const u8> file, BdmvCopy copy) {
        return indexLoadIndexesStart(file, copy, indexesStart);
    });
    if (rc != DbResult::Ok) return rc;

    rc = bdmvRunStep(files, kAppInfoStep, [&](std::span<const u8> file, BdmvCopy) {
        return indexLoadAppInfoBDMV(file, h.AppInfoBDMV);
    });
    if (rc != DbResult::Ok) return rc;

    rc = bdmvRunStep(files, kIndexesStep, [&](std::span<const u8> file, BdmvCopy copy) {
        // A retry seeks the twin at the twin's own address.
        u32 start = indexesStart;
        if (copy == BdmvCopy::Twin) {
            if (const DbResult r = indexLoadIndexesStart(file, copy, start); r != DbResult::Ok) return r;
        }
        return indexLoadIndexes(file, start, h.indexes);
    });
    if (rc != DbResult::Ok) return rc;

    indexLogMisauthored();
    return DbResult::Ok;
}

int IndexLoad(const char* path, const char* backupPath) {
    if (!hIndex) {
        AppLog("IndexLoad: Database not created!");
        return DbCode(DbResult::Fail);
    }
    BdmvFilePair files{path, backupPath};
    return DbCode(indexLoadFiles(files));
}

int IndexLoadFromBytes(std::optional<std::span<const u8>> main, std::optional<std::span<const u8>> backup) {
    if (!hIndex) {
        AppLog("IndexLoad: Database not created!");
        return DbCode(DbResult::Fail);
    }
    BdmvFilePair files = BdmvFilePair::fromBytes(main, backup);
    return DbCode(indexLoadFiles(files));
}
