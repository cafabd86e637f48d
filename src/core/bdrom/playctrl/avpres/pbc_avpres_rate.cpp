// The play-rate commands: forward and backward play at a rate, pause on and
// off, still on and off. Each needs a paused or playing engine, and records
// the new rate in the handle only once it is in force.
#include "core/bdrom/playctrl/avpres/pbc_avpres_play.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kNormalRate = 1000;
constexpr u32 kPausedRate = 1;
constexpr u32 kStillRate = 0;

bool PausedOrPlaying(const tagPBC_HANDLE* handle) {
    const u32 state = handle->engineState;
    return state == PBC_STATE_PAUSED || state == PBC_STATE_PLAYING;
}

void RaiseRate(tagPBC_HANDLE* handle, u32 rate) {
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_RATE_CHANGE, &rate);
}

bool Refused(const tagPBC_HANDLE* handle, const char* caller, int* result) {
    if (!handle) {
        AppLog("%s: NULL handle!", caller);
        *result = -2;
        return true;
    }
    *result = -1;
    return !PausedOrPlaying(handle);
}

}  // namespace

int PbcAvPresForwardPlay(tagPBC_HANDLE* handle, PbcParam speed, PbcParam, PbcParam) {
    int refusal = 0;
    if (Refused(handle, "PbcAvPresForwardPlay", &refusal)) return refusal;
    const auto rate = static_cast<u32>(speed);
    if (pbcAvPresPlay(handle, 0, rate) != 0) {
        AppLog("PbcAvPresForwardPlay: Failed to change play rate");
        return -1;
    }
    handle->engineState = rate == kStillRate || rate == kPausedRate ? PBC_STATE_PAUSED : PBC_STATE_PLAYING;
    handle->playBackward = 0;
    if (handle->playRate != rate) {
        handle->playRate = rate;
        RaiseRate(handle, rate);
    }
    return 0;
}

int PbcAvPresBackwardPlay(tagPBC_HANDLE* handle, PbcParam speed, PbcParam, PbcParam) {
    int refusal = 0;
    if (Refused(handle, "PbcAvPresBackwardPlay", &refusal)) return refusal;
    const auto rate = static_cast<u32>(speed);
    if (pbcAvPresPlay(handle, 1, rate) != 0) {
        AppLog("PbcAvPresBackwardPlay: Failed to change play rate");
        return -1;
    }
    handle->engineState = PBC_STATE_PLAYING;
    handle->playBackward = 1;
    handle->playRate = rate;
    RaiseRate(handle, static_cast<u32>(-static_cast<i64>(rate)));
    return 0;
}

int PbcAvPresPauseOn(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    int refusal = 0;
    if (Refused(handle, "PbcAvPresPauseOn", &refusal)) return refusal;
    if (handle->playRate == kNormalRate && !handle->playBackward) {
        // At normal speed the decoders hold where they are; other speeds go
        // through the rate change, which restarts playback at rate 0.
        for (_tagPE_ISTREAMCTRL_INPUT input : {0, 1}) {
            if (PEiStreamCtrlPauseStream(handle->peHandle, input) != 0) {
                AppLog("PbcAvPresPauseOn: PEiStreamCtrlPauseStream() FAILED!");
                return -1;
            }
        }
    } else if (pbcAvPresPlay(handle, 0, kStillRate) != 0) {
        AppLog("PbcAvPresPauseOn: Failed to change play rate");
        return -1;
    }
    handle->playRate = kPausedRate;
    handle->playBackward = 0;
    handle->engineState = PBC_STATE_PAUSED;
    RaiseRate(handle, kPausedRate);
    return 0;
}

int PbcAvPresPauseOff(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    int refusal = 0;
    if (Refused(handle, "PbcAvPresPauseOff", &refusal) || handle->engineState != PBC_STATE_PAUSED)
        return refusal;
    return PbcAvPresForwardPlay(handle, kNormalRate, 0, 0);
}

int PbcAvPresStillOn(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    int refusal = 0;
    if (Refused(handle, "PbcAvPresStillOn", &refusal)) return refusal;
    if (PEiStreamCtrlStillOn(handle->peHandle) != 0) {
        AppLog("PbcAvPresStillOn: PE failed to still");
        return -1;
    }
    handle->stillCountdown = kPbcInfiniteStill;
    RaiseRate(handle, handle->playRate);
    return 0;
}

int PbcAvPresStillOff(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    int refusal = 0;
    if (Refused(handle, "PbcAvPresStillOff", &refusal)) return refusal;
    handle->stillCountdown = 0;
    if (handle->stillEndsPlaylist) {
        (void)PbcPLCtrlPlaylistComplete(handle, 0, 0, 0);
        return 0;
    }
    bool prefilling = false;
    for (const auto& pending : handle->prefillPending) prefilling = prefilling || pending == 1;
    // A prefill still under way starts the decoders itself once it is over.
    if (!prefilling && PEiStreamCtrlStillOff(handle->peHandle) != 0) {
        AppLog("PbcAvPresStillOff: PEiStreamCtrlStillOff() FAILED!");
        return -1;
    }
    // Released from a pause, the still's end is reported as normal speed.
    const u32 rate = handle->playRate;
    RaiseRate(handle, rate == kPausedRate ? kNormalRate : rate);
    return 0;
}
