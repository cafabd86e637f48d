// Engine command 22: the primary audio stream to present, or while nothing
// plays the one to start with. The secondary audio depends on it, so it is
// chosen again after every change.
#include "core/bdrom/playctrl/avpres/pbc_avpres_change.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_select.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "PbcAvPresAudioChange";

const PbcAvPresChange kAudio{
    .name = kFn,
    .kind = PBC_KIND_AUDIO,
    .psr = 1,
    .shift = 0,
    .field = &tagPBC_STREAM_CONTEXT::audioStream,
    .reselect = [](const tagSTN_TABLE_db* table, u32 requested, const tagPBC_STREAM_CONTEXT&,
                   u32* out) { return PbcStnSelectAudio(requested, table, out); },
    .start = nullptr,
    .configure = PbcPLCtrlConfigPrimaryAudio,
    .configureFailure = "PbcAvPresAudioChange: Failed to config primary audio",
    .event = PLAYCTRL_EVENT_AUDIO_CHANGE,
};

int Change(tagPBC_HANDLE* handle, u32 stream) {
    u16 playItem = 0;
    const tagPLAYITEM_db* item = pbcAvPresPresentedItem(kFn, &playItem);
    if (!item) return -1;
    if (stream != kPbcStnNoAudio && stream > item->STN_table.number_of_primary_audio_stream_entries) return 0;
    u32 chosen = 0;
    if (PbcStnSelectAudio(stream, &item->STN_table, &chosen) != 0) {
        AppLog("%s: Failed to select stream number", kFn);
        return -1;
    }
    // A stream that cannot be played or is not admitted is not replaced by
    // another one the user did not ask for.
    if (stream != kPbcStnNoAudio && chosen != stream) return 0;
    return pbcAvPresChangeStream(handle, kAudio, playItem, chosen);
}

u32 AudioInForce() {
    u32 psr1 = 0;
    (void)PbcRegGetPSR(1, &psr1);
    return psr1 & 0xFF;
}

}  // namespace

int PbcAvPresAudioChange(tagPBC_HANDLE* handle, PbcParam stream, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("%s: NULL handle!", kFn);
        return -2;
    }
    const u32 number = static_cast<u32>(stream);
    if (!pbcAvPresPresenting(handle)) {
        pbcAvPresRecordWhileStopped(handle, 1, 0, number, PLAYCTRL_EVENT_AUDIO_CHANGE);
        return 0;
    }
    if (number == 0) {
        AppLog("%s: Invalid Param!", kFn);
        return -1;
    }
    // The secondary audio follows whenever the register took a new stream,
    // also when the queued item could not be given it.
    const u32 before = AudioInForce();
    const int result = Change(handle, number);
    if (AudioInForce() != before) (void)PbcAvPresSecondaryAudioChange(handle, kPbcStnNoSecondary, 1, 0);
    return result;
}
