// The lookups and bookkeeping the playback scenario's handlers share: marks
// by ordinal and by the host's mark argument, the repeat state, the
// abort-complete post, the position registers and the playlist load.
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/scenario/pbc_pbscenario.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u8 kEntryMark = 1;
constexpr u32 kChapterKind = 1;

}  // namespace

// Types 2 and 3 are the two orders treated as random or shuffle; any other value answers false.
bool pbcScenarioIsRandom(const tagAPPINFOPLAYLIST_db& app) {
    return app.PlayList_playback_type == 2 || app.PlayList_playback_type == 3;
}

// On 0 both pointers are set and may be dereferenced. On -1 the first may be set and the second
// not, so callers must drop both.
int pbcScenarioPlaylistTables(const char* caller, tagAPPINFOPLAYLIST_db** app, tagPLAYLISTMARK_db** marks) {
    if (MPLSGetAppInfo(app) != 0 || !*app) {
        AppLog("%s: Failed to get playlist info!", caller);
        return -1;
    }
    if (MPLSGetPlayMark(marks) != 0 || !*marks) {
        AppLog("%s: Failed to get playmark table!", caller);
        return -1;
    }
    return 0;
}

// Walks the table and counts only marks that match the mask. With mark types 1, 2, 1, mask 1 and
// ordinal 1, entry 0 raises the count to 1, entry 1 is skipped, and entry 2 matches, so the answer
// is 2, a table position and not an ordinal.
int pbcScenarioMarkAt(const tagPLAYLISTMARK_db& marks, i32 ordinal, u8 typeMask) {
    if (ordinal < 0) return -1;
    i32 seen = 0;
    // The count comes from the playlist data, so it is capped at the array size before it bounds
    // the loop.
    const u32 count =
        marks.number_of_PlayList_marks < MPLS_MAX_MARKS ? marks.number_of_PlayList_marks : MPLS_MAX_MARKS;
    for (u32 k = 0; k < count; ++k) {
        if (!(marks.mark[k].mark_type & typeMask)) continue;
        if (seen++ == ordinal) return static_cast<int>(k);
    }
    return -1;
}

int pbcScenarioFindMark(const char* caller, u32 mark, u32 kind, PbcScenarioTarget* target) {
    tagAPPINFOPLAYLIST_db* app = nullptr;
    tagPLAYLISTMARK_db* marks = nullptr;
    if (pbcScenarioPlaylistTables(caller, &app, &marks) != 0) return -1;
    if (pbcScenarioIsRandom(*app) && kind != 0) {
        AppLog("%s: Operation invalid!", caller);
        return -1;
    }
    int at = -1;
    // Kind 1 goes through the ordinal lookup: mark 3 becomes ordinal 2 among the entry marks. The
    // other branch uses the number directly as a table position, whatever the mark's type.
    if (kind == kChapterKind) {
        // Chapter numbers count from 1; 0 and anything past the int range name none.
        if (mark >= 1 && mark <= MPLS_MAX_MARKS)
            at = pbcScenarioMarkAt(*marks, static_cast<i32>(mark - 1), kEntryMark);
    } else if (mark < marks->number_of_PlayList_marks && mark < MPLS_MAX_MARKS) {
        at = static_cast<int>(mark);
    }
    if (at < 0) {
        AppLog("%s: specified entry mark not found!", caller);
        return -1;
    }
    const tagPLAYLISTMARK_ENTRY_db& entry = marks->mark[at];
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(entry.ref_to_PlayItem_id, &item) != 0 || !item) {
        AppLog("%s: Failed to get playitem info", caller);
        return -1;
    }
    target->playItem = entry.ref_to_PlayItem_id;
    // With IN time 5000 and a mark at 9000, kind 1 into an item whose flag is 1 starts at 5000;
    // with another kind, or the flag clear, it starts at 9000.
    target->time = kind == kChapterKind && item->PlayItem_random_access_flag == 1 ? item->IN_time
                                                                                  : entry.mark_time_stamp;
    return 0;
}

void pbcScenarioClearRepeat(tagPBC_HANDLE* handle) {
    handle->repeatMode = 0;
    handle->repeatAItem = 0;
    handle->repeatATime = 0;
    handle->repeatBItem = 0;
    handle->repeatBTime = 0;
    handle->repeatJumpPending = 0;
}

// The semaphore is held across the whole post. A failed post is logged but not returned, so the
// caller carries on either way.
void pbcScenarioPostAbortComplete(tagPBC_HANDLE* handle, const char* failure) {
    (void)OS_SemTakeTrack(handle->abortSafe, OS_WAIT_FOREVER, __FILE__, __LINE__);
    if (pbcEngineSendMessage(PBCENGINE_MSGTYPE_ABORT_COMPLETE, handle, 0, 0, 0, 0) != 0)
        AppLog("%s", failure);
    (void)OS_SemGive(handle->abortSafe);
}

int pbcScenarioPosition(tagPBC_HANDLE* handle, u16* playItem, u32* time) {
    u32 psr7 = 0;
    (void)OS_SemTakeTrack(handle->registerLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    // The register layer does no locking, so one hold of the lock covers both reads and keeps item
    // and time a matching pair. If a read fails, `time` may be left untouched, which is why
    // callers preset it.
    const int result = PbcRegGetPSR(7, &psr7) == 0 && PbcRegGetPSR(8, time) == 0 ? 0 : -1;
    (void)OS_SemGive(handle->registerLock);
    *playItem = static_cast<u16>(psr7 & 0xFFFF);
    return result;
}

bool pbcScenarioValidPlaylist(const char* caller, u32 playlist) {
    if (playlist <= kPbcMaxPlaylistNumber) return true;
    AppLog("%s: Invalid playlist number %u", caller, playlist);
    return false;
}

int pbcScenarioLoadPlaylist(tagPBC_HANDLE* handle, const char* caller, u32 playlist) {
    if (!pbcScenarioValidPlaylist(caller, playlist)) return -1;
    if (MPLSLoad(playlist, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/") != 0) {
        AppLog("%s: Could not parse playlist", caller);
        return -1;
    }
    // Set only after a successful load; a refused number or a failed parse returns before it.
    handle->playlistLoaded = 1;
    return 0;
}

u32 pbcScenarioRestartFlag(tagPBC_HANDLE* handle, u32 playlist, u32 previousPlaylist) {
    i32 state = 0;
    // All three conditions must hold to skip the setup: a different playlist or a failed state
    // query gives 1, the full restart.
    if (playlist == previousPlaylist && PEiStreamCtrlGetState(handle->peHandle, &state) == 0 && state == 3)
        return 0;
    return 1;
}
