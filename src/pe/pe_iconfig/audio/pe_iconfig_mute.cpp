// Audio mute reasons, the host's per-output mute and their re-application.
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"

#include <array>
#include <cstdio>

#include "decoder/bdvd_audio.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "util/log.h"

namespace {

// Keeps a bit mask of mute reasons for all outputs, the primary stream and the secondary stream,
// next to the host's own mute values, and derives from both the flag given to the platform.
// peAudioMute and peAudioUnMute split their reasons by target under the platform lock;
// MaskOperation then updates one mask and calls the platform when it turns empty or non-empty.
// PEiConfigureAMSetMute stores the host's value for an output, and peAudioReapplyMutes sends
// everything again from the stored state. Platform results are ignored, so a returned status
// speaks only of the arguments and the configuration.
struct ReasonLabel {
    u32 bit;
    const char* label;
};
constexpr std::array kReasonLabels{
    ReasonLabel{PE_MUTE_REASON_TRICKPLAY_OUTPUT, " TrickPlay Output"},
    ReasonLabel{PE_MUTE_REASON_TRICKPLAY_PRIMARY, " TrickPlay Primary"},
    ReasonLabel{PE_MUTE_REASON_TRICKPLAY_SECONDARY, " TrickPlay Secondary"},
    ReasonLabel{PE_MUTE_REASON_ADJUST_VIDEO_OUTPUT, " PEiconfigAdjustVideoOutput"},
    ReasonLabel{PE_MUTE_REASON_NETFLIX, " Netflix"},
    ReasonLabel{PE_MUTE_REASON_STANDBY, " Standby"},
    ReasonLabel{PE_MUTE_REASON_ABRUPTSTOP_OUTPUT, " AbruptStop Output"},
    ReasonLabel{PE_MUTE_REASON_ABRUPTSTOP_PRIMARY, " AbruptStop Primary"},
    ReasonLabel{PE_MUTE_REASON_ABRUPTSTOP_SECONDARY, " AbruptStop Secondary"},
    ReasonLabel{PE_MUTE_REASON_MEDIAFILESTOP, " MediaFileStop"},
};

// Un-muting with this clears the whole mask; muting with it sets all 32 bits, those without a
// label included.
constexpr u32 kAllReasons = 0xFFFFFFFF;
// Both the loop bound of the re-application and the range check before AudioOutputMute is indexed.
constexpr u32 kPlatformOutputs = 6;  // 0 to 4 and the all-outputs switch 5
// The platform's number for all outputs differs from the host's, PE_AM_OUTPUT_ALL, which is 4;
// kHostToPlatform translates.
constexpr u32 kPlatformAll = bdvd_audio_output_all;
constexpr u32 kPrimaryStream = 0;
constexpr u32 kSecondaryStream = 1;

// What differs between the three mask operations: the mask, the platform
// target and the wording of their trace lines.
struct MaskTarget {
    const char* name;
    // A pointer to member, so that one MaskOperation can update whichever of the three masks the
    // target names.
    u32 tagICONFIGUREHANDLE::*mask;
    i32 stream;  // -1: output 5 (all outputs)
    // The wordings are used as format strings at run time. This one and newIncludes must take the
    // name, the mask and the label text, in that order.
    const char* oldIncludes;
    // Takes the name alone, as newIsZero does.
    const char* oldWasZero;
    const char* newIncludes;
    const char* newIsZero;
    // Takes the name, an empty string or "un-", the old mask and the new mask.
    const char* change;
    const char* leftMuted;  // null for all outputs
};

// The stream of -1 leads MaskOperation into its output branch, so the null leftMuted is never used
// as a format.
constexpr MaskTarget kAllOutputs{"peiconfigAudioAllOutputMute",
                                 &tagICONFIGUREHANDLE::AllOutputMuteMask,
                                 -1,
                                 "%s - old MuteMask (0x%08x) currently includes these reasons:%s\n",
                                 "%s - old MuteMask was 0\n",
                                 "%s - newMuteMask (0x%08x) now includes these reasons:%s\n",
                                 "%s - newMuteMask is now 0\n",
                                 "%s:  %smuting all audio outputs, oldMsk=0x%08x, newMsk=0x%08x\n",
                                 nullptr};

constexpr MaskTarget kPrimary{
    "peiconfigAudioPrimaryStreamMute",
    &tagICONFIGUREHANDLE::primaryStreamMuteMask,
    kPrimaryStream,
    "%s - old MuteMask (0x%08x) currently includes these reasons for Primary:%s\n",
    "%s - old MuteMask was 0 for Primary\n",
    "%s - newMuteMask (0x%08x) now includes these reasons for Primary:%s\n",
    "%s - newMuteMask is now 0 for Primary\n",
    "%s:  %smuting primary audio streams (e.g. BD trickplay), oldMsk=0x%08x, newMsk=0x%08x\n",
    "%s:  leaving primary muted because StreamMuteState[PRIMARY] is ON)\n"};

constexpr MaskTarget kSecondary{
    "peiconfigAudioSecondaryStreamMute",
    &tagICONFIGUREHANDLE::secondaryStreamMuteMask,
    kSecondaryStream,
    "%s - old MuteMask (0x%08x) currently includes these reasons for Secondary:%s\n",
    "%s - old MuteMask was 0 for Secondary\n",
    "%s - newMuteMask (0x%08x) now includes these reasons for Secondary:%s\n",
    "%s - newMuteMask is now 0 for Secondary\n",
    "%s:  %smuting secondary audio streams (e.g. BD trickplay), oldMsk=0x%08x, newMsk=0x%08x\n",
    "%s:  leaving secondary muted because StreamMuteState[SECONDARY] is ON)\n"};

void TraceMask(const MaskTarget& t, u32 mask, const char* includes, const char* zero) {
    // The temporary label string lives until the AppLog call has returned, so its c_str() is valid
    // throughout.
    if (mask)
        AppLog(includes, t.name, mask, PeMuteReasonLabels(mask).c_str());
    else
        AppLog(zero, t.name);
}

// Works out the new mask, traces both masks, then calls the platform if the target changed between
// free and held. The mask is updated in either case.
u32 MaskOperation(const MaskTarget& t, void* pe, int mute, u32 reasons) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    const bool trace = PeTraceMute();
    if (trace) AppLog("%s:  ENTER, %s\n", t.name, mute ? "muting" : "un-muting");
    // A missing reason is logged even with tracing off, and the operation goes on.
    if (reasons == 0) {
        AppLog("%s:  ERROR! - reason for mute/un-mute was not given\n", t.name);
        reasons = kAllReasons;
    }
    // A reference into the handle: assigning to it changes the stored mask.
    u32& mask = h->*t.mask;
    const u32 oldMask = mask;
    // From 0x2, muting with 0x100 gives 0x102 and un-muting 0x2 then gives 0x100; neither step
    // reaches the platform. Un-muting 0x100 gives 0 and does. Adding a bit already set or removing
    // one not set changes nothing, as reasons are not counted.
    const u32 newMask = mute ? oldMask | reasons : oldMask & ~reasons;
    if (trace) {
        TraceMask(t, oldMask, t.oldIncludes, t.oldWasZero);
        AppLog("%s - reasonMask (0x%08x) given to %smute includes the following reasons:%s\n", t.name,
               reasons, mute ? "" : "un-", PeMuteReasonLabels(reasons).c_str());
        TraceMask(t, newMask, t.newIncludes, t.newIsZero);
    }
    // Only a change between empty and non-empty reaches the platform: the
    // other owners' reasons keep the target muted.
    if ((oldMask != 0) != (newMask != 0)) {
        if (trace) AppLog(t.change, t.name, newMask ? "" : "un-", oldMask, newMask);
        // Must come before the platform call: PeEffectiveOutputMute and PeEffectiveStreamMute read
        // the mask from the handle and would otherwise work out the flag from the old one.
        mask = newMask;
        // The effective mute is sent rather than newMask != 0, because the host's own mute may
        // still hold the target after the last reason has gone.
        if (t.stream < 0) {
            (void)bdvd_audio_output_set_mute(bdvd_audio_output_all, PeEffectiveOutputMute(*h, kPlatformAll),
                                             0);
        } else {
            const u32 stream = static_cast<u32>(t.stream);
            if (trace && newMask == 0 && PeStreamMuteState(*h, stream) != 0) AppLog(t.leftMuted, t.name);
            (void)bdvd_audio_output_set_stream_mute(stream, PeEffectiveStreamMute(*h, stream), true);
        }
    }
    // Needed where the block above was skipped, as from 0x2 to 0x102: the platform hears nothing,
    // but the new owner's bit must be recorded.
    mask = newMask;
    return PE_SUCCESS;
}

