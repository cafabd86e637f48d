// The engine's log line: "app ", the platform's time string, a blank, then the
// message, on standard output; a message without a final newline still ends
// its line.
#pragma once

void AppLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same message without the "app " and time-string opening.
void AppLogBare(const char* format, ...) __attribute__((format(printf, 1, 2)));
