// An entry point whose own module a later piece of work builds: it says so in
// the log ("<name>: not built yet") and answers the failure its callers test.
#pragma once

#include "util/log.h"

template <class Result>
Result NotBuiltYet(const char* name, Result failure) {
    AppLog("%s: not built yet", name);
    return failure;
}
