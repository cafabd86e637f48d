// The stream-control interface through which the navigators drive playback.
//
// Almost every function checks its arguments, packs them into one command and
// hands it to the command task ("PECmds"); the synchronous ones wait for the
// task's result. A function that passes a record on its own stack always
// waits, so the record outlives the command. A few answer at once: the type
// getters, the play-rate block builder, the default attribute records, the
// decoder-status reads and the interactive-graphics questions.
//
// Results are PE status codes (pe_status.h); the posting functions return i32.
// The PE handle comes first everywhere; it must already have a stream-control
// handle before any posting function is called.
//
// Decisions recorded here (callers in other modules would call some of these differently; this
// interface holds):
// - GetDefault{Audio,Video,Subtitle}Attributes take the PE handle first (callers pass only the record).
// - DemuxAddSSVideoTS is (PID, reserved 0, dependent PID, input, ...), not (PID, input, dep PID, dep input).
// - SetDisplayLayerAspectRatio is (ratio, layer); one caller passes (layer, ratio). The layer
//   is the address of a platform layer handle, not a 32-bit word: the command reads it as one.
// - GetVidPTS is (pts*, stc*, extra*); one caller passes a single out pointer.
// - The PE handle comes first even where a caller writes Stop(0), Flush(0), ConfigPlayRateParam(rate, dir).
// - ConfigVideoDecoderMemory is (decoder, mode); one caller names them (mode, value) and passes (1, 0).
// - PauseStream / ResumeStream take an input; one caller calls its 0/1 argument "still".
// - GetState / GetStreamState write an i32; some callers hand a u32*.
// - GetAudChannels takes its 16-byte out record as void* (callers pass four words or a char[16]).
// - GetAudioType writes words 0 and 1 (sampling frequency, channels) of an audio attribute record.
// - PEiStreamCtrlGetAudioAttributes, which some navigators call, belongs to the output configuration.
#pragma once

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_graphics.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer/pe_types.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

class cStream;
// The 44-byte description of one subtitle stream's bitmaps, as the DivX
// container's stream format gives it.
struct divx_vids_bitmapinfo {
    u32 size;
    i32 width;
    i32 height;
    u16 planes;
    u16 bitCount;
    u32 compression;
    u32 sizeImage;
    i32 xPelsPerMeter;
    i32 yPelsPerMeter;
    u32 colorsUsed;
    u32 colorsImportant;
    u32 reserved;
};
static_assert(sizeof(divx_vids_bitmapinfo) == 44);

// The caller's settings of the open command; word 0 is not read.
struct divx_subtitle_open_settings {
    u32 reserved;
    u32 videoWidth;
    u32 videoHeight;
    u32 alphaPresent;   // packets carry alpha bytes after the palette
    u32 immediateMode;  // each packet shows when parsed, times ignored
};
static_assert(sizeof(divx_subtitle_open_settings) == 20);

// DVD button command record.
enum : u32 {
    PE_DVD_BUTTON_HIGHLIGHT_OFF = 0,
    PE_DVD_BUTTON_HIGHLIGHT_AREA = 1,
    PE_DVD_BUTTON_HIGHLIGHT_STREAM = 2  // re-show the stream's own highlight
};
struct PEStreamCtrlDvdButton {
    u32 command;
    u16 xStart, xEnd, yStart, yEnd;  // highlight area, in the order the sub-picture decoder takes them
    u32 colourContrast;
};
static_assert(sizeof(PEStreamCtrlDvdButton) == 16);
// The HD DVD variant: a non-zero `extra` is sent instead of the colour word,
// with its own command code.
struct PEStreamCtrlHdDvdButton {
    u32 command;
    u16 xStart, xEnd, yStart, yEnd;
    u32 colourContrast;
    u32 extra;
};
static_assert(sizeof(PEStreamCtrlHdDvdButton) == 20);

// Interactive-graphics command record. The argument is pointer-sized:
// commands 12 and 16 hand back the activation record of an IG event.
struct PEStreamCtrlIgCommand {
    u32 command;
    uintptr_t argument;
    u32 argument2;
    u8 flag;
};

