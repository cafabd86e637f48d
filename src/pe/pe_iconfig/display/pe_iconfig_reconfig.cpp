// Output re-configuration: the one routine that writes the settings, the
// source and the TV's capabilities to the platform displays, the HDMI
// transmitter and the DirectFB video mode; the display un-mute and its timer;
// blanking; the presentation-start check of the source format; the source
// format setter.
#include "pe/pe_iconfig/display/pe_iconfig_reconfig.h"

#include <directfb.h>

#include <string>

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/bdvd_graphics.h"
#include "decoder/bdvd_hdmi.h"
#include "decoder/bdvd_power.h"
#include "decoder/bsettop.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_out.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_edid.h"
#include "pe/pe_iconfig/display/pe_iconfig_formats.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"
#include "pe/pe_iconfig/display/pe_iconfig_select.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

// Turns the settings held in the configuration handle into display, HDMI, decoder and DirectFB
// state. A setter changes a field and raises videoSettingsChanged under the platform mutex, gives
// the mutex back and calls peiConfigAdjustVideoOutputProc, which takes up the flag, selects the
// outputs, writes them and reports a changed status as an event. When the display signal changes
// under a running decoder, picture and sound are muted around the switch and a timer lifts the
// mutes 1000 ms later; other muted runs lift them at their end. Blanking, the runs and the timer
// share their mute flags under that same mutex.
std::atomic<u32> g_awaitingFirstPlaneVisible{1};

