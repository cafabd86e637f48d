// The platform decoders that stream control owns: the primary decoder with its
// window (kept across playbacks), the secondary decoder (opened on demand) and
// the video decode memory mode, whose change reopens the primary decoder and,
// for the AVC 5.1 mode, lends graphics memory to the decoder and rebuilds the
// payload pool.
#include "cPayload.h"
#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_graphics.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl/pe_strm_handlers_internal.h"
#include "util/log.h"

std::atomic<bdvd_decode*> WexaDecode{nullptr};
std::atomic<bdvd_decode_window*> WexaDecodeWindow{nullptr};
std::atomic<bdvd_decode*> WexaDecodeScnd{nullptr};
std::atomic<bdvd_decode_window*> WexaDecodeWindowScnd{nullptr};

namespace {

constexpr bdvd_video_mem_mode kAvc51Mode = 1;

// True while some buffer of the payload pool is handed out: rebuilding the
// pool then would pull memory from under its holder.
bool PayloadPoolHeld() {
    OS_TaskLock();
    bool held = false;
    if (const cPayloadManager* pool = globalPayloadManager)
        for (u32 i = 0; i < pool->count && !held; ++i) held = pool->bases[i].refCount.load() != 0;
    OS_TaskUnlock();
    return held;
}

void RebuildPayloadPool(const char* who) {
    if (PECreatePayload() != PE_SUCCESS) AppLog("%s: Failed to build the payload pool again\n", who);
}

}  // namespace

u32 peiStrmConfigPrimaryDecoder(tagISTREAMCTRLHANDLE* handle) {
    static const char* const kName = "peiStrmConfigPrimaryDecoder";
    WexaDecode = bdvd_decode_open(bdvd_decode_primary, peDecodeNotify_cb, handle);
    if (!WexaDecode) {
        AppLog("%s: bdvd_decode_open of primary decoder failed\n", kName);
        return PE_FAILURE;
    }
    WexaDecodeWindow = bdvd_decode_window_open(bdvd_decode_window_main, WexaDisplay);
    if (!WexaDecodeWindow) {
        AppLog("%s: bdvd_decode_window_open of primary decode window failed\n", kName);
        return PE_FAILURE;
    }
    bdvd_decode_audio_settings audio{};
    if (bdvd_decode_audio_get(WexaDecode, &audio) != bdvd_ok) {
        AppLog("%s - Failed to read the current primary audio settings\n", kName);
    } else {
        audio.output_switch = 1;
        audio.output_mode = 6;
        if (bdvd_decode_audio_set(WexaDecode, &audio) != bdvd_ok)
            AppLog("%s - Failed to update primary audio settings\n", kName);
    }
    bdvd_decode_window_settings window{};
    (void)bdvd_decode_window_get(WexaDecodeWindow, &window);
    window.layer = 0;
    (void)bdvd_decode_window_set(WexaDecodeWindow, &window);
    return PE_SUCCESS;
}

u32 peiStrmResetPrimaryDecoder() {
    static const char* const kName = "peiStrmResetPrimaryDecoder";
    u32 result = PE_SUCCESS;
    if (bdvd_decode_window* window = WexaDecodeWindow.exchange(nullptr)) {
        if (bdvd_decode_window_close(window) != bdvd_ok) {
            AppLog("%s: bdvd_decode_window_close of primary decoder window failed\n", kName);
            result = PE_FAILURE;
        }
    }
    if (bdvd_decode* decoder = WexaDecode.exchange(nullptr)) {
        if (bdvd_decode_close(decoder) != bdvd_ok) {
            AppLog("%s: bdvd_decode_close of primary decoder failed\n", kName);
            result = PE_FAILURE;
        }
    }
    return result;
}

