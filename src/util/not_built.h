// An entry point whose own module is not built yet: it says so in
// the log ("<name>: not built yet") and answers the failure its callers test.
#pragma once

#include "util/log.h"

template <class Result>
Result NotBuiltYet(const char* name, Result failure) {
    AppLog("%s: not built yet", name);
    return failure;
}
