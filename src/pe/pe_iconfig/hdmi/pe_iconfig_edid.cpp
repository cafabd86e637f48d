// The HDMI sink record: filled from the platform's decoded EDID, queried by
// the host, printed for diagnosis.
#include "pe/pe_iconfig/hdmi/pe_iconfig_edid.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "pe/pe_iconfig/display/pe_iconfig_formats.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hdmi_audio.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "util/log.h"

namespace {

void Append(std::string& out, const char* format, auto... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    out += text;
}

struct TimingMark {
    bool wide;  // sd16x9 instead of sd4x3
    u32 index;
    const char* text;
};

// Marks printed after the name of a standard-definition format.
constexpr TimingMark kMarks480i[] = {
    {false, 0, " 4:3[2x]"}, {false, 1, " 4:3[4x]"}, {true, 0, " 16:9[2x]"}, {true, 1, " 16:9[4x]"}};
constexpr TimingMark kMarks576i[] = {
    {false, 5, " 4:3[2x]"}, {false, 6, " 4:3[4x]"}, {true, 5, " 16:9[2x]"}, {true, 6, " 16:9[4x]"}};
constexpr TimingMark kMarks480p[] = {{false, 2, " 4:3"}, {false, 3, " 4:3[2x]"}, {false, 4, " 4:3[4x]"},
                                     {true, 2, " 16:9"}, {true, 3, " 16:9[2x]"}, {true, 4, " 16:9[4x]"}};
constexpr TimingMark kMarks576p[] = {{false, 7, " 4:3"}, {false, 8, " 4:3[2x]"}, {false, 9, " 4:3[4x]"},
                                     {true, 7, " 16:9"}, {true, 8, " 16:9[2x]"}, {true, 9, " 16:9[4x]"}};

std::span<const TimingMark> MarksOf(u32 format) {
    switch (format) {
        case PE_ICONFIGURE_VIDEO_FORMAT_NTSC:
        case PE_ICONFIGURE_VIDEO_FORMAT_NTSC_JAPAN:
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL_M:
            return kMarks480i;
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL:
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL_N:
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL_Nc:
        case PE_ICONFIGURE_VIDEO_FORMAT_SECAM:
            return kMarks576i;
        case PE_ICONFIGURE_VIDEO_FORMAT_480P:
            return kMarks480p;
        case PE_ICONFIGURE_VIDEO_FORMAT_576P_25:
            return kMarks576p;
        default:
            return {};
    }
}

void AppendDepths(std::string& out, const _tagPE_ICONFIGURE_HDMI_TX_INFO& info) {
    if (info.deepColor30) out += ",10-bit";
    if (info.deepColor36) out += ",12-bit";
}

}  // namespace

void peiConfigFillHdmiTxInfo(_tagPE_ICONFIGURE_HDMI_TX_INFO* info, const bdvd_hdmi_capabilities* caps) {
    if (!info || !caps) {
        AppLog("%s: pointer is NULL\n", "peiConfigFillHdmiTxInfo");
        return;
    }
    info->isDVI = caps->is_hdmi == 0 ? 1 : 0;
    info->connected = 1;

    // The preferred format comes from the sink's EDID: only a value inside the
    // platform's format range may index the format flags.
    // The word is read as a number: the platform may leave any value in it.
    u32 preferred = 0;
    static_assert(sizeof preferred == sizeof caps->preferred_format);
    std::memcpy(&preferred, &caps->preferred_format, sizeof preferred);
    if (preferred == bdvd_video_format_invalid) {
        info->preferredFormat = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    } else {
        info->preferredFormat = PeFormatOfPlatformValue(preferred);
        // The check is a step of the hot-plug handler, the only caller, and
        // carries its name.
        if (preferred < BDVD_VIDEO_FORMAT_COUNT && caps->formats[preferred] == 0)
            AppLog("%s: preferred format, %s, is not a supported format!\n", "peiConfigHDMIHotplug",
                   PeBdvdVideoFormatName(preferred));
    }

    std::memset(info->supportedFormats, 0, sizeof info->supportedFormats);
    for (u32 f = 0; f < BDVD_VIDEO_FORMAT_COUNT; ++f) {
        if (!caps->formats[f]) continue;
        const u32 pe = PeFormatOfPlatformValue(f);
        if (pe < kPeFormatCount) info->supportedFormats[pe] = 1;
    }

    info->tv3D60 = caps->formats[bdvd_video_format_720p60_3d] || g_peTvSupports720p60_3d ? 1 : 0;
    info->tv3D50 = caps->formats[bdvd_video_format_720p50_3d] || g_peTvSupports720p50_3d ? 1 : 0;

    for (auto& a : info->audioFormats) a.supported = 0;
    for (u32 i = 0; i < BDVD_EDID_AUDIO_FORMAT_COUNT; ++i) {
        const bdvd_hdmi_audio_descriptor& d = caps->audio[i];
        if (!d.supported) continue;
        const u32 t = peiConfig_bdvd2PE_edid_audio(static_cast<bdvd_edid_audio_format>(i));
        if (t >= PE_ICONFIGURE_EDID_AUDIO_TYPE_COUNT) continue;
        info->audioFormats[t].supported = 1;
        info->audioFormats[t].maxChannels = d.max_channels;
        info->audioFormats[t].sampleRates = d.sample_rates;
        info->audioFormats[t].thirdByte = d.byte3;
    }

    info->ycbcr = caps->ycbcr;
    info->deepColorY444 = caps->deep_color_y444;
    info->xvYCC601 = caps->xvycc_sd;
    info->xvYCC709 = caps->xvycc_hd;
    info->deepColor30 = caps->deep_color_30;
    info->deepColor36 = caps->deep_color_36;
    for (u32 i = 0; i < 10; ++i) {
        info->sd4x3[i] = caps->sd_4x3[i];
        info->sd16x9[i] = caps->sd_16x9[i];
    }
    info->maxTmdsRate = caps->max_tmds_mhz;
    info->maxHorizontalSizeCm = caps->max_horizontal_size_cm;
}

