// "MusicNavTimer": every 250 ms, with musicSem held, it follows the decoder's
// audio time in normal play, moves the position by elapsed time and rate in
// trick play, and announces the end of a file when the position reaches the
// end, the decoder stalls or a rewind reaches the beginning.
#include "core/music/music_app.h"

#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr const char* kPath = "src/core/music/music_app";
constexpr u32 kCycleMs = 250;
constexpr i32 kNormalSpeed = 1000;
constexpr u32 kEndMarginMs = 250;
constexpr u32 kNearEndMs = 1000;
constexpr u32 kNearEndStallMs = 2500;
constexpr i32 kRewindEndMs = 2000;
constexpr double kPtsPerMs = 45.0;
// The decoder's word for "nothing presented yet".
constexpr u32 kNoPts = 0xFFFFFFFFu;

}  // namespace

u32 MusicApp_musicTimerEntry(void* context) {
    if (!context) return 0;
    return static_cast<u32>(static_cast<MusicApp*>(context)->musicTimer());
}

int MusicApp::musicTimer() {
    TimerClock clock{OS_GetTicks(), 0, 0};
    (void)OS_TaskDelayMsec(kCycleMs);
    (void)OS_SemTakeTrack(musicSem, OS_WAIT_FOREVER, kPath, __LINE__);
    for (;;) {
        if (terminated) {
            AppLog("%s:%d give musicSem TERMINATE\n", "musicTimer", __LINE__);
            (void)OS_SemGive(musicSem);
            AppLog("%s: Terminating!!!\n", "musicTimer");
            return 0;
        }
        const u32 now = OS_GetTicks();
        if (!timerCycle(clock, now)) {
            (void)OS_SemGive(musicSem);
            clock.previousTicks = now;
        }
        (void)OS_TaskDelayMsec(kCycleMs);
        (void)OS_SemTakeTrack(musicSem, OS_WAIT_FOREVER, kPath, __LINE__);
    }
}

bool MusicApp::timerCycle(TimerClock& clock, u32 now) {
    if (!playing || currPlaySpeed == 0) return false;
    const u32 duration = mediaHeader.duration;
    if (currPlaySpeed == kNormalSpeed) {
        u32 pts = 0, stc = 0;
        if (PEiStreamCtrlGetAudPTS(peHandle, &pts, &stc) == 0) {
            // Before its first frame the decoder is at the start: a decoder
            // that never presents one then stalls there and ends the item.
            const u32 decoderMs = pts == kNoPts ? 0 : static_cast<u32>(static_cast<double>(pts) / kPtsPerMs);
            if (decoderMs == clock.lastDecoderMs) {
                clock.stallMs += kCycleMs;
            } else {
                clock.lastDecoderMs = decoderMs;
                clock.stallMs = 0;
            }
        } else {
            AppLog("%s: PEiStreamCtrlGetAudPTS Failed!!!\n", "musicTimer");
        }
        if (clockMode == 2 && static_cast<i32>(clock.lastDecoderMs) >= currTime) {
            clockMode = 1;
            currTime = static_cast<i32>(clock.lastDecoderMs);
        } else if (clockMode == 1) {
            currTime = static_cast<i32>(clock.lastDecoderMs);
        }
    } else {
        const i64 elapsedMs = OS_TickDiff(now, clock.previousTicks) / 1000;
        i64 position = currTime + elapsedMs * (currPlaySpeed / 1000);
        if (position < 0) {
            AppLog("%s: TrickRate START_OF_FILE (PTS=%d Duration=%d)\n", "musicTimer", static_cast<int>(position),
                   static_cast<int>(duration));
            position = 0;
        } else if (duration != 0 && position > duration) {
            // An unknown duration (0) is no end to clamp at.
            AppLog("%s: TrickRate END_OF_FILE (PTS=%d Duration=%d)\n", "musicTimer", static_cast<int>(position),
                   static_cast<int>(duration));
            position = duration;
        }
        currTime = static_cast<i32>(position);
    }

    // With an unknown duration only the stall and the decoder's own end can
    // end the item: its remaining time is not known.
    const bool known = duration != 0;
    const i64 remaining = static_cast<i64>(duration) - currTime;
    bool ended = false;
    if (currPlaySpeed == kNormalSpeed) {
        ended = clock.stallMs > stallLimit ||
                (known && (remaining < kEndMarginMs || (remaining < kNearEndMs && clock.stallMs > kNearEndStallMs)));
        if (ended)
            AppLog("%s: Simulate DecodeDone Normal_PlayRate %d/%d/%d milliSecs\n", "musicTimer", currTime,
                   static_cast<int>(duration), static_cast<int>(clock.stallMs));
    } else if (currPlaySpeed > kNormalSpeed) {
        ended = known && remaining < kNearEndMs;
        if (ended)
            AppLog("%s: Simulate DecodeDone at %d/%d/%d milliSecs\n", "musicTimer", currTime,
                   static_cast<int>(duration), static_cast<int>(clock.stallMs));
    } else if (currPlaySpeed < 0 && currTime <= kRewindEndMs) {
        AppLog("%s: Rewinding - Simulate DecodeDone at %d/%d milliSecs\n", "musicTimer", currTime,
               static_cast<int>(duration));
        clock.stallMs = 0;
        currTime = 0;
        announceEndOfFile();
        (void)OS_SemGive(musicSem);
        clock.previousTicks = now;
        return true;
    }
    if (!ended) return false;
    currTime = static_cast<i32>(duration);
    currPlaySpeed = kNormalSpeed;
    announceEndOfFile();
    (void)OS_SemGive(musicSem);
    clock.stallMs = 0;
    clock.previousTicks = now;
    return true;
}

void MusicApp::announceEndOfFile() {
    decodeDoneExpected = true;
    u8 empty[8] = {};
    (void)peEvent(PE_EVENT_DECODE_DONE, empty);
}
