// The host's thumbnail request: its record's kind chooses a program or a
// playlist; the capture values pass to the navigator unchanged and the
// host's context comes back with the answer.
#include "core/metanav/adapters/medianav_vrm.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "core/vrm/vrm_app_thumbnail.h"
#include "util/log.h"

u32 MediaNavVrmRequestThumbnail(void* record, uintptr_t context) {
    const auto* info = static_cast<const tag_ZEBU_THUMBNAIL_INFO*>(record);
    if (info == nullptr) return NAVGET_FAILED;
    const u32 number = info->identification[0] & 0xFF;
    void* const caller = reinterpret_cast<void*>(context);
    switch (info->kind) {
        case 0:
            return VrmAppRequestProgramThumbnail(number, info->buffer, info->bufferSize, info->width,
                                                 info->height, caller) == 0
                       ? NAVGET_OK
                       : NAVGET_FAILED;
        case 1:
            if (VrmAppRequestPlaylistThumbnail(number, info->buffer, info->bufferSize, info->width, info->height,
                                               caller) == 0)
                return NAVGET_OK;
            AppLog("cMediaNav_VRM::NavGet: *** ERROR - VrmAppRequestPlaylistThumbnail failed");
            return NAVGET_FAILED;
        default:
            return NAVGET_FAILED;
    }
}
