// Cell start-up, the cell handlers and the two VOB-kind entry actions. Stills
// are numbered within their S_VOG; every number taken from a parameter is
// checked against the current group before it indexes it.
#include <cstring>

#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/src/vrm_smm_vob_impl.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/smm/vrm_smm_streams.h"
#include "core/vrm/vrm_spm.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

using namespace vrmcell;

namespace {

bool Erased(u32 still) {
    const IFO_SVOB_ENT* e = SVobEntry(still);
    return e && (e->ucType & IFO_SVOB_ERASED);
}

// The first still at or above `from` that is not erased, up to `last`; `from`
// when every one is.
u32 SkipErasedUp(u32 from, u32 last) {
    for (u32 s = from; s <= last; ++s)
        if (!Erased(s)) return s;
    return from;
}

}  // namespace

// Looks up still s and leaves its addresses in the parameters that the play requests read later,
// so it has to succeed before smmSVobDrPlay() or smmSVobDrTrickPlay() is called. The callers store
// the still's number in parameter 9 themselves; this function works from its argument alone.
u32 VRM_SMM_StillVobPbInit(u8 s) {
    const u32 pref = VRM_SPM_GetParam(15);
    VRM_STILL_VOB_LOC r{};
    if (VRM_SRU_StillVobSearch(s, &r) != VRM_SRU_OK) {
        AppLog("VRM_SMM_StillVobPbInit(): VRM_SRU_StillVobSearch() API Failed ");
        return VRM_FAILED;
    }
    VRM_SPM_SetParam(6, r.ulAudioType);
    // Audio type 3 offers both kinds of sound and parameter 15 picks one: 0 the original, 1 the
    // additional. With type 3 and parameter 15 at 1, `original` is false and `additional` true, so
    // the first branch is passed over and the audio group is loaded below.
    const bool original = r.ulAudioType == 1 || (r.ulAudioType == 3 && pref == 0);
    const bool additional = r.ulAudioType == 2 || (r.ulAudioType == 3 && pref == 1);
    if (r.ulAudioType == 0 || original) {
        // A still without sound (type 0) shares this path but leaves 27 and 28 as they were;
        // parameter 6, already written, tells later code whether they count.
        VRM_SPM_SetParam(25, r.ulAddr);
        VRM_SPM_SetParam(26, r.ulVideoSize);
        if (original) {
            VRM_SPM_SetParam(27, r.ulAudioAddr);
            VRM_SPM_SetParam(28, r.ulAudioSize);
        }
        // Zero says that no additional-audio stream information applies. The other path stores a
        // real number here, which smmVobStillEntry() hands to AddStillAudio().
        VRM_SPM_SetParam(12, 0);
        return VRM_OK;
    }
    if (!additional) return VRM_OK;
    const IFO_SVOB_ENT* e = SVobEntry(s);
    // The group number sits in a different field of the entry for type 2 than for type 3. A still
    // with no entry gives 0.
    const u16 saagi = !e ? 0 : r.ulAudioType == 2 ? e->usWord2 : e->usSAagiNo;
    // The pointer is tested as well as the result because the next step reads through it.
    if (VRM_IFO_UpdateSAagi(saagi) != IFO_OK || !gsIfoHandle.psSAagGi) {
        AppLog("VRM_SMM_StillVobPbInit(): VRM_IFO_UpdateSAagi() API Failed ");
        return VRM_FAILED;
    }
    VRM_SPM_SetParam(12, gsIfoHandle.psSAagGi->ucSAaStiNo);
    VRM_ADD_AUDIO_LOC q{};
    if (VRM_SRU_StillAddAudioSearch(static_cast<u8>(r.usAaUnitNo), &q) != VRM_SRU_OK) {
        AppLog("VRM_SMM_StillVobPbInit(): VRM_SRU_StillAddAudioSearch() API Failed ");
        return VRM_FAILED;
    }
    // Picture and sound addresses are written together, after both searches have succeeded, so a
    // failed search leaves the previous four values in place. Parameters 6 and 12 may have changed
    // by then.
    VRM_SPM_SetParam(25, r.ulAddr);
    VRM_SPM_SetParam(26, r.ulVideoSize);
    VRM_SPM_SetParam(29, q.ulAddr);
    VRM_SPM_SetParam(30, q.usSize);
    return VRM_OK;
}

