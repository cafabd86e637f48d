// HDMI audio towards the transmitter and the SPD InfoFrame that names the
// player to the TV.
#include "pe/pe_iconfig/hdmi/pe_iconfig_hdmi_audio.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "sys/sys.h"
#include "util/log.h"

namespace {

constexpr std::array<const char*, 17> kEdidAudioNames{"EDID_AUDIO_TYPE_RESERVED",
                                                      "EDID_AUDIO_TYPE_PCM",
                                                      "EDID_AUDIO_TYPE_AC3",
                                                      "EDID_AUDIO_TYPE_MPEG1",
                                                      "EDID_AUDIO_TYPE_MP3",
                                                      "EDID_AUDIO_TYPE_MPEG2",
                                                      "EDID_AUDIO_TYPE_AAC",
                                                      "EDID_AUDIO_TYPE_DTS",
                                                      "EDID_AUDIO_TYPE_AVS",
                                                      "EDID_AUDIO_TYPE_ATRAC",
                                                      "EDID_AUDIO_TYPE_ONE_BIT",
                                                      "EDID_AUDIO_TYPE_AC3_PLUS",
                                                      "EDID_AUDIO_TYPE_DTS_HD",
                                                      "EDID_AUDIO_TYPE_MAT_MLP",
                                                      "EDID_AUDIO_TYPE_DST",
                                                      "EDID_AUDIO_TYPE_WMA_PRO",
                                                      "EDID_AUDIO_TYPE_RESERVED_FORMAT_15"};

// System information items the host fills with the SPD texts.
constexpr int kSysInfoSpdVendor = 25;
constexpr int kSysInfoSpdDescription = 26;
constexpr std::size_t kSpdVendorBytes = 8;
constexpr std::size_t kSpdDescriptionBytes = 16;

// Copies at most `size` characters of the host's text into `out` (already
// zeroed), traces it and frees it; false when the host gave none.
bool TakeSysInfo(int item, char* out, std::size_t size) {
    char* text = SysInfoGet(item);
    if (!text) return false;
    std::memcpy(out, text, strnlen(text, size));
    if (PeTraceHdmi()) {
        if (item == kSysInfoSpdVendor)
            AppLog("%s: SPD Vendor set to '%s'\n", "peiConfigSetSPDInfo", text);
        else
            AppLog("%s: SPD Description set to '%s'\n", "peiConfigSetSPDInfo", text);
    }
    std::free(text);
    return true;
}

}  // namespace

const char* PeEdidAudioTypeName(u32 type) {
    return type < kEdidAudioNames.size() ? kEdidAudioNames[type] : "unknown PE_ICONFIGURE_EDID_AUDIO_TYPE";
}

_tagPE_ICONFIGURE_EDID_AUDIO_TYPE PeEdidAudioTypeOfPlatformValue(u32 value) {
    return value < BDVD_EDID_AUDIO_FORMAT_COUNT ? value + 1 : PE_ICONFIGURE_EDID_AUDIO_TYPE_NONE;
}

void PeExtDeviceStateSetHdmiAudio(u32 words[16], const PeExtDeviceHdmiAudio& audio) {
    words[kPeExtStateAudioType] = audio.type;
    words[kPeExtStateAudioType + 1] = audio.mode;
    words[kPeExtStateAudioType + 2] = audio.sampleRate;
    words[kPeExtStateAudioType + 3] = audio.param;
    words[kPeExtStateAudioType + 4] = audio.channels;
    words[kPeExtStateAudioType + 5] = audio.channelsExtra;
    words[kPeExtStateAudioType + 6] = 0;
    words[kPeExtStateHdmiAudioFlag] = audio.flag;
}

