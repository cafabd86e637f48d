// Presentation and decoder-setting commands of the command task: the source
// video format and aspect ratio with their effect on the graphics layers, the
// time-stamp management mode, the video decode status, the frame rate, the
// decoder memory and the picture-in-picture mode.

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_graphics.h"
#include "ig_decode/api/ig_decode.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_consumer/pe_convert.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_strm_engine.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl/pe_strm_handlers_internal.h"
#include "pg_decode/pg_decode.h"
#include "textst/textst.h"
#include "util/log.h"

namespace strm_engine {

namespace {

constexpr u32 kInvalidPipMode = 4;
constexpr _tagPE_ISTEAMCTRL_GRAPHICS_MODE kGraphicsModePgIg = 1;
constexpr u32 kDiscontinuityModes = 4;  // 0 to 3
constexpr u32 kTsmValues = 3;           // 0 to 2
constexpr u32 kAspect16x9 = 3;
// These codes go to the platform's override call, while kAspect16x9 is compared with the ratio in
// the command. 16:9 is 3 on both sides, but they are separate scales.
constexpr u32 kOverride16x9 = 3, kOverride4x3 = 2;
constexpr _tagPE_VIDEO_DECODE_STATUS kDecodeStatusNotAvailable = 2;
constexpr u32 kTitleClockTextST = 3;  // the clock kind of the text-subtitle title time

// What the platform is told of a source video format.
struct SourceFormat {
    u32 width;
    u32 height;
    u8 progressive;
    // This code goes into the source format record. It is not interchangeable with videoRate: 720P
    // has 7 here and 6 there, although the two agree for PAL at 3.
    u32 rateCode;
    u32 videoRate;  // bdvd_dfb_ext_set_video_rate, primary video only
};

SourceFormat SourceFormatOf(_tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    switch (format) {
        case PE_ICONFIGURE_VIDEO_FORMAT_NTSC:
            return {720, 480, 0, 4, 4};
        case PE_ICONFIGURE_VIDEO_FORMAT_480P:
            return {720, 480, 1, 4, 4};
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL:
            return {720, 576, 0, 3, 3};
        case PE_ICONFIGURE_VIDEO_FORMAT_576P_25:
            return {720, 576, 1, 3, 3};
        case PE_ICONFIGURE_VIDEO_FORMAT_1080I:
            return {1920, 1080, 0, 4, 4};
        case PE_ICONFIGURE_VIDEO_FORMAT_1080I_25:
            return {1920, 1080, 0, 3, 3};
        case PE_ICONFIGURE_VIDEO_FORMAT_720P:
            return {1280, 720, 1, 7, 6};
        case PE_ICONFIGURE_VIDEO_FORMAT_720P_50:
            return {1280, 720, 1, 6, 5};
        case PE_ICONFIGURE_VIDEO_FORMAT_720P_24:
            return {1280, 720, 1, 2, 2};
        case PE_ICONFIGURE_VIDEO_FORMAT_720P_23_976:
            return {1280, 720, 1, 1, 1};
        case PE_ICONFIGURE_VIDEO_FORMAT_1080P_24:
            return {1920, 1080, 1, 2, 2};
        // An unknown format value is not refused: it is handled as 1920x1080 progressive with both
        // rate codes 1.
        default:
            return {1920, 1080, 1, 1, 1};
    }
}

// Depends on the media types lying next to each other in the enum, from PS to SP. A type inserted
// between them would count as repackaged media here, while DrawsOnSubpictureLayer names each type
// singly.
bool IsRepackagedMedia(i32 type) {
    return type >= PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS && type <= PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_SP;
}

// The stream types whose graphics are drawn on the sub-picture layer.
bool DrawsOnSubpictureLayer(i32 type) {
    // A type that is not listed gets no sub-picture update from SetVideoSrcAspectRatio.
    // SetVideoSrcFormat does not ask this function and sorts out its exceptions itself.
    switch (type) {
        case PE_ISTREAMCTRL_STREAM_TYPE_DVD:
        case PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR:
        case PE_ISTREAMCTRL_STREAM_TYPE_RECONFIGURE:
        case PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS:
        case PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_ES:
        case PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS:
        case PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_SP:
        case PE_ISTREAMCTRL_STREAM_TYPE_DIVX:
        case PE_ISTREAMCTRL_STREAM_TYPE_ASF:
            return true;
        default:
            return false;
    }
}

// The PE's platform layer handles, by address (null without a PE handle).
bdvd_dfb_ext_layer** SubpictureLayer(const Handle& h) { return h.hPE ? &h.hPE->pSPULayer : nullptr; }
// The result is the address of the slot inside the PE handle, not the layer, so it is good only as
// long as that handle exists.
bdvd_dfb_ext_layer** PgLayer(const Handle& h) { return h.hPE ? &h.hPE->pPGLayer : nullptr; }
bdvd_dfb_ext_layer** IgLayer(const Handle& h) { return h.hPE ? &h.hPE->pIGLayer : nullptr; }

// Discs known to carry a wrong aspect ratio in their video streams.
bool MisauthoredAspect() {
    const int code = pe_strm::MisauthoredCode();
    return code == 12 || code == 19 || code == 29 || code == 39;
}

}  // namespace

// The platform learns the format of either video first, and a secondary video ends there. For a
// primary video the graphics follow: BD-ROM gets its IG and PG layers sized and its decoders'
// colour space set, and other types get the sub-picture layer sized, except DivX and repackaged
// media. Here a2 is zero for the primary video.
u32 SetVideoSrcFormat(Handle& h, const Command& c) {
    const SourceFormat f = SourceFormatOf(U(c.a1));
    const bool primary = c.a2 == 0;
    {
        // The lock covers the recorded size together with the platform calls, and is released
        // before the graphics handlers are called.
        PlatformLock lock(h);
        if (primary) {
            h.PrimarySrcWidth = f.width;
            h.PrimarySrcHeight = f.height;
            (void)bdvd_dfb_ext_set_video_rate(f.videoRate);
        } else {
            h.SecondarySrcWidth = f.width;
            h.SecondarySrcHeight = f.height;
        }
        const bdvd_video_source_format record{f.width, f.height, f.progressive, f.rateCode};
        (void)bdvd_set_video_source_format(primary ? 0 : 1, &record);
    }
    if (!primary) return PE_SUCCESS;

    const i32 type = h.StreamType;
    if (type != kTypeBdrom) {
        if (bIsStreamDivx()) {
            AppLog("%s: Detect DivX. Don't Call peiStrmRefreshDisplayLayer().\n", "peiStrmEngine");
            return PE_SUCCESS;
        }
        if (IsRepackagedMedia(type)) return PE_SUCCESS;
        AppLog("%s: Not Detect DivX. Call peiStrmRefreshDisplayLayer().\n", "peiStrmEngine");
        if (peiStrmSetGraphicsSrcResolution(h.hPE, SubpictureLayer(h), f.width, f.height) != PE_SUCCESS) {
            AppLog("peiStrmEngine -- failed to config pg graphics!");
            return PE_FAILURE;
        }
        return PE_SUCCESS;
    }

    // The two layers are handled independently: a failure on IG does not keep PG from being sized,
    // and the colour space is set even after a failure. One failure is enough for PE_FAILURE.
    u32 result = PE_SUCCESS;
    if (h.GraphicsMode == kGraphicsModePgIg &&
        peiStrmSetGraphicsSrcResolution(h.hPE, IgLayer(h), f.width, f.height) != PE_SUCCESS) {
        AppLog("peiStrmEngine -- failed to config ig graphics!");
        result = PE_FAILURE;
    }
    if (peiStrmSetGraphicsSrcResolution(h.hPE, PgLayer(h), f.width, f.height) != PE_SUCCESS) {
        AppLog("peiStrmEngine -- failed to config pg graphics!");
        result = PE_FAILURE;
    }
    // Only the two exact sizes count as high definition: 1920x1080 and 1280x720 give colour space
    // 1, while 720x576 gives 0. Interlaced or progressive makes no difference.
    const bool highDefinition = (f.width == 1920 && f.height == 1080) || (f.width == 1280 && f.height == 720);
    const u32 colourSpace = highDefinition ? 1 : 0;
    // A decoder that is not open is passed over, and the results are dropped, so the colour space
    // cannot fail the command.
    if (h.hIGDecoder) (void)IGSetColorSpace(h.hIGDecoder, colourSpace);
    if (h.hPGDecoder) (void)PGSetColorSpace(h.hPGDecoder, colourSpace);
    if (h.hTextSTDecoder) (void)TextSTSetColorSpace(h.hTextSTDecoder, colourSpace);
    return result;
}

u32 SetVideoSrcAspectRatio(Handle& h, const Command& c) {
    const u32 ratio = U(c.a1);
    (void)peSetSrcAspectRatio(h.hPE, static_cast<u8>(ratio));
    if (c.a2 != 0) return PE_SUCCESS;
    const i32 type = h.StreamType;
    if (type == kTypeBdrom) {
        // The IG layer follows only while the graphics mode is the PG and IG one; the PG layer
        // follows in every mode, as in SetVideoSrcFormat.
        if (h.GraphicsMode == kGraphicsModePgIg)
            (void)peiStrmSetGraphicsAspectRatio(h.hPE, IgLayer(h), ratio);
        (void)peiStrmSetGraphicsAspectRatio(h.hPE, PgLayer(h), ratio);
    } else if (DrawsOnSubpictureLayer(type)) {
        // For these discs the ratio from the command replaces the one in the stream: 3 forces 16:9
        // and every other value forces 4:3.
        if (type == kTypeDvd && MisauthoredAspect()) {
            const bool wide = ratio == kAspect16x9;
            AppLog(
                wide ? "%s - forcing bdvd aspect ratio to 16:9\n" : "%s - forcing bdvd aspect ratio to 4:3\n",
                "peiStrmEngine");
            PlatformLock lock(h);
            (void)bdvd_override_stream_aspect_ratio(WexaDecode, true, wide ? kOverride16x9 : kOverride4x3);
        }
        (void)peiStrmSetGraphicsAspectRatio(h.hPE, SubpictureLayer(h), ratio);
    }
    return PE_SUCCESS;
}

u32 SetDisplayLayerAspectRatio(Handle& h, const Command& c) {
    // The caller names the layer through a2. For other stream types the command has no effect and
    // still reports success.
    if (h.StreamType == kTypeBdrom)
        (void)peiStrmSetGraphicsAspectRatio(h.hPE, P<bdvd_dfb_ext_layer*>(c.a2), U(c.a1));
    return PE_SUCCESS;
}

u32 SetTsmMode(Handle& h, const Command& c) {
    const u32 mode = U(c.a4), value = U(c.a5);
    // Both values are checked before the lock is taken and a decoder is touched. Mode 3 with value
    // 2 passes; mode 4 or value 3 is refused.
    if (mode >= kDiscontinuityModes || value >= kTsmValues) {
        AppLog("peiStrmEngine() -- PE_SET_TSM_MODE: invalid discontinuity mode");
        return PE_FAILURE;
    }
    PlatformLock lock(h);
    // A nonzero a1 means the primary decoder, the reverse of a2 in SetVideoSrcFormat, where zero
    // is primary. The handle is loaded with the lock already held, so that it is not fetched
    // before waiting for the lock.
    bdvd_decode* decoder = c.a1 != 0 ? WexaDecode.load() : WexaDecodeScnd.load();
    if (bdvd_decode_set_tsm_mode(decoder, c.a2 != 0, c.a3 != 0, mode, value) != bdvd_ok) {
        AppLog("peiStrmEngine() -- bdvd_decode_set_tsm_mode() failed");
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

u32 NotifyCurrentTitleTime(Handle& h, const Command& c) {
    // Other clock kinds, and a title time that comes while no text-subtitle decoder is open, are
    // accepted and dropped.
    if (U(c.a1) == kTitleClockTextST && h.hTextSTDecoder)
        (void)TextSTSetTitleStartPTS(h.hTextSTDecoder, U(c.a2));
    return PE_SUCCESS;
}

u32 GetVideoDecodeStatus(Handle& h, const Command& c) {
    auto* status = P<_tagPE_VIDEO_DECODE_STATUS>(c.a1);
    if (!status) {
        AppLog("peiStrmGetVideoDecodeStatus -- PE_NULL_POINTER");
        return PE_NULL_POINTER;
    }
    const i32 state = h.EngineState;
    // A refusal for the state still writes a status, so the caller does not read an old one. A
    // refusal for a missing consumer returns without writing it.
    if (state != PE_ENGINE_STATE_READY && state != PE_ENGINE_STATE_RUNNING) {
        AppLog("peiStrmGetRate -- PE_INVALID_STATE");
        *status = kDecodeStatusNotAvailable;
        return PE_INVALID_STATE;
    }
    // The input number comes in a3; a2 is not read here.
    cPEConsumer* consumer = ConsumerOf(h, U(c.a3));
    if (!consumer) return MissingConsumer("peiStrmGetVideoDecodeStatus", U(c.a3));
    return consumer->GetVideoDecodeStatus(status);
}

u32 SetVideoFrameRate(Handle& h, const Command& c) {
    cPEConsumer* main = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_MAIN);
    // Success means only that a main consumer was there to take the rate; the consumer's own
    // answer is dropped.
    if (!main) return MissingConsumer("peiStrmSetVideoFrameRate", 0);
    (void)main->SetVideoFrameRate(I(c.a1));
    return 0;
}

namespace {

// The capture and image commands refuse an engine without its streams; what
// they refuse is logged under the command's name.
u32 Refused(const char* name, const char* why, u32 status) {
    // Handing the status back lets a caller log and refuse in one expression, and choose whether
    // to return at once or to remember the code while further checks run.
    AppLog("%s -- %s", name, why);
    return status;
}

// Relies on the numeric order of the engine states: whatever is valued at or above ready passes,
// so a new state must be placed with this test in mind.
bool Ready(const Handle& h) { return h.EngineState >= PE_ENGINE_STATE_READY; }

}  // namespace

u32 OpenCaptureVideoPS(Handle& h, const Command& c) {
    constexpr const char* kName = "peiStrmOpenCaptureVideoPS";
    // The checks are ranked. A nonzero a3 wins over the stream type, and the type wins over the
    // state, because a later finding overwrites the remembered one. An engine that is not ready
    // and not DVD-VR logs both refusals and returns PE_NOT_SUPPORTED.
    u32 remembered = PE_SUCCESS;
    if (!Ready(h)) remembered = Refused(kName, "PE_INVALID_STATE", PE_INVALID_STATE);
    if (h.StreamType != kTypeDvdVr) remembered = Refused(kName, "PE_NOT_SUPPORTED", PE_NOT_SUPPORTED);
    if (c.a3 != 0) return Refused(kName, "PE_INVALID_PARAM", PE_INVALID_PARAM);
    if (remembered != PE_SUCCESS) return remembered;
    cPEConsumer* main = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_MAIN);
    if (!main) return MissingConsumer(kName, 0);
    return main->OpenCaptureVideoPS(I(c.a1), I(c.a2), I(c.a4), P<_tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE>(c.a5));
}

u32 OpenCaptureVideoTS(Handle& h, const Command& c) {
    constexpr const char* kName = "peiStrmOpenCaptureVideoTS";
    // Same ranking as in OpenCaptureVideoPS, for BDAV. This form has one argument fewer, so the
    // word that must be zero is a2 and the image record is a4.
    u32 remembered = PE_SUCCESS;
    if (!Ready(h)) remembered = Refused(kName, "PE_INVALID_STATE", PE_INVALID_STATE);
    if (const i32 type = h.StreamType; type != kTypeBdav) {
        AppLog("peiStrmOpenCaptureVideoTS  %d -- PE_NOT_SUPPORTED\n", type);
        remembered = PE_NOT_SUPPORTED;
    }
    if (c.a2 != 0) return Refused(kName, "PE_INVALID_PARAM", PE_INVALID_PARAM);
    if (remembered != PE_SUCCESS) return remembered;
    cPEConsumer* main = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_MAIN);
    if (!main) return MissingConsumer(kName, 0);
    return main->OpenCaptureVideoTS(I(c.a1), I(c.a3), P<_tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE>(c.a4));
}

