// The directory, playlist and mark queries: validated, then one field of the
// info or playlist database copied out.
#include <cstring>

#include "core/bdav/bdav_app.h"
#include "core/bdav/bdav_app_internal.h"
#include "core/media/media_log.h"

namespace {

constexpr u8 kMarkOfPlaylistStart = 2;

int DirectoryInfo(const char* who, unsigned char directory, const void* out, tagBDAV_INFO_UIAPP** ui) {
    if (int r = bdavappCheckInitialised(who); r != 0) return r;
    if (int r = bdavappCheckValidDirectory(who, directory); r != 0) return r;
    if (int r = bdavappCheckPointer(who, out); r != 0) return r;
    if (int r = BDAVInfoDBGetUIAppInfo(directory, ui); r != 0)
        return MediaLog(who, __LINE__, "Failed to get directory UI App Info"), r;
    return 0;
}

// The tests of a call that takes a playlist of a loaded directory.
int PlaylistCall(const char* who, unsigned char directory, u32 playlist, const void* out) {
    if (int r = bdavappCheckInitialised(who); r != 0) return r;
    if (int r = bdavappCheckValidPlaylist(who, directory, playlist); r != 0) return r;
    return bdavappCheckPointer(who, out);
}

// Validation and the playlist's UIAppInfo, then `copy` writes the field.
template <class Out, class Copy>
int PlaylistField(const char* who, unsigned char directory, u32 playlist, Out* out, Copy copy) {
    if (int r = PlaylistCall(who, directory, playlist, out); r != 0) return r;
    tagBDAV_PLS_UIAPP* ui = nullptr;
    if (int r = BDAVPlaylistDBGetUIAppInfo(bdavappPlaylistHandle(directory, playlist), &ui); r != 0)
        return MediaLog(who, __LINE__, "Failed to get playlist UI App Info"), r;
    copy(*ui, out);
    return 0;
}

// Validation and the playlist's mark table, then `copy` writes the mark's
// field (or fails with its own code).
template <class Out, class Copy>
int MarkField(const char* who, unsigned char directory, u32 playlist, u32 mark, Out* out, Copy copy) {
    if (int r = bdavappCheckInitialised(who); r != 0) return r;
    if (int r = bdavappCheckValidPlaylistMark(who, directory, playlist, mark); r != 0) return r;
    if (int r = bdavappCheckPointer(who, out); r != 0) return r;
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* marks = nullptr;
    void* handle = bdavappPlaylistHandle(directory, playlist);
    if (int r = BDAVPlaylistDBGetPlaylistMarkTable(handle, &marks); r != 0)
        return MediaLog(who, __LINE__, "Failed to get playlist mark table"), r;
    return copy(handle, marks->marks[mark], out);
}

// The last entry of that maker, as the design's loop over every entry leaves it.
int MakersBlock(const char* who, const tagBDAV_MAKERS_PRIVATE_DATA& record, u32 makerId, u32* length,
                void** data) {
    bool found = false;
    for (u8 k = 0; k < record.number_of_entries && k < kBdavMakersEntriesMax; ++k) {
        if (record.maker_ID[k] != makerId) continue;
        *length = record.length[k];
        *data = record.data[k];
        found = true;
    }
    if (!found) return MediaLog(who, __LINE__, "Failed to find makers private data"), -6;
    return 0;
}

// Seconds from the playlist's start to the mark: the play items before the
// mark's, then the mark's offset into its own.
int TimeInPlaylist(const char* who, void* handle, const tagBDAV_PLS_PLAYLIST_MARK& mark, u32* seconds) {
    tagBDAV_PLS_PLAYLIST* playlist = nullptr;
    if (int r = BDAVPlaylistDBGetPlaylist(handle, &playlist); r != 0)
        return MediaLog(who, __LINE__, "Failed to get playlist information"), r;
    if (mark.play_item >= playlist->number_of_play_items) {
        MediaLog(who, __LINE__, "Mark has invalid playitem ID");
        MediaLog(who, __LINE__, "Failed to find mark time");
        return -6;
    }
    u32 ticks = 0;
    for (u16 i = 0; i < mark.play_item; ++i) ticks += playlist->play_items[i].OUT_time - playlist->play_items[i].IN_time;
    ticks += mark.time_stamp - playlist->play_items[mark.play_item].IN_time;
    *seconds = ticks / kTicksPerSecond;
    return 0;
}

}  // namespace

