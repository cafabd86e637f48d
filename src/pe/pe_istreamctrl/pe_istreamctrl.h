// The stream-control handle, its command message and the command transport:
// every stream-control command travels from the caller's task to the command
// task "PECmds" as one message of the "PE_CMD" stream; a synchronous caller
// sleeps on a reply semaphore until the task has written its result.
//
// Decisions recorded here:
// - The command message keeps its nine words, but the result pointer and the
//   six arguments are pointer-sized (uintptr_t): arguments carry records on the
//   caller's stack, streams and out words on this 64-bit host.
// - A waiting caller owns its reply semaphore until it has read its result
//   (semReplyFree, replyReserved): in plain rotation a tenth waiter could be
//   woken with another caller's result, or with success for a command that
//   had not run. A caller still waiting for a free reply semaphore when the
//   handle goes away gets PE_FAILURE.
// - Creation fails (and unwinds) when a message stream cannot be allocated or
//   initialised, since neither task can work without its stream.
// - The decoders are closed before the streams and the handle are released,
//   on deletion and on a failed creation: their callback posts to the
//   handle's "PE_CALLBACK" stream from platform threads.
// - Once the exit flag is set the command task runs nothing but command 0:
//   every command it still finds queued is answered with PE_FAILURE before it
//   ends, and the deletion answers the same way what callers queue after that.
// - The deletion waits until no caller holds a reply semaphore (every unit of
//   semReplyFree is back) before it tears anything down, so no woken caller
//   touches a released handle. Deleting while callers wait stays the callers'
//   error: they get PE_FAILURE.
// - Once the decoders are closed, the deletion waits (up to 2 s) until the
//   output configuration's display task has given back every presentation
//   start lent to it (presentationStartsLent): that message carries the
//   handle and one of its "PE_CALLBACK" messages.
// - The message streams are built aside and stored in the handle only once
//   they are usable: the primary decoder, opened first, may already call back
//   with the handle as its context.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

class cPEConsumer;
class cStream;
struct bdvd_playback;
struct tag_PGInfo;
struct tag_IGInfo;
struct _IDirectFBDisplayLayer;

enum : u32 {
    PE_ISTREAMCTRL_REPLY_SEMAPHORES = 9,
    PE_ISTREAMCTRL_CMD_DEPTH = 8,        // messages of "PE_CMD"
    PE_ISTREAMCTRL_CALLBACK_DEPTH = 11,  // messages of "PE_CALLBACK"
};

// Engine states (the handle's EngineState).
enum : i32 {
    PE_ENGINE_STATE_NOT_CONFIGURED = 0,
    PE_ENGINE_STATE_CONFIGURED = 1,  // consumers exist
    PE_ENGINE_STATE_READY = 2,       // every input the stream type needs is attached
    PE_ENGINE_STATE_RUNNING = 3,
};

// The callback stream's field: the decoder callback reads it on platform
// threads while creation and deletion write it, so it is published with a
// release store and every read (also through -> and the conversion) is an
// acquire load.
struct PublishedStream : std::atomic<cStream*> {
    PublishedStream() noexcept : std::atomic<cStream*>(nullptr) {}
    cStream* get() const noexcept { return load(std::memory_order_acquire); }
    operator cStream*() const noexcept { return get(); }
    cStream* operator->() const noexcept { return get(); }
    void publish(cStream* stream) noexcept { store(stream, std::memory_order_release); }
};

