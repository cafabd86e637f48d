#include "host_position.h"

#include <cstdio>

#include "core/metanav/metanav.h"
#include "host_output.h"

namespace {
// Time mode 2 of the navigators' play-time query: elapsed in the title.
constexpr u32 kTitleElapsed = 2;
}  // namespace

std::string HostFormatPosition(const HostPosition& p) {
    char time[32];
    std::snprintf(time, sizeof time, "%u:%02u:%02u", p.seconds / 3600, p.seconds / 60 % 60, p.seconds % 60);
    return "position title " + std::to_string(p.title) + " chapter " + std::to_string(p.chapter) + " time " +
           time;
}

HostPosition HostReadPosition(cMetaNav& engine) {
    return {engine.GetCurrentTitle(), engine.GetCurrentChapter(), engine.GetPlayTime(kTitleElapsed)};
}

std::optional<std::string> HostPositionWatch::Changed(const HostPosition& now) {
    if (last_ == now) return std::nullopt;
    last_ = now;
    return HostFormatPosition(now);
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
}
