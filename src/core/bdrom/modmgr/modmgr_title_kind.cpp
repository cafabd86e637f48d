// Status event 60 at the set-up of a playlist (playback-control event 16):
// what kind of title runs (HDMV or BD-J, movie or interactive), whether the
// playlist is a slide show (application type 2 or 3), and the access type of
// the running title's index entry.
#include "core/bdrom/modmgr/modmgr_internal.h"
#include "core/bdrom/modmgr/modmgr_playctrl_events.h"
#include "usrapi/usrapi.h"

namespace modmgr {
namespace {

constexpr u32 kHdmv = 0x1, kBDJ = 0x2, kMovie = 0x4, kInteractive = 0x8;
constexpr u32 kSlideShow = 0x10;
constexpr u32 kAccessType1 = 0x20, kAccessType2 = 0x40;

u32 TitleTypeFlags(u32 titleType) {
    switch (titleType) {
        case MODMGR_TITLE_HDMV_MOVIE:
            return kHdmv | kMovie;
        case MODMGR_TITLE_HDMV_INTERACTIVE:
            return kHdmv | kInteractive;
        case MODMGR_TITLE_BDJ_MOVIE:
            return kBDJ | kMovie;
        case MODMGR_TITLE_BDJ_INTERACTIVE:
            return kBDJ | kInteractive;
        default:
            return 0;
    }
}

}  // namespace

void SendTitleKind(u32 titleType, const u8* applicationType) {
    u32 flags = TitleTypeFlags(titleType);
    if (applicationType && (*applicationType == 2 || *applicationType == 3)) flags |= kSlideShow;
    if (const tagINDEX_OBJECT_db* entry = IndexEntryOf(ModMgrGetTitle())) {
        if (entry->access_type == 1) flags |= kAccessType1;
        if (entry->access_type == 2) flags |= kAccessType2;
    }
    SendStatusEvent(USR_EVENT_TITLE_KIND, flags);
}

}  // namespace modmgr