// Splits the reasons by target and applies them under g_bdvdMutex.
u32 RouteReasons(void* pe, int mute, u32 reasons) {
    if (!pe) return PE_INVALID_HANDLE;
    if (PeTraceMute()) AppLog(mute ? "peAudioMute -- ENTER" : "peAudioUnMute -- ENTER");
    // Held across all the operations below, so another holder of this lock never finds a split
    // request half applied.
    PeConfigLock lock(PeBdvdMutexOf(pe));
    u32 result = PE_SUCCESS;
    // Reasons of 0x103 send 0x102 to the primary stream and leave 0x1 for all outputs. The
    // statuses are OR-ed, so one part's failure shows in the result without stopping the others.
    if (const u32 primary = reasons & kPeMutePrimaryStreamMask) {
        result |= peiconfigAudioPrimaryStreamMute(pe, mute, primary);
        reasons &= ~primary;
    }
    if (const u32 secondary = reasons & kPeMuteSecondaryStreamMask) {
        result |= peiconfigAudioSecondaryStreamMute(pe, mute, secondary);
        reasons &= ~secondary;
    }
    // Reasons of 0 end here with nothing changed and PE_SUCCESS; the rule that 0 stands for every
    // reason applies only to the mask operations called directly.
    if (reasons) result |= peiconfigAudioAllOutputMute(pe, mute, reasons);
    return result;
}

