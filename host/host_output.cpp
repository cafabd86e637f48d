/*
 * Writes the host's lines through the platform's log writer, or straight to stdout under
 * g_printLock once quiet has put in a sink that drops the engine's log.
 */
#include "host_output.h"

#include <cstdio>
#include <mutex>

#include "sys/sys.h"

namespace {
std::mutex g_printLock;
bool g_quiet = false;

void DropEngineLog(const char*, void*) {}
}  // namespace

void HostSetQuiet(bool quiet) {
    g_quiet = quiet;
    SysSetLogSink(quiet ? &DropEngineLog : nullptr, nullptr);
}

void HostPrint(const std::string& line) {
    const std::string text = line + "\n";
    if (!g_quiet) {
        SysLogWrite(text.c_str());
        return;
    }
    std::lock_guard lock(g_printLock);
    std::fputs(text.c_str(), stdout);
    // Flushed per line, so a pipe's reader sees it at once.
    std::fflush(stdout);
}

void HostError(const std::string& message) {
    std::lock_guard lock(g_printLock);
    std::fprintf(stderr, "metanav-host: %s\n", message.c_str());
    std::fflush(stderr);
}
