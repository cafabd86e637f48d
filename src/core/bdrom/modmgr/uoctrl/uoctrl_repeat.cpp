// The repeat operation. A chapter or A-B repeat covers one play item; a play
// item that forbids random access cannot be repeated, and that is known
// before playback control is asked.
#include "core/bdrom/modmgr/uoctrl/uoctrl.h"
#include "core/bdrom/modmgr/uoctrl/uoctrl_gate.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "util/log.h"

namespace {

constexpr uoctrl::Operation kRepeat{"UOCtrlRepeat", uoctrl::kNoMask, "Failed to change repeat mode!"};
constexpr u32 kRepeatChapter = 4;
constexpr u32 kRepeatPointA = 5;  // A-B with only point A set

// The play item the repeat covers: the current one for an A-B repeat, the
// current chapter's for a chapter repeat. -1 with the line that says why.
int CoveredPlayItem(u32 value, tagPLAYITEM_db** item) {
    if (value == kRepeatChapter) {
        u32 chapter = 0;
        tagPLAYLISTMARK_ENTRY_db mark{};
        if (PlayCtrlGetPSR(5, &chapter) != 0 ||
            PlayCtrlGetMarkInfo(static_cast<u16>((chapter & 0xFFFF) - 1), 1, &mark) != 0) {
            AppLog("UOCtrlRepeat: Failed to get chapter mark info!\n");
            return -1;
        }
        if (MPLSGetPlayItem(mark.ref_to_PlayItem_id, item) == 0) return 0;
    } else if (uoctrl::CurrentPlayItem(item) == 0) {
        return 0;
    }
    AppLog("UOCtrlRepeat: Failed to get playitem info!\n");
    return -1;
}

}  // namespace

extern "C" i32 UOCtrlRepeat(u32 argument) {
    const u32 value = argument & 0xFFu;
    if (value == kRepeatChapter || value == kRepeatPointA) {
        // The play item is read under the reading guard, given back before
        // playback control is asked.
        const MplsReading reading;
        tagPLAYITEM_db* item = nullptr;
        if (CoveredPlayItem(value, &item) != 0) return uoctrl::kFailure;
        if (item->PlayItem_random_access_flag) return uoctrl::kProhibited;
    }
    return uoctrl::Run(kRepeat, [&] { return uoctrl::DoneIf(PlayCtrlSetRepeat(value)); });
}
