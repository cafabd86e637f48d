/*
 * Passes printf-style messages on to SysLogv under the tag "bdvd".
 */
#include "decoder/periph_log.h"

#include <cstdarg>

#include "sys/sys.h"

namespace standin {

void PeriphLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SysLogv("bdvd", format, args);
    va_end(args);
}

}  // namespace standin
