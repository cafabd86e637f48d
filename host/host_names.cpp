#include "host_names.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/metanav/metanav_types.h"

namespace {

// Types that the engine core and the navigators send. Several navigators
// reuse a number with their own meaning (15 and 16 are a BD-ROM wait beside
// the disc's loading and start); the name is the engine core's where it has one.
constexpr std::array<HostEventName, 54> kEvents{{
    {0, "PROHIBITED", HostEventName::kPlain},
    {1, "PAUSED", HostEventName::kPlain},
    {2, "PLAYING", HostEventName::kPlain},
    {3, "STOPPED", HostEventName::kPlain},
    {4, "TRAY_OPEN", HostEventName::kPlain},
    {5, "TRAY_CLOSING", HostEventName::kPlain},
    {6, "SLOW_FORWARD", HostEventName::kPlain},
    {7, "SLOW_BACKWARD", HostEventName::kPlain},
    {8, "FAST_FORWARD", HostEventName::kPlain},
    {9, "FAST_BACKWARD", HostEventName::kPlain},
    {10, "CHAPTER_CHANGE", HostEventName::kPlain},
    {11, "STEP_FORWARD", HostEventName::kPlain},
    {12, "REPEAT", HostEventName::kPlain},
    {13, "REPEAT_AB", HostEventName::kPlain},
    {14, "MEDIUM_FORMATS", HostEventName::kFormats},
    {15, "DISC_LOADING", HostEventName::kPlain},
    {16, "NAV_STARTING", HostEventName::kPlain},
    {18, "SEARCH_DONE", HostEventName::kPlain},
    {19, "SUBPICTURE_ON", HostEventName::kPlain},
    {20, "SUBPICTURE_OFF", HostEventName::kPlain},
    {26, "POWERED_UP", HostEventName::kPlain},
    {27, "POWER_OFF", HostEventName::kPlain},
    {28, "DARK", HostEventName::kPlain},
    {30, "WOKEN_BY_HDMI", HostEventName::kPlain},
    {31, "WOKEN_BY_TIMER", HostEventName::kPlain},
    {32, "ZOOM_ON", HostEventName::kPlain},
    {33, "ZOOM_OFF", HostEventName::kPlain},
    {34, "TEMP_PARENTAL_LEVEL", HostEventName::kPlain},
    {35, "PARENTAL_REFUSED", HostEventName::kPlain},
    {38, "TIME_SEARCH", HostEventName::kPlain},
    {43, "ANGLE_AVAILABLE", HostEventName::kPlain},
    {44, "ANGLE_UNAVAILABLE", HostEventName::kPlain},
    {54, "READ_ERROR", HostEventName::kPlain},
    {58, "VIDEO_SETUP", HostEventName::kPlain},
    {60, "TITLE_KIND", HostEventName::kPlain},
    {61, "SPLASH_SCREEN", HostEventName::kPlain},
    {62, "HDMI_HOTPLUG", HostEventName::kPlain},
    {63, "DISPLAY_CHANGED", HostEventName::kPlain},
    {64, "STEP_BACKWARD", HostEventName::kPlain},
    {65, "UPDATE_STATUS", HostEventName::kPlain},
    {68, "MEDIUM_MOUNTED", HostEventName::kMedium},
    {69, "MEDIUM_REMOVED", HostEventName::kMedium},
    {75, "RANDOM", HostEventName::kPlain},
    {85, "FILE_UNPLAYABLE", HostEventName::kPlain},
    {86, "FILE_WITHOUT_AUDIO", HostEventName::kPlain},
    {87, "FILE_UNPLAYABLE_87", HostEventName::kPlain},
    {88, "FILE_UNPLAYABLE_88", HostEventName::kPlain},
    {89, "WIFI_APPEARED", HostEventName::kText},
    {90, "WIFI_DISAPPEARED", HostEventName::kText},
    {91, "MUTE", HostEventName::kPlain},
    {93, "TRACK_STARTED", HostEventName::kPlain},
    {97, "SELFTEST", HostEventName::kPlain},
    {98, "SELFTEST", HostEventName::kPlain},
    {99, "SELFTEST", HostEventName::kPlain},
}};

struct FormatWord {
    u32 bit;
    const char* word;  // as typed on the command line
    const char* name;  // as printed
};
constexpr std::array<FormatWord, 16> kFormats{{
    {MEDIA_FORMAT_DVD_A, "dvd-audio", "DVD-Audio"},
    {MEDIA_FORMAT_DVD_V, "dvd", "DVD-Video"},
    {MEDIA_FORMAT_BDROM, "bd", "BD-ROM"},
    {MEDIA_FORMAT_VCD, "vcd", "Video-CD"},
    {MEDIA_FORMAT_SVCD, "svcd", "Super-Video-CD"},
    {MEDIA_FORMAT_CDDA, "cdda", "audio-CD"},
    {MEDIA_FORMAT_VRM, "dvd-vr", "DVD-VR"},
    {MEDIA_FORMAT_UPDATE, "update", "update"},
    {MEDIA_FORMAT_STREAM_VIDEO, "video", "video-files"},
    {MEDIA_FORMAT_MUSIC, "music", "music-files"},
    {MEDIA_FORMAT_PICTURE, "pictures", "pictures"},
    {MEDIA_FORMAT_FLASH, "flash", "flash-files"},
    {MEDIA_FORMAT_FAKE_STREAMCTRL, "host-fake", "host-played-substitute-stream-control"},
    {MEDIA_FORMAT_HOST_PLAYED, "host", "host-played"},
    {MEDIA_FORMAT_BDAV, "bdav", "BDAV"},
    {MEDIA_FORMAT_AVCHD, "avchd", "AVCHD"},
}};

}  // namespace

