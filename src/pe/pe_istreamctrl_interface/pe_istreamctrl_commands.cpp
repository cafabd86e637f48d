// The posting functions of the stream-control interface: each checks its
// arguments and sends one command to the command task.
#include <cstdint>

#include "pe/pe_app/pe_app.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kAsync = 0;
constexpr u32 kWait = 1;

tagISTREAMCTRLHANDLE* StreamCtrlOf(void* pe) { return static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl; }

uintptr_t W(u32 v) { return v; }
uintptr_t W(i32 v) { return static_cast<u32>(v); }
uintptr_t P(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// The handle is checked by every caller first.
i32 Post(void* pe, u32 code, u32 wait, uintptr_t a1 = 0, uintptr_t a2 = 0, uintptr_t a3 = 0, uintptr_t a4 = 0,
         uintptr_t a5 = 0, uintptr_t a6 = 0) {
    return static_cast<i32>(peiStrmSendCommand(StreamCtrlOf(pe), code, a1, a2, a3, a4, a5, a6, wait));
}

constexpr i32 Status(u32 code) { return static_cast<i32>(code); }

// A buffer of 32-bit pixels must hold the whole picture. The product is
// taken in 64 bits: in 32 bits a large picture wraps to a small size and a
// short buffer would pass.
bool ImageRecordUsable(const _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image) {
    if (image == nullptr || image->buffer == nullptr) return false;
    const u64 needed = u64{image->width} * image->height * 4u;
    return image->bufferSize >= needed;
}

// Packs two highlight coordinates into one word as the task expects them.
constexpr u32 Pack(u16 hi, u16 lo) { return static_cast<u32>(hi) << 16 | lo; }

}  // namespace

extern "C" {

// ---- set-up -----------------------------------------------------------------

i32 PEiStreamCtrlConfigure(void* pe, _tagPE_ISTREAMCTRL_STREAM_TYPE type, u32 wait) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (type >= PE_ISTREAMCTRL_STREAM_TYPE_NONE) return Status(PE_NOT_SUPPORTED);
    return Post(pe, PE_STRM_CMD_CONFIGURE, wait, W(type), W(wait));
}

i32 PEiStreamCtrlReset(void* pe) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_RESET, kWait, 0);
}

i32 PEiStreamCtrlResetforUnbound(void* pe) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_RESET, kWait, 1);
}

i32 PEiStreamCtrlSetGraphicsMode(void* pe, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_SET_GRAPHICS_MODE, kWait, W(mode));
}

i32 PEiStreamCtrlAttachInputStream(void* pe, cStream* stream, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe || !stream) {
        AppLog("PEiStreamCtrlAttachInputStream() - invalid handle");
        return Status(pe ? PE_NULL_POINTER : PE_INVALID_HANDLE);
    }
    return Post(pe, PE_STRM_CMD_ATTACH_INPUT, kWait, W(input), P(stream));
}

// ---- elementary streams -------------------------------------------------------
// The sync record lives on the wrapper's stack: these all wait.

i32 PEiStreamCtrlDemuxAddVideoPS(void* pe, u32 streamId, u32 subStreamId, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_VIDEO_TYPE type, _tagPE_ISTREAMCTRL_SYNC_MODE syncMode,
                                 u32 syncValue, const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    const _tagPE_ISTREAMCTRL_SYNC sync{syncMode, syncValue};
    return Post(pe, PE_STRM_CMD_ADD_VIDEO_PS, kWait, W(streamId), W(subStreamId), W(input), W(type), P(&sync),
                P(attributes));
}

i32 PEiStreamCtrlDemuxAddSecondaryVideoPS(void* pe, u32 streamId, u32 subStreamId,
                                          _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue,
                                          const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    const _tagPE_ISTREAMCTRL_SYNC sync{syncMode, syncValue};
    return Post(pe, PE_STRM_CMD_ADD_SECONDARY_VIDEO_PS, kWait, W(streamId), W(subStreamId), W(input), W(type),
                P(&sync), P(attributes));
}

