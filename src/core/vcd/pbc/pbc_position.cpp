// The engine's position reports: the disc time and the elapsed time shown.
#include <algorithm>

#include "core/vcd/pbc/pbc.h"
#include "dr/dr_base/cd_address.h"

namespace vcd {

namespace {

// Word 1's low bits when the elapsed time is the disc time itself.
constexpr uintptr_t kDiscTime = 1;

u32 frames_of(const u8* bcd_msf) {
    return CdFrames(CdBcdToBin(bcd_msf[0]), CdBcdToBin(bcd_msf[1]), CdBcdToBin(bcd_msf[2]));
}

}  // namespace

// The loop refreshes the time display after this message.
void pbc_fe_msf_rcv(const VcdMessage& message) {
    const u32 sector = u32(message.word2);
    // Reported while the stream given up still drained: the times would step
    // back to it after the new range's start.
    if (sector < g_range_first.load() || sector > g_range_last.load()) return;
    pbc_set_position(sector, (message.word1 & 0xF) == kDiscTime);
}

void pbc_set_position(u32 sector, bool disc_time) {
    const u32 frames = sector + kCdPregapFrames;
    const u8 m = CdBinToBcd(u8(std::min<u32>(frames / kCdFramesPerMinute, 0xFF)));
    const u8 s = CdBinToBcd(u8(frames % kCdFramesPerMinute / kCdFramesPerSecond));
    const u8 f = CdBinToBcd(u8(frames % kCdFramesPerSecond));
    if (!CdBcdValid(m) || !CdBcdValid(s) || !CdBcdValid(f)) return;  // beyond 99 minutes
    const u8 track = g_track;
    if (disc_time) {
        g_time = u16(m << 8 | s);
    } else {
        u8 start[3];
        u8 end[3];
        const u32 track_start = com_tno_time_get(CdBinToBcd(track), start, end) == 0 ? frames_of(start) : 0;
        const u32 seconds = frames > track_start ? (frames - track_start) / kCdFramesPerSecond : 0;
        g_time = u16(CdBinToBcd(u8(seconds / 60)) << 8 | CdBinToBcd(u8(seconds % 60)));
    }
    pbc_play_time = u32(CdBinToBcd(track)) << 24 | u32(m) << 16 | u32(s) << 8 | f;
}

}  // namespace vcd
