// Audio and sub-picture stream selection by language and on request.
#pragma once

#include "util/types.h"

// The lang_string index of a two-letter code (first letter in the high
// byte): 1 to 138 ("pt" gives 95); any other code gives 16.
u8 get_language_code(u16 code);
u32 get_current_subtitle_stream();
u32 get_spu_on_off_state();
void update_audio_stream(u32 stream, u32 mode);
