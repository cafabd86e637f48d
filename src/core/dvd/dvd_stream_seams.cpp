// Stream selection comes with the DVD playback work; get_language_code is
// built in dvd_lang.cpp.
#include "core/dvd/dvd_stream.h"
#include "util/not_built.h"

// Stream queries and changes answer through NotBuiltYet with fixed fallbacks, and no selection is
// kept between calls. A change request therefore has no effect on what a later query reports.
u32 get_available_ast() { return NotBuiltYet("get_available_ast", 15u); }
u32 get_available_spst_62() { return NotBuiltYet("get_available_spst_62", 62u); }
// The argument is ignored and the fallback is 62, the same as that of get_available_spst_62.
u32 get_available_spst_63(u32) { return NotBuiltYet("get_available_spst_63", 62u); }
u32 audio_stream_change(u32) { return NotBuiltYet("audio_stream_change", 3u); }
void update_audio_stream(u32, u32) { NotBuiltYet("update_audio_stream", 0); }
void check_audio_changed() { NotBuiltYet("check_audio_changed", 0); }
void spu_on_off() { NotBuiltYet("spu_on_off", 0); }
void spu_on_set_lang(u32, u32) { NotBuiltYet("spu_on_set_lang", 0); }
u32 update_spu_stream(u32) { return NotBuiltYet("update_spu_stream", 0u); }
void spu_stream_change() { NotBuiltYet("spu_stream_change", 0); }
void check_spu_changed() { NotBuiltYet("check_spu_changed", 0); }
u32 get_current_subtitle_stream() { return NotBuiltYet("get_current_subtitle_stream", 0u); }
u32 get_spu_on_off_state() { return NotBuiltYet("get_spu_on_off_state", 2u); }
// The caller's structure is not written, so it keeps the contents it had before the call.
void get_audio_attributes(_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*) { NotBuiltYet("get_audio_attributes", 0); }
void update_osd_audio(u32, const u8*) { NotBuiltYet("update_osd_audio", 0); }
void vob_init() { NotBuiltYet("vob_init", 0); }
