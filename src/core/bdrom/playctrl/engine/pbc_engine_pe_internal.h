// What the files of the presentation-engine callback share: its answers, its
// posts to the engine task, the register and sub-path reads its decisions
// make, and the event handlers the entry point dispatches to.
#pragma once

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"

inline constexpr const char* kPbcPECallback = "PbcEnginePEiStrmCtrlCallback";
inline constexpr u32 kPbcPEFailure = 0x80000001;
inline constexpr u32 kPbcPEInvalidParameter = 0x8000000A;

// itemTransitionFlags (the engine's abort-complete message clears them).
inline constexpr u32 kPbcPEBeginWaitsForDecodeDone = 0x1;
inline constexpr u32 kPbcPEEndBeforeDecodeDone = 0x2;
inline constexpr u32 kPbcPEDecodeDoneFirst = 4;

inline constexpr u32 kPbcPEFirstOrJump = 0;  // a context's connection: the first item or a jump target
inline constexpr u8 kPbcPESequential = 1;    // AppInfo playback type

// Posts without waiting for room, words 4 to 7 zero. 0, or kPbcPEFailure
// with "PbcEnginePEiStrmCtrlCallback: Failure sending message!".
u32 pbcEnginePEPost(PBCENGINE_MSGTYPE type, tagPBC_HANDLE* handle, uintptr_t code, PbcParam p1 = 0);

// One PSR read under registerLock; 0 when it cannot be read.
u32 pbcEnginePEReadPsr(u32 n);

// The sub-play-item of `path` a sub-path context names; null, logged, when
// the context names one beyond the sub path's.
const tagSUBPLAYITEM_db* pbcEnginePEItemOf(const tagSUBPATH_db& path, const tagPBC_STREAM_CONTEXT& context);

// A change of itemTransitionFlags made as one step against the other tasks'
// events; the value it had before.
template <typename Next>
u32 pbcEnginePEChangeTransition(tagPBC_HANDLE* handle, Next next) {
    u32 before = handle->itemTransitionFlags.load();
    while (!handle->itemTransitionFlags.compare_exchange_weak(before, next(before))) {
    }
    return before;
}

// The stream-context fields kept in its play-rate block.
inline bool pbcEnginePEBackward(const tagPBC_STREAM_CONTEXT& c) { return c.playRateParams.direction != 0; }
inline u8 pbcEnginePEBaseViewOnly(const tagPBC_STREAM_CONTEXT& c) {
    return static_cast<u8>(c.playRateParams.trick3D & 0xFF);
}

// The handlers of the events with a stream context; each answers the raiser.
u32 pbcEnginePEBegOfStream(tagPBC_HANDLE* handle, void* data);
u32 pbcEnginePEEndOfStream(tagPBC_HANDLE* handle, void* data);
u32 pbcEnginePEDecodeDone(tagPBC_HANDLE* handle, void* data);
u32 pbcEnginePEPresentationStart(tagPBC_HANDLE* handle, void* data);
// The graphics decoder's events (0x80 to 0x2000).
u32 pbcEnginePEGraphicsEvent(tagPBC_HANDLE* handle, u64 event, void* data);
