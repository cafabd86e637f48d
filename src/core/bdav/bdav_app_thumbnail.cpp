// Thumbnail requests of directories, playlists and marks: a stored picture
// or a frame capture, posted to the messenger task and answered later by
// status event 77 or 78; a request that fails before the post is answered
// 78 at once where the host waits for an answer.
#include "core/bdav/bdav_app.h"
#include "core/bdav/bdav_app_internal.h"
#include "core/bdav/database/bdav_thumbdb.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/bdav/playback/bdav_thumbnail.h"
#include "core/media/media_log.h"
#include "usrapi/usrapi.h"

namespace {

constexpr u8 kMenuMarkFirst = 1;
constexpr u8 kMenuMarkLast = 2;

bool MenuMark(const tagBDAV_PLS_PLAYLIST_MARK& mark) {
    return mark.mark_type >= kMenuMarkFirst && mark.mark_type <= kMenuMarkLast;
}

// One request: what it asks for and whom to answer.
struct Request {
    const char* who;
    tag_ZEBU_THUMBNAIL_TYPE kind;
    int index;
    void* context;
    const tag_ZEBU_THUMBNAIL_INFO* info;

    uintptr_t Context() const { return reinterpret_cast<uintptr_t>(context); }
    // The host is told at once; the code goes back to the caller.
    int Fail(int code) const {
        (void)UsrSendStatusEvent(USR_EVENT_THUMBNAIL_FAILED, kind, static_cast<uintptr_t>(index), Context());
        return code;
    }
    int Post(BDAVPlayThumbnailCommand* command) const {
        command->AddReference();
        if (BDAVManager::Instance()->ProcessCommand(command, false) != 0)
            MediaLog(who, __LINE__, "Failed to process command");
        command->DropReference();
        return 0;
    }
};

int Stored(const Request& q, unsigned char directory, tagBDAV_THUMBNAIL_TYPE family, u16 index) {
    tagBDAV_THUMB_HEADER* header = nullptr;
    if (int r = BDAVThumbDBGetHeader(directory, family, index, &header); r != 0)
        return MediaLog(q.who, __LINE__, "Failed to get thumbnail header"), q.Fail(r);
    unsigned char* picture = nullptr;
    if (int r = BDAVThumbDBGetCachedPicture(directory, family, index, &picture); r != 0)
        return MediaLog(q.who, __LINE__, "Failed to get cached thumbnail picture"), q.Fail(r);
    return q.Post(new BDAVPlayThumbnailCommand(q.Context(), picture, header, *q.info, q.kind, q.index));
}

// A frame of the playlist, at the mark or (without one) at its first play
// item. The mark's play item comes from the disc: checked here.
int Capture(const Request& q, unsigned char directory, void* handle, const tagBDAV_PLS_PLAYLIST_MARK* mark) {
    tagBDAV_PLS_PLAYLIST* playlist = nullptr;
    if (int r = BDAVPlaylistDBGetPlaylist(handle, &playlist); r != 0)
        return MediaLog(q.who, __LINE__, "Failed to get playlist information"), q.Fail(r);
    if (bdavappIsDV(*playlist)) return AppLog("%s: DV Stream not supported\n", q.who), q.Fail(-1);
    if (mark != nullptr && mark->play_item >= playlist->number_of_play_items)
        return MediaLog(q.who, __LINE__, "Mark has invalid playitem ID"), q.Fail(-6);
    return q.Post(new BDAVPlayThumbnailCommand(q.Context(), playlist, directory, mark, *q.info, q.kind, q.index));
}

int MarkTable(const Request& q, void* handle, tagBDAV_PLS_PLAYLIST_MARK_TABLE** marks) {
    if (int r = BDAVPlaylistDBGetPlaylistMarkTable(handle, marks); r != 0)
        return MediaLog(q.who, __LINE__, "Failed to get playlist mark table"), q.Fail(r);
    return 0;
}

}  // namespace

