#include "pg_decode/pg_decode.h"
#include "util/not_built.h"

extern "C" {
u32 PGCreate(tag_PGInfo** out, u32, u32, struct _IDirectFB*, struct _IDirectFBDisplayLayer*, u32,
             struct bdvd_dfb_ext_layer*, bool) {
    if (out) *out = nullptr;
    return NotBuiltYet("PGCreate", u32{PG_STATUS_FAILURE});
}
u32 PGDelete(tag_PGInfo*) { return NotBuiltYet("PGDelete", u32{PG_STATUS_FAILURE}); }
u32 PGAddData(tag_PGInfo*, const u8*, u32, u32) { return NotBuiltYet("PGAddData", u32{PG_STATUS_FAILURE}); }
u32 PGRun(tag_PGInfo*, bool) { return NotBuiltYet("PGRun", u32{PG_STATUS_FAILURE}); }
u32 PGStop(tag_PGInfo*) { return NotBuiltYet("PGStop", u32{PG_STATUS_FAILURE}); }
u32 PGNotifyConnection(tag_PGInfo*, u32, u32, u32) {
    return NotBuiltYet("PGNotifyConnection", u32{PG_STATUS_FAILURE});
}
u32 PGUpdateTimeStamp(tag_PGInfo*, u32, u32) {
    return NotBuiltYet("PGUpdateTimeStamp", u32{PG_STATUS_FAILURE});
}
u32 PGSetColorSpace(tag_PGInfo*, u32) { return NotBuiltYet("PGSetColorSpace", u32{PG_STATUS_FAILURE}); }
// Never running until the decoder exists.
u32 PGGetState(tag_PGInfo*) { return NotBuiltYet("PGGetState", u32{PG_STATE_CREATING}); }
u32 PGShowHide(tag_PGInfo*, u32) { return NotBuiltYet("PGShowHide", u32{PG_STATUS_FAILURE}); }
}  // extern "C"
