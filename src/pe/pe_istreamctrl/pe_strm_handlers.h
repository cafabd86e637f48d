// The handlers that the stream-control command task ("PECmds") calls, the
// decoder-event relay ("PEDecEvnt") with its platform callback, and the
// platform decoders that stream control owns.
//
// Everything here runs on the command task unless its comment says otherwise;
// the PE platform mutex (tagPEHANDLE::semBdvdMutex) is taken around the
// platform calls.
//
// Decisions recorded here:
// - Stream ids and PIDs travel as u32, as the command message carries them;
//   a dependent-view PID of 0xFFFFFFFF means none.
// - The stream-id record of the program-stream audio command is
//   tagPE_ISTREAMCTRL_STREAM_ID (two words: stream id, sub-stream id).
// - The AVC 5.1 surface is a pointer (the handle's pAVC51Surface), null none.
// - The region-offset flag of the subtitle attributes is the low byte of
//   word 40 (the word the default record leaves 0).
// - The per-input buffer streams ("bufstrm") carry one payload pointer per
//   slot, so their message size is sizeof(void*), not 4.
// - A handler whose input is accepted but has no consumer refuses with
//   PE_INVALID_STATE instead of calling through a null consumer.
// - A change of the video decode memory mode that would rebuild the payload
//   pool while a payload is handed out is refused with PE_INVALID_STATE.
// - The reset and the release after a failed configuration empty every
//   consumer slot before the first Reset, and delete a consumer only once the
//   playback it fed is closed (input 3's is input 2's) and the decoder-event
//   relay has finished the event it was handling when the slots were emptied
//   (waited for at most 2 s, then logged).
// - peiStrmKillTasks takes its two wake-up messages without waiting; with
//   none free the task wakes on a queued message and sees the exit flag.
#pragma once

#include <atomic>

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer/pe_types.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "util/types.h"

class cPEConsumer;
class cStream;
struct tag_IGInfo;
struct _IDirectFBDisplayLayer;

// Stream-id record of command 10 (program-stream audio).
struct tagPE_ISTREAMCTRL_STREAM_ID {
    u32 streamId;
    u32 subStreamId;
};

// A message of "PE_CALLBACK": nine words (layout in the relay). Code 0 is
// the stop message of peiStrmKillTasks.
struct tagPE_DECODER_EVENT_MSG {
    u32 word[9];
};
static_assert(sizeof(tagPE_DECODER_EVENT_MSG) == 36);

// Data of PE event 0x4000 (PE_EVENT_PTS); the listener's result is the
// current presentation time.
struct tagPE_ISTREAMCTRL_PTS_RECORD {
    u32 pts;
    u32 pts2;          // second presentation time
    u32 stc;           // the decoder's system clock
    u32 ticks;         // OS_GetTicks when the decoder reported it
    u32 data1;         // the decoder event's first data word
    u32 secondaryPip;  // 1: secondary decoder with the pg consumer's picture-in-picture video
    u32 secondary;     // 1: event of the secondary decoder
    // The clip presenting on the main consumer, as decode done names it: the
    // decoder's words cannot carry a pointer on this host.
    void* context = nullptr;
};

// ---- process-wide decoder state ----------------------------------------------
// The primary decoder and its window live from the handle's creation to its
// deletion (absent only inside a memory-mode change); the secondary pair is
// opened on demand. Each is null when closed. Written on the command task and
// by the handle's creation/deletion; read by the decoder callback on platform
// threads.
extern std::atomic<bdvd_decode*> WexaDecode;
extern std::atomic<bdvd_decode_window*> WexaDecodeWindow;
extern std::atomic<bdvd_decode*> WexaDecodeScnd;
extern std::atomic<bdvd_decode_window*> WexaDecodeWindowScnd;
// 1 after a presentation start; cleared by peiStrmRun.
extern std::atomic<u32> fMainStarted;