// Command codes of the command task.
enum : u32 {
    PE_STRM_CMD_CONFIGURE = 1,
    PE_STRM_CMD_RESET = 2,
    PE_STRM_CMD_SET_GRAPHICS_MODE = 3,
    PE_STRM_CMD_ATTACH_INPUT = 4,
    PE_STRM_CMD_ADD_VIDEO_PS = 5,
    PE_STRM_CMD_ADD_SECONDARY_VIDEO_PS = 6,
    PE_STRM_CMD_ADD_VIDEO_TS = 7,
    PE_STRM_CMD_ADD_SS_VIDEO_TS = 8,
    PE_STRM_CMD_ADD_SECONDARY_VIDEO_TS = 9,
    PE_STRM_CMD_ADD_AUDIO_PS = 10,
    PE_STRM_CMD_ADD_SECONDARY_AUDIO_PS = 11,
    PE_STRM_CMD_ADD_AUDIO_TS = 12,
    PE_STRM_CMD_ADD_SECONDARY_AUDIO_TS = 13,
    PE_STRM_CMD_ADD_SUBPIC_PS = 14,
    PE_STRM_CMD_ADD_PG_TS = 15,
    PE_STRM_CMD_ADD_SS_PG_TS = 16,
    PE_STRM_CMD_ADD_IG_TS = 17,
    PE_STRM_CMD_ADD_SS_IG_TS = 18,
    PE_STRM_CMD_ADD_SUBTEXT_TS = 19,
    PE_STRM_CMD_ADD_SS_SUBTEXT_TS = 20,
    PE_STRM_CMD_REMOVE_VIDEO = 21,
    PE_STRM_CMD_REMOVE_SECONDARY_VIDEO = 22,
    PE_STRM_CMD_REMOVE_AUDIO = 23,
    PE_STRM_CMD_REMOVE_SECONDARY_AUDIO = 24,
    PE_STRM_CMD_REMOVE_SUBPIC = 25,
    PE_STRM_CMD_REMOVE_PG = 26,
    PE_STRM_CMD_REMOVE_IG = 27,
    PE_STRM_CMD_REMOVE_SUBTEXT = 28,
    PE_STRM_CMD_PREFILL = 29,
    PE_STRM_CMD_RUN = 30,
    PE_STRM_CMD_STOP = 31,
    PE_STRM_CMD_STOP_STREAM = 32,
    PE_STRM_CMD_PAUSE = 33,
    PE_STRM_CMD_PAUSE_STREAM = 34,
    PE_STRM_CMD_PAUSE_AT_PTS = 35,
    PE_STRM_CMD_STILL = 36,
    PE_STRM_CMD_RESUME = 37,
    PE_STRM_CMD_RESUME_STREAM = 38,
    PE_STRM_CMD_FLUSH = 39,
    PE_STRM_CMD_REQUEST_DECODE_DONE = 40,
    PE_STRM_CMD_STEP = 41,
    PE_STRM_CMD_GET_STATE = 42,
    PE_STRM_CMD_GET_STREAM_STATE = 43,
    PE_STRM_CMD_GET_RATE = 44,
    PE_STRM_CMD_SET_RATE = 45,
    PE_STRM_CMD_DVD_BUTTON = 46,
    PE_STRM_CMD_HDDVD_BUTTON = 47,
    PE_STRM_CMD_IG = 48,
    PE_STRM_CMD_SET_VIDEO_SRC_FORMAT = 49,
    PE_STRM_CMD_SET_VIDEO_SRC_ASPECT = 50,
    PE_STRM_CMD_SET_CUSTOM_SRC_ASPECT = 51,
    PE_STRM_CMD_SET_LAYER_ASPECT = 52,
    PE_STRM_CMD_DIVX_TO_PES = 53,
    PE_STRM_CMD_DIVX_SUBTITLE = 54,
    PE_STRM_CMD_DIVX_SUBTITLE_CNTL = 55,
    PE_STRM_CMD_OPEN_DIVX_SUBTITLE = 57,
    PE_STRM_CMD_CLOSE_DIVX_SUBTITLE = 58,
    PE_STRM_CMD_ASF_TO_PES = 59,
    PE_STRM_CMD_SET_VIDEO_FRAME_RATE = 60,
    PE_STRM_CMD_SET_TSM_MODE = 61,
    PE_STRM_CMD_GET_VIDEO_DECODE_STATUS = 62,
    PE_STRM_CMD_OPEN_CAPTURE_PS = 63,
    PE_STRM_CMD_OPEN_CAPTURE_TS = 64,
    PE_STRM_CMD_CLOSE_CAPTURE = 65,
    PE_STRM_CMD_DECODE_IMAGE = 66,
    PE_STRM_CMD_NOTIFY_TITLE_TIME = 68,
    PE_STRM_CMD_CONFIG_DECODER_MEMORY = 69,
    PE_STRM_CMD_SET_PIP_MODE = 70
};