// Host output number to the first platform output and entry it stands for.
constexpr std::array<u32, PE_AM_OUTPUT_COUNT> kHostToPlatform{0, 2, 3, 4, 5};

}  // namespace

bool PeEffectiveOutputMute(const tagICONFIGUREHANDLE& h, u32 output) {
    if (output >= kPlatformOutputs) return false;
    // The reason mask counts for the all-outputs switch alone; outputs 0 to 4 answer with the
    // host's value even while a reason is held.
    if (output == kPlatformAll && h.AllOutputMuteMask != 0) return true;
    return h.AudioOutputMute[output] != 0;
}

bool PeEffectiveStreamMute(const tagICONFIGUREHANDLE& h, u32 stream) {
    if (stream >= BDVD_AUDIO_MIXER_STREAMS) return false;
    if (stream == kPrimaryStream && h.primaryStreamMuteMask != 0) return true;
    if (stream == kSecondaryStream && h.secondaryStreamMuteMask != 0) return true;
    // Reached by streams 0 and 1 when no reason holds them, and by the other streams directly.
    return PeStreamMuteState(h, stream) != 0;
}

std::string PeMuteReasonLabels(u32 mask) {
    std::string text;
    while (mask) {
        // Adding 1 to the complement gives the two's complement, which shares only the lowest set
        // bit with the mask: 0x102 gives 0x2, and the next round 0x100.
        const u32 bit = mask & (~mask + 1);  // lowest set bit
        mask &= ~bit;
        const ReasonLabel* found = nullptr;
        for (const ReasonLabel& r : kReasonLabels)
            if (r.bit == bit) found = &r;
        // A bit without a table entry, such as 0x20, is still shown, by its value.
        if (found) {
            text += found->label;
        } else {
            // The longest text is 20 characters and its terminator, so it fits.
            char unknown[24];
            std::snprintf(unknown, sizeof unknown, " Unknown[0x%08x]", bit);
            text += unknown;
        }
    }
    return text;
}

