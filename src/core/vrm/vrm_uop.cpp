// The navigator's start and end, and the user operations that need no more
// than a state test and a number in range.
#include "core/vrm/vrm_uop.h"

#include "core/vrm/dam/vrm_dam.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_uop_post.h"
#include "util/log.h"

using namespace vrm_uop;

namespace {

// Parameter numbers that VRM_UOP_Init fills from the caller's settings.
constexpr u32 kErasedCells = 34;
constexpr u32 kOriginalAudio = 15;

// A number and an entry point or bookmark of it, both counted from 1.
u32 PostNumbered(u32 states, u32 id, const IFO_PGPL_INFO* record, u8 number, u16 index = 0,
                 u16 IFO_PGPL_INFO::*count = nullptr) {
    // The state is tested first, so a bad number in a wrong state is reported as a wrong state. A
    // null record means that Program or Playlist refused the number.
    if (!In(states)) return VRM_UOP_WRONG_STATE;
    if (record == nullptr) return VRM_UOP_BAD_PARAM;
    // count names the member of the record that limits index, so one function serves programs and
    // playlists alike. Left null, it means the operation has no index and none is tested.
    if (count != nullptr && (index == 0 || index > record->*count)) return VRM_UOP_BAD_PARAM;
    return Post(id, number, index);
}

// The bookmark form of PostNumbered, open in any state of kAny. It logs a bad number with the
// calling operation's name and line; a wrong state is not logged.
u32 PostBookmark(u32 id, const IFO_PGPL_INFO* record, u8 number, u16 bookmark, const char* name, int line) {
    if (!In(kAny)) return VRM_UOP_WRONG_STATE;
    if (record == nullptr || bookmark == 0 || bookmark > record->usBmNs) {
        AppLog("Wrong  Parameters %s line :%d\n", name, line);
        return VRM_UOP_BAD_PARAM;
    }
    return Post(id, number, bookmark);
}

// For operations whose values go on as given: only the state is tested here, not a speed or a
// setting.
u32 PostIn(u32 states, u32 id, uintptr_t a1 = 0, u32 a2 = 0) {
    return In(states) ? Post(id, a1, a2) : VRM_UOP_WRONG_STATE;
}

}  // namespace

namespace vrm_uop {

const IFO_PGPL_INFO* Program(u8 number) {
    // Numbers count from 1. The second limit keeps the index inside the table even if the loaded
    // count is larger than IFO_MAX_PGPL.
    if (number == 0 || number > gsIfoHandle.ucPgNs || number > IFO_MAX_PGPL) return nullptr;
    // Points into the shared handle, not to a copy, so what it shows follows the data loaded
    // there.
    return &gsIfoHandle.asPgInfo[number - 1];
}

const IFO_PGPL_INFO* Playlist(u8 number) {
    if (number == 0 || number > gsIfoHandle.ucPlNs || number > IFO_MAX_PGPL) return nullptr;
    return &gsIfoHandle.asPlInfo[number - 1];
}

bool PlayInfo(tagVRM_PLAY_INFO& info) { return VRM_SMM_GetCurPlayInfo(&info) == VRM_OK; }

}  // namespace vrm_uop

// Parameters come up first because the two settings are stored in them before the other parts
// start. params[0] goes to VRM_PBM_Init, params[1] is the audio setting and params[2] the
// erased-cells setting. The first failure among the later parts ends the start, and its code is
// returned unchanged.
u32 VRM_UOP_Init(const u32 params[3], void* dr, void* pe) {
    if (params == nullptr) return VRM_UOP_BAD_PARAM;
    (void)VRM_SPM_Init();
    VRM_SPM_SetParam(kErasedCells, params[2]);
    VRM_SPM_SetParam(kOriginalAudio, params[1]);
    if (const u32 r = VRM_IFO_Init(); r != 0) return r;
    if (const u32 r = VRM_SMM_Init(); r != 0) return r;
    if (const u32 r = VRM_DAM_Init(); r != 0) return r;
    return VRM_PBM_Init(params[0], pe, dr);
}

