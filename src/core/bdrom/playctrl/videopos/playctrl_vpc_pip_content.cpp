// Whether the loaded playlist carries picture-in-picture video, for the
// video-positioning setters that refuse a layout it cannot be shown in.
#include "core/bdrom/playctrl/videopos/playctrl_vpc_pip_content.h"

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "util/log.h"

int PbcVPCPlaylistHasSecondaryVideo(const char* fn) {
    // The records read here belong to the playlist database; a load on the
    // engine task must not free them meanwhile.
    const MplsReading reading;
    u16 items = 0;
    if (MPLSGetNumberOfPlayItems(&items) != 0) {
        AppLog("%s: MPLSGetNumberOfPlayItems() FAILED!", fn);
        return -1;
    }
    for (u16 i = 0; i < items; ++i) {
        tagPLAYITEM_db* item = nullptr;
        if (MPLSGetPlayItem(i, &item) != 0 || !item) {
            AppLog("%s: MPLSGetPlayItem() FAILED!", fn);
            return -1;
        }
        if (item->STN_table.number_of_secondary_video_stream_entries != 0) return 1;
    }
    return 0;
}
