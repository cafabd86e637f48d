// The rate command: pause, normal, slow, fast and backward play.
#include <cstdlib>

#include "core/media/media_command.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_log.h"
#include "core/media/media_manager.h"
#include "core/media/media_state.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr char kSource[] = "src/core/media/media_command_rate";
constexpr u32 kBackward = 1;

// The engine plays the new rate in place when it keeps the direction and
// the trick mode; anything else needs the reader started again.
bool SameKind(const _tagPE_ISTREAMCTRL_PLAYRATE& a, const _tagPE_ISTREAMCTRL_PLAYRATE& b) {
    return a.direction == b.direction && a.trickFlag == b.trickFlag && a.skipCount == b.skipCount;
}

// The reader's trick level of the engine's rate: none without trick play.
unsigned char ReaderTrickLevel(const _tagPE_ISTREAMCTRL_PLAYRATE& rate) {
    return rate.trickFlag == 0 ? 0 : static_cast<unsigned char>(rate.skipCount + 1);
}

void RecordRate(MediaStateManager& state, const _tagPE_ISTREAMCTRL_PLAYRATE& rate, int thousandths) {
    state.TakeLock();
    state.SetPlaybackRate(rate);
    state.SetPlaybackState(thousandths != 0 ? MEDIA_PLAYBACK_PLAYING : MEDIA_PLAYBACK_PAUSED);
    state.GiveLock();
}

}  // namespace

void MediaSetRateCommand::operator()() {
    MarkExecuted();
    SetResult(-6);
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr) return;
    void* pe = MediaManager::Instance()->GetPE();
    _tagPE_ISTREAMCTRL_PLAYRATE current{};
    _tagPE_ISTREAMCTRL_PLAYRATE wanted{};
    const u32 magnitude = static_cast<u32>(std::abs(static_cast<long long>(rate_)));
    if (PEiStreamCtrlGetRate(pe, &current) != 0 ||
        PEiStreamCtrlConfigPlayRateParam(pe, magnitude, rate_ < 0 ? kBackward : 0, &wanted) != 0) {
        MediaLog(kSource, __LINE__, "Failed to get PE rate");
        return;
    }
    if (SameKind(current, wanted)) {
        if (PEiStreamCtrlSetRate(pe, &wanted) != 0) {
            MediaLog(kSource, __LINE__, "Failed to set PE rate");
            return;
        }
        SetResult(0);
        RecordRate(*state, wanted, rate_);
        return;
    }

    const unsigned int time = media_steps::LockedMediaTime(*state);
    SetResult(StopPlayback());
    if (GetResult() != 0) {
        MediaLog(kSource, __LINE__, "Failed to stop current playback");
        return;
    }
    if (PEiStreamCtrlSetRate(pe, &wanted) != 0) {
        MediaLog(kSource, __LINE__, "Failed to set PE rate");
        SetResult(-6);
        return;
    }
    RecordRate(*state, wanted, rate_);
    SetResult(StartPlayback(time, 0, wanted.direction == kBackward ? 1 : 0, ReaderTrickLevel(wanted)));
    if (GetResult() != 0) {
        MediaLog(kSource, __LINE__, "Failed to start playback");
        // The reader was stopped above and nothing plays: record that, at
        // normal rate, instead of the rate that never started.
        _tagPE_ISTREAMCTRL_PLAYRATE normal{};
        if (media_steps::NormalRate(normal, {kSource, __LINE__})) {
            state->TakeLock();
            state->SetPlaybackRate(normal);
            state->SetPlaybackState(MEDIA_PLAYBACK_STOPPED);
            state->GiveLock();
        }
    }
}
