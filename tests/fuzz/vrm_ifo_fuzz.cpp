// The DVD-VR management-information reader over arbitrary VR_MANGR.IFO
// bytes: the load under both preferences, every on-demand table the loaded
// counts name, the queries, the durations and the searches; every input ends
// unloaded, with nothing left allocated or open.
//
// Input: the file's bytes. The file lies below a platform root of the run's
// own, without a backup copy, so each read that does not fit fails.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_sru.h"
#include "os/os.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/sys.h"

namespace {

namespace fs = std::filesystem;

// Writes each input out as the disc's management file, loads it into the global gsIfoHandle and
// calls the reader's functions on the result. Rig is built once per process and fixes the path;
// each input overwrites the file there. Exercise walks one program or playlist: it selects a cell,
// then the object that cell names, and only then runs the searches, which are passed neither, so
// the order matters. Nearly all results are discarded; what is checked is that the unload succeeds
// and the resource counts return to their start.
struct Rig {
    fs::path file;
    Rig() {
        const fs::path root = fs::path(fuzz::ScratchFolder("vrm_ifo_fuzz")) / "root";
        fs::create_directories(root / "mnt/cdrom/DVD_RTAV");
        SysSetRootDir(root.c_str());
        file = root / "mnt/cdrom/DVD_RTAV/VR_MANGR.IFO";
    }
};

void Exercise(u32 kind, u8 number) {
    // The index is unchecked: number is 1-based, and the loops that call this keep it within the
    // loaded count.
    const IFO_PGPL_INFO& s = (kind == 0 ? gsIfoHandle.asPgInfo : gsIfoHandle.asPlInfo)[number - 1];
    const u16 cells = s.usCellNs < 8 ? s.usCellNs : 8;
    // Goes one past the clamped count: with 3 cells, c = 4 asks for a cell that does not exist;
    // with 20, c stops at 9, still a real one.
    for (u16 c = 1; c <= cells + 1; ++c) {
        if (VRM_IFO_UpdateCellInfo(kind, number, c) != 0) continue;
        const IFO_CELL_INFO* cell = gsIfoHandle.psCellInfo;
        if (IFO_CELL_TYPE(cell) == IFO_CELL_MOVIE) {
            if (VRM_IFO_UpdateMVobi(cell->usMVobiNo) == 0) {
                u32 addr = 0;
                (void)VRM_SRU_VobTimeSearch(cell->ullStartTm + 90000, &addr);
                VRM_CELL_TIME_RANGE range{};
                (void)VRM_SRU_CellTimeSearch(&range);
                VRM_TRICK_ENTRY entries[16]{};
                VRM_TRICK_TABLE table{16, entries};
                (void)VRM_SRU_UpdateTrickPlayInfo(&table);
            }
        } else if (VRM_IFO_UpdateSVogi(cell->usSVogiNo) == 0) {
            VRM_STILL_VOB_LOC still{};
            (void)VRM_SRU_StillVobSearch(cell->ucFirstSVob, &still);
            if (still.usSAagNo && VRM_IFO_UpdateSAagi(still.usSAagNo) == 0) {
                VRM_ADD_AUDIO_LOC a{};
                (void)VRM_SRU_StillAddAudioSearch(static_cast<u8>(still.usAaUnitNo), &a);
            }
            IFO_STILL_EP eps[1024];
            // The call is given no array size, so this test alone keeps a larger count from the
            // file from overrunning eps.
            if (cell->usEpNs <= 1024) (void)VRM_SRU_UpdateStillCellEntPointInfo(eps);
        }
        (void)VRM_SRU_GetCurCellPbTime();
        (void)VRM_SRU_GetCellEpNs();
        IFO_CELL_STI sti{};
        (void)VRM_IFO_GetCellStiInfo(kind, number, c, &sti);
    }
    u8 text[64];
    (void)VRM_IFO_GetPgPlPrmTxtInfo(kind, number, 1, text);
    IFO_HMSF hmsf{};
    VRM_SEARCH_RESULT r{};
    // 0 lies below the first 1-based number, and 1 and 2 may lie past a short list's end.
    for (u16 n : {0, 1, 2}) {
        (void)VRM_IFO_GetEntryPointDuration(kind, number, n, &hmsf);
        (void)VRM_IFO_GetBookmarkDuration(kind, number, n, &hmsf);
        (void)VRM_IFO_GetBookMarkInfo(kind, number, n, 0, text);
        (void)VRM_SRU_PgPlEpSearch(kind, number, n, &r);
        (void)VRM_SRU_PgPlBookmarkSearch(kind, number, n, &r);
    }
    const u8 time[4] = {0, 0, 3, 0};
    (void)VRM_SRU_PgPlTimeSearch(kind, number, time, &r);
    VRM_THUMBNAIL_INFO t{};
    (void)VRM_SRU_GetThumbnailInfo(kind, number, &t);
    if (kind == 1) {
        u8 created[8];
        (void)VRM_SRU_GetPlaylistCreationTime(number, 1, created);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static Rig rig;
    {
        // The enclosing block closes the stream, so the bytes are flushed before VRM_IFO_Init
        // opens the file.
        std::ofstream out(rig.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    OS_ACCOUNTING before{};
    OS_GetAccounting(&before);
    VRM_SPM_Init();
    VRM_SPM_SetParam(IFO_ERASED_PREF, size & 1);
    if (VRM_IFO_Init() == 0) {
        // Flips the preference used for the load: a size of 5 loads with 1 and rebuilds the
        // metadata with 0. The counts below are read after that.
        VRM_SPM_SetParam(IFO_ERASED_PREF, ~size & 1);
        (void)VRM_IFO_UpdatePgPlMetadata();
        // The limit of 4 also ends the loop for a count of 255, which a u8 p could never exceed.
        for (u8 p = 1; p <= gsIfoHandle.ucPgNs && p <= 4; ++p) Exercise(0, p);
        for (u8 p = 1; p <= gsIfoHandle.ucPlNs && p <= 4; ++p) Exercise(1, p);
        u32 attrs[4];
        for (u8 sti : {0, 1, 64}) {
            (void)VRM_SRU_GetAudioAttributes(0, 1, sti, attrs);
            (void)VRM_SRU_GetAudioAttributes(1, 1, sti, attrs);
            (void)VRM_SRU_GetVideoAttributes(1, sti, attrs);
        }
    }
    // Runs after a failed load too, which must also unload without error.
    if (VRM_IFO_Deinit() != 0) abort();
    OS_ACCOUNTING after{};
    OS_GetAccounting(&after);
    if (after.allocations != before.allocations || after.files != before.files) abort();
    return 0;
}
