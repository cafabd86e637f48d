// The three playability predicates and their once-read switches.
#include "core/stream_video/stream_video_app/media_playability.h"

#include <atomic>
#include <span>

#include "util/env.h"
#include "util/log.h"

namespace {

// A predicate's switch states: bit i for its variable i, kRead once taken.
constexpr u32 kRead = 1u << 31;

// A variable counts as set whatever its value, the empty string included.
u32 ReadSwitches(std::span<const char* const> names) {
    u32 states = kRead;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (EnvGet(names[i])) states |= 1u << i;
    return states;
}

constexpr const char* kAudioSwitches[] = {"codec_disable_aac", "codec_disable_mp3", "codec_disable_wma"};
enum : u32 { kNoAac = 1u << 0, kNoMp3 = 1u << 1, kNoWma = 1u << 2 };
std::atomic<u32> s_audioSwitches{0};

constexpr const char* kVideoSwitches[] = {"codec_disable_wmv", "codec_disable_divx"};
enum : u32 { kNoWmv = 1u << 0, kNoDivx = 1u << 1 };
std::atomic<u32> s_videoSwitches{0};

constexpr const char* kFileSwitches[] = {"file_browser_disable_wma", "file_browser_disable_wmv",
                                         "file_browser_disable_avi", "file_browser_disable_mkv",
                                         "file_browser_disable_mp3", "file_browser_disable_mp4",
                                         "file_browser_disable_mpg"};
enum : u32 {
    kNoWmaFile = 1u << 0,
    kNoWmvFile = 1u << 1,
    kNoAviFile = 1u << 2,
    kNoMkvFile = 1u << 3,
    kNoMp3File = 1u << 4,
    kNoMp4File = 1u << 5,
    kNoMpgFile = 1u << 6
};
std::atomic<u32> s_fileSwitches{0};

template <std::size_t N>
u32 Switches(std::atomic<u32>& states, const char* const (&names)[N], bool* firstRead = nullptr) {
    u32 now = states.load(std::memory_order_acquire);
    if (now & kRead) return now;
    // Two first calls read the same environment; only the one that stores
    // counts as the first (it alone logs).
    u32 unread = 0;
    const u32 read = ReadSwitches(names);
    if (!states.compare_exchange_strong(unread, read, std::memory_order_acq_rel)) return unread;
    if (firstRead) *firstRead = true;
    return read;
}

}  // namespace

extern "C" {

bool mediaNavIsAudioCodecPlayable(_tagPE_ISTREAMCTRL_AUDIO_TYPE type) {
    const u32 off = Switches(s_audioSwitches, kAudioSwitches);
    const u32 t = static_cast<u32>(type);
    if (t >= PE_ISTREAMCTRL_AUDIO_TYPE_NONE) return false;
    switch (t) {
        case PE_ISTREAMCTRL_AUDIO_TYPE_MP3:
            return !(off & kNoMp3);
        case PE_ISTREAMCTRL_AUDIO_TYPE_AAC:
        case PE_ISTREAMCTRL_AUDIO_TYPE_AAC_2:
        case PE_ISTREAMCTRL_AUDIO_TYPE_AAC_PLUS:
        case PE_ISTREAMCTRL_AUDIO_TYPE_AAC_PLUS_2:
            return !(off & kNoAac);
        case PE_ISTREAMCTRL_AUDIO_TYPE_WMA:
        case PE_ISTREAMCTRL_AUDIO_TYPE_WMA_2:
            return !(off & kNoWma);
        default:
            return true;
    }
}

bool mediaNavIsVideoCodecPlayable(_tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                  _tagPE_ICONFIGURE_MEDIA_CONTENT_AFFILIATION affiliation) {
    bool firstRead = false;
    const u32 off = Switches(s_videoSwitches, kVideoSwitches, &firstRead);
    if (firstRead && (off & kNoDivx)) AppLog("%s: DivX Decoder Disabled (RunTimeFlag)\n", __func__);
    const u32 t = static_cast<u32>(type);
    if (t >= PE_ISTREAMCTRL_VIDEO_TYPE_NONE) return false;
    if ((t == PE_ISTREAMCTRL_VIDEO_TYPE_VC1 || t == PE_ISTREAMCTRL_VIDEO_TYPE_VC1_2) && (off & kNoWmv))
        return false;
    if (affiliation == PE_ICONFIGURE_MEDIA_AFFILIATION_DIVX && (off & kNoDivx)) return false;
    return true;
}

bool mediaNavIsMediaFilePlayable(_tagZEBU_REPACKAGED_MEDIA_FORMAT format,
                                 _tagPE_ISTREAMCTRL_STREAM_TYPE streamType) {
    const u32 off = Switches(s_fileSwitches, kFileSwitches);
    if (format == ZEBU_REPACKAGED_MEDIA_NONE) return false;
    if (static_cast<u32>(streamType) >= PE_ISTREAMCTRL_STREAM_TYPE_NONE) return false;
    switch (format) {
        case ZEBU_REPACKAGED_MEDIA_AVI:
            return !(off & kNoAviFile);
        case ZEBU_REPACKAGED_MEDIA_ASF:
            return (off & (kNoWmaFile | kNoWmvFile)) != (kNoWmaFile | kNoWmvFile);
        case ZEBU_REPACKAGED_MEDIA_MP4:
            return !(off & kNoMp4File);
        case ZEBU_REPACKAGED_MEDIA_MKV:
            return !(off & kNoMkvFile);
        case ZEBU_REPACKAGED_MEDIA_MPEG_6:
        case ZEBU_REPACKAGED_MEDIA_MPEG_8:
        case ZEBU_REPACKAGED_MEDIA_MPEG_9:
        case ZEBU_REPACKAGED_MEDIA_MPEG_10:
            return !(off & kNoMpgFile);
        case ZEBU_REPACKAGED_MEDIA_MP3:
            return !(off & kNoMp3File);
        default:  // 3 and 11 up have no switch
            return true;
    }
}

}  // extern "C"
