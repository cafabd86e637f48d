// The C face of the Video CD navigator for the engine core's Video CD
// adapter: set-up and tear-down, the start of "VCDTask", host commands turned
// into key messages, the queries answered on the caller's thread, three
// settings accepted and ignored, and the reader's and the engine's event
// callbacks.
#pragma once

#include <cstdint>

#include "core/metanav/engine/metanav_types.h"
#include "core/vcd/pbc/pbc.h"
#include "dr/dr_base/dr.h"
#include "util/types.h"

extern "C" {

// 0, or -1 after a failed registration (undone).
i32 VcdAppInitialize(void* loader, void* reader, void* engine);
// Queue and "VCDTask", then the start message: 0, or -1 when no task could be made.
i32 VcdAppStartNav(void);
i32 VcdAppUnInitialize(void);
// 0 always. parameter: a number, a speed, or for ZEBU_COMMAND_PLAY_LOCATION the host's
// location record (copied before the call returns).
i32 VcdAppCommandHandler(ZEBU_COMMAND command, uintptr_t parameter);

void VcdAppSetPBCMode(u8 on);
u8 VcdAppIsPBCOn(void);
u8 VcdAppGetRandomMode(void);
// Host repeat values: 0 off, 2 all, 4 track, 5 A-B with point A, 6 with both.
u32 VcdAppGetRepeatMode(void);
u16 VcdAppGetNumberOfChapters(void);
u16 VcdAppGetCurrentChapter(void);
u8 VcdAppGetCurrentAudio(void);
i32 VcdAppGetNumberOfAudio(u32* count);
u32 VcdAppGetTitleInfo(void);
u32 VcdAppGetLocationHandleSize(void);
// 0, -1 not started, -2 null record, -3 size below 16.
i32 VcdAppGetLocation(vcd::tagNAV_VCD_LOCATION* record, u32 size);
// mode: 0 track elapsed, 1 track remaining, 2 disc elapsed, 3 disc remaining, 4 disc total.
u32 VcdAppGetPlayTime(u8 mode);
i32 VcdAppGetPlayRate(void);
u32 VcdAppGetPlayState(void);
u32 VcdAppGetNumberOfTitles(void);
u32 VcdAppGetCurrentTitle(void);
i32 VcdAppSetDigitalAudioOutput(u8 mode);
i32 VcdAppSetAspectRatio(u8 ratio);
i32 VcdAppSetVideoFormat(u8 format);

u32 DrEventCallback(void* context, _tagDR_EVENT_CODE event, void* data);
u32 vcdappPEEventCallback(void* context, u64 event, void* data);

}  // extern "C"
