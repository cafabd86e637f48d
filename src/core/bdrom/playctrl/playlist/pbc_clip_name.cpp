// Clip numbers from the five-digit names of the playlist.
#include "core/bdrom/playctrl/playlist/pbc_clip_name.h"

bool PbcClipNumber(const char* name, u32* number) {
    u32 value = 0;
    for (int i = 0; i < 5; ++i) {
        const char c = name[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<u32>(c - '0');
    }
    *number = value;
    return true;
}
