// The audio CD navigator's state as the host asks for it, read from the
// module record on the caller's thread without a lock.
#include "core/cdda/cdda_app_internal.h"

extern "C" {

u32 CddaAppGetState(void) { return CddaAppControl.playState; }

i32 CddaAppGetPlayRate(void) {
    const i32 speed = CddaAppControl.speed;
    return (speed < 0 ? -speed : speed) * 1000;
}

u32 CddaAppGetRepeatMode(void) {
    switch (CddaAppControl.repeatMode.load()) {
        case CDDA_REPEAT_TRACK:
            return 4;
        case CDDA_REPEAT_ALL:
            return 2;
        case CDDA_REPEAT_AB: {
            const u8 ab = CddaAppControl.abState;
            return ab == 1 ? 5 : ab == 2 ? 6 : 0;
        }
        default:
            return 0;
    }
}

u32 CddaAppIsRandomPlaybackOn(void) { return CddaAppControl.randomFlag; }

u32 CddaAppGetCurrentTrack(void) { return CddaAppControl.currentTrack; }

}  // extern "C"
