// The four VOB plays and the look-ahead. A play always fills the context that
// is not current, so the reader can take the next cell while the previous one
// still shows; decode done makes it current. Every range handed to the reader
// comes from the searches through player parameters 19-30, never from a
// context or a message.
#include <cstring>

#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/src/vrm_smm_vob_impl.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/smm/vrm_smm_streams.h"
#include "core/vrm/vrm_spm.h"
#include "dr/dr_prefetch_vrm/dr_prefetch_vrm.h"
#include "os/os.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

// ---- the pure rules --------------------------------------------------------

u32 smmVideoType(u32 coding) { return coding == 0 ? 3u : coding == 1 ? 0u : 12u; }

// Code 1 gives 3 and everything else gives 2. The listed codes differ from the rest only in that
// they are not logged: 4 gives 2 silently, 5 gives 2 with a log line.
u32 smmAspectRatio(u32 code) {
    if (code == 1) return 3;
    switch (code) {
        case 0:
        case 2:
        case 4:
        case 7:
        case 8:
        case 11:
        case 13:
            break;
        default:
            AppLog("Aspect Ratio Not supported ");
            break;
    }
    return 2;
}

u32 smmAudioType(u32 coding) {
    switch (coding) {
        case 0:
            return 5;
        case 2:
            return 0;
        case 3:
            return 1;
        case 4:
            return 2;
        default:
            return 26;
    }
}

// Settings outside 1 to 3 fall back to 0, so the 4 that ChooseMovieAudio uses as a channel mode
// also becomes 0 here.
u32 smmDualMonoMode(u32 setting) { return setting >= 1 && setting <= 3 ? setting : 0u; }

u32 smmTrickRead(i32 r) {
    return (r >= 2001 && r <= 128000) || (r >= -128000 && r <= -2000) || r == -1 ? 1u : 0u;
}

u64 smmStillAudioOffset(u32 tvSystem) { return tvSystem == 0 ? 93003u : 93600u; }

// Parameter 31 holds the size and parameter 32 the direction, where 0 means backward: 2000 with
// direction 0 gives -2000.
i32 smmSignedRate(void) {
    const i32 r = static_cast<i32>(VRM_SPM_GetParam(31));
    return VRM_SPM_GetParam(32) == 0 ? -r : r;
}

// ---- shared steps ----------------------------------------------------------

