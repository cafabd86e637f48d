// Queries of the loaded playlist and of the position in it: duration and
// play-item counts, the marks, the current playlist time and mark, and the
// elapsed time of an asynchronous picture-in-picture sub path.
#include <algorithm>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"

namespace {

// These registers tie the queries below together: PSR 7 selects the play item, PSR 8 gives the
// presentation time, and PSR 14 carries the secondary video selection. Queries that follow
// database records hold an MplsReading until they return, and copy out or compute plain values
// while it is held. Most report failure as 0, so 0 can also be a real answer; PlayCtrlGetMarkInfo
// returns a status instead.
constexpr u32 kPsrPlayItem = 7;
constexpr u32 kPsrPresentationTime = 8;
constexpr u32 kPsrSecondaryStreams = 14;
constexpr u8 kSubPathClip = 2;
constexpr u8 kAsyncPipSubPath = 6;

// The result starts at 0 and the read's status is dropped, so a failed read that writes nothing
// gives 0. Code that must tell failure from a real 0 calls PbcRegGetPSR itself, as
// PlayCtrlGetCurrentPlayListTime does.
u32 Psr(u32 n) {
    u32 value = 0;
    (void)PbcRegGetPSR(n, &value);
    return value;
}

bool IsStopped(const tagPBC_HANDLE& handle) { return handle.engineState.load() == PBC_STATE_STOPPED; }

// The returned table still belongs to the playlist database, so the caller must hold an
// MplsReading for as long as it uses the pointer. `bare` only selects which log function reports
// the failure.
const tagPLAYLISTMARK_db* Marks(const char* fn, bool bare) {
    tagPLAYLISTMARK_db* marks = nullptr;
    if (MPLSGetPlayMark(&marks) == 0 && marks) return marks;
    if (bare)
        AppLogBare("%s: failed to get playlist mark info!\n", fn);
    else
        AppLog("%s: failed to get playlist mark info!\n", fn);
    return nullptr;
}

// The marks whose type shares a bit with the mask, in table order.
template <class Visit>
void ForEachMarkOfType(const tagPLAYLISTMARK_db& marks, u8 typeMask, Visit visit) {
    // The stored count is capped so that the index never reaches MPLS_MAX_MARKS, whatever the
    // table claims.
    const u32 total = std::min<u32>(marks.number_of_PlayList_marks, MPLS_MAX_MARKS);
    u32 counted = 0;
    for (u32 k = 0; k < total; ++k) {
        if (!(marks.mark[k].mark_type & typeMask)) continue;
        // The number passed on counts matching marks only, from 0, and is not the table position.
        // With mark types 1, 2, 1 and mask 1, the visitor gets table entry 0 as number 0 and entry
        // 2 as number 1. Returning true ends the walk; a mask of 0 matches nothing.
        if (visit(marks.mark[k], counted++)) return;
    }
}

// The play-item count of the loaded playlist; false (logged) without one.
bool PlayItemCount(const char* fn, u16* count) {
    if (MPLSGetNumberOfPlayItems(count) == 0) return true;
    AppLog("%s: Failed to get number of playitems!\n", fn);
    return false;
}

}  // namespace

u32 PlayCtrlGetPlayListDuration() {
    // The records read here belong to the playlist database; a load on the
    // engine task must not free them meanwhile.
    const MplsReading reading;
    static constexpr const char* fn = "PlayCtrlGetPlayListDuration";
    if (!PlayCtrlEngineFor(fn)) return 0;
    u16 count = 0;
    if (!PlayItemCount(fn, &count)) return 0;
    u32 sum = 0;
    for (u16 i = 0; i < count; ++i) {
        tagPLAYITEM_db* item = nullptr;
        // One unreadable item makes the whole result 0, so a partial sum is never returned as a
        // duration.
        if (MPLSGetPlayItem(i, &item) != 0 || !item) {
            AppLog("%s: Failed to get playitem info\n", fn);
            return 0;
        }
        // Two items running from 100 to 400 and from 50 to 250 add 300 and 200, giving 500.
        sum += item->OUT_time - item->IN_time;
    }
    return sum;
}

