// Internal to the command task "PECmds": the commands it carries out itself,
// grouped by file, and the helpers they share.
#pragma once

#include "os/os.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "util/types.h"

class cPEConsumer;

namespace strm_engine {

using Command = tagPE_ISTREAMCTRL_CMD;
using Handle = tagISTREAMCTRLHANDLE;

// Audio mute reasons of the output configuration.
enum : u32 {
    kMuteTrick = 1,           // trick play, pause, step, stop; every stream type but BD-ROM
    kMutePausePrimary = 2,    // pausing input 0
    kMutePauseSecondary = 4,  // pausing input 1
    kMuteTrickBD = 6,         // trick play, pause, step, stop on BD-ROM
    kMuteAudioChange = 128,   // audio change or flush, stream types other than BD-ROM
    kMuteFlushPrimary = 256,  // BD-ROM: flush of an input with a primary audio decoder
    kMuteSecondary = 512,     // BD-ROM: secondary audio change, flush of an input with one
    kMutePrimaryChange = 768,
    kMuteResetAll = 1 | 2 | 4 | 128 | 256 | 512,
};

enum : i32 {
    kTypeCdda = 2,
    kTypeBdrom = 4,
    kTypeDvd = 5,
    kTypeDvdVr = 6,
    kTypeBdav = 17,
};

inline u32 U(uintptr_t word) { return static_cast<u32>(word); }
inline i32 I(uintptr_t word) { return static_cast<i32>(static_cast<u32>(word)); }
template <class T>
T* P(uintptr_t word) {
    return reinterpret_cast<T*>(word);
}

void Mute(const Handle& h, u32 reasons);
void UnMute(const Handle& h, u32 reasons);
// 6 on BD-ROM, else 1.
u32 TrickMute(const Handle& h);
// The PE platform mutex (0 without a PE handle).
u32 PlatformMutex(const Handle& h);

// Holds the PE platform mutex for its scope.
class PlatformLock {
public:
    explicit PlatformLock(const Handle& h);
    ~PlatformLock();
    PlatformLock(const PlatformLock&) = delete;
    PlatformLock& operator=(const PlatformLock&) = delete;

private:
    u32 sem_;
};

// The consumer of an input, or null (also for inputs outside 0 to 3).
cPEConsumer* ConsumerOf(const Handle& h, u32 input);
// Logs "<name> -- PE_INVALID_STATE (no consumer for input N)"; PE_INVALID_STATE.
u32 MissingConsumer(const char* name, u32 input);

// Runs one command; the task loop completes it with the result.
u32 RunCommand(Handle& h, const Command& c);

// Carries out one received message and completes it: the result is written,
// the caller woken, the message released. Once the exit flag is set only
// command 0 runs; any other is answered PE_FAILURE.
void CarryOut(Handle& h, u8* message);
// Completes every message queued on the command stream without waiting for
// more (CarryOut, so with PE_FAILURE once the exit flag is set).
void AnswerQueued(Handle& h);

// ---- stream selection (pe_strm_engine_select.cpp) ------------------------
u32 SetGraphicsMode(Handle& h, const Command& c);       // 3
u32 AddPrimaryVideo(Handle& h, const Command& c);       // 5, 7
u32 AddSecondaryVideoPS(Handle& h, const Command& c);   // 6
u32 AddStereoVideo(Handle& h, const Command& c);        // 8
u32 AddAudioWithMute(Handle& h, const Command& c);      // 10, 12, 13
u32 AddSecondaryAudioPS(Handle& h, const Command& c);   // 11
u32 AddSubpicPS(Handle& h, const Command& c);           // 14
u32 AddStereoGraphics(Handle& h, const Command& c);     // 16, 18
u32 RemoveVideo(Handle& h, const Command& c);           // 21
u32 RemoveAudio(Handle& h, const Command& c);           // 23
u32 RemoveSecondaryAudio(Handle& h, const Command& c);  // 24

// ---- play state (pe_strm_engine_play.cpp) ------------------------------------
u32 Configure(Handle& h, const Command& c);       // 1
u32 Reset(Handle& h, const Command& c);           // 2
u32 AttachInput(Handle& h, const Command& c);     // 4
u32 Prefill(Handle& h, const Command& c);         // 29
u32 RunEngine(Handle& h, const Command& c);       // 30
u32 Stop(Handle& h, const Command& c);            // 31
u32 StopStream(Handle& h, const Command& c);      // 32
u32 Pause(Handle& h, const Command& c);           // 33, 34
u32 PauseAtPts(Handle& h, const Command& c);      // 35
u32 Still(Handle& h, const Command& c);           // 36
u32 Resume(Handle& h, const Command& c);          // 37
u32 ResumeStream(Handle& h, const Command& c);    // 38
u32 Flush(Handle& h, const Command& c);           // 39
u32 Step(Handle& h, const Command& c);            // 41
u32 GetEngineState(Handle& h, const Command& c);  // 42
u32 GetStreamState(Handle& h, const Command& c);  // 43
u32 SetRate(Handle& h, const Command& c);         // 45

// ---- button highlights (pe_strm_engine_buttons.cpp) --------------------------
u32 DvdButton(Handle& h, const Command& c);    // 46
u32 HdDvdButton(Handle& h, const Command& c);  // 47

// ---- presentation and decoder settings (pe_strm_engine_present.cpp) ----------
u32 SetVideoSrcFormat(Handle& h, const Command& c);           // 49
u32 SetVideoSrcAspectRatio(Handle& h, const Command& c);      // 50
u32 SetDisplayLayerAspectRatio(Handle& h, const Command& c);  // 52
u32 SetTsmMode(Handle& h, const Command& c);                  // 61
u32 GetVideoDecodeStatus(Handle& h, const Command& c);        // 62
u32 SetVideoFrameRate(Handle& h, const Command& c);           // 60
u32 OpenCaptureVideoPS(Handle& h, const Command& c);          // 63
u32 OpenCaptureVideoTS(Handle& h, const Command& c);          // 64
u32 CloseCaptureVideo(Handle& h, const Command& c);           // 65
u32 DecodeThumbnailImage(Handle& h, const Command& c);        // 66
u32 NotifyCurrentTitleTime(Handle& h, const Command& c);      // 68
u32 ConfigDecoderMemory(Handle& h, const Command& c);         // 69
u32 SetPipMode(Handle& h, const Command& c);                  // 70

// ---- DivX subtitles (pe_strm_engine_divx.cpp) ---------------------------------
u32 DivxSubtitle(Handle& h, const Command& c);       // 54
u32 DivxSubtitleCntl(Handle& h, const Command& c);   // 55
u32 OpenDivxSubtitle(Handle& h, const Command& c);   // 57
u32 CloseDivxSubtitle(Handle& h, const Command& c);  // 58

}  // namespace strm_engine