// Allocated with OS_MemAlloc and constructed in place by localPECreateiStreamCtrl.
// Words that the command task writes and other tasks (the decoder-event task,
// the consumers' tasks, callers of the type getters) read without a lock are
// atomic.
struct tagISTREAMCTRLHANDLE {
    tagPEHANDLE* hPE;              // back-pointer, set once the primary decoder is open
    std::atomic<i32> EngineState;  // PE_ENGINE_STATE_*
    std::atomic<_tagPE_ISTREAMCTRL_STREAM_TYPE> StreamType;       // 18 none
    std::atomic<_tagPE_ISTREAMCTRL_VIDEO_TYPE> PrimaryVideoType;  // 12 none
    std::atomic<_tagPE_ISTREAMCTRL_AUDIO_TYPE> PrimaryAudioType;  // 26 none
    u32 SecondaryAudioType;
    std::atomic<_tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY> PrimaryAudioSamplingFrequency;
    std::atomic<_tagPE_ISTREAMCTRL_AUDIO_CHANNELS> PrimaryAudioChannels;
    u32 SecondaryAudioChannels;  // second word of the secondary audio attributes
    std::atomic<_tagPE_ISTEAMCTRL_GRAPHICS_MODE> GraphicsMode;  // 10 no graphics
    u32 semHandleMutex;                                         // guards the choice of the reply semaphore
    u32 hCmdTask;                                               // "PECmds"
    u32 hEventTask;                                             // "PEDecEvnt"
    cStream* pCmdStream;                                        // "PE_CMD"
    u8* pCmdStreamMemory;
    PublishedStream pCallbackStream;  // "PE_CALLBACK"
    u8* pCallbackStreamMemory;
    u32 semReply[PE_ISTREAMCTRL_REPLY_SEMAPHORES];  // created taken
    u32 semPtsEventPrimary;                         // OS_SemCCreate(0, 4)
    u32 semPtsEventSecondary;
    std::atomic<u32> fExit;  // 1 ends both tasks
    // Written by the command task, read by the configuration on other tasks.
    std::atomic<u32> PrimarySrcWidth;
    std::atomic<u32> PrimarySrcHeight;
    std::atomic<u32> SecondarySrcWidth;
    std::atomic<u32> SecondarySrcHeight;
    std::atomic<u32> LastDecodeDonePrimary;  // 0xFFFFFFFF none
    std::atomic<u32> LastDecodeDoneSecondary;
    cPEConsumer* consumer[PE_ISTREAMCTRL_INPUT_COUNT];  // main, pg, ig, ts
    std::atomic<u8> f3DTrickPlay;
    u32 PipMode;  // picture-in-picture mode
    std::atomic<u8> fEvent11Once;
    bdvd_playback* hPlayback[PE_ISTREAMCTRL_INPUT_COUNT];
    cStream* pBufferStream[PE_ISTREAMCTRL_INPUT_COUNT];
    u8* pBufferStreamMemory[PE_ISTREAMCTRL_INPUT_COUNT];
    u32 hEventQueue[PE_ISTREAMCTRL_INPUT_COUNT];  // platform event queues (OS queues)
    u32 semPayloadComplete[PE_ISTREAMCTRL_INPUT_COUNT];
    // Created and deleted on the command task while the DVD navigator's task
    // shows, hides and restyles the sub-pictures through it.
    std::atomic<void*> hSPUDecoder;
    void* hDSTDecoder;
    // The decoder-event task time-stamps these four while the command task
    // creates and deletes them (our addition): the command task changes them
    // only under graphicsDecoderLock, and the event task holds it for the
    // whole of its time stamp, so no decoder is deleted while it is in use.
    tag_PGInfo* hPGDecoder;
    tag_IGInfo* hIGDecoder;
    void* hTextSTDecoder;
    void* hMSTDecoder;
    std::mutex graphicsDecoderLock;
    _IDirectFBDisplayLayer* pIGLayer;  // owned
    _IDirectFBDisplayLayer* pPGLayer;  // owned
    void* pAVC51Surface;               // graphics memory lent to the decoder, null none

    // Reply-semaphore reservation (our addition): a synchronous caller owns its
    // reply semaphore from the moment it is chosen until it has read its
    // result, so no other caller can be woken with that result. Guarded by
    // semHandleMutex; semReplyFree counts the unreserved semaphores. A caller
    // holds its unit of semReplyFree from before it reserves until its last
    // touch of the handle, which is what the deletion waits for.
    u32 semReplyFree;
    u16 replyReserved;  // bit n: semReply[n] belongs to a waiting caller

