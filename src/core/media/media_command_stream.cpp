// Stream choice and subtitle display.
#include "core/media/media_command.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_log.h"
#include "core/media/media_manager.h"
#include "core/media/media_state.h"
#include "core/media/media_stream.h"
#include "core/media/media_streams_array.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "util/log.h"

namespace {

constexpr char kSource[] = "src/core/media/media_command_stream";

// The pointer passes through unchanged, so both GetStreamInterface() bodies can log and test for
// null in one expression.
MediaStreamsArray* Checked(MediaStreamsArray* streams) {
    if (streams == nullptr) MediaLog(kSource, __LINE__, "NULL pointer");
    return streams;
}

}  // namespace

// Holds the order of steps for audio and subtitles alike; the two select commands supply the
// current stream, the lookup and the recording.
void MediaStreamSelectCommand::operator()() {
    MarkExecuted();
    AppLogBare("stream id = %u\n", static_cast<unsigned int>(stream_));
    // Asking for the recorded stream counts as success and leaves the engine alone: with 2
    // recorded, a request for 2 ends here with result 0, before any streams are looked up.
    if (GetCurrentStreamID() == stream_) {
        AppLog("MediaStreamSelectCommand:  Specified stream is already playing\n");
        SetResult(0);
        return;
    }
    // Set ahead of the steps that can fail, so each early return below reports -6; only the end of
    // the method replaces it with 0.
    SetResult(-6);
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr) return;
    // The streams are those at the present media time; the state lock is already released when
    // GetStreamsAtTime() runs.
    MediaStreamsArray* streams = MediaManager::Instance()->GetStreamsAtTime(media_steps::LockedMediaTime(*state));
    if (streams == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get streams");
        return;
    }
    MediaStream* stream = GetStreamInterface(streams);
    if (stream == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get stream interface");
        return;
    }
    if (stream->Select() != 0) {
        MediaLog(kSource, __LINE__, "Failed to select stream");
        return;
    }
    // Recorded only once Select() has succeeded. After a failure the old number stays, so the same
    // request is tried again instead of being taken as already playing.
    SetNewStreamID();
    SetResult(0);
}

MediaStream* MediaAudioSelectCommand::GetStreamInterface(MediaStreamsArray* streams) {
    return Checked(streams) != nullptr ? streams->GetAudioStream(stream_) : nullptr;
}

// Answers from the state manager's record; the engine is not asked.
unsigned char MediaAudioSelectCommand::GetCurrentStreamID() {
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    return state != nullptr ? state->GetAudioStream() : 0;
}

void MediaAudioSelectCommand::SetNewStreamID() {
    if (MediaStateManager* state = media_steps::StateManager({kSource, __LINE__}); state != nullptr)
        state->SetAudioStream(stream_);
}

MediaStream* MediaSubtitleSelectCommand::GetStreamInterface(MediaStreamsArray* streams) {
    return Checked(streams) != nullptr ? streams->GetSubtitleStream(stream_) : nullptr;
}

unsigned char MediaSubtitleSelectCommand::GetCurrentStreamID() {
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    return state != nullptr ? state->GetSubtitleStream() : 0;
}

void MediaSubtitleSelectCommand::SetNewStreamID() {
    if (MediaStateManager* state = media_steps::StateManager({kSource, __LINE__}); state != nullptr)
        state->SetSubtitleStream(stream_);
}

// Zero hides and any other value shows. The result stays -6 if the state manager is missing or the
// engine call fails.
void MediaSubtitleDisplayCommand::operator()() {
    MarkExecuted();
    SetResult(-6);
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr) return;
    void* pe = MediaManager::Instance()->GetPE();
    if (show_ == 0) {
        if (PEiConfigureHideSubPic(pe) != 0)
            MediaLog(kSource, __LINE__, "Failed to hide subpic");
        else
            SetResult(0);
    } else {
        if (PEiConfigureShowSubPic(pe) != 0)
            MediaLog(kSource, __LINE__, "Failed to show subpic");
        else
            SetResult(0);
    }
    // The flag records what was asked for, whether the engine managed it or not.
    state->SetSubtitleDisplay(show_);
}
