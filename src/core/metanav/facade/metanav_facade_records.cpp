// The host's queries that the navigator answers into the host's own buffer
// and that report only whether it worked. They differ in what counts as a
// failure, what is logged and what they say with no navigator, so each
// family has its own rule below.
#include <optional>

#include "core/metanav/engine/metanav.h"
#include "core/metanav/facade/metanav_facade_params.h"
#include "util/log.h"

namespace {

struct Answer {
    u32 result;
    u32 out;
};

// The navigator's answer, or nothing when no navigator runs.
std::optional<Answer> Ask(cMetaNav& engine, _tagNAVGET id, void* argument, uintptr_t parameter) {
    cMetaNav::AdapterUse nav(engine);
    if (!nav) return std::nullopt;
    u32 out = 0;
    const u32 result = nav->NavGet(id, &out, argument, parameter);
    return Answer{result, out};
}

// The stream attributes: nothing to fill without a navigator is no failure.
u32 AskAttributes(cMetaNav& engine, const char* method, _tagNAVGET id, u32 stream, void* attributes) {
    cMetaNav::AdapterUse nav(engine);
    if (!nav) return 0;
    if (!attributes) {
        AppLog("%s: Invalid parameter(s)\n", method);
        return 1;
    }
    u32 out = 0;
    if (nav->NavGet(id, &out, attributes, stream) != NAVGET_OK) {
        AppLog("%s failed!\n", method);
        return 1;
    }
    return 0;
}

// The texts and times: any miss, also no navigator, is logged.
u32 Logged(const char* method, const std::optional<Answer>& answer) {
    if (answer && answer->result == NAVGET_OK) return 0;
    AppLog("%s failed!\n", method);
    return 1;
}

// A navigator writes into the host's buffer: a null one is refused before it
// gets there.
bool NullBuffer(const char* method, const void* buffer) {
    if (buffer) return false;
    AppLog("%s: Invalid parameter(s)\n", method);
    return true;
}

// The names and thumbnails: silent.
u32 Silent(const std::optional<Answer>& answer) { return answer && answer->result == NAVGET_OK ? 0 : 1; }

}  // namespace

u32 cMetaNav::GetPrimaryVideoAttributes(u32 stream, tagZEBU_VIDEO_ATTR* attr) {
    return AskAttributes(*this, "GetPrimaryVideoAttributes", NAVGET_PRIMARY_VIDEO_ATTRIBUTES, stream, attr);
}
u32 cMetaNav::GetSecondaryVideoAttributes(u32 stream, tagZEBU_VIDEO_ATTR* attr) {
    return AskAttributes(*this, "GetSecondaryVideoAttributes", NAVGET_SECONDARY_VIDEO_ATTRIBUTES, stream,
                         attr);
}
u32 cMetaNav::GetPrimaryAudioAttributes(u32 stream, tagZEBU_AUDIO_ATTR* attr) {
    return AskAttributes(*this, "GetPrimaryAudioAttributes", NAVGET_PRIMARY_AUDIO_ATTRIBUTES, stream, attr);
}
u32 cMetaNav::GetSecondaryAudioAttributes(u32 stream, tagZEBU_AUDIO_ATTR* attr) {
    return AskAttributes(*this, "GetSecondaryAudioAttributes", NAVGET_SECONDARY_AUDIO_ATTRIBUTES, stream,
                         attr);
}

// A navigator that answers but leaves `out` set has not filled the buffer.
u32 cMetaNav::GetCustomInfo(void* buffer, u32 size) {
    if (NullBuffer("GetCustomInfo", buffer)) return 1;
    const auto answer = Ask(*this, NAVGET_CUSTOM_INFO, buffer, size);
    return answer && answer->result == NAVGET_OK && answer->out == 0 ? 0 : 1;
}