    // Presentation starts lent to the output configuration (our addition):
    // display message 11 carries this handle and one of its "PE_CALLBACK"
    // messages into the display task, which may still hold them while the
    // handle is deleted. The decoder callback counts one before it posts the
    // message (and takes it back when the post fails); the display task
    // counts it off as its last touch of the handle, once it has forwarded or
    // given back the message. The deletion waits for none to be out.
    std::atomic<u32> presentationStartsLent;
};

// `decoder` made the handle's decoder in `word` (null takes it away); returns
// the decoder it replaces, which no time stamp uses any more.
template <class T>
T* PublishGraphicsDecoder(tagISTREAMCTRLHANDLE& h, T*& word, T* decoder) {
    std::lock_guard<std::mutex> lock(h.graphicsDecoderLock);
    T* previous = word;
    word = decoder;
    return previous;
}

// The handle's decoder in `word`, taken away from the time stamps.
template <class T>
T* DetachGraphicsDecoder(tagISTREAMCTRLHANDLE& h, T*& word) {
    return PublishGraphicsDecoder<T>(h, word, nullptr);
}

// One command of "PE_CMD": nine words. On a 32-bit target they are all u32; on this
// 64-bit host the result pointer and the six argument words carry pointers
// (records on the caller's stack, streams, out words), so they are
// pointer-sized and the message size is sizeof(tagPE_ISTREAMCTRL_CMD).
struct tagPE_ISTREAMCTRL_CMD {
    u32 code;      // 0 to 70
    u32 semReply;  // semaphore to give when done, 0 for an asynchronous command
    i32* pResult;  // the caller's result word, null for an asynchronous command
    uintptr_t a1;
    uintptr_t a2;
    uintptr_t a3;
    uintptr_t a4;
    uintptr_t a5;
    uintptr_t a6;
};
static_assert(sizeof(tagPE_ISTREAMCTRL_CMD) == 2 * sizeof(u32) + 7 * sizeof(void*));

// Process-wide switches, read from the environment at every creation.
extern std::atomic<u32> fEnableBDJBackground;   // 1 unless "disable_bd_j_background_layer" is set
extern std::atomic<u32> fEnableStreamDeselect;  // 1 when "enable_deselect_streams" is set
extern std::atomic<u32> fMuteCDDATrickPlay;     // set by "pe_mute_cdda_trickplay"=y, never cleared
extern std::atomic<u32> fMemoryMode256MB;       // 1 when "MemoryMode256MB" is set
extern std::atomic<u32> fPlayedAudioSilence;    // 1 once the first creation made its start-up audio decision
extern std::atomic<u32> fStreamFlushed;         // cleared at creation; set by the consumers' flush

// The reply semaphore last handed out (0 to 8), shared by all handles and
// changed under the handle mutex; it advances with every command sent.
extern std::atomic<u8> peiStrmReplyIndex;

// The new handle, or null after everything made was released. pe is the PE
// handle (a tagPEHANDLE*), passed as void* like every PE handle.
tagISTREAMCTRLHANDLE* localPECreateiStreamCtrl(void* pe);
// 0; PE_INVALID_HANDLE for null; PE_INVALID_STATE while the engine state is not 0.
[[nodiscard]] u32 localPEDeleteiStreamCtrl(tagISTREAMCTRLHANDLE* handle);

// wait 1: the command task's result. Any other wait value: 0 once queued.
// PE_FAILURE when no message could be obtained or the queue refused it.
u32 peiStrmSendCommand(tagISTREAMCTRLHANDLE* handle, u32 code, uintptr_t a1, uintptr_t a2, uintptr_t a3,
                       uintptr_t a4, uintptr_t a5, uintptr_t a6, u32 wait);

// Counts off one presentation start lent with display message 11; after
// this call the caller must not touch the handle again.
inline void peiStrmPresentationStartReturned(tagISTREAMCTRLHANDLE* handle) {
    handle->presentationStartsLent.fetch_sub(1, std::memory_order_release);
}

// Body of "PECmds"; ends the task with OS_TaskExit after command 0 or once the
// exit flag is seen, after answering every command still queued PE_FAILURE.
u32 peiStrmEngine(tagISTREAMCTRLHANDLE* handle);
