// Entry points of the table-of-contents and CD-Text reading that is not built yet.
#include "core/cdda/cdda_app_internal.h"
#include "util/not_built.h"

// Fixed fallbacks for the reading, parsing and querying of the disc's contents, handed to
// NotBuiltYet with the function's name; negative for the loads and the parse.
i32 cddaAppLoadCDText() { return NotBuiltYet<i32>("cddaAppLoadCDText", -2); }
i32 cddaRetrieveCddaTOC() { return NotBuiltYet<i32>("cddaRetrieveCddaTOC", -2); }
i32 cddaParseCddaTOC() { return NotBuiltYet<i32>("cddaParseCddaTOC", -1); }
u32 cddaTrackStartSector(u8) { return NotBuiltYet<u32>("cddaTrackStartSector", 0); }
// cddaParseCddaTOC in cdda_toc.cpp refuses a disc when a track's end is this value.
u32 cddaTrackEndSector(u8) { return NotBuiltYet<u32>("cddaTrackEndSector", 0xFFFFFFFF); }

extern "C" {
u32 CddaAppGetNumberOfTracks(void) { return NotBuiltYet<u32>("CddaAppGetNumberOfTracks", 0); }
u32 CddaAppGetChapterTotalTime(u32) { return NotBuiltYet<u32>("CddaAppGetChapterTotalTime", 0); }
i32 CddaAppGetCDText(const u32*, char*) { return NotBuiltYet<i32>("CddaAppGetCDText", -1); }
}