i32 PEiStreamCtrlDemuxAddVideoTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_VIDEO_TYPE type, _tagPE_ISTREAMCTRL_SYNC_MODE syncMode,
                                 u32 syncValue, const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    const _tagPE_ISTREAMCTRL_SYNC sync{syncMode, syncValue};
    return Post(pe, PE_STRM_CMD_ADD_VIDEO_TS, kWait, W(pid), W(input), W(type), P(&sync), P(attributes));
}

i32 PEiStreamCtrlDemuxAddSecondaryVideoTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                          _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue,
                                          const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    const _tagPE_ISTREAMCTRL_SYNC sync{syncMode, syncValue};
    return Post(pe, PE_STRM_CMD_ADD_SECONDARY_VIDEO_TS, kWait, W(pid), W(input), W(type), P(&sync),
                P(attributes));
}

i32 PEiStreamCtrlDemuxAddSSVideoTS(void* pe, u32 pid, u32 reserved, u32 dependentPid,
                                   _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                   _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue,
                                   const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    const _tagPE_ISTREAMCTRL_DEPENDENT_VIEW dependent{dependentPid, input};
    const _tagPE_ISTREAMCTRL_SYNC sync{syncMode, syncValue};
    return Post(pe, PE_STRM_CMD_ADD_SS_VIDEO_TS, kWait, W(pid), W(reserved), P(&dependent), W(type), P(&sync),
                P(attributes));
}

i32 PEiStreamCtrlDemuxAddAudioPS(void* pe, u32 streamId, u32 subStreamId, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    const tagPE_ISTREAMCTRL_STREAM_ID ids{streamId, subStreamId};
    const _tagPE_ISTREAMCTRL_SYNC sync{syncMode, syncValue};
    return Post(pe, PE_STRM_CMD_ADD_AUDIO_PS, kWait, P(&ids), W(subStreamId), W(input), W(type),
                P(attributes), P(&sync));
}

i32 PEiStreamCtrlDemuxAddSecondaryAudioPS(void* pe, u32 streamId, u32 subStreamId,
                                          _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                          const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    const _tagPE_ISTREAMCTRL_SYNC sync{syncMode, syncValue};
    return Post(pe, PE_STRM_CMD_ADD_SECONDARY_AUDIO_PS, kWait, W(streamId), W(subStreamId), W(input), W(type),
                P(attributes), P(&sync));
}

i32 PEiStreamCtrlDemuxAddAudioTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    const _tagPE_ISTREAMCTRL_SYNC sync{syncMode, syncValue};
    return Post(pe, PE_STRM_CMD_ADD_AUDIO_TS, kWait, W(pid), W(input), W(type), P(attributes), P(&sync));
}

i32 PEiStreamCtrlDemuxAddSecondaryAudioTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                          _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                          const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    const _tagPE_ISTREAMCTRL_SYNC sync{syncMode, syncValue};
    return Post(pe, PE_STRM_CMD_ADD_SECONDARY_AUDIO_TS, kWait, W(pid), W(input), W(type), P(attributes),
                P(&sync));
}

i32 PEiStreamCtrlDemuxAddSubpicPS(void* pe, u32 streamId, u32 subStreamId) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_ADD_SUBPIC_PS, kWait, W(streamId), W(subStreamId));
}

i32 PEiStreamCtrlDemuxAddPGTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_ADD_PG_TS, kWait, W(pid), W(input));
}

i32 PEiStreamCtrlDemuxAddIGTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_ADD_IG_TS, kWait, W(pid), W(input));
}

i32 PEiStreamCtrlDemuxAddSSPGTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u32 offsetId,
                                u32 dependentPid, _tagPE_ISTREAMCTRL_INPUT dependentInput) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_ADD_SS_PG_TS, kWait, W(pid), W(input), W(dependentPid), W(dependentInput),
                W(offsetId & 0xFFu));
}

