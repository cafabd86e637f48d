// The application interface's queries: each asks the playback-information
// query of the same name, numbers narrowed to their widths.
#include "core/vrm/vrm_app.h"

// The number comes back as the return value itself, unlike the queries below that take a pointer
// and write their answer through it.
u32 VrmAppGetProgramNumbers(void) { return VRM_PII_GetProgramNumbers(); }
u32 VrmAppGetPlaylistNumbers(void) { return VRM_PII_GetPlaylistNumbers(); }
// The narrowing happens at the call: a caller passing 257 as the program reaches this function
// with 1, so a wider number must be range-checked before it gets here.
u32 VrmAppGetProgramEntryPointNumbers(u8 program, u16* out) {
    return VRM_PII_GetProgramEntryPointNumbers(program, out);
}
u32 VrmAppGetPlaylistEntryPointNumbers(u8 playlist, u16* out) {
    return VRM_PII_GetPlaylistEntryPointsNunbers(playlist, out);
}
u32 VrmAppGetBookmarkNumbers(u32 kind, u8 number, u16* out) {
    return VRM_PII_GetBookmarkNumbers(kind, number, out);
}
u32 VrmAppGetTotalDuration(IFO_HMSF* out) { return VRM_PII_GetTotalDuration(out); }
u32 VrmAppGetProgramDuration(u8 program, IFO_HMSF* out) { return VRM_PII_GetProgramDuration(program, out); }
u32 VrmAppGetProgramMovieDuration(u8 program, IFO_HMSF* out) {
    return VRM_PII_GetProgramMovieDuration(program, out);
}
u32 VrmAppGetPlaylistDuration(u8 playlist, IFO_HMSF* out) {
    return VRM_PII_GetPlaylistDuration(playlist, out);
}
u32 VrmAppGetPlaylistMovieDuration(u8 playlist, IFO_HMSF* out) {
    return VRM_PII_GetPlaylistMovieDuration(playlist, out);
}
u32 VrmAppGetProgramBookmarkDuration(u8 program, u16 bookmark, IFO_HMSF* out) {
    return VRM_PII_GetProgramBookmarkDuration(program, bookmark, out);
}
u32 VrmAppGetPlaylistBookmarkDuration(u8 playlist, u16 bookmark, IFO_HMSF* out) {
    return VRM_PII_GetPlaylistBookmarkDuration(playlist, bookmark, out);
}
u32 VrmAppGetProgramEntryPointDuration(u8 program, u16 entryPoint, IFO_HMSF* out) {
    return VRM_PII_GetProgramEntryPointDuration(program, entryPoint, out);
}
u32 VrmAppGetPlaylistEntryPointDuration(u8 playlist, u16 entryPoint, IFO_HMSF* out) {
    return VRM_PII_GetPlaylistEntryPointDuration(playlist, entryPoint, out);
}
// No buffer size is passed along, so the caller must know beforehand how much room the text needs.
// The same holds for the program and playlist texts below.
u32 VrmAppGetBookmarkPrimaryText(u32 kind, u8 number, u16 bookmark, i32 selector, u8* text) {
    return VRM_PII_GetBookmarkPrimaryText(kind, number, bookmark, selector, text);
}
u32 VrmAppGetProgramPrimaryText(u8 program, i32 selector, u8* text) {
    return VRM_PII_GetProgramPrimaryText(program, selector, text);
}
u32 VrmAppGetPlaylistPrimaryText(u8 playlist, i32 selector, u8* text) {
    return VRM_PII_GetPlaylistPrimaryText(playlist, selector, text);
}
// The bound in `out[8]` is documentation only: the parameter is a plain pointer, so the compiler
// accepts a shorter array without complaint.
u32 VrmAppGetPlaylistCreationTime(u8 playlist, u32 local, u8 out[8]) {
    return VRM_PII_GetPlaylistCreationTime(playlist, local, out);
}
u32 VrmAppGetCharacterSetCode(void) { return VRM_PII_GetCharacterSetCode(); }
u32 VrmAppGetTemporarilyErasedCellPlaybackPreference(void) {
    return VRM_PII_GetTemporarilyErasedCellsPreference();
}
u32 VrmAppGetOriginalAudioPreference(void) { return VRM_PII_GetOriginalAudioPreference(); }
u32 VrmAppIsSubPictureOn(void) { return VRM_PII_IsSubPictureOn(); }
u32 VrmAppGetRepeatMode(void) { return VRM_PII_GetRepeatMode(); }
u32 VrmAppGetState(void) { return VRM_PII_GetState(); }
// The one query here with a signed result; keep it in a signed variable, or a negative rate turns
// into a huge positive one.
i32 VrmAppGetPlayRate(void) { return VRM_PII_GetPlayRate(); }
u32 VrmAppGetCurrentPlaybackInformation(tagVRM_PLAYBACK_INFO* out) {
    return VRM_PII_GetCurrentPlaybackInformation(out);
}
u32 VrmAppGetCurrentPlaybackTime(IFO_HMSF* out) { return VRM_PII_GetCurrentPlaybackTime(out); }
u32 VrmAppIsStill(u32* out) { return VRM_PII_IsStill(out); }
u32 VrmAppIsSubpictureStreamPresent(u32* out) { return VRM_PII_IsSubpictureStreamPresent(out); }
u32 VrmAppGetCurrentAspectRatio(u32* out) { return VRM_PII_GetCurrentAspectRatio(out); }
u32 VrmAppGetCurrentAudioStreamInfo(u32* stream, u32* mode) {
    return VRM_PII_GetCurrentAudioStreamInfo(stream, mode);
}
u32 VrmAppGetVideoStreamInformation(u32 out[4]) { return VRM_PII_GetVideoStreamInformation(out); }

// Turns the stream count into the number of audio choices. Byte 1 of a record equal to 1 adds two
// choices for that stream: two streams with only the first so marked give 2 + 2 = 4, with both
// marked 6.
u32 VrmAppGetAudioStreamInformation(u8* count, VRM_AUDIO_RECORDS records) {
    const u32 r = VRM_PII_GetAudioStreamInformation(count, records);
    // With a failure or no streams the records are not looked at, and the count stays as the query
    // left it.
    if (r != 0 || *count == 0) return r;
    // The stream count is kept apart because `*count` grows below. A single marked stream raises
    // it to 3, and testing that value would read a second record that belongs to no stream.
    const u8 streams = *count;
    if (records[0][1] == 1) *count = static_cast<u8>(*count + 2);
    if (streams > 1 && records[1][1] == 1) *count = static_cast<u8>(*count + 2);
    return r;
}
