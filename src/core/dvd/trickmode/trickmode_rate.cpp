// Trick play: the play rate goes to the presentation engine, and when the
// kind of playback changes (direction, decoding only selected pictures, or
// the pictures skipped) the stream is restarted at the current cell with the
// reader skipping VOBUs to match.
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr const char* kTrickmodeFile = "src/core/dvd/trickmode";
constexpr u32 kForward = 0;
constexpr u32 kBackward = 1;
constexpr u32 kNormalRate = 1000;
constexpr u32 kSingleStepRate = 1;
constexpr u8 kAnglePending = 0x0F;

// Skip codes by s (the skip factor plus one, 0 for none) from 16 on; below,
// forward 20 - s and backward s + 21.
struct SkipRow {
    u32 from;
    u32 forward;
    u32 backward;
};
constexpr SkipRow kSkipRows[] = {{120, 1, 40}, {60, 2, 39}, {20, 3, 38}, {16, 4, 37}};

bool Restarts(const _tagPE_ISTREAMCTRL_PLAYRATE& from, const _tagPE_ISTREAMCTRL_PLAYRATE& to) {
    if (from.direction != to.direction || from.trickFlag != to.trickFlag) return true;
    return from.trickFlag == 1 && from.skipCount != to.skipCount;
}

void SetRate(const _tagPE_ISTREAMCTRL_PLAYRATE& rate) {
    if (PEiStreamCtrlSetRate(tPE, &rate) != 0) AppLog("TMSetPlayRate -- PEiStreamCtrlSetRate() failed!");
}

// Sub-picture decoding follows the requested speed: only normal forward play
// and slower forward play decode every picture.
void FollowWithSubpictures(u32 rate, u32 backward, const _tagPE_ISTREAMCTRL_PLAYRATE& to) {
    if (rate > kNormalRate) {
        stop_spu_decode();
    } else if (backward != kForward) {
        return;
    } else if (to.trickFlag == 1) {
        stop_spu_decode();
    } else if (!spu_is_decode_on()) {
        start_spu();
    }
}

// When the reader cannot be stopped the engine stays paused at the old rate.
void Restart(const _tagPE_ISTREAMCTRL_PLAYRATE& from, const _tagPE_ISTREAMCTRL_PLAYRATE& to) {
    const bool held = OS_SemTakeTrack(semPlayrate, OS_WAIT_FOREVER, kTrickmodeFile, __LINE__) == 0;
    if (PEiStreamCtrlPause(tPE) != 0) AppLog("TMSetPlayRate -- PEiStreamCtrlPause() failed!");
    if (DRStop(tDR) != 0) {
        AppLog("TMSetPlayRate -- DRStop() failed!");
        if (held) OS_SemGive(semPlayrate);
        return;
    }
    if (PEiStreamCtrlStop(tPE, 1) != 0) AppLog("TMSetPlayRate -- PEiStreamCtrlStop() failed!");
    SetRate(to);
    if (held) OS_SemGive(semPlayrate);

    if (DRSetDVDSpeed(tDR, TMCalcSkipVOBU(to.skipCount, to.direction), to.trickFlag == 1 ? 1 : 0) != 0)
        AppLog("TMSetPlayRate -- DRSetDVDSpeed() failed!");
    if (PEiStreamCtrlPrefill(tPE, PE_ISTREAMCTRL_INPUT_MAIN, 0) != 0)
        AppLog("TMSetPlayRate -- PEiStreamCtrlPrefill() failed!");
    trick_rsm = (angle_change & kAnglePending) != 0 ? 2 : 1;
    if (from.direction == kForward && from.trickFlag == 0 && to.direction == kBackward)
        trick_resume_offset = trick_resume_offset_rewind;
    // The reader is stopped: a cell it cannot be asked for ends the PGC.
    if (!request_next_cell()) {
        trick_rsm = 0;
        pgc_play();
        return;
    }
    // Out of a backward step into a forward one the engine needs the rate again.
    if (from.direction == kBackward && from.rate == kSingleStepRate && to.direction == kForward &&
        to.rate == kSingleStepRate)
        SetRate(to);
}

}  // namespace

u32 TMCalcSkipVOBU(u32 skip_factor, u32 backward) {
    const u64 s = skip_factor == 0 ? 0 : static_cast<u64>(skip_factor) + 1;
    for (const SkipRow& row : kSkipRows)
        if (s >= row.from) return backward ? row.backward : row.forward;
    return backward ? static_cast<u32>(s) + 21 : 20 - static_cast<u32>(s);
}

void TMSetPlayRate(u32 rate, u32 backward) {
    const u32 direction = backward ? kBackward : kForward;
    _tagPE_ISTREAMCTRL_PLAYRATE from{};
    if (PEiStreamCtrlGetRate(tPE, &from) != 0) {
        AppLog("TMSetPlayRate -- PEiStreamCtrlGetRate() failed!");
        from = {};
        from.rate = kNormalRate;
    }
    _tagPE_ISTREAMCTRL_PLAYRATE to{};
    if (PEiStreamCtrlConfigPlayRateParam(tPE, rate, direction, &to) != 0) {
        AppLog("TMSetPlayRate -- PEiStreamCtrlConfigPlayRateParam() failed!");
        return;
    }
    if (!Restarts(from, to))
        SetRate(to);
    else
        Restart(from, to);
    FollowWithSubpictures(rate, direction, to);
}

void TMForwardPlay(u32 rate) { TMSetPlayRate(rate, kForward); }
void TMBackwardPlay(u32 rate) { TMSetPlayRate(rate, kBackward); }

i32 TMGetPlayRate() {
    const bool held = OS_SemTakeTrack(semPlayrate, OS_WAIT_FOREVER, kTrickmodeFile, __LINE__) == 0;
    _tagPE_ISTREAMCTRL_PLAYRATE now{};
    if (PEiStreamCtrlGetRate(tPE, &now) != 0) {
        AppLog("TMGetPlayRate -- PEiStreamCtrlGetRate() failed!");
        now = {};
    }
    if (held) OS_SemGive(semPlayrate);
    const i32 rate = static_cast<i32>(now.rate);
    return now.direction == kBackward ? -rate : rate;
}