extern "C" {

void peiconfigPrintMuteReasons(u32 mask) {
    // The labels go in as an argument, not as the format.
    if (mask) AppLogBare("%s", PeMuteReasonLabels(mask).c_str());
}

u32 peiconfigAudioAllOutputMute(void* pe, int mute, u32 reasons) {
    return MaskOperation(kAllOutputs, pe, mute, reasons);
}

u32 peiconfigAudioPrimaryStreamMute(void* pe, int mute, u32 reasons) {
    return MaskOperation(kPrimary, pe, mute, reasons);
}

u32 peiconfigAudioSecondaryStreamMute(void* pe, int mute, u32 reasons) {
    return MaskOperation(kSecondary, pe, mute, reasons);
}

u32 peAudioMute(void* pe, u32 reasons) { return RouteReasons(pe, 1, reasons); }

u32 peAudioUnMute(void* pe, u32 reasons) { return RouteReasons(pe, 0, reasons); }

u32 PEiConfigureAMSetMute(void* pe, u32 output, int mute) {
    static const char* const kName = "PEiConfigureAMSetMute";
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    const bool trace = PeTraceMute();
    const bool on = mute != 0;
    // The value is kept as given, not reduced to 0 or 1, and PEiConfigureAMGetMute returns it so;
    // a mute of 2 reads back as 2.
    const u32 stored = static_cast<u32>(mute);
    switch (output) {
        // The host's one stereo output is two platform outputs. Both entries must stay equal,
        // because PEiConfigureAMGetMute reads just one of them.
        case PE_AM_OUTPUT_STEREO:
            if (trace) AppLog("%s: calling bdvd_audio_output_set_mute(output=stereo, %d)\n", kName, mute);
            (void)bdvd_audio_output_set_mute(bdvd_audio_output_stereo_a, on, 0);
            (void)bdvd_audio_output_set_mute(bdvd_audio_output_stereo_b, on, 0);
            h->AudioOutputMute[bdvd_audio_output_stereo_a] = stored;
            h->AudioOutputMute[bdvd_audio_output_stereo_b] = stored;
            break;
        case PE_AM_OUTPUT_MULTICHANNEL:
            if (trace) AppLog("%s: calling bdvd_audio_output_set_mute(output=multich, %d)\n", kName, mute);
            (void)bdvd_audio_output_set_mute(bdvd_audio_output_multichannel, on, 0);
            h->AudioOutputMute[bdvd_audio_output_multichannel] = stored;
            break;
        case PE_AM_OUTPUT_HDMI:
            if (trace) AppLog("%s: calling bdvd_audio_output_set_mute(output=hdmi, %d)\n", kName, on ? 1 : 0);
            (void)bdvd_audio_output_set_mute(bdvd_audio_output_hdmi, on, 0);
            h->AudioOutputMute[bdvd_audio_output_hdmi] = stored;
            break;
        case PE_AM_OUTPUT_SPDIF:
            if (trace) AppLog("%s: calling bdvd_audio_output_set_mute(output=spdif, %d)\n", kName, mute);
            (void)bdvd_audio_output_set_mute(bdvd_audio_output_spdif, on, 0);
            h->AudioOutputMute[bdvd_audio_output_spdif] = stored;
            break;
        case PE_AM_OUTPUT_ALL: {
            // A reason mute of all outputs outlasts the host's un-mute.
            const bool flag = on || h->AllOutputMuteMask != 0;
            if (trace)
                AppLog("%s: calling bdvd_audio_output_set_mute(output=all, %d)\n", kName, flag ? 1 : 0);
            (void)bdvd_audio_output_set_mute(bdvd_audio_output_all, flag, 0);
            // Stores the host's wish, not the flag sent. With AllOutputMuteMask at 0x40 and mute
            // 0, the platform stays muted and 0 is stored here; when 0x40 is later removed,
            // MaskOperation finds that 0 and un-mutes.
            h->AudioOutputMute[bdvd_audio_output_all] = stored;
            break;
        }
        // An unknown output still ends in PE_SUCCESS, whereas PEiConfigureAMGetMute answers
        // PE_INVALID_PARAM for it.
        default:
            break;
    }
    return PE_SUCCESS;
}

u32 PEiConfigureAMGetMute(void* pe, u32 output, u32* mute) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    // The range check also guards the index into kHostToPlatform, which has PE_AM_OUTPUT_COUNT
    // entries.
    if (!mute || output >= PE_AM_OUTPUT_COUNT) return PE_INVALID_PARAM;
    *mute = h->AudioOutputMute[kHostToPlatform[output]];
    return PE_SUCCESS;
}

