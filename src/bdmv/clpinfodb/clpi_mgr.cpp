#include <algorithm>
#include <cstring>
#include <new>

#include "bdmv/clpinfodb/clpi_internal.h"
#include "os/os.h"
#include "util/log.h"

ClpInfoMgrHandle* hClpInfo = nullptr;

namespace {

constexpr const char* kClipExt = ".clpi";

std::size_t AlignUp(std::size_t n) { return (n + kClpiArenaAlign - 1) & ~(kClpiArenaAlign - 1); }

// One section step of a load: its reader and its two failure lines.
struct ClpiStep {
    const char* failed;
    const char* backupFailed;
    DbResult (*read)(std::span<const u8> file, const ClpiStarts& at, ClpiEntry& entry);
};

DbResult ReadClipInfo(std::span<const u8> file, const ClpiStarts&, ClpiEntry& e) {
    return clpinfoLoadClipInfo(file, e);
}

DbResult ReadCpi(std::span<const u8> file, const ClpiStarts& at, ClpiEntry& e) {
    return clpinfoLoadCPI(file, at.CPI_start, e.CPI_length, e.CPI_type, e.ep_map);
}

DbResult ReadExtensionData(std::span<const u8> file, const ClpiStarts& at, ClpiEntry& e) {
    if (at.ExtensionData_start == 0) return DbResult::Ok;
    return clpinfoLoadExtensionData(file, at, e);
}

constexpr ClpiStep kClipInfo{"ClpInfoMgrLoadClipInfo Failed!", "ClpInfoMgrLoadClipInfo BACKUP Failed!",
                             ReadClipInfo};
constexpr ClpiStep kSequenceInfo{"ClpInfoMgrLoadSequenceInfo Failed!",
                                 "ClpInfoMgrLoadSequenceInfo BACKUP Failed!", clpinfoLoadSequenceInfo};
constexpr ClpiStep kProgramInfo{"ClpInfoMgrLoadProgramInfo Failed!",
                                "ClpInfoMgrLoadProgramInfo BACKUP Failed!", clpinfoLoadProgramInfo};
constexpr ClpiStep kCpi{"ClpInfoMgrLoadCPI Failed!", "ClpInfoMgrLoadCPI BACKUP Failed!", ReadCpi};
constexpr ClpiStep kExtensionData{"ClpInfoMgrLoadExtensionData Failed!",
                                  "ClpInfoMgrLoadExtensionData BACKUP Failed!", ReadExtensionData};

BdmvStepMessages StepMessages(const char* failed, const char* backupFailed) {
    return {.mainFailed = failed,
            .noTwin = "ClpInfoMgrLoad:  No BACKUP!",
            .usingTwin = nullptr,
            .twinFailed = backupFailed};
}

// The main data: the header, and the start addresses the later steps read
// the main file at (the twin's, when the twin had to stand in).
[[nodiscard]] bool RunMainData(BdmvFilePair& files, ClpiStarts& at) {
    return bdmvRunHeaderStep(
               files, StepMessages("ClpInfoMgrLoadMainData Failed!", "ClpInfoMgrLoadMainData BACKUP Failed!"),
               [&](std::span<const u8> file, BdmvCopy) { return clpinfoLoadMainData(file, at); }) ==
           DbResult::Ok;
}

[[nodiscard]] bool RunStep(BdmvFilePair& files, const ClpiStarts& mainAt, ClpiEntry& entry,
                           const ClpiStep& step) {
    return bdmvRunStep(files, StepMessages(step.failed, step.backupFailed),
                       [&](std::span<const u8> file, BdmvCopy copy) {
                           // A retry seeks the twin at the twin's own addresses.
                           ClpiStarts at = mainAt;
                           if (copy == BdmvCopy::Twin && !clpinfoReadStarts(file, at)) return DbResult::Io;
                           return step.read(file, at, entry);
                       }) == DbResult::Ok;
}

// Disc workaround 13: this title's clip 1 mislabels its second audio stream.
void ApplyCodingTypeWorkaround(ClpiEntry& e) {
    if (bdmvMisauthored() != kClpiWorkaroundCodingType || e.clip_number != 1) return;
    const tagPROGRAMINFO_db& pi = e.program_info;
    if (pi.number_of_program_sequences == 0 || pi.program_sequences[0].number_of_streams_in_ps < 2) return;
    pi.program_sequences[0].streams[1].coding_info.stream_coding_type = 0x86;
}

// Opens the files and reads every section into the clip's cleared entry.
DbResult ReadClip(BdmvFilePair& files, ClpiEntry& entry) {
    if (!files.open(BdmvTwinOpen::Lazy)) {
        AppLog("ClpInfoMgrLoad: Could not open ClipInfo file!");
        return DbResult::Io;
    }
    if (!RunMainData(files, entry.starts)) return DbResult::Io;
    for (const ClpiStep* step : {&kClipInfo, &kSequenceInfo, &kProgramInfo}) {
        if (!RunStep(files, entry.starts, entry, *step)) return DbResult::Io;
    }
    ApplyCodingTypeWorkaround(entry);
    for (const ClpiStep* step : {&kCpi, &kExtensionData}) {
        if (!RunStep(files, entry.starts, entry, *step)) return DbResult::Io;
    }
    if (files.mainCloseFailed()) {
        AppLog("ClpInfoMgrLoad: Failed to close file!");
        return DbResult::Io;
    }
    if (files.twinCloseFailed()) {
        AppLog("ClpInfoMgrLoad: Failed to close BACKUP file!");
        return DbResult::Io;
    }
    return DbResult::Ok;
}

// The load once the files are known: the table checks, the entry, then the
// sections.
int LoadClip(u32 clipNumber, BdmvFilePair& files) {
    ClpInfoMgrHandle* h = hClpInfo;
    if (!h) {
        AppLog("ClpInfoMgrLoad: Database not created!");
        return DbCode(DbResult::Fail);
    }
    if (h->count >= kClpiMaxClips) {
        AppLog("ClpInfoMgrLoad: Maximum number of entries already loaded!");
        return DbCode(DbResult::Fail);
    }
    for (u32 i = 0; i < h->count; ++i)
        if (h->slots[i]->clip_number == clipNumber) return DbCode(DbResult::Ok);

    const u32 fill = h->fill;
    const std::size_t used = h->used;
    bool exhausted = false;
    ClpiEntry* entry = clpinfoGetRecords<ClpiEntry>(1, exhausted);
    if (!entry) {
        AppLog("ClpInfoMgrLoad: Failed to create clip info entry!");
        return DbCode(DbResult::Fail);
    }
    h->slots[h->count] = entry;
    entry->clip_number = clipNumber;
    const DbResult rc = ReadClip(files, *entry);
    if (rc != DbResult::Ok) {
        // A clip that is not loaded holds no arena space: discs whose clips
        // keep failing would otherwise use the arena up before the next unload.
        h->slots[h->count] = nullptr;
        h->fill = fill;
        h->used = used;
        return DbCode(rc);
    }
    ++h->count;
    return DbCode(DbResult::Ok);
}

}  // namespace

