// The playback-control handle: the one engine instance every PlayCtrl
// function acts on, and the stream context that ties a started play item or
// sub-play-item to the reader's and presentation engine's events about it.
//
// The handle is process-wide (PbcGetHandle); it exists from a successful
// PlayCtrlCreate to PlayCtrlDelete. Fields other tasks read without the
// engine task's involvement are atomic.
#pragma once

#include <atomic>
#include <cstdint>

#include "os/os_types.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

class ClpInfo;

inline constexpr u32 kPbcInputs = 4;        // stream-control inputs 0 to 3
inline constexpr u32 kPbcRingContexts = 6;  // stream contexts per input
inline constexpr u16 kPbcNoPlayItem = 65535;
inline constexpr u32 kPbcNoSubtitleStream = 4095;
inline constexpr u32 kPbcInfiniteStill = 0xFFFFFFFF;

// Engine states (`engineState`).
enum : u32 { PBC_STATE_STOPPED = 0, PBC_STATE_PAUSED = 1, PBC_STATE_PLAYING = 2, PBC_STATE_HELD = 3 };

struct tagPBC_STREAM_CONTEXT {
    u32 notifySuppressed;
    u32 outOfSequence;
    std::atomic<u32> skipped;  // set by the reader's next-item check on its own task
    u32 subPath;               // 0 a play item, 1-3 a sub-play-item's reader stream
    u32 playlist;
    u32 connection;
    _tagPE_ISTREAMCTRL_PLAYRATE playRateParams;
    u32 ssStream;
    u32 secondaryVideoStream;
    u32 audioStream;
    u32 secondaryAudioStream;
    u32 subtitleStream;
    u32 pipSubtitleStream;
    u32 igStream;
    // A play item's number, or for a sub-path context its type, id and
    // sub-play-item index in the same place.
    union {
        u16 playItem;
        struct {
            u8 subPathType;
            u8 subPathId;
            u8 subPlayItem;
        };
    };
    u32 startTime;  // play item: where reading starts; sub path: its sync play item
    u32 endTime;    // play item: where reading ends; sub path: when it starts
    u8 shuffleIndex;
    u32 nextQueued;
    tagPBC_STREAM_CONTEXT* next;
};

using PBC_EVENT_CALLBACK = void (*)(void* context, u32 event, void* data);

struct tagPBC_HANDLE {
    PBC_EVENT_CALLBACK eventCallback;
    void* eventContext;
    u32 syncSemaphore;
    u32 registerLock;
    std::atomic<u32> engineState;
    void* drHandle;
    void* peHandle;
    u32 backupValid;
    std::atomic<u32> playBackward;
    std::atomic<u32> playRate;
    tagPBC_STREAM_CONTEXT streamContexts[kPbcInputs][kPbcRingContexts];
    u8 ringIndex[kPbcInputs];
    std::atomic<u32> stillCountdown;
    u32 stillEndsPlaylist;
    std::atomic<u32> prefillPending[kPbcInputs];
    std::atomic<u32> abortPending;
    u32 currentItemBackward;
    u16 currentPlayItem;
    u32 previousItemBoundaryTime;
    std::atomic<u32> itemTransitionFlags;
    u32 jumpInProgress;
    u32 reportItemAtStart;
    std::atomic<u32> secondaryVideoPresenting;
    std::atomic<u32> secondaryDecodeDone;
    u32 pipWindowShown;
    u8 videoPlaneShownByWindow;
    std::atomic<u64> igUopMask;
    u32 repeatJumpPending;
    u32 repeatMode;
    u32 repeatAItem;
    u32 repeatBItem;
    u32 repeatATime;
    u32 repeatBTime;
    u32 displayAspectRatio;
    u32 outputVideoFormat;
    u8 sourceAspectRatio;
    u8 sourceVideoFormat;
    u32 interactiveTitle;
    u16 lastMarkIndex;
    std::atomic<i32> buttonSoundHandle;
    u32 igReloadPending;
    u32 textSubtitleReloadPending;
    ClpInfo* clipInfo;
    u32 clipInfoMutex;
    u32 abortSafe;
    // Written by the presentation-engine callback and by the engine task
    // when it drops the secondary input.
    std::atomic<tagPBC_STREAM_CONTEXT*> deferredSubPathContext;
    u16 pendingSubResumeItem;
    u32 pendingSubResumeTime;
    u32 asyncPipPending;
    u32 asyncPipStream;
    std::atomic<u32> asyncPipTime;  // written by the presentation-engine callback, read by BD-J threads
    u32 activeSubtitleStream;
    std::atomic<u32> fullScreenMode;  // set by video positioning on the BD-J module's threads
    std::atomic<u32> keepResolution;
    u8 keepResolutionConfig[24];
    u32 secondaryVideoIndicator;
    u32 secondaryAudioIndicator;
    u32 heldState;
    u32 heldPlayItem;
    u32 heldTime;
    u32 angleIndicatorShown;
    u32 startEventAtBegOfStream;
    u32 playlistLoaded;
    std::atomic<u8> activeWindowUpdate;
    u8 subtitleWindowMode;
    u8 subtitleWindowTop;
    std::atomic<u8> videoBBFlags;  // changed by the engine task and the presentation engine's callback
    u8 force2D;
    u32 playlistIs3D;
    u32 fastSkipLastTime;
    u32 fastSkipStep;
};

// The engine instance, null when none exists.
tagPBC_HANDLE* PbcGetHandle();
void PbcSetHandle(tagPBC_HANDLE* handle);
