// The picture-in-picture PG/TextST change: the host names the n-th stream
// that the shown secondary video's entry lists, not a stream number.
#include <algorithm>

#include "core/bdrom/modmgr/uoctrl/uoctrl.h"
#include "core/bdrom/modmgr/uoctrl/uoctrl_gate.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "util/log.h"

namespace {

constexpr uoctrl::Operation kPIPPGandSTChange{"UOCtrlPIPPGandSTChange", 33,
                                              "Failed to change PiP PG/TextST stream!"};

// The n-th (1-based) PiP PG/TextST reference of the current secondary video
// stream's entry; false when the play item has no such entry or reference.
bool ReferenceOf(const tagPLAYITEM_db& item, u32 n, u32& reference) {
    u32 psr14 = 0;
    if (PlayCtrlGetPSR(14, &psr14) != 0) return false;
    const u32 video = (psr14 >> 8) & 0xFFu;
    const tagSTN_TABLE_db& stn = item.STN_table;
    if (video == 0 || video > stn.number_of_secondary_video_stream_entries || !stn.secondary_video)
        return false;
    const tagSEC_VIDEO_ENTRY_db& entry = stn.secondary_video[video - 1];
    const u32 references = std::min<u32>(entry.number_of_PiP_PG_textST_ref_entries, MPLS_MAX_STREAM_REFS);
    if (n == 0 || n > references) return false;
    reference = entry.PiP_PG_textST_stream_id_ref[n - 1];
    return true;
}

}  // namespace

extern "C" i32 UOCtrlPIPPGandSTChange(u32 entry) {
    return uoctrl::Run(kPIPPGandSTChange, [&] {
        u32 reference = 0;
        {
            // The play item is read under the reading guard, given back
            // before playback control is asked.
            const MplsReading reading;
            tagPLAYITEM_db* item = nullptr;
            if (uoctrl::CurrentPlayItem(&item) != 0) {
                AppLog("UOCtrlPIPPGandSTChange: failed to get playitem info!\n");
                return uoctrl::Outcome::FailedQuietly;
            }
            if (!ReferenceOf(*item, entry, reference)) return uoctrl::Outcome::FailedQuietly;
        }
        return uoctrl::DoneIf(PlayCtrlPIPSubtitleChange(reference + 1));
    });
}
