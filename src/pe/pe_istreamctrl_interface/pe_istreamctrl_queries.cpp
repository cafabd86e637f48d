// The stream-control functions that answer on the caller's task without a
// command: type getters, the play-rate block, default attribute records, the
// primary decoder's status and the interactive-graphics questions.
#include <array>
#include <cstring>
#include <initializer_list>

#include "ig_decode/api/ig_decode.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

tagISTREAMCTRLHANDLE* StreamCtrlOf(void* pe) {
    return pe ? static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl.load() : nullptr;
}

// Words 1 to 5 of a play-rate block.
struct RateWords {
    u32 mode, trickFlag, skipCount, decodeOption, frameParam;
};
constexpr RateWords kNormal{0, 0, 0, 0, 0};

constexpr bool IsOneOf(_tagPE_ISTREAMCTRL_STREAM_TYPE type, std::initializer_list<i32> types) {
    for (i32 t : types)
        if (t == type) return true;
    return false;
}

// The fast bands from 2001 upward: DVD-Video and DVD-VR skip by their own
// steps, every other type by 1, 3, 7, ... 63.
struct FastBand {
    u32 upTo;  // inclusive
    RateWords dvd, dvdVr, other;
};
constexpr std::array<FastBand, 6> kFastBands{{
    {4000, {2, 1, 1, 0, 1}, {2, 1, 0, 0, 4}, {2, 1, 1, 0, 8}},  // DVD forward takes the other types' row
    {8000, {2, 1, 2, 0, 1}, {2, 1, 0, 0, 2}, {2, 1, 3, 0, 8}},
    {16000, {2, 1, 5, 0, 1}, {2, 1, 1, 0, 4}, {2, 1, 7, 0, 8}},
    {32000, {2, 1, 9, 0, 1}, {2, 1, 2, 0, 1}, {2, 1, 15, 0, 8}},
    {64000, {2, 1, 15, 0, 1}, {2, 1, 4, 0, 1}, {2, 1, 31, 0, 8}},
    {0xFFFFFFFF, {2, 1, 20, 0, 1}, {2, 1, 8, 0, 1}, {2, 1, 63, 0, 8}},
}};

RateWords RateWordsFor(u32 rate, bool backward, _tagPE_ISTREAMCTRL_STREAM_TYPE type) {
    constexpr i32 kDvd = PE_ISTREAMCTRL_STREAM_TYPE_DVD;
    constexpr i32 kDvdVr = PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR;
    if (rate == 0) return kNormal;
    if (rate == 1) {
        if (!backward) return kNormal;
        return IsOneOf(type, {kDvd, 10, 11, 12, 13, 14, 15}) ? RateWords{2, 1, 0, 0, 1}
                                                             : RateWords{2, 1, 0, 0, 0};
    }
    if (rate < 1000) return {0, 0, 0, 0, 1000 / rate};
    if (rate <= 2000) {
        if (!backward) {
            if (rate == 1000) return {0, 0, 0, 0, 1};
            return IsOneOf(type, {0, 1, kDvd, kDvdVr, 10, 11, 12, 13, 14, 15}) ? RateWords{0, 0, 0, 1, 1}
                                                                               : RateWords{2, 1, 0, 0, 8};
        }
        return type == kDvd ? RateWords{2, 1, 0, 0, 1} : RateWords{2, 1, 0, 0, 8};
    }
    for (const FastBand& band : kFastBands) {
        if (rate > band.upTo) continue;
        if (type == kDvdVr) return band.dvdVr;
        if (type == kDvd && (backward || band.upTo > 4000)) return band.dvd;
        return band.other;
    }
    return kNormal;  // not reached: the last band ends at the largest rate
}

// Reads the primary decoder's status holding the platform mutex exactly
// around the read.
u32 ReadPrimaryStatus(void* pe, bdvd_decode_status* status, const char* caller, int line) {
    const u32 mutex = static_cast<tagPEHANDLE*>(pe)->semBdvdMutex;
    OS_SemTakeTrack(mutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const bdvd_result result = bdvd_decode_get_status(WexaDecode.load(), status);
    OS_SemGive(mutex);
    if (result != bdvd_ok) {
        AppLog("%s(%d): bdvd_decode_get_status\n", caller, line);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

}  // namespace

extern "C" {

_tagPE_ISTREAMCTRL_AUDIO_TYPE PEiStreamCtrlGetAudioType(void* pe,
                                                        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes) {
    const tagISTREAMCTRLHANDLE* h = StreamCtrlOf(pe);
    if (!h || !attributes) return PE_ISTREAMCTRL_AUDIO_TYPE_NONE;
    attributes->samplingFrequency =
        static_cast<u32>(h->PrimaryAudioSamplingFrequency.load(std::memory_order_relaxed));
    attributes->channels = static_cast<u32>(h->PrimaryAudioChannels.load(std::memory_order_relaxed));
    return h->PrimaryAudioType.load(std::memory_order_relaxed);
}

_tagPE_ISTREAMCTRL_VIDEO_TYPE PEiStreamCtrlGetVideoType(void* pe) {
    const tagISTREAMCTRLHANDLE* h = StreamCtrlOf(pe);
    if (!h) return PE_ISTREAMCTRL_VIDEO_TYPE_NONE;
    return h->PrimaryVideoType.load(std::memory_order_relaxed);
}

u32 PEiStreamCtrlConfigPlayRateParam(void* pe, u32 rate, u32 direction, _tagPE_ISTREAMCTRL_PLAYRATE* block) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!block) return PE_NULL_POINTER;
    const tagISTREAMCTRLHANDLE* h = StreamCtrlOf(pe);
    if (!h) return PE_INVALID_STATE;
    const bool backward = direction != 0;
    const RateWords w = RateWordsFor(rate, backward, h->StreamType.load(std::memory_order_relaxed));
    block->direction = backward ? 1 : 0;
    block->mode = w.mode;
    block->trickFlag = w.trickFlag;
    block->skipCount = w.skipCount;
    block->decodeOption = w.decodeOption;
    block->frameParam = w.frameParam;
    block->rate = rate;
    block->trick3D = w.trickFlag == 1 ? h->f3DTrickPlay.load(std::memory_order_relaxed) : 0;
    return PE_SUCCESS;
}

u32 PEiStreamCtrlGetDefaultAudioAttributes(void*, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes) {
    if (!attributes) return PE_INVALID_HANDLE;
    *attributes = {};
    attributes->samplingFrequency = PE_ISTREAMCTRL_AUDIO_FS_48000;
    attributes->channels = PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO;
    return PE_SUCCESS;
}

u32 PEiStreamCtrlGetDefaultVideoAttributes(void*, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    if (!attributes) return PE_INVALID_HANDLE;
    attributes->timestampMode = PE_ISTREAMCTRL_TIMESTAMP_MODE_DECODE;
    return PE_SUCCESS;
}

u32 PEiStreamCtrlGetDefaultSubtitleAttributes(void*, _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes) {
    if (!attributes) return PE_INVALID_HANDLE;
    *attributes = {};
    attributes->subtitleType = PE_ISTREAMCTRL_SUBTITLE_TYPE_NONE;
    attributes->subtitleValueA = 1920;
    attributes->subtitleValueB = 1080;
    return PE_SUCCESS;
}

u32 PEiStreamCtrlGetDecodeStatus(void* pe, bdvd_decode_status* status) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!status) return PE_NULL_POINTER;
    if (!StreamCtrlOf(pe)) return PE_INVALID_STATE;
    return ReadPrimaryStatus(pe, status, "PEiStreamCtrlGetDecodeStatus", __LINE__);
}

