// The host's queries for a BD-ROM disc that the module manager answers:
// play state and rate, title, chapter, stream, angle and pop-up state,
// stream languages and attributes, and the play location.
#include <iterator>

#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_query.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr.h"

namespace {

using bdromapp::Query;

constexpr u32 kLow16 = 0xFFFF;

// The host's play state for each of the module manager's, by its code.
constexpr u32 kHostPlayStates[] = {
    3,   // stopped
    56,  // no title
    2,   // normal play
    1,   // paused
    57,  // still
    8,   // fast forward
    9,   // fast backward
    6,   // slow forward
    7,   // slow backward
};
// Given both for a module manager code beyond the table and while the application is not
// initialised, so the value alone does not tell a host which of the two it met.
constexpr u32 kUnknownPlayState = 67;

// Serves the queries without arguments whose answer needs no change: the getter goes to Query as a
// plain function pointer and is called only once initialisation is confirmed. A 0 may therefore be
// a real answer or mean "not initialised".
u32 Forward(const char* fn, u32 (*answer)()) { return Query<u32>(fn, 0, answer); }

// 0 filled, -1 after its line.
template <class Attributes>
i32 AttributesOf(const char* fn, i32 (*get)(u32, Attributes*), u32 stream, Attributes* out) {
    // Attributes is deduced from both the getter and out, so pairing a video getter with an audio
    // structure does not compile. Before initialisation the getter is not called and nothing is
    // written to out.
    return Query<i32>(fn, -1, [&] {
        if (get(stream, out) == 0) return 0;
        AppLog("%s: Failed to get attributes", fn);
        return -1;
    });
}

}  // namespace