namespace vrmcell {

const u8* MVobSti(u8 sti) {
    // The attribute searches have already refused an STI past the table.
    return sti >= 1 && sti <= IFO_MAX_STI ? gsIfoHandle.asMVobSti[sti - 1] : nullptr;
}

// Stills are numbered from 1, so still 1 is entry 0. Null covers a missing SVOGI, still 0 and a
// number past the table; callers have to test for it.
const IFO_SVOB_ENT* SVobEntry(u32 still) {
    const IFO_SVOGI* g = gsIfoHandle.psSVogGi;
    if (!g || !g->psEnt || still == 0 || still > g->ucSVobNs) return nullptr;
    return &g->psEnt[still - 1];
}

// A failed lookup reads as system 0, which makes smmStillAudioOffset return 93003.
u32 SVobTvSystem(u8 sti) {
    u32 v[4]{};
    return VRM_SRU_GetVideoAttributes(1, sti, v) == VRM_SRU_OK ? v[2] : 0u;
}

// Programs and playlists are numbered from 1. A number outside the loaded tables gives 0 cells,
// which no real cell number equals, so smmIsLastCell then answers 0.
u32 ProgramCells(u32 playlist, u32 number) {
    if (number == 0 || number > IFO_MAX_PGPL) return 0;
    if (playlist) return number <= gsIfoHandle.ucPlNs ? gsIfoHandle.asPlInfo[number - 1].usCellNs : 0u;
    return number <= gsIfoHandle.ucPgNs ? gsIfoHandle.asPgInfo[number - 1].usCellNs : 0u;
}

// Picks the stream first, since the attributes and the marker byte depend on it, then the channel
// mode. The output is filled only on success; on failure the line is logged and the caller must
// give up the play.
bool ChooseMovieAudio(const char* failLine, MovieAudio* out) {
    void* pe = gsVrmHandle.pvPe;
    const u8 sti = static_cast<u8>(VRM_SPM_GetParam(10));
    const u8* e = MVobSti(sti);
    const IFO_MVOBI* vob = gsIfoHandle.psMVobi;
    u32 stream = 0;
    // The second stream is taken only if the STI does not give a count of 1, parameter 14 asks for
    // it, and bits 11 and 12 of the VOB type are not 2. A type of 0x1000 gives 2 there and falls
    // back to stream 0.
    if (e && e[2] != 1 && VRM_SPM_GetParam(14) != 0)
        stream = vob && ((vob->usVobType >> 11) & 3u) == 2 ? 0u : 1u;
    u32 a[4]{};
    if (VRM_SRU_GetAudioAttributes(0, stream, sti, a) != VRM_SRU_OK || !e) {
        AppLog("%s", failLine);
        return false;
    }
    // The byte looked at belongs to the chosen stream: 4 for the first, 8 for the second. With the
    // marker set, the engine's own audio attributes decide whether this is dual mono; without it,
    // the channel value from the search does.
    const bool marker = (e[stream == 0 ? 4 : 8] & 3u) == 1;
    u32 mode = VRM_SPM_GetParam(16);
    bool dual = !marker && a[1] == 1;
    if (marker) {
        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES d{};
        dual = PEiStreamCtrlGetAudioAttributes(pe, 0, &d) == 0 && d.channels == 1;
    }
    // Mode 4 means no dual mono choice, so dual mono turns it into 0 and unmarked audio that is
    // not dual mono is forced to it. Marked audio the engine does not report as dual mono keeps
    // parameter 16 unchanged.
    if (dual) {
        if (mode == 4) mode = 0;
        (void)PEiConfigureAMSetDualMonoMode(pe, smmDualMonoMode(VRM_SPM_GetParam(16)));
    } else if (!marker) {
        mode = 4;
    }
    out->stream = stream;
    out->mode = mode;
    out->coding = a[0];
    out->channels = a[1];
    (void)VRM_PBM_GetAudioStreamId(stream, a[0], &out->id, &out->subId);
    return true;
}

// The context owns both entry point arrays, so they are freed before the memset wipes the
// pointers. The context must be zeroed or properly filled beforehand, as stray pointers would be
// freed too.
void FreeContext(tagVRM_PLAY_CONTEXT* ctx) {
    OS_MemFree(ctx->sMovie.psEp);
    OS_MemFree(ctx->sStill.psEp);
    std::memset(static_cast<void*>(ctx), 0, sizeof *ctx);
}

// Builds the table from the MVOBI now loaded, so that record must be current first. The old
// entries are freed at the start, and every failure leaves the slot empty rather than half filled.
// A VOB without VOBU entries succeeds with an empty table.
u32 RebuildTrickTable(u32 slot) {
    VRM_TRICK_TABLE& t = gsSmmHandle.asTrick[slot & 1u];
    OS_MemFree(t.psEntry);
    t = {};
    const IFO_MVOBI* vob = gsIfoHandle.psMVobi;
    if (!vob || vob->usVobuEntNs == 0) return VRM_OK;
    const u32 bytes = vob->usVobuEntNs * static_cast<u32>(sizeof(VRM_TRICK_ENTRY));
    t.psEntry = static_cast<VRM_TRICK_ENTRY*>(OS_MemAlloc(bytes));
    if (!t.psEntry) return VRM_FAILED;
    std::memset(t.psEntry, 0, bytes);
    t.usCount = vob->usVobuEntNs;
    if (VRM_SRU_UpdateTrickPlayInfo(&t) != VRM_SRU_OK) {
        OS_MemFree(t.psEntry);
        t = {};
        return VRM_FAILED;
    }
    return VRM_OK;
}

namespace {

// Where a play stands, as the player parameters give it, and how it was asked for.
void FillPlace(tagVRM_PLAY_CONTEXT* ctx, u32 kind, u32 requestCode, i32 rate, u32 continuation) {
    ctx->ucPlaylist = static_cast<u8>(VRM_SPM_GetParam(0));
    ctx->ucProgram = static_cast<u8>(VRM_SPM_GetParam(1));
    ctx->usCell = static_cast<u16>(VRM_SPM_GetParam(3));
    ctx->ulScope = VRM_SPM_GetParam(2);
    ctx->ulCellKind = kind;
    // 2 stands for no change ahead; the look-ahead replaces it when the next cell or still
    // differs.
    ctx->ulNextCellKind = 2;
    ctx->ulRequestCode = requestCode;
    ctx->lRate = rate;
    ctx->ulAspect = VRM_SPM_GetParam(13);
    ctx->ulContinuation = continuation;
    // This reads the direction, cell and still parameters, so they must already describe the new
    // play. MovieLookAhead relies on the result.
    ctx->ulEndMarker = smmIsLastCell();
}

}  // namespace

// Call with the data taken. Everything the context held is dropped first, including its entry
// points, so MovieLookAhead and CopyMovieEntryPoints have to run afterwards. The cell, VOB and STI
// come from the loaded records and parameters, the rest from f.
void FillMovie(tagVRM_PLAY_CONTEXT* ctx, const MovieFill& f) {
    FreeContext(ctx);
    const IFO_MVOBI* vob = gsIfoHandle.psMVobi;
    const IFO_CELL_INFO* cell = gsIfoHandle.psCellInfo;
    const u8 sti = static_cast<u8>(VRM_SPM_GetParam(10));
    const u8* e = MVobSti(sti);
    FillPlace(ctx, VRM_SMM_VOB_MOVIE, f.requestCode, f.rate, f.continuation);
    ctx->ulStreamsChanged = f.streamsChanged;
    ctx->ullCurTime = f.curTime;
    ctx->usEpOffset = static_cast<u16>(VRM_SPM_GetParam(17));
    ctx->usVobNo = static_cast<u16>(VRM_SPM_GetParam(7));
    ctx->aucSti[0] = sti;
    ctx->usMVobType = vob ? vob->usVobType : 0;
    ctx->sMovie.ulNextStillAudioType = 4;
    ctx->sMovie.ulAudioStream = f.audio.stream;
    ctx->sMovie.ulChannelMode = f.audio.mode;
    ctx->sMovie.ulSubpicStreams = e ? e[3] : 0u;
    ctx->sMovie.ullCellStartPts = cell ? cell->ullStartTm : 0u;
    ctx->sMovie.ullStartTime = VRM_SPM_GetParam(23);
    ctx->sMovie.usEpIndex = static_cast<u16>(VRM_SPM_GetParam(18));
}

// Needs a context already filled by FillMovie, since it compares with aucSti[0] and reads
// ulEndMarker. Parameter 36 carries the answer to the next play, which reads it as its own
// streams-changed flag.
void MovieLookAhead(tagVRM_PLAY_CONTEXT* ctx, const tagVRM_NEXT_CELL& next) {
    switch (next.ulKind) {
        case 0:
            ctx->ulNextCellKind = 0;
            ctx->aucSti[1] = static_cast<u8>(next.ulDetail);
            // Only the low byte counts, just as only that byte is kept in aucSti[1]: next STI 2
            // after STI 2 gives 0, after STI 1 it gives 1.
            VRM_SPM_SetParam(36, (next.ulDetail & 0xFFu) != ctx->aucSti[0] ? 1u : 0u);
            break;
        case 1:
            ctx->ulNextCellKind = 1;
            ctx->sMovie.ulNextStillAudioType = next.ulDetail;
            ctx->aucSti[2] = next.ucSVobSti;
            ctx->aucSti[3] = next.ucSAaSti;
            VRM_SPM_SetParam(36, 1);
            break;
        default:
            if (ctx->ulEndMarker == 1 && VRM_SPM_GetParam(5) == 1) ctx->ulStreamsChanged = 1;
            break;
    }
}

// The context gets its own copy because the cell record is replaced when another cell is loaded;
// FreeContext releases it. False means only that memory ran out. A count above the record's is
// dropped to 0, not cut down: 5 asked of 3 copies none.
bool CopyMovieEntryPoints(tagVRM_PLAY_CONTEXT* ctx, u16 count) {
    const IFO_CELL_INFO* cell = gsIfoHandle.psCellInfo;
    // The count comes from the same record; a cell without its entry table
    // gets none rather than a copy of nothing.
    if (!cell || !cell->psMovieEp || count > cell->usEpNs) count = 0;
    ctx->sMovie.usEpCount = count;
    if (count == 0) return true;
    auto* copy = static_cast<IFO_MOVIE_EP*>(OS_MemAlloc(count * static_cast<u32>(sizeof(IFO_MOVIE_EP))));
    if (!copy) {
        ctx->sMovie.usEpCount = 0;
        return false;
    }
    std::memcpy(copy, cell->psMovieEp, count * sizeof(IFO_MOVIE_EP));
    ctx->sMovie.psEp = copy;
    return true;
}

// The search is given no length, so count must be the current cell's own number of entry points or
// the buffer would not match what is written. The count is stored only once the array is filled,
// so the two never disagree.
bool CopyStillEntryPoints(tagVRM_PLAY_CONTEXT* ctx, u16 count) {
    ctx->sStill.usEpCount = 0;
    if (count == 0) return true;
    auto* copy = static_cast<IFO_STILL_EP*>(OS_MemAlloc(count * static_cast<u32>(sizeof(IFO_STILL_EP))));
    if (!copy) return false;
    std::memset(copy, 0, count * sizeof(IFO_STILL_EP));
    if (VRM_SRU_UpdateStillCellEntPointInfo(copy) != VRM_SRU_OK) {
        OS_MemFree(copy);
        return true;  // a still cell without readable entry points plays without them
    }
    ctx->sStill.psEp = copy;
    ctx->sStill.usEpCount = count;
    return true;
}

// Clearing first leaves the trick fields and the seamless gap at 0 for a caller that does not set
// them. The table is pointed to, not copied, so the same slot must have been rebuilt before.
void MovieRequest(_tagDR_PARAMS_VRM* req, u32 slot) {
    std::memset(req, 0, sizeof *req);
    req->stream = 0;
    req->playType = 0;
    req->trickTable = &gsSmmHandle.asTrick[slot & 1u];
    // For a movie, sectorExtent is the last sector itself, not a length; the still and audio
    // requests put a sector count there.
    req->startSector = VRM_SPM_GetParam(19);
    req->sectorExtent = VRM_SPM_GetParam(20);
    req->startTime = VRM_SPM_GetParam(21);
    req->endTime = VRM_SPM_GetParam(22);
}

namespace {

// The VRO file a play reads, as the reader picks it; null for a type it
// refuses anyway.
const char* PlayFile(const _tagDR_PARAMS_VRM& req) {
    if (req.stream == 0)
        return req.playType == 0 ? kVrmMovieFile : req.playType <= 3 ? kVrmStillFile : nullptr;
    return req.playType == 2 ? kVrmStillFile : req.playType == 3 ? kVrmAudioFile : nullptr;
}

}  // namespace

// Checks the range against the file's size before the reader gets it; a range past the end is
// logged and returns -1 without a DRPlay call. If there is no file for the type, the range is
// empty or the size cannot be read, the request goes on to DRPlay, whose result is returned.
i32 PlayInsideFile(_tagDR_PARAMS_VRM* req, void* ctx) {
    const char* file = PlayFile(*req);
    const bool movie = req->stream == 0 && req->playType == 0;
    // An empty range reads nothing, wherever it starts.
    const bool empty = movie ? req->sectorExtent < req->startSector : req->sectorExtent == 0;
    u64 bytes = 0;
    if (file && !empty && OS_FileSize(file, &bytes) == OS_OK) {
        const u64 sectors = bytes / 2048;
        // Both forms become the first sector after the range, in 64 bits so that the sum cannot
        // wrap. In a file of 1000 sectors, a movie range of 990 to 999 and a still range of 10
        // sectors from 990 both end at 1000 and pass; a movie range to 1000 gives 1001 and is
        // refused.
        const u64 end = movie ? u64{req->sectorExtent} + 1 : u64{req->startSector} + req->sectorExtent;
        if (end > sectors) {
            AppLog("PlayInsideFile(): sectors %u-%llu lie outside %s (%llu sectors)", req->startSector,
                   static_cast<unsigned long long>(end - 1), file, static_cast<unsigned long long>(sectors));
            return -1;
        }
    }
    return DRPlay(gsVrmHandle.pvDr, req, ctx);
}

// Joins this VOB to the one before when bit 0x0080 of its type is set. In a playlist the cells
// need not follow each other on disc, so there the start time must also equal parameter 46, the
// end time MoviePlay stored for the play before.
void SeamlessJoin(_tagDR_PARAMS_VRM* req, bool playlistAllowed) {
    const IFO_MVOBI* vob = gsIfoHandle.psMVobi;
    const bool seamless = vob && (vob->usVobType & 0x0080u);
    const bool playlist = VRM_SPM_GetParam(0) != 0;
    bool join = seamless && !playlist;
    // This has to be compared before the join below replaces startTime with the SCR.
    if (seamless && playlist && playlistAllowed) join = req->startTime == VRM_SPM_GetParam(46);
    if (join) {
        // The seamless block keeps this VOB's first SCR, then the previous
        // VOB's last.
        req->seamlessGap = vob->aulBlk12Tm[0] - vob->aulBlk12Tm[1];
        req->startTime = vob->aulBlk12Tm[0];
    } else {
        req->seamlessGap = 0;
    }
    // Written only for playlists; a program leaves parameter 47 as it was.
    if (playlist) VRM_SPM_SetParam(47, join ? 1u : 0u);
}

// Call with the data taken and before StillLookAhead: ulStreamsChanged takes parameter 36 as the
// previous play left it, and the look-ahead then overwrites that parameter for the play after this
// one.
bool FillStill(tagVRM_PLAY_CONTEXT* ctx, const StillFill& f) {
    FreeContext(ctx);
    const u8 s = static_cast<u8>(VRM_SPM_GetParam(9));
    const IFO_CELL_INFO* cell = gsIfoHandle.psCellInfo;
    const u8 sVobSti = static_cast<u8>(VRM_SPM_GetParam(11));
    FillPlace(ctx, VRM_SMM_VOB_STILL, f.requestCode, f.rate, f.continuation);
    ctx->ulStreamsChanged = VRM_SPM_GetParam(36);
    ctx->ullCurTime = u64{VRM_SPM_GetParam(23)} + VRM_SPM_GetParam(24);
    ctx->usEpOffset = static_cast<u16>(VRM_SPM_GetParam(17));
    ctx->usVobNo = static_cast<u16>(VRM_SPM_GetParam(8));
    ctx->aucSti[0] = s;
    ctx->aucSti[1] = sVobSti;
    ctx->aucSti[2] = f.audioKind == 1 ? static_cast<u8>(VRM_SPM_GetParam(12)) : u8{0};
    ctx->sStill.ulLastStill = cell && s == cell->ucLastSVob ? 1u : 0u;
    ctx->sStill.ulAudioType = f.audioType;
    ctx->sStill.ulChannelMode = 4;
    ctx->sStill.ulAudioKind = f.audioKind;
    ctx->sStill.ulOtherAudioKind = 2;
    // The offset stays 0 unless the caller will also request audio. smmSVobDrPlay reads it back
    // from the context to shift that request's times.
    ctx->sStill.ullAudioOffset = f.withAudioOffset ? smmStillAudioOffset(SVobTvSystem(sVobSti)) : 0u;
    ctx->sStill.ullStartTime = VRM_SPM_GetParam(23);
    ctx->sStill.ullStillOffset = VRM_SPM_GetParam(24);
    ctx->sStill.usEpIndex = static_cast<u16>(VRM_SPM_GetParam(18));
    return true;
}

void StillLookAhead(tagVRM_PLAY_CONTEXT* ctx, const tagVRM_NEXT_CELL& next) {
    switch (next.ulKind) {
        case 0:
            ctx->ulNextCellKind = 0;
            // usMVobType holds two separate bytes for a still: the next movie's STI in the high
            // one, the next still's audio type in the low one. Each case replaces its own byte, so
            // STI 5 over 0x0003 gives 0x0503.
            ctx->usMVobType = static_cast<u16>((ctx->usMVobType & 0x00FFu) | ((next.ulDetail & 0xFFu) << 8));
            VRM_SPM_SetParam(36, 1);
            break;
        case 1: {
            ctx->ulNextCellKind = 1;
            VRM_SPM_SetParam(36, 1);
            ctx->aucSti[3] = next.ucSVobSti;
            ctx->usMVobType = static_cast<u16>((ctx->usMVobType & 0xFF00u) | (next.ulDetail & 0xFFu));
            // Type 3 has both kinds of audio and parameter 15 chooses: 1 takes the additional
            // audio and its STI, any other value the original. The kinds come out as
            // StillAudioKind numbers them, so 0 gives 2, 1 gives 0 and 2 gives 1.
            const bool additional = next.ulDetail == 2 || (next.ulDetail == 3 && VRM_SPM_GetParam(15) == 1);
            ctx->sStill.ulOtherAudioKind = next.ulDetail == 0 ? 2u : additional ? 1u : 0u;
            ctx->sStill.aulAudioWord[0] = additional ? next.ucSAaSti : 0u;
            break;
        }
        default:
            VRM_SPM_SetParam(36, 0);
            break;
    }
}

// Parameter 6's audio type to the still's audio kind: 0 original, 1
// additional, 2 none.
u32 StillAudioKind(u32 audioType) {
    switch (audioType) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
            return VRM_SPM_GetParam(15) == 1 ? 1u : 0u;
        default:
            return 2;
    }
}

