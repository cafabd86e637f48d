#include "host_position.h"

#include <cstdio>

#include "core/bdrom/playctrl/pbc_registers.h"
#include "core/metanav/metanav.h"
#include "host_output.h"

namespace {
// Time mode 2 of the navigators' play-time query: elapsed in the title.
constexpr u32 kTitleElapsed = 2;

// The BD-ROM title numbers of the index table's two special entries.
constexpr u32 kTopMenu = 0;
constexpr u32 kFirstPlayback = 0xFFFF;

// The player registers in which the BD-ROM navigator keeps the selected
// button and the page shown (the registers the BD-J module reads too).
constexpr u32 kPsrButton = 10;
constexpr u32 kPsrPage = 11;

bool NavigatesBdrom(cMetaNav& engine) {
    const u32 format = engine.m_ActiveFormat.load();
    return format == MEDIA_FORMAT_BDROM || format == MEDIA_FORMAT_AVCHD;
}

std::string TitleName(const HostPosition& p) {
    if (p.bdrom && p.title == kFirstPlayback) return "first-playback";
    if (p.bdrom && p.title == kTopMenu) return "top-menu";
    return std::to_string(p.title);
}
}  // namespace

std::string HostFormatPosition(const HostPosition& p) {
    char time[32];
    std::snprintf(time, sizeof time, "%u:%02u:%02u", p.seconds / 3600, p.seconds / 60 % 60, p.seconds % 60);
    return "position title " + TitleName(p) + " chapter " + std::to_string(p.chapter) + " time " + time;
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

void HostPositionWatch::Poll(cMetaNav& engine) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < kInterval) return;
    lastLook_ = now;
    const u32 format = engine.m_ActiveFormat.load();
    if (format == MEDIA_FORMAT_NONE || format == MEDIA_FORMAT_NOTHING_FOUND) {
        Forget();
        return;
    }
    if (const auto line = Changed(HostReadPosition(engine))) HostPrint(*line);
    if (const auto menu = HostReadMenu(engine))
        if (const auto line = Changed(*menu)) HostPrint(*line);
}
