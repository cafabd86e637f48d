// A DVD-Video disc played by the whole engine the way metanav-host plays it,
// for the DVD benchmarks: the host's platform, status callback and boot cycle,
// the disc detected, navigation started with auto-play, the menu's first
// button entered to play title 1, and chapter skips. Real clock; every status
// event is kept with the time it reached the host.
//
//   dvdbench::NavRig rig;
//   if (std::string why = rig.Up(image, root); !why.empty()) ...
//   rig.EnterTitle1();
//   const dvdbench::NavRig::Skip s = rig.SkipChapter(ZEBU_COMMAND_NEXT_CHAPTER);
//   rig.Down();
//
// The engine's log (and the host's event lines) are kept out of the
// benchmark's output; the last lines of it come with a failure's reason.
#pragma once

#include <chrono>
#include <string>

#include "core/metanav/engine/metanav.h"
#include "host_platform.h"

namespace dvdbench {

using Clock = std::chrono::steady_clock;

class NavRig {
public:
    NavRig() = default;
    ~NavRig() { Down(); }
    NavRig(const NavRig&) = delete;
    NavRig& operator=(const NavRig&) = delete;

    // Platform root `root` (made here), `image` in the drive, the engine up at
    // full power, the disc detected as DVD-Video and navigation started with
    // auto-play. What went wrong, or empty.
    std::string Up(const std::string& image, const std::string& root);
    // Stops navigation and takes the engine and the platform down.
    void Down();

    // From the VMG menu (or wherever navigation stands), title 1 starts; true
    // once the navigator plays in the title domain. What went wrong otherwise.
    std::string EnterTitle1();
    // Waits until the title domain is left (title 1's end calls the menu);
    // false on the deadline.
    bool WaitTitleLeft(std::chrono::milliseconds limit) const;
    // True while the navigator plays in the title domain.
    static bool InTitle();
    // True when the navigator takes a skip: no command is waiting and the
    // last play has its first NAV pack.
    static bool TakesSkips();

    // One chapter skip: the host command given, then the {10, ...} chapter
    // event and the first NAV pack of the new chapter (the search-done event
    // the navigator sends on it) awaited.
    struct Skip {
        std::string error;  // empty when both came
        u32 chapter = 0;    // the chapter event's chapter
        Clock::duration toNavPack{};
    };
    Skip SkipChapter(u32 command);

    cMetaNav& engine() const { return *engine_; }

    // The last lines of the engine's log, for a failure's message.
    static std::string LogTail();

private:
    cMetaNav* engine_ = nullptr;
    HostPlatform platform_;
    bool usr_ = false;
};

}  // namespace dvdbench
