// The `position` line the host prints while it waits: title, chapter and play
// time (whole seconds), printed whenever one of them changes.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "util/types.h"

class cMetaNav;

struct HostPosition {
    u32 title = 0;
    u32 chapter = 0;
    u32 seconds = 0;  // from the start of the title
    bool operator==(const HostPosition&) const = default;
};

// "position title 1 chapter 2 time 0:01:05"
std::string HostFormatPosition(const HostPosition& position);

// What the engine's navigator reports now.
HostPosition HostReadPosition(cMetaNav& engine);

// Remembers the position last printed, across waits.
class HostPositionWatch {
public:
    // The line to print when `now` differs from what was printed last.
    std::optional<std::string> Changed(const HostPosition& now);
    // Nothing navigates: the next position is printed whatever it is.
    void Forget() { last_.reset(); }

    // Reads and prints the position when navigation runs and the last look
    // lies `interval` back; between looks it does nothing.
    void Poll(cMetaNav& engine);
    static constexpr std::chrono::milliseconds kInterval{100};

private:
    std::optional<HostPosition> last_;
    std::chrono::steady_clock::time_point lastLook_{};
};