extern "C" {

u32 PEiConfigureIsHDMIConnected(void* pe) {
    const tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    return h ? h->hdmiTxInfo.connected : 0;
}

u32 PEiConfigureDoesTVSupportVideoFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    const tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h || !h->hdmiTxInfo.connected || format >= kPeFormatCount) return 0;
    return h->hdmiTxInfo.supportedFormats[format] ? 1 : 0;
}

u32 PEiConfigureGetHDMITXInfo(void* pe, _tagPE_ICONFIGURE_HDMI_TX_INFO* out) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!out) return PE_NULL_POINTER;
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 status = PeConfigCheck(pe, &h); status != PE_SUCCESS) return status;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    std::memcpy(out, &h->hdmiTxInfo, sizeof *out);
    return PE_SUCCESS;
}

void peiConfigPrintEDID(void* pe) {
    const tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (!h) {
        AppLog("%s: no configuration\n", "peiConfigPrintEDID");
        return;
    }
    // A copy without the lock: a hot-plug may be filling the record.
    _tagPE_ICONFIGURE_HDMI_TX_INFO info;
    std::memcpy(&info, &h->hdmiTxInfo, sizeof info);

    std::string out = "\nPE iConfig EDID\n--------------------\n";
    if (!info.connected) {
        out += "HDMI Unplugged!\n\n";
        AppLogBare("%s", out.c_str());
        return;
    }
    Append(out, "%s Monitor Connected\n", info.isDVI ? "DVI" : "HDMI");
    out += "Supported Video Formats:\n";

    bool anyLine = false, preferredShown = false;
    for (u32 f = 0; f < kPeFormatCount; ++f) {
        if (info.supportedFormats[f] != 1) continue;
        const bool preferred = f == info.preferredFormat;
        preferredShown = preferredShown || preferred;
        out += preferred ? "*" : " ";
        Append(out, " %s", PeVideoFormatName(f));
        for (const TimingMark& m : MarksOf(f))
            if ((m.wide ? info.sd16x9 : info.sd4x3)[m.index]) out += m.text;
        out += "\n";
        anyLine = true;
    }
    if (info.tv3D60) out += "  VIDEO_FORMAT_720P60 [3D]\n  VIDEO_FORMAT_1080P_24 [3D]\n";
    if (info.tv3D50) out += "  VIDEO_FORMAT_720P50 [3D]\n  VIDEO_FORMAT_1080P_24 [3D]\n";
    if (!anyLine && !info.tv3D60 && !info.tv3D50) out += "  NONE\n";
    if (!preferredShown)
        Append(out, "   PreferredFormat = %s\n",
               info.preferredFormat == PE_ICONFIGURE_VIDEO_FORMAT_INVALID
                   ? "NONE"
                   : PeVideoFormatName(info.preferredFormat));

    out += "Supported Colorimetries";
    if (info.maxTmdsRate) Append(out, " [maxPixelRate: %d Mhz]", static_cast<int>(info.maxTmdsRate));
    out += ":\n";
    out += "  RGB      (8-bit";
    AppendDepths(out, info);
    out += ")\n";
    const std::pair<u32, const char*> others[] = {{info.ycbcr, "  YCbCr    (8-bit"},
                                                  {info.xvYCC601, "  SD xvYCC (8-bit"},
                                                  {info.xvYCC709, "  HD xvYCC (8-bit"}};
    for (const auto& [flag, text] : others) {
        if (!flag) continue;
        out += text;
        if (info.deepColorY444) AppendDepths(out, info);
        out += ")\n";
    }

    if (info.isDVI) {
        out += "\n";
        AppLogBare("%s", out.c_str());
        return;
    }
    out += "Supported Audio Formats:\n";
    static constexpr const char* kRates[] = {"32", "44.1", "48", "88.2", "96", "176.4", "192"};
    bool anyAudio = false;
    for (u32 t = 0; t < PE_ICONFIGURE_EDID_AUDIO_TYPE_COUNT; ++t) {
        const _tagPE_ICONFIGURE_EDID_AUDIO& a = info.audioFormats[t];
        if (!a.supported) continue;
        anyAudio = true;
        Append(out, "  %s [SR:0x%02x => ", PeEdidAudioTypeName(t), static_cast<unsigned>(a.sampleRates));
        for (u32 bit = 0; bit < 7; ++bit)
            if (a.sampleRates & (1u << bit)) Append(out, "%s ", kRates[bit]);
        out += "]\n";
    }
    if (!anyAudio) out += "  NONE\n";
    out += "\n";
    AppLogBare("%s", out.c_str());
}

}  // extern "C"
