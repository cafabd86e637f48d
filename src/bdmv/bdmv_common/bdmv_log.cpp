/*
 * Writes the log lines the database readers share and reads the disc-workaround number from the
 * environment.
 */
#include <cstdlib>

#include "bdmv/bdmv_common/bdmv_common.h"
#include "util/env.h"
#include "util/log.h"

void bdmvLogLine(const char* text) {
    // Printing through "%s" keeps a percent sign in the text from being read as a format.
    if (text) AppLog("%s", text);
}

void bdmvLogSeekFailed(const char* sourcePath, unsigned line) {
    AppLog("%s: %u:  Failed to seek in file!\n", sourcePath, line);
}

void bdmvLogReadFailed(const char* function, unsigned line) {
    AppLog("%s:%u  Read Failed!\n", function, line);
}

void bdmvLogAllocFailed(const char* function, unsigned line) {
    AppLog("%s:%u  Buffer allocation failed!\n", function, line);
}

void bdmvLogFailedToRead(const char* sourcePath, unsigned line) {
    AppLog("%s: %u:  Failed to read\n", sourcePath, line);
}

int bdmvMisauthored() {
    const auto value = EnvGet("MISAUTHORED");
    // atoi gives 0 for text that does not begin with a number, the same as for an unset variable.
    return value ? std::atoi(value->c_str()) : 0;
}
