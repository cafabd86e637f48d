// Repeat modes: the whole playlist, the current chapter, and A-B with its
// two points taken from the position when the host sets them.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/scenario/pbc_pbscenario.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "util/log.h"

namespace {

constexpr u8 kEntryMark = 1;

enum : u32 { kRepeatPlaylist = 3, kRepeatChapter = 4, kRepeatA = 5, kRepeatAB = 6 };

int RepeatPlaylist(tagPBC_HANDLE* handle) {
    u16 count = 0;
    tagPLAYITEM_db* first = nullptr;
    tagPLAYITEM_db* last = nullptr;
    if (MPLSGetNumberOfPlayItems(&count) != 0 || count == 0 || MPLSGetPlayItem(0, &first) != 0 || !first ||
        MPLSGetPlayItem(static_cast<u16>(count - 1), &last) != 0 || !last) {
        AppLog("PbcPbScenarioRepeeat: Failed to get playitem info");
        return -1;
    }
    handle->repeatAItem = 0;
    handle->repeatATime = first->IN_time;
    handle->repeatBItem = count - 1u;
    handle->repeatBTime = last->OUT_time;
    handle->repeatMode = kRepeatPlaylist;
    return 0;
}

int RepeatChapter(tagPBC_HANDLE* handle) {
    u32 chapter = 0;
    tagPLAYLISTMARK_db* marks = nullptr;
    (void)PbcRegGetPSR(5, &chapter);
    const int a = chapter >= 1 && chapter <= MPLS_MAX_MARKS && MPLSGetPlayMark(&marks) == 0 && marks
                      ? pbcScenarioMarkAt(*marks, static_cast<i32>(chapter - 1), kEntryMark)
                      : -1;
    if (a < 0) {
        AppLog("PbcPbScenarioRepeeat: Current Entry mark not found!");
        return -1;
    }
    const tagPLAYLISTMARK_ENTRY_db& start = marks->mark[a];
    u32 endItem = start.ref_to_PlayItem_id;
    u32 endTime = 0;
    const int b = pbcScenarioMarkAt(*marks, static_cast<i32>(chapter), kEntryMark);
    if (b >= 0) {
        endItem = marks->mark[b].ref_to_PlayItem_id;
        endTime = marks->mark[b].mark_time_stamp;
    } else {
        tagPLAYITEM_db* item = nullptr;
        if (MPLSGetPlayItem(start.ref_to_PlayItem_id, &item) != 0 || !item) {
            AppLog("PbcPbScenarioRepeeat: Failed to get playitem info");
            return -1;
        }
        endTime = item->OUT_time;
    }
    pbcScenarioClearRepeat(handle);
    handle->repeatAItem = start.ref_to_PlayItem_id;
    handle->repeatATime = start.mark_time_stamp;
    handle->repeatBItem = endItem;
    handle->repeatBTime = endTime;
    handle->repeatMode = kRepeatChapter;
    return 0;
}

int RepeatPointB(tagPBC_HANDLE* handle) {
    if (handle->repeatMode != kRepeatA) {
        AppLog("PbcPbScenarioRepeeat: Point A not set!");
        return -1;
    }
    u16 item = 0;
    u32 time = 0;
    (void)pbcScenarioPosition(handle, &item, &time);
    const bool aFirst =
        handle->repeatAItem < item || (handle->repeatAItem == item && handle->repeatATime <= time);
    if (!aFirst) {
        AppLog("PbcPbScenarioRepeeat: Invalid B point");
        return -1;
    }
    handle->repeatBItem = item;
    handle->repeatBTime = time;
    handle->repeatMode = kRepeatAB;
    if (handle->engineState == PBC_STATE_PAUSED) (void)PbcAvPresPauseOff(handle, 0, 0, 0);
    return 0;
}

}  // namespace

int PbcPbScenarioRepeat(tagPBC_HANDLE* handle, PbcParam mode, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcPbScenarioRepeeat: NULL handle!");
        return -2;
    }
    if (handle->engineState == PBC_STATE_STOPPED) {
        AppLog("PbcPbScenarioRepeeat: not playing!");
        return -1;
    }
    switch (static_cast<u8>(mode)) {
        case kRepeatPlaylist:
            return RepeatPlaylist(handle);
        case kRepeatChapter:
            return RepeatChapter(handle);
        case kRepeatA: {
            u16 item = 0;
            u32 time = 0;
            (void)pbcScenarioPosition(handle, &item, &time);
            pbcScenarioClearRepeat(handle);
            handle->repeatAItem = item;
            handle->repeatATime = time;
            handle->repeatMode = kRepeatA;
            return 0;
        }
        case kRepeatAB:
            return RepeatPointB(handle);
        default:
            pbcScenarioClearRepeat(handle);
            return 0;
    }
}