extern "C" {

// ---- set-up -----------------------------------------------------------------

// wait is the caller's: 1 waits for the task, anything else returns once queued.
i32 PEiStreamCtrlConfigure(void* pe, _tagPE_ISTREAMCTRL_STREAM_TYPE type, u32 wait);
i32 PEiStreamCtrlReset(void* pe);
i32 PEiStreamCtrlResetforUnbound(void* pe);
i32 PEiStreamCtrlSetGraphicsMode(void* pe, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode);
i32 PEiStreamCtrlAttachInputStream(void* pe, cStream* stream, _tagPE_ISTREAMCTRL_INPUT input);

// ---- elementary streams -------------------------------------------------------

i32 PEiStreamCtrlDemuxAddVideoPS(void* pe, u32 streamId, u32 subStreamId, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_VIDEO_TYPE type, _tagPE_ISTREAMCTRL_SYNC_MODE syncMode,
                                 u32 syncValue, const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
i32 PEiStreamCtrlDemuxAddSecondaryVideoPS(void* pe, u32 streamId, u32 subStreamId,
                                          _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue,
                                          const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
i32 PEiStreamCtrlDemuxAddVideoTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_VIDEO_TYPE type, _tagPE_ISTREAMCTRL_SYNC_MODE syncMode,
                                 u32 syncValue, const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
i32 PEiStreamCtrlDemuxAddSecondaryVideoTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                          _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue,
                                          const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
i32 PEiStreamCtrlDemuxAddSSVideoTS(void* pe, u32 pid, u32 reserved, u32 dependentPid,
                                   _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                   _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue,
                                   const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
i32 PEiStreamCtrlDemuxAddAudioPS(void* pe, u32 streamId, u32 subStreamId, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue);
i32 PEiStreamCtrlDemuxAddSecondaryAudioPS(void* pe, u32 streamId, u32 subStreamId,
                                          _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                          const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue);
i32 PEiStreamCtrlDemuxAddAudioTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue);
i32 PEiStreamCtrlDemuxAddSecondaryAudioTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                          _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                          const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue);
// The main consumer takes the sub-pictures.
i32 PEiStreamCtrlDemuxAddSubpicPS(void* pe, u32 streamId, u32 subStreamId);
i32 PEiStreamCtrlDemuxAddPGTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input);
i32 PEiStreamCtrlDemuxAddIGTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input);
// Only the low byte of offsetId is used; dependentPid 0xFFFFFFFF: none.
i32 PEiStreamCtrlDemuxAddSSPGTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u32 offsetId,
                                u32 dependentPid, _tagPE_ISTREAMCTRL_INPUT dependentInput);
i32 PEiStreamCtrlDemuxAddSSIGTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u32 offsetId,
                                u32 dependentPid, _tagPE_ISTREAMCTRL_INPUT dependentInput);
// Only the low byte of encoding is used.
i32 PEiStreamCtrlDemuxAddSubtextTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u32 encoding,
                                   u32 timeBase, const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes);
i32 PEiStreamCtrlDemuxAddSSSubtextTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u32 encoding,
                                     u32 timeBase, u8 offsetId,
                                     const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes);

// Asynchronous.
i32 PEiStreamCtrlDemuxRemoveVideo(void* pe);
i32 PEiStreamCtrlDemuxRemoveSecondaryVideo(void* pe);
i32 PEiStreamCtrlDemuxRemoveAudio(void* pe);
i32 PEiStreamCtrlDemuxRemoveSecondaryAudio(void* pe);
i32 PEiStreamCtrlDemuxRemoveSubpic(void* pe);
i32 PEiStreamCtrlDemuxRemovePG(void* pe);
i32 PEiStreamCtrlDemuxRemoveIG(void* pe);
i32 PEiStreamCtrlDemuxRemoveSubtext(void* pe);

// ---- play state ---------------------------------------------------------------

