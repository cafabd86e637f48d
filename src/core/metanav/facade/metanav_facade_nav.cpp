// The host's queries of a single value that the running navigator answers.
// Each holds the adapter for its one NavGet, so a stop on the command task
// cannot delete it meanwhile. Most report 0 when the navigator fails; the
// directory and playmark queries keep whatever the navigator managed to
// write; the on/off states start from what they report without a navigator.
#include "core/metanav/engine/metanav.h"
#include "core/metanav/facade/metanav_facade_params.h"
#include "util/log.h"

namespace {

enum class OnFailure { Zero, KeepOut };

u32 AskValue(cMetaNav& engine, const char* method, _tagNAVGET id, uintptr_t parameter = 0,
             OnFailure rule = OnFailure::Zero, void* argument = nullptr) {
    cMetaNav::AdapterUse nav(engine);
    if (!nav) return 0;
    u32 out = 0;
    if (nav->NavGet(id, &out, argument, parameter) == NAVGET_OK) return out;
    AppLog("%s failed!\n", method);
    return rule == OnFailure::KeepOut ? out : 0;
}

u32 AskKept(cMetaNav& engine, const char* method, _tagNAVGET id, uintptr_t parameter) {
    return AskValue(engine, method, id, parameter, OnFailure::KeepOut);
}

// `out` is not cleared for the navigator: it starts at the idle answer.
u32 AskState(cMetaNav& engine, const char* method, _tagNAVGET id, u32 idle = 0) {
    cMetaNav::AdapterUse nav(engine);
    if (!nav) return idle;
    u32 out = idle;
    if (nav->NavGet(id, &out, nullptr, 0) == NAVGET_OK) return out;
    AppLog("%s failed!\n", method);
    return 0;
}

}  // namespace

// ---- values, 0 on failure ----

