// The playback manager: each user operation stops what plays, sets the state
// variables, asks the searches where the target lies, copies the answer into
// the player parameters and sets the cell kind last, whose entry action
// starts the reader. Everything after that is driven by the events.
#include "core/vrm/pbm/vrm_pbm.h"

#include <cstdlib>
#include <cstring>

#include "core/vrm/pbm/src/vrm_pbm_internal.h"
#include "core/vrm/smm/vrm_smm_streams.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_sru.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

void* Pe() { return gsVrmHandle.pvPe; }

enum class Kind { Program, Playlist };
enum class Search { Bookmark, EntryPoint, Time };

// Steps shared by every play: stop what plays, enter PLAY, choose the domain.
// `name` is the public function's, for the log lines.
bool EnterPlay(const char* name, Kind kind, u8 number) {
    const u32 main = VRM_SMM_GetState(VRM_SMM_VAR_MAIN);
    i32 engine = 0;
    if (PEiStreamCtrlGetState(Pe(), &engine) != 0) return false;
    // A play the navigator knows of is stopped through the state machine. Otherwise the engine is
    // stopped directly, and only if it reports state 3, so a stream running outside the
    // navigator's states does not stay under the new play.
    if (main == VRM_SMM_STATE_PLAY || main == VRM_SMM_STATE_PAUSE || main == VRM_SMM_STATE_TRICK) {
        if (VRM_SMM_Stop(1) != VRM_OK) {
            AppLog("%s(): VRM_SMM_Stop() API Failed ", name);
            return false;
        }
    } else if (engine == 3 && PEiStreamCtrlStop(Pe(), 0) != 0) {
        return false;
    }
    bool ok = VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_PLAY) == VRM_OK;
    if (ok && kind == Kind::Playlist) {
        // Parameter 0 tells the two domains apart for later readers: the playlist number, or 0
        // while programs play. It is written before the domain changes.
        VRM_SPM_SetParam(0, number);
        ok = VRM_SMM_StateChange(VRM_SMM_VAR_DOMAIN, VRM_SMM_DOMAIN_PL) == VRM_OK;
    } else if (ok) {
        VRM_SPM_SetParam(0, 0);
        ok = VRM_SMM_StateChange(VRM_SMM_VAR_DOMAIN, VRM_SMM_DOMAIN_PG) == VRM_OK;
        VRM_SPM_SetParam(1, number);
        ok = ok && VRM_SMM_StateChange(VRM_SMM_VAR_SPARE, 0) == VRM_OK;
    }
    if (!ok) AppLog("%s(): VRM_SMM_StateChange() API Failed ", name);
    return ok;
}

// The cell kind is set last: its entry action starts the cell.
u32 StartCell(const char* name, u32 kind) {
    // A kind that is neither movie nor still starts nothing and still counts as success.
    if (kind != VRM_SMM_VOB_MOVIE && kind != VRM_SMM_VOB_STILL) return VRM_OK;
    if (VRM_SMM_StateChange(VRM_SMM_VAR_VOB, kind) != VRM_OK) {
        AppLog("%s(): VRM_SMM_StateChange() API Failed ", name);
        return VRM_FAILED;
    }
    return VRM_OK;
}

// Runs a play that starts at a searched position. The current play is stopped before the search,
// so a target that isn't found leaves nothing playing. index is the bookmark or entry point and is
// unused for a time search; time is used only there.
u32 PositionedPlay(const char* name, Kind kind, Search search, u8 number, u16 index, const u8* time,
                   u32 pending) {
    VRM_SEARCH_RESULT result{};
    if (!EnterPlay(name, kind, number)) return VRM_FAILED;
    const u32 k = kind == Kind::Playlist ? 1u : 0u;
    u32 r = VRM_FAILED;
    const char* call = "";
    switch (search) {
        case Search::Bookmark:
            r = VRM_SRU_PgPlBookmarkSearch(k, number, index, &result);
            call = "VRM_SRU_PgPlBookmarkSearch";
            break;
        case Search::EntryPoint:
            r = VRM_SRU_PgPlEpSearch(k, number, index, &result);
            call = "VRM_SRU_PgPlEpSearch";
            break;
        case Search::Time:
            // A missing time becomes a bad parameter and takes the same failure path as a search
            // that finds nothing.
            r = time ? VRM_SRU_PgPlTimeSearch(k, number, time, &result) : VRM_SRU_BAD_PARAM;
            call = "VRM_SRU_PgPlTimeSearch";
            break;
    }
    if (r != VRM_SRU_OK) {
        AppLog("%s(): %s() API Failed ", name, call);
        return VRM_FAILED;
    }
    (void)pbmUpdateSearchInfo(&result);
    // Stored before the cell starts, because PresStart reads it on the engine's task as soon as
    // the first picture shows. 0 is a code that gets sent too, not a sign for none.
    VRM_SPM_SetParam(38, pending);
    return StartCell(name, result.ulKind);
}

