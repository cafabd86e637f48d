// The text plug-ins' creators until their own files exist: a stream of these
// types cannot be registered yet.
#include "mst/mst_plugin.h"
#include "util/not_built.h"

extern "C" {
MST_DECODER_PLUGIN* InitializeSubtitleDecoder_MkvUTF8(const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES*,
                                                      IDirectFB*, u32) {
    return NotBuiltYet("InitializeSubtitleDecoder_MkvUTF8", static_cast<MST_DECODER_PLUGIN*>(nullptr));
}
MST_DECODER_PLUGIN* InitializeSubtitleDecoder_MkvSSA(const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES*,
                                                     IDirectFB*, u32) {
    return NotBuiltYet("InitializeSubtitleDecoder_MkvSSA", static_cast<MST_DECODER_PLUGIN*>(nullptr));
}
}  // extern "C"
