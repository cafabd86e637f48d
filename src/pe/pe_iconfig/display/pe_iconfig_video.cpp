// The video output settings: store under the platform mutex, then re-run the
// output re-configuration on the caller's thread. An unchanged value returns
// before anything reaches the platform.
#include "pe/pe_iconfig/display/pe_iconfig_video.h"

#include <cstddef>

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/bdvd_hdmi.h"
#include "pe/pe_iconfig/display/pe_iconfig_formats.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hotplug.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "pe/pe_iconfig/display/pe_iconfig_reconfig.h"
#include "pe/pe_iconfig/display/pe_iconfig_select.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// Limits of the setters that take a range; values are compared as signed
// numbers, so a negative value passes and is stored for the selection to
// report.
constexpr i32 kVideoOutputLimit = 23;
constexpr i32 kTvTypeLimit = 6;
constexpr i32 kAspectRatioLimit = 12;

// What the BD-ROM modules are told the player can do.
constexpr u32 kVideoCapability = 2;
constexpr u32 kTextSTCapability = 3;
constexpr u32 kPlayer3DCapability = 31;
// The decoder memory mode that carries two full-HD views.
constexpr bdvd_video_mem_mode kStereoMemMode = 5;

constexpr u32 kStreamTypeBdrom = 4;
constexpr _tagPE_ICONFIGURE_VIDEO_FORMAT kStereoOffSource = PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976;
constexpr u8 kNoOffsetId = 0xFF;
constexpr u32 kPipShownMode = 2;
constexpr u32 kHdLines = 720;

u32 Refuse(const char* name, u32 status) {
    switch (status) {
        case PE_INVALID_HANDLE: AppLog("%s: NULL PE handle\n", name); break;
        case PE_INVALID_STATE: AppLog("%s: no iConfigure handle\n", name); break;
        case PE_NULL_POINTER: AppLog("%s: NULL pointer\n", name); break;
        default: break;
    }
    return status;
}

u32 RefuseValue(const char* name, u32 value) {
    AppLog("%s: invalid parameter %d\n", name, static_cast<int>(value));
    return PE_INVALID_PARAM;
}

// The re-configuration after a stored change; the configuration may have
// gone while the mutex was free.
u32 Reconfigure(void* pe, const char* caller) {
    if (!PeConfigOf(pe)) return Refuse(caller, PE_INVALID_STATE);
    return peiConfigAdjustVideoOutputProc(pe, caller, nullptr);
}

tagISTREAMCTRLHANDLE* StreamCtrlOf(void* pe) { return static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl; }

bool BdromStreamConfigured(void* pe) {
    const tagISTREAMCTRLHANDLE* s = StreamCtrlOf(pe);
    return s && s->StreamType.load() == kStreamTypeBdrom;
}

u32 LinesOf(bdvd_video_format_e format) {
    if (static_cast<u32>(format) >= BDVD_VIDEO_FORMAT_COUNT) return 0;
    const _tagPE_ICONFIGURE_VIDEO_FORMAT pe = peiConfig_bdvd2PE_VideoFormat(format);
    return pe < kPeFormatCount ? peiConfigFormats[pe].lines : 0;
}

bool IsStereoFormat(const bdvd_display_settings& d) {
    switch (d.format) {
        case bdvd_video_format_1080p24_3d:
        case bdvd_video_format_720p60_3d:
        case bdvd_video_format_720p50_3d: return true;
        case bdvd_video_format_1080p60: return d.stereo_3d != 0;
        default: return false;
    }
}

// The setters with one field, one range and the family's common steps.
u32 StoreSetting(void* pe, const char* name, u32 tagICONFIGUREHANDLE::*field, u32 value, bool accepted) {
    if (!pe) return Refuse(name, PE_INVALID_HANDLE);
    if (!accepted) return RefuseValue(name, value);
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 s = PeConfigCheck(pe, &h)) return Refuse(name, s);
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        if (h->*field == value) return PE_SUCCESS;
        h->*field = value;
        h->videoSettingsChanged = 1;
    }
    return Reconfigure(pe, name);
}

