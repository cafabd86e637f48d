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
extern u8 temp_video_mode[2];
extern u8 audio_mode[2];  // coding and second attribute byte last given to the decoder
extern i32 P_H_SIZE;
extern i32 P_V_SIZE;
extern i32 LX;
extern i32 LY;

void dvd();
// subpicture: bit 7 display on, low 5 bits the stream; palette: the PGC's 16
// {Y, Cr, Cb} entries; the attributes: the domain's audio and video attribute
// bytes. The result of play_ni.
int start_dvd(u32 ignored, u8 subpicture, const u8* palette, u32 audio_stream, const u8* audio_attributes,
              const u8* video_attributes);
void change_video_mode();

u8 spu_get_id();
void spu_set_id(u8 stream);
void start_spu();
void stop_spu();
void stop_spu_decode();
u32 spu_is_decode_on();
void pause_spu();
void unpause_spu();
u32 spu_is_disp_off();
void spu_disp_on();
void spu_disp_off();
void spu_disp_hide();
void spu_disp_unhide();
void spu_disp_force_on();
void spu_disp_force_off();

u32 get_nav_state();
int start_drive(u32 ignored);
// 1 when the two cells (1-based) have the same ids and playback time.
u32 compare_cell(u32 cell_a, u32 cell_b);
u8 get_cc_state();
void set_cc_state(u8 state);
u8 get_program_transfer();
void set_program_transfer(u8 value);

// Hardware hooks that have nothing to do on this platform.
void pause_scr();
void start_scr();
void reset_scr();
void get_n_spu();
void get_c_spu();
void disable_venc_cc();
void enable_venc_cc();
