// Positions of the loaded playlist as playlist times and as mark indexes:
// what the location registers, the chapter register and the mark queries
// are computed from.
#include <algorithm>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "util/log.h"

namespace {

bool IsSequential() {
    tagAPPINFOPLAYLIST_db* info = nullptr;
    // Without the AppInfo the table is read in its own order, as for a sequential playlist.
    if (MPLSGetAppInfo(&info) != 0 || !info) return true;
    return info->PlayList_playback_type != 2 && info->PlayList_playback_type != 3;
}

}  // namespace

int PbcPLCtrlGetPlayListTime(tagPBC_HANDLE*, u16 playItem, u32 time, u32* out) {
    if (!out) {
        AppLog("PbcPLCtrlGetPlayListTime: NULL pointer!\n");
        return -2;
    }
    u32 sum = 0;
    for (u16 i = 0;; ++i) {
        tagPLAYITEM_db* item = nullptr;
        if (MPLSGetPlayItem(i, &item) != 0 || !item) {
            AppLog("PbcPLCtrlGetPlayListTime: Failed to get playitem info\n");
            return -1;
        }
        if (i == playItem) {
            if (time < item->IN_time) {
                AppLog("PbcPLCtrlGetPlayListTime: Invalid play item time\n");
                return -1;
            }
            *out = sum + (time - item->IN_time);
            return 0;
        }
        sum += item->OUT_time - item->IN_time;
    }
}

i32 PbcPLCtrlCalculatePLMark(const tagPLAYLISTMARK_db* marks, u16 playItem, u32 time, u8 typeMask) {
    if (!marks) return 0;
    const bool sequential = IsSequential();
    const u32 total = std::min<u32>(marks->number_of_PlayList_marks, MPLS_MAX_MARKS);
    i32 counted = 0;
    i32 answer = 0;
    bool itemSeen = false;
    for (u32 k = 0; k < total; ++k) {
        const tagPLAYLISTMARK_ENTRY_db& mark = marks->mark[k];
        if (!(mark.mark_type & typeMask)) continue;
        ++counted;
        if (mark.ref_to_PlayItem_id == playItem) {
            if (time < mark.mark_time_stamp) return counted - 2;
            itemSeen = true;
        } else if (itemSeen) {
            // Past the item's own marks: in a random or shuffle playlist too,
            // since the table's later marks belong to items not playing now.
            return counted - 2;
        } else if (mark.ref_to_PlayItem_id > playItem && sequential) {
            return counted - 2;
        }
        answer = counted - 1;
    }
    return answer;
}
