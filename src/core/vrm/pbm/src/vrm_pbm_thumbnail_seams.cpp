// Thumbnails are not built yet: a request fails (the dispatcher frees its
// record) and a capture event is taken and dropped.
#include "core/vrm/pbm/vrm_pbm.h"
#include "util/not_built.h"

u32 VRM_PBM_PlayPgThumbnail(const tagVRM_THUMBNAIL_REQUEST*) {
    return NotBuiltYet("VRM_PBM_PlayPgThumbnail", 1u);
}
u32 VRM_PBM_PlayPlThumbnail(const tagVRM_THUMBNAIL_REQUEST*) {
    return NotBuiltYet("VRM_PBM_PlayPlThumbnail", 1u);
}
u32 pbmHandleThumbnailEvent(u32, u32, void*) { return NotBuiltYet("pbmHandleThumbnailEvent", 1u); }
