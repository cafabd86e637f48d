// The controls the task runs, and the answers of the host's queries, which
// the task writes into the caller's output.
#include "core/metanav/engine/metanav.h"
#include "core/stream_video/stream_video_app/stream_video_app.h"
#include "usrapi/usrapi.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// Position and duration count 45 kHz ticks, so 450000 ticks are 10 seconds.
constexpr u32 k45kHzPerSecond = 45000;

// The engine's play state for the navigator's play rate.
u32 StateOfRate(i32 rate) {
    if (rate == 1000) return 2;
    if (rate > 1000) return 8;
    if (rate >= 2 && rate <= 999) return 6;
    if (rate == 0) return 1;
    if (rate == 1) return 11;
    if (rate >= -999 && rate <= -1) return 7;
    if (rate < -1000) return 9;
    // Only -1000 reaches this line. The value is also what getState falls back to when its query
    // cannot be queued.
    return 67;
}

}  // namespace

void StreamVideoApp::handleControl(const Command& record) {
    switch (record.type) {
        case INIT:
            initialize();
            break;
        case TERMINATE:
            terminate();
            break;
        case PREFILL_DONE:
            // The prefill may finish after the item was stopped; the engine is run only for an
            // item that still plays.
            if (playing() && PEiStreamCtrlRun(engine_) != 0)
                AppLog("*** StreamVideoApp::handleControl: PEiStreamCtrlRun failed!");
            break;
        case DECODE_DONE:
            if (!playing()) break;
            // The end of a file depends on the direction. Forward play goes on to the next item,
            // and a result of 0 means that the playlist ended or the item would not start, so the
            // host hears of a stop. Any other rate has reached the beginning, and the same file
            // plays on from there.
            if (playRate_.load() > 0) {
                normalSpeed();
                if (jumpToNextChapter() == 0) {
                    playState_.store(0);
                    status(USR_EVENT_STOPPED);
                }
            } else {
                AppLog("%s: DECODE_DONE JumpToTime=0\n", "handleControl");
                // Zero is a real target, the start of the file; -1 is the value for no jump. A
                // waiting target makes changePlayRate restart the reader.
                jumpTarget_ = 0;
                normalSpeed();
                status(USR_EVENT_PLAYING);
            }
            break;
        case UNSUPPORTED_VIDEO:
            unsupportedVideo();
            break;
        case PRESENTATION_STARTED:
            presentationStarted();
            break;
        default:
            // The range test relies on the query controls being declared together, with GET_STATE
            // first and GET_CURRENT_URI last. A query control outside that range would never be
            // answered.
            if (record.type >= GET_STATE && record.type <= GET_CURRENT_URI) answerQuery(record);
            break;
    }
}

void StreamVideoApp::answerQuery(const Command& record) {
    // This query carries the index in the parameter word, so it must be handled before that word
    // is taken as an address below.
    if (record.type == GET_AUDIO_ATTRIBUTES) {
        readAudioAttr(record.parameter, reinterpret_cast<tagZEBU_AUDIO_ATTR*>(record.argument));
        return;
    }
    if (record.type == GET_CURRENT_URI) {
        *reinterpret_cast<std::string*>(record.parameter) = playlist_ ? playlist_->currentItem() : std::string();
        return;
    }
    // For the remaining queries the parameter is the address of the caller's u32. A case that
    // assigns nothing leaves the caller's value standing.
    u32& out = *reinterpret_cast<u32*>(record.parameter);
    const u32 position = currentPosition_.load();
    switch (record.type) {
        case GET_STATE:
            out = playing() ? StateOfRate(playRate_.load()) : 3;
            break;
        case GET_PLAY_RATE:
            out = static_cast<u32>(playRate_.load());
            break;
        case GET_PLAY_TIME:
            // Argument 0 asks for the time played, 1 for the time left and 5 for the whole length.
            // Argument 4 leaves the output untouched, and any other value gives 0.
            if (record.argument == 0)
                out = position / k45kHzPerSecond;
            else if (record.argument == 1)
                out = (duration_.load() - position) / k45kHzPerSecond;  // wraps past the end, as the host expects
            else if (record.argument == 5)
                out = duration_.load() / k45kHzPerSecond;
            else if (record.argument != 4)
                out = 0;
            break;
        case GET_NUM_PLAY_ITEMS:
            out = playlist_ ? static_cast<u32>(playlist_->numItems()) : 0;
            break;
        case GET_CURR_PLAY_ITEM:
            // The host counts items from 1, so the first item answers 1 and 0 means there is no
            // playlist.
            out = playlist_ ? static_cast<u32>(playlist_->currItem() + 1) : 0;
            break;
        case GET_NUM_SUBTITLE_STREAMS:
            // Subtitle files beside the video are counted after the file's own tracks: two tracks
            // and one side file answer 3.
            out = static_cast<u32>(tracks_.subtitleCount + ext_.count);
            break;
        case GET_NUM_AUDIO_STREAMS:
            out = static_cast<u32>(tracks_.audioCount);
            break;
        case GET_SELECTED_AUDIO_STREAM:
            out = static_cast<u32>(tracks_.selectedAudio + 1);
            break;
        case IS_SUBTITLE_DISPLAY_ON:
            out = subtitleDisplay_ ? 1 : 0;
            break;
        case GET_SELECTED_SUBTITLE_STREAM:
            // The 255 that stands for no subtitle becomes 0, and index 0 becomes 1.
            out = tracks_.selectedSubtitle == kNoSubtitle ? 0 : static_cast<u32>(tracks_.selectedSubtitle + 1);
            break;
        case GET_REPEAT_MODE:
            // Looping the list takes precedence over looping the item when both are set. Without a
            // playlist the output is not written.
            if (playlist_) out = playlist_->getLoop() ? 1 : playlist_->getItemLoop() ? 4 : 0;
            break;
        case GET_SHUFFLE_MODE:
            if (playlist_) out = playlist_->getShuffle() ? 1 : 0;
            break;
        default:
            break;
    }
}

void StreamVideoApp::readAudioAttr(uintptr_t index, tagZEBU_AUDIO_ATTR* attributes) const {
    // Entries past the count hold no track: the record is left as it is.
    if (!attributes || index >= static_cast<uintptr_t>(tracks_.audioCount)) {
        AppLog("*** StreamVideoApp::readAudioAttr invalid stream number %lu!\n", static_cast<unsigned long>(index));
        return;
    }
    // The index counts from 0 here, unlike the selected-stream number, which counts from 1.
    const VideoAudioTrack& a = tracks_.audio[index];
    attributes->coding = convertAudioType(a.type);
    attributes->samplingFrequency = convertAudioSampFreq(a.samplingFrequency);
    attributes->channelMode = convertAudioChannels(a.channels);
    // The language travels in the reserved word; it is 0 unless the file is an AVI.
    attributes->reserved = a.language;
}