template <class T>
u32 CopyOut(const char* name, T* out, T value) {
    if (!out) return Refuse(name, PE_NULL_POINTER);
    *out = value;
    return PE_SUCCESS;
}

// The plain getters: the field as stored, read without a lock.
template <class T, class F>
u32 GetField(void* pe, const char* name, T* out, F tagICONFIGUREHANDLE::*field) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 s = PeConfigCheck(pe, &h)) return Refuse(name, s);
    return CopyOut(name, out, static_cast<T>(h->*field));
}

u32 ColorSpaceOfColorimetry(bdvd_video_colorimetry_e c) {
    switch (c) {
        case bdvd_video_colorimetry_xvycc_709:
        case bdvd_video_colorimetry_xvycc_601: return PE_ICONFIGURE_COLOR_SPACE_XVYCC;
        case bdvd_video_colorimetry_itu_r_bt_709:
        case bdvd_video_colorimetry_smpte_170m: return PE_ICONFIGURE_COLOR_SPACE_YCC;
        case bdvd_video_colorimetry_hdmi_rgb:
        case bdvd_video_colorimetry_dvi_full_range_rgb: return PE_ICONFIGURE_COLOR_SPACE_RGB;
        default: return PE_ICONFIGURE_COLOR_SPACE_INVALID;
    }
}

// The HDMI callbacks come and go with VIDEO_STANDBY. Returns true when the
// callbacks were removed (the sink must then be withdrawn). The output handle
// is opened under the CEC mutex by the display task, so it is read under it.
bool SetHdmiCallbacks(tagICONFIGUREHANDLE* h, bool install, const char* name) {
    PeConfigLock cec(h->cecMutex);
    if (!h->hdmiOutput) return false;
    bdvd_output_hdmi_settings s{};
    if (bdvd_output_hdmi_get(h->hdmiOutput, &s) != bdvd_ok) {
        AppLog("%s: bdvd_output_hdmi_get failed\n", name);
        return false;
    }
    bool removed = false;
    if (install) {
        if (PeTraceHdmi()) AppLog("%s: Re-installing HDMI callbacks\n", name);
        s.hotplug = peiConfigHDMIHotplug_cb;
        s.hotplug_context = h;
        s.disconnect = peiConfigHDMIDisconnect_cb;
        s.disconnect_context = h;
    } else if (s.hotplug) {
        if (PeTraceHdmi()) AppLog("%s: Un-installing HDMI callbacks\n", name);
        s.hotplug = nullptr;
        s.hotplug_context = nullptr;
        s.disconnect = nullptr;
        s.disconnect_context = nullptr;
        removed = true;
    }
    if (bdvd_output_hdmi_set(h->hdmiOutput, &s) != bdvd_ok) AppLog("%s: bdvd_output_hdmi_set failed\n", name);
    return removed;
}

u32 GetWindow(bdvd_decode_window* window, bdvd_decode_window_settings* settings, const char* name) {
    if (bdvd_decode_window_get(window, settings) == bdvd_ok) return PE_SUCCESS;
    AppLog("%s -- bdvd_decode_window_get failed\n", name);
    return PE_FAILURE;
}

u32 SetWindow(bdvd_decode_window* window, const bdvd_decode_window_settings& settings, const char* name) {
    if (bdvd_decode_window_set(window, &settings) == bdvd_ok) return PE_SUCCESS;
    AppLog("%s -- bdvd_decode_window_set failed\n", name);
    return PE_FAILURE;
}

// A freshly scaled picture-in-picture window is shown only once the display
// has settled; the caller holds the platform mutex throughout.
void WaitForPipSettle(const char* name) {
    const u32 scaled = g_pipScaleTimeMs.load();
    if (!scaled) return;
    const u32 now = peGetTimeMsec();
    const u32 elapsed = now >= scaled ? now - scaled : 0;
    const u32 settle = g_displaySettleTimeMs;
    if (elapsed < settle) {
        const u32 rest = settle - elapsed;
        AppLog("%s: waiting additional %umsec after scaling PIP (t=%ums) before making PIP visible(t=%ums)\n",
               name, rest, scaled, now);
        OS_TaskDelayMsec(rest);
    }
    g_pipScaleTimeMs.store(0);
}

