// The framework's failure line: "<source>, <line>: <message>", where the
// source is the reporting file's path in this project without its extension.
#pragma once

#include "util/log.h"

inline void MediaLog(const char* source, unsigned int line, const char* message) {
    AppLog("%s, %u: %s\n", source, line, message);
}
