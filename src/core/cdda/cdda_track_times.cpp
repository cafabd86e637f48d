// Where the tracks of the parsed TOC lie: their sectors for the navigator and
// their count and lengths for the host.
#include "core/cdda/cdda_app_internal.h"
#include "core/cdda/cdda_toc_image.h"

namespace {

bool IsTrack(u32 track) {
    const CddaToc& toc = CddaAppControl.toc;
    return toc.firstTrack >= 1 && track >= toc.firstTrack && track <= toc.lastTrack;
}

// Start (PMIN:PSEC:PFRAME) of a track of the TOC, as M, S and F.
struct Msf {
    u32 m, s, f;
};

Msf StartOf(u32 track) {
    const u8* d = CddaTocDescriptor(CddaAppControl.toc.trackMap[track]);
    return {d[8], d[9], d[10]};
}

// Where a track ends: the next track's start, the lead-out after the last.
Msf NextStartOf(u32 track) {
    const CddaToc& toc = CddaAppControl.toc;
    if (track == toc.lastTrack) return {toc.leadOutM, toc.leadOutS, toc.leadOutF};
    return StartOf(track + 1);
}

}  // namespace

u32 cddaTrackStartSector(u8 track) {
    if (!IsTrack(track)) return 0;
    const Msf t = StartOf(track);
    return CdSectorFromFrames(CdFrames(t.m, t.s, t.f));
}

u32 cddaTrackEndSector(u8 track) {
    if (!IsTrack(track)) return 0xFFFFFFFF;
    const Msf next = NextStartOf(track);
    const u32 frames = CdFrames(next.m, next.s, next.f);
    return frames <= kCdPregapFrames ? 0xFFFFFFFF : frames - kCdPregapFrames - 1;
}

extern "C" {

u32 CddaAppGetNumberOfTracks(void) { return CddaAppControl.toc.lastTrack; }

u32 CddaAppGetChapterTotalTime(u32 track) {
    if (!IsTrack(track)) return 0;
    const Msf t = StartOf(track), next = NextStartOf(track);
    return CdSecondsOfMsf(next.m, next.s, next.f) - CdSecondsOfMsf(t.m, t.s, t.f);
}

}  // extern "C"
