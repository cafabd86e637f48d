/*
 * Translates between the engine's numeric codes and the words of the host's lines and commands.
 * Two constant tables, one for events and one for formats, are searched in both directions, so a
 * code printed and a word typed meet in the same row. Typed words go to HostNumber first, and the
 * tables are tried only if it refuses them. Formats, media and power states without a name are
 * printed as numbers, while HostFindEvent leaves that case to its caller as null.
 */
#include "host_names.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/metanav/engine/metanav_types.h"
#include "usrapi/usrapi.h"

namespace {

// The types of the engine's enumeration, each printed as its name there.
#define HOST_EVENT(name, params) \
    { USR_EVENT_##name, #name, HostEventName::params }
// The array size is written out and must match the rows: with a row too few, the last element
// would be zero-filled and its null name would reach strcasecmp in HostEventTypeFromWord.
constexpr std::array<HostEventName, 67> kEvents{{
    HOST_EVENT(PROHIBITED, kPlain),
    HOST_EVENT(PAUSED, kPlain),
    HOST_EVENT(PLAYING, kPlain),
    HOST_EVENT(STOPPED, kPlain),
    HOST_EVENT(TRAY_OPEN, kPlain),
    HOST_EVENT(TRAY_CLOSING, kPlain),
    HOST_EVENT(SLOW_FORWARD, kPlain),
    HOST_EVENT(SLOW_BACKWARD, kPlain),
    HOST_EVENT(FAST_FORWARD, kPlain),
    HOST_EVENT(FAST_BACKWARD, kPlain),
    HOST_EVENT(CHAPTER_CHANGE, kPlain),
    HOST_EVENT(STEP_FORWARD, kPlain),
    HOST_EVENT(REPEAT, kPlain),
    HOST_EVENT(REPEAT_AB, kPlain),
    HOST_EVENT(MEDIUM_FORMATS, kFormats),
    HOST_EVENT(DISC_LOADING, kPlain),
    HOST_EVENT(NAV_STARTING, kPlain),
    HOST_EVENT(AUDIO_FORMAT, kPlain),
    HOST_EVENT(SEARCH_DONE, kPlain),
    HOST_EVENT(SUBPICTURE_ON, kPlain),
    HOST_EVENT(SUBPICTURE_OFF, kPlain),
    HOST_EVENT(POWERED_UP, kPlain),
    HOST_EVENT(POWER_OFF, kPlain),
    HOST_EVENT(DARK, kPlain),
    HOST_EVENT(WOKEN_BY_HDMI, kPlain),
    HOST_EVENT(WOKEN_BY_TIMER, kPlain),
    HOST_EVENT(ZOOM_ON, kPlain),
    HOST_EVENT(ZOOM_OFF, kPlain),
    HOST_EVENT(TEMP_PARENTAL_LEVEL, kPlain),
    HOST_EVENT(PARENTAL_REFUSED, kPlain),
    HOST_EVENT(TIME_SEARCH, kPlain),
    HOST_EVENT(ANGLE_AVAILABLE, kPlain),
    HOST_EVENT(ANGLE_UNAVAILABLE, kPlain),
    HOST_EVENT(READ_ERROR, kPlain),
    HOST_EVENT(CELL_STILL, kPlain),
    HOST_EVENT(VIDEO_SETUP, kPlain),
    HOST_EVENT(RETURN, kPlain),
    HOST_EVENT(TITLE_KIND, kPlain),
    HOST_EVENT(SPLASH_SCREEN, kPlain),
    HOST_EVENT(HDMI_HOTPLUG, kPlain),
    HOST_EVENT(DISPLAY_CHANGED, kPlain),
    HOST_EVENT(STEP_BACKWARD, kPlain),
    HOST_EVENT(UPDATE_STATUS, kUpdate),
    HOST_EVENT(MEDIUM_MOUNTED, kMedium),
    HOST_EVENT(MEDIUM_REMOVED, kMedium),
    HOST_EVENT(SECONDARY_VIDEO_AVAILABLE, kPlain),
    HOST_EVENT(SECONDARY_VIDEO_UNAVAILABLE, kPlain),
    HOST_EVENT(SECONDARY_AUDIO_AVAILABLE, kPlain),
    HOST_EVENT(SECONDARY_AUDIO_UNAVAILABLE, kPlain),
    HOST_EVENT(RANDOM, kPlain),
    HOST_EVENT(THUMBNAIL_READY, kPlain),
    HOST_EVENT(THUMBNAIL_FAILED, kPlain),
    HOST_EVENT(STEREO_OUTPUT, kPlain),
    HOST_EVENT(FLAT_OUTPUT, kPlain),
    HOST_EVENT(FILE_UNPLAYABLE, kFileName),
    HOST_EVENT(FILE_WITHOUT_AUDIO, kFileName),
    HOST_EVENT(FILE_UNPLAYABLE_87, kFileName),
    HOST_EVENT(FILE_UNPLAYABLE_88, kFileName),
    HOST_EVENT(WIFI_APPEARED, kText),
    HOST_EVENT(WIFI_DISAPPEARED, kText),
    HOST_EVENT(MUTE, kPlain),
    HOST_EVENT(TRACK_STARTED, kPlain),
    HOST_EVENT(DECODE_FAILED, kPlain),
    HOST_EVENT(PROTECTED_CONTENT, kPlain),
    HOST_EVENT(SELFTEST_STARTED, kPlain),
    HOST_EVENT(SELFTEST_PROGRESS, kPlain),
    HOST_EVENT(SELFTEST_FINISHED, kPlain),
}};
#undef HOST_EVENT

// The two texts are separate vocabularies: MEDIA_FORMAT_CDDA is typed as cdda but printed as
// audio-CD, and HostFormatFromWord does not take audio-CD back.
struct FormatWord {
    u32 bit;
    const char* word;  // as typed on the command line
    const char* name;  // as printed
};
// Row order shows: it orders the parts HostDescribeFormats joins and the words HostFormatWords
// lists.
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
    // The result points into the constant table, so it stays valid for the whole run and is not
    // the caller's to free.
    const auto row = std::ranges::find(kEvents, type, &HostEventName::type);
    return row != kEvents.end() ? &*row : nullptr;
}

std::optional<u32> HostEventTypeFromWord(const std::string& word) {
    // A number is returned without a look in the table, so types that have no row can be given
    // too.
    if (const auto number = HostNumber(word)) return number;
    for (const auto& e : kEvents)
        if (strcasecmp(e.name, word.c_str()) == 0) return e.type;
    return std::nullopt;
}

std::optional<u32> HostNumber(const std::string& word) {
    if (word.empty()) return std::nullopt;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so a leftover value would
    // refuse a good number.
    errno = 0;
    const unsigned long long value = std::strtoull(word.c_str(), &end, 0);
    // strtoull by itself skips leading blanks and takes a sign, which the digit test refuses: "
    // 5", "+5" and "-5" all fail. Base 0 makes "0x1F" 31 and "010" 8, while "08" stops at the 8
    // and fails the end test.
    if (errno != 0 || *end != '\0' || !std::isdigit(static_cast<unsigned char>(word[0])) ||
        value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<u32>(value);
}

std::optional<i64> HostInteger(const std::string& word) {
    const bool negative = !word.empty() && word[0] == '-';
    // "-" alone leaves an empty word and "--5" leaves "-5"; HostNumber refuses both.
    const auto magnitude = HostNumber(negative ? word.substr(1) : word);
    if (!magnitude) return std::nullopt;
    // Widened before the sign is applied: negating 5 as a u32 would give 4294967291 instead of -5.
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
    // Holds the bits not yet named; what is left after the table and the not-recognised flag is
    // printed in hexadecimal, so no set bit goes missing from the text.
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
    // As with events, a number passes unchecked, so it may combine several formats.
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
    // Slot 0 is disc and 8 is none; 9 is past the table and becomes medium-9.
    return medium < kMedia.size() ? kMedia[medium] : "medium-" + std::to_string(medium);
}

std::string HostDescribePowerState(u32 state) {
    static constexpr std::array<const char*, 5> kStates{"initial", "full-power", "off", "dark", "drowsy"};
    // State 4 is drowsy; 5 becomes state-5.
    return state < kStates.size() ? kStates[state] : "state-" + std::to_string(state);
}
