// Run, stop and the user style: a stop and a style change bring the decoder
// and the presentation controller to a quiet point (erase, suspend, stop,
// flush, resume) before the shown composition is dropped or decoding starts
// again with the new style.
#include "textst/textst.h"
#include "textst/textst_decoder.h"
#include "textst/textst_module.h"
#include "textst/textst_presctrl.h"
#include "util/log.h"

namespace {

// The steps of the quiet point, each with the tail of its failure line. The
// erase draws and so holds the draw lock; the suspend waits for the
// controller task, which may be drawing, so nothing holds it from there on.
struct QuietStep {
    int (*run)(const tag_TextSTInfo* info);
    const char* failure;
};
constexpr QuietStep kQuietSteps[] = {
    {[](const tag_TextSTInfo* info) {
         TextSTDrawLock lock(info, __FILE__, __LINE__);
         return TextSTPresCtrlErase(1);
     },
     "Failed to erase dps!"},
    {[](const tag_TextSTInfo*) { return TextSTPresCtrlSuspend(); },
     "Failed to suspend Presentation controller!"},
    {[](const tag_TextSTInfo*) { return TextSTDecoderStop(); }, "Failed to stop TextST Decoder!"},
    {[](const tag_TextSTInfo*) { return TextSTPresCtrlFlushCompQ(); },
     "Failed to flush TextST Presentation Controller's Composition Queue!"},
    {[](const tag_TextSTInfo*) { return TextSTPresCtrlResume(); },
     "Failed to resume TextST Presentation controller!"},
};

// False at the first failing step, logged under `name`.
bool ReachQuietPoint(const tag_TextSTInfo* info, const char* name) {
    for (const QuietStep& step : kQuietSteps) {
        if (step.run(info) != 0) {
            AppLog("%s: %s", name, step.failure);
            return false;
        }
    }
    return true;
}

// The palette of the loaded set into the module palette and the views.
int LoadAndSetPalette(tag_TextSTInfo* info) {
    if (TextSTPresCtrlLoadPalette(&info->dss->palette, info->palette) != 0) {
        AppLog("TextSTRun: Failed to load palette!");
        return -1;
    }
    if (TextSTPresCtrlSetPalette(info->palette) != 0) {
        AppLog("TextSTRun: Failed to set palette!");
        return -1;
    }
    return 0;
}

}  // namespace

extern "C" {

int TextSTRun(void* handle) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTRun: TextST Module not initialized!");
        return -2;
    }
    if (info->state != TEXTST_STATE_STOPPED || info->collectedBytes == 0) {
        AppLog("TextSTRun: Invalid state!");
        return -2;
    }
    // Without a set there are no region styles to decode with.
    if (!info->dssLoaded) {
        AppLog("TextSTRun: DSS has not been loaded!");
        return -2;
    }
    if (LoadAndSetPalette(info) != 0) return -1;
    info->state = TEXTST_STATE_RUNNING;
    info->restartPending = 1;
    return 0;
}

int TextSTStop(void* handle) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (const int refused = textstRefuseOutside(info, TEXTST_STATE_RUNNING, "TextSTStop")) return refused;
    info->state = TEXTST_STATE_STOPPED;
    if (!ReachQuietPoint(info, "TextSTStop")) return -1;
    {
        TextSTDrawLock lock(info, __FILE__, __LINE__);
        textstReleaseShown(info);
    }
    info->currentTime = kTextSTNoTime;
    info->nextDialogStart = kTextSTNoTime;
    info->shownDialogEnd = kTextSTNoTime;
    info->restartPending = 0;
    return 0;
}

int TextSTStyleChange(void* handle, u32 style) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTStyleChange: TextST Module not initialized!");
        return -2;
    }
    if (!info->dssLoaded) {
        AppLog("TextSTStyleChange: DSS has not been loaded!");
        return -1;
    }
    if (style == 0 || style > info->dss->numberOfUserStyles) {
        AppLog("TextSTStyleChange: Invalid user style ID!");
        return -1;
    }
    info->userStyle = static_cast<u8>(style - 1);
    if (info->state != TEXTST_STATE_RUNNING || info->restartPending) return 0;
    if (!ReachQuietPoint(info, "TextSTStyleChange")) return -1;
    if (textstStartDecoderFrom(info, info->currentTime) != 0) {
        AppLog("TextSTStyleChange: Failed to start TextST Decoder!");
        return -1;
    }
    return 0;
}

u32 TextSTGetCurrentUserStyle(void* handle) {
    const tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTGetCurrentUserStyle: TextST Module not initialized!");
        return 0;
    }
    if (!info->dssLoaded || !info->dss->numberOfUserStyles) return 0;
    return static_cast<u8>(info->userStyle + 1);
}

u32 TextSTGetNumberOfUserStyles(void* handle) {
    const tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTGetNumberOfUserStyles: TextST Module not initialized!");
        return 0;
    }
    return info->dssLoaded ? info->dss->numberOfUserStyles : 0;
}

}  // extern "C"