// Every format's resume record has the size its navigator gives, whatever
// format the host names.
u32 cMetaNav::GetLocationHandleSize(tag_ZEBU_MEDIA_FORMAT) {
    return AskValue(*this, "GetLocationHandleSize", NAVGET_LOCATION_HANDLE_SIZE);
}
u32 cMetaNav::GetChapterTime(u32 chapter) {
    return AskValue(*this, "GetChapterTime", NAVGET_CHAPTER_TIME, chapter);
}
u32 cMetaNav::GetPlayTime(u32 mode) { return AskValue(*this, "GetPlayTime", NAVGET_PLAY_TIME, mode); }
u32 cMetaNav::GetTotalPlayTime(u32 base, u32 mode) {
    return AskValue(*this, "GetTotalPlayTime", NAVGET_PLAY_TIME, mode, OnFailure::Zero, &base);
}
u32 cMetaNav::GetCurrentTitle() { return AskValue(*this, "GetCurrentTitle", NAVGET_CURRENT_TITLE); }
u32 cMetaNav::GetTitleInfo() { return AskValue(*this, "GetTitleInfo", NAVGET_TITLE_INFO); }
u32 cMetaNav::GetNumberOfTitles(tag_ZEBU_VRM_PLAYBACK_INFO kind) {
    return AskValue(*this, "GetNumberOfTitles", NAVGET_NUMBER_OF_TITLES, kind);
}
u32 cMetaNav::GetCurrentChapter() { return AskValue(*this, "GetCurrentChapter", NAVGET_CURRENT_CHAPTER); }
u32 cMetaNav::GetNumberOfChapters() {
    return AskValue(*this, "GetNumberOfChapters", NAVGET_NUMBER_OF_CHAPTERS);
}
u32 cMetaNav::GetNumberOfSubtitleStreams() {
    return AskValue(*this, "GetNumberOfSubtitleStreams", NAVGET_NUMBER_OF_SUBTITLE_STREAMS);
}
u32 cMetaNav::GetNumberOfPipSubtitleStreams() {
    return AskValue(*this, "GetNumberOfPipSubtitleStreams", NAVGET_NUMBER_OF_PIP_SUBTITLE_STREAMS);
}
u32 cMetaNav::GetSelectedSubtitleStream() {
    return AskValue(*this, "GetSelectedSubtitleStream", NAVGET_SELECTED_SUBTITLE_STREAM);
}
u32 cMetaNav::GetSelectedPipSubtitleStream() {
    return AskValue(*this, "GetSelectedPipSubtitleStream", NAVGET_SELECTED_PIP_SUBTITLE_STREAM);
}
u32 cMetaNav::GetNumberOfSubtitleUserStyles() {
    return AskValue(*this, "GetNumberOfSubtitleUserStyles", NAVGET_NUMBER_OF_SUBTITLE_USER_STYLES);
}
u32 cMetaNav::GetSelectedSubtitleUserStyle() {
    return AskValue(*this, "GetSelectedSubtitleUserStyle", NAVGET_SELECTED_SUBTITLE_USER_STYLE);
}
u32 cMetaNav::GetSubtitleLangCode(u32 stream) {
    return AskValue(*this, "GetSubtitleLangCode", NAVGET_SUBTITLE_LANG_CODE, stream);
}
u32 cMetaNav::GetPiPSubtitleLangCode(u32 stream) {
    return AskValue(*this, "GetPiPSubtitleLangCode", NAVGET_PIP_SUBTITLE_LANG_CODE, stream);
}
u32 cMetaNav::GetNumberOfAngles() { return AskValue(*this, "GetNumberOfAngles", NAVGET_NUMBER_OF_ANGLES); }
u32 cMetaNav::GetNumberOfAvailableAngles() {
    return AskValue(*this, "GetNumberOfAvailableAngles", NAVGET_NUMBER_OF_AVAILABLE_ANGLES);
}
u32 cMetaNav::GetCurrentAngle() { return AskValue(*this, "GetCurrentAngle", NAVGET_CURRENT_ANGLE); }
u32 cMetaNav::GetRepeatMode() { return AskValue(*this, "GetRepeatMode", NAVGET_REPEAT_MODE); }
u32 cMetaNav::GetNumberOfAudioStreams() {
    return AskValue(*this, "GetNumberOfAudioStreams", NAVGET_NUMBER_OF_AUDIO_STREAMS);
}
u32 cMetaNav::GetSelectedAudioStream() {
    return AskValue(*this, "GetSelectedAudioStream", NAVGET_SELECTED_AUDIO_STREAM);
}
u32 cMetaNav::GetAudioLangCode(u32 stream) {
    return AskValue(*this, "GetAudioLangCode", NAVGET_AUDIO_LANG_CODE, stream);
}
u32 cMetaNav::GetSecondaryAudioLangCode(u32 stream) {
    return AskValue(*this, "GetSecondaryAudioLangCode", NAVGET_SECONDARY_AUDIO_LANG_CODE, stream);
}
u32 cMetaNav::GetNumberOfSecondaryVideo() {
    return AskValue(*this, "GetNumberOfSecondaryVideo", NAVGET_NUMBER_OF_SECONDARY_VIDEO);
}
u32 cMetaNav::GetCurrentSecondaryVideo() {
    return AskValue(*this, "GetCurrentSecondaryVideo", NAVGET_CURRENT_SECONDARY_VIDEO);
}
u32 cMetaNav::GetNumberOfSecondaryAudio() {
    return AskValue(*this, "GetNumberOfSecondaryAudio", NAVGET_NUMBER_OF_SECONDARY_AUDIO);
}
u32 cMetaNav::GetCurrentSecondaryAudio() {
    return AskValue(*this, "GetCurrentSecondaryAudio", NAVGET_CURRENT_SECONDARY_AUDIO);
}
u32 cMetaNav::IsRandomPlaybackOn() {
    return AskValue(*this, "IsRandomPlaybackOn", NAVGET_IS_RANDOM_PLAYBACK_ON);
}
u32 cMetaNav::GetPlaybackInfo() { return AskValue(*this, "GetPlaybackInfo", NAVGET_PLAYBACK_INFO); }
u32 cMetaNav::GetNumberOfEntryPoints(tagZEBU_VRM_INFO info) {
    return AskValue(*this, "GetNumberOfEntryPoints", NAVGET_NUMBER_OF_ENTRYPOINTS, FacadeAddress(info));
}
u32 cMetaNav::GetNumberOfBookmarks(tagZEBU_VRM_INFO info) {
    return AskValue(*this, "GetNumberOfBookmarks", NAVGET_NUMBER_OF_BOOKMARKS, FacadeAddress(info));
}
u32 cMetaNav::GetCharacterSetCode() {
    return AskValue(*this, "GetCharacterSetCode", NAVGET_CHARACTER_SET_CODE);
}
u32 cMetaNav::GetPlaylistDuration(u32 playlist, u8 directory) {
    return AskValue(*this, "GetPlaylistDuration", NAVGET_PLAYLIST_DURATION,
                    FacadePacked(directory, playlist));
}
u32 cMetaNav::GetProgramDuration(u32 program) {
    return AskValue(*this, "GetProgramDuration", NAVGET_PROGRAM_DURATION, program);
}
u32 cMetaNav::GetTotalDuration() { return AskValue(*this, "GetTotalDuration", NAVGET_TOTAL_DURATION); }
u32 cMetaNav::GetProgramMovieDuration(u32 program) {
    return AskValue(*this, "GetProgramMovieDuration", NAVGET_PROGRAM_MOVIE_DURATION, program);
}
u32 cMetaNav::GetPlaylistMovieDuration(u32 playlist) {
    return AskValue(*this, "GetPlaylistMovieDuration", NAVGET_PLAYLIST_MOVIE_DURATION, playlist);
}
u32 cMetaNav::GetEntryPointDuration(tagZEBU_VRM_INFO info) {
    return AskValue(*this, "GetEntryPointDuration", NAVGET_ENTRYPOINT_DURATION, FacadeAddress(info));
}
u32 cMetaNav::GetBookmarkDuration(tagZEBU_VRM_INFO info) {
    return AskValue(*this, "GetBookmarkDuration", NAVGET_BOOKMARK_DURATION, FacadeAddress(info));
}