// ---- consumer configuration and factory --------------------------------------
// 0; 0x80000003 bad stream type; 0x80000005 secondary window not opened;
// PE_INVALID_STATE; PE_OBJECT_MISSING (consumer not created); PE_FAILURE.
[[nodiscard]] u32 peiStrmConfig(tagISTREAMCTRLHANDLE* handle, _tagPE_ISTREAMCTRL_STREAM_TYPE type, u32 mutex);
// 0 or PE_FAILURE; goes on after a failed resource. Only the factory calls it.
[[nodiscard]] u32 peiStrmConfigConsumer(tagISTREAMCTRLHANDLE* handle, _tagPE_ISTREAMCTRL_INPUT input,
                                        _tagPE_ISTREAMCTRL_STREAM_TYPE type, u32 mutex);
// unbound: keep the secondary window open.
[[nodiscard]] u32 peiStrmReset(tagISTREAMCTRLHANDLE* handle, u32 mutex, bool unbound);
// Sets the exit flag, wakes and joins both tasks. Always 0; runs on the
// deleting thread.
u32 peiStrmKillTasks(tagISTREAMCTRLHANDLE* handle);

// ---- decoder resources ------------------------------------------------------
[[nodiscard]] u32 peiStrmConfigPrimaryDecoder(tagISTREAMCTRLHANDLE* handle);
u32 peiStrmResetPrimaryDecoder();
[[nodiscard]] u32 peiStrmConfigSecondaryDecoder(tagISTREAMCTRLHANDLE* handle,
                                                _tagPE_ISTREAMCTRL_STREAM_TYPE type);
// 0, PE_FAILURE, PE_INVALID_STATE (secondary decoder open, or the payload pool
// is in use when it would have to be rebuilt), PE_INVALID_PARAM (mode not
// supported by the platform).
[[nodiscard]] u32 peiStrmConfigPrimaryDecoderMem(tagISTREAMCTRLHANDLE* handle,
                                                 _tagPE_VIDEO_DECODE_MEMORY_MODE mode);
// size in: bytes wanted; out: bytes obtained (0 on failure). The block or null.
void* peiStrmAllocateAVC51DecoderMem(tagISTREAMCTRLHANDLE* handle, u32* size);
// 0, or PE_INVALID_STATE without a surface.
u32 peiStrmReleaseAVC51DecoderMem(tagISTREAMCTRLHANDLE* handle);
bdvd_video_mem_mode peiStrm_PE2bdvd_VideoDecodeMemMode(_tagPE_VIDEO_DECODE_MEMORY_MODE mode);

// ---- decoder-event relay ----------------------------------------------------
// Registered with bdvd_decode_open for both decoders; context is the handle.
// Runs on platform threads and never blocks.
int peDecodeNotify_cb(bdvd_decode* decoder, bdvd_decode_event_e event, u32 data1, u32 data2, u32 data3,
                      u32 data4, u32 data5, u32 data6, const bdvd_decode_pts_report* pts, void* context);
// Body of "PEDecEvnt"; 0 when it ends.
u32 peiStrmDecoderEventTask(void* handle);

