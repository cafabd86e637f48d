// Returning a composition and its region bitmaps to the module's pool.
#include <directfb.h>

#include "os/os.h"
#include "textst/textst_presctrl.h"
#include "textst/textst_presctrl_state.h"
#include "util/log.h"

int TextSTPresCtrlReleaseCompInfo(tag_TextSTCompInfo* comp) {
    // Tested before the controller, so null succeeds even when none exists.
    if (!comp) return 0;
    if (!g_textstPresCtrl) {
        AppLog("TextSTPresCtrlReleaseCompInfo: TextST Presentation Controller not created!");
        return -1;
    }
    tag_TextSTInfo* info = g_textstPresCtrl->info;
    // The lock covers the byte count as well as the pool.
    OS_SemTakeTrack(info->poolLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    // Taken by reference, so the null below lands in the record itself.
    for (IDirectFBSurface*& bitmap : comp->regionBitmaps) {
        if (!bitmap) continue;
        int width = 0;
        int height = 0;
        // The size must be read before the release. One byte is counted per pixel: a 400 by 50
        // bitmap gives back 20000.
        if (bitmap->GetSize(bitmap, &width, &height) == DFB_OK)
            info->bitmapBytes -= static_cast<u32>(width) * static_cast<u32>(height);
        bitmap->Release(bitmap);
        bitmap = nullptr;
    }
    if (OS_MemPoolFree(info->pool, comp) != OS_OK) {
        AppLog("TextSTPresCtrlReleaseCompInfo: Failed to release from DCB!");
        OS_SemGive(info->poolLock);
        return -1;
    }
    OS_SemGive(info->poolLock);
    return 0;
}
