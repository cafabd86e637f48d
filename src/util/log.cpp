/*
 * Measures a printf-style message, formats it into a string of that size and hands it, newline
 * included, to the platform's log in one call.
 */
#include "util/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "sys/sys.h"

namespace {

std::string Format(const char* format, va_list args) {
    va_list copy;
    // vsnprintf uses up the list it walks, so measuring works on a copy and `args` stays fresh for
    // the second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string text(static_cast<size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void Write(std::string text) {
    if (text.empty() || text.back() != '\n') text += '\n';
    SysLogWrite(text.c_str());
}

}  // namespace

void AppLog(const char* format, ...) {
    char stamp[32];
    SysTimeString(stamp, sizeof stamp);
    va_list args;
    va_start(args, format);
    std::string message = Format(format, args);
    va_end(args);
    Write("app " + std::string(stamp) + " " + message);
}

void AppLogBare(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = Format(format, args);
    va_end(args);
    Write(std::move(message));
}
