// What one play item turns into: a track, an ENTRIES entry point or a
// segment play item becomes a BCD time range for the reader request.
// Disc data decides the range, so every BCD byte and index from the disc is
// checked before it is used; what fails plays nothing and answers 0xFFFF.
#include "core/vcd/pbc/pbc.h"
#include "core/vcd/pbc/pbc_play_range.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace vcd {

namespace {

constexpr u16 kRefused = 0xFFFF;
constexpr u32 kAudioTailCut = 375;  // the last MPEG track before trailing audio tracks ends 5 s early
constexpr u8 kMaxTrack = 99;

// A playing time counts 1/15 s: the range ends that long after its start.
void end_after(u16 playing_time) {
    if (playing_time == 0) return;
    split_msf(msf_modify(combine_msf(s_msf), u32(playing_time) * 5 - 1, 0), e_msf);
}

void began_playing() {
    g_play_kind = KIND_NORMAL;
    pbc_mode = MODE_PLAYING;
}

}  // namespace

bool segment_range(u16 segment, u32* first, u32* last) {
    const u16 max_segment = info_max_segment() < kMaxSegments ? info_max_segment() : u16(kMaxSegments);
    if (segment == 0 || segment > max_segment) {
        AppLog("pbc_seg_play: segment %u is not on the disc (%u segments)\n", unsigned(segment),
               unsigned(max_segment));
        return false;
    }
    const u8* address = g_info_vcd + INFO_FIRST_SEGMENT;
    if (!bcd_time_valid(address)) {
        AppLog("pbc_seg_play: the first segment address %02X:%02X:%02X is not BCD\n", address[0], address[1],
               address[2]);
        return false;
    }
    const u8* content = g_info_vcd + INFO_SEGMENT_CONTENT - 1;  // content[n]: segment n
    u16 end_segment = segment;
    while (end_segment < max_segment && (content[end_segment + 1] & kContentContinuation)) ++end_segment;
    *first = bcd_time_frames(address) + (segment - 1u) * kSegmentFrames;
    *last = *first + (end_segment - segment + 1u) * kSegmentFrames - 1;
    return true;
}

u16 pbc_track_play(u16 track, u16 playing_time) {
    AppLog("pbc_track_play: TNO = %i, ptime = %i\n", int(track), int(playing_time));
    if (track == 0 || track > kMaxTrack || com_tno_time_get(CdBinToBcd(u8(track)), s_msf, e_msf) != 0)
        return kRefused;
    if (cd_max_tno != cd_max_tno_cdda && track == cd_max_tno_cdda)
        split_msf(msf_modify(combine_msf(e_msf), kAudioTailCut, 1), e_msf);
    end_after(playing_time);
    const bool data = is_data_track(u8(track));
    cdda_track = data ? 0 : 1;
    if (!data) (void)UsrSendSplashScreenEvent(3);
    if (!request_range(data ? 2 : 1, 0, 0, s_msf, e_msf)) return 0;
    if (g_play_kind != KIND_NORMAL) send_status(USR_EVENT_PLAYING);
    began_playing();
    return 0;
}

u16 pbc_entry_play(u16 entry, u16 playing_time) {
    const u8* record = entry_record(entry);
    if (!record) {
        AppLog("pbc_entry_play: entry %u is beyond the ENTRIES count %u\n", unsigned(entry),
               unsigned(entry_count()));
        return kRefused;
    }
    const u8 track_bcd = record[0];
    if (!CdBcdValid(track_bcd) || !bcd_time_valid(record + 1)) {
        AppLog("pbc_entry_play: entry %u is not BCD (%02X %02X:%02X:%02X)\n", unsigned(entry), track_bcd,
               record[1], record[2], record[3]);
        return kRefused;
    }
    if (com_tno_time_get(track_bcd, s_msf, e_msf) != 0) {
        AppLog("pbc_entry_play: entry %u is in track %02X, not on the disc\n", unsigned(entry), track_bcd);
        return kRefused;
    }
    s_msf[0] = record[1];
    s_msf[1] = record[2];
    s_msf[2] = record[3];
    end_after(playing_time);
    g_track = CdBcdToBin(track_bcd);
    if (request_range(2, 0, 0, s_msf, e_msf)) began_playing();
    return 0;
}

u16 pbc_seg_play(u16 segment) {
    u32 first = 0;
    u32 last = 0;
    if (!segment_range(segment, &first, &last)) return kRefused;
    com_tno_time_bintobcd(first, s_msf);
    com_tno_time_bintobcd(last, e_msf);
    g_track = 1;
    if (request_range(2, g_info_vcd[INFO_SEGMENT_CONTENT + segment - 1u], 0, s_msf, e_msf)) began_playing();
    return 0;
}

}  // namespace vcd