i32 PEiStreamCtrlDemuxAddSSIGTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u32 offsetId,
                                u32 dependentPid, _tagPE_ISTREAMCTRL_INPUT dependentInput) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_ADD_SS_IG_TS, kWait, W(pid), W(input), W(dependentPid), W(dependentInput),
                W(offsetId & 0xFFu));
}

i32 PEiStreamCtrlDemuxAddSubtextTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u32 encoding,
                                   u32 timeBase, const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_ADD_SUBTEXT_TS, kWait, W(pid), W(input), W(encoding & 0xFFu), W(timeBase),
                P(attributes));
}

i32 PEiStreamCtrlDemuxAddSSSubtextTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u32 encoding,
                                     u32 timeBase, u8 offsetId,
                                     const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_ADD_SS_SUBTEXT_TS, kWait, W(pid), W(input), W(encoding & 0xFFu), W(timeBase),
                W(u32{offsetId}), P(attributes));
}

#define PE_ASYNC_NO_ARGUMENT(name, code)           \
    i32 name(void* pe) {                           \
        if (!pe) return Status(PE_INVALID_HANDLE); \
        return Post(pe, code, kAsync);             \
    }
PE_ASYNC_NO_ARGUMENT(PEiStreamCtrlDemuxRemoveVideo, PE_STRM_CMD_REMOVE_VIDEO)
PE_ASYNC_NO_ARGUMENT(PEiStreamCtrlDemuxRemoveSecondaryVideo, PE_STRM_CMD_REMOVE_SECONDARY_VIDEO)
PE_ASYNC_NO_ARGUMENT(PEiStreamCtrlDemuxRemoveAudio, PE_STRM_CMD_REMOVE_AUDIO)
PE_ASYNC_NO_ARGUMENT(PEiStreamCtrlDemuxRemoveSecondaryAudio, PE_STRM_CMD_REMOVE_SECONDARY_AUDIO)
PE_ASYNC_NO_ARGUMENT(PEiStreamCtrlDemuxRemoveSubpic, PE_STRM_CMD_REMOVE_SUBPIC)
PE_ASYNC_NO_ARGUMENT(PEiStreamCtrlDemuxRemovePG, PE_STRM_CMD_REMOVE_PG)
PE_ASYNC_NO_ARGUMENT(PEiStreamCtrlDemuxRemoveIG, PE_STRM_CMD_REMOVE_IG)
PE_ASYNC_NO_ARGUMENT(PEiStreamCtrlDemuxRemoveSubtext, PE_STRM_CMD_REMOVE_SUBTEXT)
PE_ASYNC_NO_ARGUMENT(PEiStreamCtrlRun, PE_STRM_CMD_RUN)
#undef PE_ASYNC_NO_ARGUMENT

// ---- play state ---------------------------------------------------------------

i32 PEiStreamCtrlPrefill(void* pe, _tagPE_ISTREAMCTRL_INPUT input, u32 wait) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_PREFILL, wait, W(input), W(wait));
}

i32 PEiStreamCtrlPrefillParameter(void* pe, void* context, _tagPE_ISTREAMCTRL_INPUT input, u32 wait) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_PREFILL, wait, W(input), W(wait), P(context));
}

i32 PEiStreamCtrlStop(void* pe, u32 mode) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_STOP, kWait, W(mode));
}

i32 PEiStreamCtrlStopStream(void* pe, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_STOP_STREAM, kWait, W(input));
}

i32 PEiStreamCtrlPause(void* pe) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_PAUSE, kWait);
}

i32 PEiStreamCtrlPauseStream(void* pe, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_PAUSE_STREAM, kAsync, W(input));
}

i32 PEiStreamCtrlPauseAtPTS(void* pe, u32 pts45k) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_PAUSE_AT_PTS, kAsync, W(pts45k));
}

