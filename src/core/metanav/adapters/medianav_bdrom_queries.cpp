// The host's queries as the BD-ROM application answers them: one row per
// query id; an id without a row is not answered (4, `out` 0).
#include <array>

#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/metanav/adapters/medianav_bdrom.h"
#include "core/metanav/adapters/medianav_query_table.h"
#include "util/log.h"

namespace {

constexpr const char* kAdapterLogPath = "src/core/metanav/medianav_bdrom";
constexpr i32 kNoLocationHere = 1;
// The play-time mode whose answer adds the caller's offset to the time left
// in the chapter.
constexpr uintptr_t kLeftWithOffset = 5;
constexpr u32 kLeftInChapter = 1;

using medianav::QueryRow;
using medianav::Value;
// Queries of one stream, numbered by the low 16 bits of the parameter.
template <auto Query>
u32 OfStream(void*, uintptr_t stream, u32& out) {
    out = Query(static_cast<u32>(stream & 0xFFFF));
    return NAVGET_OK;
}
// The application fills the caller's record.
template <auto Query, class Record>
u32 Attributes(void* record, uintptr_t stream, u32& out) {
    out = 0;
    return Query(static_cast<u32>(stream), static_cast<Record*>(record)) == 0 ? NAVGET_OK : NAVGET_FAILED;
}

u32 Location(void* block, uintptr_t size, u32& out) {
    out = 0;
    const i32 result = BDROMAppGetLocation(block, static_cast<u32>(size));
    if (result == 0) return NAVGET_OK;
    if (result == kNoLocationHere) return NAVGET_NOTHING_TO_REPORT;
    AppLog("cMetaNav::GetLocation -- failed to get location from bd nav!");
    return NAVGET_FAILED;
}

// The engine's own time query passes no offset; a missing one counts as 0.
u32 PlayTime(void* offset, uintptr_t mode, u32& out) {
    if (mode == kLeftWithOffset) {
        const u32 added = offset ? *static_cast<const u32*>(offset) : 0;
        out = BDROMAppGetPlayTime(kLeftInChapter) + added;
    } else {
        out = BDROMAppGetPlayTime(static_cast<u32>(mode & 0xFF));
    }
    return NAVGET_OK;
}

constexpr std::array kQueries{
    QueryRow{NAVGET_LOCATION_HANDLE_SIZE, Value<BDROMAppGetLocationHandleSize>},
    QueryRow{NAVGET_LOCATION, Location},
    QueryRow{NAVGET_NAV_STATE, Value<BDROMAppGetPlayState>},
    QueryRow{NAVGET_PLAY_RATE, Value<BDROMAppGetPlayRate>},
    QueryRow{NAVGET_PLAY_TIME, PlayTime},
    QueryRow{NAVGET_CURRENT_TITLE, Value<BDROMAppGetCurrentTitle>},
    QueryRow{NAVGET_TITLE_INFO, Value<BDROMAppGetTitleInfo>},
    QueryRow{NAVGET_NUMBER_OF_TITLES, Value<BDROMAppGetNumberOfTitles>},
    QueryRow{NAVGET_CURRENT_CHAPTER, Value<BDROMAppGetCurrentChapter>},
    QueryRow{NAVGET_NUMBER_OF_CHAPTERS, Value<BDROMAppGetNumberOfChapters>},
    QueryRow{NAVGET_NUMBER_OF_SUBTITLE_STREAMS, Value<BDROMAppGetNumberOfSubtitles>},
    QueryRow{NAVGET_NUMBER_OF_PIP_SUBTITLE_STREAMS, Value<BDROMAppGetNumberOfPipSubtitles>},
    QueryRow{NAVGET_IS_POPUP_ON, Value<BDROMAppIsPopupOn>},
    QueryRow{NAVGET_IS_UNBOUND, Value<BDROMAppIsUnbound>},
    QueryRow{NAVGET_IS_SUBTITLE_STREAM_ON, Value<BDROMAppIsSubtitleOn>},
    QueryRow{NAVGET_IS_PIP_SUBTITLE_VALID, Value<BDROMAppIsPipSubtitleValid>},
    QueryRow{NAVGET_SELECTED_SUBTITLE_STREAM, Value<BDROMAppGetCurrentSubtitleStream>},
    QueryRow{NAVGET_SELECTED_PIP_SUBTITLE_STREAM, Value<BDROMAppGetCurrentPipSubtitleStream>},
    QueryRow{NAVGET_NUMBER_OF_SUBTITLE_USER_STYLES, Value<BDROMAppGetNumberOfTextSubtitleStyles>},
    QueryRow{NAVGET_SELECTED_SUBTITLE_USER_STYLE, Value<BDROMAppGetCurrentTextSTUserStyle>},
    QueryRow{NAVGET_SUBTITLE_LANG_CODE, OfStream<BDROMAppGetSubtitleLanguage>},
    QueryRow{NAVGET_PIP_SUBTITLE_LANG_CODE, OfStream<BDROMAppGetPipSubtitleLanguage>},
    QueryRow{NAVGET_SUBTITLE_STATE, Value<BDROMAppGetSubtitleState>},
    QueryRow{NAVGET_TIME_DISPLAY_STATE, Value<BDROMAppGetTimeDisplayState>},
    QueryRow{NAVGET_NUMBER_OF_ANGLES, Value<BDROMAppGetNumberOfAngles>},
    QueryRow{NAVGET_NUMBER_OF_AVAILABLE_ANGLES, Value<BDROMAppGetNumberOfAngles>},
    QueryRow{NAVGET_CURRENT_ANGLE, Value<BDROMAppGetCurrentAngle>},
    QueryRow{NAVGET_REPEAT_MODE, Value<BDROMAppGetRepeatMode>},
    QueryRow{NAVGET_NUMBER_OF_AUDIO_STREAMS, Value<BDROMAppGetNumberOfAudio>},
    QueryRow{NAVGET_SELECTED_AUDIO_STREAM, Value<BDROMAppGetCurrentAudio>},
    QueryRow{NAVGET_AUDIO_LANG_CODE, OfStream<BDROMAppGetPrimaryAudioLanguage>},
    QueryRow{NAVGET_SECONDARY_AUDIO_LANG_CODE, OfStream<BDROMAppGetSecondaryAudioLanguage>},
    QueryRow{NAVGET_PRIMARY_VIDEO_ATTRIBUTES, Attributes<BDROMAppGetPrimaryVideoAttributes, tagZEBU_VIDEO_ATTR>},
    QueryRow{NAVGET_SECONDARY_VIDEO_ATTRIBUTES,
             Attributes<BDROMAppGetSecondaryVideoAttributes, tagZEBU_VIDEO_ATTR>},
    QueryRow{NAVGET_PRIMARY_AUDIO_ATTRIBUTES, Attributes<BDROMAppGetPrimaryAudioAttributes, tagZEBU_AUDIO_ATTR>},
    QueryRow{NAVGET_SECONDARY_AUDIO_ATTRIBUTES,
             Attributes<BDROMAppGetSecondaryAudioAttributes, tagZEBU_AUDIO_ATTR>},
    QueryRow{NAVGET_NUMBER_OF_SECONDARY_VIDEO, Value<BDROMAppGetNumberOfSecondaryVideo>},
    QueryRow{NAVGET_CURRENT_SECONDARY_VIDEO, Value<BDROMAppGetCurrentSecondaryVideo>},
    QueryRow{NAVGET_IS_SECONDARY_VIDEO_ON, Value<BDROMAppIsSecondaryVideoOn>},
    QueryRow{NAVGET_NUMBER_OF_SECONDARY_AUDIO, Value<BDROMAppGetNumberOfSecondaryAudio>},
    QueryRow{NAVGET_CURRENT_SECONDARY_AUDIO, Value<BDROMAppGetCurrentSecondaryAudio>},
    QueryRow{NAVGET_IS_SECONDARY_AUDIO_ON, Value<BDROMAppIsSecondaryAudioOn>},
    QueryRow{NAVGET_BD3D_MODE, Value<BDROMAppGet3DMode>},
    QueryRow{NAVGET_IS_BD3D_CAPABLE, Value<BDROMAppIs3DCapable>},
};

}  // namespace

u32 cMediaNav_BDROM::NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) {
    return medianav::AnswerQuery(kQueries, kAdapterLogPath, id, out, argument, parameter);
}
