#include "decoder/periph_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "sys/sys.h"

namespace standin {

void PeriphLog(const char* format, ...) {
    char stamp[32];
    SysTimeString(stamp, sizeof stamp);
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::string line = std::string("app ") + stamp + " bdvd: " + message;
    if (line.back() != '\n') line += '\n';
    SysLogWrite(line.c_str());
}

}  // namespace standin
