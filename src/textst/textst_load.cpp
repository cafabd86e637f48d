// Loading the collected stream: the dialog style set from the first PES
// packet into records of the pool, the palette, the dialog count; and the
// flush that returns the module to empty.
#include <cstring>

#include "textst/textst.h"
#include "textst/textst_module.h"
#include "textst/textst_presctrl.h"
#include "util/log.h"

namespace {

// Builds the dialog style set from the collected bytes and returns its records when the clip goes.
// TextSTLoad runs textstLoadDSS, which parses into a local copy, takes pool blocks for the set,
// its region styles and their user styles, and publishes the result in info->dss; the palette and
// the dialog count follow. The pool is touched only while poolLock is held. TextSTFlush goes
// through textstFreeDSS to ReturnSet, which also clears up after a load that failed part way.
void* PoolTake(tag_TextSTInfo* info, std::size_t bytes) {
    (void)OS_SemTakeTrack(info->poolLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    void* block = OS_MemPoolAlloc(info->pool, static_cast<u32>(bytes));
    (void)OS_SemGive(info->poolLock);
    return block;
}

void PoolReturn(tag_TextSTInfo* info, void* block) {
    if (!block) return;
    (void)OS_SemTakeTrack(info->poolLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    (void)OS_MemPoolFree(info->pool, block);
    (void)OS_SemGive(info->poolLock);
}

// Every record of a set, also of one that was being built.
void ReturnSet(tag_TextSTInfo* info, tag_TextSTDSS* dss) {
    if (!dss) return;
    // Inner blocks go back first, because their pointers live in the blocks returned after them.
    // The array may be null while the count is already set, when its own allocation failed.
    if (dss->regionStyles)
        for (u8 i = 0; i < dss->numberOfRegionStyles; ++i) PoolReturn(info, dss->regionStyles[i].userStyles);
    PoolReturn(info, dss->regionStyles);
    PoolReturn(info, dss);
}

int textstLoadDSS(tag_TextSTInfo* info) {
    const std::span<const u8> bytes = TextSTCollected(info);
    tag_TextSTDSS read{};
    if (textstReadDSS(bytes, read) != 0) return -1;
    auto* dss = static_cast<tag_TextSTDSS*>(PoolTake(info, sizeof(tag_TextSTDSS)));
    if (!dss) {
        AppLog("textstLoadDSS: Failed to allocate buffer for DSS!");
        return -1;
    }
    *dss = read;
    const u8 styles = dss->numberOfRegionStyles;
    if (styles) {
        dss->regionStyles =
            static_cast<tag_TextSTRegionStyle*>(PoolTake(info, styles * sizeof(tag_TextSTRegionStyle)));
        if (!dss->regionStyles) {
            AppLog("textstLoadDSS: Failed to allocate buffer for DSS region styles!");
            ReturnSet(info, dss);
            return -1;
        }
        // Pool blocks are not assumed to be zeroed. If the user style allocation fails at index 1
        // of 3, entries 1 and 2 must hold null so that ReturnSet skips them.
        for (u8 i = 0; i < styles; ++i) dss->regionStyles[i] = {};
    }
    for (u8 i = 0; i < styles; ++i) {
        tag_TextSTUserStyle* users = nullptr;
        if (dss->numberOfUserStyles) {
            users = static_cast<tag_TextSTUserStyle*>(
                PoolTake(info, dss->numberOfUserStyles * sizeof(tag_TextSTUserStyle)));
            if (!users) {
                AppLog("textstLoadDSS: Failed to allocate buffer for DSS user styles!");
                ReturnSet(info, dss);
                return -1;
            }
        }
        if (textstReadRegionStyle(bytes, *dss, i, dss->regionStyles[i], users) != 0) {
            PoolReturn(info, users);
            ReturnSet(info, dss);
            return -1;
        }
    }
    // Published only when complete; the failure paths above leave info->dss as it was.
    info->dss = dss;
    return 0;
}

}  // namespace

void textstFreeDSS(tag_TextSTInfo* info) {
    tag_TextSTDSS* dss = info->dss;
    info->dss = nullptr;
    info->dssLoaded = 0;
    ReturnSet(info, dss);
}

extern "C" {

int TextSTLoad(void* handle) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTLoad: TextST Module not initialized!");
        return -2;
    }
    if (info->state != TEXTST_STATE_STOPPED || info->collectedBytes == 0) {
        AppLog("TextSTLoad: Invalid state!");
        return -2;
    }
    // A repeated call, say after a failed palette load, keeps the set it has; loading again would
    // overwrite info->dss and lose the old blocks to the pool.
    if (!info->dssLoaded) {
        if (textstLoadDSS(info) != 0) {
            AppLog("TextSTLoad: Failed to load the DSS!");
            return -1;
        }
        info->dssLoaded = 1;
    }
    if (TextSTPresCtrlLoadPalette(&info->dss->palette, info->palette) != 0) {
        AppLog("TextSTLoad: Failed to load palette!");
        return -1;
    }
    u16 dialogs = 0;
    if (textstReadDPSCount(TextSTCollected(info), dialogs) != 0) return -1;
    info->numberOfDialogs = dialogs;
    return 0;
}

int TextSTFlush(void* handle) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (const int refused = textstRefuseOutside(info, TEXTST_STATE_STOPPED, "TextSTFlush")) return refused;
    // Clears just the bytes in use, so it must run before collectedBytes becomes 0.
    std::memset(info->streamBuffer, 0, info->collectedBytes);
    info->userStyle = kTextSTNoUserStyle;
    info->collectedBytes = 0;
    // The next clip's first bytes are no continuation of this one's last packet.
    info->bytesMissing = 0;
    info->headerCarryBytes = 0;
    info->numberOfDialogs = 0;
    textstFreeDSS(info);
    textstFreeFonts(info);
    return 0;
}

}  // extern "C"