u16 PlayCtrlGetNumberOfPlayItems() {
    static constexpr const char* fn = "PlayCtrlGetNumberOfPlayItems";
    if (!PlayCtrlEngineFor(fn)) return 0;
    u16 count = 0;
    return PlayItemCount(fn, &count) ? count : 0;
}

// Unlike PlayCtrlGetNumberOfPlayItems, the count is asked for the playlist number passed in, and
// its failure message includes that number.
u16 PlayCtrlGetNumberOfPlayItemsInPL(u32 playlist) {
    static constexpr const char* fn = "PlayCtrlGetNumberOfPlayItemsInPL";
    if (!PlayCtrlEngineFor(fn)) return 0;
    u16 count = 0;
    if (MPLSGetNumberOfPlayItemsInPL(playlist, &count) != 0) {
        AppLog("%s: Failed to get number of playitems of playlist %lu!\n", fn,
               static_cast<unsigned long>(playlist));
        return 0;
    }
    return count;
}

u32 PlayCtrlGetNumberOfAudio() {
    const MplsReading reading;
    static constexpr const char* fn = "PlayCtrlGetNumberOfAudio";
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle || IsStopped(*handle)) return 0;
    u16 count = 0;
    tagPLAYITEM_db* item = nullptr;
    // An empty playlist answers 0 without a log line; only a current item that cannot be fetched
    // is logged.
    if (MPLSGetNumberOfPlayItems(&count) != 0 || count == 0) return 0;
    if (MPLSGetPlayItem(static_cast<u16>(Psr(kPsrPlayItem)), &item) != 0 || !item) {
        AppLog("%s: failed to get playitem info!\n", fn);
        return 0;
    }
    return item->STN_table.number_of_primary_audio_stream_entries;
}

// `index` is 0-based among the marks that match typeMask, so the same index can name different
// marks under different masks. Returns 0 when found and -1 otherwise; `out` is written only on
// success.
int PlayCtrlGetMarkInfo(u16 index, u8 typeMask, tagPLAYLISTMARK_ENTRY_db* out) {
    const MplsReading reading;
    static constexpr const char* fn = "PlayCtrlGetMarkInfo";
    if (!PbcGetHandle()) {
        AppLogBare("%s: playback control engine not created!\n", fn);
        return -1;
    }
    if (!out) {
        AppLogBare("%s: NULL POINTER!\n", fn);
        return -1;
    }
    const tagPLAYLISTMARK_db* marks = Marks(fn, true);
    if (!marks) return -1;
    bool found = false;
    ForEachMarkOfType(*marks, typeMask, [&](const tagPLAYLISTMARK_ENTRY_db& mark, u32 n) {
        // The entry is copied rather than pointed to, so the caller's record stays valid after the
        // reading guard is released.
        if (n != index) return false;
        *out = mark;
        found = true;
        return true;
    });
    if (found) return 0;
    AppLogBare("%s: Mark not found!\n", fn);
    return -1;
}

u16 PlayCtrlGetNumberOfMarks(u8 typeMask) {
    const MplsReading reading;
    static constexpr const char* fn = "PlayCtrlGetNumberOfMarks";
    if (!PlayCtrlEngineFor(fn)) return 0;
    const tagPLAYLISTMARK_db* marks = Marks(fn, false);
    if (!marks) return 0;
    u16 count = 0;
    ForEachMarkOfType(*marks, typeMask, [&](const tagPLAYLISTMARK_ENTRY_db&, u32) {
        ++count;
        // Returning false keeps the walk going, so every matching mark is counted.
        return false;
    });
    return count;
}

