// The host's queries as the audio CD navigator answers them: one row per
// query id; an id without a row is not answered (4, `out` 0, no log line).
#include <array>

#include "core/cdda/cdda_app.h"
#include "core/metanav/adapters/medianav_cdda.h"
#include "core/metanav/adapters/medianav_query_table.h"

namespace {

using medianav::Fixed;
using medianav::QueryRow;
using medianav::Value;

// Time modes of the total-play-time query: the base value the caller passes
// plus the navigator's track remaining (5) or disc remaining (4).
constexpr uintptr_t kTotalTrackMode = 5;
constexpr uintptr_t kTotalDiscMode = 4;
constexpr u8 kTrackRemaining = 1;
constexpr u8 kDiscRemaining = 3;

// The navigator's play states as the engine's: playing and paused trade
// places, fast forward and backward take the engine's numbers.
u32 NavState(void*, uintptr_t, u32& out) {
    // Indexed by the navigator's state: 0 none, 1 playing, 2 paused, 3 stopped, 4 and 5 scanning.
    constexpr std::array<u32, 6> kEngineState{0, 2, 1, 3, 8, 9};
    const u32 state = CddaAppGetState();
    out = state < kEngineState.size() ? kEngineState[state] : 0;
    return NAVGET_OK;
}

// A caller without a base value (the play-time getter passes none) adds 0.
u32 PlayTime(void* base, uintptr_t mode, u32& out) {
    const u32 added = base ? *static_cast<const u32*>(base) : 0;
    if (mode == kTotalTrackMode)
        out = CddaAppGetPlayTime(kTrackRemaining) + added;
    else if (mode == kTotalDiscMode)
        out = CddaAppGetPlayTime(kDiscRemaining) + added;
    else
        out = CddaAppGetPlayTime(static_cast<u8>(mode & 0xFF));
    return NAVGET_OK;
}

constexpr std::array kQueries{
    QueryRow{NAVGET_NAV_STATE, NavState},
    QueryRow{NAVGET_PLAY_RATE, Value<CddaAppGetPlayRate>},
    QueryRow{NAVGET_CHAPTER_TIME,
             [](void*, uintptr_t track, u32& out) {
                 out = CddaAppGetChapterTotalTime(static_cast<u32>(track));
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_PLAY_TIME, PlayTime},
    QueryRow{NAVGET_CURRENT_TITLE, Fixed<0>},
    QueryRow{NAVGET_TITLE_INFO, Fixed<0>},
    QueryRow{NAVGET_CURRENT_CHAPTER, Value<CddaAppGetCurrentTrack>},
    QueryRow{NAVGET_NUMBER_OF_CHAPTERS, Value<CddaAppGetNumberOfTracks>},
    QueryRow{NAVGET_IS_UNBOUND, Fixed<0>},
    QueryRow{NAVGET_TIME_DISPLAY_STATE, Fixed<1>},
    QueryRow{NAVGET_REPEAT_MODE, Value<CddaAppGetRepeatMode>},
    QueryRow{NAVGET_NUMBER_OF_AUDIO_STREAMS, Fixed<1>},
    QueryRow{NAVGET_SELECTED_AUDIO_STREAM, Fixed<1>},
    QueryRow{NAVGET_IS_RANDOM_PLAYBACK_ON, Value<CddaAppIsRandomPlaybackOn>},
    // parameter: the address of the caller's request record; argument: its text buffer.
    QueryRow{NAVGET_CD_TEXT,
             [](void* buffer, uintptr_t request, u32& out) {
                 out = static_cast<u32>(
                     CddaAppGetCDText(reinterpret_cast<const u32*>(request), static_cast<char*>(buffer)));
                 return u32{NAVGET_OK};
             }},
};

}  // namespace

u32 cMediaNav_CDDA::NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) {
    return medianav::AnswerQuery(kQueries, nullptr, id, out, argument, parameter);
}
