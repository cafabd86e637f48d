// Whether a time search can land: on a track of the disc (an absolute time)
// or inside the current track far enough before its end for a play to start.
#include "core/vcd/pbc/pbc.h"

namespace vcd {

namespace {

// A search closer than this to the track's end would end before it showed.
constexpr u32 kSearchEndMargin = 35;

}  // namespace

u8 timesearch_valid(u32 mode, u8* msf) {
    if (mode != 0) {
        const u8 last = cd_max_tno.load();
        if (last < 2) return 0;
        const u32 target = combine_msf(msf);
        for (u8 track = 2; track <= last && track <= 99; ++track) {
            com_tno_time_get(com_bintobcd(track), s_msf, e_msf);
            if (combine_msf(s_msf) <= target && target < combine_msf(e_msf)) return track;
        }
        return 0;
    }
    const u8 track = g_track.load();
    // A segment (track 1 under playback control) keeps the range its play set.
    if (!(g_pbc_on.load() == 1 && track == 1)) com_tno_time_get(com_bintobcd(track), s_msf, e_msf);
    const u32 target = com_tno_time_bcdtobin(s_msf) + com_tno_time_bcdtobin(msf);
    const u32 end = com_tno_time_bcdtobin(e_msf);
    if (end < kSearchEndMargin || target >= end - kSearchEndMargin) return 0;
    com_tno_time_bintobcd(target, msf);
    return pbc_end_flag.load() ? 0 : track;
}

}  // namespace vcd