// Caller holds the platform mutex.
u32 ShowPip(void* pe, bool visible, const char* name) {
    bdvd_decode_window* pip = WexaDecodeWindowScnd.load();
    bdvd_decode_window_settings s{};
    if (const u32 r = GetWindow(pip, &s, name)) return r;
    if ((s.mode == kPipShownMode) == visible) return PE_SUCCESS;
    // A still kept on the PiP window of a BD-ROM title stays as it is.
    if (BdromStreamConfigured(pe) && bdvd_decode_is_still_display_on(pip)) return PE_SUCCESS;
    if (visible) {
        s.mode = kPipShownMode;
        s.visible = 1;
        WaitForPipSettle(name);
    } else {
        s.mode = 0;
        s.visible = 0;
        if (bdvd_decode_window* main = WexaDecodeWindow.load()) {
            bdvd_decode_window_settings m{};
            if (const u32 r = GetWindow(main, &m, name)) return r;
            s.visible = m.visible;
        }
    }
    return SetWindow(pip, s, name);
}

// Caller holds the platform mutex. A hidden PiP window that is not kept for
// a still follows the main window, hidden before it and shown after it.
u32 ShowMain(bool visible, const char* name) {
    bdvd_decode_window* main = WexaDecodeWindow.load();
    bdvd_decode_window_settings s{};
    if (const u32 r = GetWindow(main, &s, name)) return r;
    if ((s.visible != 0) == visible) return PE_SUCCESS;
    s.visible = visible ? 1 : 0;

    bdvd_decode_window* pip = WexaDecodeWindowScnd.load();
    bdvd_decode_window_settings p{};
    bool follows = false;
    if (pip && !bdvd_decode_is_still_display_on(pip)) {
        if (const u32 r = GetWindow(pip, &p, name)) return r;
        follows = p.mode == 0;
    }
    if (!follows) return SetWindow(main, s, name);
    p.visible = s.visible;
    if (visible) {
        if (const u32 r = SetWindow(main, s, name)) return r;
        return SetWindow(pip, p, name);
    }
    if (const u32 r = SetWindow(pip, p, name)) return r;
    return SetWindow(main, s, name);
}

// The platform reads these two by their place after the 3D byte.
static_assert(offsetof(bdvd_display_settings, stereo_aux) == offsetof(bdvd_display_settings, stereo_3d) + 1);
static_assert(offsetof(bdvd_display_settings, stereo_view_inverse) ==
              offsetof(bdvd_display_settings, stereo_3d) + 3);

// Display 0's view-order byte (and, when switching 3D on, the byte the
// platform expects cleared) under the platform mutex.
void WriteStereoDisplayBytes(void* pe, u8 flag, bool turningOn, const char* name) {
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_display_settings d{};
    if (bdvd_display_get(WexaDisplay, &d) != bdvd_ok) {
        AppLog("%s: bdvd_display_get failed\n", name);
        return;
    }
    d.stereo_view_inverse = flag ? 0 : 1;
    if (turningOn) d.stereo_aux = 0;
    if (bdvd_display_set(WexaDisplay, &d) != bdvd_ok) AppLog("%s: bdvd_display_set failed\n", name);
}

}  // namespace

