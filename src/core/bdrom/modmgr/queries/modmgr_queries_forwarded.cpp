// The module manager's queries that forward to playback control: stream,
// angle and chapter counts, times, the play rate, the button and pop-up
// state, and the chapter by title type.
#include "core/bdrom/modmgr/queries/modmgr_queries_internal.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"

namespace {

constexpr u32 kPsrChapter = 5;
// The chapter count and the interactive titles' chapter number both use this mark type, so the two
// stay comparable.
constexpr u8 kEntryMarks = 1;

// `answer()` masked with `mask`, or 0 without a module manager.
template <class Answer>
u32 Forward(const char* fn, Answer answer, u32 mask = 0xFFFFFFFFu) {
    // This test comes first, so playback control is not called at all without a module manager.
    if (!modmgr::Created(fn)) return 0;
    // The cast precedes the mask, so a negative answer loses its sign: under 0xFF, -1 would become
    // 255. A count of 256 would read as 0.
    return static_cast<u32>(answer()) & mask;
}

}  // namespace

extern "C" {

u32 ModMgrGetNumberOfAudio(void) { return Forward("ModMgrGetNumberOfAudio", PlayCtrlGetNumberOfAudio, 0xFF); }
u32 ModMgrGetNumberOfSecondaryAudio(void) {
    return Forward("ModMgrGetNumberOfSecondaryAudio", PlayCtrlGetNumberOfSecondaryAudio, 0xFF);
}
u32 ModMgrGetNumberOfSecondaryVideo(void) {
    return Forward("ModMgrGetNumberOfSecondaryVideo", PlayCtrlGetNumberOfSecondaryVideo, 0xFF);
}
u32 ModMgrGetNumberOfPGTextST(void) {
    return Forward("ModMgrGetNumberOfPGTextST", PlayCtrlGetNumberOfPGTextST, 0xFFFF);
}
u32 ModMgrGetNumberOfPipPGTextST(void) {
    return Forward("ModMgrGetNumberOfPipPGTextST", PlayCtrlGetNumberOfPipPGTextST, 0xFFFF);
}
u32 ModMgrIsPipPGTextSTSelectable(u32 stream) {
    // Only the low 16 bits of the stream number are passed on, so 0x10001 asks about stream 1.
    return Forward("ModMgrIsPipPGTextSTSelectable",
                   [stream] { return PlayCtrlIsPipPGTextSTSelectable(stream & 0xFFFF); });
}
u32 ModMgrGetNumberOfTextSubtitleStyles(void) {
    return Forward("ModMgrGetNumberOfTextSubtitleStyles", PlayCtrlGetNumberOfTextSubtitleStyles);
}
u32 ModMgrGetNumberOfAngles(void) {
    return Forward("ModMgrGetNumberOfAngles", PlayCtrlGetNumberOfAngles, 0xFF);
}
// The times take the default mask and keep all 32 bits.
u32 ModMgrGetRawPTS(void) { return Forward("ModMgrGetRawPTS", PlayCtrlGetRawPTS); }
u32 ModMgrGetPlayTime(void) { return Forward("ModMgrGetPlayTime", PlayCtrlGetCurrentPlayListTime); }
u32 ModMgrGetTitleDuration(void) { return Forward("ModMgrGetTitleDuration", PlayCtrlGetPlayListDuration); }
u32 ModMgrGetNumberOfChapters(void) {
    return Forward(
        "ModMgrGetNumberOfChapters", [] { return PlayCtrlGetNumberOfMarks(kEntryMarks); }, 0xFFFF);
}

u32 ModMgrGetChapter(void) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrGetChapter");
    if (!h) return 0;
    // The title type decides where the number comes from: the register for movie titles, a mark
    // lookup for interactive ones.
    switch (modmgr::Read(h->titleType)) {
        case MODMGR_TITLE_HDMV_MOVIE:
        case MODMGR_TITLE_BDJ_MOVIE:
            return modmgr::Psr(kPsrChapter) & 0xFFFF;
        case MODMGR_TITLE_HDMV_INTERACTIVE:
        // Marks count from 0 and chapters from 1, so mark 0 gives chapter 1.
        case MODMGR_TITLE_BDJ_INTERACTIVE:
            // An interactive title keeps no chapter register: the mark is found by time.
            return static_cast<u32>(PlayCtrlGetCurrentMark(kEntryMarks)) + 1;
        // Any other title type answers 0, the same value as having no module manager.
        default:
            return 0;
    }
}

// This bypasses Forward, whose result is unsigned, and returns the rate as a signed number. A 0
// can also mean that there is no module manager.
i32 MogMgrGetPlayRate(void) {
    if (!modmgr::Created("MogMgrGetPlayRate")) return 0;
    return PlayCtrlGetPlayRate();
}

u32 ModMgrIsButtonSelected(void) { return Forward("ModMgrIsButtonSelected", PlayCtrlIsButtonSelected); }
u32 ModMgrIsPopupOn(void) { return Forward("ModMgrIsPopupOn", PlayCtrlIsPopupOn); }
// Unlike its neighbours, this asks playback control without testing for a module manager first.
u32 ModMgrMPLSDBLoaded(void) { return PlayCtrlIsMPLSDBLoaded(); }

// The argument is ignored; the result only tells whether a module manager exists.
i32 ModMgrConfigBDLiveStorage(u32) { return modmgr::Created("ModMgrConfigBDLiveStorage") ? 0 : -1; }
}