// The first cell of a program or playlist: its entry-point counter says
// whether the play starts at or past the cell's first entry point.
u32 PlayFromStart(const char* name, Kind kind, u8 number) {
    if (!EnterPlay(name, kind, number)) return VRM_FAILED;
    // Cells count from 1, and the first one is loaded here. The pointer is checked as well as the
    // result because it is followed below.
    if (VRM_IFO_UpdateCellInfo(kind == Kind::Playlist ? 1u : 0u, number, 1) != IFO_OK ||
        gsIfoHandle.psCellInfo == nullptr) {
        AppLog("%s(): VRM_IFO_UpdateCellInfo() API Failed ", name);
        return VRM_FAILED;
    }
    // The same parameters that pbmUpdateSearchInfo fills for a searched position, here for the
    // very start: cell 1, no time before or inside the cell, no entry points before it, no
    // begin-of-stream notices counted, forward at 1000.
    static constexpr struct {
        u32 id;
        u32 value;
    } kStart[] = {{3, 1}, {23, 0}, {24, 0}, {39, 0}, {40, 0}, {38, 0}, {32, 1}, {31, 1000}, {17, 0}};
    for (const auto& p : kStart) VRM_SPM_SetParam(p.id, p.value);
    // Must come before the entry-point count and parameter 21 are read below; this function does
    // not fill parameter 21 itself.
    if (VRM_SMM_StateChange(VRM_SMM_VAR_CELL, 0) != VRM_OK) {
        AppLog("%s(): VRM_SMM_StateChange() API Failed ", name);
        return VRM_FAILED;
    }
    const IFO_CELL_INFO* cell = gsIfoHandle.psCellInfo;
    const u16 eps = VRM_SRU_GetCellEpNs();
    if (IFO_CELL_TYPE(cell) == IFO_CELL_MOVIE) {
        // The counter starts at 1 if the first entry point lies at or before the cell's start
        // time. With a start of 9000, an entry point at 9000 gives 1 and one at 18000 gives 0. A
        // cell without entry points gives 0.
        const bool atEp = eps > 0 && cell->psMovieEp != nullptr &&
                          cell->psMovieEp[0].ullTime <= static_cast<u64>(VRM_SPM_GetParam(21));
        VRM_SPM_SetParam(18, atEp ? 1 : 0);
        return StartCell(name, VRM_SMM_VOB_MOVIE);
    }
    // A still cell: the first still's place in its group and its erased flag.
    const u8 still = cell->ucFirstSVob;
    // Stays false when the group is not loaded or the still's number is outside 1 to ucSVobNs, so
    // the table is not indexed out of range.
    bool erased = false;
    const IFO_SVOGI* group = gsIfoHandle.psSVogGi;
    if (group != nullptr && group->psEnt != nullptr && still >= 1 && still <= group->ucSVobNs)
        erased = (group->psEnt[still - 1].ucType & IFO_SVOB_ERASED) != 0;
    // An erased still counts as not at an entry point unless parameter 34 is 1, which
    // VRM_PBM_SetVobPbPref sets. Otherwise the still's number decides: starting at still 3 with
    // the first entry point on still 2 gives 1.
    u32 atEp = 0;
    if (!(erased && VRM_SPM_GetParam(34) != 1) && eps > 0 && cell->psStillEp != nullptr)
        atEp = still >= cell->psStillEp[0].ucSVobNo ? 1 : 0;
    VRM_SPM_SetParam(18, atEp);
    return StartCell(name, VRM_SMM_VOB_STILL);
}

