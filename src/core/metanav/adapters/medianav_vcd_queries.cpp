// The host's queries as the Video CD navigator answers them: one row per
// query id; an id without a row is not answered (4, `out` 0, no log line).
#include <array>

#include "core/metanav/adapters/medianav_query_table.h"
#include "core/metanav/adapters/medianav_vcd.h"
#include "core/vcd/app/vcd_app.h"
#include "util/log.h"

namespace {

using medianav::Fixed;
using medianav::QueryRow;
using medianav::Value;

// Time modes of the total-play-time query: the base value the caller passes
// plus the track remaining (5), or the disc's total time alone (4).
constexpr uintptr_t kTotalTrackMode = 5;
constexpr uintptr_t kTotalDiscMode = 4;
constexpr u8 kTrackRemaining = 1;
constexpr u8 kDiscTotal = 4;

u8 TimeMode(uintptr_t parameter) { return static_cast<u8>(parameter & 0xFF); }

// argument: the caller's record; parameter: its size.
u32 Location(void* record, uintptr_t size, u32& out) {
    out = 0;
    if (VcdAppGetLocation(static_cast<vcd::tagNAV_VCD_LOCATION*>(record), static_cast<u32>(size)) == 0)
        return NAVGET_OK;
    AppLog("cMetaNav::GetLocation -- failed to get location from vcd nav!");
    return NAVGET_FAILED;
}

// A caller without a base value (the play-time getter passes none) adds 0.
u32 PlayTime(void* base, uintptr_t mode, u32& out) {
    if (mode == kTotalTrackMode) {
        const u32 added = base ? *static_cast<const u32*>(base) : 0;
        out = VcdAppGetPlayTime(kTrackRemaining) + added;
    } else if (mode == kTotalDiscMode) {
        out = VcdAppGetPlayTime(kDiscTotal);
    } else {
        out = VcdAppGetPlayTime(TimeMode(mode));
    }
    return NAVGET_OK;
}

u32 AudioStreams(void*, uintptr_t, u32& out) {
    u32 count = 0;
    (void)VcdAppGetNumberOfAudio(&count);  // answers 0 always
    out = count;
    return NAVGET_OK;
}

constexpr std::array kQueries{
    QueryRow{NAVGET_LOCATION_HANDLE_SIZE, Value<VcdAppGetLocationHandleSize>},
    QueryRow{NAVGET_LOCATION, Location},
    QueryRow{NAVGET_NAV_STATE, Value<VcdAppGetPlayState>},
    QueryRow{NAVGET_PLAY_RATE, Value<VcdAppGetPlayRate>},
    QueryRow{NAVGET_CHAPTER_TIME,
             [](void*, uintptr_t mode, u32& out) {
                 out = VcdAppGetPlayTime(TimeMode(mode));
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_PLAY_TIME, PlayTime},
    QueryRow{NAVGET_CURRENT_TITLE, Fixed<1>},
    QueryRow{NAVGET_TITLE_INFO, Value<VcdAppGetTitleInfo>},
    QueryRow{NAVGET_CURRENT_CHAPTER, Value<VcdAppGetCurrentChapter>},
    QueryRow{NAVGET_NUMBER_OF_CHAPTERS, Value<VcdAppGetNumberOfChapters>},
    QueryRow{NAVGET_IS_UNBOUND, Fixed<0>},
    QueryRow{NAVGET_TIME_DISPLAY_STATE, Fixed<1>},
    QueryRow{NAVGET_REPEAT_MODE, Value<VcdAppGetRepeatMode>},
    QueryRow{NAVGET_NUMBER_OF_AUDIO_STREAMS, AudioStreams},
    QueryRow{NAVGET_SELECTED_AUDIO_STREAM, Value<VcdAppGetCurrentAudio>},
    QueryRow{NAVGET_IS_PBC_ON, Value<VcdAppIsPBCOn>},
    QueryRow{NAVGET_IS_RANDOM_PLAYBACK_ON, Value<VcdAppGetRandomMode>},
};

}  // namespace

u32 cMediaNav_VCD::NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) {
    return medianav::AnswerQuery(kQueries, nullptr, id, out, argument, parameter);
}