i32 PEiStreamCtrlStillOn(void* pe) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_STILL, kWait, 1);
}

i32 PEiStreamCtrlStillOff(void* pe) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_STILL, kAsync, 0);
}

i32 PEiStreamCtrlResume(void* pe) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_RESUME, kWait, 0, 0);
}

i32 PEiStreamCtrlResumeFromIdle(void* pe, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_RESUME, kWait, W(input), 1);
}

i32 PEiStreamCtrlResumeStream(void* pe, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_RESUME_STREAM, kWait, W(input));
}

i32 PEiStreamCtrlFlush(void* pe, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_FLUSH, kWait, W(input));
}

i32 PEiStreamCtrlRequestDecodeDoneEvent(void* pe, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_REQUEST_DECODE_DONE, kWait, W(input));
}

i32 PEiStreamCtrlStep(void* pe) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_STEP, kAsync, 0);
}

i32 PEiStreamCtrlStepStream(void* pe, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_STEP, kAsync, W(input));
}

i32 PEiStreamCtrlGetState(void* pe, i32* state) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (!state) return Status(PE_NULL_POINTER);
    return Post(pe, PE_STRM_CMD_GET_STATE, kWait, P(state));
}

i32 PEiStreamCtrlGetStreamState(void* pe, _tagPE_ISTREAMCTRL_INPUT input, i32* state) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (!state) return Status(PE_NULL_POINTER);
    return Post(pe, PE_STRM_CMD_GET_STREAM_STATE, kWait, P(state), W(input));
}

// The block is written or read by the task: a null one is refused here
// rather than handed on.
i32 PEiStreamCtrlGetRate(void* pe, _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (!rate) return Status(PE_NULL_POINTER);
    return Post(pe, PE_STRM_CMD_GET_RATE, kWait, P(rate), sizeof *rate, 0);
}

i32 PEiStreamCtrlGetRateStream(void* pe, _tagPE_ISTREAMCTRL_PLAYRATE* rate, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (!rate) return Status(PE_NULL_POINTER);
    return Post(pe, PE_STRM_CMD_GET_RATE, kWait, P(rate), sizeof *rate, W(input));
}

i32 PEiStreamCtrlSetRate(void* pe, const _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (!rate) return Status(PE_NULL_POINTER);
    return Post(pe, PE_STRM_CMD_SET_RATE, kWait, P(rate));
}

i32 PEiStreamCtrlSetRateStream(void* pe, const _tagPE_ISTREAMCTRL_PLAYRATE* rate,
                               _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (!rate) return Status(PE_NULL_POINTER);
    return Post(pe, PE_STRM_CMD_SET_RATE, kWait, P(rate), W(input));
}

// ---- buttons and interactive graphics -----------------------------------------
// Asynchronous: the record's values travel in the message, not the record.

i32 PEiStreamCtrlSendDVDButtonCmd(void* pe, const PEStreamCtrlDvdButton* button) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (!button) return Status(PE_INVALID_PARAM);
    switch (button->command) {
        case PE_DVD_BUTTON_HIGHLIGHT_AREA:
            return Post(pe, PE_STRM_CMD_DVD_BUTTON, kAsync, W(button->command), W(button->colourContrast),
                        W(Pack(button->xStart, button->xEnd)), W(Pack(button->yStart, button->yEnd)));
        case PE_DVD_BUTTON_HIGHLIGHT_OFF:
        case PE_DVD_BUTTON_HIGHLIGHT_STREAM:
            return Post(pe, PE_STRM_CMD_DVD_BUTTON, kAsync, W(button->command), 0, 0, 0);
        default:
            return Status(PE_INVALID_PARAM);
    }
}

