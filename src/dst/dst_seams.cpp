#include "dst/dst.h"
#include "util/log.h"

namespace {
int NotBuilt(const char* name) {
    AppLog("%s: not built yet", name);
    return -1;
}
}  // namespace

extern "C" {
int DSTCreate(void** out) {
    if (out) *out = nullptr;
    return NotBuilt("DSTCreate");
}
int DSTDelete(void*) { return NotBuilt("DSTDelete"); }
int DSTOpen(void*, DST_OPEN_SETTINGS*) { return NotBuilt("DSTOpen"); }
int DSTClose(void*) { return NotBuilt("DSTClose"); }
int DSTShow(void*, int) { return NotBuilt("DSTShow"); }
int DSTAddBuffer(void*, DST_CDB_DATA*) { return NotBuilt("DSTAddBuffer"); }
}  // extern "C"
