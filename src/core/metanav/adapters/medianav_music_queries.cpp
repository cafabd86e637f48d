// The host's queries as the music navigator answers them: one row per query
// id. A row that asks the navigator hands it a word of its own, starting at
// 0, and the navigator's result is the code; an id without a row gets 0 and 4.
#include <algorithm>
#include <string>

#include "core/metanav/adapters/medianav_music.h"
#include "core/metanav/adapters/medianav_query_table.h"
#include "util/log.h"

namespace {

using medianav::Fixed;
using medianav::QueryRow;

// What a row needs: the navigator, and the caller's pointer argument.
struct Ask {
    MusicApp& app;
    void* argument;
};

MusicApp& AppOf(void* ask) { return static_cast<Ask*>(ask)->app; }

template <int (MusicApp::*Get)(u32*)>
u32 Word(void* ask, uintptr_t, u32& out) {
    u32 local = 0;
    const int code = (AppOf(ask).*Get)(&local);
    out = local;
    return static_cast<u32>(code);
}

u32 PlayRate(void* ask, uintptr_t, u32& out) {
    int local = 0;
    const int code = AppOf(ask).getPlayRate(&local);
    out = static_cast<u32>(local);
    return static_cast<u32>(code);
}

u32 PlayTime(void* ask, uintptr_t kind, u32& out) {
    u32 local = 0;
    const int code = AppOf(ask).getPlayTime(static_cast<u32>(std::min<uintptr_t>(kind, 0xFFFFFFFFu)), &local);
    out = local;
    return static_cast<u32>(code);
}

// The stream number in the parameter does not matter: a music file has one.
u32 AudioAttributes(void* ask, uintptr_t, u32& out) {
    auto* record = static_cast<tagZEBU_AUDIO_ATTR*>(static_cast<Ask*>(ask)->argument);
    out = 0;
    if (!record) return NAVGET_FAILED;
    return static_cast<u32>(AppOf(ask).getAudioAttributes(record));
}

u32 CurrentUri(void* ask, uintptr_t, u32& out) {
    auto* uri = static_cast<std::string*>(static_cast<Ask*>(ask)->argument);
    out = 0;
    if (!uri) return NAVGET_FAILED;
    return static_cast<u32>(AppOf(ask).getCurrentURI(uri));
}

u32 Custom(void*, uintptr_t, u32& out) {
    AppLog("%s:%u Command CUSTOM Not Implemented\n", __FILE__, static_cast<unsigned>(__LINE__));
    out = 0;
    return NAVGET_NOT_ANSWERED;
}

constexpr QueryRow kQueries[] = {
    {NAVGET_NAV_STATE, Word<&MusicApp::getState>},
    {NAVGET_PLAY_RATE, PlayRate},
    {NAVGET_PLAY_TIME, PlayTime},
    {NAVGET_CURRENT_TITLE, Word<&MusicApp::getCurrPlayItem>},
    {NAVGET_CURRENT_CHAPTER, Word<&MusicApp::getCurrPlayItem>},
    {NAVGET_TITLE_INFO, Fixed<0>},
    {NAVGET_NUMBER_OF_TITLES, Word<&MusicApp::getNumOfPlayItems>},
    {NAVGET_NUMBER_OF_CHAPTERS, Word<&MusicApp::getNumOfPlayItems>},
    {NAVGET_TIME_DISPLAY_STATE, Fixed<1>},
    {NAVGET_NUMBER_OF_AUDIO_STREAMS, Fixed<1>},
    {NAVGET_SELECTED_AUDIO_STREAM, Fixed<1>},
    {NAVGET_REPEAT_MODE, Word<&MusicApp::getRepeatMode>},
    {NAVGET_PRIMARY_AUDIO_ATTRIBUTES, AudioAttributes},
    {NAVGET_IS_RANDOM_PLAYBACK_ON, Word<&MusicApp::getRandomPlaybackOn>},
    {NAVGET_CUSTOM_INFO, Custom},
    {NAVGET_ACTIVE_MEDIUM, CurrentUri},
};

}  // namespace

u32 cMediaNav_Music::NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) {
    if (started_.load() == 0) return NAVGET_NOT_STARTED;
    Ask ask{app_, argument};
    return medianav::AnswerQuery(kQueries, nullptr, id, out, &ask, parameter);
}
