// What the management information says about the disc's programs and
// playlists: counts, durations, texts, the creation time and the stored
// preferences.
#include "core/vrm/dam/vrm_dam.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_pii.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_sru.h"
#include "util/log.h"

namespace {

// Answers from the tables the reader holds in gsIfoHandle, so what a query returns depends on the
// disc information loaded there. The exported functions are thin: they fix the kind and the field,
// then pass the work to a shared helper. Count, Duration, BookmarkDuration, EntryPointDuration and
// PrimaryText check the number through Record before they read a field or call the reader. The
// preferences come from the register file instead, and the repeat mode from VRM_DAM_GetRepeatMode.
constexpr u32 kOk = 0;
constexpr u32 kFailed = 1;
constexpr u32 kBadParam = 3;
constexpr u32 kProgram = 0;
constexpr u32 kPlaylist = 1;

// The program's or playlist's record; null for a number of 0 or past the count.
const IFO_PGPL_INFO* Record(u32 kind, u8 number) {
    const u8 count = kind == kPlaylist ? gsIfoHandle.ucPlNs : gsIfoHandle.ucPgNs;
    // The third test keeps the index below IFO_MAX_PGPL even when the count read from the disc is
    // larger.
    if (number == 0 || number > count || number > IFO_MAX_PGPL) return nullptr;
    return kind == kPlaylist ? &gsIfoHandle.asPlInfo[number - 1] : &gsIfoHandle.asPgInfo[number - 1];
}

void ToHmsf(u64 time, IFO_HMSF* out) {
    u8 t[4];
    smmTimeToHmsf(time, t);
    *out = {t[0], t[1], t[2], t[3]};
}

// The member pointer lets one check serve both the entry point and the bookmark counts. On 3 the
// output is left as it was.
u32 Count(u32 kind, u8 number, u16 IFO_PGPL_INFO::*field, u16* out) {
    const IFO_PGPL_INFO* r = Record(kind, number);
    if (out == nullptr || r == nullptr) return kBadParam;
    *out = r->*field;
    return kOk;
}

u32 Duration(u32 kind, u8 number, u64 IFO_PGPL_INFO::*field, IFO_HMSF* out) {
    const IFO_PGPL_INFO* r = Record(kind, number);
    if (out == nullptr || r == nullptr) return kBadParam;
    ToHmsf(r->*field, out);
    return kOk;
}

u32 BookmarkDuration(u32 kind, u8 number, u16 bookmark, IFO_HMSF* out, const char* name, int line) {
    const IFO_PGPL_INFO* r = Record(kind, number);
    // The null test on r must come before r->usBmNs is read. Bookmarks count from 1, so with
    // usBmNs 5 the numbers 1 to 5 pass, and 0 and 6 answer 3.
    if (out == nullptr || r == nullptr || bookmark == 0 || bookmark > r->usBmNs) {
        // The name and line come from the exported function, so the log tells which query was
        // refused rather than naming this helper.
        AppLog("Wrong  Parameters %s line :%d\n", name, line);
        return kBadParam;
    }
    return VRM_IFO_GetBookmarkDuration(kind, number, bookmark, out) == IFO_OK ? kOk : kFailed;
}

u32 EntryPointDuration(u32 kind, u8 number, u16 entryPoint, IFO_HMSF* out) {
    const IFO_PGPL_INFO* r = Record(kind, number);
    // Unlike a bookmark, 0 passes here: with usEpNs 3 the numbers 0 to 3 are valid and 4 answers
    // 3.
    if (out == nullptr || r == nullptr || entryPoint > r->usEpNs) return kBadParam;
    return VRM_IFO_GetEntryPointDuration(kind, number, entryPoint, out) == IFO_OK ? kOk : kFailed;
}

u32 PrimaryText(u32 kind, u8 number, i32 selector, u8* text) {
    // Only the pointer and the number are checked; the caller must provide the full text buffer,
    // as its size is not passed.
    if (text == nullptr || Record(kind, number) == nullptr) return kBadParam;
    return VRM_IFO_GetPgPlPrmTxtInfo(kind, number, selector, text) == IFO_OK ? kOk : kFailed;
}

}  // namespace

u32 VRM_PII_GetProgramNumbers(void) { return gsIfoHandle.ucPgNs; }
u32 VRM_PII_GetPlaylistNumbers(void) { return gsIfoHandle.ucPlNs; }

