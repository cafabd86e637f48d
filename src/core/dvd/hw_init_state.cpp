/*
 * Start values of the sub-picture and video state: no sub-stream selected, no flag set.
 */
#include "core/dvd/hw_init.h"

u8 gSPUSubStreamID = 0;
u8 gSPUStateInfo = 0;
u8 modify_video_mode = 0;
u8 video_mode[2] = {0xFF, 0x00};
u8 program_transfer = 0;
