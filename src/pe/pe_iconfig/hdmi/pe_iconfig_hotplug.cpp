// HDMI hot-plug and disconnect. The platform's callbacks and the external
// device's event callback only post display messages; the display task runs
// the handlers, which rebuild the sink record, hand the sink's audio
// capabilities to the audio outputs, switch the primary display, re-run the
// output re-configuration and report PE_EVENT_HDMI_HOTPLUG with a copy of the
// record.
#include "pe/pe_iconfig/hdmi/pe_iconfig_hotplug.h"

#include <cstring>

#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_hdmi.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_edid.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hdmi_audio.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "pe/pe_iconfig/display/pe_iconfig_reconfig.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "util/log.h"

namespace {

// External-device events.
constexpr int kExtDeviceEventHdmi = 0;
constexpr int kExtDeviceEventFirstInvalid = 3;

// Default PCM capability of a sink that gives no EDID: stereo at 32, 44.1
// and 48 kHz, third byte 1.
constexpr u8 kDefaultPcmChannels = 2;
constexpr u8 kDefaultPcmRates = 0x7;
constexpr u8 kDefaultPcmThirdByte = 1;

// Types 0, 1 and 3 are the 60 Hz systems; every other type counts as 50 Hz.
bool Is60HzTv(_tagPE_ICONFIGURE_TV_TYPE type) {
    return type == PE_ICONFIGURE_TV_TYPE_NTSC || type == PE_ICONFIGURE_TV_TYPE_NTSC_JAPAN ||
           type == PE_ICONFIGURE_TV_TYPE_PAL_M;
}

// A sink without EDID: the three formats every TV of the system takes, no
// preferred format, PCM stereo.
void SetNoEdidDefaults(bdvd_hdmi_capabilities& caps, _tagPE_ICONFIGURE_TV_TYPE tvType) {
    caps = bdvd_hdmi_capabilities{};
    caps.preferred_format = bdvd_video_format_invalid;
    caps.is_hdmi = 1;
    if (Is60HzTv(tvType)) {
        for (bdvd_video_format_e f :
             {bdvd_video_format_480p, bdvd_video_format_1080i, bdvd_video_format_720p})
            caps.formats[f] = 1;
    } else {
        for (bdvd_video_format_e f :
             {bdvd_video_format_576p, bdvd_video_format_1080i50, bdvd_video_format_720p50})
            caps.formats[f] = 1;
    }
    caps.audio[bdvd_edid_audio_pcm] = {1, kDefaultPcmChannels, kDefaultPcmRates, kDefaultPcmThirdByte};
}

void SetExternalDefaults(_tagPE_ICONFIGURE_HDMI_TX_INFO& info, _tagPE_ICONFIGURE_TV_TYPE tvType) {
    info = _tagPE_ICONFIGURE_HDMI_TX_INFO{};
    info.connected = 1;
    info.preferredFormat = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    info.isDVI = 0;
    if (Is60HzTv(tvType)) {
        for (u32 f : {PE_ICONFIGURE_VIDEO_FORMAT_480P, PE_ICONFIGURE_VIDEO_FORMAT_1080I,
                      PE_ICONFIGURE_VIDEO_FORMAT_720P})
            info.supportedFormats[f] = 1;
    } else {
        for (u32 f : {PE_ICONFIGURE_VIDEO_FORMAT_576P_25, PE_ICONFIGURE_VIDEO_FORMAT_1080I_25,
                      PE_ICONFIGURE_VIDEO_FORMAT_720P_50})
            info.supportedFormats[f] = 1;
    }
    info.audioFormats[PE_ICONFIGURE_EDID_AUDIO_TYPE_PCM] = {1, kDefaultPcmChannels, kDefaultPcmRates,
                                                            kDefaultPcmThirdByte, 0};
}

void GiveAudioCapabilities(const char* fn, const bdvd_hdmi_audio_capabilities* caps) {
    if (bdvd_audio_output_set_hdmi_capabilities(caps) != bdvd_ok)
        AppLog("%s - bdvd_audio_output_set_hdmi_capabilities failed!\n", fn);
}

// The sink's HDMI audio settings are re-applied once the outputs know the new
// sink, so that the HDMI audio format is chosen again.
void ReapplyAudioConfig(const char* fn, u32 mutex) {
    PeConfigLock lock(mutex);
    bdvd_audio_output_config config{};
    if (bdvd_audio_output_get_config(&config) != bdvd_ok) return;
    if (bdvd_audio_output_set_config(&config) != bdvd_ok)
        AppLog("%s - bdvd_audio_output_set_config FAILED\n", fn);
}

// Steps common to both hot-plug handlers once the sink record and the audio
// capabilities are in place; the lock is held on entry and given here.
u32 FinishHotplug(tagICONFIGUREHANDLE* handle, u32 mutex, PeConfigLock& lock, const char* fn, u32 result) {
    handle->primaryDisplay = 0;
    _tagPE_ICONFIGURE_HDMI_TX_INFO copy = handle->hdmiTxInfo;
    const bool hdmiSink = !copy.isDVI;
    lock.Release();

    if (peiConfigAdjustVideoOutputProc(handle->pe, fn, nullptr) != PE_SUCCESS) {
        AppLog("%s @ %d: peiConfigAdjustVideoOutputProc failed!\n", fn, __LINE__);
        result = PE_FAILURE;
    }
    (void)peSendEvent(handle->pe, PE_EVENT_HDMI_HOTPLUG, &copy);
    if (hdmiSink) ReapplyAudioConfig(fn, mutex);
    return result;
}

}  // namespace

