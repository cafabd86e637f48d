// The entry state machine: one step every 5 ms while the task presents.
// Entries never overlap on screen: the next one is parsed only after the
// current one was erased at its end, and one whose start has passed is drawn
// late rather than dropped.
#include "externalst/Source/ExternalST_api.h"
#include "externalst/Source/ExternalST_render.h"
#include "externalst/Source/ExternalST_util.h"
#include "os/os.h"
#include "util/log.h"

namespace {

void FreeText(tagEXTERNALST_INFO* h) {
    OS_MemFree(h->pui8Text);
    h->pui8Text = nullptr;
}

// The task waits for the mutex without limit: the caller holds it only to
// write the word.
bool Shown(tagEXTERNALST_INFO* h) {
    (void)OS_SemTakeTrack(gui32ExtSTMut, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const bool shown = h->bShow == 1;
    (void)OS_SemGive(gui32ExtSTMut);
    return shown;
}

void Draw(tagEXTERNALST_INFO* h) {
    if (gpfnExtSTDraw) (void)gpfnExtSTDraw(h);
}

}  // namespace

extern "C" {

i32 ExternalSTProcess(tagEXTERNALST_INFO* handle) {
    if (!handle) {
        AppLog("%s: Null pointer!\n", __func__);
        return -5;
    }
    if (!handle->pui8Data) {
        AppLog("%s: Invalid SPB!\n", __func__);
        return -1;
    }
    switch (handle->ui32ParseState) {
    case EXTST_PARSE_NEXT:
        FreeText(handle);
        if (gpfnExtSTParse && gpfnExtSTParse(handle) == 0) handle->ui32ParseState = EXTST_PARSE_WAITING;
        break;
    case EXTST_PARSE_WAITING:
        if (EXTERNALST_TimeReached(handle, handle->ui32StartTime) == 1) {
            if (Shown(handle)) Draw(handle);
            handle->ui32ParseState = EXTST_PARSE_SHOWN;
        }
        break;
    case EXTST_PARSE_SHOWN:
        if (EXTERNALST_TimeReached(handle, handle->ui32EndTime) == 1) {
            (void)ExternalSTRenderErase();
            FreeText(handle);
            handle->ui32ParseState = EXTST_PARSE_NEXT;
        } else if (!Shown(handle)) {
            (void)ExternalSTRenderErase();
            gbExtSTRedraw = 1;
        } else if (gbExtSTRedraw == 1) {
            Draw(handle);
            gbExtSTRedraw = 0;
        }
        break;
    default:
        break;
    }
    return 0;
}

}  // extern "C"
