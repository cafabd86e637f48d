// The audio CD navigator's state as the host asks for it, read from the
// module record on the caller's thread without a lock.
#include "core/cdda/cdda_app_internal.h"
#include "core/metanav/command_map/nav_command_map.h"

extern "C" {

u32 CddaAppGetState(void) { return CddaAppControl.playState; }

i32 CddaAppGetPlayRate(void) {
    const i32 speed = CddaAppControl.speed;
    return (speed < 0 ? -speed : speed) * 1000;
}

u32 CddaAppGetRepeatMode(void) {
    switch (CddaAppControl.repeatMode.load()) {
        case CDDA_REPEAT_TRACK:
            return navcmd::kHostRepeatTrack;
        case CDDA_REPEAT_ALL:
            return navcmd::kHostRepeatAll;
        case CDDA_REPEAT_AB: {
            const u8 ab = CddaAppControl.abState;
            if (ab == 1) return navcmd::kHostRepeatAbPointA;
            return ab == 2 ? navcmd::kHostRepeatAbBoth : navcmd::kHostRepeatOff;
        }
        default:
            return navcmd::kHostRepeatOff;
    }
}

u32 CddaAppIsRandomPlaybackOn(void) { return CddaAppControl.randomFlag; }

u32 CddaAppGetCurrentTrack(void) { return CddaAppControl.currentTrack; }

}  // extern "C"