// Reuses the picture's request, so every field that differs for audio is set again. The start and
// end move by the same offset and the length remains the still's: a still of 270000 ticks at
// offset 93003 runs from 93003 to 363003.
void StillAudioRequest(_tagDR_PARAMS_VRM* req, u32 kind, u64 offset) {
    req->stream = 1;
    req->startTime = offset;
    req->endTime = VRM_SRU_GetSVobPbTime(static_cast<u8>(VRM_SPM_GetParam(9))) + offset;
    if (kind == 1) {
        req->playType = 3;
        req->startSector = VRM_SPM_GetParam(29);
        req->sectorExtent = VRM_SPM_GetParam(30);
    } else {
        req->playType = 2;
        req->startSector = VRM_SPM_GetParam(27);
        req->sectorExtent = VRM_SPM_GetParam(28);
    }
}

// For failures that end the playback. The plays hand the shared data back before calling this, so
// the status is not sent while they hold it.
u32 FailWithStatus(const char* line) {
    AppLog("%s", line);
    (void)VrmSendStatus(VRM_STATUS_PLAY_FAILED, 0);
    return VRM_FAILED;
}

}  // namespace vrmcell

using namespace vrmcell;

// ---- look-ahead ------------------------------------------------------------

u32 smmGetNextCellSti(tagVRM_NEXT_CELL* out) {
    // Looks one step ahead in the direction of play and reports kind 0 for a movie cell, 1 for a
    // still and 2 for nothing new. Inside a still cell the step is to the neighbouring still; at
    // the cell's edge, or from a movie, it is to the next cell. Nothing is loaded or moved.
    if (!out) return VRM_FAILED;
    const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
    if (!c) {
        AppLog("smmGetNextCellSti(): VRM_IFO_GetCellStiInfo() API Failed ");
        return VRM_FAILED;
    }
    const u32 s = VRM_SPM_GetParam(9);
    const u32 dir = VRM_SPM_GetParam(32);
    if (IFO_CELL_TYPE(c) == IFO_CELL_STILL) {
        if (dir > 1) return VRM_OK;
        // The edge depends on the direction: the last still going forward, the first going
        // backward. Past it, the search continues with the cells below.
        const bool atEdge = dir == 1 ? s >= c->ucLastSVob : s <= c->ucFirstSVob;
        if (!atEdge) {
            const IFO_SVOB_ENT* here = SVobEntry(s);
            const IFO_SVOB_ENT* there = SVobEntry(dir == 1 ? s + 1 : s - 1);
            if (!here || !there) {
                AppLog("smmGetNextCellSti(): VRM_IFO_GetCellStiInfo() API Failed ");
                return VRM_FAILED;
            }
            const u32 type = IFO_SVOB_TYPE(there);
            // A neighbour with the same audio type needs no change, so it reports as kind 2, the
            // same answer as at the end of the play.
            if (type == IFO_SVOB_TYPE(here)) {
                *out = {2, 0, 0, 0};
                return VRM_OK;
            }
            *out = {1, type, static_cast<u8>(VRM_SPM_GetParam(11)), 0};
            // Only types 2 and 3 have additional audio, and each keeps its number in a different
            // field of the entry.
            if (type == 2 || type == 3) {
                u8 sti = 0;
                if (VRM_IFO_GetSAaStiNo(type == 2 ? there->usWord2 : there->usSAagiNo, &sti) != IFO_OK) {
                    AppLog("smmGetNextCellSti(): VRM_IFO_GetSAaStiNo() API Failed ");
                    return VRM_FAILED;
                }
                out->ucSAaSti = sti;
            }
            return VRM_OK;
        }
    }
    const u32 playlist = VRM_SPM_GetParam(0);
    u32 n = playlist ? playlist : VRM_SPM_GetParam(1);
    u32 k = VRM_SPM_GetParam(3);
    const u32 cells = ProgramCells(playlist, n);
    if (dir != 1) {
        // Going backward, the look-ahead stops at cell 1 and does not continue into the previous
        // program.
        if (k <= 1) return *out = {2, 0, 0, 0}, VRM_OK;
        --k;
    } else if (playlist || VRM_SPM_GetParam(2) == 1) {
        if (k == cells) return *out = {2, 0, 0, 0}, VRM_OK;
        ++k;
    } else {
        // When play runs on through the programs, the last cell of one leads to cell 1 of the
        // next: cell 4 of 4 in program 2 gives program 3, cell 1. Only the last cell of the last
        // program has nothing after it.
        const bool lastProgram = n == gsIfoHandle.ucPgNs;
        if (lastProgram && k == cells) return *out = {2, 0, 0, 0}, VRM_OK;
        if (k < cells)
            ++k;
        else if (k == cells)
            ++n, k = 1;
    }
    IFO_CELL_STI sti{};
    if (VRM_IFO_GetCellStiInfo(playlist ? 1u : 0u, static_cast<u8>(n), static_cast<u16>(k), &sti) != IFO_OK) {
        AppLog("smmGetNextCellSti(): VRM_IFO_GetCellStiInfo() API Failed ");
        AppLog("PG/PL: %d Cell: %d ", static_cast<int>(n), static_cast<int>(k));
        return VRM_FAILED;
    }
    *out = {sti.ulCellType, sti.ulStiOrType, sti.ucSVobStiNo, sti.ucSAaStiNo};
    return VRM_OK;
}