u32 CloseCaptureVideo(Handle& h, const Command&) {
    constexpr const char* kName = "peiStrmCloseCaptureVideo";
    u32 remembered = PE_SUCCESS;
    if (!Ready(h)) remembered = Refused(kName, "PE_INVALID_STATE", PE_INVALID_STATE);
    // Read once, so that the check and the choice between the two close calls at the end use the
    // same type.
    const i32 type = h.StreamType;
    // Without one of the two capture types there is no close call to choose, so this returns at
    // once and wins over a remembered bad state.
    if (type != kTypeDvdVr && type != kTypeBdav) return Refused(kName, "PE_NOT_SUPPORTED", PE_NOT_SUPPORTED);
    if (remembered != PE_SUCCESS) return remembered;
    cPEConsumer* main = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_MAIN);
    if (!main) return MissingConsumer(kName, 0);
    return type == kTypeDvdVr ? main->CloseCaptureVideoPS() : main->CloseCaptureVideoTS();
}

u32 DecodeThumbnailImage(Handle& h, const Command& c) {
    constexpr const char* kName = "peiStrmDecodeThumbnailImage";
    // The stream type is not checked here: any engine that is ready and has a main consumer passes
    // the command on.
    if (!Ready(h)) return Refused(kName, "PE_INVALID_STATE", PE_INVALID_STATE);
    cPEConsumer* main = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_MAIN);
    if (!main) return MissingConsumer(kName, 0);
    return main->DecodeThumbnailImage(P<void>(c.a1), U(c.a2), P<_tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE>(c.a3),
                                      P<void>(c.a4));
}

u32 ConfigDecoderMemory(Handle& h, const Command& c) {
    // Zero names the secondary decoder, as in SetTsmMode. Only the primary one has memory that can
    // be configured.
    if (c.a1 == 0) {
        AppLog("%s: secondary decoder video memory cannot be configured\n", "peiStrmEngine");
        return PE_INVALID_PARAM;
    }
    // Held until the handler has returned, so the whole reconfiguration runs under the platform
    // lock.
    PlatformLock lock(h);
    return peiStrmConfigPrimaryDecoderMem(&h, I(c.a2));
}

u32 SetPipMode(Handle& h, const Command& c) {
    // This one value is refused and leaves the stored mode unchanged; other values are stored as
    // they come.
    if (U(c.a1) == kInvalidPipMode) {
        AppLog("%s: specified invalid PiP mode\n", "peiStrmEngine");
        return PE_INVALID_PARAM;
    }
    h.PipMode = U(c.a1);
    return 0;
}

}  // namespace strm_engine