namespace {

constexpr const char* kSourcePath = "src/pe/pe_iconfig/pe_iconfig_reconfig.cpp";
constexpr u32 kUnmuteDelayMs = 1000;
constexpr u32 kMuteReasonReconfig = PE_MUTE_REASON_ADJUST_VIDEO_OUTPUT;
constexpr u32 kMuteReasonStandby = PE_MUTE_REASON_STANDBY;
constexpr _tagPE_ICONFIGURE_ASPECT_RATIO kLastFourByThree = PE_ICONFIGURE_ASPECT_RATIO_4X3_LBOX_REMOVED;
constexpr i32 kStreamTypeBdRom = 4;
constexpr u32 kGraphicsBpp = 32;

// Display-status events are stamped in the order their runs stored them as
// lastDisplayStatus (under g_bdvdMutex) and go out after the mutex is given,
// so two runs on different threads may reach the send in the other order. A
// run whose status is older than one already claimed for sending drops its
// own: the host never ends on a stale output state. A window is left between
// the claim and the send; closing it would mean holding a lock across the
// host's event callback, which may call back into the configuration.
// Process-wide: the stamps only grow, so a new configuration handle simply
// continues them.
std::atomic<u64> g_displayStatusStamp{0};
std::atomic<u64> g_displayStatusClaimed{0};

// True when no newer status has been claimed. With stamps 5 and 6, if 6 claims first, the run with
// 5 finds 6 and drops its event; if 5 comes first, both are sent. A failed exchange reloads the
// claimed value, so the loop condition is tested afresh.
bool ClaimDisplayStatusSend(u64 stamp) {
    u64 claimed = g_displayStatusClaimed.load();
    while (claimed < stamp)
        if (g_displayStatusClaimed.compare_exchange_weak(claimed, stamp)) return true;
    return false;
}

// The PE format of a platform display format; the no-format value (21) maps
// to VIDEO_STANDBY without a log line.
_tagPE_ICONFIGURE_VIDEO_FORMAT PeFormatOf(bdvd_video_format_e format) {
    return peiConfig_bdvd2PE_VideoFormat(format);
}

// 720 lines or more; a format without a row in the format table counts as SD.
bool IsHdDisplayFormat(bdvd_video_format_e format) {
    const _tagPE_ICONFIGURE_VIDEO_FORMAT pe = PeFormatOf(format);
    // The bound is tested before the table is indexed: an unknown platform format converts to 23,
    // which lies beyond the 21 rows. A 576-line format is SD, a 1080-line one HD, whether
    // interlaced or not.
    return pe < kPeFormatCount && peiConfigFormats[pe].lines >= 720;
}

bool BdRomConfigured(void* pe) {
    const tagISTREAMCTRLHANDLE* sc = static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl;
    // The relaxed load is enough because no other data is read on the strength of this value.
    // Without stream control the answer is false.
    return sc && sc->StreamType.load(std::memory_order_relaxed) == kStreamTypeBdRom;
}

// The aspect setting as it applies to an output format: 4:3 settings do not
// hold on HD outputs, and BD-ROM pan-and-scan is shown letterboxed.
_tagPE_ICONFIGURE_ASPECT_RATIO EffectiveAspect(void* pe, _tagPE_ICONFIGURE_ASPECT_RATIO setting,
                                               bdvd_video_format_e format) {
    // The comparison relies on the 4:3 settings being the lowest values of the enumeration. With
    // g_peAllow4x3ForHd set, such a setting on an HD output still takes this branch and is
    // returned as it is, without the BD-ROM test below.
    if (setting <= kLastFourByThree && IsHdDisplayFormat(format)) {
        if (!g_peAllow4x3ForHd) return PE_ICONFIGURE_ASPECT_RATIO_16X9_WINDOWBOX;
    } else if (setting == PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN && BdRomConfigured(pe)) {
        return PE_ICONFIGURE_ASPECT_RATIO_4X3_LETTERBOX;
    }
    return setting;
}

bool CarriesOutput(const bdvd_display_settings& d) {
    return d.component || d.composite || d.svideo || d.hdmi;
}

bool Is1080p60ThreeD(bdvd_video_format_e format, u8 threeD) {
    // The byte has a meaning of its own only with 1080p60, which has no separate 3D value. The
    // other 3D signals are told by their format alone.
    return format == bdvd_video_format_1080p60 && threeD;
}

bool IsThreeDFormat(bdvd_video_format_e format, u8 threeD) {
    return format == bdvd_video_format_1080p24_3d || format == bdvd_video_format_720p60_3d ||
           format == bdvd_video_format_720p50_3d || Is1080p60ThreeD(format, threeD);
}

// A change of the display-0 signal: its format, or the 3D byte of 1080p60.
bool Display0SignalDiffers(bdvd_video_format_e format, u8 threeD, bdvd_video_format_e lastFormat,
                           u32 lastThreeD) {
    // At 1080p60 a change of the byte from 0 to 1 counts as a new signal; at 720p the same change
    // does not.
    return format != lastFormat || (format == bdvd_video_format_1080p60 && threeD != lastThreeD);
}

// DirectFB video modes by display-0 format: a switch inside one group keeps
// the graphics mode.
enum class GraphicsGroup { Sd480, Sd576, Hd720, Hd720ThreeD, Hd1080, None };

// The 2D and 3D forms of 720p fall into different groups, but 1080p24 3D shares a group with the
// 2D 1080-line formats. Equal groups are therefore not enough for 1080, and ApplyGraphicsMode
// compares the packing as well.
GraphicsGroup GroupOf(bdvd_video_format_e format) {
    switch (format) {
        case bdvd_video_format_480i:
        case bdvd_video_format_ntsc_japan:
        case bdvd_video_format_pal_m:
        case bdvd_video_format_480p:
            return GraphicsGroup::Sd480;
        case bdvd_video_format_576i:
        case bdvd_video_format_pal_n:
        case bdvd_video_format_pal_nc:
        case bdvd_video_format_secam:
        case bdvd_video_format_576p:
            return GraphicsGroup::Sd576;
        case bdvd_video_format_720p:
        case bdvd_video_format_720p50:
            return GraphicsGroup::Hd720;
        case bdvd_video_format_720p60_3d:
        case bdvd_video_format_720p50_3d:
            return GraphicsGroup::Hd720ThreeD;
        case bdvd_video_format_1080i:
        case bdvd_video_format_1080i50:
        case bdvd_video_format_1080p60:
        case bdvd_video_format_1080p24:
        case bdvd_video_format_1080p30:
        case bdvd_video_format_1080p25:
        case bdvd_video_format_1080p50:
        case bdvd_video_format_1080p24_3d:
            return GraphicsGroup::Hd1080;
        default:
            return GraphicsGroup::None;
    }
}

u32 PackingOf(bdvd_video_format_e format, u8 threeD) {
    // Concerns the 1080-line formats only; for 720p 3D ApplyGraphicsMode passes the packing value
    // 1 itself.
    return format == bdvd_video_format_1080p24_3d || Is1080p60ThreeD(format, threeD) ? 1 : 0;
}

// A failed DirectFB call fails the re-configuration; it never ends the process.
bool SetPlainVideoMode(int width, int height, const char* call) {
    if (!pDfb) {
        AppLog("%s <%d>:\n\t%s: no DirectFB interface\n", kSourcePath, __LINE__, call);
        return false;
    }
    const DFBResult r = pDfb->SetVideoMode(pDfb, width, height, kGraphicsBpp);
    if (r != DFB_OK) {
        AppLog("%s <%d>:\n\t%s: %s\n", kSourcePath, __LINE__, call, DirectFBErrorString(r));
        return false;
    }
    return true;
}

bool SetPackedVideoMode(u32 width, u32 height, u32 packing) {
    // A missing DirectFB interface is turned into an error code, so that it shares the log line
    // and the failure return with a call that was refused.
    const bdvd_result r =
        pDfb ? bdvd_dfb_ext_set_video_mode_and_packing_format(pDfb, width, height, kGraphicsBpp, packing)
             : bdvd_err_failed;
    if (r != bdvd_ok) {
        AppLog(
            "%s <%d>:\n\tbdvd_dfb_ext_set_video_mode_and_packing_format(pDfb, %u, %u, %u, %u) failed (%d)\n",
            kSourcePath, __LINE__, width, height, kGraphicsBpp, packing, r);
        return false;
    }
    return true;
}

// Both members false means that the mode in force was left alone. They are not both true, since a
// single attempt either succeeds or fails.
struct GraphicsModeResult {
    bool set = false;  // a new mode is in force
    bool failed = false;
};

// Compares the new display-0 signal with the one read at the start of the run and calls DirectFB
// only when the mode must change. From 480i to 480p the group stays the same and nothing is
// called; at 1080p60, a byte going from 0 to 1 changes the packing from 0 to 1 and sets 1920x1080
// again.
GraphicsModeResult ApplyGraphicsMode(bdvd_video_format_e format, u8 threeD, bdvd_video_format_e oldFormat,
                                     u8 oldThreeD) {
    GraphicsModeResult out;
    if (format == oldFormat && threeD == oldThreeD) return out;
    const GraphicsGroup group = GroupOf(format);
    const GraphicsGroup oldGroup = GroupOf(oldFormat);
    bool ok = true;
    bool attempted = true;
    switch (group) {
        case GraphicsGroup::Sd480:
            if (oldGroup == group)
                attempted = false;
            else
                ok = SetPlainVideoMode(720, 480, "pDfb->SetVideoMode(pDfb, 720, 480, 32)");
            break;
        case GraphicsGroup::Sd576:
            if (oldGroup == group)
                attempted = false;
            else
                ok = SetPlainVideoMode(720, 576, "pDfb->SetVideoMode(pDfb, 720, 576, 32)");
            break;
        case GraphicsGroup::Hd720:
            if (oldGroup == group)
                attempted = false;
            else
                ok = SetPackedVideoMode(1280, 720, 0);
            break;
        case GraphicsGroup::Hd720ThreeD:
            if (oldGroup == group)
                attempted = false;
            else
                ok = SetPackedVideoMode(1280, 720, 1);
            break;
        case GraphicsGroup::Hd1080: {
            const u32 packing = PackingOf(format, threeD);
            if (oldGroup == group && PackingOf(oldFormat, oldThreeD) == packing)
                attempted = false;
            else
                ok = SetPackedVideoMode(1920, 1080, packing);
            break;
        }
        case GraphicsGroup::None:
            // A format without a group keeps the current mode and does not fail the run.
            attempted = false;
            if (format >= bdvd_video_format_invalid)
                AppLog("%s @ %d: FORMAT NOT SUPPORTED\n", "peiConfigAdjustVideoOutputProc", __LINE__);
            break;
    }
    out.set = attempted && ok;
    out.failed = attempted && !ok;
    return out;
}

// The display-0 format name with the mark of 1080p60 carried frame-packed.
std::string Display0Name(const bdvd_display_settings& d) {
    std::string name = PeBdvdVideoFormatName(d.format);
    if (Is1080p60ThreeD(d.format, d.stereo_3d)) name += "_3d*";
    return name;
}

// Holds references to the local settings of one run, so it must not outlive that run. It is built
// after the outputs have been selected, which means the printed values are the ones about to be
// written.
struct RunView {
    tagICONFIGUREHANDLE* h;
    const bdvd_display_settings& d0;
    const bdvd_display_settings& d1;
    const bdvd_output_hdmi_settings& hdmi;
    bool standby;
    _tagPE_ICONFIGURE_ASPECT_RATIO aspectBefore;  // the setting as it applied before the selection
    _tagPE_ICONFIGURE_ASPECT_RATIO aspectAfter;   // as it applies to the new format
};

void PrintDisplaySettings(const RunView& v) {
    const tagICONFIGUREHANDLE* h = v.h;
    AppLog("Display Settings:  (%s @ %d)\n", "peiConfigAdjustVideoOutputProc", __LINE__);
    if (h->videoFormat == PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO && h->usePreferredFormat)
        AppLog("   iConfig->VideoFormat    = %s, selecting Preferred [%s]\n",
               PeVideoFormatName(h->videoFormat), PeVideoFormatName(h->hdmiTxInfo.preferredFormat));
    else
        AppLog("   iConfig->VideoFormat    = %s\n", PeVideoFormatName(h->videoFormat));
    AppLog("   iConfig->SrcVideoFormat = %s\n", PeVideoFormatName(h->srcVideoFormat));
    AppLog("   iConfig->OSDMode        = %s\n", h->osdMode ? "Enabled" : "Off");
    AppLog("   iConfig->tvType         = %s\n", PeTvTypeName(h->tvType));
    AppLog("   iConfig->ColorSpace     = %s\n", PeColorSpaceName(h->colorSpace));
    AppLog("   iConfig->ColorDepth     = %s\n", PePeColorDepthName(h->colorDepth));
    AppLog("   iConfig->filmMode       = %s\n", h->filmMode ? "Enabled" : "Off");
    // The extra parts appear only where the values differ. Take the setting 4X3_LBOX_REMOVED,
    // g_peAllow4x3ForHd off and a switch from 480p to 720p: before the switch the setting applies
    // as it is, afterwards it becomes 16X9_WINDOWBOX, so only the override part is added. The HDMI
    // step may also have altered the second value.
    std::string aspect = std::string("   iConfig->AspectRatio    = ") + PeAspectRatioName(h->aspectRatio);
    if (v.aspectBefore != h->aspectRatio)
        aspect += std::string(", Effective:") + PeAspectRatioName(v.aspectBefore);
    if (v.aspectAfter != v.aspectBefore)
        aspect += std::string(", HDMI_Override:") + PeAspectRatioName(v.aspectAfter);
    AppLog("%s\n", aspect.c_str());

    AppLog("   Display 0 - %s\n", Display0Name(v.d0).c_str());
    if (v.d0.hdmi)
        AppLog("     HDMI/DVI (%s%s, %s, %s)\n", PeColorimetryName(v.hdmi.colorimetry), "",
               PeColorDepthName(v.hdmi.color_depth), PePixelRepetitionName(v.hdmi.pixel_repetition));
    if (v.d0.component) AppLog("     Component\n");
    if (v.d0.composite) AppLog("     Composite\n");
    if (v.d0.svideo) AppLog("     S-Video\n");
    AppLog("   Display 1 - %s\n", PeBdvdVideoFormatName(v.d1.format));
    if (v.d1.hdmi) AppLog("     HDMI/DVI - !!INVALID!!\n");
    if (v.d1.component) AppLog("     Component\n");
    if (v.d1.composite) AppLog("     Composite\n");
    if (v.d1.svideo) AppLog("     S-Video\n");
}

void LogSummary(const RunView& v) {
    const tagICONFIGUREHANDLE* h = v.h;
    std::string line = "PE Display";
    if (h->videoFormat == PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO)
        line += h->usePreferredFormat ? " (Preferred) " : " (AUTO) ";
    else if (v.standby)
        line += " (STANDBY) ";
    line += ": DISP0 = " + Display0Name(v.d0) + " [";
    if (v.d0.hdmi) {
        line += " HDMI";
        if (v.hdmi.pixel_repetition == bdvd_pixel_repetition_2x) line += ":2x";
        if (v.hdmi.pixel_repetition == bdvd_pixel_repetition_4x) line += ":4x";
    }
    if (v.d0.component) line += " CMPNT";
    if (v.d0.composite) line += " CMPST";
    line += std::string(" ],  DISP1 = ") + PeBdvdVideoFormatName(v.d1.format) + " [";
    if (v.d1.hdmi) line += " HDMI";
    if (v.d1.component) line += " CMPNT";
    if (v.d1.composite) line += " CMPST";
    line += std::string(" ],  SRC = ") + PeVideoFormatName(h->srcVideoFormat) + (h->ssMode ? "_3D" : "");
    AppLog("%s\n", line.c_str());
}

// Display 0 wins where both displays carry the same kind of output. With HDMI on display 0 and
// composite on display 1, the HDMI format comes from the first, the composite format from the
// second, and the component format stays INVALID. The 3D mark describes the HDMI signal alone.
_tagPE_ICONFIGURE_DISPLAY_STATUS BuildStatus(const bdvd_display_settings& d0, const bdvd_display_settings& d1,
                                             bool graphicsModeSet) {
    _tagPE_ICONFIGURE_DISPLAY_STATUS s{PE_ICONFIGURE_VIDEO_FORMAT_INVALID, PE_ICONFIGURE_VIDEO_FORMAT_INVALID,
                                       PE_ICONFIGURE_VIDEO_FORMAT_INVALID, graphicsModeSet ? 1u : 0u, 0};
    if (d0.hdmi) {
        s.hdmiFormat = PeFormatOf(d0.format);
        s.threeD = IsThreeDFormat(d0.format, d0.stereo_3d) ? 1 : 0;
    } else if (d1.hdmi) {
        s.hdmiFormat = PeFormatOf(d1.format);
        s.threeD = IsThreeDFormat(d1.format, d1.stereo_3d) ? 1 : 0;
    }
    if (d0.component)
        s.componentFormat = PeFormatOf(d0.format);
    else if (d1.component)
        s.componentFormat = PeFormatOf(d1.format);
    if (d0.composite)
        s.compositeFormat = PeFormatOf(d0.format);
    else if (d1.composite)
        s.compositeFormat = PeFormatOf(d1.format);
    return s;
}

void MuteDisplays(bool mute) {
    // The null tests matter to the blanking and un-mute paths, which come here without checking
    // the displays themselves.
    if (WexaDisplay) (void)bdvd_display_mute(WexaDisplay, mute);
    if (WexaDisplay1) (void)bdvd_display_mute(WexaDisplay1, mute);
}

// The decoders that exist, primary first.
struct Decoders {
    bdvd_decode* list[2] = {nullptr, nullptr};
    bdvd_decode_video_state saved[2] = {};
    // True only when the state was read successfully. Freezing and restoring skip the other slots,
    // so a state that was never read is not written to a decoder.
    bool have[2] = {false, false};
};

Decoders ReadDecoders() {
    Decoders d;
    // Each pointer is loaded once and kept, so that the freeze and the restore of a run address
    // the same decoders. The platform mutex must stay held from here to the restore.
    d.list[0] = WexaDecode.load();
    d.list[1] = WexaDecodeScnd.load();
    for (int i = 0; i < 2; ++i) {
        if (!d.list[i]) continue;
        d.saved[i].size = BDVD_DECODE_VIDEO_STATE_SIZE;
        d.have[i] = bdvd_decode_get_video_state(d.list[i], &d.saved[i]) == bdvd_ok;
    }
    return d;
}

bool AnyDecoderRuns(const Decoders& d) {
    for (int i = 0; i < 2; ++i)
        if (d.have[i] && d.saved[i].run != 0) return true;
    return false;
}

// Freezing holds the decoders' pictures still while the display format changes.
void FreezeDecoders(const Decoders& d) {
    for (int i = 0; i < 2; ++i) {
        if (!d.have[i]) continue;
        // The change is made on a copy, because RestoreDecoders needs the saved state as it was
        // read.
        bdvd_decode_video_state frozen = d.saved[i];
        frozen.mode = 0;
        frozen.run = 0;
        frozen.trick = 0;
        (void)bdvd_decode_set_video_state(d.list[i], &frozen);
    }
}

void RestoreDecoders(const Decoders& d) {
    for (int i = 0; i < 2; ++i)
        if (d.have[i]) (void)bdvd_decode_set_video_state(d.list[i], &d.saved[i]);
}

bool SameStatus(const _tagPE_ICONFIGURE_DISPLAY_STATUS& a, const _tagPE_ICONFIGURE_DISPLAY_STATUS& b) {
    // The graphics-mode mark is left out on purpose of this comparison: it tells what one run did,
    // not how the outputs stand. The caller tests it separately, so a new graphics mode is
    // reported even when the formats are equal.
    return a.hdmiFormat == b.hdmiFormat && a.componentFormat == b.componentFormat &&
           a.compositeFormat == b.compositeFormat && a.threeD == b.threeD;
}

}  // namespace

