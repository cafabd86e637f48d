// Not built yet: the BDAV application. Its callers in the output
// configuration ignore the answer.
#include "core/bdav/bdav_app.h"
#include "util/not_built.h"

extern "C" int BDAVAppSetPrimaryAudioAttributes(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS) {
    return NotBuiltYet("BDAVAppSetPrimaryAudioAttributes", -1);
}
