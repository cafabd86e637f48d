#include "host_position.h"

#include <cstdio>

#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/metanav/engine/metanav.h"
#include "host_media.h"
#include "host_names.h"
#include "host_output.h"
#include "os/os.h"

namespace {
// Time modes of the navigators' play-time query: elapsed in the title, and
// the chapter's (an audio CD's track's) and the disc's times.
constexpr u32 kTitleElapsed = 2;
constexpr u32 kChapterElapsed = 0;
constexpr u32 kChapterRemaining = 1;
constexpr u32 kDiscElapsed = 2;
constexpr u32 kDiscRemaining = 3;

std::string Clock(u32 seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// The BD-ROM title numbers of the index table's two special entries.
constexpr u32 kTopMenu = 0;
constexpr u32 kFirstPlayback = 0xFFFF;

// The player registers in which the BD-ROM navigator keeps the selected
// button and the page shown (the registers the BD-J module reads too).
constexpr u32 kPsrButton = 10;
constexpr u32 kPsrPage = 11;
constexpr u32 kNoButton = 0xFFFF;

// The DVD navigator's title information: one bit per domain.
constexpr u32 kDvdFirstPlay = 128;
constexpr u32 kDvdVmgMenu = 256;
constexpr u32 kDvdVtsMenu = 512;
// The register of the highlighted button, which it holds times 1024.
constexpr u32 kSprmButton = 8;
constexpr u32 kSprmButtonShift = 10;

HostPlace DvdPlace(u32 titleInfo) {
    switch (titleInfo) {
        case kDvdFirstPlay:
            return HostPlace::kFirstPlay;
        case kDvdVmgMenu:
            return HostPlace::kTitleMenu;
        case kDvdVtsMenu:
            return HostPlace::kRootMenu;
        default:
            return HostPlace::kTitle;
    }
}

bool NavigatesBdrom(cMetaNav& engine) {
    const u32 format = engine.m_ActiveFormat.load();
    return format == MEDIA_FORMAT_BDROM || format == MEDIA_FORMAT_AVCHD;
}

struct TitleName {
    u32 title;
    const char* word;
};
constexpr TitleName kTitleNames[] = {{kFirstPlayback, "first-playback"}, {kTopMenu, "top-menu"}};
}  // namespace

std::optional<u32> HostTitleFromWord(const std::string& word) {
    for (const TitleName& n : kTitleNames)
        if (word == n.word) return n.title;
    return HostNumber(word);
}

std::string HostTitleWord(u32 title) {
    for (const TitleName& n : kTitleNames)
        if (title == n.title) return n.word;
    return std::to_string(title);
}

std::string HostFormatPosition(const HostPosition& p) {
    switch (p.place) {
        case HostPlace::kFirstPlay:
            return "position first-play time " + Clock(p.seconds);
        case HostPlace::kTitleMenu:
            return "position menu title time " + Clock(p.seconds);
        case HostPlace::kRootMenu:
            return "position menu root time " + Clock(p.seconds);
        case HostPlace::kTitle:
            break;
    }
    return "position title " + (p.bdrom ? HostTitleWord(p.title) : std::to_string(p.title)) + " chapter " +
           std::to_string(p.chapter) + " time " + Clock(p.seconds);
}

std::string HostFormatTimes(const HostTimes& t) {
    return "times chapter " + std::to_string(t.chapter) + " elapsed " + Clock(t.chapterElapsed) +
           " remaining " + Clock(t.chapterRemaining) + " disc elapsed " + Clock(t.discElapsed) +
           " remaining " + Clock(t.discRemaining);
}

HostTimes HostReadTimes(cMetaNav& engine) {
    return {engine.GetCurrentChapter(), engine.GetPlayTime(kChapterElapsed),
            engine.GetPlayTime(kChapterRemaining), engine.GetPlayTime(kDiscElapsed),
            engine.GetPlayTime(kDiscRemaining)};
}

HostPosition HostReadPosition(cMetaNav& engine) {
    // A DVD's title and chapter registers keep the last title's numbers in
    // its menus (and 1 before any title played): there the domain is told.
    if (engine.m_ActiveFormat.load() == MEDIA_FORMAT_DVD_V) {
        const HostPlace place = DvdPlace(engine.GetTitleInfo());
        if (place != HostPlace::kTitle) return {0, 0, engine.GetPlayTime(kTitleElapsed), false, place};
    }
    return {engine.GetCurrentTitle(), engine.GetCurrentChapter(), engine.GetPlayTime(kTitleElapsed),
            NavigatesBdrom(engine)};
}

std::string HostFormatMenu(const HostMenu& m) {
    return "menu " + (m.paged ? "page " + std::to_string(m.page) + " " : std::string()) + "button " +
           std::to_string(m.button);
}

namespace {
std::optional<HostMenu> ReadDvdMenu(cMetaNav& engine) {
    cMetaNav::AdapterUse nav(engine);
    if (!nav || engine.m_ActiveFormat.load() != MEDIA_FORMAT_DVD_V) return std::nullopt;
    // The navigator's callback writes the NAV pack under its semaphore.
    const u32 sem = nvpck_sem.load();
    const bool held = sem != 0 && OS_SemTakeTrack(sem, OS_WAIT_FOREVER, __FILE__, __LINE__) == 0;
    const bool buttons = nvpck.pci.hli_ss != 0 && nvpck.pci.btn_ns != 0;
    if (held) OS_SemGive(sem);
    if (!buttons) return std::nullopt;
    return HostMenu{0, static_cast<u32>(get_sprm(kSprmButton)) >> kSprmButtonShift, false};
}
}  // namespace

std::optional<HostMenu> HostReadMenu(cMetaNav& engine) {
    if (engine.m_ActiveFormat.load() == MEDIA_FORMAT_DVD_V) return ReadDvdMenu(engine);
    if (!NavigatesBdrom(engine)) return std::nullopt;
    // Held, the adapter (and the registers its application owns) outlives the reads.
    cMetaNav::AdapterUse nav(engine);
    if (!nav) return std::nullopt;
    u32 button = 0, page = 0;
    if (PlayCtrlGetPSR(kPsrButton, &button) != 0 || PlayCtrlGetPSR(kPsrPage, &page) != 0) return std::nullopt;
    // 0xFFFF: no button is selected, no menu shows.
    if ((button & 0xFFFF) == kNoButton) return std::nullopt;
    return HostMenu{page & 0xFF, button & 0xFFFF};
}

std::optional<std::string> HostPositionWatch::Changed(const HostPosition& now) {
    if (last_ == now) return std::nullopt;
    last_ = now;
    return HostFormatPosition(now);
}

std::optional<std::string> HostPositionWatch::Changed(const HostMenu& now) {
    if (lastMenu_ == now) return std::nullopt;
    lastMenu_ = now;
    return HostFormatMenu(now);
}

void HostPositionWatch::Poll(cMetaNav& engine, bool now) {
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - lastLook_ < kInterval) return;
    lastLook_ = time;
    const u32 format = engine.m_ActiveFormat.load();
    if (format == MEDIA_FORMAT_NONE || format == MEDIA_FORMAT_NOTHING_FOUND) {
        Forget();
        return;
    }
    if (times_ && time - lastTimes_ >= kTimesInterval) {
        lastTimes_ = time;
        HostPrint(HostFormatTimes(HostReadTimes(engine)));
    }
    const HostPosition position = HostReadPosition(engine);
    if (const auto line = Changed(position)) HostPrint(*line);
    // The file navigators answer on their own task, after an item's start
    // has read its tracks: a new item number comes with its tracks known.
    if (onItem_ && HostIsMediaFormat(format) && position.chapter != 0 && position.chapter != lastItem_) {
        lastItem_ = position.chapter;
        onItem_(engine, position.chapter);
    }
    // A menu that goes away is printed again when it comes back.
    if (const auto menu = HostReadMenu(engine)) {
        if (const auto line = Changed(*menu)) HostPrint(*line);
    } else {
        lastMenu_.reset();
    }
}