extern "C" {

_tagPE_ICONFIGURE_EDID_AUDIO_TYPE peiConfig_bdvd2PE_edid_audio(bdvd_edid_audio_format format) {
    return PeEdidAudioTypeOfPlatformValue(static_cast<u32>(format));
}

bdvd_edid_audio_format peiConfig_PE2bdvd_edid_audio(_tagPE_ICONFIGURE_EDID_AUDIO_TYPE type) {
    if (type >= PE_ICONFIGURE_EDID_AUDIO_TYPE_PCM && type <= PE_ICONFIGURE_EDID_AUDIO_TYPE_WMA_PRO)
        return static_cast<bdvd_edid_audio_format>(type - 1);
    return bdvd_edid_audio_none;
}

u32 peiConfig_PE2bdvd_digital_out_mode(_tagPE_ICONFIGURE_AUDIO_DIGITAL_OUT_MODE mode) {
    return mode < PE_ICONFIGURE_AUDIO_DIGITAL_OUT_MODE_NONE ? mode
                                                            : PE_ICONFIGURE_AUDIO_DIGITAL_OUT_MODE_NONE;
}

u32 peiConfigHDMIAudioChange(tagICONFIGUREHANDLE* handle, u32 mutex) {
    static constexpr const char* kName = "peiConfigHDMIAudioChange";
    if (!handle) {
        AppLog("%s: handle is NULL\n", kName);
        return PE_FAILURE;
    }
    if (PeTraceHdmi()) AppLog("%s received\n", kName);
    const u32* change = handle->hdmiAudioChange;

    if (handle->extDevice) {
        if (PeTraceHdmi())
            AppLog("%s - reading iConfig->HDMIAudioChange for ExternalVideoDeviceUpdate()\n", kName);
        {
            PeConfigLock device(handle->extDeviceMutex);
            PeExtDeviceStateSetHdmiAudio(handle->extDeviceState,
                                         {.type = PeEdidAudioTypeOfPlatformValue(change[0]),
                                          .mode = peiConfig_PE2bdvd_digital_out_mode(change[1]),
                                          .sampleRate = change[2],
                                          .param = change[3],
                                          .channels = change[4] & 0xFF,
                                          .channelsExtra = change[4] >> 8 & 0xFF,
                                          .flag = change[5] ? 1u : 0u});
            (void)PEiConfigureExternalVideoDeviceUpdate(handle->extDevice, PeExtDeviceStateOf(handle));
        }
        if (PeTraceHdmi()) AppLog("%s() - EXIT\n", kName);
        return PE_SUCCESS;
    }

    char task[17] = {};
    OS_TaskNameSelf(task, sizeof task);

    u32 result = PE_SUCCESS;
    {
        PeConfigLock lock(mutex);
        {
            PeConfigLock cec(handle->cecMutex);
            bdvd_output_hdmi_settings settings{};
            (void)bdvd_output_hdmi_get(handle->hdmiOutput, &settings);
            settings.audio.coding = change[0];
            settings.audio.digital_out_mode = change[1];
            settings.audio.sample_rate = change[2];
            settings.audio.param = change[3];
            settings.audio.channel_info = change[4];
            settings.audio.flag = change[5];
            (void)bdvd_output_hdmi_set(handle->hdmiOutput, &settings);
        }
        if (PeTraceHdmi())
            AppLog("%s: call set_hdmi_audio from %s task (bdvd_aud_fmt=%d, rate=%d, chans=%d)\n", kName, task,
                   static_cast<int>(change[0]), static_cast<int>(change[2]),
                   static_cast<int>(change[4] & 0xFF));
        if (bdvd_display_set_hdmi_audio(WexaDisplay, handle->hdmiOutput) != bdvd_ok) {
            AppLog("%s - bdvd_display_set_hdmi_audio failed\n", kName);
            result = PE_FAILURE;
        }
    }
    if (PeTraceHdmi()) AppLog("%s() - EXIT\n", kName);
    return result;
}

u32 peiConfigSetSPDInfo(tagICONFIGUREHANDLE* handle) {
    static constexpr const char* kName = "peiConfigSetSPDInfo";
    if (!handle) {
        AppLog("%s: handle is NULL\n", kName);
        return bdvd_err_failed;
    }
    char vendor[kSpdVendorBytes] = {};
    char description[kSpdDescriptionBytes] = {};
    (void)TakeSysInfo(kSysInfoSpdVendor, vendor, sizeof vendor);
    if (!TakeSysInfo(kSysInfoSpdDescription, description, sizeof description)) {
        static constexpr char kDefault[] = "BD Player";
        std::memcpy(description, kDefault, sizeof kDefault - 1);
    }
    return static_cast<u32>(bdvd_output_hdmi_set_spd_info(handle->hdmiOutput, vendor, description));
}

}  // extern "C"
