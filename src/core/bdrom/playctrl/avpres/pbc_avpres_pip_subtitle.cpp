// Whether the picture-in-picture subtitles are the ones to present: both
// display switches on and the running secondary video carrying some.
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "util/log.h"

namespace {

constexpr u32 kPipSubtitleOn = 1u << 30;        // PSR 2
constexpr u32 kSecondaryVideoShown = 1u << 31;  // PSR 14

}  // namespace

u32 PbcAvPresIsPipSTValid(tagPBC_HANDLE*) {
    u32 psr2 = 0, psr7 = 0, psr14 = 0;
    if (PbcRegGetPSR(2, &psr2) != 0 || PbcRegGetPSR(7, &psr7) != 0 || PbcRegGetPSR(14, &psr14) != 0) return 0;
    if (!(psr2 & kPipSubtitleOn) || !(psr14 & kSecondaryVideoShown)) return 0;
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(static_cast<u16>(psr7 & 0xFFFF), &item) != 0 || !item) {
        AppLog("PbcAvPresIsPipSTValid: Failed to get playitem info");
        return 0;
    }
    const u32 video = (psr14 >> 8) & 0xFF;
    const tagSTN_TABLE_db& stn = item->STN_table;
    if (video == 0 || video > stn.number_of_secondary_video_stream_entries || !stn.secondary_video) return 0;
    return stn.secondary_video[video - 1].number_of_PiP_PG_textST_ref_entries != 0 ? 1 : 0;
}
