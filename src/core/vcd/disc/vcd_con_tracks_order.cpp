// The order of the tracks without playback control: from the first video
// track up, repeated or not, or through a shuffle table of at most 32 tracks.
#include <algorithm>

#include "core/vcd/pbc/pbc.h"

namespace vcd {

namespace {

u8 Entry(u8 at) { return u8(g_pg_entry[at]); }

}  // namespace

u8 cd_start_tno_get(tagNAV_COMMAND key) {
    const u8 random = g_random_mode.load();
    if (random == 0) return key == KEY_PLAY || key == KEY_NEXT ? first_video_track() : cd_max_tno.load();
    if (random != kRandomShuffle) return 0;
    // Tracks 2 up: track 1 holds the file system. A disc without video
    // tracks has nothing to shuffle.
    const u8 count = u8(std::min<u32>(get_max_number_track(), kShuffleEntries));
    g_pg_play_point = 0;
    g_pg_entry_max = count;
    if (count == 0) return kNoTrack;
    com_shuffle_get(count, g_pg_entry);
    for (u8 i = 0; i < count; ++i) g_pg_entry[i] = u16(g_pg_entry[i] + 1);
    return Entry(0);
}

u8 cd_next_tno_get() {
    const u8 track = g_track.load();
    if (track == kNoTrack) return kNoTrack;
    const u8 repeat = g_repeat_mode.load();
    const u8 random = g_random_mode.load();
    if (random == 0) {
        if (repeat == REPEAT_TRACK) return track;
        if (track < cd_max_tno.load()) return u8(track + 1);
        return repeat == REPEAT_ALL ? first_video_track() : kNoTrack;
    }
    if (random != kRandomShuffle) return 0;
    if (g_pg_entry_max == 0) return kNoTrack;  // no table drawn yet
    if (repeat == REPEAT_TRACK) return Entry(g_pg_play_point);
    if (repeat != REPEAT_ALL && repeat != REPEAT_OFF) return 0;
    if (g_pg_play_point + 1 < g_pg_entry_max)
        ++g_pg_play_point;
    else if (repeat == REPEAT_ALL)
        g_pg_play_point = 0;
    else
        return kNoTrack;
    return Entry(g_pg_play_point);
}

namespace {

u8 PreviousInOrder(u8 track, u8 step, u8 repeat) {
    if (repeat == REPEAT_TRACK) return track;
    if (track <= first_video_track()) {
        // Restarting the current track stays on it whatever the repeat mode.
        if (repeat == REPEAT_ALL && step != 0) return cd_max_tno.load();
        if (step == 1) return kNoTrack;
    }
    return step ? u8(track - 1) : track;
}

u8 PreviousShuffled(u8 track, u8 step, u8 repeat) {
    if (repeat == REPEAT_TRACK) return track;
    if (repeat != REPEAT_ALL && repeat != REPEAT_OFF) return kNoTrack;
    if (g_pg_entry_max == 0) return kNoTrack;
    if (g_pg_play_point == 0) return repeat == REPEAT_OFF && step ? kNoTrack : Entry(0);
    if (step) --g_pg_play_point;
    return Entry(g_pg_play_point);
}

}  // namespace

u8 cd_prev_tno_get(u8 step) {
    const u8 track = g_track.load();
    if (track == kNoTrack) return kNoTrack;
    const u8 repeat = g_repeat_mode.load();
    const u8 random = g_random_mode.load();
    u8 result = kNoTrack;
    if (random == 0)
        result = PreviousInOrder(track, step, repeat);
    else if (random == kRandomShuffle)
        result = PreviousShuffled(track, step, repeat);
    return result < 2 ? kNoTrack : result;
}

}  // namespace vcd