const HostEventName* HostFindEvent(u32 type) {
    const auto row = std::ranges::find(kEvents, type, &HostEventName::type);
    return row != kEvents.end() ? &*row : nullptr;
}

std::optional<u32> HostEventTypeFromWord(const std::string& word) {
    if (const auto number = HostNumber(word)) return number;
    for (const auto& e : kEvents)
        if (strcasecmp(e.name, word.c_str()) == 0) return e.type;
    return std::nullopt;
}

std::optional<u32> HostNumber(const std::string& word) {
    if (word.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(word.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || !std::isdigit(static_cast<unsigned char>(word[0])) ||
        value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<u32>(value);
}

std::optional<i64> HostInteger(const std::string& word) {
    const bool negative = !word.empty() && word[0] == '-';
    const auto magnitude = HostNumber(negative ? word.substr(1) : word);
    if (!magnitude) return std::nullopt;
    return negative ? -static_cast<i64>(*magnitude) : static_cast<i64>(*magnitude);
}

std::string HostHex(u32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// Names hold no blanks, so that a line splits into words.
std::string HostDescribeFormats(u32 formats) {
    if (formats == MEDIA_FORMAT_NONE) return "none";
    if (formats == MEDIA_FORMAT_NOTHING_FOUND) return "nothing-found";
    std::string text;
    u32 rest = formats;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : "+") + part; };
    for (const auto& f : kFormats) {
        if (formats & f.bit) {
            add(f.name);
            rest &= ~f.bit;
        }
    }
    if (rest & MEDIA_FORMAT_UNKNOWN) {
        add("not-recognised");
        rest &= ~static_cast<u32>(MEDIA_FORMAT_UNKNOWN);
    }
    if (rest) add(HostHex(rest));
    return text;
}

std::optional<u32> HostFormatFromWord(const std::string& word) {
    if (const auto number = HostNumber(word)) return number;
    for (const auto& f : kFormats)
        if (strcasecmp(f.word, word.c_str()) == 0) return f.bit;
    return std::nullopt;
}

std::string HostFormatWords() {
    std::string words;
    for (const auto& f : kFormats) words += (words.empty() ? "" : ", ") + std::string(f.word);
    return words;
}

std::string HostDescribeMedium(u32 medium) {
    static constexpr std::array<const char*, 9> kMedia{"disc",        "usb-a",  "usb-b",    "usb-c", "usb-d",
                                                       "memory-card", "unused", "internal", "none"};
    return medium < kMedia.size() ? kMedia[medium] : "medium-" + std::to_string(medium);
}

std::string HostDescribePowerState(u32 state) {
    static constexpr std::array<const char*, 5> kStates{"initial", "full-power", "off", "dark", "drowsy"};
    return state < kStates.size() ? kStates[state] : "state-" + std::to_string(state);
}
