#include "host_position.h"

#include <cstdio>

#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/metanav/engine/metanav.h"
#include "host_names.h"
#include "host_output.h"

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
    return {engine.GetCurrentTitle(), engine.GetCurrentChapter(), engine.GetPlayTime(kTitleElapsed),
            NavigatesBdrom(engine)};
}

std::string HostFormatMenu(const HostMenu& m) {
    return "menu page " + std::to_string(m.page) + " button " + std::to_string(m.button);
}

std::optional<HostMenu> HostReadMenu(cMetaNav& engine) {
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
    if (const auto line = Changed(HostReadPosition(engine))) HostPrint(*line);
    // A menu that goes away is printed again when it comes back.
    if (const auto menu = HostReadMenu(engine)) {
        if (const auto line = Changed(*menu)) HostPrint(*line);
    } else {
        lastMenu_.reset();
    }
}