const IFO_PGPL_INFO* PgPlInfo(bool playlist, u8 number) {
    const u8 count = playlist ? gsIfoHandle.ucPlNs : gsIfoHandle.ucPgNs;
    // Numbers count from 1. They are checked against the loaded count and also against the size of
    // the tables, since the index below relies on both.
    if (number == 0 || number > count || number > IFO_MAX_PGPL) return nullptr;
    return playlist ? &gsIfoHandle.asPlInfo[number - 1] : &gsIfoHandle.asPgInfo[number - 1];
}

}  // namespace

// ---- start-up and shut-down --------------------------------------------------

u32 VRM_PBM_Init(u32 playAll, void* pe, void* dr) {
    // Stored before the handlers are attached, because the callbacks reach the engine through this
    // handle and may run as soon as they are registered.
    gsVrmHandle.pvPe = pe;
    gsVrmHandle.pvDr = dr;
    // Each step undoes what the earlier ones made when a later one fails, so
    // the un-initialisation after a failed start finds nothing to remove.
    if (DRAttachEventHandler(dr, pbmHandleDrEvent, dr) != 0) {
        gsVrmHandle.pvPe = gsVrmHandle.pvDr = nullptr;
        return VRM_FAILED;
    }
    bool registered = false;
    // Always returns VRM_FAILED, so a failing step can end with "return undo()". The engine's
    // handler is detached only if it had been registered.
    const auto undo = [&] {
        if (registered) (void)PEDetachEvent(pe, pbmHandlePeEvent);
        (void)DRDetachEventHandler(dr);
        gsVrmHandle.pvPe = gsVrmHandle.pvDr = nullptr;
        return VRM_FAILED;
    };
    if (PERegisterForEvents(pe, pbmHandlePeEvent, kVrmPeEventMask, pe) != 0) return undo();
    registered = true;
    if (PEiStreamCtrlSetGraphicsMode(pe, static_cast<_tagPE_ISTEAMCTRL_GRAPHICS_MODE>(0)) != 0) return undo();
    if (PEiConfigureSetVideoPlaneVisible(pe, 1, 1) != 0) return undo();
    // Set before the first play. If that play fails the flag is taken back, so a later
    // VRM_PBM_Deinit returns early and does not work on cleared handles.
    gsVrmHandle.ulPbmInit.store(1);
    if (playAll == 1 && VRM_PBM_PgSetPlay() != VRM_OK) {
        AppLog("VRM_PBM_Init(): VRM_PBM_PgSetPlay() API Failed ");
        gsVrmHandle.ulPbmInit.store(0);
        (void)DRStop(dr);
        return undo();
    }
    return VRM_OK;
}

u32 VRM_PBM_Deinit(void) {
    // Calling this without a successful start, or twice, is not an error.
    if (gsVrmHandle.ulPbmInit.load() == 0) {
        AppLog("VRM_PBM_Deinit(): PBM Module is NOT INTIALISED ");
        return VRM_OK;
    }
    void* pe = gsVrmHandle.pvPe;
    void* dr = gsVrmHandle.pvDr;
    // The chain stops at the first step that fails. The flag and both handles then stay set, so
    // another call goes through all the steps again from the reader's stop.
    if (DRStop(dr) != 0 || DRDetachEventHandler(dr) != 0 || PEiStreamCtrlDemuxRemoveAudio(pe) != 0 ||
        PEiStreamCtrlDemuxRemoveVideo(pe) != 0 || PEiStreamCtrlDemuxRemoveSubpic(pe) != 0 ||
        PEiStreamCtrlStop(pe, 0) != 0 || PEDetachEvent(pe, pbmHandlePeEvent) != 0)
        return VRM_FAILED;
    gsVrmHandle.ulPbmInit.store(0);
    gsVrmHandle.pvPe = gsVrmHandle.pvDr = nullptr;
    return VRM_OK;
}

// ---- plays ---------------------------------------------------------------------

u32 VRM_PBM_PgSetPlay(void) { return PlayFromStart("VRM_PBM_PgSetPlay", Kind::Program, 1); }
u32 VRM_PBM_PgPlay(u8 program) { return PlayFromStart("VRM_PBM_PgPlay", Kind::Program, program); }
u32 VRM_PBM_PlPlay(u8 playlist) { return PlayFromStart("VRM_PBM_PlPlay", Kind::Playlist, playlist); }