u32 peiStrmConfigSecondaryDecoder(tagISTREAMCTRLHANDLE* handle, _tagPE_ISTREAMCTRL_STREAM_TYPE type) {
    const char* const file = pe_strm::SourceName(__FILE__);
    bdvd_decode_video_params params{};
    (void)bdvd_decode_get_default_video_params(&params);
    if (WexaDecodeScnd) {
        AppLog("%s(line %d) - Secondary decoder already created!\n", file, __LINE__);
        return PE_FAILURE;
    }
    if (fEnableBDJBackground == 1 && WexaDecodeWindowScnd) {
        const bool keepStill = !(handle->PipMode == 2 || handle->PipMode == 3);
        (void)bdvd_decode_set_still_display_mode(WexaDecodeWindowScnd, keepStill);
    }
    bdvd_decode* decoder = bdvd_decode_open(bdvd_decode_secondary, peDecodeNotify_cb, handle);
    if (!decoder) {
        AppLog("%s(line %d) - Failed to create secondary decoder!\n", file, __LINE__);
        return PE_FAILURE;
    }
    WexaDecodeScnd = decoder;

    static constexpr bdvd_decode_event_e kEvents[] = {bdvd_decode_event_video_presentation_start,
                                                      bdvd_decode_event_audio_presentation_start,
                                                      bdvd_decode_event_decode_done,
                                                      bdvd_decode_event_clip_complete,
                                                      bdvd_decode_event_marker,
                                                      bdvd_decode_event_reserved_7};
    for (bdvd_decode_event_e event : kEvents)
        (void)bdvd_decode_notify_wait(decoder, event, bdvd_decode_notify_arm, 0);
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM || type == PE_ISTREAMCTRL_STREAM_TYPE_BDAV)
        (void)bdvd_decode_notify_wait(decoder, bdvd_decode_event_video_decode_error, bdvd_decode_notify_arm,
                                      0);

    // The secondary decoder's audio follows the primary's dynamic-range and
    // output settings.
    bdvd_decode_audio_settings primary{};
    bdvd_decode_audio_settings secondary{};
    if (bdvd_decode_audio_get(WexaDecode, &primary) != bdvd_ok) {
        AppLog("%s(line %d) - Failed to read the current primary audio settings\n", file, __LINE__);
    } else if (bdvd_decode_audio_get(decoder, &secondary) != bdvd_ok) {
        AppLog("%s(line %d) - Failed to read the current secondary audio settings\n", file, __LINE__);
    } else {
        secondary.drc_enable_mode = primary.drc_enable_mode;
        secondary.drc_switch = primary.drc_switch;
        secondary.drc_bytes[0] = primary.drc_bytes[0];
        secondary.drc_bytes[1] = primary.drc_bytes[1];
        secondary.drc_op_mode = primary.drc_op_mode;
        secondary.output_switch = primary.output_switch;
        secondary.output_mode = primary.output_mode;
        if (bdvd_decode_audio_set(decoder, &secondary) != bdvd_ok)
            AppLog("%s(line %d) - Failed to update secondary audio settings\n", file, __LINE__);
    }

    // A neutral video stream, so that the decoder runs before the navigator
    // selects the real one.
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM) {
        params.pid = 0x1FFF;
    } else {
        params.pid = 0;
        params.stream_id = 0xFF;
    }
    params.zero_byte = 0;
    params.sub_stream_id = 0;
    params.codec = static_cast<bdvd_video_codec_e>(2);
    params.playback_index = 2;
    params.sync = 1;
    params.stc_offset = 0;
    params.timestamp_mode = static_cast<bdvd_timestamp_mode_e>(0);
    (void)bdvd_decode_select_video_stream(decoder, &params);
    return PE_SUCCESS;
}

bdvd_video_mem_mode peiStrm_PE2bdvd_VideoDecodeMemMode(_tagPE_VIDEO_DECODE_MEMORY_MODE mode) {
    if (mode < 0 || mode >= PE_VIDEO_DECODE_MEMORY_MODE_COUNT) {
        AppLog("%s: unsupported PE decode mem mode '%d'\n", "peiStrm_PE2bdvd_VideoDecodeMemMode", mode);
        return 0;
    }
    return static_cast<bdvd_video_mem_mode>(mode);
}

void* peiStrmAllocateAVC51DecoderMem(tagISTREAMCTRLHANDLE* handle, u32* size) {
    static const char* const kName = "peiStrmAllocateAVC51DecoderMem";
    if (handle->pAVC51Surface) {
        AppLog("%s: AVC 5.1 Decoder Memory surface already allocated!\n", kName);
        *size = 0;
        return nullptr;
    }
    const u32 wanted = *size;
    (void)bdvd_dfb_ext_defrag(0);
    handle->pAVC51Surface = PEiConfigureAllocateGraphicsMemory(handle->hPE, size, 0);
    if (!handle->pAVC51Surface) {
        AppLog("%s: Failed to get %d bytes of gfx memory for AVC 5.1 video decoder\n", kName,
               static_cast<int>(wanted));
        *size = 0;
        return nullptr;
    }
    return handle->pAVC51Surface;
}

