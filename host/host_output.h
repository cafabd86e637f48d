// Where the host's own lines go. The engine's log goes to standard output
// through the platform's log writer; the host writes through the same writer
// so that its lines never split an engine line, unless the engine's log is
// hidden, in which case only the host's lines are written.
#pragma once

#include <string>

void HostSetQuiet(bool quiet);
// Writes one line (a newline is added) to standard output.
void HostPrint(const std::string& line);
// Writes one line to standard error, prefixed with the program's name.
void HostError(const std::string& message);
