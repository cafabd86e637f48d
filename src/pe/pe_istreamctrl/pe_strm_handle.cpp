// Creation and deletion of the stream-control handle.
#include <new>

#include "cStream.h"
#include "os/os.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_engine.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/env.h"
#include "util/log.h"

std::atomic<u32> fEnableBDJBackground{1};
std::atomic<u32> fEnableStreamDeselect{0};
std::atomic<u32> fMuteCDDATrickPlay{0};
std::atomic<u32> fMemoryMode256MB{0};
std::atomic<u32> fPlayedAudioSilence{0};
std::atomic<u32> fStreamFlushed{0};

namespace {

// "PE_CALLBACK" carries nine 32-bit words (decoder event code and data, no
// pointers), so its messages keep the 36 bytes.
constexpr u32 kCallbackMessageSize = 9 * sizeof(u32);
constexpr u32 kCmdMessageSize = sizeof(tagPE_ISTREAMCTRL_CMD);

constexpr u32 kEventTaskPriority = 128;
constexpr u32 kCmdTaskPriority = 120;
constexpr u32 kTaskStack = 32768;

constexpr u32 kStartupSilenceMute = 0x40;

// How often the deletion looks for commands queued after the command task
// ended while it waits for callers.
constexpr i32 kCallerPollTicks = 10000;  // 10 ms

// How long the deletion waits for the display task to give back the
// presentation starts lent to it, and how often it looks.
constexpr u32 kLentWaitMsec = 2000;
constexpr u32 kLentPollMsec = 5;

bool Made(u32 id) { return id != 0 && id != OS_INVALID_HANDLE; }

u32 CommandTaskEntry(void* handle) { return peiStrmEngine(static_cast<tagISTREAMCTRLHANDLE*>(handle)); }

// A stream whose object, memory or set-up fails is not usable by the task
// that serves it, so creation treats any of these as a failure. The stream is
// built aside and handed over only once initialised: the primary decoder's
// callback may already look at the handle.
struct BuiltStream {
    cStream* stream = nullptr;
    u8* memory = nullptr;
};

bool MakeStream(BuiltStream& out, u32 messageSize, u32 depth, const char* name) {
    BuiltStream made;
    made.stream = new cStream;
    if (!made.stream) {
        AppLog("localPECreateiStreamCtrl: could not allocate the %s stream", name);
        return false;
    }
    made.memory = static_cast<u8*>(OS_MemAlloc(messageSize * depth));
    if (!made.memory) {
        AppLog("localPECreateiStreamCtrl: could not allocate the %s messages", name);
        StreamTearDown(made.stream, nullptr);
        return false;
    }
    if (made.stream->Initialize(made.memory, messageSize, static_cast<i32>(depth), name) != 0) {
        AppLog("localPECreateiStreamCtrl: could not initialise the %s stream", name);
        StreamTearDown(made.stream, made.memory);
        return false;
    }
    out = made;
    return true;
}

// The decoders are closed by then: nothing reads the fields any more.
void DestroyStreams(tagISTREAMCTRLHANDLE* h) {
    cStream* callback = h->pCallbackStream.get();
    h->pCallbackStream.publish(nullptr);
    StreamTearDown(callback, h->pCallbackStreamMemory);
    h->pCallbackStreamMemory = nullptr;
    StreamTearDown(h->pCmdStream, h->pCmdStreamMemory);
    h->pCmdStream = nullptr;
    h->pCmdStreamMemory = nullptr;
}

void DeleteSem(u32& sem) {
    if (Made(sem)) OS_SemDelete(sem);
    sem = 0;
}

// Streams first, then the semaphores in the order the deletion names; only
// what exists.
void ReleaseTransport(tagISTREAMCTRLHANDLE* h) {
    DestroyStreams(h);
    DeleteSem(h->semPtsEventSecondary);
    DeleteSem(h->semPtsEventPrimary);
    DeleteSem(h->semHandleMutex);
    DeleteSem(h->semReplyFree);
    for (u32& sem : h->semReply) DeleteSem(sem);
}

void ReadSwitches() {
    fEnableBDJBackground = EnvIsSet("disable_bd_j_background_layer") ? 0 : 1;
    fEnableStreamDeselect = EnvIsSet("enable_deselect_streams") ? 1 : 0;
    if (EnvGet("pe_mute_cdda_trickplay").value_or("") == "y") fMuteCDDATrickPlay = 1;
    fMemoryMode256MB = EnvIsSet("MemoryMode256MB") ? 1 : 0;
}

// Only the first creation of the process decides; later ones stay silent.
void StartupSilence(void* pe) {
    if (fPlayedAudioSilence) return;
    const auto choice = EnvGet("pe_play_silence_at_startup");
    if (choice && *choice == "n") {
        AppLog("%s: Skip sending of audio silence at startup\n", "localPECreateiStreamCtrl");
    } else if (choice && *choice == "y") {
        AppLog("%s: Sending un-muted audio silence to initialize audio DACs\n", "localPECreateiStreamCtrl");
        (void)peAudioPlayShortSilence(pe);
    } else {
        (void)peAudioMute(pe, kStartupSilenceMute);
        (void)peAudioPlayShortSilence(pe);
        (void)peAudioUnMute(pe, kStartupSilenceMute);
    }
    fPlayedAudioSilence = 1;
}

void CloseDecoders() {
    (void)peiStrmCloseSecondaryDecoder(true);
    (void)peiStrmResetPrimaryDecoder();
}

// Deleting while callers wait is their error, but none of them may touch the
// handle once it is released. Every synchronous caller holds a unit of
// semReplyFree until its last touch of the handle, so holding all nine means
// none is left; a caller still waiting for a unit then wakes with PE_FAILURE
// when the semaphore is deleted. The command task has ended, so what callers
// queue meanwhile is answered here (PE_FAILURE), or they would never let go.
void WaitForCallers(tagISTREAMCTRLHANDLE* h) {
    for (u32 held = 0; held < PE_ISTREAMCTRL_REPLY_SEMAPHORES;) {
        strm_engine::AnswerQueued(*h);
        const int taken = OS_SemTakeTrack(h->semReplyFree, kCallerPollTicks, __FILE__, __LINE__);
        if (taken == 0) {
            ++held;
        } else if (taken != OS_TIMEOUT) {
            AppLog("localPEDeleteiStreamCtrl: reply semaphores unusable (%d), not waiting for callers",
                   taken);
            return;
        }
    }
}

// The display task may still hold presentation starts of this handle (its
// message 11 carries the handle and a "PE_CALLBACK" message). Called with the
// decoders closed, so no more are lent, and with fExit set, so that the
// display task no longer asks this stream control for anything while it
// finishes one. Bounded: a display task stuck elsewhere must not keep the
// deletion forever.
void WaitForLentPresentationStarts(tagISTREAMCTRLHANDLE* h) {
    for (u32 waited = 0; h->presentationStartsLent.load(std::memory_order_acquire) != 0;
         waited += kLentPollMsec) {
        if (waited >= kLentWaitMsec) {
            AppLog(
                "localPEDeleteiStreamCtrl: %u presentation start(s) still with the display task after %u ms",
                h->presentationStartsLent.load(), kLentWaitMsec);
            return;
        }
        (void)OS_TaskDelayMsec(kLentPollMsec);
    }
}

void FreeHandle(tagISTREAMCTRLHANDLE* h) {
    h->~tagISTREAMCTRLHANDLE();
    OS_MemFree(h);
}

}  // namespace

