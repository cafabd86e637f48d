#include "pg_decode/pg_decode.h"
#include "util/log.h"

namespace {
u32 NotBuilt(const char* name) {
    AppLog("%s: not built yet", name);
    return PG_STATUS_FAILURE;
}
}  // namespace

extern "C" {
u32 PGCreate(tag_PGInfo** out, u32, u32, struct _IDirectFB*, struct _IDirectFBDisplayLayer*, u32,
             struct bdvd_dfb_ext_layer*, bool) {
    if (out) *out = nullptr;
    return NotBuilt("PGCreate");
}
u32 PGDelete(tag_PGInfo*) { return NotBuilt("PGDelete"); }
u32 PGAddData(tag_PGInfo*, const u8*, u32, u32) { return NotBuilt("PGAddData"); }
u32 PGRun(tag_PGInfo*, bool) { return NotBuilt("PGRun"); }
u32 PGStop(tag_PGInfo*) { return NotBuilt("PGStop"); }
u32 PGNotifyConnection(tag_PGInfo*, u32, u32, u32) { return NotBuilt("PGNotifyConnection"); }
u32 PGUpdateTimeStamp(tag_PGInfo*, u32, u32) { return NotBuilt("PGUpdateTimeStamp"); }
u32 PGSetColorSpace(tag_PGInfo*, u32) { return NotBuilt("PGSetColorSpace"); }
}  // extern "C"