u16 PlayCtrlGetCurrentMark(u8 typeMask) {
    const MplsReading reading;
    static constexpr const char* fn = "PlayCtrlGetCurrentMark";
    if (!PlayCtrlEngineFor(fn)) return 0;
    const tagPLAYLISTMARK_db* marks = Marks(fn, false);
    if (!marks) return 0;
    const u16 item = static_cast<u16>(Psr(kPsrPlayItem));
    // The mark is worked out from the play item and time held in the registers at this moment,
    // limited to the types in typeMask.
    return static_cast<u16>(PbcPLCtrlCalculatePLMark(marks, item, Psr(kPsrPresentationTime), typeMask));
}

u32 PlayCtrlGetCurrentPlayListTime() {
    const MplsReading reading;
    static constexpr const char* fn = "PlayCtrlGetCurrentPlayListTime";
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle || IsStopped(*handle)) return 0;
    u32 item = 0;
    u32 time = 0;
    if (PbcRegGetPSR(kPsrPlayItem, &item) != 0) {
        AppLog("%s: Failed to get current playitem ID!\n", fn);
        return 0;
    }
    if (PbcRegGetPSR(kPsrPresentationTime, &time) != 0) {
        AppLog("%s: Failed to get current playitem time!\n", fn);
        return 0;
    }
    u32 playlistTime = 0;
    if (PbcPLCtrlGetPlayListTime(handle, static_cast<u16>(item), time, &playlistTime) != 0) {
        AppLog("%s: PbcPLCtrlGetPlayListTime failed!\n", fn);
        return 0;
    }
    // A register time of kPbcNoTime is passed on as it is, replacing the converted value, so
    // callers can recognise that no time is known. A failed conversion has already returned 0 by
    // then.
    return time == kPbcNoTime ? kPbcNoTime : playlistTime;
}

u32 PlayCtrlGetAsyncPIPElapsedTime() {
    const MplsReading reading;
    static constexpr const char* fn = "PlayCtrlGetAsyncPIPElapsedTime";
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle || IsStopped(*handle)) return 0;
    // The shift binds before the mask, so this takes bits 8-15: a register value of 0x0203 gives
    // stream 2, which is secondary_video[1].
    const u32 stream = Psr(kPsrSecondaryStreams) >> 8 & 0xFF;
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(static_cast<u16>(Psr(kPsrPlayItem)), &item) != 0 || !item) {
        AppLog("%s: Failed to get playitem info\n", fn);
        return 0;
    }
    const tagSTN_TABLE_db& stn = item->STN_table;
    // Stream numbers are 1-based and 0 means none is selected. Both bounds must hold before
    // `stream - 1` is used as an index.
    if (stream == 0 || stream > stn.number_of_secondary_video_stream_entries || !stn.secondary_video)
        return 0;
    const tagSTREAM_ENTRY_db& entry = stn.secondary_video[stream - 1].stream_entry;
    // ref_to_SubPath_id is followed only for this stream type; other types have no elapsed time
    // here and give 0 without a log line.
    if (entry.stream_type != kSubPathClip) return 0;
    tagSUBPATH_db* subPath = nullptr;
    if (MPLSGetSubPath(entry.ref_to_SubPath_id, &subPath) != 0 || !subPath) {
        AppLog("%s: Failed to get subpath info\n", fn);
        return 0;
    }
    if (subPath->SubPath_type != kAsyncPipSubPath) return 0;
    // The subtraction below reads SubPlayItem[0], so the sub path must have at least one entry.
    if (subPath->number_of_SubPlayItems == 0 || !subPath->SubPlayItem) {
        AppLog("%s: sub path %u has no sub-play-items\n", fn, static_cast<unsigned>(entry.ref_to_SubPath_id));
        return 0;
    }
    // Elapsed time is measured from the first sub-play-item's IN time: a current time of 10000
    // with an IN time of 9000 gives 1000.
    return handle->asyncPipTime.load() - subPath->SubPlayItem[0].SubPlayItem_IN_time;
}