extern "C" {

// ---- setters ----------------------------------------------------------------

u32 PEiConfigureSetVideoOutput(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    const char* name = __func__;
    if (!pe) return Refuse(name, PE_INVALID_HANDLE);
    if (static_cast<i32>(format) >= kVideoOutputLimit) return RefuseValue(name, format);
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 s = PeConfigCheck(pe, &h)) return Refuse(name, s);

    _tagPE_ICONFIGURE_VIDEO_FORMAT previous;
    bool changed;
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        previous = h->videoFormat;
        changed = format != previous;
        if (changed) {
            if (PeTraceHdmi()) AppLog("%s @ %d: New format %d\n", name, __LINE__, format);
            h->videoFormat = format;
            h->videoSettingsChanged = 1;
        }
    }
    // Entering standby withdraws the sink; leaving it lets hot-plugs through
    // again (the platform reports a TV already plugged in at once).
    if (format == PE_ICONFIGURE_VIDEO_STANDBY && changed) {
        if (SetHdmiCallbacks(h, false, name)) (void)peSendDisplayMsg(PE_DISPMSG_HDMI_DISCONNECT, h, 0, 0);
    } else if (format != PE_ICONFIGURE_VIDEO_STANDBY && previous == PE_ICONFIGURE_VIDEO_STANDBY) {
        (void)SetHdmiCallbacks(h, true, name);
    }
    if (!changed) return PE_SUCCESS;
    return Reconfigure(pe, name);
}

u32 PEiConfigureSetTVType(void* pe, _tagPE_ICONFIGURE_TV_TYPE type) {
    return StoreSetting(pe, __func__, &tagICONFIGUREHANDLE::tvType, type,
                        static_cast<i32>(type) < kTvTypeLimit);
}

u32 PEiConfigureSetColorSpace(void* pe, _tagPE_ICONFIGURE_COLOR_SPACE space) {
    return StoreSetting(pe, __func__, &tagICONFIGUREHANDLE::colorSpace, space,
                        space != PE_ICONFIGURE_COLOR_SPACE_INVALID);
}

u32 PEiConfigureSetColorDepth(void* pe, _tagPE_ICONFIGURE_COLOR_DEPTH depth) {
    return StoreSetting(pe, __func__, &tagICONFIGUREHANDLE::colorDepth, depth,
                        depth != PE_ICONFIGURE_COLOR_DEPTH_INVALID);
}

u32 PEiConfigureSetComponentColorSpace(void* pe, _tagPE_ICONFIGURE_COLOR_SPACE space) {
    return StoreSetting(pe, __func__, &tagICONFIGUREHANDLE::componentColorSpace, space,
                        space != PE_ICONFIGURE_COLOR_SPACE_XVYCC && space != PE_ICONFIGURE_COLOR_SPACE_INVALID);
}

u32 PEiConfigureSetFilmMode(void* pe, u32 mode) {
    return StoreSetting(pe, __func__, &tagICONFIGUREHANDLE::filmMode, mode, true);
}

u32 PEiConfigureSetAspectRatio(void* pe, _tagPE_ICONFIGURE_ASPECT_RATIO aspect, u32 deferred) {
    const char* name = __func__;
    if (!pe) return Refuse(name, PE_INVALID_HANDLE);
    if (static_cast<i32>(aspect) >= kAspectRatioLimit) return RefuseValue(name, aspect);
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 s = PeConfigCheck(pe, &h)) return Refuse(name, s);
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        h->requestedAspectRatio = aspect;
        // A deferred request waits for the next presentation start.
        if (deferred != 0 || aspect == h->aspectRatio) return PE_SUCCESS;
        h->aspectRatio = aspect;
        h->videoSettingsChanged = 1;
    }
    return Reconfigure(pe, name);
}

u32 PEiConfigureEnableAnalogVideo(void* pe, int enable) {
    const char* name = __func__;
    if (!WexaDisplay) return Refuse(name, PE_NULL_POINTER);
    if (!pe) return Refuse(name, PE_INVALID_HANDLE);
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 s = PeConfigCheck(pe, &h)) return Refuse(name, s);
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        const u32 disabled = enable ? 0 : 1;
        if (h->compositeDisabled == disabled && h->svideoDisabled == disabled && h->componentDisabled == disabled)
            return PE_SUCCESS;
        h->compositeDisabled = disabled;
        h->svideoDisabled = disabled;
        h->componentDisabled = disabled;
        h->videoSettingsChanged = 1;
    }
    return Reconfigure(pe, name);
}