u32 PEiStreamCtrlGetSCR(void* pe, u32* scr) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!scr) return PE_NULL_POINTER;
    if (!StreamCtrlOf(pe)) return PE_INVALID_STATE;
    bdvd_decode_status status{};
    const u32 result = ReadPrimaryStatus(pe, &status, "PEiStreamCtrlGetSCR", __LINE__);
    if (result != PE_SUCCESS) return result;
    *scr = status.video_stc;
    return PE_SUCCESS;
}

u32 PEiStreamCtrlGetVidPTS(void* pe, u32* pts, u32* stc, u32* extra) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!pts || !stc) return PE_NULL_POINTER;
    if (!StreamCtrlOf(pe)) return PE_INVALID_STATE;
    bdvd_decode_status status{};
    const u32 result = ReadPrimaryStatus(pe, &status, "PEiStreamCtrlGetVidPTS", __LINE__);
    if (result != PE_SUCCESS) return result;
    *pts = status.video_pts;
    *stc = status.video_stc;
    if (extra) *extra = status.video_pts_2 & 0xFFu;
    return PE_SUCCESS;
}

u32 PEiStreamCtrlGetAudPTS(void* pe, u32* pts, u32* stc) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!pts || !stc) return PE_NULL_POINTER;
    if (!StreamCtrlOf(pe)) return PE_INVALID_STATE;
    bdvd_decode_status status{};
    const u32 result = PEiStreamCtrlGetDecodeStatus(pe, &status);
    if (result != PE_SUCCESS) {
        AppLog("%s(%d): PEiStreamCtrlGetDecodeStatus Failed\n", __func__, __LINE__);
        return result;
    }
    *pts = status.audio_pts;
    *stc = status.audio_stc;
    return PE_SUCCESS;
}

u32 PEiStreamCtrlGetAudChannels(void* pe, void* out) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!out) return PE_NULL_POINTER;
    bdvd_decode_status status{};
    const u32 result = PEiStreamCtrlGetDecodeStatus(pe, &status);
    if (result != PE_SUCCESS) {
        AppLog("%s(%d): PEiStreamCtrlGetDecodeStatus Failed\n", __func__, __LINE__);
        return result;
    }
    std::memcpy(out, status.audio_channels_text, sizeof status.audio_channels_text);
    return PE_SUCCESS;
}

u32 PEiStreamCtrlIsButtonSelected(void* pe) {
    tagISTREAMCTRLHANDLE* h = StreamCtrlOf(pe);
    if (!h || h->StreamType.load(std::memory_order_relaxed) != PE_ISTREAMCTRL_STREAM_TYPE_BDROM) return 0;
    return IGIsButtonSelected(h->hIGDecoder);
}

u32 PEiStreamCtrlIsPopupOn(void* pe) {
    tagISTREAMCTRLHANDLE* h = StreamCtrlOf(pe);
    if (!h || h->StreamType.load(std::memory_order_relaxed) != PE_ISTREAMCTRL_STREAM_TYPE_BDROM) return 0;
    return IGIsPopupOn(h->hIGDecoder);
}

u32 PEiStreamCtrlGetIGUserInterfaceModel(void* pe, u32* model) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!model) return PE_NULL_POINTER;
    tagISTREAMCTRLHANDLE* h = StreamCtrlOf(pe);
    if (!h || !h->hIGDecoder) return PE_INVALID_STATE;
    if (h->StreamType.load(std::memory_order_relaxed) != PE_ISTREAMCTRL_STREAM_TYPE_BDROM) return PE_FAILURE;
    u8 uiModel = 0;
    if (IGGetStreamAndUIModel(h->hIGDecoder, &uiModel) != IG_STATUS_OK) return PE_FAILURE;
    *model = (uiModel & 0x40) != 0 ? 1 : 0;  // bit 6: pop-up menu model
    return PE_SUCCESS;
}

}  // extern "C"