// Last is meant in the direction of play, so going backward it is cell 1. In a still cell the
// still must be at the matching edge as well, because the other stills of the cell come first.
u32 smmIsLastCell(void) {
    const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
    if (!c) return 0;
    const u32 k = VRM_SPM_GetParam(3);
    const u32 s = VRM_SPM_GetParam(9);
    const u32 kind = VRM_SPM_GetParam(4);
    if (kind > 1) return 0;
    const bool still = kind == 1;
    if (VRM_SPM_GetParam(32) != 1) return k == 1 && (!still || s == c->ucFirstSVob) ? 1u : 0u;
    const u32 playlist = VRM_SPM_GetParam(0);
    const u32 n = playlist ? playlist : VRM_SPM_GetParam(1);
    if (!playlist) {
        const u32 scope = VRM_SPM_GetParam(2);
        // Scope 0 runs through all programs, so only the last one can end the play; with scope 1,
        // each program ends at its own last cell.
        if (scope == 0 && n != gsIfoHandle.ucPgNs) return 0;
        if (scope > 1) return 0;
    }
    if (k != ProgramCells(playlist, n)) return 0;
    return !still || s == c->ucLastSVob ? 1u : 0u;
}

// ---- movie plays -----------------------------------------------------------

namespace {

// Normal and trick plays share the same steps and differ in log lines, recorded rate and the end
// of the request. The context is filled with the data taken, and the reader is asked only after it
// has been given back.
u32 MoviePlay(bool trick) {
    const char* audioLine = trick ? "VRM_PBM_AudioSelect(): VRM_SRU_GetAudioAttributes() API Failed "
                                  : "smmMVobDrPlay(): VRM_SRU_GetAudioAttributes() API Failed ";
    const char* nextLine = trick ? "smmMVobDrTrickPlay(): smmGetNextCellSti() API Failed "
                                 : "smmMVobDrPlay(): smmGetNextCellSti() API Failed ";
    const char* memLine = trick ? "smmMVobDrTrickPlay(): OS_MemAlloc() API Failed "
                                : "smmMVobDrPlay(): OS_MemAlloc() API Failed ";
    _tagDR_PARAMS_VRM req{};
    // Read before MovieLookAhead sets the parameter for the play after this one; this value
    // answers for the change into the present cell.
    const u32 previous36 = VRM_SPM_GetParam(36);
    MovieAudio audio{};
    if (!ChooseMovieAudio(audioLine, &audio)) return VRM_FAILED;
    const u32 slot = 1u - (VRM_SPM_GetParam(33) & 1u);
    if (RebuildTrickTable(slot) != VRM_OK) {
        AppLog("%s", memLine);
        return VRM_FAILED;
    }
    const u16 eps = VRM_SRU_GetCellEpNs();
    const i32 r = smmSignedRate();
    tagVRM_PLAY_CONTEXT* ctx = &gsSmmHandle.asCtx[slot];
    if (!smmTakeData()) return VRM_FAILED;
    FillMovie(ctx, {trick ? r : 1000, VRM_REQ_NONE, 0, previous36, u64{VRM_SPM_GetParam(23)}, audio});
    // Both contexts get the flag, the one on show included. This must come before MovieLookAhead,
    // which may still raise it in the new context at the end of the play.
    for (auto& c : gsSmmHandle.asCtx) c.ulStreamsChanged = previous36;
    if (!trick && r != 1000 && r != 0)
        for (auto& c : gsSmmHandle.asCtx) c.ulStreamsChanged = 1;
    tagVRM_NEXT_CELL next{};
    if (smmGetNextCellSti(&next) != VRM_OK) {
        (void)smmGiveData();
        return FailWithStatus(nextLine);
    }
    MovieLookAhead(ctx, next);
    if (!CopyMovieEntryPoints(ctx, eps)) {
        (void)smmGiveData();
        AppLog("%s", memLine);
        return VRM_FAILED;
    }
    if (!smmGiveData()) return VRM_FAILED;
    MovieRequest(&req, slot);
    if (trick) {
        // The skip count comes from the engine's present rate, not from the parameters, and counts
        // only while trickFlag is set.
        _tagPE_ISTREAMCTRL_PLAYRATE rate{};
        if (PEiStreamCtrlGetRate(gsVrmHandle.pvPe, &rate) != 0) return VRM_FAILED;
        req.trickRead = smmTrickRead(r);
        req.backward = VRM_SPM_GetParam(32) == 0 ? 1u : 0u;
        req.vobuSkip = rate.trickFlag ? rate.skipCount : 0u;
    } else {
        SeamlessJoin(&req, true);
        // Stored after SeamlessJoin, which needs the previous play's end time in parameter 46.
        // Doing it earlier would compare this play with itself.
        VRM_SPM_SetParam(46, req.endTime);
    }
    return PlayInsideFile(&req, ctx) == 0 ? VRM_OK : VRM_FAILED;
}

}  // namespace