extern "C" {

// Applies pending settings; success is also the answer when there was nothing to do. The platform
// mutex is taken inside, and the callers here give theirs up first. A failed bdvd_display_set is
// only logged, while a failed display read or graphics mode makes the result PE_FAILURE. The
// changed output, which may be null, becomes 1 when the run muted the displays or altered a live
// HDMI signal.
u32 peiConfigAdjustVideoOutputProc(void* pe, const char* callerName, u32* changed) {
    const char* fn = __func__;
    const char* caller = callerName ? callerName : "";
    const u32 entry = peGetTimeMsec();
    if (changed) *changed = 0;
    if (PeTraceHdmi()) AppLog("%s @ %d: ENTER (caller is %s, time is %ums)\n", fn, __LINE__, caller, entry);

    if (!pe) {
        AppLog("%s @ %d: NULL PE\n", fn, __LINE__);
        return PE_INVALID_HANDLE;
    }
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h) {
        AppLog("%s @ %d: NULL PEiConfigure\n", fn, __LINE__);
        return PE_INVALID_STATE;
    }
    if (!WexaDisplay) {
        AppLog("%s @ %d: NULL WexaDisplay\n", fn, __LINE__);
        return PE_INVALID_STATE;
    }
    if (!WexaDisplay1) {
        AppLog("%s @ %d: NULL WexaDisplay1\n", fn, __LINE__);
        return PE_INVALID_STATE;
    }
    // The flag starts at 1, so early calls end here. They leave videoSettingsChanged raised, as
    // the power test below does, and the change is applied by the first later call that gets past
    // both.
    if (g_awaitingFirstPlaneVisible.load()) return PE_SUCCESS;
    if (bdvd_get_curr_pwr_state() != BDVD_POWER_STATE_FULL) {
        AppLog("%s: +%ums - Return early to %s because we are not at full power\n", fn,
               peGetTimeMsec() - entry, caller);
        return PE_SUCCESS;
    }

    PeConfigLock lock(PeBdvdMutexOf(pe));
    // Tested and cleared under the mutex, so of two threads that call for the same change, one
    // does the work and the other returns.
    if (!h->videoSettingsChanged) {
        AppLog("%s: Return early to %s because no change in VideoSettings\n", fn, caller);
        return PE_SUCCESS;
    }
    h->videoSettingsChanged = 0;

    bdvd_display_settings d0{};
    bdvd_display_settings d1{};
    if (bdvd_display_get(WexaDisplay, &d0) != bdvd_ok || bdvd_display_get(WexaDisplay1, &d1) != bdvd_ok) {
        AppLog("%s @ %d: bdvd_display_get FAIL\n", fn, __LINE__);
        AppLog("%s @ %d: Error setting video output\n", fn, __LINE__);
        return PE_FAILURE;
    }

    // The old aspect, format, 3D byte and outputs have to be noted here, since the selection below
    // overwrites both settings structures.
    const _tagPE_ICONFIGURE_ASPECT_RATIO aspectBefore = EffectiveAspect(pe, h->aspectRatio, d0.format);
    const bdvd_video_format_e oldFormat = d0.format;
    const u8 oldThreeD = d0.stereo_3d;
    const bool hadHdmi = d0.hdmi != nullptr;
    const bool hadOutput = CarriesOutput(d0) || CarriesOutput(d1);
    const bool standby = h->videoFormat == PE_ICONFIGURE_VIDEO_STANDBY;

    _tagPE_ICONFIGURE_ASPECT_RATIO aspectAfter = aspectBefore;
    _tagPE_ICONFIGURE_VIDEO_FORMAT hdmiFormat = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    _tagPE_ICONFIGURE_COLORIMETRY colorimetry = PE_ICONFIGURE_COLORIMETRY_UNRECOGNISED;
    bdvd_output_hdmi_settings hdmi{};
    if (standby) {
        // Only the outputs are detached; the formats stay as read. ApplyGraphicsMode therefore
        // sees no difference in standby and leaves the graphics mode alone.
        for (bdvd_display_settings* d : {&d0, &d1}) {
            d->component = nullptr;
            d->composite = nullptr;
            d->svideo = nullptr;
            d->hdmi = nullptr;
        }
        (void)peiconfigAudioAllOutputMute(pe, 1, kMuteReasonStandby);
    } else {
        (void)peiConfigProcessOutput(pe, &d0, &d1, h->srcVideoFormat);
        // Worked out again because the selection may have moved display 0 between SD and HD, which
        // decides whether a 4:3 setting holds.
        aspectAfter = EffectiveAspect(pe, h->aspectRatio, d0.format);
        if (d0.hdmi) {
            hdmiFormat = PeFormatOf(d0.format);
            // The HDMI output is shared with the CEC side, so its settings are read, altered and
            // written back under one hold of this mutex. It nests inside the platform mutex.
            PeConfigLock cec(h->cecMutex);
            if (h->hdmiOutput && bdvd_output_hdmi_get(h->hdmiOutput, &hdmi) == bdvd_ok) {
                (void)peiConfigProcessHDMISettings(pe, hdmiFormat, &hdmi, &aspectAfter);
                (void)bdvd_output_hdmi_set(h->hdmiOutput, &hdmi);
            } else {
                AppLog("%s @ %d: bdvd_output_hdmi_get FAIL\n", fn, __LINE__);
            }
            cec.Release();
            colorimetry = peiConfig_bdvd2PE_Colorimetry(hdmi.colorimetry);
        }
        (void)peiConfigProcessAspectRatio(pe, aspectAfter, &d0, &d1);
    }

    const RunView view{h, d0, d1, hdmi, standby, aspectBefore, aspectAfter};
    if (PeTraceHdmi() || g_pePrintDisplaySettings) {
        AppLog("%s @ %d\n", fn, __LINE__);
        peiConfigPrintEDID(pe);
        if (g_pePrintDisplaySettings) PrintDisplaySettings(view);
    }
    LogSummary(view);

    // Must be computed before the last-signal fields are updated further down, or it would compare
    // the new signal with itself. HDMI has to be present both before and after; a newly attached
    // output does not count here.
    const bool hdmiChanged =
        d0.hdmi && hadHdmi &&
        (Display0SignalDiffers(d0.format, d0.stereo_3d, h->lastDisplay0Format, h->lastDisplay0ThreeD) ||
         colorimetry != h->lastHdmiColorimetry);

    bool muted = false;
    bool frozen = false;
    Decoders decoders;
    if (h->firstOutputConfigPending) {
        muted = true;  // muted, not frozen: nothing is shown yet
    } else if (hadOutput &&
               Display0SignalDiffers(d0.format, d0.stereo_3d, h->lastDisplay0Format, h->lastDisplay0ThreeD)) {
        // The decoders are queried only for a real change of signal on displays that already
        // carried an output.
        decoders = ReadDecoders();
        if (AnyDecoderRuns(decoders)) muted = frozen = true;
    }
    if (muted) {
        // Picture and sound go off before the decoders are frozen and the format is switched, so
        // the disturbance is neither seen nor heard. While displaysMutedForChange is set,
        // PEiConfigureBlankVideoOutput only records its request.
        MuteDisplays(true);
        h->displaysMutedForChange = 1;
        (void)peiconfigAudioAllOutputMute(pe, 1, kMuteReasonReconfig);
        if (frozen) FreezeDecoders(decoders);
    }

    if (d0.hdmi) h->lastHdmiColorimetry = colorimetry;
    // Stored in each run that gets this far, standby included, because the next run measures its
    // change against these values.
    h->lastDisplay0ThreeD = d0.stereo_3d;
    h->lastDisplay0Format = d0.format;

    // The display that gives the component output up is set first, so that
    // the output is never on both at once.
    bdvd_display* first = WexaDisplay;
    bdvd_display* second = WexaDisplay1;
    const bdvd_display_settings* firstSettings = &d0;
    const bdvd_display_settings* secondSettings = &d1;
    // When display 0 is to carry component, display 1 is written first and lets go of it.
    // Otherwise display 0 goes first, so that display 1 can take the output over. The settings
    // pointers are swapped along with the displays.
    if (d0.component) {
        std::swap(first, second);
        std::swap(firstSettings, secondSettings);
    }
    for (auto [display, settings] : {std::pair{first, firstSettings}, std::pair{second, secondSettings}}) {
        if (bdvd_display_set(display, settings) != bdvd_ok)
            AppLog("%s @ %d: bdvd_display_set of %s FAILED for format %d\n", fn, __LINE__,
                   display == WexaDisplay ? "display0" : "display1", static_cast<int>(settings->format));
    }

    if (!standby && g_peEnableVsyncWarning) bsettop_isr_enable_missed_vsync_warning(true);
    // Comes after the display writes, so the audio side is told the format and pixel repetition
    // that have just been requested.
    if (d0.hdmi) (void)peiConfigUpdateHDMIAudioOutput(pe, hdmiFormat, hdmi.pixel_repetition);
    // The platform display is resumed once, in the first run that is not standby, and only after
    // both displays have their settings.
    if (h->firstOutputConfigPending && !standby) {
        AppLog("%s -- RESUME bdvd_display\n", fn);
        (void)bdvd_init(bdvd_init_resume_display);
    }
    bool timerArmed = false;
    if (frozen) {
        // The saved states go back as soon as the switch is done, so the decoders run on while the
        // displays stay muted until the timer fires.
        RestoreDecoders(decoders);
        // A timer that cannot be armed would keep the mutes on for good: the
        // run then un-mutes at its end, as for a change that froze nothing.
        timerArmed = OS_TimerSetMsec(h->unmuteTimer, kUnmuteDelayMs) == 0;
        if (timerArmed)
            h->unmuteTimerPending = 1;
        else
            AppLog("%s @ %d: OS_TimerSetMsec FAILED\n", fn, __LINE__);
    }

    // Compared with the format read from the display at the start of this run, not with the
    // last-signal fields, which already hold the new values.
    const GraphicsModeResult graphics = ApplyGraphicsMode(d0.format, d0.stereo_3d, oldFormat, oldThreeD);

    if (standby) {
        bsettop_isr_enable_missed_vsync_warning(false);
    } else {
        (void)peiconfigAudioAllOutputMute(pe, 0, kMuteReasonStandby);
        // Stays raised through a standby run, so the first run with a real output still gets its
        // mute and the resume of the display.
        h->firstOutputConfigPending = 0;
    }

    // The status is compared and stored while the mutex is still held: two
    // runs on different threads must not interleave on lastDisplayStatus.
    _tagPE_ICONFIGURE_DISPLAY_STATUS status = BuildStatus(d0, d1, graphics.set);
    // A new graphics mode is reported even if the outputs are unchanged, since the host could not
    // learn of it from equal formats.
    const bool sendStatus = !SameStatus(status, h->lastDisplayStatus) || graphics.set;
    u64 statusStamp = 0;
    if (sendStatus) {
        h->lastDisplayStatus = status;
        // Stamps start at 1, above the initial claimed value of 0, so the first status can be
        // claimed.
        statusStamp = g_displayStatusStamp.fetch_add(1) + 1;
    }
    lock.Release();

    if (sendStatus && ClaimDisplayStatusSend(statusStamp)) {
        (void)peSendEvent(pe, PE_EVENT_DISP_STATUS_CHG, &status);
        if (PeTraceHdmi())
            AppLog("PE_EVENT_DISP_STATUS_CHG sent: HDMI: %s%s YPbPr: %s CVBS: %s GRFSH:%s\n",
                   PeVideoFormatName(status.hdmiFormat), status.threeD ? "_3D" : "",
                   PeVideoFormatName(status.componentFormat), PeVideoFormatName(status.compositeFormat),
                   status.graphicsModeChanged ? "Y" : "N");
    }

    if (muted && !timerArmed) {
        // The mutex was given up for the event, so another run may have muted anew and armed the
        // timer meanwhile. The pending flag shows that, and the timer is then left to lift the
        // mutes. An armed timer from an earlier run is respected in the same way.
        PeConfigLock again(PeBdvdMutexOf(pe));
        if (!h->unmuteTimerPending) peiConfigAdjustVideoOutputUnmuteDisplays(h);
    }

    if (changed) *changed = muted || hdmiChanged ? 1 : 0;
    if (PeTraceHdmi()) AppLog("%s: +%ums - EXIT (caller is %s)\n", fn, peGetTimeMsec() - entry, caller);
    return graphics.failed ? PE_FAILURE : PE_SUCCESS;
}