u32 VRM_PII_GetProgramEntryPointNumbers(u8 program, u16* out) {
    return Count(kProgram, program, &IFO_PGPL_INFO::usEpNs, out);
}
u32 VRM_PII_GetPlaylistEntryPointsNunbers(u8 playlist, u16* out) {
    return Count(kPlaylist, playlist, &IFO_PGPL_INFO::usEpNs, out);
}
u32 VRM_PII_GetBookmarkNumbers(u32 kind, u8 number, u16* out) {
    // This must come before Count, because Record would treat an unknown kind as a program. It
    // also comes before the null test, so an unknown kind with a null output still answers 0.
    if (kind > kPlaylist) return kOk;
    return Count(kind, number, &IFO_PGPL_INFO::usBmNs, out);
}

u32 VRM_PII_GetTotalDuration(IFO_HMSF* out) {
    if (out == nullptr) return kBadParam;
    ToHmsf(gsIfoHandle.ullAllPgDuration, out);
    return kOk;
}
u32 VRM_PII_GetProgramDuration(u8 program, IFO_HMSF* out) {
    return Duration(kProgram, program, &IFO_PGPL_INFO::ullTotalDuration, out);
}
u32 VRM_PII_GetProgramMovieDuration(u8 program, IFO_HMSF* out) {
    return Duration(kProgram, program, &IFO_PGPL_INFO::ullMovieDuration, out);
}
u32 VRM_PII_GetPlaylistDuration(u8 playlist, IFO_HMSF* out) {
    return Duration(kPlaylist, playlist, &IFO_PGPL_INFO::ullTotalDuration, out);
}
u32 VRM_PII_GetPlaylistMovieDuration(u8 playlist, IFO_HMSF* out) {
    return Duration(kPlaylist, playlist, &IFO_PGPL_INFO::ullMovieDuration, out);
}

u32 VRM_PII_GetProgramBookmarkDuration(u8 program, u16 bookmark, IFO_HMSF* out) {
    return BookmarkDuration(kProgram, program, bookmark, out, "VRM_PII_GetProgramBookmarkDuration", __LINE__);
}
u32 VRM_PII_GetPlaylistBookmarkDuration(u8 playlist, u16 bookmark, IFO_HMSF* out) {
    return BookmarkDuration(kPlaylist, playlist, bookmark, out, "VRM_PII_GetPlaylistBookmarkDuration",
                            __LINE__);
}
u32 VRM_PII_GetProgramEntryPointDuration(u8 program, u16 entryPoint, IFO_HMSF* out) {
    return EntryPointDuration(kProgram, program, entryPoint, out);
}
u32 VRM_PII_GetPlaylistEntryPointDuration(u8 playlist, u16 entryPoint, IFO_HMSF* out) {
    return EntryPointDuration(kPlaylist, playlist, entryPoint, out);
}

u32 VRM_PII_GetBookmarkPrimaryText(u32 kind, u8 number, u16 bookmark, i32 selector, u8* text) {
    // As in VRM_PII_GetBookmarkNumbers, an unknown kind answers 0 and leaves the text untouched,
    // so 0 alone does not prove that the text was filled.
    if (kind > kPlaylist) return kOk;
    const IFO_PGPL_INFO* r = Record(kind, number);
    if (text == nullptr || r == nullptr || bookmark == 0 || bookmark > r->usBmNs) return kBadParam;
    return VRM_IFO_GetBookMarkInfo(kind, number, bookmark, selector, text) == IFO_OK ? kOk : kFailed;
}
u32 VRM_PII_GetProgramPrimaryText(u8 program, i32 selector, u8* text) {
    return PrimaryText(kProgram, program, selector, text);
}
u32 VRM_PII_GetPlaylistPrimaryText(u8 playlist, i32 selector, u8* text) {
    return PrimaryText(kPlaylist, playlist, selector, text);
}

u32 VRM_PII_GetPlaylistCreationTime(u8 playlist, u32 local, u8 out[8]) {
    if (out == nullptr) return kBadParam;
    // The playlist number is not tested here; the search unit receives it as given and its result
    // goes back unchanged.
    return VRM_SRU_GetPlaylistCreationTime(playlist, local, out);
}

u32 VRM_PII_GetCharacterSetCode(void) { return gsIfoHandle.sVmgi[IFO_VMGI_CHAR_SET]; }
// Words 34, 15 and 35 are one bit wide in the register file, so these three answers are 0 or 1.
// Word 35 starts at 1 after VRM_SPM_Init, the other two at 0.
u32 VRM_PII_GetTemporarilyErasedCellsPreference(void) { return VRM_SPM_GetParam(34); }
u32 VRM_PII_GetOriginalAudioPreference(void) { return VRM_SPM_GetParam(15); }
u32 VRM_PII_IsSubPictureOn(void) { return VRM_SPM_GetParam(35); }
u32 VRM_PII_GetRepeatMode(void) { return VRM_DAM_GetRepeatMode(); }
