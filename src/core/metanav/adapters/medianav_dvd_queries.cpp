// The host's queries as the DVD-Video navigator answers them: one row per
// query id; an id without a row is not answered (4, `out` 0).
#include <array>

#include "core/dvd/app/dvd_app.h"
#include "core/metanav/adapters/medianav_dvd.h"
#include "core/metanav/adapters/medianav_query_table.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "core/metanav/output/metanav_output_types.h"
#include "util/log.h"

namespace {

constexpr const char* kAdapterLogPath = "src/core/metanav/medianav_dvd";
constexpr i32 kNoLocationHere = 1;
constexpr uintptr_t kLargestStream = 0xFFFF;

// The host's records that the navigator fills in place.
static_assert(sizeof(DVD_VIDEO_ATTRIBUTES) <= sizeof(tagZEBU_VIDEO_ATTR));
static_assert(sizeof(DVD_AUDIO_ATTRIBUTES) <= sizeof(tagZEBU_AUDIO_ATTR));

using medianav::Fixed;
using medianav::QueryRow;
using medianav::Value;

u32 Location(void* record, uintptr_t size, u32& out) {
    out = 0;
    const int result = DvdAppGetLocation(record, static_cast<u32>(size));
    if (result == 0) return NAVGET_OK;
    if (result == kNoLocationHere) return NAVGET_NOTHING_TO_REPORT;
    AppLog("cMetaNav::GetLocation -- failed to get location from dvd nav!");
    return NAVGET_FAILED;
}

// The navigator fills the caller's record.
u32 VideoAttributes(void* record, uintptr_t stream, u32& out) {
    out = 0;
    return DvdAppGetVideoAttributes(static_cast<u32>(stream), static_cast<DVD_VIDEO_ATTRIBUTES*>(record)) == 0
               ? NAVGET_OK
               : NAVGET_FAILED;
}
// A stream number the navigator's query cannot hold would name another
// stream, so it is refused.
u32 AudioAttributes(void* record, uintptr_t stream, u32& out) {
    out = 0;
    if (stream > kLargestStream) return NAVGET_FAILED;
    return DvdAppGetAudioAttributes(static_cast<u16>(stream), static_cast<DVD_AUDIO_ATTRIBUTES*>(record)) == 0
               ? NAVGET_OK
               : NAVGET_FAILED;
}

constexpr std::array kQueries{
    QueryRow{NAVGET_LOCATION_HANDLE_SIZE, Value<DvdAppGetLocationHandleSize>},
    QueryRow{NAVGET_LOCATION, Location},
    QueryRow{NAVGET_NAV_STATE, Value<DvdAppGetPlayState>},
    QueryRow{NAVGET_PLAY_RATE, Value<DvdAppGetPlayRate>},
    QueryRow{NAVGET_PLAY_TIME,
             [](void*, uintptr_t mode, u32& out) {
                 out = DvdAppGetPlayTime(static_cast<u8>(mode & 0xFF));
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_CURRENT_TITLE, Value<DvdAppGetCurrentTitle>},
    QueryRow{NAVGET_TITLE_INFO, Value<DvdAppGetTitleInfo>},
    QueryRow{NAVGET_NUMBER_OF_TITLES, Value<DvdAppGetNumberOfTitles>},
    QueryRow{NAVGET_CURRENT_CHAPTER, Value<DvdAppGetCurrentChapter>},
    QueryRow{NAVGET_NUMBER_OF_CHAPTERS, Value<DvdAppGetNumberOfChapters>},
    QueryRow{NAVGET_NUMBER_OF_SUBTITLE_STREAMS, Value<DvdAppGetNumberOfSubtitles>},
    QueryRow{NAVGET_IS_UNBOUND, Fixed<0>},
    QueryRow{NAVGET_IS_SUBTITLE_STREAM_ON, Value<DvdAppIsSubtitleOn>},
    QueryRow{NAVGET_SELECTED_SUBTITLE_STREAM, Value<DvdAppGetCurrentSubtitleStream>},
    QueryRow{NAVGET_SUBTITLE_LANG_CODE,
             [](void*, uintptr_t stream, u32& out) {
                 out = DvdAppGetSubtitleLanguage(static_cast<u16>(stream & 0xFFFF));
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_SUBTITLE_STATE, Value<DvdAppGetSubtitleState>},
    QueryRow{NAVGET_TIME_DISPLAY_STATE, Fixed<1>},
    QueryRow{NAVGET_NUMBER_OF_ANGLES, Value<DvdAppGetNumberOfAngles>},
    QueryRow{NAVGET_NUMBER_OF_AVAILABLE_ANGLES, Value<DvdAppGetNumberOfAvailableAngles>},
    QueryRow{NAVGET_CURRENT_ANGLE, Value<DvdAppGetCurrentAngle>},
    QueryRow{NAVGET_REPEAT_MODE, Value<DvdAppGetRepeatMode>},
    QueryRow{NAVGET_NUMBER_OF_AUDIO_STREAMS, Value<DvdAppGetNumberOfAudio>},
    QueryRow{NAVGET_SELECTED_AUDIO_STREAM, Value<DvdAppGetCurrentAudio>},
    QueryRow{NAVGET_AUDIO_LANG_CODE,
             [](void*, uintptr_t stream, u32& out) {
                 out = DvdAppGetAudioLanguage(static_cast<u16>(stream & 0xFFFF));
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_PRIMARY_VIDEO_ATTRIBUTES, VideoAttributes},
    QueryRow{NAVGET_PRIMARY_AUDIO_ATTRIBUTES, AudioAttributes},
};

}  // namespace

u32 cMediaNav_DVD::NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) {
    return medianav::AnswerQuery(kQueries, kAdapterLogPath, id, out, argument, parameter);
}
