/*
 * Patches loaded playlist tables in memory for particular discs, chosen by the misauthored number
 * and then the playlist number; other combinations change nothing. It must run after the tables
 * are filled, as it writes straight into them.
 */
#include <array>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"

namespace {

void clearRandomAccess(MplsPlayList& pl, u16 item) {
    // The bound lets a fixed item list meet a shorter playlist: with 490 PlayItems, 492, 496 and
    // 497 are skipped.
    if (item < pl.number_of_PlayItems && pl.PlayItem) pl.PlayItem[item].PlayItem_random_access_flag = 0;
}

// PlayItems of that disc's playlist 00705 that must be enterable mid-way.
constexpr std::array<u16, 19> kDisc32Items{0,   402, 410, 428, 431, 434, 440, 445, 452, 454,
                                           456, 460, 474, 480, 484, 487, 492, 496, 497};

}  // namespace

void mplsApplyDiscWorkarounds(MplsContent& playlist, u32 playlistNumber, int misauthored) {
    MplsPlayList& pl = playlist.PlayList;
    // Null when there is no PlayItem, so the audio cases test it before they touch the STN table.
    tagSTN_TABLE_db* first = pl.number_of_PlayItems && pl.PlayItem ? &pl.PlayItem[0].STN_table : nullptr;
    switch (misauthored) {
        case 4:
            if (playlistNumber == 2) clearRandomAccess(pl, 0);
            break;
        case 32:
            if (playlistNumber == 705)
                for (u16 item : kDisc32Items) clearRandomAccess(pl, item);
            break;
        case 13:
            if (playlistNumber == 1 && first && first->number_of_primary_audio_stream_entries > 0 &&
                first->primary_audio)
                first->primary_audio[0].stream_attributes.stream_coding_type = 0x86;
            break;
        case 37:
            // Requiring exactly 5 entries also keeps indexes 1 and 2 in range; of those two, only
            // one typed 0x85 is changed.
            if (playlistNumber == 8 && first && first->number_of_primary_audio_stream_entries == 5 &&
                first->primary_audio)
                for (int k : {1, 2}) {
                    u8& type = first->primary_audio[k].stream_attributes.stream_coding_type;
                    if (type == 0x85) type = 0x82;
                }
            break;
        default:
            break;
    }
}
