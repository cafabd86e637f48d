// The attribute and time queries: the codings of the current domain's
// streams, and the time display in the host's time modes.
#include <algorithm>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/app/dvd_app_shared.h"
#include "core/dvd/app/dvd_app_streams.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// Describes the audio and video streams of the domain that is playing, and gives the play time in
// seconds. Each query first checks that the navigator runs. The attribute queries then use
// pgc_domain to pick the title, VTS menu or VMG menu table and decode its raw bytes into the
// host's codes. The time query works on time_info, which it shares with "NavTask", so it holds the
// TimeDisplayLock throughout and takes nvpck_sem inside it.
struct AudioBytes {
    u8 coding;
    u8 format;
    u16 language;
};

// The top three bits hold the coding mode, and the lower five are masked off: 0xC5 & 0xE0 is 0xC0
// and gives 3. Modes 0x40 and 0x60 share one host code.
u32 AudioCodec(u8 coding) {
    switch (coding & 0xE0) {
        case 0x00:
            return 0;
        case 0x40:
        case 0x60:
            return 1;
        case 0x80:
            return 2;
        case 0xC0:
            return 3;
        default:
            AppLog("DvdAppGetAudioAttributes: Unknown audio codec");
            return 14;
    }
}

// Only bits 4 and 5 count: a format byte of 0x15 leaves 0x10 and gives 8.
u32 SamplingFrequency(u8 format) {
    switch (format & 0x30) {
        case 0x00:
            return 7;
        case 0x10:
            return 8;
        default:
            AppLog("DvdAppGetAudioAttributes: Unknown sampling frequency");
            return 23;
    }
}

// The time-display mode of a host time mode; -1 for an unknown one.
i32 DisplayMode(u8 mode) {
    // Indexed by the host's mode: 0 gives 2, 4 gives 4, 5 gives 7, and 6 or more is past the table
    // and gives -1.
    constexpr i32 kModes[] = {2, 3, 5, 6, 4, 7};
    return mode < std::size(kModes) ? kModes[mode] : -1;
}

// One flag at 1, such as a search or an abort under way, is enough to make DvdAppGetPlayTime fall
// back on prev_eltm instead of the NAV pack's time.
bool NavPackValid() {
    return nv_pck_ready.load() && nav_pack_abort.load() != 1 && wait_first_nvpck.load() != 1 &&
           during_search.load() != 1 && adjust_nv_tmr.load() != 1 && nav_pack_suspend.load() != 1;
}

}  // namespace

extern "C" int DvdAppGetAudioAttributes(u16 n, DVD_AUDIO_ATTRIBUTES* out) {
    if (!DvdAppRunning("DvdAppGetAudioAttributes")) return -1;
    const u16 domain = pgc_domain.load();
    const u32 count = DomainAudioCount(domain);
    // This check comes before the domain switch, so a menu without an enabled stream is refused
    // too, although its attributes could be read.
    if (count == 0 || EnabledCount(std::min<u32>(count, kMaxVtsAudio), AudioEnabled) == 0) {
        AppLog("DvdAppGetAudioAttributes: No enabled streams");
        return -1;
    }
    AudioBytes bytes{};
    switch (domain) {
        case DOMAIN_TITLE: {
            // n numbers the enabled streams only, so it differs from the table index once an
            // earlier stream is disabled. kNoStream has to leave here, before it indexes
            // vts_audio_attr.
            const u32 stream = StreamOfOrdinal(n, count, AudioEnabled, kMaxVtsAudio);
            if (stream == kNoStream) return -1;
            const VTS_AUDIO_ATTR& attr = vtsi_mat.vts_audio_attr[stream];
            bytes = {attr.attr[0], attr.attr[1], attr.lang_code};
            break;
        }
        case DOMAIN_VTS_MENU:
            // A menu has a single audio attribute record, so n plays no part and the language is
            // passed on as 0.
            bytes = {vtsi_mat.vtsm_audio_attr[0], vtsi_mat.vtsm_audio_attr[1], 0};
            break;
        case DOMAIN_VMG_MENU:
            bytes = {vmgi_mat.vmgm_audio_attr[0], vmgi_mat.vmgm_audio_attr[1], 0};
            break;
        default:
            AppLog("DvdAppGetAudioAttributes: Invalid pgc domain");
            return -1;
    }
    if (!out) return -1;
    out->codec = AudioCodec(bytes.coding);
    out->sampling_frequency = SamplingFrequency(bytes.format);
    // A nonzero field is one less than the channel count: 5 gives 6 channels, 1 gives 2. A field
    // of 0 is reported as 0.
    const u32 channels = bytes.format & 0x7;
    out->channels = channels == 0 ? 0 : channels + 1;
    out->language = PackedLanguage(bytes.language);
    return 0;
}

