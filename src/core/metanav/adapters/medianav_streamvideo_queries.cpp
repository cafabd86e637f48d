// The host's queries as the video-file navigator answers them: one row per
// query id. The navigator writes the caller's word itself, so a query it
// does not answer (its task gone, a bad stream) leaves the word as it was;
// ids without a row and queries before the start are refused with 1.
#include <array>
#include <string>

#include "core/metanav/adapters/medianav_query_table.h"
#include "core/metanav/adapters/medianav_streamvideo.h"

namespace {

using medianav::QueryRow;

// What a row needs: the navigator, the caller's word and the caller's argument.
struct Asked {
    StreamVideoApp* app;
    u32* out;
    void* argument;
};
Asked& AskedOf(void* request) { return *static_cast<Asked*>(request); }

template <void (StreamVideoApp::*Query)(u32*)>
u32 Ask(void* request, uintptr_t, u32&) {
    Asked& asked = AskedOf(request);
    (asked.app->*Query)(asked.out);
    return NAVGET_OK;
}

template <u32 Constant>
u32 Fixed(void* request, uintptr_t, u32&) {
    *AskedOf(request).out = Constant;
    return NAVGET_OK;
}

u32 PlayTime(void* request, uintptr_t mode, u32&) {
    Asked& asked = AskedOf(request);
    asked.app->getPlayTime(asked.out, static_cast<u32>(mode));
    return NAVGET_OK;
}

// The stream number in the parameter, the caller's record in the argument.
u32 AudioAttributes(void* request, uintptr_t stream, u32&) {
    Asked& asked = AskedOf(request);
    asked.app->getAudioAttributes(stream, static_cast<tagZEBU_AUDIO_ATTR*>(asked.argument));
    return NAVGET_OK;
}

// The argument is the caller's text string.
u32 CurrentUri(void* request, uintptr_t, u32&) {
    Asked& asked = AskedOf(request);
    asked.app->getCurrentURI(static_cast<std::string*>(asked.argument));
    return NAVGET_OK;
}

constexpr std::array kQueries{
    QueryRow{NAVGET_NAV_STATE, Ask<&StreamVideoApp::getState>},
    QueryRow{NAVGET_PLAY_RATE, Ask<&StreamVideoApp::getPlayRate>},
    QueryRow{NAVGET_PLAY_TIME, PlayTime},
    QueryRow{NAVGET_CURRENT_TITLE, Fixed<1>},
    QueryRow{NAVGET_TITLE_INFO, Fixed<0>},
    QueryRow{NAVGET_NUMBER_OF_TITLES, Fixed<1>},
    QueryRow{NAVGET_CURRENT_CHAPTER, Ask<&StreamVideoApp::getCurrPlayItem>},
    QueryRow{NAVGET_NUMBER_OF_CHAPTERS, Ask<&StreamVideoApp::getNumPlayItems>},
    QueryRow{NAVGET_NUMBER_OF_SUBTITLE_STREAMS, Ask<&StreamVideoApp::getNumSubtitleStreams>},
    QueryRow{NAVGET_IS_SUBTITLE_STREAM_ON, Ask<&StreamVideoApp::isSubtitleDisplayOn>},
    QueryRow{NAVGET_SELECTED_SUBTITLE_STREAM, Ask<&StreamVideoApp::getSelectedSubtitleStream>},
    QueryRow{NAVGET_TIME_DISPLAY_STATE, Fixed<1>},
    QueryRow{NAVGET_REPEAT_MODE, Ask<&StreamVideoApp::getRepeatMode>},
    QueryRow{NAVGET_NUMBER_OF_AUDIO_STREAMS, Ask<&StreamVideoApp::getNumAudioStreams>},
    QueryRow{NAVGET_SELECTED_AUDIO_STREAM, Ask<&StreamVideoApp::getSelectedAudioStream>},
    QueryRow{NAVGET_PRIMARY_AUDIO_ATTRIBUTES, AudioAttributes},
    QueryRow{NAVGET_IS_RANDOM_PLAYBACK_ON, Ask<&StreamVideoApp::getShuffleMode>},
    QueryRow{NAVGET_ACTIVE_MEDIUM, CurrentUri},
};

bool OutNeeded(_tagNAVGET id) { return id != NAVGET_PRIMARY_AUDIO_ATTRIBUTES && id != NAVGET_ACTIVE_MEDIUM; }

}  // namespace

u32 cMediaNav_StreamVideo::NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) {
    if (started_.load() == 0) return NAVGET_FAILED;
    if (std::ranges::find(kQueries, id, &QueryRow::id) == kQueries.end()) return NAVGET_FAILED;
    if (OutNeeded(id) && !out) return NAVGET_FAILED;
    Asked asked{&app_, out, argument};
    return medianav::AnswerQuery(kQueries, nullptr, id, nullptr, &asked, parameter);
}