// The last argument is the code reported at the first presentation start: 1 for a program's entry
// point, 2 for a playlist's. Bookmark and time plays pass 0.
u32 VRM_PBM_PgEpPlay(u8 program, u16 ep) {
    return PositionedPlay("VRM_PBM_PgEpPlay", Kind::Program, Search::EntryPoint, program, ep, nullptr, 1);
}
u32 VRM_PBM_PlEpPlay(u8 playlist, u16 ep) {
    return PositionedPlay("VRM_PBM_PlEpPlay", Kind::Playlist, Search::EntryPoint, playlist, ep, nullptr, 2);
}
u32 VRM_PBM_PgBmPlay(u8 program, u16 bookmark) {
    return PositionedPlay("VRM_PBM_PgBmPlay", Kind::Program, Search::Bookmark, program, bookmark, nullptr, 0);
}
u32 VRM_PBM_PlBmPlay(u8 playlist, u16 bookmark) {
    return PositionedPlay("VRM_PBM_PlBmPlay", Kind::Playlist, Search::Bookmark, playlist, bookmark, nullptr,
                          0);
}
u32 VRM_PBM_PgTimePlay(u8 program, const u8 time[4]) {
    return PositionedPlay("VRM_PBM_PgTimePlay", Kind::Program, Search::Time, program, 0, time, 0);
}
u32 VRM_PBM_PlTimePlay(u8 playlist, const u8 time[4]) {
    return PositionedPlay("VRM_PBM_PlTimePlay", Kind::Playlist, Search::Time, playlist, 0, time, 0);
}

u32 VRM_PBM_Resume(void) {
    tagVRM_RESUME_INFO info{};
    if (VRM_SMM_GetResumeInfo(&info) != VRM_OK) {
        AppLog("VRM_PBM_Resume(): VRM_SMM_GetResumeInfo() API Failed  ");
        return VRM_FAILED;
    }
    // The position packs the playlist in the low byte and the program in the next. 0x0300 means
    // playlist 0, so program 3; a playlist other than 0 takes precedence.
    const u8 playlist = static_cast<u8>(info.ulPosition & 0xFF);
    const u8 program = static_cast<u8>((info.ulPosition >> 8) & 0xFF);
    // The earlier play had run to its end, so it starts again from the beginning of the playlist,
    // the whole set or the single program, according to the saved scope.
    if (info.ulEndFlag == 1) {
        u32 r = VRM_OK;
        // Stays null only when no branch below starts a play. r is then still VRM_OK, so the log
        // line never prints it.
        const char* call = nullptr;
        if (playlist != 0) {
            r = VRM_PBM_PlPlay(playlist);
            call = "VRM_PBM_PlPlay";
        } else if (info.ulScope == 0) {
            r = VRM_PBM_PgSetPlay();
            call = "VRM_PBM_PgSetPlay";
        } else if (info.ulScope == 1) {
            r = VRM_PBM_PgPlay(program);
            call = "VRM_PBM_PgPlay";
        }
        if (r != VRM_OK) {
            AppLog("VRM_PBM_Resume(): %s() API Failed  ", call);
            return VRM_FAILED;
        }
        return VRM_OK;
    }
    VRM_SPM_SetParam(32, 1);
    VRM_SPM_SetParam(31, 1000);
    u8 time[4];
    smmTimeToHmsf(info.ullTime, time);
    const IFO_PGPL_INFO* target = PgPlInfo(playlist != 0, playlist != 0 ? playlist : program);
    if (target == nullptr) return VRM_FAILED;
    // Checked before any play call, so a refused resume stops nothing. A time equal to the total
    // duration is let through to the search.
    if (info.ullTime > target->ullTotalDuration) return VRM_DENIED;
    if (playlist == 0) {
        if (VRM_PBM_PgTimePlay(program, time) != VRM_OK) {
            AppLog("VRM_PBM_Resume(): VRM_PBM_PgTimePlay() API Failed  ");
            return VRM_FAILED;
        }
        // The time play does not touch parameter 2, so the saved scope is put back here, once the
        // play has started.
        VRM_SPM_SetParam(2, info.ulScope);
    } else if (VRM_PBM_PlTimePlay(playlist, time) != VRM_OK) {
        AppLog("VRM_PBM_Resume(): VRM_PBM_PlTimePlay() API Failed  ");
        return VRM_FAILED;
    }
    // Replaces the 0 that the time play stored as its pending code.
    VRM_SPM_SetParam(38, 10);
    return VRM_OK;
}