u32 smmMVobDrPlay(void) { return MoviePlay(false); }
u32 smmMVobDrTrickPlay(void) { return MoviePlay(true); }

// ---- still plays -----------------------------------------------------------

u32 smmSVobDrPlay(void) {
    _tagDR_PARAMS_VRM req{};
    const u32 slot = 1u - (VRM_SPM_GetParam(33) & 1u);
    const u32 audioType = VRM_SPM_GetParam(6);
    const u16 eps = VRM_SRU_GetCellEpNs();
    const u32 kind = StillAudioKind(audioType);
    const bool audio = kind != 2;
    tagVRM_PLAY_CONTEXT* ctx = &gsSmmHandle.asCtx[slot];
    if (!smmTakeData()) return VRM_FAILED;
    // Without audio the request code comes from parameter 38; with audio the context carries
    // VRM_REQ_NONE.
    FillStill(ctx, {1000, audio ? VRM_REQ_NONE : VRM_SPM_GetParam(38), 0, audioType, kind, audio});
    tagVRM_NEXT_CELL next{};
    if (smmGetNextCellSti(&next) != VRM_OK) {
        (void)smmGiveData();
        return FailWithStatus("smmSVobDrPlay(): smmGetNextCellSti() API Failed ");
    }
    StillLookAhead(ctx, next);
    if (!CopyStillEntryPoints(ctx, eps)) {
        (void)smmGiveData();
        AppLog("smmSVobDrPlay(): OS_MemAlloc() API Failed ");
        return VRM_FAILED;
    }
    // Copied out while the data is still held, because the audio request is built after it has
    // been given back.
    const u64 offset = ctx->sStill.ullAudioOffset;
    if (!smmGiveData()) return VRM_FAILED;
    req.stream = 0;
    // The picture's type tells the reader which audio comes with it: 1 for none, 2 for original, 3
    // for additional.
    req.playType = !audio ? 1u : kind == 0 ? 2u : 3u;
    req.startSector = VRM_SPM_GetParam(25);
    req.sectorExtent = VRM_SPM_GetParam(26);
    // The picture goes first, and if it is refused no audio is requested. Both requests pass the
    // same context.
    if (PlayInsideFile(&req, ctx) != 0) return VRM_FAILED;
    if (!audio) return VRM_OK;
    StillAudioRequest(&req, kind, offset);
    return PlayInsideFile(&req, ctx) == 0 ? VRM_OK : VRM_FAILED;
}