// wait 1 waits (and tells the consumer to wait for its data); else async.
i32 PEiStreamCtrlPrefill(void* pe, _tagPE_ISTREAMCTRL_INPUT input, u32 wait);
// context comes back with the prefill-complete event.
i32 PEiStreamCtrlPrefillParameter(void* pe, void* context, _tagPE_ISTREAMCTRL_INPUT input, u32 wait);
i32 PEiStreamCtrlRun(void* pe);  // async
i32 PEiStreamCtrlStop(void* pe, u32 mode);
i32 PEiStreamCtrlStopStream(void* pe, _tagPE_ISTREAMCTRL_INPUT input);
i32 PEiStreamCtrlPause(void* pe);
i32 PEiStreamCtrlPauseStream(void* pe, _tagPE_ISTREAMCTRL_INPUT input);  // async
i32 PEiStreamCtrlPauseAtPTS(void* pe, u32 pts45k);                       // async
i32 PEiStreamCtrlStillOn(void* pe);
i32 PEiStreamCtrlStillOff(void* pe);  // async
i32 PEiStreamCtrlResume(void* pe);
i32 PEiStreamCtrlResumeFromIdle(void* pe, _tagPE_ISTREAMCTRL_INPUT input);
i32 PEiStreamCtrlResumeStream(void* pe, _tagPE_ISTREAMCTRL_INPUT input);
i32 PEiStreamCtrlFlush(void* pe, _tagPE_ISTREAMCTRL_INPUT input);
i32 PEiStreamCtrlRequestDecodeDoneEvent(void* pe, _tagPE_ISTREAMCTRL_INPUT input);
i32 PEiStreamCtrlStep(void* pe);                                        // async
i32 PEiStreamCtrlStepStream(void* pe, _tagPE_ISTREAMCTRL_INPUT input);  // async
i32 PEiStreamCtrlGetState(void* pe, i32* state);
i32 PEiStreamCtrlGetStreamState(void* pe, _tagPE_ISTREAMCTRL_INPUT input, i32* state);
i32 PEiStreamCtrlGetRate(void* pe, _tagPE_ISTREAMCTRL_PLAYRATE* rate);
i32 PEiStreamCtrlGetRateStream(void* pe, _tagPE_ISTREAMCTRL_PLAYRATE* rate, _tagPE_ISTREAMCTRL_INPUT input);
i32 PEiStreamCtrlSetRate(void* pe, const _tagPE_ISTREAMCTRL_PLAYRATE* rate);
i32 PEiStreamCtrlSetRateStream(void* pe, const _tagPE_ISTREAMCTRL_PLAYRATE* rate,
                               _tagPE_ISTREAMCTRL_INPUT input);

// ---- buttons and interactive graphics -----------------------------------------

i32 PEiStreamCtrlSendDVDButtonCmd(void* pe, const PEStreamCtrlDvdButton* button);      // async
i32 PEiStreamCtrlSendHDDVDButtonCmd(void* pe, const PEStreamCtrlHdDvdButton* button);  // async
i32 PEiStreamCtrlSendIGCmd(void* pe, const PEStreamCtrlIgCommand* command);

// ---- source format and aspect ratio -------------------------------------------

// Records the format in the output configuration first; its failure is returned as is.
i32 PEiStreamCtrlSetVideoSrcFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format);
// Posts only; the output configuration's display task calls it directly.
i32 peiStreamCtrlSetVideoSrcFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format);
i32 PEiStreamCtrlSetSecondaryVideoSrcFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format);
i32 PEiStreamCtrlSetVideoSrcAspectRatio(void* pe, u32 ratio);             // async
i32 PEiStreamCtrlSetSecondaryVideoSrcAspectRatio(void* pe, u32 ratio);    // async
i32 PEiStreamCtrlSetCustomSrcAspectRatio(void* pe, u32 a, u32 b, u32 c);  // async; no effect
// layer: the platform layer handle the PE handle holds (pPGLayer, pIGLayer), by address.
i32 PEiStreamCtrlSetDisplayLayerAspectRatio(void* pe, u32 ratio, bdvd_dfb_ext_layer** layer);
i32 PEiStreamCtrlSetVideoFrameRate(void* pe, _tagPE_VIDEO_FRAME_RATE rate);
// decoder: non-zero primary, 0 secondary.
i32 PEiStreamCtrlSetTSMMode(void* pe, u32 decoder, u32 flag1, u32 flag2, u32 discontinuityMode, u32 value);
i32 PEiStreamCtrlSetPipMode(void* pe, u32 mode);
// decoder: non-zero primary, 0 secondary; mode 0..5.
i32 PEiStreamCtrlConfigVideoDecoderMemory(void* pe, u32 decoder, _tagPE_VIDEO_DECODE_MEMORY_MODE mode);
i32 PEiStreamCtrlNotifyCurrentTitleTime(void* pe, u32 clockKind, u32 time);