u32 XXPEiConfigureSetOSDMode(void* pe, int mode) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 s = PeConfigCheck(pe, &h)) return Refuse(__func__, s);
    PeConfigLock lock(PeBdvdMutexOf(pe));
    h->osdMode = static_cast<u32>(mode);
    return PE_SUCCESS;
}

u32 peSetSrcAspectRatio(void* pe, u8 ratio) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 s = PeConfigCheck(pe, &h)) return Refuse(__func__, s);
    PeConfigLock lock(PeBdvdMutexOf(pe));
    h->srcAspectRatio = ratio;
    return PE_SUCCESS;
}

u32 PEiConfigureSetSSMode(void* pe, u8 mode, u8 flag) {
    const char* name = __func__;
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    tagISTREAMCTRLHANDLE* strm = pe ? StreamCtrlOf(pe) : nullptr;
    if (!h || !strm) {
        AppLog("%s(): Invalid handle\n", name);
        return PE_INVALID_HANDLE;
    }
    if (mode == h->ssMode) {
        if (flag != h->ssDisplayFlag) {
            h->ssDisplayFlag = flag;
            WriteStereoDisplayBytes(pe, flag, false, name);
        }
        return PE_SUCCESS;
    }
    if (strm->EngineState.load() == PE_ENGINE_STATE_RUNNING) {
        AppLog("%s(): Invalid state - must be stopped\n", name);
        return PE_INVALID_STATE;
    }
    if (mode) {
        for (u32 plane = 0; plane < PE_PRESENTATION_PLANE_COUNT; ++plane) {
            PeSetSsConfig(*h, plane, tag_PE_SS_CONFIG{1, 0, 0, 0});
            h->ssPlaneForce2D[plane] = 1;
            h->metadataOffsetId[plane] = kNoOffsetId;
        }
        h->ssDisplayFlag = flag;
        WriteStereoDisplayBytes(pe, flag, true, name);
    }
    const auto graphics = strm->GraphicsMode.load();
    if (graphics == 1 || graphics == 2) {
        tag_PE_SS_CONFIG pg = PeSsConfigOf(*h, 1);
        if (const u32 r = peConfigGraphics(pe, 1, true, mode != 0, &pg, kNoOffsetId)) return r;
        if (graphics == 1) {
            tag_PE_SS_CONFIG ig = PeSsConfigOf(*h, 2);
            if (const u32 r = peConfigGraphics(pe, 2, true, mode != 0, &ig, kNoOffsetId)) return r;
        }
    }
    h->ssMode = mode;
    if (!mode) {
        AppLog("%s: 3D mode is being turned off, set source format back to 2D 1080P_24\n", name);
        (void)PEiConfigureSetSrcVideoFormat(pe, kStereoOffSource);
        if (StreamCtrlOf(pe)) (void)peiStreamCtrlSetVideoSrcFormat(pe, kStereoOffSource);
    }
    return PE_SUCCESS;
}

u32 PEiConfigureSetVideoPlaneVisible(void* pe, u32 plane, u32 visible) {
    const char* name = __func__;
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 s = PeConfigCheck(pe, &h)) return Refuse(name, s);
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        if (g_awaitingFirstPlaneVisible.load()) {
            g_awaitingFirstPlaneVisible.store(0);
            lock.Release();
            // The first showing applies every setting stored so far.
            if (visible && plane != 0) (void)Reconfigure(pe, name);
        }
    }
    const bool main = plane == 1;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    if (!(main ? WexaDecodeWindow.load() : WexaDecodeWindowScnd.load())) return PE_SUCCESS;
    return main ? ShowMain(visible != 0, name) : ShowPip(pe, visible != 0, name);
}

// ---- getters ----------------------------------------------------------------

u32 PEiConfigureGetVideoOutput(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT* format) {
    const char* name = __func__;
    if (!pe) return Refuse(name, PE_INVALID_HANDLE);
    if (!format) return Refuse(name, PE_NULL_POINTER);
    bdvd_display_settings d{};
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        if (bdvd_display_get(WexaDisplay, &d) != bdvd_ok) {
            AppLog("%s -- bdvd_video_get_format_settings failed\n", name);
            return PE_FAILURE;
        }
    }
    *format = peiConfig_bdvd2PE_VideoFormat(d.format);
    return PE_SUCCESS;
}

u32 PEiConfigureGetSrcVideoFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT* format) {
    return GetField(pe, __func__, format, &tagICONFIGUREHANDLE::srcVideoFormat);
}

u32 PEiConfigureGetTVType(void* pe, _tagPE_ICONFIGURE_TV_TYPE* type) {
    return GetField(pe, __func__, type, &tagICONFIGUREHANDLE::tvType);
}

u32 PEiConfigureGetColorSpace(void* pe, _tagPE_ICONFIGURE_COLOR_SPACE* space) {
    return GetField(pe, __func__, space, &tagICONFIGUREHANDLE::colorSpace);
}

u32 PEiConfigureGetColorDepth(void* pe, _tagPE_ICONFIGURE_COLOR_DEPTH* depth) {
    return GetField(pe, __func__, depth, &tagICONFIGUREHANDLE::colorDepth);
}

u32 PEiConfigureGetComponentColorSpace(void* pe, _tagPE_ICONFIGURE_COLOR_SPACE* space) {
    return GetField(pe, __func__, space, &tagICONFIGUREHANDLE::componentColorSpace);
}

u32 PEiConfigureGetFilmMode(void* pe, u32* mode) {
    return GetField(pe, __func__, mode, &tagICONFIGUREHANDLE::filmMode);
}

u32 XXPEiConfigureGetOSDMode(void* pe, int* mode) {
    return GetField(pe, __func__, mode, &tagICONFIGUREHANDLE::osdMode);
}

u32 PEiConfigureGetSSMode(void* pe, u8* mode) {
    const tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h) {
        AppLog("%s(): Invalid handle\n", __func__);
        return PE_INVALID_HANDLE;
    }
    if (!mode) {
        AppLog("%s(): NULL pointer\n", __func__);
        return PE_NULL_POINTER;
    }
    *mode = h->ssMode;
    return PE_SUCCESS;
}

u32 PEiConfigureGetAspectRatio(void* pe, _tagPE_ICONFIGURE_ASPECT_RATIO* aspect) {
    const char* name = __func__;
    if (!pe) return Refuse(name, PE_INVALID_HANDLE);
    if (!aspect) return Refuse(name, PE_NULL_POINTER);
    const tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!WexaDisplay || !h) return Refuse(name, PE_INVALID_STATE);
    const _tagPE_ICONFIGURE_ASPECT_RATIO requested = h->requestedAspectRatio;
    bdvd_display_settings d{};
    if (bdvd_display_get(WexaDisplay, &d) != bdvd_ok) {
        AppLog("%s: bdvd_display_get failed\n", name);
        *aspect = requested;
        return PE_SUCCESS;
    }
    // A 4:3 picture is not put out on an HD format unless asked for; BD-ROM
    // titles letterbox instead of pan and scan.
    _tagPE_ICONFIGURE_ASPECT_RATIO effective = requested;
    if (requested <= PE_ICONFIGURE_ASPECT_RATIO_4X3_LBOX_REMOVED && LinesOf(d.format) >= kHdLines &&
        !g_peAllow4x3ForHd)
        effective = PE_ICONFIGURE_ASPECT_RATIO_16X9_WINDOWBOX;
    else if (requested == PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN && BdromStreamConfigured(pe))
        effective = PE_ICONFIGURE_ASPECT_RATIO_4X3_LETTERBOX;
    *aspect = effective;
    return PE_SUCCESS;
}

