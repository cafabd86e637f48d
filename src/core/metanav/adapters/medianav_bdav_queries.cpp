// The host's queries as the BDAV application answers them: one row per query
// id. Packed parameters carry the directory in bits 16 to 23 and the
// playlist in bits 0 to 15.
#include <array>
#include <limits>

#include "core/bdav/bdav_app.h"
#include "core/metanav/adapters/medianav_bdav.h"
#include "core/metanav/adapters/medianav_bdav_playmarks.h"
#include "core/metanav/adapters/medianav_query_table.h"
#include "util/log.h"

namespace {

using medianav::Fixed;
using medianav::QueryRow;
using medianav::Value;
using medianav::bdav::CopyName;

unsigned char Directory(uintptr_t parameter) { return static_cast<unsigned char>(parameter & 0xFF); }
unsigned char PackedDirectory(uintptr_t parameter) { return static_cast<unsigned char>(parameter >> 16 & 0xFF); }
u32 PackedPlaylist(uintptr_t parameter) { return static_cast<u32>(parameter & 0xFFFF); }

u32 NullPointer() {
    AppLog("%s: NULL pointer\n", "NavGet");
    return NAVGET_FAILED;
}

const tagZEBU_PLAYMARK_INFO* Playmark(uintptr_t parameter) {
    return reinterpret_cast<const tagZEBU_PLAYMARK_INFO*>(parameter);
}

// The translation of ids 75 to 77: its result is their code.
i32 Translated(const tagZEBU_PLAYMARK_INFO& info, u16& index) {
    const i32 r = cMediaNav_BDAV::translatePlaymarkID(info, index);
    if (r != 0) AppLog("%s: Failed to translate playmark ID\n", "NavGet");
    return r;
}

u32 MarkTime(const tagZEBU_PLAYMARK_INFO& info, u16 index, u32& seconds) {
    seconds = 0;
    if (index == cMediaNav_BDAV::kFirstChapter) return NAVGET_OK;
    if (BDAVAppGetMarkTime(static_cast<unsigned char>(info.directory & 0xFF), info.playlist, index, &seconds) == 0)
        return NAVGET_OK;
    AppLog("%s: Failed to get mark time\n", "NavGet");
    return NAVGET_FAILED;
}

// The playlist's chapters, its First Chapter counted; a failed mark query
// answers the chapters counted so far.
u32 Playmarks(void*, uintptr_t parameter, u32& out) {
    const tagZEBU_PLAYMARK_INFO* info = Playmark(parameter);
    if (info == nullptr || info->markType != 0) {
        AppLog("%s: Invalid mark info\n", "NavGet");
        return NAVGET_FAILED;
    }
    const auto chapters = medianav::bdav::ChaptersOf(*info, std::numeric_limits<u32>::max(), "NavGet");
    if (chapters.outcome == medianav::bdav::Outcome::kNoCount) return NAVGET_FAILED;
    out = static_cast<u32>(chapters.marks.size());
    return chapters.outcome == medianav::bdav::Outcome::kComplete ? NAVGET_OK : NAVGET_FAILED;
}

u32 PlaymarkTime(void*, uintptr_t parameter, u32& out) {
    const tagZEBU_PLAYMARK_INFO* info = Playmark(parameter);
    if (info == nullptr) return NullPointer();
    u16 index = 0;
    if (const i32 r = Translated(*info, index); r != 0) return static_cast<u32>(r);
    return MarkTime(*info, index, out);
}

// From the chapter's start to the next chapter's, or to the playlist's end
// for the last one.
u32 PlaymarkDuration(void*, uintptr_t parameter, u32& out) {
    const tagZEBU_PLAYMARK_INFO* info = Playmark(parameter);
    if (info == nullptr) return NullPointer();
    u16 index = 0;
    if (const i32 r = Translated(*info, index); r != 0) return static_cast<u32>(r);
    u32 start = 0, end = 0;
    if (MarkTime(*info, index, start) != NAVGET_OK) return NAVGET_FAILED;
    tagZEBU_PLAYMARK_INFO next = *info;
    ++next.playmark;
    u16 nextIndex = 0;
    if (cMediaNav_BDAV::translatePlaymarkID(next, nextIndex) == 0) {
        if (MarkTime(next, nextIndex, end) != NAVGET_OK) return NAVGET_FAILED;
    } else {
        (void)BDAVAppGetPlaylistDuration(static_cast<unsigned char>(info->directory & 0xFF), info->playlist, &end);
    }
    // Marks out of order on the disc give no negative length.
    out = end > start ? end - start : 0;
    return NAVGET_OK;
}

u32 PlaymarkName(void* buffer, uintptr_t parameter, u32&) {
    const tagZEBU_PLAYMARK_INFO* info = Playmark(parameter);
    if (buffer == nullptr || info == nullptr) return NullPointer();
    u16 index = 0;
    if (const i32 r = Translated(*info, index); r != 0) return static_cast<u32>(r);
    if (index == cMediaNav_BDAV::kFirstChapter) {
        CopyName("First Chapter", buffer);
        return NAVGET_OK;
    }
    char* name = nullptr;
    (void)BDAVAppGetMarkName(static_cast<unsigned char>(info->directory & 0xFF), info->playlist, index, &name);
    CopyName(name, buffer);
    return NAVGET_OK;
}

u32 DirectoryName(void* buffer, uintptr_t parameter, u32&) {
    if (buffer == nullptr) return NullPointer();
    char* name = nullptr;
    (void)BDAVAppGetDirectoryName(Directory(parameter), &name);
    CopyName(name, buffer);
    return NAVGET_OK;
}

u32 PlaylistName(void* buffer, uintptr_t parameter, u32&) {
    if (buffer == nullptr) return NullPointer();
    char* name = nullptr;
    (void)BDAVAppGetPlaylistName(PackedDirectory(parameter), PackedPlaylist(parameter), &name);
    CopyName(name, buffer);
    return NAVGET_OK;
}

// One digit value per byte, the first character in the top byte. Never logged.
u32 DirectoryPin(void*, uintptr_t parameter, u32& out) {
    unsigned char digits[4]{};
    if (BDAVAppGetPIN(Directory(parameter), digits) != 0) {
        // A PIN that cannot be read is a failure, and its answer packs no
        // four digits a host could be given.
        out = 0xFFFFFFFF;
        return NAVGET_FAILED;
    }
    out = 0;
    for (const unsigned char digit : digits) out = out << 8 | static_cast<u8>(digit - '0');
    return NAVGET_OK;
}

u32 DirectoryLoaded(void*, uintptr_t parameter, u32& out) {
    int loaded = 0;
    (void)BDAVAppGetDirectoryState(Directory(parameter), &loaded);
    out = static_cast<u32>(loaded);
    return NAVGET_OK;
}

// Locked: protected and not yet enabled by the PIN.
u32 DirectoryLocked(void*, uintptr_t parameter, u32& out) {
    const unsigned char directory = Directory(parameter);
    int mode = 0, enabled = 0;
    (void)BDAVAppGetDirectoryProtectedMode(directory, &mode);
    if (mode != 0) (void)BDAVAppGetEnableProtected(directory, &enabled);
    out = mode != 0 && enabled == 0 ? 1u : 0u;
    return NAVGET_OK;
}

u32 AudioAttributes(void* attr, uintptr_t stream, u32&) {
    return BDAVAppGetPrimaryAudioAttributes(static_cast<u32>(stream), static_cast<tagZEBU_AUDIO_ATTR*>(attr)) == 0
               ? NAVGET_OK
               : NAVGET_FAILED;
}

constexpr std::array kQueries{
    QueryRow{NAVGET_NAV_STATE, Value<BDAVAppGetPlayState>},
    QueryRow{NAVGET_PLAY_RATE, Value<BDAVAppGetPlayRate>},
    QueryRow{NAVGET_PLAY_TIME,
             [](void*, uintptr_t mode, u32& out) {
                 out = BDAVAppGetPlayTime(static_cast<unsigned char>(mode & 0xFF));
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_CURRENT_TITLE, Value<BDAVAppGetCurrentPlaylist>},
    QueryRow{NAVGET_NUMBER_OF_TITLES,
             [](void*, uintptr_t, u32& out) {
                 (void)BDAVAppGetNumberOfPlaylists(0, &out);
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_CURRENT_CHAPTER, Value<BDAVAppGetCurrentChapter>},
    QueryRow{NAVGET_NUMBER_OF_CHAPTERS, Value<BDAVAppGetNumberOfChapters>},
    QueryRow{NAVGET_NUMBER_OF_SUBTITLE_STREAMS, Value<BDAVAppGetNumberOfSubtitle>},
    QueryRow{NAVGET_IS_SUBTITLE_STREAM_ON, Value<BDAVAppIsSubtitleOn>},
    QueryRow{NAVGET_SELECTED_SUBTITLE_STREAM, Value<BDAVAppGetCurrentSubtitle>},
    QueryRow{NAVGET_SUBTITLE_STATE, Fixed<1>},
    QueryRow{NAVGET_TIME_DISPLAY_STATE, Fixed<1>},
    QueryRow{NAVGET_REPEAT_MODE, Value<BDAVAppGetRepeatMode>},
    QueryRow{NAVGET_NUMBER_OF_AUDIO_STREAMS, Value<BDAVAppGetNumberOfAudio>},
    QueryRow{NAVGET_SELECTED_AUDIO_STREAM, Value<BDAVAppGetCurrentAudio>},
    QueryRow{NAVGET_PRIMARY_AUDIO_ATTRIBUTES, AudioAttributes},
    QueryRow{NAVGET_PLAYLIST_DURATION,
             [](void*, uintptr_t p, u32& out) {
                 (void)BDAVAppGetPlaylistDuration(PackedDirectory(p), PackedPlaylist(p), &out);
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_PLAYLIST_CREATION_TIME,
             [](void* time, uintptr_t p, u32&) {
                 (void)BDAVAppGetPlaylistRecordTime(PackedDirectory(p), PackedPlaylist(p),
                                                    static_cast<tagZEBU_DATE_TIME*>(time));
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_IS_ORIGINAL_AUDIO_ON,
             [](void*, uintptr_t, u32& out) {
                 int aux = 0;
                 (void)BDAVAppGetEnableAuxiliaryAudio(&aux);
                 out = aux == 0 ? 1u : 0u;
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_REQUEST_THUMBNAIL,
             [](void* record, uintptr_t context, u32&) {
                 if (record == nullptr) return NullPointer();
                 return MediaNavBdavRequestThumbnail(static_cast<tag_ZEBU_THUMBNAIL_INFO*>(record), context);
             }},
    QueryRow{NAVGET_CANCEL_THUMBNAIL,
             [](void*, uintptr_t, u32&) {
                 (void)BDAVAppCancelThumbnailRequest();
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_NUMBER_OF_DIRECTORIES,
             [](void*, uintptr_t, u32& out) {
                 (void)BDAVAppGetNumberOfDirectories(&out);
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_DIRECTORY_NAME, DirectoryName},
    QueryRow{NAVGET_DIRECTORY_PIN, DirectoryPin},
    QueryRow{NAVGET_IS_DIRECTORY_LOADED, DirectoryLoaded},
    QueryRow{NAVGET_IS_DIRECTORY_LOCKED, DirectoryLocked},
    QueryRow{NAVGET_NUMBER_OF_PLAYLISTS,
             [](void*, uintptr_t p, u32& out) {
                 (void)BDAVAppGetNumberOfPlaylists(Directory(p), &out);
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_PLAYLIST_NAME, PlaylistName},
    QueryRow{NAVGET_NUMBER_OF_PLAYMARKS, Playmarks},
    QueryRow{NAVGET_PLAYMARK_TIME, PlaymarkTime},
    QueryRow{NAVGET_PLAYMARK_DURATION, PlaymarkDuration},
    QueryRow{NAVGET_PLAYMARK_NAME, PlaymarkName},
    QueryRow{NAVGET_CHAR_SET_CODE,
             [](void*, uintptr_t p, u32& out) {
                 unsigned char charset = 0;
                 (void)BDAVAppGetCharSet(PackedDirectory(p), PackedPlaylist(p), &charset);
                 out = charset;
                 return u32{NAVGET_OK};
             }},
};

}  // namespace

u32 cMediaNav_BDAV::NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) {
    const u32 code = medianav::AnswerQuery(kQueries, nullptr, id, out, argument, parameter);
    // The engine's getters take the zero of an id without a row as valid.
    return code == NAVGET_NOT_ANSWERED ? NAVGET_OK : code;
}
