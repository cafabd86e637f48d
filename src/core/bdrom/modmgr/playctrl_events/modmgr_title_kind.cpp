// Status event 60 at the set-up of a playlist (playback-control event 16):
// what kind of title runs (HDMV or BD-J, movie or interactive), whether the
// playlist is a slide show (application type 2 or 3), and the access type of
// the running title's index entry.
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/modmgr/playctrl_events/modmgr_playctrl_events.h"
#include "usrapi/usrapi.h"

namespace modmgr {

void SendTitleKind(u32 titleType, const u8* applicationType) {
    UsrSendStatusEvent(USR_EVENT_TITLE_KIND,
                       TitleKindFlags(titleType, applicationType ? *applicationType : 0, ModMgrGetTitle()));
}

}  // namespace modmgr
