// The BD-ROM application's initialisation, capabilities and commands, not built yet.
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "util/not_built.h"

extern "C" {
// Leaves bdromAppInitialized alone, so calling it does not open the queries that check
// Initialized(). The arguments are unnamed and unused.
i32 BDROMAppInitialize(void*, void*, void*, u8, u32) { return NotBuiltYet<i32>("BDROMAppInitialize", -1); }
i32 BDROMAppUnInitialize(void) { return NotBuiltYet<i32>("BDROMAppUnInitialize", -1); }
i32 BDROMAppCommandHandler(u32, uintptr_t) { return NotBuiltYet<i32>("BDROMAppCommandHandler", -1); }
i32 BDROMAppStartNav(void) { return NotBuiltYet<i32>("BDROMAppStartNav", -1); }
i32 BDROMAppDiscInsert(void) { return NotBuiltYet<i32>("BDROMAppDiscInsert", -1); }
// Nothing is written through the pointer, so the caller must not read a value from it after this
// call.
i32 BDROMAppDiscEject(u32*) { return NotBuiltYet<i32>("BDROMAppDiscEject", -1); }
i32 bdromappLoadPlayerCapabilities(void*, u32) { return NotBuiltYet<i32>("bdromappLoadPlayerCapabilities", -1); }
i32 bdromappLoadDisplayCapabilities(void*) { return NotBuiltYet<i32>("bdromappLoadDisplayCapabilities", -1); }
}
