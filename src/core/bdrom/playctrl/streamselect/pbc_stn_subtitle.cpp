// Subtitle (PG and text subtitle, main or picture-in-picture) and IG
// selection: keep the stream in force when it is admitted and can be shown,
// else the first that can, in the user's subtitle language when one is.
#include "core/bdrom/playctrl/streamselect/pbc_stn_internal.h"
#include "util/log.h"

using namespace pbcstn;

namespace {

// Whether subtitle index i (0-based) can be shown; its language comes back
// through `language`.
bool qualifies(const tagPBC_STN_PSRS& psrs, const tagSTN_TABLE_db& t, u32 i, const char** language) {
    const tagSTREAM_ATTRIBUTES_db& a = t.PG_textST[i].stream_attributes;
    if (a.stream_coding_type == 0x90) {
        *language = a.attr.graphics.language_code;
        return true;
    }
    if (a.stream_coding_type != 0x92) return false;
    *language = a.attr.text.language_code;
    if (!pbcstnselectCheckTextSTCapability(psrs, i + 1, &t)) return false;
    return (psrs.textCapability & 0x10000) || pbcstnselectCheckLanguageCapability(psrs, *language);
}

}  // namespace

int PbcStnSelectPGandSTFrom(const tagPBC_STN_PSRS& psrs, u32 current, const tagSTN_TABLE_db* table,
                            u32* result, u32 pip, u32 secondaryVideo) {
    if (!table || !result) {
        AppLog("PbcStnSelectPGandST: NULL pointer!\n");
        return -2;
    }
    if (pip && !playerHasSecondaryStreams(psrs)) return -1;
    const u32 count = pip ? subtitleCount(*table) : mainSubtitleCount(*table);
    if (count == 0) {
        *result = current;
        return 0;
    }
    const tagSEC_VIDEO_ENTRY_db* video = inRange(secondaryVideo, secondaryVideoCount(*table))
                                             ? &table->secondary_video[secondaryVideo - 1]
                                             : nullptr;
    auto admitted = [&](u32 i) {
        if (!pip) return true;
        return video &&
               listed(i, video->number_of_PiP_PG_textST_ref_entries, video->PiP_PG_textST_stream_id_ref);
    };
    const char* language = nullptr;
    if (inRange(current, count) && admitted(current - 1) && qualifies(psrs, *table, current - 1, &language)) {
        *result = current;
        return 0;
    }
    u32 first = kPbcStnNoSubtitle;
    for (u32 i = 0; i < count; ++i) {
        if (!admitted(i) || !qualifies(psrs, *table, i, &language)) continue;
        if (sameLanguage(language, psrs.subtitleLanguage)) {
            *result = i + 1;
            return 0;
        }
        if (first == kPbcStnNoSubtitle) first = i + 1;
    }
    *result = first;
    return 0;
}

int PbcStnSelectIG(u32 current, const tagSTN_TABLE_db* table, u32* result) {
    if (!table || !result) {
        AppLog("PbcStnSelectIG: NULL pointer!\n");
        return -2;
    }
    const u32 count = igCount(*table);
    *result = count == 0 || inRange(current, count) ? current : 1;
    return 0;
}
