// Primary and secondary audio selection: keep the stream in force when it can
// play, else prefer the user's language and surround output; secondary audio
// follows what the secondary video or the primary audio admits.
#include "core/bdrom/playctrl/streamselect/pbc_stn_internal.h"
#include "util/log.h"

using namespace pbcstn;

namespace {

// Takes a stream number from 1, which the caller must have checked against audioCount, since
// element number - 1 is read without a test.
const char* audioLanguage(const tagSTN_TABLE_db& t, u32 number) {
    return t.primary_audio[number - 1].stream_attributes.attr.audio.language_code;
}

}  // namespace

// Leaves a playable current stream alone, and otherwise ranks the streams in one pass. Returns 0
// even when nothing can play, and the result is then kPbcStnNoAudio.
int PbcStnSelectAudioFrom(const tagPBC_STN_PSRS& psrs, u32 current, const tagSTN_TABLE_db* table,
                          u32* result) {
    if (!table || !result) {
        AppLog("PbcStnSelectAudio: NULL pointer!\n");
        return -2;
    }
    const u32 count = audioCount(*table);
    // With no audio streams at all the current number is handed back unchanged, even though it
    // names no stream.
    if (count == 0 ||
        (inRange(current, count) && pbcstnselectCheckAudioCapability(psrs, current, table, 0))) {
        *result = current;
        return 0;
    }
    // Classes, best first: language and surround, language, surround, playable.
    u32 best[4] = {};
    for (u32 n = 1; n <= count; ++n) {
        // Streams that cannot play at all are left out before ranking, so a language match cannot
        // bring one back in.
        if (!pbcstnselectCheckAudioCapability(psrs, n, table, 0)) continue;
        const bool language = sameLanguage(audioLanguage(*table, n), psrs.audioLanguage);
        const bool surround = pbcstnselectCheckAudioCapability(psrs, n, table, 1) != 0;
        const u32 cls = language ? (surround ? 0 : 1) : (surround ? 2 : 3);
        // The lowest stream number wins within a class. If stream 1 is surround in another
        // language, and 2 and 3 match the language without surround, best becomes {0, 2, 1, 0} and
        // stream 2 is chosen.
        if (best[cls] == 0) best[cls] = n;
    }
    *result = kPbcStnNoAudio;
    // Zero marks an empty class, which works because stream numbers start at 1.
    for (u32 n : best)
        if (n != 0) {
            *result = n;
            break;
        }
    return 0;
}

int PbcStnSelectSecondaryAudioFrom(const tagPBC_STN_PSRS& psrs, u32 current, const tagSTN_TABLE_db* table,
                                   u32* result, u32 secondaryVideo, u32 primaryAudio) {
    if (!table || !result) {
        AppLog("PbcStnSelectSecondaryAudio: NULL Pointer\n");
        return -2;
    }
    // Returns without writing *result, so the caller's value stays as it was.
    if (!playerHasSecondaryStreams(psrs)) return -1;
    const u32 count = secondaryAudioCount(*table);
    const bool videoValid = inRange(secondaryVideo, secondaryVideoCount(*table));
    const bool audioValid = inRange(primaryAudio, audioCount(*table));
    // Takes an index from 0, not a stream number. A valid secondary video decides alone by its own
    // list; without one, the audio entry must list the primary audio. With neither valid, nothing
    // is admitted.
    auto admitted = [&](u32 i) {
        if (videoValid) {
            const tagSEC_VIDEO_ENTRY_db& v = table->secondary_video[secondaryVideo - 1];
            return listed(i, v.number_of_secondary_audio_ref_entries, v.secondary_audio_stream_id_ref);
        }
        const tagSEC_AUDIO_ENTRY_db& a = table->secondary_audio[i];
        return audioValid &&
               listed(primaryAudio - 1, a.number_of_primary_audio_ref_entries, a.primary_audio_stream_id_ref);
    };
    u32 chosen = current;
    // The current choice stands if it is in range and admitted, or if the table has no secondary
    // audio. Otherwise the search starts from "none".
    if (count != 0 && !(inRange(current, count) && admitted(current - 1))) {
        chosen = kPbcStnNoSecondary;
        for (u32 i = 0; i < count; ++i) {
            if (!admitted(i)) continue;
            // The first admitted stream is kept as a fallback. A later admitted one in the primary
            // audio's language replaces it and ends the search, so with streams 1 and 3 admitted
            // and just 3 matching, 3 is chosen.
            if (chosen == kPbcStnNoSecondary) chosen = i + 1;
            if (audioValid &&
                std::memcmp(table->secondary_audio[i].stream_attributes.attr.audio.language_code,
                            audioLanguage(*table, primaryAudio), 3) == 0) {
                chosen = i + 1;
                break;
            }
        }
    }
    // Stereoscopic output leaves no room for secondary audio unless the player says so.
    if ((psrs.stereoStatus & 1) && !(psrs.stereoCapability & 0x40)) chosen = kPbcStnNoSecondary;
    *result = chosen;
    return 0;
}
