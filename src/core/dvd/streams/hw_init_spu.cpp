// The sub-picture decoder's stream: which one is selected and whether it is
// decoded.
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/streams/hw_init_spu_display.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u8 kDecode = 0x20;
// Bit 5 stays in, so 0x21 and 0x01 count as different streams, while 0xA1 and 0x21 are the same.
constexpr u8 kSubStreamBits = 0x3F;
constexpr u32 kSubpictureStreamId = 0xBD;

void RemoveStream() {
    if (PEiStreamCtrlDemuxRemoveSubpic(tPE) != 0)
        AppLog("%s:%u - PEiStreamCtrlDemuxRemoveSubpic FAILED\n", "src/core/dvd/hw_init", __LINE__);
}

bool SameSubStream(u8 stream) { return (stream & kSubStreamBits) == (gSPUSubStreamID & kSubStreamBits); }

}  // namespace

u8 spu_get_id() { return gSPUSubStreamID; }

void spu_set_id(u8 stream) {
    // Without the decode bit nothing is added to the demultiplexer: an equal id returns at once,
    // and a different one is stored after the old stream's removal.
    if (!(stream & kDecode)) {
        if (SameSubStream(stream)) return;
        RemoveStream();
        gSPUSubStreamID = stream;
        return;
    }
    if (!(gSPUStateInfo & SPU_STATE_DECODING)) {
        // start_spu reads the id from gSPUSubStreamID, so it is stored first.
        gSPUSubStreamID = stream;
        start_spu();
        return;
    }
    // Decoding goes on: the new stream is decoded once a caller restarts it.
    if (!SameSubStream(stream)) RemoveStream();
    gSPUSubStreamID = stream;
}

void start_spu() {
    if (gSPUSubStreamID != 0) {
        if (PEiStreamCtrlDemuxAddSubpicPS(tPE, kSubpictureStreamId, gSPUSubStreamID & kSubStreamBits) != 0)
            AppLog("%s:%u - PEiStreamCtrlDemuxAddSubpicPS FAILED\n", "src/core/dvd/hw_init", __LINE__);
        if (!(gSPUStateInfo & (SPU_STATE_DISPLAY_OFF | SPU_STATE_HIDDEN))) ShowUnlessShown();
    }
    gSPUStateInfo |= SPU_STATE_DECODING;
}

// Clears every flag, the pause and display ones included. The id is zeroed last because it decides
// whether there is a stream to remove.
void stop_spu() {
    gSPUStateInfo = 0;
    if (gSPUSubStreamID != 0) RemoveStream();
    HideSubpicture();
    gSPUSubStreamID = 0;
}

// Keeps the id and the display flags, unlike stop_spu, so a later start_spu adds the same stream
// again.
void stop_spu_decode() {
    gSPUStateInfo &= static_cast<u8>(~SPU_STATE_DECODING);
    if (gSPUSubStreamID != 0) RemoveStream();
}

u32 spu_is_decode_on() { return gSPUStateInfo & SPU_STATE_DECODING ? 1 : 0; }
void pause_spu() { gSPUStateInfo |= SPU_STATE_PAUSED; }
void unpause_spu() { gSPUStateInfo &= static_cast<u8>(~SPU_STATE_PAUSED); }
