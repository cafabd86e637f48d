// The host's thumbnail request: the record's kind chooses the directory's,
// the playlist's or the mark's picture, which the application answers later
// with status event 77 or 78 carrying the host's context.
#include "core/bdav/bdav_app.h"
#include "core/metanav/adapters/medianav_bdav.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr u32 kDirectoryPicture = 2, kPlaylistPicture = 3, kMarkPicture = 4;

u32 MarkPicture(tag_ZEBU_THUMBNAIL_INFO* info, void* context) {
    const tagZEBU_PLAYMARK_INFO mark{info->identification[0], info->identification[1], info->identification[2],
                                     info->identification[3]};
    u16 index = 0;
    if (const i32 r = cMediaNav_BDAV::translatePlaymarkID(mark, index); r != 0) {
        AppLog("%s: Failed to translate playmark ID\n", "NavGet");
        return static_cast<u32>(r);
    }
    if (index == cMediaNav_BDAV::kFirstChapter) {
        // The playlist's start has no mark of its own to take a picture from.
        (void)UsrSendStatusEvent(USR_EVENT_THUMBNAIL_FAILED, kMarkPicture, cMediaNav_BDAV::kFirstChapter,
                                 reinterpret_cast<uintptr_t>(context));
        return NAVGET_OK;
    }
    (void)BDAVAppGetMarkThumbnail(static_cast<unsigned char>(mark.directory & 0xFF), mark.playlist, index, info,
                                  context);
    return NAVGET_OK;
}

}  // namespace

u32 MediaNavBdavRequestThumbnail(tag_ZEBU_THUMBNAIL_INFO* info, uintptr_t context) {
    void* const caller = reinterpret_cast<void*>(context);
    const u32 word = info->identification[0];
    switch (info->kind) {
        case kDirectoryPicture:
            (void)BDAVAppGetDirectoryThumbnail(static_cast<unsigned char>(word & 0xFF), info, caller);
            return NAVGET_OK;
        case kPlaylistPicture:
            // Only the low 16 bits number the playlist: the directory's bits
            // above them would name a playlist its directory lacks.
            (void)BDAVAppGetPlaylistThumbnail(static_cast<unsigned char>(word >> 16 & 0xFF), word & 0xFFFF, info,
                                              caller);
            return NAVGET_OK;
        case kMarkPicture:
            return MarkPicture(info, caller);
        default:
            AppLog("%s: Invalid thumbnail type\n", "NavGet");
            return NAVGET_FAILED;
    }
}
