// What the output configuration and stream control change in the picture:
// show modes, the stereoscopic region offsets and the colour space. Each
// redraw and erase holds the draw lock, as the controller task does while
// it draws and records a composition.
#include "textst/textst.h"
#include "textst/textst_module.h"
#include "textst/textst_presctrl.h"
#include "util/log.h"

extern "C" {

int TextSTShow(void* handle) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTShow: TextST Module not initialized!");
        return -2;
    }
    info->showMode = TEXTST_SHOW_ALL;
    if (info->state != TEXTST_STATE_RUNNING) return 0;
    TextSTDrawLock lock(info, __FILE__, __LINE__);
    if (!info->shownComposition) return 0;
    if (TextSTPresCtrlSetPalette(info->palette) != 0) {
        AppLog("TextSTShow: Failed to set palette!");
        return -1;
    }
    return TextSTPresCtrlDisplayDPS(info->shownComposition) == 0 ? 0 : -1;
}

int TextSTHide(void* handle) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTHide: TextST Module not initialized!");
        return -2;
    }
    info->showMode = TEXTST_SHOW_FORCED;
    TextSTDrawLock lock(info, __FILE__, __LINE__);
    const tag_TextSTCompInfo* shown = info->shownComposition;
    // The redraw draws only the forced regions now, and flips.
    if (shown && (shown->forced[0] || shown->forced[1])) {
        (void)TextSTPresCtrlErase(0);
        (void)TextSTPresCtrlDisplayDPS(info->shownComposition);
    } else {
        (void)TextSTPresCtrlErase(1);
    }
    return 0;
}

int TextSTForceHide(void* handle) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTForceHide: TextST Module not initialized!");
        return -2;
    }
    if (info->showMode == TEXTST_SHOW_NONE) return 0;
    info->showMode = TEXTST_SHOW_NONE;
    TextSTDrawLock lock(info, __FILE__, __LINE__);
    (void)TextSTPresCtrlErase(1);
    return 0;
}

int TextSTSetRegionOffsetValid(void* handle, u8 valid) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("%s: TextST Module not initialized!\n", "TextSTSetRegionOffsetValid");
        return -2;
    }
    if (valid == info->regionOffsetsValid) return 0;
    // The next composition is drawn with the new offsets; the shown one goes.
    TextSTDrawLock lock(info, __FILE__, __LINE__);
    (void)TextSTPresCtrlErase(1);
    info->regionOffsetsValid = valid;
    textstReleaseShown(info);
    return 0;
}

int TextSTSetColorSpace(void* handle, u32 space) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTSetColorSpace: TextST Module not initialized!");
        return -2;
    }
    info->colorSpace = space ? 1 : 0;
    return 0;
}

}  // extern "C"
