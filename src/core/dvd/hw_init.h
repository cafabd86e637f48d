// Decoder set-up for each VOB and the sub-picture decoder's state, with the
// navigator's small state operations.
#pragma once

#include "util/types.h"

// Sub-picture state flags of gSPUStateInfo.
enum : u8 {
    SPU_STATE_DECODING = 1,
    SPU_STATE_PAUSED = 2,
    SPU_STATE_DISPLAY_OFF = 4,
    SPU_STATE_FORCED_OFF = 8,
    SPU_STATE_HIDDEN = 16,
};
extern u8 gSPUSubStreamID;  // 0 none; low 6 bits the sub-stream id (0x20-0x3F)
extern u8 gSPUStateInfo;
extern u8 modify_video_mode;
extern u8 video_mode[2];
extern u8 program_transfer;

u8 spu_get_id();
void stop_spu_decode();
void change_video_mode();
u32 get_nav_state();
int start_drive(u32 ignored);