extern "C" int DvdAppGetVideoAttributes(u32 stream, DVD_VIDEO_ATTRIBUTES* out) {
    if (!DvdAppRunning("DvdAppGetVideoAttributes")) return -1;
    if (stream != 0) {
        AppLog("DvdAppGetVideoAttributes: invalid stream number");
        return -1;
    }
    u8 attr = 0;
    switch (pgc_domain.load()) {
        case DOMAIN_VTS_MENU:
            attr = vtsi_mat.vtsm_video_attr[0];
            break;
        case DOMAIN_TITLE:
            attr = vtsi_mat.vts_video_attr[0];
            break;
        case DOMAIN_VMG_MENU:
            attr = vmgi_mat.vmgm_video_attr[0];
            break;
        default:
            AppLog("DvdAppGetVideoAttributes: Invalid pgc domain");
            return -1;
    }
    if (!out) return -1;
    // One byte carries all three answers. 0x4C, for example, splits into 0x40 (codec 1, MPEG-2),
    // 0x00 (tv_system 0, 525/60) and 0x0C (aspect 1, 16:9).
    switch (attr & 0xC0) {
        case 0x00:
            out->codec = 0;
            break;
        case 0x40:
            out->codec = 1;
            break;
        default:
            AppLog("DvdAppGetVideoAttributes: Unknown video codec");
            out->codec = 5;
    }
    switch (attr & 0x30) {
        case 0x00:
            out->tv_system = 0;
            break;
        case 0x10:
            out->tv_system = 2;
            break;
        default:
            AppLog("DvdAppGetVideoAttributes: Unknown tv system");
    }
    switch (attr & 0x0C) {
        case 0x00:
            out->aspect = 0;
            break;
        case 0x0C:
            out->aspect = 1;
            break;
        default:
            AppLog("DvdAppGetVideoAttributes: Unknown aspect ratio");
            out->aspect = 2;
    }
    return 0;
}

extern "C" u32 DvdAppGetPlayTime(u8 mode) {
    if (!DvdAppRunning("DvdAppGetPlayTime")) return 0;
    i32 display = DisplayMode(mode);
    if (display < 0) {
        AppLog("DvdAppGetPlayTime: invalid time mode!");
        display = 5;
    }
    // "NavTask" recomputes the display at every NAV pack: the mode set here,
    // the computation and the result read back stay one step.
    const TimeDisplayLock lock;
    const i32 before = time_info->mode;
    // The mode stays set after the query, so a later call with the same mode finds it unchanged.
    time_info->mode = display;
    // Without a usable pack the last known time is converted again. With one, an unchanged mode
    // needs no work, since "NavTask" has already computed the display.
    if (!NavPackValid()) {
        update_timedisp_locked(prev_eltm);
    } else if (display != before) {
        // The NAV pack record is the engine callback's; read it under its lock.
        if (OS_SemTakeTrack(nvpck_sem.load(), OS_WAIT_FOREVER, kDvdAppFile, __LINE__) == 0) {
            prev_eltm = nvpck.pci.c_eltm;
            OS_SemGive(nvpck_sem.load());
        }
        update_timedisp_locked(prev_eltm);
    }
    // 1 hour, 2 minutes and 3 seconds give 3600 + 120 + 3 = 3723.
    return time_info->hours * 3600u + time_info->minutes * 60u + time_info->seconds;
}