// ---- values kept as the navigator left them ----

u32 cMetaNav::GetNumberOfDirectories() {
    return AskKept(*this, "GetNumberOfDirectories", NAVGET_NUMBER_OF_DIRECTORIES, 0);
}
// The PIN itself is never logged: the failure line names the method only.
u32 cMetaNav::GetDirectoryPIN(u8 directory) {
    return AskKept(*this, "GetDirectoryPIN", NAVGET_DIRECTORY_PIN, directory);
}
u32 cMetaNav::IsDirectoryLoaded(u8 directory) {
    return AskKept(*this, "IsDirectoryLoaded", NAVGET_IS_DIRECTORY_LOADED, directory);
}
u32 cMetaNav::IsDirectoryLocked(u8 directory) {
    return AskKept(*this, "IsDirectoryLocked", NAVGET_IS_DIRECTORY_LOCKED, directory);
}
u32 cMetaNav::GetNumberOfPlaylists(u8 directory) {
    return AskKept(*this, "GetNumberOfPlaylists", NAVGET_NUMBER_OF_PLAYLISTS, directory);
}
// The navigator reads the host's own record.
u32 cMetaNav::GetNumberOfPlaymarks(tagZEBU_PLAYMARK_INFO& info) {
    return AskKept(*this, "GetNumberOfPlaymarks", NAVGET_NUMBER_OF_PLAYMARKS, FacadeAddress(info));
}
u32 cMetaNav::GetPlaymarkTime(tagZEBU_PLAYMARK_INFO& info) {
    return AskKept(*this, "GetPlaymarkTime", NAVGET_PLAYMARK_TIME, FacadeAddress(info));
}
u32 cMetaNav::GetPlaymarkDuration(tagZEBU_PLAYMARK_INFO& info) {
    return AskKept(*this, "GetPlaymarkDuration", NAVGET_PLAYMARK_DURATION, FacadeAddress(info));
}

// ---- on/off states ----

u32 cMetaNav::IsUnbound() { return AskState(*this, "IsUnbound", NAVGET_IS_UNBOUND); }
u32 cMetaNav::IsPopupOn() { return AskState(*this, "IsPopupOn", NAVGET_IS_POPUP_ON); }
u32 cMetaNav::IsSubtitleStreamOn() {
    return AskState(*this, "IsSubtitleStreamOn", NAVGET_IS_SUBTITLE_STREAM_ON);
}
u32 cMetaNav::IsPipSubtitleValid() {
    return AskState(*this, "IsPipSubtitleValid", NAVGET_IS_PIP_SUBTITLE_VALID);
}
u32 cMetaNav::GetSubtitleState() { return AskState(*this, "GetSubtitleState", NAVGET_SUBTITLE_STATE); }
u32 cMetaNav::GetTimeDisplayState() {
    return AskState(*this, "GetTimeDisplayState", NAVGET_TIME_DISPLAY_STATE, 1);
}
u32 cMetaNav::IsSecondaryVideoOn() {
    return AskState(*this, "IsSecondaryVideoOn", NAVGET_IS_SECONDARY_VIDEO_ON);
}
u32 cMetaNav::IsSecondaryAudioOn() {
    return AskState(*this, "IsSecondaryAudioOn", NAVGET_IS_SECONDARY_AUDIO_ON);
}
u32 cMetaNav::IsPBCOn() { return AskState(*this, "IsPBCOn", NAVGET_IS_PBC_ON); }
u32 cMetaNav::IsOriginalAudioOnOff() {
    return AskState(*this, "IsOriginalAudioOnOff", NAVGET_IS_ORIGINAL_AUDIO_ON);
}
u32 cMetaNav::IsTemporarilyErasedCellsPlaybackOnOff() {
    return AskState(*this, "IsTemporarilyErasedCellsPlaybackOnOff", NAVGET_IS_TEMP_ERASED_CELLS_ON);
}