// ---- media files ----------------------------------------------------------------

// Both are refused by the command task (PE_NOT_SUPPORTED).
i32 PEiStreamCtrlConfigDivXtoPES(void* pe, u32 a, u32 b, u32 c);
i32 PEiStreamCtrlConfigASFtoPES(void* pe, u32 a, u32 b, u32 c);
i32 PEiStreamCtrlConfigDivXSubtitle(void* pe, u32 value, divx_vids_bitmapinfo* bitmapInfo);
i32 PEiStreamCtrlConfigDivXSubtitleCntl(void* pe, u32 value, int control);
i32 PEiStreamCtrlOpenDivXSubtitle(void* pe, divx_subtitle_open_settings* settings);
i32 PEiStreamCtrlCloseDivXSubtitle(void* pe);

// ---- capture and images ---------------------------------------------------------

i32 PEiStreamCtrlGetVideoDecodeStatus(void* pe, _tagPE_VIDEO_DECODE_STATUS* status,
                                      _tagPE_ISTREAMCTRL_INPUT input);
// The image record must name a buffer of at least width x height x 4 bytes.
i32 PEiStreamCtrlOpenCaptureVideoPS(void* pe, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image, u32 streamId,
                                    u32 subStreamId, _tagPE_ISTREAMCTRL_INPUT input,
                                    _tagPE_ISTREAMCTRL_VIDEO_TYPE type);
i32 PEiStreamCtrlOpenCaptureVideoTS(void* pe, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image, u32 pid,
                                    _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type);
i32 PEiStreamCtrlCloseCaptureVideo(void* pe);
i32 PEiStreamCtrlDecodeImage(void* pe, void* data, u32 size, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image,
                             void* context);

// ---- answered at once -----------------------------------------------------------

// The primary audio type; *attributes receives its sampling frequency and
// channel layout (words 0 and 1). 26 (none) and nothing written without a
// handle or record.
_tagPE_ISTREAMCTRL_AUDIO_TYPE PEiStreamCtrlGetAudioType(void* pe,
                                                        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes);
// The primary video type; 12 (none) without a handle.
_tagPE_ISTREAMCTRL_VIDEO_TYPE PEiStreamCtrlGetVideoType(void* pe);
// Fills the block for the rate (thousandths), the direction and the stream
// type configured; posts nothing. 0.
u32 PEiStreamCtrlConfigPlayRateParam(void* pe, u32 rate, u32 direction, _tagPE_ISTREAMCTRL_PLAYRATE* block);
// PE_INVALID_HANDLE for a null record, else 0.
u32 PEiStreamCtrlGetDefaultAudioAttributes(void* pe, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes);
u32 PEiStreamCtrlGetDefaultVideoAttributes(void* pe, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
u32 PEiStreamCtrlGetDefaultSubtitleAttributes(void* pe, _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes);

// The primary decoder's status, read under the platform mutex.
u32 PEiStreamCtrlGetDecodeStatus(void* pe, bdvd_decode_status* status);
u32 PEiStreamCtrlGetSCR(void* pe, u32* scr);                           // 45 kHz
u32 PEiStreamCtrlGetVidPTS(void* pe, u32* pts, u32* stc, u32* extra);  // extra may be null
u32 PEiStreamCtrlGetAudPTS(void* pe, u32* pts, u32* stc);
// 16 bytes of channel description text, no terminating zero; out need not be aligned.
u32 PEiStreamCtrlGetAudChannels(void* pe, void* out);

// 0 unless a BD-ROM stream is configured; else the IG decoder's answer.
u32 PEiStreamCtrlIsButtonSelected(void* pe);
u32 PEiStreamCtrlIsPopupOn(void* pe);
// *model = 1 for a pop-up menu stream, else 0.
u32 PEiStreamCtrlGetIGUserInterfaceModel(void* pe, u32* model);

}  // extern "C"
