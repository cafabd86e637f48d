// The decoder task is not built yet.
#include "textst/textst_decoder.h"
#include "util/not_built.h"

int TextSTDecoderCreate(tag_TextSTInfo*) { return NotBuiltYet("TextSTDecoderCreate", -1); }
int TextSTDecoderDelete() { return NotBuiltYet("TextSTDecoderDelete", -1); }
int TextSTDecoderStart(u32, u32) { return NotBuiltYet("TextSTDecoderStart", -1); }
int TextSTDecoderStop() { return NotBuiltYet("TextSTDecoderStop", -1); }
int TextSTDecoderUnloadFonts() { return NotBuiltYet("TextSTDecoderUnloadFonts", -2); }
int TextSTDecoderFlush() { return NotBuiltYet("TextSTDecoderFlush", -6); }
int TextSTDecoderDPSRender(tag_TextSTInfo*, tag_TextSTCompInfo*) {
    return NotBuiltYet("TextSTDecoderDPSRender", -1);
}