tagISTREAMCTRLHANDLE* localPECreateiStreamCtrl(void* pe) {
    void* memory = OS_MemAlloc(sizeof(tagISTREAMCTRLHANDLE));
    if (!memory) {
        AppLog("localPECreateiStreamCtrl: could not allocate the handle");
        CloseDecoders();
        return nullptr;
    }
    auto* h = new (memory) tagISTREAMCTRLHANDLE{};
    h->EngineState = PE_ENGINE_STATE_NOT_CONFIGURED;
    h->StreamType = PE_ISTREAMCTRL_STREAM_TYPE_NONE;
    h->PrimaryVideoType = PE_ISTREAMCTRL_VIDEO_TYPE_NONE;
    h->PrimaryAudioType = PE_ISTREAMCTRL_AUDIO_TYPE_NONE;
    h->GraphicsMode = 10;
    // "none" rather than whatever the block held: the relay compares against it.
    h->LastDecodeDonePrimary = 0xFFFFFFFF;
    h->LastDecodeDoneSecondary = 0xFFFFFFFF;
    h->f3DTrickPlay = 1;
    fStreamFlushed = 0;

    bool ok = peiStrmConfigPrimaryDecoder(h) == 0;
    if (ok) {
        h->hPE = static_cast<tagPEHANDLE*>(pe);
        for (u32& sem : h->semReply) {
            sem = OS_SemBCreate(0, 0);
            if (!Made(sem)) {
                ok = false;
                break;
            }
        }
    }
    if (ok) ok = Made(h->semHandleMutex = OS_SemBCreate(0, 1));
    if (ok)
        ok = Made(h->semReplyFree = OS_SemCCreateNamed(0, PE_ISTREAMCTRL_REPLY_SEMAPHORES, "PEReplyFree"));
    if (ok) ok = Made(h->semPtsEventPrimary = OS_SemCCreate(0, 4));
    if (ok) ok = Made(h->semPtsEventSecondary = OS_SemCCreate(0, 4));
    if (ok) {
        BuiltStream cmd;
        ok = MakeStream(cmd, kCmdMessageSize, PE_ISTREAMCTRL_CMD_DEPTH, "PE_CMD");
        h->pCmdStream = cmd.stream;
        h->pCmdStreamMemory = cmd.memory;
    }
    if (ok) {
        BuiltStream callback;
        ok = MakeStream(callback, kCallbackMessageSize, PE_ISTREAMCTRL_CALLBACK_DEPTH, "PE_CALLBACK");
        h->pCallbackStreamMemory = callback.memory;
        h->pCallbackStream.publish(callback.stream);  // the decoder callback reads it from now on
    }
    if (ok) {
        const u32 task = OS_TaskSpawnParam("PEDecEvnt", kEventTaskPriority, kTaskStack,
                                           peiStrmDecoderEventTask, static_cast<void*>(h), 0);
        if (Made(task)) {
            h->hEventTask = task;
        } else {
            AppLog("Error Spawning PE Event Task");
            ok = false;
        }
    }
    if (ok) {
        const u32 task = OS_TaskSpawnParam("PECmds", kCmdTaskPriority, kTaskStack, CommandTaskEntry,
                                           static_cast<void*>(h), 0);
        if (Made(task)) {
            h->hCmdTask = task;
        } else {
            AppLog("Error Spawning PE Command Task");
            ok = false;
        }
    }
    if (!ok) {
        if (h->hCmdTask || h->hEventTask) (void)peiStrmKillTasks(h);
        // The decoders call back into the handle's callback stream from their
        // own threads: close them before the stream and the handle go.
        CloseDecoders();
        h->fExit = 1;
        WaitForLentPresentationStarts(h);
        ReleaseTransport(h);
        FreeHandle(h);
        return nullptr;
    }

    ReadSwitches();
    StartupSilence(pe);
    h->f3DTrickPlay = EnvIsSet("enable_3d_trickplay") ? 0 : 1;
    return h;
}

u32 localPEDeleteiStreamCtrl(tagISTREAMCTRLHANDLE* handle) {
    if (!handle) return PE_INVALID_HANDLE;
    if (handle->EngineState != PE_ENGINE_STATE_NOT_CONFIGURED) return PE_INVALID_STATE;
    (void)peiStrmKillTasks(handle);  // sets fExit first
    WaitForCallers(handle);
    CloseDecoders();  // before the callback stream the decoders post to
    WaitForLentPresentationStarts(handle);
    ReleaseTransport(handle);
    FreeHandle(handle);
    return 0;
}
