// The play time shown to the host: the engine's last reported sector against
// the current track's and the disc's extent, in whole seconds.
#include "core/cdda/cdda_app_internal.h"
#include "dr/dr_base/cd_address.h"

namespace {

// Turns the last reported sector into whole seconds, with mode choosing elapsed or remaining time
// for the track or the disc. Differences that could go negative end at 0, since a u32 would wrap
// to a huge time.
u32 Minus(u32 a, u32 b) { return a > b ? a - b : 0; }

}  // namespace

extern "C" u32 CddaAppGetPlayTime(u8 mode) {
    const tagCDDAAPPCONTROL& c = CddaAppControl;
    const u32 state = c.playState;
    if (state == CDDA_STATE_NOT_STARTED || state == CDDA_STATE_STOPPED) return 0;
    const u32 sector = c.ulCurrentPETime;
    const u8 track = c.currentTrack;
    const u32 position = CdSecondsOfSector(sector);
    const u32 leadOut = CdSecondsOfMsf(c.toc.leadOutM, c.toc.leadOutS, c.toc.leadOutF);
    const u32 trackStart = CdSecondsOfSector(cddaTrackStartSector(track));
    // The last track has no successor, so the lead-out ends it. With starts at 100 s and 300 s and
    // the position at 130 s, mode 0 gives 30 and mode 1 gives 170.
    const u32 nextStart =
        track >= c.toc.lastTrack ? leadOut : CdSecondsOfSector(cddaTrackStartSector(u8(track + 1)));
    switch (mode) {
        case 0:
            return sector == 0 ? 0 : position < trackStart ? position : position - trackStart;
        case 1:
            return sector == 0 ? Minus(nextStart, trackStart) : Minus(nextStart, position);
        case 2:
            return Minus(position, 2);
        case 3:
            return sector == 0 ? Minus(leadOut, trackStart) : Minus(leadOut, position);
        default:
            return 0;
    }
}