// Requests the picture alone: the type is 1 whatever audio the still has, and no audio offset is
// set. The audio type is still recorded in the context, where StillTrickEntry later looks at it.
u32 smmSVobDrTrickPlay(void) {
    _tagDR_PARAMS_VRM req{};
    const u32 slot = 1u - (VRM_SPM_GetParam(33) & 1u);
    const u32 audioType = VRM_SPM_GetParam(6);
    const u16 eps = VRM_SRU_GetCellEpNs();
    tagVRM_PLAY_CONTEXT* ctx = &gsSmmHandle.asCtx[slot];
    if (!smmTakeData()) return VRM_FAILED;
    FillStill(ctx, {smmSignedRate(), VRM_SPM_GetParam(38), VRM_SPM_GetParam(37), audioType,
                    StillAudioKind(audioType), false});
    tagVRM_NEXT_CELL next{};
    if (smmGetNextCellSti(&next) != VRM_OK) {
        (void)smmGiveData();
        AppLog("smmSVobDrTrickPlay(): smmGetNextCellSti() API Failed ");
        return VRM_FAILED;
    }
    // Kept because StillLookAhead sets parameter 36 to 1 for every coming still. For a still, only
    // a different STI counts as a change here; with the same STI the earlier value returns.
    const u32 before = VRM_SPM_GetParam(36);
    StillLookAhead(ctx, next);
    if (next.ulKind == 1) VRM_SPM_SetParam(36, next.ucSVobSti != VRM_SPM_GetParam(11) ? 1u : before);
    if (!CopyStillEntryPoints(ctx, eps)) {
        (void)smmGiveData();
        AppLog("smmSVobDrTrickPlay(): OS_MemAlloc() API Failed ");
        return VRM_FAILED;
    }
    if (!smmGiveData()) return VRM_FAILED;
    req.stream = 0;
    req.playType = 1;
    req.startSector = VRM_SPM_GetParam(25);
    req.sectorExtent = VRM_SPM_GetParam(26);
    if (PlayInsideFile(&req, ctx) != 0) return VRM_FAILED;
    // Cleared only once the reader has accepted the picture, so the next play starts with no
    // change flagged; a refused play leaves the look-ahead's value.
    VRM_SPM_SetParam(36, 0);
    return VRM_OK;
}
