// The host's queries on the caller's thread: each posts its control to the
// task and sleeps until the task has written the answer (or dropped it).
#include "core/stream_video/stream_video_app/media_nav_query.h"
#include "core/stream_video/stream_video_app/stream_video_app.h"
#include "util/log.h"

namespace {

constexpr const char* kCtrlSource = "src/core/stream_video/stream_video_ctrl";

// The value is a template argument so that each default is a plain function whose address
// syncQuery can take.
template <u32 Value>
void Default(u32* out) {
    *out = Value;
}
// Used where the caller's own value should stand, as it also does when the task answers without a
// playlist.
void Untouched(u32*) {}

}  // namespace

// The address of the caller's output travels in the parameter word, and the task writes through it
// while the caller sleeps. That wait is what keeps a pointer to a local variable valid. The
// fallback runs only when the query was never queued, so it cannot overwrite an answer.
template <class Out>
void StreamVideoApp::syncQuery(Control control, Out* out, uintptr_t argument, const char* name,
                               void (*fallback)(Out*)) {
    // mediaNavSyncQuery supplies the semaphore, so the command is built through this function
    // rather than passed in ready-made.
    const auto make = [&](u32 semaphore) {
        return Command{control, 0, semaphore, 1, reinterpret_cast<uintptr_t>(out), argument};
    };
    const int result = mediaNavSyncQuery<Command>(queue_, make, [this] { return running(); }, name);
    if (result == kMediaNavQueryNotQueued && out) fallback(out);
}

void StreamVideoApp::getState(u32* state) { syncQuery(GET_STATE, state, 0, "getState", &Default<67>); }
// The fallback is normal speed, not 0, which would read as a pause.
void StreamVideoApp::getPlayRate(u32* rate) { syncQuery(GET_PLAY_RATE, rate, 0, "getPlayRate", &Default<1000>); }
// The kind becomes the command's argument: 0 for time played, 1 for time left, 5 for the length,
// all in seconds.
void StreamVideoApp::getPlayTime(u32* seconds, u32 kind) {
    syncQuery(GET_PLAY_TIME, seconds, kind, "getPlayTime", &Default<0>);
}
void StreamVideoApp::getNumPlayItems(u32* count) {
    syncQuery(GET_NUM_PLAY_ITEMS, count, 0, "getNumPlayItems", &Default<0>);
}
void StreamVideoApp::getCurrPlayItem(u32* item) {
    syncQuery(GET_CURR_PLAY_ITEM, item, 0, "getCurrPlayItem", &Default<0>);
}
void StreamVideoApp::getNumSubtitleStreams(u32* count) {
    syncQuery(GET_NUM_SUBTITLE_STREAMS, count, 0, "getNumSubtitleStreams", &Default<0>);
}
void StreamVideoApp::getNumAudioStreams(u32* count) {
    syncQuery(GET_NUM_AUDIO_STREAMS, count, 0, "getNumAudioStreams", &Default<0>);
}
// Numbers count from 1, one above the index kept in the track record; the fallback 0 names no
// stream.
void StreamVideoApp::getSelectedAudioStream(u32* number) {
    syncQuery(GET_SELECTED_AUDIO_STREAM, number, 0, "getSelectedAudioStream", &Default<0>);
}
void StreamVideoApp::isSubtitleDisplayOn(u32* on) {
    syncQuery(IS_SUBTITLE_DISPLAY_ON, on, 0, "isSubtitleDisplayOn", &Default<0>);
}
// The answer 0 means that no subtitle is selected, and it is also the fallback.
void StreamVideoApp::getSelectedSubtitleStream(u32* number) {
    syncQuery(GET_SELECTED_SUBTITLE_STREAM, number, 0, "getSelectedSubtitleStream", &Default<0>);
}
void StreamVideoApp::getRepeatMode(u32* mode) { syncQuery(GET_REPEAT_MODE, mode, 0, "getRepeatMode", &Untouched); }
void StreamVideoApp::getShuffleMode(u32* on) { syncQuery(GET_SHUFFLE_MODE, on, 0, "getShuffleMode", &Untouched); }

// There is no fallback: if the query is not queued or the index holds no track, the caller's
// record keeps its contents, so it should be initialised before the call.
void StreamVideoApp::getAudioAttributes(uintptr_t index, tagZEBU_AUDIO_ATTR* attributes) {
    // The index travels in the parameter word and the record in the argument.
    const auto make = [&](u32 semaphore) {
        return Command{GET_AUDIO_ATTRIBUTES, 0, semaphore, 1, index, reinterpret_cast<uintptr_t>(attributes)};
    };
    (void)mediaNavSyncQuery<Command>(queue_, make, [this] { return running(); }, "getAudioAttributes");
}

void StreamVideoApp::getCurrentURI(std::string* location) {
    // A null pointer must be turned away here, because answerQuery assigns to the string without a
    // test of its own.
    if (!location || !running()) {
        AppLog("%s::%s() Invalid parameter!\n", kCtrlSource, "getCurrentURI");
        return;
    }
    if (queue_ == 0) {
        AppLog("%s::%s() Invalid State!\n", kCtrlSource, "getCurrentURI");
        return;
    }
    // The task assigns to the caller's string directly, so the string must not be touched by
    // another thread until the call returns. Without a playlist it becomes empty.
    const auto make = [&](u32 semaphore) {
        return Command{GET_CURRENT_URI, 0, semaphore, 1, reinterpret_cast<uintptr_t>(location), 0};
    };
    (void)mediaNavSyncQuery<Command>(queue_, make, [this] { return running(); }, "getCurrentURI");
}
