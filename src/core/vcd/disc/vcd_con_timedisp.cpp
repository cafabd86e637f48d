// The time display: the record the host's play-time query reads, refreshed by
// the task after every message and by the query itself. The caller holds
// time_sem.
#include <algorithm>

#include "core/vcd/pbc/pbc.h"
#include "dr/dr_base/cd_address.h"

namespace vcd {

namespace {

// The disc ends in audio tracks: the last MPEG track's end would otherwise
// run into the audio tracks' pre-gap.
constexpr u32 kAudioRunCut = 375;
constexpr u32 kHalfFrames = 38;

enum : i32 {
    DISPLAY_TRACK_REMAINING = 3,
    DISPLAY_DISC_TOTAL = 4,
    DISPLAY_DISC_ELAPSED = 5,
    DISPLAY_DISC_REMAINING = 6
};

// Whole seconds of a frame count, half a second and more rounding up.
u32 RoundedSeconds(u32 frames) {
    return frames / kCdFramesPerSecond + (frames % kCdFramesPerSecond >= kHalfFrames);
}

u32 Frames(u32 combined) {
    u8 msf[3];
    split_msf(combined, msf);
    return com_tno_time_bcdtobin(msf);
}

u32 TrackStartFrames(u8 track) {
    u8 s[3], e[3];
    com_tno_time_get(com_bintobcd(track), s, e);
    return com_tno_time_bcdtobin(s);
}

u32 Elapsed() {
    const u16 elapsed = g_time.load();
    return com_bcdtobin(u8(elapsed >> 8)) * 60u + com_bcdtobin(u8(elapsed));
}

u32 Since(u32 from, u32 to) { return to > from ? to - from : 0; }

// The INFO image's two-digit volume fields.
u8 InfoCount(u32 at) { return u8(g_info_vcd[at] * 10 + g_info_vcd[at + 1]); }

}  // namespace

void update_timedisp_vcd() {
    const u8 track = g_track.load();
    const bool svcd = VERSION_FLG.load() >= 2;
    u8 s[3], e[3];
    com_tno_time_get(com_bintobcd(track), s, e);
    const u32 start = com_tno_time_bcdtobin(s);
    u32 end = com_tno_time_bcdtobin(e);
    if (cd_max_tno_cdda.load() != cd_max_tno.load() && track == cd_max_tno_cdda.load())
        end = end > kAudioRunCut ? end - kAudioRunCut : 0;
    // A track just chosen has no position of its own until its first report
    // or its request comes: the record still holds the last track's, which
    // the new one's times must not show. It stands at its start.
    const bool own_position = pbc_play_time.load() >> 24 == CdBinToBcd(track);
    const u32 position = own_position ? Frames(play_position()) : start;
    bool moved = position > start && position < end;

    // Elapsed and remaining are the two parts of one length, the track's or
    // the disc's, counted from the same start, and halved as the whole is
    // (on the discs of flag 2): they add up to the length shown. The disc
    // counts from the data track only while its lists play (their segments
    // lie there), else from the first MPEG track.
    const u32 lead_out = Frames(g_max_time.load());
    const u32 disc_from = TrackStartFrames(pbc_in_force() ? 1 : 2);
    const u32 disc_length = RoundedSeconds(Since(disc_from, lead_out + 1));
    const u32 disc_elapsed = std::min(RoundedSeconds(Since(disc_from, position)), disc_length);
    const u32 track_length = end >= start ? RoundedSeconds(end - start + 1) : 0;
    const u32 track_elapsed = own_position ? std::min(Elapsed(), track_length) : 0;
    const auto shown = [svcd](u32 whole) { return svcd ? whole / 2 : whole; };
    u32 seconds = 0;
    switch (time_info.displayMode) {
        case DISPLAY_DISC_TOTAL:
            seconds = shown(disc_length);
            break;
        case DISPLAY_DISC_ELAPSED:
            seconds = shown(disc_elapsed);
            break;
        case DISPLAY_DISC_REMAINING:
            seconds = shown(disc_length) - shown(disc_elapsed);
            break;
        case DISPLAY_TRACK_REMAINING:
            seconds = shown(track_length) - shown(track_elapsed);
            break;
        default:
            seconds = shown(track_elapsed);
            break;
    }

    const u8 mode = pbc_mode.load();
    if (mode == MODE_NOT_STARTED) {
        time_info.hours = time_info.minutes = time_info.seconds = 0;
        moved = true;
    } else if (mode == MODE_STOPPED) {
        const u32 disc = g_max_time.load();
        const u32 m = com_bcdtobin(u8(disc >> 16));
        const u32 sec = com_bcdtobin(u8(disc >> 8));
        time_info.hours = u8(svcd ? m / 120 : m / 60);
        time_info.minutes = u8(svcd ? m % 120 / 2 : m % 60);
        time_info.seconds = u8(svcd ? sec / 2 + (m % 2 ? 30 : 0) : sec);
        moved = true;
    } else {
        time_info.hours = u8(seconds / 3600);
        time_info.minutes = u8(seconds / 60 % 60);
        time_info.seconds = u8(seconds % 60);
    }

    time_info.volumeCount = InfoCount(INFO_VOLUME_COUNT);
    time_info.trackCount = get_max_number_track();
    time_info.volumeNumber = InfoCount(INFO_VOLUME_NUMBER);
    if (track != g_track_prev.load()) {
        if (track != kNoTrack)
            time_info.chapter = u16(track - 1);
        else
            time_info.chapter = u16(mode == MODE_STOPPED ? time_info.trackCount : 0);
    }
    if (moved && !(g_play_kind.load() == KIND_PAUSED && cdda_track.load() != 0)) g_track_prev = track;
}

}  // namespace vcd