u32 VRM_PBM_Pause(u32 on) {
    if (VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, on ? VRM_SMM_STATE_PAUSE : VRM_SMM_STATE_PLAY) != VRM_OK) {
        AppLog("VRM_PBM_Pause(): VRM_SMM_StateChange() API Failed ");
        return VRM_FAILED;
    }
    // Leaving pause goes back to forward at 1000, so a scan rate set before the pause is not kept.
    if (!on) {
        VRM_SPM_SetParam(32, 1);
        VRM_SPM_SetParam(31, 1000);
    }
    return VRM_OK;
}

u32 VRM_PBM_Trick(i32 rate) {
    // The signed rate is kept in two parts: 32 is the direction (1 forward, also for rate 0), 31
    // the magnitude. -2000 is stored as 0 and 2000. Both are written before TRICK is entered
    // below.
    VRM_SPM_SetParam(32, rate >= 0 ? 1 : 0);
    // Widening first keeps the lowest i32 defined: its magnitude, 2147483648, does not fit an i32
    // but does fit the u32.
    const u32 magnitude = static_cast<u32>(std::llabs(static_cast<long long>(rate)));
    VRM_SPM_SetParam(31, magnitude);
    const bool forward = VRM_SPM_GetParam(32) == 1;
    const u32 pending = forward ? 5u : 6u;
    // Without play information no code is left pending, but the scan still starts. For a movie,
    // -500 leaves 6 and 4000 leaves 5, while 2000 leaves parameter 38 as it was; a still gets a
    // code at any rate.
    tagVRM_PLAY_INFO info{};
    if (VRM_SMM_GetCurPlayInfo(&info) == VRM_OK) {
        // A forward movie scan at 2000 or slower reads every picture: the
        // presentation start that follows is not a new position.
        if (info.ulCellKind == VRM_SMM_VOB_STILL ||
            (info.ulCellKind == VRM_SMM_VOB_MOVIE && (!forward || magnitude > 2000)))
            VRM_SPM_SetParam(38, pending);
    }
    return VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_TRICK);
}

u32 VRM_PBM_Stop(void) {
    const u32 main = VRM_SMM_GetState(VRM_SMM_VAR_MAIN);
    // From a running, paused or scanning play the target is STOP, from STOP it is INIT. In any
    // other state there is nothing to stop and the call succeeds.
    u32 target;
    if (main == VRM_SMM_STATE_PLAY || main == VRM_SMM_STATE_PAUSE || main == VRM_SMM_STATE_TRICK)
        target = VRM_SMM_STATE_STOP;
    else if (main == VRM_SMM_STATE_STOP)
        target = VRM_SMM_STATE_INIT;
    else
        return VRM_OK;
    if (VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, target) != VRM_OK) {
        AppLog("VRM_PBM_Stop(): VRM_SMM_StateChange() API Failed ");
        return VRM_FAILED;
    }
    return VRM_OK;
}

u32 VRM_PBM_StillOff(void) {
    const u32 r = VRM_SMM_StillOff();
    // Only VRM_FAILED is logged; any other result goes back to the caller without a line.
    if (r == VRM_FAILED) AppLog("VRM_PBM_StillOff(): VRM_SMM_StillOff() API Failed ");
    return r;
}

// ---- streams -------------------------------------------------------------------

u32 VRM_PBM_GetAudioStreamId(u32 stream, u32 codingMode, u32* streamId, u32* subStreamId) {
    // Only the lowest bit counts, so the result always names one of two streams.
    const u32 s = stream & 1;
    u32 id = 0;
    u32 sub = 0;
    // Stream id 0xBD is MPEG's private stream 1, shared by several streams that the sub-stream id
    // tells apart; the 0xC0 and 0xD0 ids need none. Stream 1 with coding mode 4 gives 0xBD and
    // 0xA1. An unknown mode gives 0 for both, and the call still returns VRM_OK.
    switch (codingMode) {
        case 0:
            id = 0xBD;
            sub = 0x80 + s;
            break;
        case 2:
            id = 0xC0 + s;
            break;
        case 3:
            id = 0xD0 + s;
            break;
        case 4:
            id = 0xBD;
            sub = 0xA0 + s;
            break;
        default:
            break;
    }
    // Either output may be null when the caller doesn't need it.
    if (streamId) *streamId = id;
    if (subStreamId) *subStreamId = sub;
    return VRM_OK;
}

