// The host's queries: each posts one message to "MusicNavTask" and waits
// for the answer, so that every answer shows the state between two messages.
// The task writes the answers here too.
#include "core/metanav/engine/metanav.h"
#include "core/music/music_app.h"
#include "core/stream_video/stream_video_app/media_nav_query.h"

namespace {

// Answers the host's questions about the player in two halves. On the caller's side the getters go
// through query, which packs the address of the caller's variable into a Command; on the task's
// side answerQuery casts that address back and writes the value. The address travels as a plain
// integer, so both halves must agree on the type behind each control.
constexpr u32 kElapsed = 0;
constexpr u32 kRemaining = 1;
constexpr u32 kTotal = 5;
constexpr u32 kAttributesWord = 99;

u32 PlayState(bool playing, i32 speed) {
    // The order of the tests sets the ranges: once 1000 and above are handled, 1 to 999 is slow
    // forward, 0 paused and -999 to -1 slow backward. A rewind at -2000 passes them all and gives
    // USR_EVENT_FAST_BACKWARD.
    if (!playing) return USR_EVENT_STOPPED;
    if (speed == 1000) return USR_EVENT_PLAYING;
    if (speed > 1000) return USR_EVENT_FAST_FORWARD;
    if (speed >= 1) return 6;  // slow forward
    if (speed == 0) return USR_EVENT_PAUSED;
    if (speed >= -999) return 7;  // slow backward
    if (speed == -1000) return 67;  // backward at normal speed
    return USR_EVENT_FAST_BACKWARD;
}

}  // namespace

template <class Out>
int MusicApp::query(Control control, Out* out, u32 extra, const char* name) {
    return mediaNavSyncQuery<Command>(
        queueId.load(),
        [&](u32 semaphore) {
            // The caller's variable must outlive the wait, as the task writes straight into it. A
            // getter called on the task itself would wait for a message that only this task can
            // take.
            return Command{control, 0, semaphore, true, reinterpret_cast<uintptr_t>(out), extra};
        },
        [this] { return taskId.load() != 0; }, name);
}

// Reads the fields without posting a message, which is what lets answerQuery use it on the task.
void MusicApp::readState(ZEBU_STATUS_EVENT* event) { event->type = PlayState(playing, currPlaySpeed); }

int MusicApp::getState(u32* state) { return query(GET_STATE, state, 0, "MusicApp::getState"); }

int MusicApp::getPlayRate(int* rate) {
    const int r = query(GET_PLAY_RATE, rate, 0, "MusicApp::getPlayRate");
    // Without a queued message no answer has been written. Normal speed is filled in, since 0
    // would read as paused.
    if (r == kMediaNavQueryNotQueued) *rate = 1000;
    return r;
}

int MusicApp::getPlayTime(u32 kind, u32* seconds) {
    const int r = query(GET_PLAY_TIME, seconds, kind, "MusicApp::getPlayTime");
    if (r == kMediaNavQueryNotQueued) *seconds = 0;
    return r;
}

int MusicApp::getNumOfPlayItems(u32* count) {
    const int r = query(GET_NUM_PLAY_ITEMS, count, 0, "MusicApp::getNumOfPlayItems");
    if (r == kMediaNavQueryNotQueued) *count = 0;
    return r;
}

int MusicApp::getCurrPlayItem(u32* item) {
    const int r = query(GET_CURR_PLAY_ITEM, item, 0, "MusicApp::getCurrPlayItem");
    // 0 stands for no item, because real item numbers start at 1.
    if (r == kMediaNavQueryNotQueued) *item = 0;
    return r;
}

int MusicApp::getAudioAttributes(tagZEBU_AUDIO_ATTR* attributes) {
    const int r = query(GET_AUDIO_ATTRIBUTES, attributes, 0, "MusicApp::getAudioAttributes");
    if (r == kMediaNavQueryNotQueued) *attributes = {};
    return r;
}

int MusicApp::getRepeatMode(u32* mode) {
    const int r = query(GET_REPEAT_MODE, mode, 0, "MusicApp::getRepeatMode");
    if (r == kMediaNavQueryNotQueued) *mode = 0;
    return r;
}

int MusicApp::getRandomPlaybackOn(u32* on) {
    const int r = query(GET_RANDOM_PLAYBACK, on, 0, "MusicApp::getRandomPlaybackOn");
    if (r == kMediaNavQueryNotQueued) *on = 0;
    return r;
}

int MusicApp::getCurrentURI(std::string* uri) {
    // Without a queue this returns before posting, and uri keeps its content.
    if (queueId.load() == 0) return kMediaNavQueryNotRunning;
    return query(GET_CURRENT_URI, uri, 0, "MusicApp::getCurrentURI");
}

void MusicApp::answerQuery(const Command& message) {
    const uintptr_t out = message.argument;
    // Only for answers held in a u32; the rate, the audio attributes and the URI are written
    // through their own types.
    auto word = [out](u32 value) { *reinterpret_cast<u32*>(out) = value; };
    switch (message.control) {
        case GET_STATE: {
            ZEBU_STATUS_EVENT event{};
            readState(&event);
            word(event.type);
            return;
        }
        case GET_PLAY_RATE:
            *reinterpret_cast<int*>(out) = currPlaySpeed;
            return;
        case GET_PLAY_TIME: {
            // Stands as the answer when nothing is playing, and for a kind that matches none of
            // the three tests below.
            word(0);
            if (!playing) return;
            // The answers round down to whole seconds. With a duration of 200000 and currTime at
            // 45500, elapsed is 45, remaining 154 and total 200, so the first two need not add up
            // to the third.
            const u32 duration = mediaHeader.duration;
            if (message.extra == kElapsed) word(static_cast<u32>(currTime / 1000));
            // Past the end (a duration that was only estimated) nothing remains.
            if (message.extra == kRemaining)
                word(static_cast<i64>(duration) > currTime ? (duration - static_cast<u32>(currTime)) / 1000 : 0);
            if (message.extra == kTotal) word(duration / 1000);
            return;
        }
        case GET_NUM_PLAY_ITEMS:
            word(playlist ? static_cast<u32>(playlist->numItems()) : 0);
            return;
        case GET_CURR_PLAY_ITEM:
            word(playlist ? static_cast<u32>(playlist->currItem() + 1) : 0);
            return;
        case GET_AUDIO_ATTRIBUTES:
            *reinterpret_cast<tagZEBU_AUDIO_ATTR*>(out) = {convertAudioType(audioCodec), convertAudioChannels(audioChannels),
                                                           convertAudioSampFreq(audioSampleRate), kAttributesWord};
            return;
        case GET_REPEAT_MODE:
            // Item loop is tested first and wins if both flags are set. The numbers must stay
            // equal to the modes the repeat command takes.
            word(!playlist ? 0 : playlist->getItemLoop() ? 4 : playlist->getLoop() ? 1 : 0);
            return;
        case GET_RANDOM_PLAYBACK:
            word(playlist && playlist->getShuffle() ? 1 : 0);
            return;
        case GET_CURRENT_URI:
            *reinterpret_cast<std::string*>(out) = playlist ? playlist->currentItem() : std::string();
            return;
        default:
            return;
    }
}
