#include "host_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {
std::string g_pending;  // read but not yet handed out
bool g_ended = false;
}  // namespace

bool HostReadLine(std::string& line, const std::function<bool()>& stop) {
    for (;;) {
        if (const auto end = g_pending.find('\n'); end != std::string::npos) {
            line = g_pending.substr(0, end);
            g_pending.erase(0, end + 1);
            return true;
        }
        if (g_ended) {
            // A last line without a newline still counts.
            if (g_pending.empty()) return false;
            line.swap(g_pending);
            g_pending.clear();
            return true;
        }
        if (stop()) return false;
        // Polled in slices, so that a Ctrl-C (which only sets a flag) is seen soon.
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&in, 1, 100);
        if (ready < 0 && errno != EINTR) g_ended = true;
        if (ready <= 0) continue;
        char buffer[512];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0)
            g_pending.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            g_ended = true;
    }
}