// ---- elementary-stream selection --------------------------------------------
[[nodiscard]] u32 peiStrmDemuxVideoPS(tagISTREAMCTRLHANDLE* handle, u32 streamId, u32 subStreamId,
                                      _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                      _tagPE_ISTREAMCTRL_SYNC* sync,
                                      _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
[[nodiscard]] u32 peiStrmDemuxVideoTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                      _tagPE_ISTREAMCTRL_VIDEO_TYPE type, _tagPE_ISTREAMCTRL_SYNC* sync,
                                      _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
[[nodiscard]] u32 peiStrmDemuxSSVideoTS(tagISTREAMCTRLHANDLE* handle, u32 pid, u32 reserved, u32 dependentPid,
                                        _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                        _tagPE_ISTREAMCTRL_SYNC* sync,
                                        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
[[nodiscard]] u32 peiStrmDemuxSecondaryVideoTS(tagISTREAMCTRLHANDLE* handle, u32 pid,
                                               _tagPE_ISTREAMCTRL_INPUT input,
                                               _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                               _tagPE_ISTREAMCTRL_SYNC* sync,
                                               _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes);
[[nodiscard]] u32 peiStrmDemuxAudioPS(tagISTREAMCTRLHANDLE* handle, const tagPE_ISTREAMCTRL_STREAM_ID* ids,
                                      u32 subStreamId, _tagPE_ISTREAMCTRL_INPUT input,
                                      _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                      _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                      _tagPE_ISTREAMCTRL_SYNC* sync);
[[nodiscard]] u32 peiStrmDemuxAudioTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                      _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                      _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                      _tagPE_ISTREAMCTRL_SYNC* sync);
[[nodiscard]] u32 peiStrmDemuxSecondaryAudioTS(tagISTREAMCTRLHANDLE* handle, u32 pid,
                                               _tagPE_ISTREAMCTRL_INPUT input,
                                               _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                               _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                               _tagPE_ISTREAMCTRL_SYNC* sync);
[[nodiscard]] u32 peiStrmDemuxPGTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                   bool stereo, u8 offsetId);
[[nodiscard]] u32 peiStrmDemuxIGTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                   bool stereo, u8 offsetId);
[[nodiscard]] u32 peiStrmDemuxSubtextTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                        u8 encoding, u32 timeBase,
                                        _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes, u8 offsetId);
[[nodiscard]] u32 peiStrmDemuxSSSubtextTS(tagISTREAMCTRLHANDLE* handle, u32 pid,
                                          _tagPE_ISTREAMCTRL_INPUT input, u8 encoding, u32 timeBase,
                                          u8 offsetId, _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes);
u32 peiStrmRemoveSecondaryVideo(tagISTREAMCTRLHANDLE* handle);
u32 peiStrmRemoveSubPic(tagISTREAMCTRLHANDLE* handle);
u32 peiStrmRemovePG(tagISTREAMCTRLHANDLE* handle);
u32 peiStrmRemoveIG(tagISTREAMCTRLHANDLE* handle);
u32 peiStrmRemoveST(tagISTREAMCTRLHANDLE* handle);

// ---- play-state control -----------------------------------------------------
// consumers: the handle's consumer array (4 entries, null for unused inputs).
[[nodiscard]] u32 peiStrmAttachInputStream(i32 state, _tagPE_ISTREAMCTRL_STREAM_TYPE type,
                                           _tagPE_ISTREAMCTRL_INPUT input, cStream* stream,
                                           cPEConsumer** consumers);
[[nodiscard]] u32 peiStrmRun(i32 state, cPEConsumer** consumers, void* pe);
// Also called on the decoder-event task.
u32 peiStrmStop(i32 state, u32 stopMode, cPEConsumer** consumers, void* pe);
[[nodiscard]] u32 peiStrmFlush(i32 state, _tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input,
                               cPEConsumer** consumers);
[[nodiscard]] u32 peiStrmStillOnOff(i32 state, u32 on, cPEConsumer** consumers);
// Also called on the decoder-event task.
u32 peiStrmSetRate(i32 state, _tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_PLAYRATE* rate,
                   cPEConsumer** consumers, _tagPE_ISTREAMCTRL_INPUT input);
[[nodiscard]] u32 peiStrmGetRate(i32 state, _tagPE_ISTREAMCTRL_STREAM_TYPE type,
                                 _tagPE_ISTREAMCTRL_PLAYRATE* rate, cPEConsumer** consumers,
                                 _tagPE_ISTREAMCTRL_INPUT input);
[[nodiscard]] u32 peiStrmRequestDecodeDoneEvent(i32 state, _tagPE_ISTREAMCTRL_STREAM_TYPE type,
                                                _tagPE_ISTREAMCTRL_INPUT input, cPEConsumer** consumers);