extern "C" {

// Does not go through Query, so there is no initialisation check and no log line here.
u32 BDROMAppGetLocationHandleSize(void) { return ModMgrGetLocationHandleSize(); }

// The null check comes first, so a null block gives -2 even while the application is not
// initialised. After that, -1 covers both the missing initialisation and a failed fetch.
i32 BDROMAppGetLocation(void* block, u32 size) {
    if (!block) {
        AppLog("BDROMAppGetLocation: NULL pointer!");
        return -2;
    }
    return Query<i32>("BDROMAppGetLocation", -1, [&] {
        const i32 rc = ModMgrGetLocation(static_cast<tagMODMGR_LOCATION*>(block), size);
        // 0 and 1 both reach the caller unchanged. Any other code is logged and folded into -1, so
        // 5 and -3 look alike to the host.
        if (rc == 0 || rc == 1) return rc;
        AppLog("BDROMAppGetLocation: failed to get location!");
        return -1;
    });
}

u32 BDROMAppGetPlayState(void) {
    return Query<u32>("BDROMAppGetPlayState", kUnknownPlayState, [] {
        // The state is unsigned, so one upper bound guards the table lookup: code 3 gives 1
        // (paused), code 8 gives 7 (slow backward), and 9 or more gives 67.
        const u32 state = MogMgrGetPlayState();
        return state < std::size(kHostPlayStates) ? kHostPlayStates[state] : kUnknownPlayState;
    });
}

i32 BDROMAppGetPlayRate(void) { return Query<i32>("BDROMAppGetPlayRate", 0, MogMgrGetPlayRate); }

// The upper half of the module manager's value is dropped: 0x00010005 is reported as title 5.
u32 BDROMAppGetCurrentTitle(void) {
    return Query<u32>("BDROMAppGetCurrentTitle", 0, [] { return ModMgrGetTitle() & kLow16; });
}
u32 BDROMAppGetTitleInfo(void) { return Forward("BDROMAppGetTitleInfo", ModMgrGetTitleInfo); }

// Answered by the index database, not the module manager, and without Query's initialisation
// check. A null count pointer is reported as 0 titles.
u32 BDROMAppGetNumberOfTitles(void) {
    const u16* count = IndexGetNumberOfTitles();
    return count ? *count : 0;
}

u32 BDROMAppGetCurrentChapter(void) {
    return Query<u32>("BDROMAppGetCurrentChapter", 0, [] { return ModMgrGetChapter() & kLow16; });
}
// The play-time query compares the current chapter with this count to recognise the last chapter,
// where it measures to the end of the title instead of to a next mark.
u32 BDROMAppGetNumberOfChapters(void) {
    return Forward("BDROMAppGetNumberOfChapters", ModMgrGetNumberOfChapters);
}
u32 BDROMAppGetNumberOfSubtitles(void) {
    return Forward("BDROMAppGetNumberOfSubtitles", ModMgrGetNumberOfPGTextST);
}
u32 BDROMAppIsPopupOn(void) { return Forward("BDROMAppIsPopupOn", ModMgrIsPopupOn); }
u32 BDROMAppIsUnbound(void) { return Forward("BDROMAppIsUnbound", ModMgrIsUnbound); }
u32 BDROMAppIsSubtitleOn(void) { return Forward("BDROMAppIsSubtitleOn", ModMgrGetPGTextSTDisplayState); }
u32 BDROMAppIsPipSubtitleValid(void) {
    return Forward("BDROMAppIsPipSubtitleValid", ModMgrIsPipPGTextSTValid);
}
u32 BDROMAppGetCurrentSubtitleStream(void) {
    return Forward("BDROMAppGetCurrentSubtitleStream", ModMgrGetCurrentPGTextST);
}
u32 BDROMAppGetNumberOfTextSubtitleStyles(void) {
    return Forward("BDROMAppGetNumberOfTextSubtitleStyles", ModMgrGetNumberOfTextSubtitleStyles);
}
u32 BDROMAppGetCurrentTextSTUserStyle(void) {
    return Forward("BDROMAppGetCurrentTextSTUserStyle", ModMgrGetCurrentTextSTUserStyle);
}
// The stream number is cut to 16 bits before the lookup, so 0x10002 asks for stream 2. Capturing
// by reference holds because Query calls the lambda before it returns.
u32 BDROMAppGetSubtitleLanguage(u32 stream) {
    return Query<u32>("BDROMAppGetSubtitleLanguage", 0,
                      [&] { return ModMgrGetPGTextSTLanguageCode(stream & kLow16); });
}
// Turns the module manager's "prohibited" flag round: 0 there gives 1 here, anything else gives 0.
// The 0 given before initialisation therefore reads as prohibited.
u32 BDROMAppGetSubtitleState(void) {
    return Query<u32>("BDROMAppGetSubtitleState", 0,
                      [] { return ModMgrIsPGTextSTDisplayProhibited() == 0 ? 1 : 0; });
}
u32 BDROMAppGetTimeDisplayState(void) {
    return Query<u32>("BDROMAppGetTimeDisplayState", 0,
                      [] { return ModMgrIsTimeDisplayProhibited() == 0 ? 1 : 0; });
}
u32 BDROMAppGetNumberOfAngles(void) { return Forward("BDROMAppGetNumberOfAngles", ModMgrGetNumberOfAngles); }
u32 BDROMAppGetCurrentAngle(void) { return Forward("BDROMAppGetCurrentAngle", ModMgrGetCurrentAngle); }
u32 BDROMAppGetRepeatMode(void) { return Forward("BDROMAppGetRepeatMode", ModMgrGetRepeatMode); }
u32 BDROMAppGetNumberOfAudio(void) { return Forward("BDROMAppGetNumberOfAudio", ModMgrGetNumberOfAudio); }
u32 BDROMAppGetCurrentAudio(void) { return Forward("BDROMAppGetCurrentAudio", ModMgrGetCurrentAudio); }
u32 BDROMAppGetPrimaryAudioLanguage(u32 stream) {
    return Query<u32>("BDROMAppGetPrimaryAudioLanguage", 0,
                      [&] { return ModMgrGetPrimaryAudioLanguageCode(stream & kLow16); });
}
u32 BDROMAppGetSecondaryAudioLanguage(u32 stream) {
    return Query<u32>("BDROMAppGetSecondaryAudioLanguage", 0,
                      [&] { return ModMgrGetSecondaryAudioLanguageCode(stream & kLow16); });
}

// The stream number goes through whole here, unlike in the language queries, which cut it to 16
// bits.
i32 BDROMAppGetPrimaryVideoAttributes(u32 stream, tagZEBU_VIDEO_ATTR* attributes) {
    return AttributesOf("BDROMAppGetPrimaryVideoAttributes", ModMgrGetPrimaryVideoAttributes, stream,
                        attributes);
}
i32 BDROMAppGetSecondaryVideoAttributes(u32 stream, tagZEBU_VIDEO_ATTR* attributes) {
    return AttributesOf("BDROMAppGetSecondaryVideoAttributes", ModMgrGetSecondaryVideoAttributes, stream,
                        attributes);
}
i32 BDROMAppGetPrimaryAudioAttributes(u32 stream, tagZEBU_AUDIO_ATTR* attributes) {
    return AttributesOf("BDROMAppGetPrimaryAudioAttributes", ModMgrGetPrimaryAudioAttributes, stream,
                        attributes);
}
i32 BDROMAppGetSecondaryAudioAttributes(u32 stream, tagZEBU_AUDIO_ATTR* attributes) {
    return AttributesOf("BDROMAppGetSecondaryAudioAttributes", ModMgrGetSecondaryAudioAttributes, stream,
                        attributes);
}

u32 BDROMAppGetNumberOfSecondaryVideo(void) {
    return Forward("BDROMAppGetNumberOfSecondaryVideo", ModMgrGetNumberOfSecondaryVideo);
}
u32 BDROMAppGetCurrentSecondaryVideo(void) {
    return Forward("BDROMAppGetCurrentSecondaryVideo", ModMgrGetCurrentSecondaryVideo);
}
u32 BDROMAppIsSecondaryVideoOn(void) {
    return Forward("BDROMAppIsSecondaryVideoOn", ModMgrIsSecondaryVideoOn);
}
u32 BDROMAppGetNumberOfSecondaryAudio(void) {
    return Forward("BDROMAppGetNumberOfSecondaryAudio", ModMgrGetNumberOfSecondaryAudio);
}
u32 BDROMAppGetCurrentSecondaryAudio(void) {
    return Forward("BDROMAppGetCurrentSecondaryAudio", ModMgrGetCurrentSecondaryAudio);
}
u32 BDROMAppIsSecondaryAudioOn(void) {
    return Forward("BDROMAppIsSecondaryAudioOn", ModMgrIsSecondaryAudioOn);
}
}
