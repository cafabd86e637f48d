/*
 * Holds the player's two register files and derives the language, country and video registers from
 * the host's preferences in dvd_system_params. sprm_init writes defaults first, then lets
 * sprm_init_from_system_params replace those that depend on preferences, and last looks up the
 * title's number within its title set. The language steps also read the current title set's
 * attributes (vtsi_mat) and the current program chain's stream controls (pgc_gi), so their result
 * depends on what is loaded there when they run. The accessors check the index and answer 0 for a
 * register that does not exist.
 */
#include "core/dvd/vm/dvd_regs.h"

#include <algorithm>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "util/log.h"

std::atomic<u16> sprm[kSprmCount];
GPRM gprm[kGprmCount];
DVD_SYSTEM_PARAMS dvd_system_params;

namespace {

constexpr u32 kSprmMenuLang = 0;
constexpr u32 kSprmAudio = 1;
constexpr u32 kSprmSubpicture = 2;
constexpr u32 kSprmAngle = 3;
constexpr u32 kSprmTitle = 4;
constexpr u32 kSprmVtsTitle = 5;
constexpr u32 kSprmChapter = 7;
constexpr u32 kSprmButton = 8;
constexpr u32 kSprmNavTimer = 9;
constexpr u32 kSprmKaraoke = 11;
constexpr u32 kSprmCountry = 12;
constexpr u32 kSprmParental = 13;
constexpr u32 kSprmVideoConfig = 14;
constexpr u32 kSprmAudioConfig = 15;
constexpr u32 kSprmAudioLang = 16;
constexpr u32 kSprmAudioLangExt = 17;
constexpr u32 kSprmSubpLang = 18;
constexpr u32 kSprmSubpLangExt = 19;

constexpr u16 kBlanks = 0x2020;
constexpr u16 kSubpictureDisplayOn = 0x40;
constexpr u32 kButtonStep = 1024;
constexpr u32 kMaxButton = 36;

// The first letter goes in the high byte, so "en" becomes 0x656E. The casts to u8 keep a char
// above 0x7F from being sign-extended over the other byte.
u16 two_letters(const char (&code)[2]) {
    return static_cast<u16>(static_cast<u8>(code[0]) << 8 | static_cast<u8>(code[1]));
}

// A host index of 140 or more would read past the table: it counts as none.
u16 lang_code(u8 index, u16 raw_code) {
    if (index == kLangRaw) return raw_code;
    return two_letters(lang_string[index < kLangStrings ? index : kLangNone]);
}

// The first entry with the index wins. An index not in the table gives 0, which then replaces the
// 65535 that sprm_init stored.
u16 country_code(u8 index) {
    for (const DVD_COUNTRY& entry : country_table)
        if (entry.index == index) return two_letters(entry.code);
    return 0;
}

u16 video_config(u8 aspect_ratio) {
    switch (aspect_ratio) {
        case 0:
            return 0x0100;  // 4:3 pan-scan
        case 1:
            return 0x0200;  // 4:3 letterbox
        case 3:
        case 4:
            return 0x0C00;  // 16:9
        default:
            return 0;
    }
}

// Looks for the first stream that has the wanted language and is also available in the current
// program chain. Without a match the language register still changes, but the extension register
// keeps its earlier value.
void derive_audio_language() {
    const DVD_SYSTEM_PARAMS& p = dvd_system_params;
    // Preference 0 gives code 0 without consulting lang_string, so it matches a stream whose own
    // language code is 0.
    const u16 code = p.audio_lang == 0 ? 0 : lang_code(p.audio_lang, p.audio_lang_code);
    sprm[kSprmAudioLang] = code;
    // The count comes from the disc's data, so it is capped at the size of the attribute table
    // before it bounds the loop.
    const u32 streams = std::min<u32>(vtsi_mat.vts_audio_count[1], kMaxVtsAudio);
    for (u32 i = 0; i < streams; ++i) {
        // Bit 7 of a stream's first control byte marks it as present in this program chain.
        const bool available = pgc_gi.audio_control[i][0] & 0x80;
        if (vtsi_mat.vts_audio_attr[i].lang_code == code && available) {
            sprm[kSprmAudioLangExt] = vtsi_mat.vts_audio_attr[i].code_extension;
            return;
        }
    }
}

void derive_subpicture_language() {
    const DVD_SYSTEM_PARAMS& p = dvd_system_params;
    const u16 code = p.subpicture_lang == 0 ? lang_code(p.audio_lang, p.audio_lang_code)
                                            : lang_code(p.subpicture_lang, p.subpicture_lang_code);
    sprm[kSprmSubpLang] = code;
    const u32 streams = std::min<u32>(vtsi_mat.vts_subp_count[1], kMaxVtsSubpictures);
    for (u32 i = 0; i < streams; ++i) {
        const bool available = pgc_gi.subp_control[i][0] & 0x80;
        if (vtsi_mat.vts_subp_attr[i].lang_code == code && available) {
            sprm[kSprmSubpLangExt] = vtsi_mat.vts_subp_attr[i].code_extension;
            return;
        }
    }
    // Reached only when no stream matched. With a real language code, the stream and extension
    // registers stay as they were.
    if (code != kBlanks) return;
    // No wanted language: the stream is switched off unless the user has one
    // displayed and a preference other than "none".
    const bool displayed = sprm[kSprmSubpicture] & kSubpictureDisplayOn;
    if (!(displayed && p.subpicture_lang != kLangNone)) {
        sprm[kSprmSubpicture] = 0;
        sprm[kSprmSubpLangExt] = 0;
    }
}

}  // namespace