i32 PEiStreamCtrlSendHDDVDButtonCmd(void* pe, const PEStreamCtrlHdDvdButton* button) {
    if (!pe) {
        AppLog("*** ERROR: %s() - (handle == NULL)\n", __func__);
        return Status(PE_INVALID_HANDLE);
    }
    if (!button) {
        AppLog("*** ERROR: %s() - (ptButton == NULL)\n", __func__);
        return Status(PE_INVALID_PARAM);
    }
    const u32 code = button->extra != 0 ? PE_STRM_CMD_HDDVD_BUTTON : PE_STRM_CMD_DVD_BUTTON;
    const u32 second = button->extra != 0 ? button->extra : button->colourContrast;
    switch (button->command) {
        case PE_DVD_BUTTON_HIGHLIGHT_AREA:
            return Post(pe, code, kAsync, W(button->command), W(second),
                        W(Pack(button->xStart, button->xEnd)), W(Pack(button->yStart, button->yEnd)));
        case PE_DVD_BUTTON_HIGHLIGHT_OFF:
        case PE_DVD_BUTTON_HIGHLIGHT_STREAM:
            return Post(pe, code, kAsync, W(button->command), 0, 0, 0);
        default:
            AppLog("*** ERROR: %s() - Invalid button command\n", __func__);
            return Status(PE_INVALID_PARAM);
    }
}

i32 PEiStreamCtrlSendIGCmd(void* pe, const PEStreamCtrlIgCommand* command) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (!command) return Status(PE_NULL_POINTER);
    return Post(pe, PE_STRM_CMD_IG, kWait, W(command->command), command->argument, W(command->argument2),
                W(u32{command->flag}));
}

// ---- source format and aspect ratio -------------------------------------------

i32 peiStreamCtrlSetVideoSrcFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_SET_VIDEO_SRC_FORMAT, kWait, W(format), 0);
}

i32 PEiStreamCtrlSetVideoSrcFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    const u32 stored = PEiConfigureSetSrcVideoFormat(pe, format);
    if (stored != PE_SUCCESS) return Status(stored);
    return peiStreamCtrlSetVideoSrcFormat(pe, format);
}

i32 PEiStreamCtrlSetSecondaryVideoSrcFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_SET_VIDEO_SRC_FORMAT, kWait, W(format), 1);
}

i32 PEiStreamCtrlSetVideoSrcAspectRatio(void* pe, u32 ratio) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_SET_VIDEO_SRC_ASPECT, kAsync, W(ratio), 0);
}

i32 PEiStreamCtrlSetSecondaryVideoSrcAspectRatio(void* pe, u32 ratio) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_SET_VIDEO_SRC_ASPECT, kAsync, W(ratio), 1);
}

i32 PEiStreamCtrlSetCustomSrcAspectRatio(void* pe, u32 a, u32 b, u32 c) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_SET_CUSTOM_SRC_ASPECT, kAsync, W(a), W(b), W(c));
}

i32 PEiStreamCtrlSetDisplayLayerAspectRatio(void* pe, u32 ratio, bdvd_dfb_ext_layer** layer) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_SET_LAYER_ASPECT, kWait, W(ratio), P(layer));
}

i32 PEiStreamCtrlSetVideoFrameRate(void* pe, _tagPE_VIDEO_FRAME_RATE rate) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_SET_VIDEO_FRAME_RATE, kWait, W(rate));
}

i32 PEiStreamCtrlSetTSMMode(void* pe, u32 decoder, u32 flag1, u32 flag2, u32 discontinuityMode, u32 value) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_SET_TSM_MODE, kWait, W(decoder), W(flag1), W(flag2), W(discontinuityMode),
                W(value));
}

i32 PEiStreamCtrlSetPipMode(void* pe, u32 mode) {
    if (!pe) {
        AppLog("%s(): Invalid handle\n", __func__);
        return Status(PE_INVALID_HANDLE);
    }
    return Post(pe, PE_STRM_CMD_SET_PIP_MODE, kWait, W(mode));
}

