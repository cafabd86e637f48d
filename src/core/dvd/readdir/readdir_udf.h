// The UDF walk of the directory reader over any source of 2048-byte sectors,
// so that the navigator (shared sector buffer), the medium detection (a
// buffer of its own) and the fuzz target run the same code.
#pragma once

#include <span>

#include "core/dvd/readdir/readdir.h"
#include "util/types.h"

// 0 when `count` sectors from `sector` were read into `out`.
struct ReaddirSectorSource {
    int (*read)(void* context, u32 sector, u8* out, u32 count);
    void* context;
};

struct ReaddirWalk {
    ReaddirSectorSource source;
    std::span<u8> window;  // reads land here; a read larger than the window fails
    u8* inProgress;        // cleared by the failing exits, as the navigator expects
};

constexpr u32 kReaddirBatchSectors = 30;
constexpr u32 kReaddirSearchSectors = 5;  // the most the VIDEO_TS search reads at once

// The VIDEO_TS search on a UDF disc: the partition start, or kFindReadFailed
// / kFindNoStructure. Sets vmg.found and leaves the block of the VIDEO_TS
// directory's File Entry in vmg.ifoLba.
int ReaddirUdfFindVideoTs(ReaddirWalk& walk, VMG_FILE_STRUCT& vmg, u8* disc_id);

// What follows a successful search: lists VIDEO_TS and fills vmg and vts from
// the File Entries of the listed files. kReaddirOk, kReaddirNoMedium (no
// memory), kReaddirReadError, kReaddirNoUdf (a malformed File Entry) or
// kReaddirNoVideoTsFiles. Needs a window of kReaddirBatchSectors sectors.
int ReaddirUdfListVideoTs(ReaddirWalk& walk, u32 partitionStart, VMG_FILE_STRUCT& vmg,
                          std::span<VTS_FILE_STRUCT, kVtsFiles> vts);