extern "C" {

int BDAVAppGetNumberOfDirectories(u32* count) {
    if (int r = bdavappCheckInitialised(__func__); r != 0) return r;
    if (int r = bdavappCheckPointer(__func__, count); r != 0) return r;
    *count = g_bdavApp->numberOfDirectories;
    return 0;
}

int BDAVAppGetNumberOfPlaylists(unsigned char directory, u32* count) {
    tagBDAV_INFO_UIAPP* ui = nullptr;
    if (int r = DirectoryInfo(__func__, directory, count, &ui); r != 0) return r;
    tagBDAV_INFO_PLAYLIST_TABLE* table = nullptr;
    if (int r = BDAVInfoDBGetPlaylistTable(directory, &table); r != 0)
        return MediaLog(__func__, __LINE__, "Failed to get directory playlist table"), r;
    *count = table->number_of_playlists;
    return 0;
}

int BDAVAppGetDirectoryName(unsigned char directory, char** name) {
    tagBDAV_INFO_UIAPP* ui = nullptr;
    if (int r = DirectoryInfo(__func__, directory, name, &ui); r != 0) return r;
    *name = ui->name;
    return 0;
}

int BDAVAppGetDirectoryProtectedMode(unsigned char directory, int* mode) {
    tagBDAV_INFO_UIAPP* ui = nullptr;
    if (int r = DirectoryInfo(__func__, directory, mode, &ui); r != 0) return r;
    *mode = static_cast<int>(ui->is_protected);
    return 0;
}

int BDAVAppGetPIN(unsigned char directory, unsigned char pin[4]) {
    tagBDAV_INFO_UIAPP* ui = nullptr;
    if (int r = DirectoryInfo(__func__, directory, pin, &ui); r != 0) return r;
    std::memcpy(pin, ui->PIN, sizeof ui->PIN);
    return 0;
}

int BDAVAppGetResumePlaylist(unsigned char directory, u32* playlist) {
    tagBDAV_INFO_UIAPP* ui = nullptr;
    if (int r = DirectoryInfo(__func__, directory, playlist, &ui); r != 0) return r;
    *playlist = kNoResumePoint;
    if (ui->resume_valid != 1) return 0;
    tagBDAV_INFO_PLAYLIST_TABLE* table = nullptr;
    if (int r = BDAVInfoDBGetPlaylistTable(directory, &table); r != 0)
        return MediaLog(__func__, __LINE__, "Failed to get directory playlist table"), r;
    for (u16 i = 0; i < table->number_of_playlists; ++i) {
        if (std::strncmp(table->file_names[i], ui->resume_playlist, kBdavPlaylistNameBytes) == 0) {
            *playlist = i;
            return 0;
        }
    }
    MediaLog(__func__, __LINE__, "Failed to find resume playlist in the playlist table");
    return 0;
}

int BDAVAppGetMakerPrivateBDAVData(unsigned char directory, u32 makerId, u32* length, void** data) {
    if (int r = bdavappCheckInitialised(__func__); r != 0) return r;
    if (int r = bdavappCheckValidDirectory(__func__, directory); r != 0) return r;
    if (length == nullptr || data == nullptr) return bdavappCheckPointer(__func__, nullptr);
    tagBDAV_MAKERS_PRIVATE_DATA* record = nullptr;
    if (int r = BDAVInfoDBGetMakersPrivateData(directory, &record); r != 0)
        return MediaLog(__func__, __LINE__, "Failed to get makers private data"), r;
    return MakersBlock(__func__, *record, makerId, length, data);
}

int BDAVAppGetPlaylistProtectedMode(unsigned char directory, u32 playlist, int* mode) {
    return PlaylistField(__func__, directory, playlist, mode,
                         [](const tagBDAV_PLS_UIAPP& ui, int* out) { *out = static_cast<int>(ui.is_protected); });
}

int BDAVAppGetPlaylistPlayed(unsigned char directory, u32 playlist, int* played) {
    return PlaylistField(__func__, directory, playlist, played,
                         [](const tagBDAV_PLS_UIAPP& ui, int* out) { *out = static_cast<int>(ui.played); });
}

int BDAVAppGetPlaylistEdited(unsigned char directory, u32 playlist, int* edited) {
    return PlaylistField(__func__, directory, playlist, edited,
                         [](const tagBDAV_PLS_UIAPP& ui, int* out) { *out = static_cast<int>(ui.edited); });
}

int BDAVAppGetPlaylistRecordTime(unsigned char directory, u32 playlist, tagZEBU_DATE_TIME* time) {
    return PlaylistField(__func__, directory, playlist, time,
                         [](const tagBDAV_PLS_UIAPP& ui, tagZEBU_DATE_TIME* out) { *out = ui.recorded; });
}

int BDAVAppGetPlaylistDuration(unsigned char directory, u32 playlist, u32* duration) {
    return PlaylistField(__func__, directory, playlist, duration,
                         [](const tagBDAV_PLS_UIAPP& ui, u32* out) { *out = ui.duration; });
}

int BDAVAppGetPlaylistName(unsigned char directory, u32 playlist, char** name) {
    return PlaylistField(__func__, directory, playlist, name,
                         [](tagBDAV_PLS_UIAPP& ui, char** out) { *out = ui.playlist_name; });
}

int BDAVAppGetCharSet(unsigned char directory, u32 playlist, unsigned char* charset) {
    return PlaylistField(__func__, directory, playlist, charset,
                         [](const tagBDAV_PLS_UIAPP& ui, unsigned char* out) { *out = ui.character_set; });
}

int BDAVAppGetPlaylistDetail(unsigned char directory, u32 playlist, char** detail) {
    return PlaylistField(__func__, directory, playlist, detail,
                         [](tagBDAV_PLS_UIAPP& ui, char** out) { *out = ui.detail; });
}

int BDAVAppGetRecordedChannelNumber(unsigned char directory, u32 playlist, u32* channel) {
    return PlaylistField(__func__, directory, playlist, channel,
                         [](const tagBDAV_PLS_UIAPP& ui, u32* out) { *out = ui.channel_number; });
}

int BDAVAppGetRecordedChannelName(unsigned char directory, u32 playlist, char** name) {
    return PlaylistField(__func__, directory, playlist, name,
                         [](tagBDAV_PLS_UIAPP& ui, char** out) { *out = ui.channel_name; });
}

int BDAVAppGetPlaylistMakerID(unsigned char directory, u32 playlist, unsigned short* makerId) {
    return PlaylistField(__func__, directory, playlist, makerId,
                         [](const tagBDAV_PLS_UIAPP& ui, unsigned short* out) { *out = ui.maker_ID; });
}

int BDAVAppGetPlaylistMakerModelCode(unsigned char directory, u32 playlist, unsigned short* modelCode) {
    return PlaylistField(__func__, directory, playlist, modelCode,
                         [](const tagBDAV_PLS_UIAPP& ui, unsigned short* out) { *out = ui.maker_model_code; });
}

int BDAVAppGetNumberOfMarks(unsigned char directory, u32 playlist, u32* count) {
    if (int r = PlaylistCall(__func__, directory, playlist, count); r != 0) return r;
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* marks = nullptr;
    if (int r = BDAVPlaylistDBGetPlaylistMarkTable(bdavappPlaylistHandle(directory, playlist), &marks); r != 0)
        return MediaLog(__func__, __LINE__, "Failed to get playlist mark table"), r;
    *count = marks->number_of_marks;
    return 0;
}

int BDAVAppGetMakerPrivatePlaylistData(unsigned char directory, u32 playlist, u32 makerId, u32* length,
                                       void** data) {
    if (int r = PlaylistCall(__func__, directory, playlist, length); r != 0) return r;
    if (int r = bdavappCheckPointer(__func__, data); r != 0) return r;
    tagBDAV_MAKERS_PRIVATE_DATA* record = nullptr;
    if (int r = BDAVPlaylistDBGetMakersPrivateData(bdavappPlaylistHandle(directory, playlist), &record); r != 0)
        return MediaLog(__func__, __LINE__, "Failed to get makers private data"), r;
    return MakersBlock(__func__, *record, makerId, length, data);
}

int BDAVAppGetMarkType(unsigned char directory, u32 playlist, u32 mark, u32* type) {
    return MarkField(__func__, directory, playlist, mark, type,
                     [](void*, const tagBDAV_PLS_PLAYLIST_MARK& m, u32* out) { return *out = m.mark_type, 0; });
}

int BDAVAppGetMarkName(unsigned char directory, u32 playlist, u32 mark, char** name) {
    return MarkField(__func__, directory, playlist, mark, name,
                     [](void*, tagBDAV_PLS_PLAYLIST_MARK& m, char** out) { return *out = m.name, 0; });
}

int BDAVAppGetMarkMakerID(unsigned char directory, u32 playlist, u32 mark, unsigned short* makerId) {
    return MarkField(__func__, directory, playlist, mark, makerId,
                     [](void*, const tagBDAV_PLS_PLAYLIST_MARK& m, unsigned short* out) {
                         return *out = m.maker_ID, 0;
                     });
}

// The bytes in the order the disc gives them, in memory order.
int BDAVAppGetMarkMakerInfo(unsigned char directory, u32 playlist, u32 mark, u32* info) {
    return MarkField(__func__, directory, playlist, mark, info,
                     [](void*, const tagBDAV_PLS_PLAYLIST_MARK& m, u32* out) {
                         std::memcpy(out, m.maker_information, sizeof m.maker_information);
                         return 0;
                     });
}

int BDAVAppGetMarkDuration(unsigned char directory, u32 playlist, u32 mark, u32* duration) {
    return MarkField(__func__, directory, playlist, mark, duration,
                     [](void*, const tagBDAV_PLS_PLAYLIST_MARK& m, u32* out) {
                         return *out = m.duration / kTicksPerSecond, 0;
                     });
}

int BDAVAppGetMarkTime(unsigned char directory, u32 playlist, u32 mark, u32* seconds) {
    return MarkField(__func__, directory, playlist, mark, seconds,
                     [](void* handle, const tagBDAV_PLS_PLAYLIST_MARK& m, u32* out) {
                         if (m.mark_type == kMarkOfPlaylistStart) return *out = 0, 0;
                         return TimeInPlaylist("BDAVAppGetMarkTime", handle, m, out);
                     });
}

}  // extern "C"
