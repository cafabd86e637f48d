// Thumbnail requests: the record travels with the posted message, which
// owns it from then on; cancelling closes the frame capture at once.
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/vrm_uop_post.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

using namespace vrm_uop;

namespace {

template <class Field, class Value>
void Put(Field& field, Value value) {
    field = static_cast<Field>(value);
}

u32 Request(u32 id, const IFO_PGPL_INFO* record, u8 number, uintptr_t cap1, u32 cap2, u16 cap3, u16 cap4,
            uintptr_t caller) {
    if (cap1 == 0 || record == nullptr) return VRM_UOP_BAD_PARAM;
    auto* request = static_cast<tagVRM_THUMBNAIL_REQUEST*>(OS_MemAlloc(sizeof(tagVRM_THUMBNAIL_REQUEST)));
    if (request == nullptr) {
        AppLog("VRM_UOP_RequestProgramThumbnail(): OS_MemAlloc() API Failed ");
        return VRM_UOP_FAILED;
    }
    *request = {};
    request->ucNumber = number;
    Put(request->ulBuffer, cap1);
    request->ulSecond = cap2;
    request->ausSize[0] = cap3;
    request->ausSize[1] = cap4;
    Put(request->ulTag, caller);
    const u32 r = Post(id, reinterpret_cast<uintptr_t>(request));
    // Not queued: nobody else will free it.
    if (r != VRM_UOP_OK) OS_MemFree(request);
    return r;
}

}  // namespace

u32 VRM_UOP_RequestProgramThumbnail(u8 program, uintptr_t cap1, u32 cap2, u16 cap3, u16 cap4,
                                    uintptr_t caller) {
    return Request(VRM_MSG_PG_THUMBNAIL, Program(program), program, cap1, cap2, cap3, cap4, caller);
}

u32 VRM_UOP_RequestPlaylistThumbnail(u8 playlist, uintptr_t cap1, u32 cap2, u16 cap3, u16 cap4,
                                     uintptr_t caller) {
    return Request(VRM_MSG_PL_THUMBNAIL, Playlist(playlist), playlist, cap1, cap2, cap3, cap4, caller);
}

u32 VRM_UOP_CancelThumbnail(void) {
    return PEiStreamCtrlCloseCaptureVideo(gsVrmHandle.pvPe) == 0 ? VRM_UOP_OK : VRM_UOP_FAILED;
}