// Prepares the cell that gsIfoHandle.psCellInfo points to, so the caller loads that record first,
// as LoadCell() does. A movie cell gets its VOB and its address and time range; a still cell gets
// its group, its starting still and, through VRM_SMM_StillVobPbInit(), that still's addresses. A
// failure part way leaves the parameters written so far.
u32 VRM_SMM_CellPbInit(void) {
    const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
    if (!c) {
        AppLog("VRM_SMM_CellPbInit(): VRM_IFO_UpdateMVobi() API Failed ");
        return VRM_FAILED;
    }
    const u32 type = IFO_CELL_TYPE(c);
    VRM_SPM_SetParam(4, type);
    if (type == IFO_CELL_MOVIE) {
        VRM_SPM_SetParam(7, c->usMVobiNo);
        if (VRM_IFO_UpdateMVobi(c->usMVobiNo) != IFO_OK || !gsIfoHandle.psMVobi) {
            AppLog("VRM_SMM_CellPbInit(): VRM_IFO_UpdateMVobi() API Failed ");
            return VRM_FAILED;
        }
        VRM_SPM_SetParam(10, gsIfoHandle.psMVobi->ucMVobStiNo);
        // A movie cell has no still or additional-audio stream information, so the numbers left by
        // an earlier still cell are cleared.
        VRM_SPM_SetParam(11, 0);
        VRM_SPM_SetParam(12, 0);
        VRM_CELL_TIME_RANGE r{};
        // The search is given no cell or VOB number, so it relies on the state loaded above.
        if (VRM_SRU_CellTimeSearch(&r) != VRM_SRU_OK) {
            AppLog("VRM_SMM_CellPbInit(): VRM_SRU_CellTimeSearch() API Failed ");
            return VRM_FAILED;
        }
        VRM_SPM_SetParam(19, r.ulStartAddr);
        VRM_SPM_SetParam(20, r.ulEndAddr);
        // The start time in 21 is what EntryPointsPassed() compares with the cell's first entry
        // point, so that count is valid only after this function has run.
        VRM_SPM_SetParam(21, r.ullStartTm);
        VRM_SPM_SetParam(22, r.ullEndTm);
        return VRM_OK;
    }
    // A cell that is neither movie nor still succeeds with just its type recorded.
    if (type != IFO_CELL_STILL) return VRM_OK;
    VRM_SPM_SetParam(8, c->usSVogiNo);
    // The group has to be current before Erased() is asked about its stills below.
    if (VRM_IFO_UpdateSVogi(c->usSVogiNo) != IFO_OK || !gsIfoHandle.psSVogGi) {
        AppLog("VRM_SMM_CellPbInit(): VRM_IFO_UpdateSVogi() API Failed ");
        return VRM_FAILED;
    }
    VRM_SPM_SetParam(11, gsIfoHandle.psSVogGi->ucSVobStiNo);
    // Parameter 32 is the direction: 1 enters the cell at its first still, any other value at its
    // last.
    u32 still = VRM_SPM_GetParam(32) == 1 ? c->ucFirstSVob : c->ucLastSVob;
    // While parameter 34 is 0, erased stills are passed over. In a cell of stills 3 to 6 with 3
    // and 4 erased, playback starts at 5; if 3 to 6 are all erased it stays at 3. A cell entered
    // at its last still does not search.
    if (VRM_SPM_GetParam(34) == 0 && still < c->ucLastSVob && Erased(still))
        for (u32 k = still + 1; k <= c->ucLastSVob; ++k)
            if (!Erased(k)) {
                still = k;
                break;
            }
    // The handlers step on from this number, and NextCellInTrick() reads it to work out the time
    // offset inside a cell entered backward.
    VRM_SPM_SetParam(9, still);
    if (VRM_SMM_StillVobPbInit(static_cast<u8>(still)) != VRM_OK) {
        AppLog("VRM_SMM_CellPbInit(): VRM_SMM_StillVobPbInit() API Failed ");
        return VRM_FAILED;
    }
    return VRM_OK;
}

