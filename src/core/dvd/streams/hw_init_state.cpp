/*
 * Defines the stream state that the hw_init files share, with its values at start.
 */
#include "core/dvd/streams/hw_init.h"

u8 gSPUSubStreamID = 0;
u8 gSPUStateInfo = 0;
u8 modify_video_mode = 0;
u8 video_mode[2] = {0xFF, 0x00};
u8 program_transfer = 0;
u8 temp_video_mode[2] = {0xFF, 0x00};
u8 audio_mode[2] = {0xFF, 0xFF};
i32 P_H_SIZE = 720;
i32 P_V_SIZE = 480;
i32 LX = 0;
i32 LY = 0;
