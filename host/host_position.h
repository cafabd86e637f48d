// The `position` line the host prints while it waits: title, chapter and play
// time (whole seconds), printed whenever one of them changes; and, while a
// BD-ROM disc navigates, the `menu` line: the interactive-graphics page and
// the button selected on it, printed whenever either changes.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "util/types.h"

class cMetaNav;

// Where a DVD-Video navigator plays: a title, or the program chains around
// the titles (its domains), which have no title or chapter of their own.
enum class HostPlace : u8 { kTitle, kFirstPlay, kTitleMenu, kRootMenu };

struct HostPosition {
    u32 title = 0;
    u32 chapter = 0;
    u32 seconds = 0;     // from the start of the title
    bool bdrom = false;  // a BD-ROM title number: First Playback and the Top Menu have names
    HostPlace place = HostPlace::kTitle;
    bool operator==(const HostPosition&) const = default;
};

// "position title 1 chapter 2 time 0:01:05"; on BD-ROM "position title
// first-playback ..." and "position title top-menu ..."; on a DVD outside
// its titles "position first-play ...", "position menu title ..." (the video
// manager's menus) and "position menu root ..." (a title set's).
std::string HostFormatPosition(const HostPosition& position);

// A title as typed: a number, "first-playback" or "top-menu" (the BD-ROM
// numbers 0xFFFF and 0); and the word for a number, the other way round.
std::optional<u32> HostTitleFromWord(const std::string& word);
std::string HostTitleWord(u32 title);

// What the engine's navigator reports now.
HostPosition HostReadPosition(cMetaNav& engine);

struct HostMenu {
    u32 page = 0;
    u32 button = 0;
    bool paged = true;  // a DVD menu has no pages
    bool operator==(const HostMenu&) const = default;
};

// "menu page 0 button 2"; on a DVD "menu button 2"
std::string HostFormatMenu(const HostMenu& menu);

// The play times of `--times`, in seconds: the chapter (an audio CD's track)
// with its elapsed and remaining time, and the disc's.
struct HostTimes {
    u32 chapter = 0;
    u32 chapterElapsed = 0;
    u32 chapterRemaining = 0;
    u32 discElapsed = 0;
    u32 discRemaining = 0;
};
// "times chapter 2 elapsed 0:00:03 remaining 0:00:01 disc elapsed 0:00:07 remaining 0:00:03"
std::string HostFormatTimes(const HostTimes& times);
HostTimes HostReadTimes(cMetaNav& engine);

// The page and selected button the BD-ROM navigator's registers hold now,
// or the DVD navigator's highlighted button while the VOBU shown has
// buttons; nothing when neither navigator runs or no button shows.
std::optional<HostMenu> HostReadMenu(cMetaNav& engine);

// Remembers the position and menu last printed, across waits.
class HostPositionWatch {
public:
    // The line to print when `now` differs from what was printed last.
    std::optional<std::string> Changed(const HostPosition& now);
    std::optional<std::string> Changed(const HostMenu& now);
    // Nothing navigates: the next position and menu are printed whatever they are.
    void Forget() {
        last_.reset();
        lastMenu_.reset();
        lastItem_ = 0;
    }

    // Reads and prints the position (and the menu) when navigation runs and
    // the last look lies `interval` back; between looks it does nothing,
    // unless `now` asks for a look at once (a wait that ends shows what ended it).
    // With `--times` it also prints the play times once a second.
    void Poll(cMetaNav& engine, bool now = false);
    static constexpr std::chrono::milliseconds kInterval{100};
    static constexpr std::chrono::milliseconds kTimesInterval{1000};
    void PrintTimes(bool on) { times_ = on; }
    // Called once per item of a video or music playlist, with the item's
    // number (the chapter), when the navigator first names it.
    void OnMediaItem(std::function<void(cMetaNav&, u32 item)> each) { onItem_ = std::move(each); }

private:
    std::optional<HostPosition> last_;
    std::optional<HostMenu> lastMenu_;
    std::chrono::steady_clock::time_point lastLook_{};
    bool times_ = false;
    std::chrono::steady_clock::time_point lastTimes_{};
    std::function<void(cMetaNav&, u32)> onItem_;
    u32 lastItem_ = 0;
};
