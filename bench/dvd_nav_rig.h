// A DVD-Video disc played by the whole engine (engine_rig.h) for the DVD
// benchmarks: the menu's first button entered to play title 1, the title
// played to its end, and chapter skips.
//
//   dvdbench::NavRig rig;
//   if (std::string why = rig.Up(image, root, MEDIA_FORMAT_DVD_V); !why.empty()) ...
//   rig.EnterTitle1();
//   const dvdbench::NavRig::Skip s = rig.SkipChapter(ZEBU_COMMAND_NEXT_CHAPTER);
//   rig.Down();
#pragma once

#include <chrono>
#include <string>

#include "engine_rig.h"

namespace dvdbench {

using benchrig::Clock;

class NavRig : public benchrig::EngineRig {
public:
    // From the VMG menu (or wherever navigation stands), title 1 starts; true
    // once the navigator plays in the title domain. What went wrong otherwise.
    std::string EnterTitle1();
    // Waits until the title domain is left (title 1's end calls the menu);
    // false on the deadline.
    bool WaitTitleLeft(std::chrono::milliseconds limit) const;
    // True while the navigator plays in the title domain.
    static bool InTitle();
    // True while the VMG menu shows with its highlight.
    static bool InMenu();
    // The button the navigator highlights.
    static u32 HighlightedButton();
    // True when the navigator takes a skip: no command is waiting and the
    // last play has its first NAV pack.
    static bool TakesSkips();

    // One chapter skip: the host command given, then the {10, ...} chapter
    // event and the first NAV pack of the new chapter (the search-done event
    // the navigator sends on it) awaited.
    struct Skip {
        std::string error;  // empty when both came
        u32 chapter = 0;    // the chapter event's chapter
        Clock::time_point given;
        Clock::duration toNavPack{};
    };
    Skip SkipChapter(u32 command);
};

}  // namespace dvdbench
