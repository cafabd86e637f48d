// Engine commands 23 and 24: the secondary audio stream to present (chosen
// with the secondary video and primary audio in force), and whether the
// user wants secondary audio at all.
#include "core/bdrom/playctrl/avpres/pbc_avpres_change.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_select.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "PbcAvPresSecondaryAudioChange";
// Lies outside the two 8-bit stream numbers in bits 0-15, so switching it leaves the chosen
// streams as they are.
constexpr u32 kSecondaryAudioEnabled = 1u << 30;  // PSR 14

const PbcAvPresChange kSecondaryAudio{
    .name = kFn,
    .kind = PBC_KIND_SECONDARY_AUDIO,
    .psr = 14,
    .shift = 0,
    .field = &tagPBC_STREAM_CONTEXT::secondaryAudioStream,
    .reselect =
        [](const tagSTN_TABLE_db* table, u32 requested, const tagPBC_STREAM_CONTEXT& context, u32* out) {
            // The secondary video and primary audio come from the context itself and not from the
            // registers, because that context belongs to another play item and carries its own
            // streams.
            return PbcStnSelectSecondaryAudio(requested, table, out, context.secondaryVideoStream,
                                              context.audioStream);
        },
    .start = nullptr,
    .configure = [](tagPBC_HANDLE* handle, u32, u16 playItem,
                    u32 stream) { return PbcPLCtrlConfigSecondaryAudio(handle, playItem, stream); },
    .configureFailure = "PbcAvPresSecondaryAudioChange: Failed to config secondary audio",
    .event = PLAYCTRL_EVENT_SECONDARY_AUDIO_CHANGE,
};

}  // namespace

// Returns 0 also when the request is turned down as not presentable, so success does not mean that
// the stream changed. Only a null handle, the number 0 while presenting, or a failed step gives an
// error.
int PbcAvPresSecondaryAudioChange(tagPBC_HANDLE* handle, PbcParam stream, PbcParam forced, PbcParam) {
    if (!handle) {
        AppLog("%s: NULL handle!", kFn);
        return -2;
    }
    const u32 number = static_cast<u32>(stream);
    // This comes before the check for 0, so while nothing plays any number is recorded without
    // being validated against a stream table.
    if (!pbcAvPresPresenting(handle)) {
        pbcAvPresRecordWhileStopped(handle, 14, 0, number, PLAYCTRL_EVENT_SECONDARY_AUDIO_CHANGE);
        return 0;
    }
    if (number == 0) {
        AppLog("%s: Invalid Param!", kFn);
        return -1;
    }
    u32 psr1 = 0, psr14 = 0;
    (void)PbcRegGetPSR(1, &psr1);
    (void)PbcRegGetPSR(14, &psr14);
    u16 playItem = 0;
    const tagPLAYITEM_db* item = pbcAvPresPresentedItem(kFn, &playItem);
    if (!item) return -1;
    const tagSTN_TABLE_db& stn = item->STN_table;
    // The no-secondary value is let past the range check because it asks the selection below to
    // pick a stream.
    if (number != kPbcStnNoSecondary && number > stn.number_of_secondary_audio_stream_entries) return 0;
    u32 chosen = kPbcStnNoSecondary;
    // PSR 14 holds the secondary video number in bits 8-15: with 0x0305 the selection is given
    // secondary video 3.
    if (PbcStnSelectSecondaryAudio(number, &stn, &chosen, (psr14 >> 8) & 0xFF, psr1 & 0xFF) != 0) {
        AppLog("%s: Failed to select stream number", kFn);
        return -1;
    }
    if (chosen == kPbcStnNoSecondary) {
        // Nothing qualifies with the streams now in force: a forced choice
        // (after a primary audio or secondary video change) takes the
        // secondary audio away.
        if (forced == 1) {
            (void)pbcAvPresWritePsrField(handle, 14, 0xFF, number);
            // Stream 0 takes the secondary audio out of the demux. A failure is only logged and
            // the command still returns 0, with the register already written.
            if (PbcPLCtrlConfigSecondaryAudio(handle, playItem, 0) != 0)
                AppLog("%s: Failed to removed the secondary audio demux!", kFn);
        }
        return 0;
    }
    // A specific request is honoured exactly or not at all: asking for 2 when the selection
    // answers 3 changes nothing. Asking with the no-secondary value accepts whichever stream was
    // selected, so 3 would be presented.
    if (number != kPbcStnNoSecondary && chosen != number) return 0;
    return pbcAvPresChangeStream(handle, kSecondaryAudio, playItem, chosen);
}

// Changes just the one register bit, whether or not anything plays; any nonzero value switches it
// on.
int PbcAvPresSecondaryAudioEnable(tagPBC_HANDLE* handle, PbcParam on, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcAvPresSecondaryAudioEnable: NULL handle!");
        return -2;
    }
    (void)pbcAvPresWritePsrField(handle, 14, kSecondaryAudioEnabled, on ? kSecondaryAudioEnabled : 0);
    return 0;
}