i32 PEiStreamCtrlConfigVideoDecoderMemory(void* pe, u32 decoder, _tagPE_VIDEO_DECODE_MEMORY_MODE mode) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (mode >= PE_VIDEO_DECODE_MEMORY_MODE_COUNT) return Status(PE_INVALID_PARAM);
    return Post(pe, PE_STRM_CMD_CONFIG_DECODER_MEMORY, kWait, W(decoder), W(mode));
}

i32 PEiStreamCtrlNotifyCurrentTitleTime(void* pe, u32 clockKind, u32 time) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_NOTIFY_TITLE_TIME, kWait, W(clockKind), W(time));
}

// ---- media files ----------------------------------------------------------------

i32 PEiStreamCtrlConfigDivXtoPES(void* pe, u32 a, u32 b, u32 c) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_DIVX_TO_PES, kWait, W(a), W(b), W(c));
}

i32 PEiStreamCtrlConfigASFtoPES(void* pe, u32 a, u32 b, u32 c) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_ASF_TO_PES, kWait, W(a), W(b), W(c));
}

i32 PEiStreamCtrlConfigDivXSubtitle(void* pe, u32 value, divx_vids_bitmapinfo* bitmapInfo) {
    if (!pe || value == 0 || !bitmapInfo) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_DIVX_SUBTITLE, kWait, W(value), P(bitmapInfo));
}

i32 PEiStreamCtrlConfigDivXSubtitleCntl(void* pe, u32 value, int control) {
    if (!pe || value == 0) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_DIVX_SUBTITLE_CNTL, kWait, W(value), W(static_cast<i32>(control)));
}

i32 PEiStreamCtrlOpenDivXSubtitle(void* pe, divx_subtitle_open_settings* settings) {
    if (!pe || !settings) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_OPEN_DIVX_SUBTITLE, kWait, P(settings));
}

i32 PEiStreamCtrlCloseDivXSubtitle(void* pe) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_CLOSE_DIVX_SUBTITLE, kWait);
}

// ---- capture and images ---------------------------------------------------------

i32 PEiStreamCtrlGetVideoDecodeStatus(void* pe, _tagPE_VIDEO_DECODE_STATUS* status,
                                      _tagPE_ISTREAMCTRL_INPUT input) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (!status) return Status(PE_NULL_POINTER);
    return Post(pe, PE_STRM_CMD_GET_VIDEO_DECODE_STATUS, kWait, P(status), 32, W(input));
}

i32 PEiStreamCtrlOpenCaptureVideoPS(void* pe, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image, u32 streamId,
                                    u32 subStreamId, _tagPE_ISTREAMCTRL_INPUT input,
                                    _tagPE_ISTREAMCTRL_VIDEO_TYPE type) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (!ImageRecordUsable(image)) return Status(PE_INVALID_PARAM);
    return Post(pe, PE_STRM_CMD_OPEN_CAPTURE_PS, kWait, W(streamId), W(subStreamId), W(input), W(type),
                P(image));
}

i32 PEiStreamCtrlOpenCaptureVideoTS(void* pe, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image, u32 pid,
                                    _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (!ImageRecordUsable(image)) return Status(PE_INVALID_PARAM);
    return Post(pe, PE_STRM_CMD_OPEN_CAPTURE_TS, kWait, W(pid), W(input), W(type), P(image));
}

i32 PEiStreamCtrlCloseCaptureVideo(void* pe) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    return Post(pe, PE_STRM_CMD_CLOSE_CAPTURE, kWait);
}

i32 PEiStreamCtrlDecodeImage(void* pe, void* data, u32 size, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image,
                             void* context) {
    if (!pe) return Status(PE_INVALID_HANDLE);
    if (!ImageRecordUsable(image)) return Status(PE_INVALID_PARAM);
    return Post(pe, PE_STRM_CMD_DECODE_IMAGE, kWait, P(data), W(size), P(image), P(context));
}

}  // extern "C"