u32 set_sprm(u32 index, u32 value) {
    // The index wraps before the range check: 260 writes register 4, while 30 stays 30 and is
    // refused.
    index %= 256;
    if (index >= kSprmCount) return 0;
    sprm[index] = static_cast<u16>(value);
    return 1;
}

u16 get_sprm(u32 index) {
    index %= 256;
    if (index >= kSprmCount) return 0;
    // Only the answer is replaced during First Play; the stored level is untouched and is read
    // again in the other domains.
    if (index == kSprmParental && pgc_domain == DOMAIN_FIRST_PLAY) {
        AppLog("get_sprm return parental off for First play domain");
        return kParentalOff;
    }
    return sprm[index];
}

u16 modify_sprm(u32 index, u16 and_mask, u16 or_mask) {
    index %= 256;
    if (index >= kSprmCount) return 0;
    const u16 value = static_cast<u16>((sprm[index] & and_mask) | or_mask);
    sprm[index] = value;
    return value;
}

// The register holds the button number times 1024: button 3 gives 3072 and button 36 gives 36864,
// which still fits 16 bits. Button 0, or one above 36, selects button 1.
void set_hl_btnn_sprm(u32 button) {
    sprm[kSprmButton] =
        static_cast<u16>(button >= 1 && button <= kMaxButton ? button * kButtonStep : kButtonStep);
}

u32 set_gprm(u32 index, u8 mode, u16 value) {
    if (index >= kGprmCount) return 0;
    gprm[index] = {mode, value};
    return 1;
}

u16 get_gprm(u32 index) { return index < kGprmCount ? gprm[index].value : 0; }

// Changes the value alone and keeps the mode, whereas set_gprm replaces both. The AND mask is
// applied before the OR mask: 0x00FF with masks 0x000F and 0x0100 gives 0x010F.
u16 modify_gprm(u32 index, u16 and_mask, u16 or_mask) {
    if (index >= kGprmCount) return 0;
    gprm[index].value = static_cast<u16>((gprm[index].value & and_mask) | or_mask);
    return gprm[index].value;
}

void gprm_init() {
    for (GPRM& r : gprm) r = {0, 0};
}

void sprm_init() {
    sprm[kSprmAudio] = 15;
    // 62 has the display bit 0x40 clear, so a blank language code in the derivation below finds no
    // subpicture displayed and sets this register to 0.
    sprm[kSprmSubpicture] = 62;
    sprm[kSprmAngle] = 1;
    sprm[kSprmTitle] = 1;
    sprm[kSprmVtsTitle] = 0;
    sprm[kSprmChapter] = 1;
    sprm[kSprmButton] = kButtonStep;
    sprm[kSprmNavTimer] = 0;
    sprm[kSprmKaraoke] = 0;
    sprm[kSprmCountry] = 65535;
    sprm[kSprmVideoConfig] = 0;
    sprm[kSprmAudioConfig] = 20480;
    // This value outlives the call only when audio_selected is set; otherwise the derivation
    // overwrites it. The same holds for the subpicture language and subpicture_selected.
    sprm[kSprmAudioLang] = 65535;
    sprm[kSprmAudioLangExt] = 0;
    sprm[kSprmSubpLang] = 65535;
    sprm[kSprmSubpLangExt] = 0;
    sprm_init_from_system_params();
    // A disc without that title keeps 0.
    const u32 title = sprm[kSprmTitle];
    // Titles count from 1 and the table from 0, so title 1 reads entry 0. The limit is the smaller
    // of the disc's count and the table's size.
    if (title >= 1 && title <= std::min<u32>(tt_srpti.number_of_titles, kMaxTitles))
        sprm[kSprmVtsTitle] = tt_srp[title - 1].vts_ttn;
}

void sprm_init_from_system_params() {
    const DVD_SYSTEM_PARAMS& p = dvd_system_params;
    sprm[kSprmMenuLang] = lang_code(p.menu_lang, p.menu_lang_code);
    // A stream already chosen by a command or the user keeps its language registers; the
    // preferences no longer override them.
    if (!p.audio_selected) derive_audio_language();
    if (!p.subpicture_selected) derive_subpicture_language();
    sprm[kSprmCountry] = country_code(p.country);
    sprm[kSprmVideoConfig] = video_config(p.aspect_ratio);
}
