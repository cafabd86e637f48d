/*
 * Each DST entry point passes its own name and -1 to NotBuiltYet and returns the result; DSTCreate
 * first nulls the caller's handle when given one.
 */
#include "dst/dst.h"
#include "util/not_built.h"

extern "C" {
int DSTCreate(void** out) {
    if (out) *out = nullptr;
    return NotBuiltYet("DSTCreate", -1);
}
int DSTDelete(void*) { return NotBuiltYet("DSTDelete", -1); }
int DSTOpen(void*, DST_OPEN_SETTINGS*) { return NotBuiltYet("DSTOpen", -1); }
int DSTClose(void*) { return NotBuiltYet("DSTClose", -1); }
int DSTShow(void*, int) { return NotBuiltYet("DSTShow", -1); }
int DSTAddBuffer(void*, DST_CDB_DATA*) { return NotBuiltYet("DSTAddBuffer", -1); }
}  // extern "C"