extern "C" {

void peiConfigHDMIHotplug_cb(void* context) {
    if (peSendDisplayMsg(PE_DISPMSG_HDMI_HOTPLUG, static_cast<tagICONFIGUREHANDLE*>(context), 0, 0) !=
        PE_SUCCESS)
        AppLog("%s: peSendDisplayMsg failed\n", __func__);
}

void peiConfigHDMIDisconnect_cb(void* context) {
    if (peSendDisplayMsg(PE_DISPMSG_HDMI_DISCONNECT, static_cast<tagICONFIGUREHANDLE*>(context), 0, 0) !=
        PE_SUCCESS)
        AppLog("%s: peSendDisplayMsg failed\n", __func__);
}

u32 peiConfigHDMIHotplug(tagICONFIGUREHANDLE* handle, u32 mutex) {
    const char* fn = __func__;
    if (!handle) {
        AppLog("%s: iConfig handle is NULL!\n", fn);
        return PE_FAILURE;
    }
    AppLogBare("HDMI Hotplug Received\n");
    u32 result = PE_SUCCESS;
    PeConfigLock lock(mutex);

    bdvd_hdmi_capabilities caps{};
    // A failed read leaves the record as the platform left it; a cleared one
    // would name 480i (format 0) as the TV's preferred format.
    caps.preferred_format = bdvd_video_format_invalid;
    PeConfigLock cec(handle->cecMutex);
    const bdvd_result read =
        handle->hdmiOutput ? bdvd_output_hdmi_get_capabilities(handle->hdmiOutput, &caps) : bdvd_err_failed;
    cec.Release();
    switch (read) {
        case bdvd_ok:
            break;
        case bdvd_err_no_preferred_format:
            AppLog("%s: No preferred format found in EDID\n", fn);
            caps.preferred_format = bdvd_video_format_invalid;
            break;
        case bdvd_err_no_edid:
            AppLog("%s @ %d: NO EDID AVAILABLE, using default values\n", fn, __LINE__);
            SetNoEdidDefaults(caps, handle->tvType);
            break;
        default:
            AppLog("%s @ %d: bdvd_output_hdmi_get_capabilities failed %d\n", fn, __LINE__, read);
            result = PE_FAILURE;
            break;
    }

    if (!caps.is_hdmi) {
        (void)bdvd_audio_output_set_hdmi_capabilities(nullptr);
    } else {
        bdvd_hdmi_audio_capabilities audio{};
        audio.valid = 1;
        if (!g_peForceNoHdmiAudio)
            for (u32 i = 0; i < BDVD_EDID_AUDIO_FORMAT_COUNT; ++i) audio.descriptor[i] = caps.audio[i];
        u32 supported = 0;
        for (u32 i = 0; i < BDVD_EDID_AUDIO_FORMAT_COUNT; ++i) {
            const bdvd_hdmi_audio_descriptor& d = audio.descriptor[i];
            if (!d.supported) continue;
            ++supported;
            if (PeTraceHdmi())
                AppLog("%s: Audio Format #%d supported: chans=%d, rates=0x%08x, bitrate=0x%08x\n", fn,
                       static_cast<int>(i), d.max_channels, d.sample_rates, d.byte3);
        }
        if (supported == 0) {
            AppLog("%s: No audio formats supported\n", fn);
            audio.valid = 0;
        }
        GiveAudioCapabilities(fn, &audio);
    }

    // The record lists the TV's audio formats even when the platform was told
    // there are none.
    peiConfigFillHdmiTxInfo(&handle->hdmiTxInfo, &caps);
    handle->hdmiTxInfo.connected = 1;
    handle->videoSettingsChanged = 1;
    return FinishHotplug(handle, mutex, lock, fn, result);
}

u32 peiConfigHDMIExternalHotplug(tagICONFIGUREHANDLE* handle, u32 mutex,
                                 const _tagPE_ICONFIGURE_HDMI_TX_INFO* record) {
    const char* fn = __func__;
    if (!record) {
        AppLog("%s - pTxInfo is NULL!\n", fn);
        return PE_FAILURE;
    }
    if (!handle) {
        AppLog("%s: iConfig handle is NULL!\n", fn);
        return PE_FAILURE;
    }
    AppLogBare("HDMI Hotplug Received\n");
    PeConfigLock lock(mutex);
    std::memcpy(&handle->hdmiTxInfo, record, sizeof handle->hdmiTxInfo);
    handle->videoSettingsChanged = 1;
    _tagPE_ICONFIGURE_HDMI_TX_INFO& info = handle->hdmiTxInfo;
    if (info.edidValid == 0) {
        AppLog("%s - No EDID info available, using default caps!\n", fn);
        SetExternalDefaults(info, handle->tvType);
    }

    if (info.isDVI) {
        (void)bdvd_audio_output_set_hdmi_capabilities(nullptr);
    } else {
        bdvd_hdmi_audio_capabilities audio{};
        audio.valid = 1;
        for (u32 t = 0; t < PE_ICONFIGURE_EDID_AUDIO_TYPE_COUNT; ++t) {
            const _tagPE_ICONFIGURE_EDID_AUDIO& a = info.audioFormats[t];
            if (a.supported != 1) continue;
            const bdvd_edid_audio_format p = peiConfig_PE2bdvd_edid_audio(t);
            if (p >= BDVD_EDID_AUDIO_FORMAT_COUNT) continue;
            audio.descriptor[p] = {1, a.maxChannels, a.sampleRates, a.thirdByte};
        }
        GiveAudioCapabilities(fn, &audio);
    }
    return FinishHotplug(handle, mutex, lock, fn, PE_SUCCESS);
}

u32 peiConfigHDMIDisconnect(tagICONFIGUREHANDLE* handle, u32 mutex) {
    const char* fn = __func__;
    if (!handle) {
        AppLog("%s: iConfig handle is NULL!\n", fn);
        return PE_FAILURE;
    }
    AppLogBare("HDMI Disconnected\n");
    PeConfigLock lock(mutex);
    (void)bdvd_audio_output_set_hdmi_capabilities(nullptr);
    handle->videoSettingsChanged = 1;
    // The rest of the record keeps the last sink's values: readers check
    // connected first.
    handle->hdmiTxInfo.connected = 0;
    _tagPE_ICONFIGURE_HDMI_TX_INFO copy = handle->hdmiTxInfo;
    handle->primaryDisplay = 1;
    lock.Release();

    u32 result = PE_SUCCESS;
    if (peiConfigAdjustVideoOutputProc(handle->pe, fn, nullptr) != PE_SUCCESS) {
        AppLog("%s @ %d: peiConfigAdjustVideoOutputProc failed!\n", fn, __LINE__);
        result = PE_FAILURE;
    }

    if (handle->extDevice) {
        PeConfigLock device(handle->extDeviceMutex);
        // No HDMI audio up to the two channel bytes; the flag after them is
        // not the sink's and stays.
        PeExtDeviceStateSetHdmiAudio(handle->extDeviceState,
                                     {.flag = handle->extDeviceState[kPeExtStateHdmiAudioFlag]});
        (void)PEiConfigureExternalVideoDeviceUpdate(handle->extDevice, PeExtDeviceStateOf(handle));
    }

    if (PeTraceHdmi()) AppLog("%s: Sending HDMI Disconnect event to application\n", fn);
    (void)peSendEvent(handle->pe, PE_EVENT_HDMI_HOTPLUG, &copy);
    return result;
}

u32 peiConfigureExtDeviceEventCallback(tagICONFIGUREHANDLE* handle, int event, void* data) {
    const char* fn = __func__;
    if (!handle) {
        AppLog("%s: pContext not found\n", fn);
        return PE_FAILURE;
    }
    if (event >= kExtDeviceEventFirstInvalid) {
        AppLog("%s: PE_EXT_DEVICE_EVENT_INVALID\n", fn);
        return PE_FAILURE;
    }
    if (event != kExtDeviceEventHdmi) {
        AppLog("%s: Unknown PE Ext Device event = %d\n", fn, event);
        return PE_SUCCESS;
    }
    if (PeTraceHdmi()) AppLog("%s: HDMI HOTPLUG/DISCONNECT\n", fn);
    const auto* record = static_cast<const _tagPE_ICONFIGURE_HDMI_TX_INFO*>(data);
    if (!record) {
        AppLog("%s: HDMI Hotplug/Disconnect TX information not found!\n", fn);
        return PE_FAILURE;
    }
    if (record->connected != 1) {
        if (peSendDisplayMsg(PE_DISPMSG_HDMI_DISCONNECT, handle, 0, 0) != PE_SUCCESS) {
            AppLog("%s: [HDMI Disconnect] peSendDisplayMsg failed\n", fn);
            return PE_FAILURE;
        }
        return PE_SUCCESS;
    }
    auto* copy =
        static_cast<_tagPE_ICONFIGURE_HDMI_TX_INFO*>(OS_MemAlloc(sizeof(_tagPE_ICONFIGURE_HDMI_TX_INFO)));
    if (!copy) {
        AppLog("%s: Failed to allocate TxInfo for Hot Plug message!\n", fn);
        return PE_FAILURE;
    }
    std::memcpy(copy, record, sizeof *copy);
    if (peSendDisplayMsg(PE_DISPMSG_HDMI_EXTERNAL_HOTPLUG, handle, reinterpret_cast<uintptr_t>(copy), 0) !=
        PE_SUCCESS) {
        OS_MemFree(copy);
        AppLog("%s: [HDMI Hotplug] peSendDisplayMsg failed\n", fn);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

_tagPE_ICONFIGURE_VIDEO_FORMAT PEiConfigureGetTVPreferredVidFmt(void* pe) {
    const tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h || !h->hdmiTxInfo.connected) return PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    return h->hdmiTxInfo.preferredFormat;
}

}  // extern "C"
