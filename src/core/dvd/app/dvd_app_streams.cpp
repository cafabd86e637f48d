/*
 * Stream counts come from the attribute tables of the video manager or title set, while the
 * enabled flags come from the general information of the current PGC. Callers combine the two by
 * passing a count and one of the enabled tests to StreamOfOrdinal or EnabledCount. The answers
 * hold only until another PGC or title set is loaded.
 */
#include "core/dvd/app/dvd_app_streams.h"

#include <algorithm>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/vm/dvd_lang.h"
#include "core/dvd/vm/dvd_regs.h"

namespace {
constexpr u32 kStreamCountMask = 0x3F;
constexpr u32 kMenuStreamCountMask = 0x0F;
constexpr u8 kStreamAvailable = 0x80;  // bit 15 of an audio word, bit 31 of a sub-picture word
}  // namespace

// The mask drops the two top bits, so a byte of 0x45 counts 5 streams.
u32 VtsAudioCount() { return std::min<u32>(vtsi_mat.vts_audio_count[1] & kStreamCountMask, kMaxVtsAudio); }
u32 VtsSubpictureCount() {
    return std::min<u32>(vtsi_mat.vts_subp_count[1] & kStreamCountMask, kMaxVtsSubpictures);
}

namespace {
// Menus count their streams in a narrower field than titles do.
u32 CountOfDomain(u16 domain, u8 vts_menu, u32 title, u8 vmg_menu) {
    switch (domain) {
        case DOMAIN_VTS_MENU:
            return vts_menu & kMenuStreamCountMask;
        case DOMAIN_TITLE:
            return title;
        case DOMAIN_VMG_MENU:
            return vmg_menu & kMenuStreamCountMask;
        default:
            return 0;
    }
}
}  // namespace

u32 DomainAudioCount(u16 domain) {
    return CountOfDomain(domain, vtsi_mat.vtsm_audio_count[1], VtsAudioCount(), vmgi_mat.vmgm_audio_count[1]);
}
u32 DomainSubpictureCount(u16 domain) {
    return CountOfDomain(domain, vtsi_mat.vtsm_subp_count[1], VtsSubpictureCount(),
                         vmgi_mat.vmgm_subp_count[1]);
}

bool AudioEnabled(u32 stream) {
    // The range test comes first, so a stream number past the table never indexes audio_control.
    return stream < kMaxVtsAudio && pgc_gi.audio_control[stream][0] & kStreamAvailable;
}
bool SubpictureEnabled(u32 stream) {
    return stream < kMaxVtsSubpictures && pgc_gi.subp_control[stream][0] & kStreamAvailable;
}

// With streams 1 and 3 enabled out of 4, ordinal 1 skips stream 1, which raises seen to 1, and
// returns 3. Ordinal 2 finds no match and falls back to stream 2 if the table reaches that far.
u32 StreamOfOrdinal(u32 n, u32 count, bool (*enabled)(u32), u32 table) {
    u32 seen = 0;
    for (u32 stream = 0; stream < count; ++stream)
        if (enabled(stream) && seen++ == n) return stream;
    return n < table ? n : kNoStream;
}

u32 EnabledCount(u32 count, bool (*enabled)(u32)) {
    u32 n = 0;
    for (u32 stream = 0; stream < count; ++stream) n += enabled(stream) ? 1 : 0;
    return n;
}

u32 PackedLanguage(u16 two_letter) {
    const u8 index = get_language_code(two_letter);
    // This guard also keeps the index below from reaching kLangNone or beyond.
    if (index >= kLangNone) return 0;
    return ThreeLetterCode(lang_string[index]);
}
