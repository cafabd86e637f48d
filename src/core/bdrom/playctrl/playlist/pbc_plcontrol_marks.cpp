// Mark table access and the mark a playlist starts on.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_marks.h"

#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "util/log.h"

const tagPLAYLISTMARK_db& PbcPLCtrlMarks(const char* caller) {
    static const tagPLAYLISTMARK_db kNoMarks{};
    tagPLAYLISTMARK_db* marks = nullptr;
    if (MPLSGetPlayMark(&marks) != 0 || !marks) {
        AppLog("%s: MPLSGetPlayMark() FAILED!", caller);
        return kNoMarks;
    }
    return *marks;
}

u16 PbcPLCtrlMarkInForce(const tagPLAYLISTMARK_db& marks, u16 playItem, u32 time, u8 typeMask) {
    const i32 index = PbcPLCtrlCalculatePLMark(&marks, playItem, time, typeMask);
    // The index counts only the marks of the mask; -1 (before the first)
    // becomes 65535.
    i32 counted = -1;
    for (u32 m = 0; m < marks.number_of_PlayList_marks && m < MPLS_MAX_MARKS; ++m) {
        const tagPLAYLISTMARK_ENTRY_db& mark = marks.mark[m];
        if (!(mark.mark_type & typeMask) || ++counted != index) continue;
        // Clips of different items share time stamps (each starts near the
        // same PTS): only a mark of the start item can lie at the start.
        if (mark.ref_to_PlayItem_id == playItem && mark.mark_time_stamp == time) return 0xFFFF;
        break;
    }
    return static_cast<u16>(index);
}
