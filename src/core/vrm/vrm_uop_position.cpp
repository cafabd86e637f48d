// The user operations whose checks depend on where playback stands: time
// plays, skips between entry points, still off, audio and sub-picture
// choices, and repeats.
#include "core/vrm/smm/vrm_smm_streams.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_uop_post.h"
#include "util/log.h"

using namespace vrm_uop;

namespace {

constexpr u64 kTicks = 90000;
constexpr u32 kSkipProgram = 8;
constexpr u32 kSkipPlaylist = 9;
constexpr u32 kSingleProgram = 2;

u32 TimePlay(u32 id, const IFO_PGPL_INFO* record, u8 number, const u8 time[4]) {
    if (time == nullptr || record == nullptr) return VRM_UOP_BAD_PARAM;
    const u64 f = smmFrameRate();
    const u32 frames =
        (static_cast<u32>(time[0]) * 3600 + time[1] * 60u + time[2]) * static_cast<u32>(f) + time[3];
    if (static_cast<u64>(frames) * kTicks / f > record->ullTotalDuration) return VRM_UOP_BAD_PARAM;
    const u32 packed = time[0] | (time[1] << 8) | (time[2] << 16) | (static_cast<u32>(time[3]) << 24);
    return Post(id, number, packed);
}

u16 EntryPoints(const IFO_PGPL_INFO* record) { return record ? record->usEpNs : 0; }

u32 PostSkip(u32 id, u32 kind, u8 number, u32 ep) { return Post(id, kind, number + (ep << 8)); }

// The next entry point while programs play: on in this program, or entry
// point 1 of the next program that has any.
u32 ForwardInPrograms(const tagVRM_PLAY_INFO& info) {
    const u8 p = info.ucProgram;
    const u16 count = EntryPoints(Program(p));
    if (info.usEp < count) return PostSkip(VRM_MSG_FORWARD_SKIP, kSkipProgram, p, info.usEp + 1u);
    if (info.ulScope == 1 || p >= gsIfoHandle.ucPgNs) return VRM_UOP_DENIED;
    for (u32 q = p + 1u; q <= gsIfoHandle.ucPgNs; ++q)
        if (EntryPoints(Program(static_cast<u8>(q))) != 0)
            return PostSkip(VRM_MSG_FORWARD_SKIP, kSkipProgram, static_cast<u8>(q), 1);
    return VRM_UOP_DENIED;
}

// The previous entry point while programs play: back in this program, or
// the last entry point of the nearest earlier program that has any.
u32 BackwardInPrograms(const tagVRM_PLAY_INFO& info) {
    const u8 p = info.ucProgram;
    if (info.usEp >= 2) return PostSkip(VRM_MSG_BACKWARD_SKIP, kSkipProgram, p, info.usEp - 1u);
    if (VRM_SPM_GetParam(kSingleProgram) != 0 || p <= 1) return VRM_UOP_DENIED;
    for (u32 q = p - 1u; q >= 1; --q)
        if (const u16 count = EntryPoints(Program(static_cast<u8>(q))); count != 0)
            return PostSkip(VRM_MSG_BACKWARD_SKIP, kSkipProgram, static_cast<u8>(q), count);
    return VRM_UOP_DENIED;
}

// The still on screen is the last of the last cell of what plays. Read from
// the play context under its lock: the reader's current-cell record is
// replaced by the task while the host asks.
bool LastStillOfLastCell() {
    if (!smmTakeData()) return false;
    const tagVRM_PLAY_CONTEXT& c = *VRM_SMM_GetCurContext();
    const u8 playlist = c.ucPlaylist, program = c.ucProgram;
    const u16 cell = c.usCell;
    const bool lastStill = c.ulCellKind == VRM_SMM_VOB_STILL && c.sStill.ulLastStill != 0;
    (void)smmGiveData();
    const IFO_PGPL_INFO* record = playlist != 0 ? Playlist(playlist) : Program(program);
    return lastStill && record != nullptr && cell == record->usCellNs;
}

u32 SubPicture(u32 id) {
    if (!In(kPlaying)) return VRM_UOP_WRONG_STATE;
    tagVRM_PLAY_INFO info{};
    if (!PlayInfo(info)) return VRM_UOP_FAILED;
    return info.ulSubpicStreams != 0 ? Post(id) : VRM_UOP_DENIED;
}

}  // namespace

u32 VRM_UOP_PgTimePlay(u8 program, const u8 time[4]) {
    return TimePlay(VRM_MSG_PG_TIME_PLAY, Program(program), program, time);
}
u32 VRM_UOP_PlTimePlay(u8 playlist, const u8 time[4]) {
    return TimePlay(VRM_MSG_PL_TIME_PLAY, Playlist(playlist), playlist, time);
}

