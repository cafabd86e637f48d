// The DVD-VR adapter's host commands and queries, through the application
// interface and the user operations, on the ntsc fixture disc's management
// information: any play position the navigator could report (numbers,
// entry points, stream information, still flags) and any command or query
// with any parameter. Every message the user operations post names a
// program, playlist, entry point or bookmark the disc has, and nothing reads
// outside the disc's tables.
//
// Input: 24 bytes of play position (below), then records of 6 bytes:
// selector (even: a host command, odd: a query), main state, parameter (u32).
// The navigator task's side (state, play information, the post) is a
// stand-in here; the reader and engine are never reached.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/metanav/adapters/medianav_vrm.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_uop.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/sys.h"

namespace {

namespace fs = std::filesystem;

u32 gState = 0;
tagVRM_PLAY_INFO gInfo{};

const IFO_PGPL_INFO* Record(bool playlist, u32 number) {
    const u32 count = playlist ? gsIfoHandle.ucPlNs : gsIfoHandle.ucPgNs;
    if (number == 0 || number > count) return nullptr;
    return playlist ? &gsIfoHandle.asPlInfo[number - 1] : &gsIfoHandle.asPgInfo[number - 1];
}

void Check(bool ok) {
    if (!ok) std::abort();
}

// A play names what the disc has: 1-based numbers within the counts.
void CheckPosted(const tagVRM_MSG& m) {
    const u32 number = static_cast<u32>(m.a1 & 0xFF);
    switch (m.id) {
        case VRM_MSG_PG_PLAY:
        case VRM_MSG_PG_TIME_PLAY:
            Check(Record(false, number) != nullptr);
            break;
        case VRM_MSG_PL_PLAY:
        case VRM_MSG_PL_TIME_PLAY:
            Check(Record(true, number) != nullptr);
            break;
        case VRM_MSG_PG_EP_PLAY:
        case VRM_MSG_PL_EP_PLAY: {
            const IFO_PGPL_INFO* r = Record(m.id == VRM_MSG_PL_EP_PLAY, number);
            Check(r != nullptr && m.a2 >= 1 && m.a2 <= r->usEpNs);
            break;
        }
        case VRM_MSG_PG_BM_PLAY:
        case VRM_MSG_PL_BM_PLAY: {
            const IFO_PGPL_INFO* r = Record(m.id == VRM_MSG_PL_BM_PLAY, number);
            Check(r != nullptr && m.a2 >= 1 && m.a2 <= r->usBmNs);
            break;
        }
        case VRM_MSG_FORWARD_SKIP: {
            // A backward skip also restarts the entry point in force, which
            // may be 0 before the first; a forward one always lands on one.
            const IFO_PGPL_INFO* r = Record(m.a1 == 9, m.a2 & 0xFF);
            const u32 ep = m.a2 >> 8;
            Check(r != nullptr && ep >= 1 && ep <= r->usEpNs);
            break;
        }
        default:
            break;
    }
}

struct Rig {
    Rig() {
        const fs::path root = fs::path(fuzz::ScratchFolder("vrm_uop_fuzz")) / "root";
        fs::create_directories(root / "mnt/cdrom");
        fs::copy(fs::path(METANAV_FIXTURES_DIR) / "dvdvr/ntsc/DVD_RTAV", root / "mnt/cdrom/DVD_RTAV",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        SysSetRootDir(root.c_str());
        (void)VRM_SPM_Init();
        if (VRM_IFO_Init() != 0) std::abort();
        // Without a reader and an engine the construction stops at its first
        // step, before the navigator's start: the commands and queries reach
        // the application interface all the same.
        nav = new cMediaNav_VRM(nullptr, nullptr, nullptr);
    }
    cMediaNav_VRM* nav = nullptr;
};

u32 Word(const uint8_t* p) { return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24; }

constexpr ZEBU_COMMAND kCommands[] = {
    ZEBU_COMMAND_PAUSE_ON,
    ZEBU_COMMAND_PAUSE_OFF,
    ZEBU_COMMAND_PLAY,
    ZEBU_COMMAND_STOP,
    ZEBU_COMMAND_NEXT_CHAPTER,
    ZEBU_COMMAND_PREV_CHAPTER,
    ZEBU_COMMAND_RESTART_CHAPTER,
    ZEBU_COMMAND_FWD_PLAY,
    ZEBU_COMMAND_BWD_PLAY,
    ZEBU_COMMAND_PAUSE_TOGGLE,
    ZEBU_COMMAND_STEP_BACKWARD,
    ZEBU_COMMAND_REPEAT,
    ZEBU_COMMAND_AUDIO_STREAM,
    ZEBU_COMMAND_MENU,
    ZEBU_COMMAND_PLAY_PROGRAM,
    ZEBU_COMMAND_PLAY_PLAYLIST,
    ZEBU_COMMAND_PLAY_PROGRAM_FROM_ENTRY,
    ZEBU_COMMAND_PLAY_PLAYLIST_FROM_ENTRY,
    ZEBU_COMMAND_PLAY_PROGRAM_FROM_BOOKMARK,
    ZEBU_COMMAND_PLAY_PLAYLIST_FROM_BOOKMARK,
    ZEBU_COMMAND_PLAY_PROGRAM_FROM_TIME,
    ZEBU_COMMAND_PLAY_PLAYLIST_FROM_TIME,
    ZEBU_COMMAND_SUBTITLE_DISPLAY,
    ZEBU_COMMAND_RESUME,
    ZEBU_COMMAND_STILL_OFF,
    ZEBU_COMMAND_PLAY_PROGRAMS,
    ZEBU_COMMAND_ANGLE,
};

void Ask(cMediaNav_VRM& nav, u32 id, u32 parameter) {
    // Records the host passes by address, with the parameter's bytes.
    tagZEBU_VRM_INFO info{(parameter >> 24) & 3, 0, static_cast<u8>(parameter), 0,
                          static_cast<u16>(parameter >> 8)};
    tagZEBU_CREATION_TIME_INFO created{parameter >> 24, parameter & 0xFF};
    tagZEBU_DATE_TIME when{};
    tagZEBU_AUDIO_ATTR attr{};
    u8 text[IFO_PRM_TXT_SIZE + 8]{};
    void* argument = nullptr;
    uintptr_t p = parameter;
    switch (id) {
        case NAVGET_NUMBER_OF_ENTRYPOINTS:
        case NAVGET_NUMBER_OF_BOOKMARKS:
        case NAVGET_ENTRYPOINT_DURATION:
        case NAVGET_BOOKMARK_DURATION:
            p = reinterpret_cast<uintptr_t>(&info);
            break;
        case NAVGET_BOOKMARK_PRIMARY_TEXT:
        case NAVGET_PROGRAM_PRIMARY_TEXT:
        case NAVGET_PLAYLIST_PRIMARY_TEXT:
            p = reinterpret_cast<uintptr_t>(&info);
            argument = text;
            break;
        case NAVGET_PLAYLIST_CREATION_TIME:
            p = reinterpret_cast<uintptr_t>(&created);
            argument = &when;
            break;
        case NAVGET_PRIMARY_AUDIO_ATTRIBUTES:
            argument = &attr;
            break;
        case NAVGET_REQUEST_THUMBNAIL:
        case NAVGET_CANCEL_THUMBNAIL:
            return;  // they reach the engine's capture
        default:
            break;
    }
    u32 out = 0;
    (void)nav.NavGet(static_cast<_tagNAVGET>(id), &out, argument, p);
}

}  // namespace

// The navigator task's side.
u32 VRM_SMM_GetState(u32 variable) { return variable == VRM_SMM_VAR_MAIN ? gState : 0u; }
u32 VRM_SMM_GetCurPlayInfo(tagVRM_PLAY_INFO* out) {
    *out = gInfo;
    return 0;
}
u32 VRM_SMM_SendMsg(const tagVRM_MSG* m) {
    CheckPosted(*m);
    smmFreeMsg(*m);
    return 0;
}
u32 VrmUsrSendVRMEvent(ZEBU_STATUS_EVENT*) { return 0; }
bool smmTakeData(void) { return true; }
bool smmGiveData(void) { return true; }
extern "C" i32 UsrSendProhibitedEvent(u32, u32) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static Rig rig;
    if (size < 24) return 0;
    gInfo = {};
    gInfo.ucPlaylist = data[0] % 4;
    gInfo.ucProgram = data[1];
    gInfo.usEp = static_cast<u16>(data[2] | data[3] << 8);
    gInfo.ulScope = data[4] & 1;
    gInfo.ulCellKind = data[5] & 1;
    gInfo.ulStillAudioType = data[6] % 5;
    gInfo.ulAudioA = data[7] & 1;
    gInfo.ulSubpicStreams = data[8] & 1;
    gInfo.ucVideoSti = data[9];
    gInfo.ucAudioSti = data[10];
    gInfo.usCell = static_cast<u16>(data[11] | data[12] << 8);
    gInfo.ucStreamNo = data[13];
    gInfo.usMVobType = static_cast<u16>(data[14] | data[15] << 8);
    gInfo.ullTime = Word(data + 16) * 90ull;
    tagVRM_PLAY_CONTEXT& ctx = *VRM_SMM_GetCurContext();
    ctx.ucPlaylist = gInfo.ucPlaylist;
    ctx.ucProgram = gInfo.ucProgram;
    ctx.usCell = gInfo.usCell;
    ctx.ulCellKind = gInfo.ulCellKind;
    ctx.sStill.ulLastStill = data[20] & 1;
    VRM_SPM_SetParam(2, data[21] & 1);
    for (size_t at = 24; at + 6 <= size; at += 6) {
        gState = data[at + 1] % 6;
        const u32 parameter = Word(data + at + 2);
        const u32 selector = data[at];
        if (selector % 2 == 0)
            (void)rig.nav->NavCommandHandler(kCommands[(selector / 2) % std::size(kCommands)], parameter);
        else
            Ask(*rig.nav, (selector / 2) % 70, parameter);
    }
    return 0;
}