u32 pbmAddAudio(u32 stream, u32 input, const u32 attributes[4]) {
    u32 id = 0;
    u32 sub = 0;
    (void)VRM_PBM_GetAudioStreamId(stream, attributes[0], &id, &sub);
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES description{};
    // The engine's attributes are filled as plain 32-bit words. Word 1 takes the channel
    // attribute, the same word that VRM_PBM_AudioSelect and pbmHandleVsyncEvent read back from the
    // decoder.
    u32* words = reinterpret_cast<u32*>(&description);
    words[0] = 7;
    words[1] = attributes[1];
    return PEiStreamCtrlDemuxAddAudioPS(
               Pe(), id, sub, static_cast<_tagPE_ISTREAMCTRL_INPUT>(input),
               static_cast<_tagPE_ISTREAMCTRL_AUDIO_TYPE>(smmAudioType(attributes[0])), &description,
               static_cast<_tagPE_ISTREAMCTRL_SYNC_MODE>(1), 0) == 0
               ? VRM_OK
               : VRM_FAILED;
}

bool pbmStreamMarkedDualMono(u8 sti, u32 stream) {
    // Stream information is numbered from 1; 0 means there is none, and a number past the table is
    // treated alike.
    if (sti == 0 || sti > IFO_MAX_STI) return false;
    // Stream 0's attribute starts at byte 4 of the stored entry, stream 1's
    // three bytes later (its coding sits in the top bits of byte 7).
    const u8* entry = gsIfoHandle.asMVobSti[sti - 1];
    return (entry[(stream & 1) ? 7 : 4] & 3u) == 1;
}

u32 VRM_PBM_AudioSelect(u32 stream, u32 channelMode) {
    tagVRM_PLAY_INFO info{};
    u32 attributes[4]{};
    if (VRM_SMM_GetCurPlayInfo(&info) != VRM_OK ||
        VRM_SRU_GetAudioAttributes(0, stream, info.ucVideoSti, attributes) != VRM_SRU_OK) {
        AppLog("VRM_PBM_AudioSelect(): VRM_SRU_GetAudioAttributes() API Failed ");
        return VRM_FAILED;
    }
    // The stream is added before parameter 14 names it, so a refused stream leaves the earlier
    // choice recorded.
    if (pbmAddAudio(stream, 0, attributes) != VRM_OK) return VRM_FAILED;
    VRM_SPM_SetParam(14, stream);
    const bool marked = pbmStreamMarkedDualMono(info.ucVideoSti, stream);
    const bool dualMono = attributes[1] == 1;
    const auto setMode = [&] {
        // Mode 4 plays both channels and is kept as 0.
        const u32 mode = smmDualMonoMode(channelMode);
        // The mode is stored only once the engine has taken it, so parameter 16 does not get ahead
        // of the decoder.
        if (PEiConfigureAMSetDualMonoMode(Pe(), mode) != 0) return false;
        VRM_SPM_SetParam(16, mode);
        return true;
    };
    if (dualMono && !marked && !setMode()) return VRM_FAILED;
    // For a marked stream the attributes alone don't settle the mode. It is set only if this
    // stream is the one already playing and the decoder itself reports 1 in word 1; otherwise
    // pbmHandleVsyncEvent follows the decoder later.
    if (stream == info.ulAudioA && marked) {
        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES decoder{};
        if (PEiStreamCtrlGetAudioAttributes(Pe(), 0, &decoder) == 0 &&
            reinterpret_cast<const u32*>(&decoder)[1] == 1 && !setMode())
            return VRM_FAILED;
    }
    // 4 is recorded whenever the requested mode was not applied from the attributes; it is also
    // the value pbmHandleVsyncEvent records for a stream that isn't dual mono.
    const u32 recorded = dualMono && !marked ? channelMode : 4u;
    // The callbacks read and write this record from other tasks, so it changes only under the data
    // semaphore. The engine calls above are made without holding it.
    if (!smmTakeData()) return VRM_FAILED;
    tagVRM_PLAY_CONTEXT* current = VRM_SMM_GetCurContext();
    if (current->ulCellKind == VRM_SMM_VOB_MOVIE) {
        current->sMovie.ulAudioStream = stream;
        current->sMovie.ulChannelMode = recorded;
    }
    return smmGiveData() ? VRM_OK : VRM_FAILED;
}

