// The host's queries, answered on the caller's thread from the task's state,
// and the settings the navigator accepts and ignores.
#include <iterator>

#include "core/metanav/command_map/nav_command_map.h"
#include "core/vcd/app/vcd_app.h"
#include "core/vcd/app/vcd_app_internal.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kTitleInfoBytes = 2048;
constexpr u32 kAudioChannelsVcd = 3;
constexpr u32 kAudioChannelsOther = 6;
constexpr u32 kBackward = 1;

// Host play states.
enum : u32 {
    HOST_UNKNOWN = 0,
    HOST_PAUSED = 1,
    HOST_PLAYING = 2,
    HOST_STOPPED = 3,
    HOST_SLOW = 6,
    HOST_FAST_FORWARD = 8,
    HOST_FAST_BACKWARD = 9,
};

// The time record's display mode for a host play-time mode.
i32 DisplayModeFor(u8 mode) {
    constexpr i32 kModes[] = {2, 3, 5, 6, 4};
    if (mode < std::size(kModes)) return kModes[mode];
    AppLog("VcdAppGetPlayTime: invalid mode %u, disc elapsed time used\n", mode);
    return 5;
}

}  // namespace

extern "C" {

void VcdAppSetPBCMode(u8 on) { vcd::g_pbc_on = on; }
// Once a disc is loaded, the control in force: a disc without lists plays
// without it, whatever the setting.
u8 VcdAppIsPBCOn(void) {
    if (vcd::pbc_mode.load() == vcd::MODE_NOT_STARTED) return vcd::g_pbc_on;
    return vcd::pbc_in_force() ? 1 : 0;
}
u8 VcdAppGetRandomMode(void) { return vcd::g_random_mode; }

u32 VcdAppGetRepeatMode(void) {
    switch (vcd::g_repeat_mode.load()) {
        case vcd::REPEAT_TRACK:
            return navcmd::kHostRepeatTrack;
        case vcd::REPEAT_AB:
            return vcd::A_B_count.load() == 1 ? navcmd::kHostRepeatAbPointA : navcmd::kHostRepeatAbBoth;
        case vcd::REPEAT_ALL:
            return navcmd::kHostRepeatAll;
        default:
            return navcmd::kHostRepeatOff;
    }
}

// Before the table of contents is read (no last track) there are no
// chapters, and with no track playing (0xFF) there is no current one: 0, not
// a count wrapped below 0.
u16 VcdAppGetNumberOfChapters(void) {
    const u8 last = vcd::g_track_last.load();
    return last == 0 ? 0 : u16(last - 1);
}
u16 VcdAppGetCurrentChapter(void) {
    const u8 track = vcd::g_track.load();
    return track == 0 || track == vcd::kNoTrack ? 0 : u16(track - 1);
}

u8 VcdAppGetCurrentAudio(void) {
    const u32 sem = vcd::prm_sem.load();
    if (sem == 0 || OS_SemTakeTrack(sem, OS_WAIT_FOREVER, vcd::kVcdAppFile, __LINE__) != 0) {
        AppLog("VcdAppGetCurrentAudio: no parameter semaphore\n");
        return 0;
    }
    const u8 stream = vcd::current_audio_stream;
    OS_SemGive(sem);
    return stream;
}

i32 VcdAppGetNumberOfAudio(u32* count) {
    if (!count) {
        AppLog("VcdAppGetNumberOfAudio: NULL pointer!\n");
        return -1;
    }
    if (vcd::g_track == 1 && vcd::fTrackNoAudio == 1)
        *count = 0;
    else if (vcd::g_play_kind == vcd::KIND_NORMAL)
        *count = vcd::g_vcd_ver == vcd::VCD_TYPE_VCD ? kAudioChannelsVcd : kAudioChannelsOther;
    else
        *count = 0;
    return 0;
}

u32 VcdAppGetTitleInfo(void) { return kTitleInfoBytes; }
u32 VcdAppGetLocationHandleSize(void) { return sizeof(vcd::tagNAV_VCD_LOCATION); }

i32 VcdAppGetLocation(vcd::tagNAV_VCD_LOCATION* record, u32 size) {
    if (!record) {
        AppLog("VcdAppGetLocation: NULL pointer!\n");
        return -2;
    }
    if (size < sizeof(vcd::tagNAV_VCD_LOCATION)) {
        AppLog("VcdAppGetLocation: Invalid size!\n");
        return -3;
    }
    const u8 mode = vcd::pbc_mode;
    if (mode == vcd::MODE_NOT_STARTED) {
        AppLog("VcdAppGetLocation: vcd nav not started!\n");
        return -1;
    }
    record->size = size;
    record->mode = mode;
    record->pbcOn = vcd::g_pbc_on;
    record->track = vcd::g_track;
    record->scene = vcd::g_scene;
    const u32 time = vcd::pbc_play_time;
    for (u32 i = 0; i < 4; ++i) record->playTime[i] = u8(time >> (24 - 8 * i));
    return 0;
}

u32 VcdAppGetPlayTime(u8 mode) {
    const i32 display = DisplayModeFor(mode);
    const vcd::TimeLock lock;
    // Torn down (or never set up): no task plays, and other host threads may
    // be here at once.
    if (!lock.held()) return 0;
    vcd::time_info.displayMode = display;
    vcd::update_timedisp_vcd();
    const vcd::time_info_struct& t = vcd::time_info;
    return u32(t.hours) * 3600 + u32(t.minutes) * 60 + t.seconds;
}

i32 VcdAppGetPlayRate(void) {
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    if (PEiStreamCtrlGetRate(vcd::tPE, &rate) != 0) {
        AppLog("VcdAppGetPlayRate -- VcdAppGetPlayRate() failed!\n");
        return 0;
    }
    const i32 thousandths = i32(rate.rate);
    return rate.direction == kBackward ? -thousandths : thousandths;
}

u32 VcdAppGetPlayState(void) {
    const u8 kind = vcd::g_play_kind;
    switch (kind) {
        case vcd::KIND_NORMAL:
            return HOST_PLAYING;
        case vcd::KIND_HALTED:
            return HOST_STOPPED;
        case vcd::KIND_PAUSED:
            return HOST_PAUSED;
        case vcd::KIND_SLOW:
            return HOST_SLOW;
        case vcd::KIND_FAST_RATE:
        case vcd::KIND_FAST_SKIP:
            return HOST_FAST_FORWARD;
        case vcd::KIND_BACKWARD:
            return HOST_FAST_BACKWARD;
        default:
            AppLog("VcdAppGetPlayState: PlayState unknown! %d\n", kind);
            return HOST_UNKNOWN;
    }
}

u32 VcdAppGetNumberOfTitles(void) {
    AppLog("VcdAppGetNumberOfTitles: stubbed");
    return 0;
}
// The same line as the title count: the host sees one stub for both.
u32 VcdAppGetCurrentTitle(void) {
    AppLog("VcdAppGetNumberOfTitles: stubbed");
    return 0;
}

i32 VcdAppSetDigitalAudioOutput(u8) {
    AppLog("VcdAppSetDigitalAudioOutput: stubbed");
    return 0;
}
i32 VcdAppSetAspectRatio(u8) {
    AppLog("VcdAppSetAspectRatio: stubbed");
    return 0;
}
i32 VcdAppSetVideoFormat(u8) {
    AppLog("VcdAppSetVideoFormat: stubbed");
    return 0;
}

}  // extern "C"