u32 cMetaNav::GetCDText(tagZEBU_CDTEXT_INFO info, u8* text) {
    if (NullBuffer("GetCDText", text)) return 1;
    const auto answer = Ask(*this, NAVGET_CD_TEXT, text, FacadeAddress(info));
    if (answer && answer->result == NAVGET_OK && answer->out == 0) return 0;
    AppLog("%s failed!\n", "GetCDText");
    return 1;
}

u32 cMetaNav::GetBookmarkPrimaryText(tagZEBU_VRM_INFO info, u8* text) {
    if (NullBuffer("GetBookmarkPrimaryText", text)) return 1;
    return Logged("GetBookmarkPrimaryText",
                  Ask(*this, NAVGET_BOOKMARK_PRIMARY_TEXT, text, FacadeAddress(info)));
}
u32 cMetaNav::GetProgramPrimaryText(tagZEBU_VRM_INFO info, u8* text) {
    if (NullBuffer("GetProgramPrimaryText", text)) return 1;
    return Logged("GetProgramPrimaryText",
                  Ask(*this, NAVGET_PROGRAM_PRIMARY_TEXT, text, FacadeAddress(info)));
}
u32 cMetaNav::GetPlaylistPrimaryText(tagZEBU_VRM_INFO info, u8* text) {
    if (NullBuffer("GetPlaylistPrimaryText", text)) return 1;
    return Logged("GetPlaylistPrimaryText",
                  Ask(*this, NAVGET_PLAYLIST_PRIMARY_TEXT, text, FacadeAddress(info)));
}
u32 cMetaNav::GetPlaylistCreationTime(u8 directory, u16 playlist, tagZEBU_DATE_TIME* time) {
    if (NullBuffer("GetPlaylistCreationTime", time)) return 1;
    return Logged("GetPlaylistCreationTime",
                  Ask(*this, NAVGET_PLAYLIST_CREATION_TIME, time, FacadePacked(directory, playlist)));
}
u32 cMetaNav::GetPlaylistCreationTime(tagZEBU_CREATION_TIME_INFO info, tagZEBU_DATE_TIME* time) {
    if (NullBuffer("GetPlaylistCreationTime", time)) return 1;
    return Logged("GetPlaylistCreationTime",
                  Ask(*this, NAVGET_PLAYLIST_CREATION_TIME, time, FacadeAddress(info)));
}

u32 cMetaNav::RequestThumbnail(tag_ZEBU_THUMBNAIL_INFO* info, void* context) {
    if (NullBuffer("RequestThumbnail", info)) return 1;
    return Silent(Ask(*this, NAVGET_REQUEST_THUMBNAIL, info, reinterpret_cast<uintptr_t>(context)));
}
u32 cMetaNav::CancelThumbnail() { return Silent(Ask(*this, NAVGET_CANCEL_THUMBNAIL, nullptr, 0)); }
u32 cMetaNav::GetDirectoryName(u8 directory, char* name) {
    if (NullBuffer("GetDirectoryName", name)) return 1;
    return Silent(Ask(*this, NAVGET_DIRECTORY_NAME, name, directory));
}
u32 cMetaNav::GetPlaylistName(u16 playlist, char* name, u8 directory) {
    if (NullBuffer("GetPlaylistName", name)) return 1;
    return Silent(Ask(*this, NAVGET_PLAYLIST_NAME, name, FacadePacked(directory, playlist)));
}
u32 cMetaNav::GetPlaymarkName(tagZEBU_PLAYMARK_INFO& info, char* name) {
    if (NullBuffer("GetPlaymarkName", name)) return 1;
    return Silent(Ask(*this, NAVGET_PLAYMARK_NAME, name, FacadeAddress(info)));
}

// The code itself, or 1 when there is none to give.
u32 cMetaNav::GetCharSetCode(u16 playlist, u8 directory) {
    const auto answer = Ask(*this, NAVGET_CHAR_SET_CODE, nullptr, FacadePacked(directory, playlist));
    return answer && answer->result == NAVGET_OK ? answer->out : 1;
}
