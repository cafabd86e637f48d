// The cell half of the DVD-VR navigator: how the disc's stream information
// becomes the engine's stream descriptions, and the small rules of the VOB
// plays that do not need a disc (kept here so they can be checked as tables).
#pragma once

#include "util/types.h"

// Video coding of the stream information to the engine's video type.
u32 smmVideoType(u32 coding);
// Aspect code to the engine's source aspect; every code but 1 shows as 4:3
// letterbox (2), codes the disc layout does not define are logged.
u32 smmAspectRatio(u32 code);
// Audio coding to the engine's audio type (26: none it can decode).
u32 smmAudioType(u32 coding);
// Dual-mono setting (player parameter 16) to the output mode; setting 4 and
// anything unknown play both channels (0).
u32 smmDualMonoMode(u32 setting);
// 1 when a play at this signed rate reads only the first reference picture of
// each chosen VOBU; 2x forward still reads whole ranges.
u32 smmTrickRead(i32 rate);
// 90 kHz start of a still's audio, by the still video's TV system (0: 525/60).
u64 smmStillAudioOffset(u32 tvSystem);
// Player parameters 31 and 32 as one signed rate.
i32 smmSignedRate(void);