// Lifts the audio mute of the re-configuration and sets the displays to whatever blanking asks
// for. The caller must hold the platform mutex, as both callers here do, since the blank request
// and the mute flag are shared with other threads.
void peiConfigAdjustVideoOutputUnmuteDisplays(tagICONFIGUREHANDLE* handle) {
    if (!handle) {
        AppLog("%s: iConfig handle is NULL!\n", __func__);
        return;
    }
    (void)peiconfigAudioAllOutputMute(handle->pe, 0, kMuteReasonReconfig);
    // A blank asked for during the change is applied now.
    MuteDisplays(handle->videoBlanked != 0);
    handle->displaysMutedForChange = 0;
}

void peiConfigUnmuteDisplayTimerProc(void* arg) {
    auto* handle = static_cast<tagICONFIGUREHANDLE*>(arg);
    if (!handle) {
        AppLog("%s: iConfig handle is NULL!\n", __func__);
        return;
    }
    PeConfigLock lock(PeBdvdMutexOf(handle->pe));
    // The OS layer disarms a one-shot timer before it runs this procedure. A
    // run that switched again while this call waited for the mutex has muted
    // anew and armed the timer for its own 1000 ms: that firing lifts its
    // mutes, not this one.
    u32 left = 0;
    // Suppose the timer fires at 1000 ms while a second run holds the mutex and arms it again at
    // 1005. If this call gets the mutex at 1010, about 995 ms are left, so it returns with the
    // pending flag still set. If the time cannot be read, the mutes are lifted at once.
    if (OS_TimerGetTimeMsec(handle->unmuteTimer, &left) == 0 && left > 0) return;
    handle->unmuteTimerPending = 0;
    peiConfigAdjustVideoOutputUnmuteDisplays(handle);
}