namespace {

// A stream's begin moves a still cell on to its next still; it ends a movie
// cell. The still cell it concerns, or null when there is nothing more to do.
const IFO_CELL_INFO* StillCellOnStreamBegin(u32 id) {
    if (id != VRM_MSG_STREAM_BEGIN) return nullptr;
    const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
    if (!c) return nullptr;
    const u32 type = IFO_CELL_TYPE(c);
    // The cell's end is posted, not handled here: smmPgPlayState(), smmPlPlayState() and their
    // trick counterparts answer VRM_MSG_CELL_END by loading the next cell.
    if (type == IFO_CELL_MOVIE) (void)VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_CELL_END);
    return type == IFO_CELL_STILL ? c : nullptr;
}

}  // namespace

// Receives the messages that smmPgPlayState() and smmPlPlayState() do not take themselves, and
// moves a still cell on by one still at normal speed. Messages other than a stream's begin fall
// through with VRM_OK.
u32 smmCellPlayState(u32 id) {
    const IFO_CELL_INFO* c = StillCellOnStreamBegin(id);
    if (!c) return VRM_OK;
    const u32 s = VRM_SPM_GetParam(9);
    u32 next = s + 1;
    // The result of the post is dropped and VRM_OK returned. Parameter 24 is left alone here
    // because LeaveCellForward() resets it and adds the whole cell's time to 23.
    if (next > c->ucLastSVob) return VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_CELL_END), VRM_OK;
    // Parameter 24 is the time already played inside the cell. It grows by the length of the still
    // being left, so this must happen before 9 moves on.
    VRM_SPM_SetParam(24, u64{VRM_SPM_GetParam(24)} + VRM_SRU_GetSVobPbTime(static_cast<u8>(s)));
    if (VRM_SPM_GetParam(34) == 0) next = SkipErasedUp(next, c->ucLastSVob);
    // smmSVobDrPlay() takes no arguments, so the still number and the addresses must both be in
    // the parameters before it is called.
    VRM_SPM_SetParam(9, next);
    const u32 rc = VRM_SMM_StillVobPbInit(static_cast<u8>(next));
    if (rc != VRM_OK) {
        AppLog("smmCellPlayState(): VRM_SMM_StillVobPbInit() API Failed %d", static_cast<int>(rc));
        (void)VrmSendStatus(VRM_STATUS_PLAY_FAILED, 0);
        return VRM_FAILED;
    }
    if (smmSVobDrPlay() != VRM_OK) return FailWithStatus("smmCellPlayState():smmSVobDrPlay() API Failed ");
    return VRM_OK;
}

// The scanning counterpart of smmCellPlayState(): it steps up or down by parameter 32 and issues
// trick requests.
u32 smmCellTrickState(u32 id) {
    const IFO_CELL_INFO* c = StillCellOnStreamBegin(id);
    if (!c) return VRM_OK;
    const bool forward = VRM_SPM_GetParam(32) == 1;
    const u32 s = VRM_SPM_GetParam(9);
    const u64 t = VRM_SRU_GetSVobPbTime(static_cast<u8>(s));
    const u64 offset = VRM_SPM_GetParam(24);
    VRM_SPM_SetParam(24, forward ? offset + t : offset - t);
    // The arithmetic is unsigned. Going back from still 1 gives 0, which is below a first still of
    // 1 and ends the cell; going back from 0 would wrap to a huge number, which the test against
    // the last still catches.
    u32 next = forward ? s + 1 : s - 1;
    if (next > c->ucLastSVob || (!forward && next < c->ucFirstSVob))
        return VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_CELL_END), VRM_OK;
    if (VRM_SPM_GetParam(34) == 0) {
        if (forward) {
            next = SkipErasedUp(next, c->ucLastSVob);
        } else {
            // Walks down to the nearest still that is not erased. With a first still of 2 and a
            // next of 4, erased 4 and 3 lead to 2. The test for k >= 1 keeps k from wrapping below
            // zero when the cell's first still is 0.
            u32 k = next;
            while (k >= c->ucFirstSVob && k >= 1 && Erased(k)) --k;
            // Every still down to the cell's first is erased: the cell ends
            // here, and nothing hidden is shown on the way out.
            if (k < c->ucFirstSVob || k == 0)
                return VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_CELL_END), VRM_OK;
            next = k;
        }
    }
    VRM_SPM_SetParam(9, next);
    if (VRM_SMM_StillVobPbInit(static_cast<u8>(next)) != VRM_OK)
        return FailWithStatus("smmCellTrickState(): VRM_SMM_StillVobPbInit() API Failed ");
    // Cleared before each still's trick request; RequestCell() does the same for the first still
    // of a cell.
    VRM_SPM_SetParam(37, 0);
    if (smmSVobDrTrickPlay() != VRM_OK)
        return FailWithStatus("smmCellTrickState(): smmSVobDrTrickPlay() API Failed ");
    return VRM_OK;
}