extern "C" {

int BDAVAppGetDirectoryThumbnail(unsigned char directory, tag_ZEBU_THUMBNAIL_INFO* info, void* context) {
    if (int r = bdavappCheckInitialised(__func__); r != 0) return r;
    if (int r = bdavappCheckValidDirectory(__func__, directory); r != 0) return r;
    if (int r = bdavappCheckPointer(__func__, info); r != 0) return r;
    tagBDAV_INFO_UIAPP* ui = nullptr;
    if (int r = BDAVInfoDBGetUIAppInfo(directory, &ui); r != 0)
        return MediaLog(__func__, __LINE__, "Failed to get directory UI App Info"), r;
    const Request q{__func__, ZEBU_THUMBNAIL_DIRECTORY, directory, context, info};
    if (ui->menu_thumbnail_index == kNoThumbnail) return q.Fail(0);
    tagBDAV_THUMB_HEADER* header = nullptr;
    if (int r = BDAVThumbDBGetHeader(directory, BDAV_THUMBNAIL_MENU, ui->menu_thumbnail_index, &header); r != 0)
        return MediaLog(__func__, __LINE__, "Failed to get thumbnail header"), r;
    return q.Post(new BDAVPlayThumbnailCommand(q.Context(), g_bdavApp->directoryPicture[directory], header, *info,
                                               q.kind, q.index));
}

int BDAVAppGetPlaylistThumbnail(unsigned char directory, u32 playlist, tag_ZEBU_THUMBNAIL_INFO* info, void* context) {
    if (int r = bdavappCheckInitialised(__func__); r != 0) return r;
    if (int r = bdavappCheckValidPlaylist(__func__, directory, playlist); r != 0) return r;
    if (int r = bdavappCheckPointer(__func__, info); r != 0) return r;
    const Request q{__func__, ZEBU_THUMBNAIL_PLAYLIST, static_cast<int>(playlist), context, info};
    void* handle = bdavappPlaylistHandle(directory, playlist);
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* marks = nullptr;
    if (int r = MarkTable(q, handle, &marks); r != 0) return r;
    const tagBDAV_PLS_PLAYLIST_MARK* chosen = nullptr;
    for (u16 k = 0; k < marks->number_of_marks && chosen == nullptr; ++k)
        if (MenuMark(marks->marks[k])) chosen = &marks->marks[k];
    if (chosen != nullptr && chosen->thumbnail_index != kNoThumbnail)
        return Stored(q, directory, BDAV_THUMBNAIL_MENU, chosen->thumbnail_index);
    // A type-2 mark without picture stands for the playlist's start.
    const bool atMark = chosen != nullptr && chosen->mark_type == kMenuMarkFirst;
    return Capture(q, directory, handle, atMark ? chosen : nullptr);
}

int BDAVAppGetMarkThumbnail(unsigned char directory, u32 playlist, u32 mark, tag_ZEBU_THUMBNAIL_INFO* info,
                            void* context) {
    if (int r = bdavappCheckInitialised(__func__); r != 0) return r;
    if (int r = bdavappCheckValidPlaylistMark(__func__, directory, playlist, mark); r != 0) return r;
    if (int r = bdavappCheckPointer(__func__, info); r != 0) return r;
    const Request q{__func__, ZEBU_THUMBNAIL_MARK, static_cast<int>(mark), context, info};
    void* handle = bdavappPlaylistHandle(directory, playlist);
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* marks = nullptr;
    if (int r = MarkTable(q, handle, &marks); r != 0) return r;
    const tagBDAV_PLS_PLAYLIST_MARK& m = marks->marks[mark];
    if (m.thumbnail_index != kNoThumbnail)
        return Stored(q, directory, MenuMark(m) ? BDAV_THUMBNAIL_MENU : BDAV_THUMBNAIL_MARK, m.thumbnail_index);
    return Capture(q, directory, handle, &m);
}

}  // extern "C"

void BDAVEventListener::NotifyThumbnailComplete(u64 event, tag_ZEBU_THUMBNAIL_TYPE kind, int index,
                                                uintptr_t context) {
    const u32 type = event == kBDAVThumbnailDone ? USR_EVENT_THUMBNAIL_READY : USR_EVENT_THUMBNAIL_FAILED;
    (void)UsrSendStatusEvent(type, kind, static_cast<uintptr_t>(index), context);
}