u32 PEiConfigureBlankVideoOutput(void* pe, u32 blank) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = PeConfigCheck(pe, &h); r != PE_SUCCESS) return r;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    // The displays are touched only if no change has them muted, they are not in standby and the
    // request alters the on or off sense. Going from 1 to 2 makes no platform call, as both mean
    // blank.
    if (!h->displaysMutedForChange && h->videoFormat != PE_ICONFIGURE_VIDEO_STANDBY &&
        (h->videoBlanked != 0) != (blank != 0))
        MuteDisplays(blank != 0);
    // Recorded in the other cases too: peiConfigAdjustVideoOutputUnmuteDisplays reads it when the
    // mutes of a change are lifted.
    h->videoBlanked = blank;
    return PE_SUCCESS;
}

// Works out the source format from the primary decoder and starts a re-configuration if it, the 3D
// state or the requested aspect ratio differs from what the handle holds. Success is also returned
// when nothing changed or the source could not be read. The display task calls it before it passes
// the presentation start on.
u32 peiconfigPresentationStartNotify(void* pe) {
    const char* fn = __func__;
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = PeConfigCheck(pe, &h); r != PE_SUCCESS) return r;

    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_video_source_format source{};
    // Loaded under the mutex, so that the decoder is not closed between this read and the query.
    bdvd_decode* decoder = WexaDecode.load();
    const bool read = decoder && bdvd_get_video_source_format(decoder, &source) == bdvd_ok;
    _tagPE_ICONFIGURE_VIDEO_FORMAT format = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    if (!read) {
        AppLog("%s: bdvd_get_video_source_format failed!\n", fn);
    } else {
        const u32 lines = source.height;
        const bool progressive = source.progressive != 0;
        switch (source.frame_rate_code) {
            case 1:
                format = lines < 721 ? PE_ICONFIGURE_VIDEO_FORMAT_720P_23_976
                                     : PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976;
                break;
            case 2:
                format =
                    lines < 721 ? PE_ICONFIGURE_VIDEO_FORMAT_720P_24 : PE_ICONFIGURE_VIDEO_FORMAT_1080P_24;
                break;
            case 3:
                if (lines < 577)
                    format =
                        progressive ? PE_ICONFIGURE_VIDEO_FORMAT_576P_25 : PE_ICONFIGURE_VIDEO_FORMAT_PAL;
                else
                    format = progressive ? PE_ICONFIGURE_VIDEO_FORMAT_1080P_25
                                         : PE_ICONFIGURE_VIDEO_FORMAT_1080I_25;
                break;
            case 4:
            case 5:
                if (lines < 481)
                    format = progressive ? PE_ICONFIGURE_VIDEO_FORMAT_480P : PE_ICONFIGURE_VIDEO_FORMAT_NTSC;
                else
                    format = progressive ? PE_ICONFIGURE_VIDEO_FORMAT_1080P_29_97
                                         : PE_ICONFIGURE_VIDEO_FORMAT_1080I;
                break;
            case 6:
                format =
                    lines < 721 ? PE_ICONFIGURE_VIDEO_FORMAT_720P_50 : PE_ICONFIGURE_VIDEO_FORMAT_1080P_50;
                break;
            case 7:
            case 8:
                format = lines < 721 ? PE_ICONFIGURE_VIDEO_FORMAT_720P : PE_ICONFIGURE_VIDEO_FORMAT_1080P;
                break;
            default:
                // Codes from 9 up get this line in addition to the unknown-format line below; code
                // 0 gets just the latter.
                if (source.frame_rate_code >= 9)
                    AppLog("%s: Frame rate from source format (rate=%d) not supported\n", fn,
                           static_cast<int>(source.frame_rate_code));
                break;
        }
    }
    if (format == PE_ICONFIGURE_VIDEO_FORMAT_INVALID)
        AppLog("%s: Source format from bdvd_get_video_source_format is unknown (res=%lu%s, frate=%d)\n", fn,
               static_cast<unsigned long>(source.height), source.progressive ? "p" : "i",
               static_cast<int>(source.frame_rate_code));

    bool update = false;
    const u32 threeD = h->ssMode ? 1 : 0;
    // An unknown format never replaces the stored one. The 3D state is compared as well, because a
    // title may go from 2D to 3D without changing its format.
    if (format != PE_ICONFIGURE_VIDEO_FORMAT_INVALID &&
        (format != h->srcVideoFormat || h->srcIs3D != threeD)) {
        AppLog("%s: Source format change to %s%s detected\n", fn, PeVideoFormatName(format),
               threeD ? "_3D" : "");
        h->srcIs3D = threeD;
        h->videoSettingsChanged = 1;
        h->srcVideoFormat = format;
        update = true;
    }
    // The requested aspect ratio is taken over at a presentation start, even when the source
    // format is unknown or unchanged.
    if (h->requestedAspectRatio != h->aspectRatio) {
        h->aspectRatio = h->requestedAspectRatio;
        h->videoSettingsChanged = 1;
        update = true;
    }
    // Given up before the re-configuration, which takes the same mutex itself and sends its event
    // without it.
    lock.Release();
    if (!update) return PE_SUCCESS;

    const u32 result = peiConfigAdjustVideoOutputProc(pe, "peiconfigPresentationStartNotify", nullptr);
    // Stream control's own copy of the source format; its answer is not ours
    // to act on. While stream control is being deleted (fExit set) the
    // deletion waits for this presentation start to come back, and a command
    // would wait in turn on a command task that is ending or gone.
    const tagISTREAMCTRLHANDLE* const streamCtrl = static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl;
    if (streamCtrl && !streamCtrl->fExit.load()) (void)peiStreamCtrlSetVideoSrcFormat(pe, format);
    return result;
}

