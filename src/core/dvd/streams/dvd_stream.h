// Audio and sub-picture stream selection by language and on request.
#pragma once

#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

extern u8 which_sp;  // the byte of a sub-picture control word for the display
extern u8 a_drc_fs;  // second attribute byte of the current audio stream
extern u16 astn_in_pre_stop;

// The lang_string index of a two-letter code (first letter in the high
// byte): 1 to 138 ("pt" gives 95); any other code gives 16.
u8 get_language_code(u16 code);
// The chosen stream (15 none), stored in SPRM 1.
u32 get_available_ast();
// The stream OR 64, or 62 for none, stored in SPRM 2.
u32 get_available_spst_62();
// The forced-caption stream for that audio stream's language, 62 none.
u32 get_available_spst_63(u32 audio);
// 3 outside the title domain, else 0.
u32 audio_stream_change(u32 n);
void update_audio_stream(u32 stream, u32 mode);
void check_audio_changed();
void spu_on_off();
// True when a stream was selected (a refusal answers the prohibited event).
bool spu_on_set_lang(u32 language_index, u32 mode);
// spu_is_disp_off() afterwards.
u32 update_spu_stream(u32 current);
void spu_stream_change();
void check_spu_changed();
u32 get_current_subtitle_stream();
u32 get_spu_on_off_state();
void get_audio_attributes(_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes);
// attributes: the audio stream's attribute bytes (coding mode in bits 7-5 of the first).
void update_osd_audio(u32 number, const u8* attributes);
void vob_init();
