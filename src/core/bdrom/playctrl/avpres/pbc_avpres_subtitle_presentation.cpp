// The switch of the subtitle stream the decoders present: a text-subtitle
// stream comes from its own clip, loaded whole on reader stream 3; any
// other is taken from the streams already read.
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "pbcAvPresSubtitlePresentationChange";
constexpr u32 kConnectionBreak = 1;
constexpr u32 kFromItsStart = 0;  // a text-subtitle clip is read whole
constexpr u32 kPrefill = 1;

}  // namespace

int pbcAvPresSubtitlePresentationChange(tagPBC_HANDLE* handle, u32, u32 stream) {
    u32 playlist = 0, psr7 = 0;
    (void)PbcRegGetPSR(6, &playlist);
    (void)PbcRegGetPSR(7, &psr7);
    const u16 item = static_cast<u16>(psr7 & 0xFFFF);
    if (pbcAvPresStartStopSecondary(handle, PBC_KIND_PG_TEXTST, stream) != 0) {
        AppLog("%s: Failed to start/stop secondary subpath!", kFn);
        return -1;
    }
    if (PbcPLCtrlGetDRStreamType(handle, PBC_KIND_PG_TEXTST, item, stream) == PBC_DR_STREAM_TEXTST) {
        if (PbcPLCtrlPlaySubPlayitem(handle, item, kFromItsStart, kConnectionBreak, PBC_KIND_PG_TEXTST,
                                     stream, kPrefill) != 0) {
            AppLog("%s: Failed to play subplayitem!", kFn);
            return -1;
        }
    } else if (PbcPLCtrlConfigPGandTextST(handle, playlist, item, stream) != 0) {
        AppLog("%s: Failed to config playback for selected subtitle", kFn);
        return -1;
    }
    handle->activeSubtitleStream = stream;
    return 0;
}