u32 peiStrmReleaseAVC51DecoderMem(tagISTREAMCTRLHANDLE* handle) {
    if (!handle->pAVC51Surface) {
        AppLog("%s: AVC 5.1 Decoder Memory surface has not been allocated!\n",
               "peiStrmReleaseAVC51DecoderMem");
        return PE_INVALID_STATE;
    }
    (void)PEiConfigureReleaseGraphicsMemory(handle->hPE);
    (void)bdvd_dfb_ext_defrag(0);
    handle->pAVC51Surface = nullptr;
    return PE_SUCCESS;
}

u32 peiStrmConfigPrimaryDecoderMem(tagISTREAMCTRLHANDLE* handle, _tagPE_VIDEO_DECODE_MEMORY_MODE peMode) {
    static const char* const kName = "peiStrmConfigPrimaryDecoderMem";
    const bdvd_video_mem_mode mode = peiStrm_PE2bdvd_VideoDecodeMemMode(peMode);
    u32 extra = 0;
    if (mode != 0 && mode == bdvd_decode_get_video_mem_mode()) return PE_SUCCESS;
    if (!bdvd_decode_is_video_mem_mode_supported(mode, &extra)) {
        AppLog("%s: Video Decoder memory mode (%d) is not supported!\n", kName, static_cast<int>(mode));
        return PE_INVALID_PARAM;
    }
    if (WexaDecodeScnd) {
        AppLog("%s: Secondary decoder is still open. Cannot configure primary video decoder memory!\n",
               kName);
        return PE_INVALID_STATE;
    }
    // Entering the AVC 5.1 mode with lent memory, or leaving it, rebuilds the
    // payload pool; refuse before touching anything while a payload is out.
    const bool avc51 = peMode == PE_VIDEO_DECODE_MEMORY_MODE_AVC51;
    const bool rebuildsPool = avc51 ? extra != 0 : handle->pAVC51Surface != nullptr;
    if (rebuildsPool && PayloadPoolHeld()) {
        AppLog("%s: Payloads are still in use. Cannot rebuild the payload pool for memory mode %d!\n", kName,
               static_cast<int>(mode));
        return PE_INVALID_STATE;
    }

    bdvd_decode_audio_settings saved{};
    bool haveSaved = false;
    if (WexaDecode) {
        if (bdvd_decode_audio_get(WexaDecode, &saved) != bdvd_ok)
            AppLog("%s: There was a problem getting decode settings!\n", kName);
        else
            haveSaved = true;
        (void)peiStrmResetPrimaryDecoder();
    }

    u32 result = PE_SUCCESS;
    if (avc51) {
        bool allocated = true;
        if (extra != 0) {
            if (!handle->pAVC51Surface) {
                allocated = peiStrmAllocateAVC51DecoderMem(handle, &extra) != nullptr;
            } else {
                AppLog("%s: Warning! AVC 5.1 memory already allocated when not in AVC51 mem_mode!\n", kName);
            }
            if (allocated && extra != 0) PEDeletePayload();
        }
        if (!allocated) {
            result = PE_FAILURE;
        } else {
            if (bdvd_decode_set_video_mem_mode(kAvc51Mode, handle->pAVC51Surface, extra) != bdvd_ok) {
                AppLog("%s: Failed to configure video decode memory for decoding AVC 5.1!\n", kName);
                if (handle->pAVC51Surface) (void)peiStrmReleaseAVC51DecoderMem(handle);
                result = PE_FAILURE;
            }
            if (extra != 0) RebuildPayloadPool(kName);
        }
    } else {
        if (extra != 0)
            AppLog("%s: Warning! unexpected need for extra memory (%d bytes), bdvd_video_mem_mode=%d\n",
                   kName, static_cast<int>(extra), static_cast<int>(mode));
        const bool hadSurface = handle->pAVC51Surface != nullptr;
        if (hadSurface) PEDeletePayload();
        if (bdvd_decode_set_video_mem_mode(mode, nullptr, 0) != bdvd_ok) {
            AppLog("%s: Failed to configure video decode memory, bdvd_video_mem_mode=%d!\n", kName,
                   static_cast<int>(mode));
            result = PE_FAILURE;
        }
        if (hadSurface) {
            (void)peiStrmReleaseAVC51DecoderMem(handle);
            RebuildPayloadPool(kName);
        }
    }

    (void)peiStrmConfigPrimaryDecoder(handle);
    if (haveSaved && WexaDecode && bdvd_decode_audio_set(WexaDecode, &saved) != bdvd_ok)
        AppLog("%s - Failed to update primary audio settings\n", kName);
    return result;
}