// ---- entry actions ---------------------------------------------------------

namespace {

// The palette must hold at least 48 readable bytes. A null one sends 48 zero bytes, so the player
// does not keep the colours of the previous stream.
void SetPalette(const u8* palette) {
    u8 buffer[48]{};
    if (palette) std::memcpy(buffer, palette, sizeof buffer);
    (void)PEiConfigureSetSubPicPalette(gsVrmHandle.pvPe, buffer, sizeof buffer);
}

// Video, aspect, video format and sub-pictures of a stream information;
// false when its attributes cannot be read (the line is logged).
bool AddVideo(u32 kind, u8 sti, const char* failLine, u32 v[4]) {
    // Kind 0 is a movie and 1 a still, as AddMovieStreams() and AddStillVideo() pass them. The
    // attributes come back in v: v[1] selects the video type, v[2] the format and v[3] the aspect.
    // Nothing is added to the player until they have been read.
    void* pe = gsVrmHandle.pvPe;
    if (VRM_SRU_GetVideoAttributes(kind, sti, v) != VRM_SRU_OK) {
        AppLog("%s", failLine);
        return false;
    }
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES va{};
    (void)PEiStreamCtrlGetDefaultVideoAttributes(pe, &va);
    (void)PEiStreamCtrlDemuxAddVideoPS(pe, 0xE0, static_cast<u32>(-1),
                                       static_cast<_tagPE_ISTREAMCTRL_INPUT>(0),
                                       static_cast<_tagPE_ISTREAMCTRL_VIDEO_TYPE>(smmVideoType(v[1])),
                                       static_cast<_tagPE_ISTREAMCTRL_SYNC_MODE>(1), 0, &va);
    if (kind == 0) {
        (void)PEiStreamCtrlDemuxAddSubpicPS(pe, 0xBD, 0x20);
        // A stream information number that MVobSti() does not know yields the zero palette.
        SetPalette(MVobSti(sti) ? MVobSti(sti) + 12 : nullptr);
    }
    // A still sets the aspect every time, a movie only when v[0] is 0; otherwise the player and
    // parameter 13 keep the earlier aspect. The parameter holds the raw code, the player gets the
    // converted one.
    if (kind == 1 || v[0] == 0) {
        (void)PEiStreamCtrlSetVideoSrcAspectRatio(pe, smmAspectRatio(v[3]));
        VRM_SPM_SetParam(13, v[3]);
    }
    (void)VRM_SMM_SetVideoFormat(v[2]);
    if (kind == 1) {
        (void)PEiStreamCtrlDemuxAddSubpicPS(pe, 0xBD, 0x20);
        // Stream information numbers count from 1 while the array counts from 0, hence the range
        // test and the subtraction.
        SetPalette(sti >= 1 && sti <= IFO_MAX_STI ? gsIfoHandle.asSVobSti[sti - 1].aucColor : nullptr);
    }
    return true;
}

void AddAudio(u32 input, u32 id, u32 subId, u32 coding, u32 channels) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES d{};
    d.samplingFrequency = 7;
    d.channels = channels;
    (void)PEiStreamCtrlDemuxAddAudioPS(gsVrmHandle.pvPe, id, subId,
                                       static_cast<_tagPE_ISTREAMCTRL_INPUT>(input),
                                       static_cast<_tagPE_ISTREAMCTRL_AUDIO_TYPE>(smmAudioType(coding)), &d,
                                       static_cast<_tagPE_ISTREAMCTRL_SYNC_MODE>(1), 0);
}

}  // namespace