void* clpinfoGetBuffer(u64 charge, std::size_t real) {
    ClpInfoMgrHandle* h = hClpInfo;
    if (!h) return nullptr;
    const std::size_t at = AlignUp(h->used);
    // The real memory is sized so that it cannot run out before the charge
    // does; the second test only keeps that promise checked.
    if (u64{h->fill} + charge >= kClpiArenaBytes ||
        real > kClpiArenaRealBytes - std::min(at, kClpiArenaRealBytes)) {
        AppLog("clpinfoGetBuffer: Out of buffer space!");
        return nullptr;
    }
    u8* block = h->arena + at;
    std::memset(block, 0, real);
    h->fill += static_cast<u32>(charge);
    h->used = at + real;
    return block;
}

int ClpInfoMgrCreate(void) {
    if (hClpInfo) {
        AppLog("ClpInfoMgrCreate: Database already created!");
        return DbCode(DbResult::Fail);
    }
    void* memory = OS_MemAlloc(sizeof(ClpInfoMgrHandle));
    if (!memory) {
        AppLog("ClpInfoMgrCreate: Failed to create clip info module handle!");
        return DbCode(DbResult::Fail);
    }
    auto* h = new (memory) ClpInfoMgrHandle{};
    h->arena = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(kClpiArenaRealBytes)));
    if (!h->arena) {
        AppLog("ClpInfoMgrCreate: Failed to create buffer!");
        OS_MemFree(h);
        return DbCode(DbResult::Fail);
    }
    hClpInfo = h;
    return DbCode(DbResult::Ok);
}

int ClpInfoMgrLoad(u32 clipNumber, const char* directory, const char* backupDirectory) {
    if (!hClpInfo) {
        AppLog("ClpInfoMgrLoad: Database not created!");
        return DbCode(DbResult::Fail);
    }
    BdmvPath mainPath{}, twinPath{};
    if (!bdmvBuildPath(mainPath, "ClpInfoMgrLoad", directory, clipNumber, kClipExt) ||
        !bdmvBuildPath(twinPath, "ClpInfoMgrLoad", backupDirectory, clipNumber, kClipExt))
        return DbCode(DbResult::Io);
    BdmvFilePair files(mainPath.data(), twinPath.data());
    return LoadClip(clipNumber, files);
}

int ClpInfoMgrLoadFromBytes(u32 clipNumber, std::optional<std::span<const u8>> main,
                            std::optional<std::span<const u8>> backup) {
    BdmvFilePair files = BdmvFilePair::fromBytes(main, backup);
    return LoadClip(clipNumber, files);
}

int ClpInfoMgrUnload(void) {
    ClpInfoMgrHandle* h = hClpInfo;
    if (!h) {
        AppLog("ClpInfoMgrUnload: Database not created!");
        return DbCode(DbResult::Fail);
    }
    h->slots.fill(nullptr);
    h->count = 0;
    h->fill = 0;
    h->used = 0;
    return DbCode(DbResult::Ok);
}

int ClpInfoMgrDelete(void) {
    ClpInfoMgrHandle* h = hClpInfo;
    if (!h) {
        AppLog("ClpInfoMgrDelete: Database doesn't exist!");
        return DbCode(DbResult::Fail);
    }
    (void)ClpInfoMgrUnload();
    OS_MemFree(h->arena);
    OS_MemFree(h);
    hClpInfo = nullptr;
    return DbCode(DbResult::Ok);
}
