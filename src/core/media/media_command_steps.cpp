/*
 * Fetches the managers the commands work through and puts the engine's normal-rate record into the
 * playback state, logging failures under the caller's path and line instead of this file's.
 */
#include "core/media/media_command_steps.h"

#include "core/media/media_log.h"
#include "core/media/media_manager.h"
#include "core/media/media_state.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace media_steps {

namespace {

constexpr u32 kNormalRate = 1000;
constexpr u32 kForward = 0;

// Hands the pointer back as it came: a missing manager is logged here, but the caller still has to
// test for null.
template <class Manager>
Manager* Logged(Manager* manager, Source at, const char* missing) {
    if (manager == nullptr) MediaLog(at.path, at.line, missing);
    return manager;
}

}  // namespace

MediaStateManager* StateManager(Source at) {
    return Logged(MediaManager::Instance()->GetStateManager(), at, "Failed to get state manager");
}

MediaPlaymarkManager* PlaymarkManager(Source at) {
    return Logged(MediaManager::Instance()->GetPlaymarkManager(), at, "Failed to get playmark manager");
}

MediaEventManager* EventManager(Source at) {
    return Logged(MediaManager::Instance()->GetEventManager(), at, "Failed to get event manager");
}

bool NormalRate(_tagPE_ISTREAMCTRL_PLAYRATE& record, Source at) {
    record = {};
    if (PEiStreamCtrlConfigPlayRateParam(MediaManager::Instance()->GetPE(), kNormalRate, kForward, &record) == 0)
        return true;
    MediaLog(at.path, at.line, "Failed to get PE rate");
    return false;
}

bool RecordNormalPlay(MediaStateManager& state, u32 playbackState, Source at) {
    // Stored before the rate is asked for, so a false return leaves the new playback state beside
    // the old rate.
    state.SetPlaybackState(playbackState);
    _tagPE_ISTREAMCTRL_PLAYRATE normal{};
    if (!NormalRate(normal, at)) return false;
    state.SetPlaybackRate(normal);
    return true;
}

// The lock is given back before the return, so playback may have moved on by the time the caller
// uses the value.
unsigned int LockedMediaTime(MediaStateManager& state) {
    state.TakeLock();
    const unsigned int time = state.GetMediaTime();
    state.GiveLock();
    return time;
}

}  // namespace media_steps
