#include "core/bdav/playback/bdav_command.h"

#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/media/media_log.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr char kSource[] = "src/core/bdav/playback/bdav_command";
constexpr _tagPE_ISTREAMCTRL_INPUT kAuxiliaryInput = 1;

// The auxiliary clip at the media time with the point to start from, or the
// first clip beginning after it (from its begin); null when none does.
BDAVAuxAudioClip* AuxiliaryClipFrom(BDAVAudioSubpath& path, unsigned int mediaTime, unsigned int& start) {
    if (BDAVAuxAudioClip* clip = path.GetClipAtTime(mediaTime); clip != nullptr) {
        start = clip->MediaTimeToClipPoint(mediaTime);
        return clip;
    }
    for (u16 index = 0; index < path.GetNumberOfClips(); ++index) {
        BDAVAuxAudioClip* clip = path.GetClip(index);
        if (clip == nullptr || clip->ClipPointToMediaTime(clip->GetBegin()) <= mediaTime) continue;
        start = clip->GetBegin();
        return clip;
    }
    return nullptr;
}

}  // namespace

int BDAVCommand::StartAudioSubpath(unsigned int mediaTime) {
    BDAVManager* manager = BDAVManager::Instance();
    BDAVStateManager* state = manager->GetStateManager();
    if (state == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get state manager");
        return -6;
    }
    BDAVClipManager* clips = manager->GetClipManager();
    if (clips == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip manager");
        return -6;
    }
    BDAVAudioSubpath* path = clips->GetAudioSubpath();
    if (path == nullptr) return 0;
    unsigned int start = 0;
    BDAVAuxAudioClip* clip = AuxiliaryClipFrom(*path, mediaTime, start);
    if (clip == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip");
        return -6;
    }
    clip->streamsSelected = 0;
    state->SetAuxiliaryAudioRunning(1);
    if (PEiStreamCtrlDemuxRemoveAudio(manager->GetPE()) != 0)
        MediaLog(kSource, __LINE__, "Failed to remove audio demux");
    return clip->Play(start, clip->GetEnd(), 1, 0, 0);
}

int BDAVCommand::StopAudioSubpath() {
    BDAVManager* manager = BDAVManager::Instance();
    if (DRStopStream(manager->GetDR(), DR_STREAM_1) != 0) {
        MediaLog(kSource, __LINE__, "Failed to stop the DR");
        return -6;
    }
    if (PEiStreamCtrlFlush(manager->GetPE(), kAuxiliaryInput) != 0) {
        MediaLog(kSource, __LINE__, "Failed to flush the PE");
        return -6;
    }
    return 0;
}

int BDAVCommand::StopPlayback() {
    if (const int stopped = MediaCommand::StopPlayback(); stopped != 0) {
        MediaLog(kSource, __LINE__, "Failed to stop playback");
        return stopped;
    }
    return StopAudioSubpath();
}

int BDAVCommand::StartPlayback(unsigned int mediaTime, int preload, int reverse, unsigned char trickLevel) {
    BDAVManager* manager = BDAVManager::Instance();
    BDAVStateManager* state = manager->GetStateManager();
    if (state == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get state manager");
        return -6;
    }
    state->SetAuxiliaryAudioRunning(0);
    // The sub path plays only forward without trick play, and starts first
    // so that the main path's streams are selected without its audio. A
    // failed start must not cost the main path its audio or its start: the
    // flag is cleared again, so the main clip's selection adds the audio.
    if (state->GetAuxiliaryAudioEnabled() != 0 && reverse == 0 && trickLevel == 0) {
        (void)PEiStreamCtrlResumeFromIdle(manager->GetPE(), kAuxiliaryInput);
        if (StartAudioSubpath(mediaTime) != 0) {
            MediaLog(kSource, __LINE__, "Failed to start the audio sub path");
            state->SetAuxiliaryAudioRunning(0);
        }
    }
    return MediaCommand::StartPlayback(mediaTime, preload, reverse, trickLevel);
}
