// Lines of commands from standard input, given up on a shutdown request.
#pragma once

#include <functional>
#include <string>

// Reads the next line (without its newline) into `line`. False at the end of
// input, on a read error, or once `stop()` answers true.
bool HostReadLine(std::string& line, const std::function<bool()>& stop);
