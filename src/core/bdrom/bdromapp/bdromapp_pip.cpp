// The picture-in-picture subtitle queries: how many of the PiP PG/text
// subtitle streams can be selected, where the current one stands among them,
// and the language of a stream that the current secondary video may be shown
// with.
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_query.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"

namespace {

constexpr u32 kPsrPlayItem = 7;
constexpr u32 kPsrSecondaryStreams = 14;

// How many of the stream numbers 1 to `last` can be selected.
u32 SelectableUpTo(u32 last) {
    u32 selectable = 0;
    for (u32 k = 1; k <= last; ++k) selectable += ModMgrIsPipPGTextSTSelectable(k) == 1 ? 1 : 0;
    return selectable;
}

u32 PipLanguage(u32 n) {
    static const char* const kFn = "BDROMAppGetPipSubtitleLanguage";
    u32 playItem = 0;
    u32 streams = 0;
    if (PlayCtrlGetPSR(kPsrPlayItem, &playItem) != 0) {
        AppLog("%s: failed to get playitem info!", kFn);
        return 0;
    }
    (void)PlayCtrlGetPSR(kPsrSecondaryStreams, &streams);
    const u32 secondaryVideo = (streams >> 8) & 0xFF;  // counted from 1; 0 none
    u8 reference = 0;
    {
        // The stream reference is copied under the reading guard; the module
        // manager, which may wait for playback control, is asked after it.
        const MplsReading reading;
        tagPLAYITEM_db* item = nullptr;
        if (MPLSGetPlayItem(u16(playItem), &item) != 0 || !item) {
            AppLog("%s: failed to get playitem info!", kFn);
            return 0;
        }
        const tagSTN_TABLE_db& stn = item->STN_table;
        if (secondaryVideo == 0 || secondaryVideo > stn.number_of_secondary_video_stream_entries ||
            !stn.secondary_video)
            return 0;
        const tagSEC_VIDEO_ENTRY_db& entry = stn.secondary_video[secondaryVideo - 1];
        if (n >= entry.number_of_PiP_PG_textST_ref_entries || n >= MPLS_MAX_STREAM_REFS) return 0;
        reference = entry.PiP_PG_textST_stream_id_ref[n];
    }
    return ModMgrGetPGTextSTLanguageCode(reference);
}

}  // namespace

extern "C" {

u32 BDROMAppGetNumberOfPipSubtitles(void) {
    return bdromapp::Query<u32>("BDROMAppGetNumberOfPipSubtitles", 0,
                                [] { return SelectableUpTo(ModMgrGetNumberOfPipPGTextST()); });
}

u32 BDROMAppGetCurrentPipSubtitleStream(void) {
    return bdromapp::Query<u32>("BDROMAppGetCurrentPipSubtitleStream", 0,
                                [] { return SelectableUpTo(ModMgrGetCurrentPipPGTextST()); });
}

u32 BDROMAppGetPipSubtitleLanguage(u32 stream) {
    return bdromapp::Query<u32>("BDROMAppGetPipSubtitleLanguage", 0,
                                [&] { return PipLanguage(stream & 0xFFFF); });
}
}