namespace vrmcell {

// Kind 1 reads the attributes through the additional-audio number, other kinds through the still's
// own. `channels` may be null and is written only on success.
bool AddStillAudio(u32 kind, u8 sVobSti, u8 sAaSti, const char* failLine, u32* channels) {
    u32 a[4]{};
    const bool additional = kind == 1;
    if (VRM_SRU_GetAudioAttributes(1, additional ? 1u : 0u, additional ? sAaSti : sVobSti, a) != VRM_SRU_OK) {
        AppLog("%s", failLine);
        return false;
    }
    u32 id = 0, subId = 0;
    (void)VRM_PBM_GetAudioStreamId(0, a[0], &id, &subId);
    // A still's sound goes to input 1 and its picture to input 0, so the two are requested and
    // prefilled separately; a movie's sound shares input 0 with the video.
    AddAudio(1, id, subId, a[0], a[1]);
    if (a[1] == 1)
        (void)PEiConfigureAMSetDualMonoMode(gsVrmHandle.pvPe, smmDualMonoMode(VRM_SPM_GetParam(16)));
    if (channels) *channels = a[1];
    return true;
}

// `audio` must not be null: it is filled by ChooseMovieAudio() and read straight afterwards. If
// the audio choice fails, the video stream has already been added.
bool AddMovieStreams(const char* videoLine, const char* audioLine, MovieAudio* audio) {
    u32 v[4]{};
    if (!AddVideo(0, static_cast<u8>(VRM_SPM_GetParam(10)), videoLine, v)) return false;
    if (!ChooseMovieAudio(audioLine, audio)) return false;
    AddAudio(0, audio->id, audio->subId, audio->coding, audio->channels);
    return true;
}

bool AddStillVideo(u8 sti, const char* line) {
    u32 v[4]{};
    return AddVideo(1, sti, line, v);
}

}  // namespace vrmcell

u32 smmVobPlayEntry(void) {
    MovieAudio audio{};
    if (!AddMovieStreams("smmVobPlayEntry(): VRM_SRU_GetVideoAttributes() API Failed ",
                         "smmVobPlayEntry(): VRM_SRU_GetAudioAttributes() API Failed ", &audio))
        return VRM_FAILED;
    // Parameter 33 goes to 0 together with the filling of asCtx[0]; smmHandleStillEpChange() later
    // flips it between 0 and 1.
    VRM_SPM_SetParam(33, 0);
    if (RebuildTrickTable(0) != VRM_OK) {
        AppLog("smmVobPlayEntry(): OS_MemAlloc() API Failed ");
        return VRM_FAILED;
    }
    const u16 eps = VRM_SRU_GetCellEpNs();
    tagVRM_PLAY_CONTEXT* ctx = &gsSmmHandle.asCtx[0];
    // From here to smmGiveData() the contexts are held, so each early return in between has to
    // give them back first.
    if (!smmTakeData()) return VRM_FAILED;
    FillMovie(ctx, {1000, VRM_SPM_GetParam(38), 1, 0, u64{VRM_SPM_GetParam(23)}, audio});
    tagVRM_NEXT_CELL next{};
    if (smmGetNextCellSti(&next) != VRM_OK) {
        (void)smmGiveData();
        return FailWithStatus("smmVobPlayEntry(): smmGetNextCellSti() API Failed ");
    }
    MovieLookAhead(ctx, next);
    if (!CopyMovieEntryPoints(ctx, eps)) {
        (void)smmGiveData();
        AppLog("smmVobPlayEntry(): OS_MemAlloc() API Failed ");
        return VRM_FAILED;
    }
    if (!smmGiveData()) return VRM_FAILED;
    // The request is built from the parameters after the contexts are released. Its end time is
    // kept in 46 before SeamlessJoin() gets the request.
    _tagDR_PARAMS_VRM req{};
    MovieRequest(&req, 0);
    VRM_SPM_SetParam(46, req.endTime);
    SeamlessJoin(&req, false);
    // The play request goes out before the context is prefilled for input 0. Both calls report
    // success as 0.
    if (PlayInsideFile(&req, ctx) != 0) return VRM_FAILED;
    return PEiStreamCtrlPrefillParameter(gsVrmHandle.pvPe, ctx, static_cast<_tagPE_ISTREAMCTRL_INPUT>(0),
                                         1) == 0
               ? VRM_OK
               : VRM_FAILED;
}