u32 VRM_PBM_SubPicture(u32 on) {
    if (on == 1 && PEiConfigureShowSubPic(Pe()) != 0) return VRM_FAILED;
    if (on == 0 && PEiConfigureHideSubPic(Pe()) != 0) return VRM_FAILED;
    // Reached only if the engine did not refuse, so a failed show or hide leaves the stored
    // setting unchanged.
    VRM_SPM_SetParam(35, on);
    return VRM_OK;
}

u32 VRM_PBM_SetVobPbPref(u32 pref) {
    // Anything but 1 is stored as 0. The program and playlist metadata is then worked out again,
    // and PlayFromStart reads the same parameter for erased stills.
    VRM_SPM_SetParam(34, pref == 1 ? 1 : 0);
    if (VRM_IFO_UpdatePgPlMetadata() != IFO_OK) {
        AppLog("VRM_PBM_SetVobPbPref(): VRM_IFO_UpdatePgPlMetadata() API Failed ");
        return VRM_FAILED;
    }
    return VRM_OK;
}

// ---- the search result -----------------------------------------------------------

u32 pbmUpdateSearchInfo(const VRM_SEARCH_RESULT* r) {
    VRM_SPM_SetParam(3, r->usCell);
    VRM_SPM_SetParam(4, r->ulKind);
    // 17 counts the entry points of the cells before this one; the result's
    // entry point is counted over the whole program.
    VRM_SPM_SetParam(17, r->usEp - r->usEpInCell);
    // Entry point 7 of the program that is the third in its cell gives 4 in parameter 17 and 3
    // here.
    VRM_SPM_SetParam(18, r->usEpInCell);
    VRM_SPM_SetParam(23, r->ullTimeToCell);
    VRM_SPM_SetParam(24, r->ullTimeInCell);
    VRM_SPM_SetParam(32, 1);
    VRM_SPM_SetParam(31, 1000);
    if (r->ulKind == VRM_SMM_VOB_MOVIE) {
        const VRM_SEARCH_MOVIE& m = r->u.sMovie;
        VRM_SPM_SetParam(7, m.usMVobiNo);
        VRM_SPM_SetParam(10, m.ucMVobStiNo);
        VRM_SPM_SetParam(21, m.ullStartTm);
        VRM_SPM_SetParam(22, m.ullEndTm);
        VRM_SPM_SetParam(19, m.ulStartAddr);
        VRM_SPM_SetParam(20, m.ulEndAddr);
    } else if (r->ulKind == VRM_SMM_VOB_STILL) {
        const VRM_SEARCH_STILL& s = r->u.sStill;
        VRM_SPM_SetParam(8, s.usSVogNo);
        VRM_SPM_SetParam(11, s.ucSVobStiNo);
        VRM_SPM_SetParam(12, s.ucSAaStiNo);
        VRM_SPM_SetParam(9, s.ucStillNo);
        VRM_SPM_SetParam(6, s.ulAudioType);
        VRM_SPM_SetParam(25, s.ulStillAddr);
        VRM_SPM_SetParam(26, s.ulVideoSize);
        const u32 preferred = VRM_SPM_GetParam(15);
        // Type 1 has original audio only, 2 additional only, and 3 both, where parameter 15
        // decides. Type 3 with 15 at 1 fills 29 and 30 and leaves 27 and 28 as they were, so
        // readers must go by the type and the preference.
        const bool original = s.ulAudioType == 1 || (s.ulAudioType == 3 && preferred == 0);
        const bool additional = s.ulAudioType == 2 || (s.ulAudioType == 3 && preferred == 1);
        if (original) {
            VRM_SPM_SetParam(27, s.ulAudioAddr);
            VRM_SPM_SetParam(28, s.ulAudioSize);
        } else if (additional) {
            VRM_SPM_SetParam(29, s.ulAddAudioAddr);
            VRM_SPM_SetParam(30, s.ulAddAudioSize);
        }
    } else {
        return VRM_OK;
    }
    // Restarts the count of begin-of-stream notices that HandShake keeps, so a notice left from
    // the former cell is not taken for the new one.
    VRM_SPM_SetParam(39, 0);
    VRM_SPM_SetParam(40, 0);
    return VRM_OK;
}
