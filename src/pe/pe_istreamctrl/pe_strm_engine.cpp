// The command task "PECmds": the only executor of stream-control commands.
#include "pe/pe_istreamctrl/pe_strm_engine.h"

#include <array>
#include <cstring>

#include "cStream.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/log.h"

namespace strm_engine {

void Mute(const Handle& h, u32 reasons) { (void)peAudioMute(h.hPE, reasons); }
void UnMute(const Handle& h, u32 reasons) { (void)peAudioUnMute(h.hPE, reasons); }
u32 TrickMute(const Handle& h) { return h.StreamType == kTypeBdrom ? kMuteTrickBD : kMuteTrick; }
u32 PlatformMutex(const Handle& h) { return h.hPE ? h.hPE->semBdvdMutex : 0; }

PlatformLock::PlatformLock(const Handle& h) : sem_{PlatformMutex(h)} {
    if (sem_) OS_SemTakeTrack(sem_, OS_WAIT_FOREVER, __FILE__, __LINE__);
}
PlatformLock::~PlatformLock() {
    if (sem_) OS_SemGive(sem_);
}

cPEConsumer* ConsumerOf(const Handle& h, u32 input) {
    return input < PE_ISTREAMCTRL_INPUT_COUNT ? h.consumer[input] : nullptr;
}

u32 MissingConsumer(const char* name, u32 input) {
    AppLog("%s -- PE_INVALID_STATE (no consumer for input %u)", name, input);
    return PE_INVALID_STATE;
}

namespace {

constexpr u32 kCommandCount = 71;  // codes 0 to 70

using Handler = u32 (*)(Handle&, const Command&);

u32 Exit(Handle& h, const Command&) {
    h.fExit = 1;
    return 0;
}

u32 NoEffect(Handle&, const Command&) { return 0; }

constexpr auto kCommands = [] {
    std::array<Handler, kCommandCount> row{};  // an empty row is an invalid command
    row[0] = Exit;
    row[1] = Configure;
    row[2] = Reset;
    row[3] = SetGraphicsMode;
    row[4] = AttachInput;
    row[5] = AddPrimaryVideo;
    row[6] = AddSecondaryVideoPS;
    row[7] = AddPrimaryVideo;
    row[8] = AddStereoVideo;
    row[9] = [](Handle& h, const Command& c) {
        return peiStrmDemuxSecondaryVideoTS(&h, U(c.a1), I(c.a2), I(c.a3), P<_tagPE_ISTREAMCTRL_SYNC>(c.a4),
                                            P<_tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES>(c.a5));
    };
    row[10] = AddAudioWithMute;
    row[11] = AddSecondaryAudioPS;
    row[12] = AddAudioWithMute;
    row[13] = AddAudioWithMute;
    row[14] = AddSubpicPS;
    row[15] = [](Handle& h, const Command& c) { return peiStrmDemuxPGTS(&h, U(c.a1), I(c.a2), false, 255); };
    row[16] = AddStereoGraphics;
    row[17] = [](Handle& h, const Command& c) { return peiStrmDemuxIGTS(&h, U(c.a1), I(c.a2), false, 255); };
    row[18] = AddStereoGraphics;
    row[19] = [](Handle& h, const Command& c) {
        return peiStrmDemuxSubtextTS(&h, U(c.a1), I(c.a2), static_cast<u8>(c.a3), U(c.a4),
                                     P<_tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES>(c.a5), 255);
    };
    row[20] = [](Handle& h, const Command& c) {
        return peiStrmDemuxSSSubtextTS(&h, U(c.a1), I(c.a2), static_cast<u8>(c.a3), U(c.a4),
                                       static_cast<u8>(c.a5),
                                       P<_tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES>(c.a6));
    };
    row[21] = RemoveVideo;
    row[22] = [](Handle& h, const Command&) { return peiStrmRemoveSecondaryVideo(&h); };
    row[23] = RemoveAudio;
    row[24] = RemoveSecondaryAudio;
    row[25] = [](Handle& h, const Command&) { return peiStrmRemoveSubPic(&h); };
    row[26] = [](Handle& h, const Command&) { return peiStrmRemovePG(&h); };
    row[27] = [](Handle& h, const Command&) { return peiStrmRemoveIG(&h); };
    row[28] = [](Handle& h, const Command&) { return peiStrmRemoveST(&h); };
    row[29] = Prefill;
    row[30] = RunEngine;
    row[31] = Stop;
    row[32] = StopStream;
    row[33] = Pause;
    row[34] = Pause;
    row[35] = PauseAtPts;
    row[36] = Still;
    row[37] = Resume;
    row[38] = ResumeStream;
    row[39] = Flush;
    row[40] = [](Handle& h, const Command& c) {
        return peiStrmRequestDecodeDoneEvent(h.EngineState, h.StreamType, I(c.a1), h.consumer);
    };
    row[41] = Step;
    row[42] = GetEngineState;
    row[43] = GetStreamState;
    row[44] = [](Handle& h, const Command& c) {
        return peiStrmGetRate(h.EngineState, h.StreamType, P<_tagPE_ISTREAMCTRL_PLAYRATE>(c.a1), h.consumer,
                              I(c.a3));
    };
    row[45] = SetRate;
    row[46] = DvdButton;
    row[47] = HdDvdButton;
    row[48] = [](Handle& h, const Command& c) {
        return peiStrmSendIGCmd(h.hIGDecoder, U(c.a1), c.a2, U(c.a3), static_cast<u8>(c.a4));
    };
    row[49] = SetVideoSrcFormat;
    row[50] = SetVideoSrcAspectRatio;
    row[51] = NoEffect;  // custom source aspect ratio
    row[52] = SetDisplayLayerAspectRatio;
    row[54] = DivxSubtitle;
    row[55] = DivxSubtitleCntl;
    row[57] = OpenDivxSubtitle;
    row[58] = CloseDivxSubtitle;
    row[60] = SetVideoFrameRate;
    row[61] = SetTsmMode;
    row[62] = GetVideoDecodeStatus;
    row[63] = OpenCaptureVideoPS;
    row[64] = OpenCaptureVideoTS;
    row[65] = CloseCaptureVideo;
    row[66] = DecodeThumbnailImage;
    row[68] = NotifyCurrentTitleTime;
    row[69] = ConfigDecoderMemory;
    row[70] = SetPipMode;
    // 53 (DivX to PES) and 59 (ASF to PES) stay empty: answered as invalid.
    // 56 and 67 name no command at all and are answered the same way.
    return row;
}();

}  // namespace

u32 RunCommand(Handle& h, const Command& c) {
    const Handler run = c.code < kCommands.size() ? kCommands[c.code] : nullptr;
    if (!run) {
        AppLog("peiStrmEngine() -- INVALID COMMAND (0x%x)\n", c.code);
        return PE_NOT_SUPPORTED;
    }
    return run(h, c);
}

void CarryOut(Handle& h, u8* message) {
    Command command{};
    std::memcpy(&command, message, sizeof command);
    // The exit flag may have been set while the task waited: what was queued
    // before the exit command is answered, not run.
    u32 result = PE_FAILURE;
    if (!h.fExit || command.code == 0) {
        result = RunCommand(h, command);
    } else {
        AppLog("peiStrmEngine() -- exiting, command %u not run", command.code);
    }
    // The result is written before the caller is woken, and the caller is
    // woken before the message goes back to the free list.
    if (command.pResult) *command.pResult = static_cast<i32>(result);
    if (command.semReply) OS_SemGive(command.semReply);
    h.pCmdStream->ReleaseMsg(message);
}

void AnswerQueued(Handle& h) {
    if (!h.pCmdStream) return;
    while (u8* message = h.pCmdStream->ReceiveMsg(OS_NO_WAIT)) CarryOut(h, message);
}

}  // namespace strm_engine

u32 peiStrmEngine(tagISTREAMCTRLHANDLE* handle) {
    while (!handle->fExit) {
        u8* message = handle->pCmdStream->ReceiveMsg(OS_WAIT_FOREVER);
        if (!message) {
            // Only a queue taken away under the task gets here; nothing can
            // arrive any more and there is no message to complete.
            AppLog("peiStrmEngine() -- command stream receive failed, ending the task");
            break;
        }
        strm_engine::CarryOut(*handle, message);
    }
    // Callers queued behind the exit would otherwise wait for an answer that
    // never comes; each gets PE_FAILURE before the task ends.
    strm_engine::AnswerQueued(*handle);
    OS_TaskExit();
    return 0;
}