u32 PEiConfigureGetHDMIVideoSettings(void* pe, _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS* settings) {
    const char* name = __func__;
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!pe || !settings || !h) {
        AppLog("%s: invalid parameter(s) - handle=%p, pHdmiVideoSettings=%p\n", name, pe,
               static_cast<void*>(settings));
        return pe && settings ? PE_INVALID_STATE : PE_INVALID_PARAM;
    }
    bdvd_display_settings d{};
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        if (bdvd_display_get(WexaDisplay, &d) != bdvd_ok) {
            AppLog("%s: bdvd_display_get() failed!\n", name);
            return PE_FAILURE;
        }
    }
    _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS out{};
    if (d.hdmi) {
        bdvd_output_hdmi_settings hdmi{};
        {
            PeConfigLock cec(h->cecMutex);
            if (bdvd_output_hdmi_get(h->hdmiOutput ? h->hdmiOutput : d.hdmi, &hdmi) != bdvd_ok) {
                AppLog("%s: bdvd_output_hdmi_get failed\n", name);
                return PE_FAILURE;
            }
        }
        out.active = 1;
        out.isDVI = h->hdmiTxInfo.isDVI;
        out.format = peiConfig_bdvd2PE_VideoFormat(d.format);
        out.colorSpace = ColorSpaceOfColorimetry(hdmi.colorimetry);
        out.colorimetry = peiConfig_bdvd2PE_Colorimetry(hdmi.colorimetry);
        out.colorDepth = static_cast<u32>(hdmi.color_depth);
        if (out.colorDepth > bdvd_video_color_depth_36bit) {
            AppLog("%s: unknown color depth value (%d)\n", name, static_cast<int>(hdmi.color_depth));
            out.colorDepth = 3;
        }
        out.pixelRepetition = static_cast<u32>(hdmi.pixel_repetition);
        if (out.pixelRepetition > bdvd_pixel_repetition_4x) {
            AppLog("%s: unknown pixel repetition value (%d)\n", name, static_cast<int>(hdmi.pixel_repetition));
            out.pixelRepetition = 3;
        }
        out.threeD = IsStereoFormat(d) ? 1 : 0;
    }
    *settings = out;
    return PE_SUCCESS;
}

// ---- capabilities -----------------------------------------------------------

u32 PEiConfigureGetVideoCapability(void* pe, u32* capability) {
    if (!pe) return Refuse(__func__, PE_INVALID_HANDLE);
    return CopyOut(__func__, capability, kVideoCapability);
}

u32 PEiConfigureGetTextSTCapability(void* pe, u32* capability) {
    if (!pe) return Refuse(__func__, PE_INVALID_HANDLE);
    return CopyOut(__func__, capability, kTextSTCapability);
}

u32 PEiConfigureGetPlayer3DCapability(void* pe, u32* capability) {
    if (!pe) return Refuse(__func__, PE_INVALID_HANDLE);
    const u32 value = bdvd_decode_is_video_mem_mode_supported(kStereoMemMode, nullptr) ? kPlayer3DCapability : 0;
    return CopyOut(__func__, capability, value);
}

u32 PEiConfigureGetDisplay3DCapability(void* pe, u32* mask) {
    const char* name = __func__;
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 s = PeConfigCheck(pe, &h)) return Refuse(name, s);
    if (!mask) return Refuse(name, PE_NULL_POINTER);
    u32 value = 0;
    if (bdvd_decode_is_video_mem_mode_supported(kStereoMemMode, nullptr)) value = 0x9;
    if (h->primaryDisplay == 0) {
        const _tagPE_ICONFIGURE_HDMI_TX_INFO& tv = h->hdmiTxInfo;
        const bool frame1080p60 = g_peUse1080p60_3d && tv.supportedFormats[PE_ICONFIGURE_VIDEO_FORMAT_1080P];
        if (tv.tv3D50)
            value = 0xF;
        else if (tv.tv3D60)
            value = frame1080p60 ? 0xF : 0xB;
        else if (frame1080p60)
            value = 0xF;
    }
    AppLog("%s: 3D Capabilitiy mask is 0x%08lx\n", name, static_cast<unsigned long>(value));
    *mask = value;
    return PE_SUCCESS;
}

}  // extern "C"

void PeInstallHdmiCallbacksUnlessStandby(tagICONFIGUREHANDLE* h, const char* caller) {
    if (h->videoFormat != PE_ICONFIGURE_VIDEO_STANDBY) (void)SetHdmiCallbacks(h, true, caller);
}
