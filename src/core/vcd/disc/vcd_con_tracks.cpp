// Where the Video CD's tracks lie, from the table of contents as loaded, and
// the position and track queries built on it.
#include <cstring>

#include "core/vcd/pbc/pbc.h"

namespace vcd {

namespace {

// Each track ends this many frames before the next one starts (the lead-out
// after the last), so that a play never reads into the next track's pre-gap.
constexpr u32 kTrackEndGap = 151;
constexpr u32 kTocTrackBase = 2;  // entry 2 + n holds track n
constexpr u8 kTocDataTrack = 0x04;

const u8* TocEntry(u8 track) { return g_toc_info[kTocTrackBase + track]; }

bool IsBcdTime(const u8* msf) {
    return com_bcd_chk(msf[0]) == 0 && com_bcd_chk(msf[1]) == 0 && com_bcd_chk(msf[2]) == 0;
}

u32 Seconds(u8 m_bcd, u8 s_bcd) { return com_bcdtobin(m_bcd) * 60u + com_bcdtobin(s_bcd); }

}  // namespace

u16 com_tno_time_get(u8 track_bcd, u8* start, u8* end) {
    std::memset(start, 0, 3);
    std::memset(end, 0, 3);
    const u8 first = g_toc_info[0][2], last = g_toc_info[1][2];
    if (com_bcd_chk(track_bcd) != 0 || com_bcd_chk(first) != 0 || com_bcd_chk(last) != 0) return 0xFFFF;
    if (track_bcd < first || track_bcd > last || track_bcd == 0) return 0xFFFF;
    const u8 track = com_bcdtobin(track_bcd);
    const u8* from = TocEntry(track) + 2;
    const u8* next = track_bcd == last ? g_toc_info[2] + 2 : TocEntry(u8(track + 1)) + 2;
    if (!IsBcdTime(from) || !IsBcdTime(next)) return 0xFFFF;
    const u32 next_frames = com_tno_time_bcdtobin(next);
    if (next_frames < kTrackEndGap) return 0xFFFF;
    std::memcpy(start, from, 3);
    com_tno_time_bintobcd(next_frames - kTrackEndGap, end);
    return 0;
}

u32 get_track_time(u8 track, u32* start, u32* end) {
    if (track > get_max_number_track()) return 0;
    u8 s[3], e[3];
    // A track the table of contents does not hold has no times to give.
    if (com_tno_time_get(com_bintobcd(track), s, e) != 0) return 0;
    *start = Seconds(s[0], s[1]);
    *end = Seconds(e[0], e[1]);
    return 1;
}

u8 vcd_current_track() {
    const u8 last = cd_max_tno.load();
    const u32 position = play_position();
    for (u8 track = 1; track <= last && track <= 99; ++track) {
        u8 s[3], e[3];
        if (com_tno_time_get(com_bintobcd(track), s, e) != 0) continue;
        if (combine_msf(s) <= position && position <= combine_msf(e)) return track;
    }
    return 0;
}

u32 get_disk_playing_time() {
    const u32 position = play_position();
    return Seconds(u8(position >> 16), u8(position >> 8));
}

u32 get_title_time() {
    const u16 elapsed = g_time.load();
    return Seconds(u8(elapsed >> 8), u8(elapsed));
}

// No disc loaded (no last track) counts no video tracks rather than 255.
u8 get_max_number_track() {
    const u8 last = cd_max_tno.load();
    return last ? u8(last - 1) : 0;
}

u8 get_track_num() { return g_track.load(); }

u32 get_vcd_max_time() {
    const u32 lead_out = g_max_time.load();
    const u32 seconds = Seconds(u8(lead_out >> 16), u8(lead_out >> 8));
    return VERSION_FLG.load() >= 2 ? seconds / 2 : seconds;
}

u8 check_g_track_end() {
    const u8 track = g_track.load();
    u8 s[3], e[3];
    if (com_tno_time_get(com_bintobcd(track), s, e) == 0 && combine_msf(e) > combine_msf(e_msf) &&
        track != cd_max_tno.load())
        g_track = u8(track - 1);
    return g_track.load();
}

u8 first_video_track() {
    const u8 number = TocEntry(2)[1];
    return com_bcd_chk(number) == 0 ? com_bcdtobin(number) : kNoTrack;
}

bool is_data_track(u8 track) {
    return track >= 1 && track <= 99 && (TocEntry(track)[0] & kTocDataTrack) != 0;
}

void reset_play_point() {}
void set_track_params(u8) {}

}  // namespace vcd
