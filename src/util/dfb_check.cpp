#include "util/dfb_check.h"

#include <directfb.h>

#include "util/log.h"

bool DfbCheck(const char* file, int result, const char* call, int line) {
    if (result == DFB_OK) return true;
    AppLog("%s <%d>:\n\t%s: %s\n", file, line, call, DirectFBErrorString(static_cast<DFBResult>(result)));
    return false;
}
