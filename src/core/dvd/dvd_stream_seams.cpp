// Stream selection comes with the DVD playback work; get_language_code is
// built in dvd_lang.cpp.
#include "core/dvd/dvd_stream.h"
#include "util/not_built.h"

u32 get_current_subtitle_stream() { return NotBuiltYet("get_current_subtitle_stream", 0u); }
u32 get_spu_on_off_state() { return NotBuiltYet("get_spu_on_off_state", 2u); }
void update_audio_stream(u32, u32) { NotBuiltYet("update_audio_stream", 0); }
