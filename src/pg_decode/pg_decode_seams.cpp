// Composition rendering is not built yet.
#include "pg_decode/pg_info.h"
#include "util/not_built.h"

u32 RenderPCS(tag_PGInfo*, tag_PresentationCompositionSegment**) {
    return NotBuiltYet("RenderPCS", u32{PG_STATUS_FAILURE});
}