u32 PEiConfigureAMGetStreamMute(void* pe, u32 stream, u32* mute) {
    if (!pe) return PE_INVALID_HANDLE;
    // Checked before the configuration is looked up, so a null pointer is reported as such even
    // when there is no configuration.
    if (!mute) return PE_NULL_POINTER;
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h) return PE_INVALID_STATE;
    // Numbers above 10 are refused here, not folded onto stream 10 as PEiConfigureAMSetStreamMute
    // does: a mute set through stream 12 is read back through stream 10.
    if (stream >= BDVD_AUDIO_MIXER_STREAMS) {
        AppLog("PEiConfigureAMGetStreamMute: no mixer stream %u\n", stream);
        return PE_INVALID_PARAM;
    }
    *mute = PeStreamMuteState(*h, stream);
    return PE_SUCCESS;
}

// Only reads the stored state, so it can be repeated without changing any mask or host value.
u32 peAudioReapplyMutes(void* pe) {
    static const char* const kName = "peAudioReapplyMutes";
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    const bool trace = PeTraceMute();
    if (trace)
        AppLog("%s: Output Mutes: [stereo=%d, multch=%d, hdmi=%d, spdf=%d, all=%d]\n", kName,
               static_cast<int>(h->AudioOutputMute[bdvd_audio_output_stereo_a]),
               static_cast<int>(h->AudioOutputMute[bdvd_audio_output_multichannel]),
               PeEffectiveOutputMute(*h, bdvd_audio_output_hdmi) ? 1 : 0,
               static_cast<int>(h->AudioOutputMute[bdvd_audio_output_spdif]),
               PeEffectiveOutputMute(*h, bdvd_audio_output_all) ? 1 : 0);
    // Every output is sent whether or not its mute has changed, with the all-outputs switch last.
    for (u32 n = 0; n < kPlatformOutputs; ++n)
        (void)bdvd_audio_output_set_mute(static_cast<bdvd_audio_output_e>(n), PeEffectiveOutputMute(*h, n),
                                         0);
    if (trace)
        AppLog("%s: Stream Mutes: [primary=%d, secondary=%d]\n", kName,
               PeEffectiveStreamMute(*h, kPrimaryStream) ? 1 : 0,
               PeEffectiveStreamMute(*h, kSecondaryStream) ? 1 : 0);
    // The programme streams carry the reason flag; the sounds' mutes are the
    // mixer-level calls' own.
    for (u32 n = 0; n < BDVD_AUDIO_MIXER_STREAMS; ++n)
        (void)bdvd_audio_output_set_stream_mute(n, PeEffectiveStreamMute(*h, n), n <= kSecondaryStream);
    return PE_SUCCESS;
}

}  // extern "C"