// Re-applies the trick-play mutes from the main consumer's rate. Always 0.
u32 peiStrmResume(tagISTREAMCTRLHANDLE* handle);
// The caller holds the PE platform mutex (except at handle creation and
// deletion). Always 0.
u32 peiStrmCloseSecondaryDecoder(bool closeWindow);
// Takes the PE platform mutex itself. PE status.
u32 peAudioPlayShortSilence(void* pe);

// ---- graphics ---------------------------------------------------------------
// Hook attached to every consumer: hands the event to peSendEvent(context, ...).
u32 peiStrmConsumerEvent_cb(void* context, u64 event, void* data, _tagPE_ISTREAMCTRL_INPUT input);
// Switches the graphics mode (0 to 10): creates the decoders of the new mode
// or, for 10 and after a failed switch, deletes every graphics decoder. A
// failed switch keeps the previous mode.
[[nodiscard]] u32 peiStrmSetGraphicsMode(tagISTREAMCTRLHANDLE* handle, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode);

// Configures one graphics plane (1 presentation, 2 interactive) for 2D or,
// with a configuration, stereoscopic output and creates its missing decoders;
// recreate first deletes them and re-applies the layer configuration. Runs
// on the command task and on the output configuration's callers. PE status.
[[nodiscard]] u32 peConfigGraphics(void* pe, tag_PE_PRESENTATION_PLANE plane, bool recreate, bool stereo,
                                   tag_PE_SS_CONFIG* config, unsigned char offsetId);
u32 peiStrmDeleteGraphicsDecoders(tagISTREAMCTRLHANDLE* handle, tag_PE_PRESENTATION_PLANE plane);
// Opens and configures the display layer behind a platform layer handle;
// *out is null on a failure (a layer obtained is released then).
[[nodiscard]] u32 peiStrmCreateDisplayLayer(void* pe, bdvd_dfb_ext_layer* layer,
                                            _IDirectFBDisplayLayer** out);
// Clears every surface of the layer to transparent when asked, then flips it.
// PE_FAILURE when the configuration, a surface or a clear step failed (a
// failed flip alone is only logged). On the sub-picture layer the caller
// holds the renderer's layer (SPURenderHoldLayer), as the two calls below do.
[[nodiscard]] u32 peiStrmRefreshDisplayLayer(_IDirectFBDisplayLayer* layer, bool clear);
// layer: the address of one of the PE handle's platform layer handles. The
// size change hides the layer while it is reconfigured and cleared; the same
// size touches nothing. This call and the next hold the renderer's layer
// while they work on the sub-picture layer.
[[nodiscard]] u32 peiStrmSetGraphicsSrcResolution(void* pe, bdvd_dfb_ext_layer** layer, u32 width,
                                                  u32 height);
// Places the layer's source rectangle and screen location for the graphics
// aspect (2 4:3, 3 16:9) as the output configuration gives them; the result
// is that of the final refresh.
[[nodiscard]] u32 peiStrmSetGraphicsAspectRatio(void* pe, bdvd_dfb_ext_layer** layer, u32 aspect);
// One IG command (0-17) as one call of the decoder: 0, PE_FAILURE when the
// decoder refused, PE_INVALID_PARAM for 18 and above. argument is
// pointer-sized: commands 12 and 16 hand back the activation record that
// PE_EVENT_IG_BUTTON_ACTIVATED carried as its user value.
[[nodiscard]] u32 peiStrmSendIGCmd(tag_IGInfo* decoder, u32 command, uintptr_t argument, u32 argument2,
                                   u8 flag);
// Attached to every IG decoder with the PE handle as context: raises the PE
// event of IG event 0-8 with its record and copies the listener's reply
// words back. IG status (0x70000 when peSendEvent answered 0).
u32 peiStrmGraphicsEvent_cb(void* context, u32 code, void* data);