// Takes the parts down in the reverse of the order in which VRM_UOP_Init started them.
u32 VRM_UOP_Deinit(void) {
    bool failed = VRM_PBM_Deinit() != 0;
    // The call stands to the left of ||, so it runs even after an earlier failure; the other way
    // round, one failure would skip the remaining parts.
    failed = VRM_DAM_Deinit() != 0 || failed;
    failed = VRM_SMM_Deinit() != 0 || failed;
    failed = VRM_IFO_Deinit() != 0 || failed;
    return failed ? VRM_UOP_FAILED : VRM_UOP_OK;
}

u32 VRM_UOP_Play(void) { return PostIn(kTrick, VRM_MSG_PLAY); }
u32 VRM_UOP_PgSetPlay(void) { return PostIn(kAny, VRM_MSG_PG_SET_PLAY); }
u32 VRM_UOP_PgPlay(u8 program) { return PostNumbered(kAny, VRM_MSG_PG_PLAY, Program(program), program); }
u32 VRM_UOP_PlPlay(u8 playlist) { return PostNumbered(kAny, VRM_MSG_PL_PLAY, Playlist(playlist), playlist); }
u32 VRM_UOP_ForwardScan(u32 speed) { return PostIn(kPlaying, VRM_MSG_FORWARD_SCAN, speed); }
u32 VRM_UOP_BackwardScan(u32 speed) { return PostIn(kPlaying, VRM_MSG_BACKWARD_SCAN, speed); }
u32 VRM_UOP_PgEpPlay(u8 program, u16 ep) {
    // usEpNs is the limit here, so entry point 0 and numbers above the record's count are refused
    // before anything is posted.
    return PostNumbered(kAny, VRM_MSG_PG_EP_PLAY, Program(program), program, ep, &IFO_PGPL_INFO::usEpNs);
}
u32 VRM_UOP_PlEpPlay(u8 playlist, u16 ep) {
    return PostNumbered(kAny, VRM_MSG_PL_EP_PLAY, Playlist(playlist), playlist, ep, &IFO_PGPL_INFO::usEpNs);
}
u32 VRM_UOP_PgBmPlay(u8 program, u16 bookmark) {
    return PostBookmark(VRM_MSG_PG_BM_PLAY, Program(program), program, bookmark, "VRM_UOP_PgBmPlay",
                        __LINE__);
}
u32 VRM_UOP_PlBmPlay(u8 playlist, u16 bookmark) {
    return PostBookmark(VRM_MSG_PL_BM_PLAY, Playlist(playlist), playlist, bookmark, "VRM_UOP_PlBmPlay",
                        __LINE__);
}
u32 VRM_UOP_PauseOn(void) { return PostIn(kPlaying, VRM_MSG_PAUSE_ON); }
u32 VRM_UOP_PauseOff(void) { return PostIn(kPause, VRM_MSG_PAUSE_OFF); }
// Every state in kAny except kInit.
u32 VRM_UOP_Stop(void) { return PostIn(kAny & ~kInit, VRM_MSG_STOP); }
// Written out instead of using PostIn because a wrong state is answered with VRM_UOP_DENIED here,
// which callers can tell from VRM_UOP_WRONG_STATE.
u32 VRM_UOP_Resume(void) { return In(kStop) ? Post(VRM_MSG_RESUME) : VRM_UOP_DENIED; }
u32 VRM_UOP_RepeatAToB(void) { return PostIn(kPlay | kPause, VRM_MSG_REPEAT_A_TO_B); }
u32 VRM_UOP_ClearRepeat(void) { return PostIn(kAny, VRM_MSG_CLEAR_REPEAT); }
// This setting and the next are accepted only in kInit.
u32 VRM_UOP_SelectOrginalAudioStream(u32 value) { return PostIn(kInit, VRM_MSG_ORIGINAL_AUDIO, value); }
u32 VRM_UOP_PlayTemporarilyErasedCells(u32 value) { return PostIn(kInit, VRM_MSG_ERASED_CELLS, value); }