u32 VRM_UOP_ForwardSkip(void) {
    if (!In(kPlaying)) return VRM_UOP_WRONG_STATE;
    tagVRM_PLAY_INFO info{};
    if (!PlayInfo(info)) return VRM_UOP_FAILED;
    if (info.ucPlaylist == 0) return ForwardInPrograms(info);
    if (EntryPoints(Playlist(info.ucPlaylist)) <= info.usEp) return VRM_UOP_DENIED;
    return PostSkip(VRM_MSG_FORWARD_SKIP, kSkipPlaylist, info.ucPlaylist, info.usEp + 1u);
}

u32 VRM_UOP_BackwardSkip(void) {
    if (!In(kPlaying)) return VRM_UOP_WRONG_STATE;
    tagVRM_PLAY_INFO info{};
    if (!PlayInfo(info)) return VRM_UOP_FAILED;
    if (info.ucPlaylist == 0) return BackwardInPrograms(info);
    // Before the first entry point (0) there is nothing to go back to, as at
    // the first.
    if (info.usEp <= 1) return VRM_UOP_DENIED;
    return PostSkip(VRM_MSG_BACKWARD_SKIP, kSkipPlaylist, info.ucPlaylist, info.usEp - 1u);
}

u32 VRM_UOP_RestartEP(void) {
    if (!In(kPlaying)) return VRM_UOP_WRONG_STATE;
    tagVRM_PLAY_INFO info{};
    if (!PlayInfo(info)) return VRM_UOP_FAILED;
    if (info.ucPlaylist != 0)
        return PostSkip(VRM_MSG_BACKWARD_SKIP, kSkipPlaylist, info.ucPlaylist, info.usEp);
    return PostSkip(VRM_MSG_BACKWARD_SKIP, kSkipProgram, info.ucProgram, info.usEp);
}

u32 VRM_UOP_StillOff(void) {
    if (!In(kPlay)) return VRM_UOP_WRONG_STATE;
    tagVRM_PLAY_INFO info{};
    if (!PlayInfo(info)) return VRM_UOP_FAILED;
    if (info.ulCellKind == VRM_SMM_VOB_MOVIE || LastStillOfLastCell()) return VRM_UOP_DENIED;
    return Post(VRM_MSG_STILL_OFF);
}

u32 VRM_UOP_AudioSelect(u32 stream, u32 mode) {
    if (!In(kPlaying)) return VRM_UOP_WRONG_STATE;
    tagVRM_PLAY_INFO info{};
    if (!PlayInfo(info)) return VRM_UOP_FAILED;
    if (info.ulCellKind != VRM_SMM_VOB_MOVIE) return VRM_UOP_DENIED;
    const u8 sti = info.ucVideoSti;
    const i32 streams = sti == 0 || sti > IFO_MAX_STI ? 0 : gsIfoHandle.asMVobSti[sti - 1][2];
    if (static_cast<i32>(stream) + 1 > streams) return VRM_UOP_BAD_PARAM;
    return Post(VRM_MSG_AUDIO_SELECT, stream, mode);
}

u32 VRM_UOP_SubPictureOn(void) { return SubPicture(VRM_MSG_SUBPIC_ON); }
u32 VRM_UOP_SubPictureOff(void) { return SubPicture(VRM_MSG_SUBPIC_OFF); }

u32 VRM_UOP_Repeat(u32 kind) {
    if (!In(kPlay | kPause)) return VRM_UOP_WRONG_STATE;
    if (kind > 3) {
        AppLog("Invalid Command %s line :%d\n", "VRM_UOP_Repeat", __LINE__);
        return VRM_UOP_INVALID;
    }
    tagVRM_PLAY_INFO info{};
    if (!PlayInfo(info)) return VRM_UOP_FAILED;
    const bool playlist = info.ucPlaylist != 0;
    switch (kind) {
        case 0:
            return playlist || info.ulScope == 1 ? VRM_UOP_DENIED : Post(VRM_MSG_REPEAT_ALL);
        case 1:
            return playlist ? VRM_UOP_DENIED : Post(VRM_MSG_REPEAT_PG);
        case 2:
            return playlist ? Post(VRM_MSG_REPEAT_PL) : VRM_UOP_DENIED;
        default: {
            const IFO_PGPL_INFO* record = playlist ? Playlist(info.ucPlaylist) : Program(info.ucProgram);
            return EntryPoints(record) == 0 ? VRM_UOP_DENIED : Post(VRM_MSG_REPEAT_EP);
        }
    }
}