// Stores a source format given by the caller, where peiconfigPresentationStartNotify reads it from
// the decoder. Both set the same three fields under the mutex, and the re-configuration then runs
// after the mutex has been given back.
u32 PEiConfigureSetSrcVideoFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    const char* fn = __func__;
    if (!pe) {
        AppLog("%s: NULL PE handle\n", fn);
        return PE_INVALID_HANDLE;
    }
    if (format > PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO) {
        AppLog("%s: invalid source format %u\n", fn, format);
        return PE_INVALID_PARAM;
    }
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h) {
        AppLog("%s: NULL PEiConfigure\n", fn);
        return PE_INVALID_STATE;
    }

    PeConfigLock lock(PeBdvdMutexOf(pe));
    const u32 threeD = h->ssMode ? 1 : 0;
    // The same format with another 3D state still counts as new. When both agree, the early return
    // gives the mutex back through the lock's destructor.
    if (format == h->srcVideoFormat && h->srcIs3D == threeD) return PE_SUCCESS;
    AppLog("%s: New source format %s%s\n", fn, PeVideoFormatName(format), threeD ? "_3D" : "");
    h->srcIs3D = threeD;
    h->videoSettingsChanged = 1;
    h->srcVideoFormat = format;
    lock.Release();

    u32 changed = 0;
    const u32 result = peiConfigAdjustVideoOutputProc(pe, "PEiConfigureSetSrcVideoFormat", &changed);
    // Set when the run muted the displays or altered a live HDMI signal. A run that returned early
    // leaves it at 0, and then neither the picture mute nor the splash-screen event follows.
    if (changed) {
        {
            // Read inside the lock: a decoder read before it may have been
            // closed by the time the lock is held.
            PeConfigLock platform(PeBdvdMutexOf(pe));
            if (bdvd_decode* decoder = WexaDecode.load()) (void)bdvd_decode_force_picture_mute(decoder);
        }
        // Sent only with stream control present, and outside the block above so that the platform
        // mutex is not held during the call. Its answer does not affect the result.
        if (static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl) (void)UsrSendSplashScreenEvent(0);
    }
    return result;
}

}  // extern "C"
