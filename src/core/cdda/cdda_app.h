// The C face of the audio CD navigator for the engine core's CD-DA adapter:
// its lifetime, host commands turned into "CDDATask" messages, the queries
// answered from the module record (track, state, times, CD-Text) and the
// reader and presentation-engine callbacks that move playback on.
#pragma once

#include "core/metanav/engine/metanav_types.h"
#include "dr/dr_base/dr.h"
#include "util/types.h"

// Who reports an event to CddaAppEventHandler.
enum tagCDDAAPPEVENTSOURCE : u32 {
    CDDA_EVENT_SOURCE_DR = 0,
    CDDA_EVENT_SOURCE_PE = 1,
};

// The CD-Text request of CddaAppGetCDText: a pack type (0 selects track
// titles) and a track number (0 the disc).
inline constexpr u32 kCddaCDTextRequestWords = 2;
// CddaAppGetCDText writes at most this many bytes, its NUL included.
inline constexpr u32 kCddaCDTextBufferBytes = 2048;

extern "C" {

// 0 started (also when the prefill fails), -1 failure, -2 a null handle.
i32 CddaAppInitialize(void* drive, void* reader, void* engine);
// The same set-up, leaving the navigator stopped on the first track.
i32 CddaAppInitialize_Stop(void* drive, void* reader, void* engine);
i32 CddaAppUnInitialize(void);
// 0 always: the command is queued or refused with a prohibited event.
i32 CddaAppCommandHandler(ZEBU_COMMAND command, u32 parameter);

u32 CddaAppGetState(void);
i32 CddaAppGetPlayRate(void);
u32 CddaAppGetRepeatMode(void);
u32 CddaAppIsRandomPlaybackOn(void);
u32 CddaAppGetCurrentTrack(void);
// Seconds: 0 track elapsed, 1 track remaining, 2 disc elapsed, 3 disc remaining.
u32 CddaAppGetPlayTime(u8 mode);
u32 CddaAppGetNumberOfTracks(void);
u32 CddaAppGetChapterTotalTime(u32 track);
// request: kCddaCDTextRequestWords words; buffer: kCddaCDTextBufferBytes
// bytes. -1 without CD-Text or for a refused request, else 0.
i32 CddaAppGetCDText(const u32* request, char* buffer);

// 0 handled or ignored, -1 refused.
i32 CddaAppEventHandler(tagCDDAAPPEVENTSOURCE source, u32 event, void* data);
u32 cddaDrEventCallback(void* context, _tagDR_EVENT_CODE event, void* data);
u32 cddaPEEventCallback(void* context, u64 event, void* data);

}  // extern "C"