// Follows smmVobPlayEntry() for a still, with the sound as a second request of its own. Audio kind
// 2 means no sound, and then the audio stream, request and prefill are all left out.
u32 smmVobStillEntry(void) {
    const u32 audioType = VRM_SPM_GetParam(6);
    const u32 kind = StillAudioKind(audioType);
    const bool audio = kind != 2;
    const u8 sVobSti = static_cast<u8>(VRM_SPM_GetParam(11));
    if (!AddStillVideo(sVobSti, audio ? "smmVobStillEntry: VRM_SRU_GetVideoAttributes() API Failed "
                                      : "smmVobStillEntry(): VRM_SRU_GetVideoAttributes() API Failed "))
        return VRM_FAILED;
    if (audio && !AddStillAudio(kind, sVobSti, static_cast<u8>(VRM_SPM_GetParam(12)),
                                "smmVobStillEntry():VRM_SRU_GetAudioAttributes() API Failed ", nullptr))
        return VRM_FAILED;
    VRM_SPM_SetParam(33, 0);
    const u16 eps = VRM_SRU_GetCellEpNs();
    tagVRM_PLAY_CONTEXT* ctx = &gsSmmHandle.asCtx[0];
    if (!smmTakeData()) return VRM_FAILED;
    FillStill(ctx, {1000, VRM_SPM_GetParam(38), 1, audioType, kind, audio});
    tagVRM_NEXT_CELL next{};
    if (smmGetNextCellSti(&next) != VRM_OK) {
        (void)smmGiveData();
        return FailWithStatus("smmVobStillEntry(): smmGetNextCellSti() API Failed ");
    }
    StillLookAhead(ctx, next);
    if (!CopyStillEntryPoints(ctx, eps)) {
        (void)smmGiveData();
        AppLog("smmVobStillEntry(): OS_MemAlloc() API Failed ");
        return VRM_FAILED;
    }
    // Copied while the contexts are held, because the audio request is built after they are
    // released.
    const u64 offset = ctx->sStill.ullAudioOffset;
    if (!smmGiveData()) return VRM_FAILED;
    void* pe = gsVrmHandle.pvPe;
    _tagDR_PARAMS_VRM req{};
    req.stream = 0;
    // A silent still asks for play type 1, original sound (kind 0) for 2 and additional sound
    // (kind 1) for 3.
    req.playType = !audio ? 1u : kind == 0 ? 2u : 3u;
    req.startSector = VRM_SPM_GetParam(25);
    req.sectorExtent = VRM_SPM_GetParam(26);
    if (PlayInsideFile(&req, ctx) != 0) return VRM_FAILED;
    if (PEiStreamCtrlPrefillParameter(pe, ctx, static_cast<_tagPE_ISTREAMCTRL_INPUT>(0), 1) != 0)
        return VRM_FAILED;
    if (audio) {
        // The same request structure is filled again for the sound, which is possible because the
        // picture's request has already been issued.
        StillAudioRequest(&req, kind, offset);
        if (PlayInsideFile(&req, ctx) != 0) return VRM_FAILED;
        if (PEiStreamCtrlPrefillParameter(pe, ctx, static_cast<_tagPE_ISTREAMCTRL_INPUT>(1), 1) != 0)
            return VRM_FAILED;
    }
    // Reached only when the picture and any sound have been requested and prefilled.
    VRM_SPM_SetParam(36, 0);
    return VRM_OK;
}
