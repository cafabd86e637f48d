// The BDAV rules around the framework's stream selection.
#include "core/bdav/playback/bdav_model_host.h"
#include "core/bdav/playback/bdav_stream.h"
#include "core/media/media_manager.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "core/media/media_log.h"

namespace {

constexpr const char* kSource = "src/core/bdav/playback/bdav_stream_select";

// Skip is a decision, not an error: callers report it as success without touching the engine.
enum class Verdict { Failed, Skip, Go };

// Audio and subtitles stay out in trick play; the main path's audio also
// while the auxiliary audio sub path plays.
Verdict Selectable(bool mainAudio) {
    BDAVModelHost* host = BDAVModelHost::Instance();
    // A missing host and a host without a state manager both end as nullopt, and so as Failed.
    const std::optional<BDAVSelectionState> state = host ? host->GetSelectionState() : std::nullopt;
    if (!state) {
        MediaLog(kSource, __LINE__, "Failed to get state manager");
        return Verdict::Failed;
    }
    // With auxiliary audio running and no trick play, main audio gives Skip while subtitles and
    // the sub path's audio give Go.
    if (state->trickPlay || (mainAudio && state->auxiliaryAudioRunning)) return Verdict::Skip;
    return Verdict::Go;
}

// A 0 from Select therefore does not prove that the stream was handed to the engine.
int Result(Verdict v) { return v == Verdict::Failed ? -6 : 0; }

void* Engine() { return MediaManager::Instance() ? MediaManager::Instance()->GetPE() : nullptr; }

}  // namespace

int BDAVAudioStream::Select() {
    const Verdict v = Selectable(true);
    return v == Verdict::Go ? MediaAudioStreamTS::Select() : Result(v);
}

int BDAVAudioStream::Select(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels) {
    const Verdict v = Selectable(true);
    return v == Verdict::Go ? MediaAudioStreamTS::Select(channels) : Result(v);
}

// No dual-mono mode is set for the sub path's audio.
int BDAVAuxAudioStream::Select() {
    // False, because this stream is itself the auxiliary audio: passing true would keep it out
    // just while auxiliaryAudioRunning is set.
    const Verdict v = Selectable(false);
    if (v != Verdict::Go) return Result(v);
    if (PEiStreamCtrlDemuxAddAudioTS(Engine(), pid_, 1, type_, &attributes_, 0, 0) != 0) {
        MediaLog(kSource, __LINE__, "PEiStreamCtrlDemuxAddAudioTS() failed");
        return -6;
    }
    return 0;
}

int BDAVPGStream::Select() {
    const Verdict v = Selectable(false);
    if (v != Verdict::Go) return Result(v);
    if (PEiStreamCtrlDemuxAddPGTS(Engine(), pid_, 0) != 0) {
        MediaLog(kSource, __LINE__, "PEiStreamCtrlDemuxAddPGTS() failed");
        return -6;
    }
    return 0;
}

// No verdict is asked here, so subtitles can be removed during trick play as well. The call names
// no PID.
int BDAVPGStream::Remove() {
    if (PEiStreamCtrlDemuxRemovePG(Engine()) != 0) {
        MediaLog(kSource, __LINE__, "PEiStreamCtrlDemuxRemovePG() failed");
        return -6;
    }
    return 0;
}
