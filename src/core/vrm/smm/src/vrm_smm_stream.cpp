// Decode done and still off: where a play is seen to have started or ended.
// They hand the repeat manager what now plays, stop at the end of the last
// cell, turn a scan that reaches a program's end back into normal play, and
// set the engine's streams up again between movie and still cells. Contexts
// are read under the data semaphore, which is given back before any engine
// or reader call.
#include "core/vrm/dam/vrm_dam.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/src/vrm_smm_vob_impl.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/smm/vrm_smm_streams.h"
#include "core/vrm/vrm_spm.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

using namespace vrmcell;

namespace {

constexpr _tagPE_ISTREAMCTRL_INPUT kMain = 0;
constexpr _tagPE_ISTREAMCTRL_INPUT kAudio = 1;

// Answers VRM_FAILED so that a caller can log and fail in one return statement.
u32 Log(const char* line) {
    AppLog("%s", line);
    return VRM_FAILED;
}

// Compares addresses only and reads nothing through the pointer, so null or a foreign pointer
// simply gives false.
bool IsContext(const tagVRM_PLAY_CONTEXT* c) {
    return c == &gsSmmHandle.asCtx[0] || c == &gsSmmHandle.asCtx[1];
}

u32 Cur() { return VRM_SPM_GetParam(33) & 1u; }

// True when the end of the last cell really ends the play. In the other repeat modes the play is
// not stopped there.
bool RepeatEnds() {
    const u32 mode = VRM_DAM_GetRepeatMode();
    return mode == VRM_DAM_REPEAT_NONE || mode == VRM_DAM_REPEAT_A_SET;
}

// Back to normal speed at the next (forward) or the same (backward) program.
// Answers true when it took over the step.
bool TrickReachedProgramEnd(u8 program, u32 scope, bool& failed) {
    // A forward scan with scope 1 is not taken over here. Otherwise program 4 leads to 5 going
    // forward and to 4 again going backward; with only 4 programs the forward case answers false
    // and the caller carries on.
    const bool forward = VRM_SPM_GetParam(32) == 1;
    if (scope == 1 && forward) return false;
    const u32 next = forward ? program + 1u : program;
    if (next > gsIfoHandle.ucPgNs) return false;
    // Leaving TRICK runs its exit and the play entry. The flush then drops what the scan left
    // queued but keeps the host's operations; the jump is posted as one of those, so a later flush
    // keeps it too.
    VRM_SPM_SetParam(32, 1);
    VRM_SPM_SetParam(31, 1000);
    (void)VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_PLAY);
    (void)VRM_SMM_FlushMsg();
    (void)VRM_SMM_PostMsg(VRM_MSG_SRC_UOP, VRM_MSG_NEXT_PG_PLAY, next);
    // Written only when the answer is true, so callers start it at false.
    failed = VrmSendStatus(VRM_STATUS_PRES_TIME, 0) != 0;
    return true;
}

// The read of a still's audio into the second input, as the still's play
// asked for it; the read is made for `reader`, the context the reader reports.
void ReadStillAudio(u32 audioKind, u8 still, u8 vobSti, tagVRM_PLAY_CONTEXT* reader) {
    // The offset moves both ends of the range: with an offset of 100 and a still lasting 500, the
    // read runs from 100 to 600.
    const u64 offset = smmStillAudioOffset(SVobTvSystem(vobSti));
    _tagDR_PARAMS_VRM req{};
    req.stream = 1;
    req.startTime = offset;
    req.endTime = VRM_SRU_GetSVobPbTime(still) + offset;
    // Kind 1 takes play type 3 and the sector range in parameters 29 and 30; any other kind takes
    // type 2 and parameters 27 and 28.
    req.playType = audioKind == 1 ? 3u : 2u;
    req.startSector = VRM_SPM_GetParam(audioKind == 1 ? 29 : 27);
    req.sectorExtent = VRM_SPM_GetParam(audioKind == 1 ? 30 : 28);
    (void)PlayInsideFile(&req, reader);
}

// The still that `next` holds, when it has audio: its still number and STI.
bool StillWithAudio(tagVRM_PLAY_CONTEXT* next, u8* still, u8* vobSti) {
    // The still number and STI are copied in the same hold as the test, so they describe the still
    // that was tested. They are of use only when the answer is true.
    if (!smmTakeData()) return false;
    const bool audio = next->ulCellKind == VRM_SMM_VOB_STILL && next->sStill.ulAudioType != 0;
    *still = next->aucSti[0], *vobSti = next->aucSti[1];
    return smmGiveData() && audio;
}

// The audio read again, once its stream exists. Its begin of stream is the
// same still's second one: it neither holds the input nor counts towards the
// hand-shake, which the first read's has already done.
void ReadStillAudioAgain(u32 audioKind, u8 still, u8 vobSti, tagVRM_PLAY_CONTEXT* next) {
    if (!smmTakeData()) return;
    // Set before the read is asked for, so the mark is already there when that read's begin of
    // stream arrives.
    next->sStill.ulAudioReread = 1;
    if (!smmGiveData()) return;
    ReadStillAudio(audioKind, still, vobSti, next);
}

}  // namespace

// Sets up the engine for the movie cell that follows, then wakes the main input. The semaphore is
// held twice, once to fetch the STI and once to store the results, and is free while the streams
// are added.
u32 smmUpdateMVobAttributes(void) {
    if (!smmTakeData()) return VRM_FAILED;
    // A still keeps the next movie's STI in the high byte of usMVobType: 0x0302 gives 3. The low
    // byte, here 2, is the audio type that smmUpdateSVogAttributes reads.
    const u8 sti = gsSmmHandle.asCtx[Cur()].ulCellKind == VRM_SMM_VOB_STILL
                       ? static_cast<u8>(gsSmmHandle.asCtx[Cur()].usMVobType >> 8)
                       : gsSmmHandle.asCtx[Cur()].aucSti[1];
    if (!smmGiveData()) return VRM_FAILED;
    // AddMovieStreams is not handed the STI, so parameter 10 is set before the call. The old value
    // goes back if the streams cannot be added.
    const u32 saved = VRM_SPM_GetParam(10);
    VRM_SPM_SetParam(10, sti);
    MovieAudio audio{};
    const bool ok =
        AddMovieStreams(" smmUpdateMVobAttributes(): VRM_SRU_GetVideoAttributes() API Failed ",
                        " smmUpdateMVobAttributes(): VRM_SRU_GetAudioAttributes() API Failed ", &audio);
    if (!ok) {
        VRM_SPM_SetParam(10, saved);
        return VRM_FAILED;
    }
    if (!smmTakeData()) return VRM_FAILED;
    // The results go to the other context, since the current one still describes the cell that is
    // ending.
    tagVRM_PLAY_CONTEXT& other = gsSmmHandle.asCtx[Cur() ^ 1u];
    other.sMovie.ulAudioStream = audio.stream;
    other.sMovie.ulChannelMode = audio.mode;
    other.ulAspect = VRM_SPM_GetParam(13);
    if (!smmGiveData()) return VRM_FAILED;
    return PEiStreamCtrlResumeFromIdle(gsVrmHandle.pvPe, kMain) == 0 ? VRM_OK : VRM_FAILED;
}

// Sets up the engine for the still cell that follows `context`: the picture stream first, then the
// audio stream if the still has one. The main input is resumed and the old still released only
// after the results are stored.
u32 smmUpdateSVogAttributes(tagVRM_PLAY_CONTEXT* context) {
    if (!IsContext(context)) return VRM_FAILED;
    if (!smmTakeData()) return VRM_FAILED;
    u8 sVobSti = 0, sAaSti = 0;
    // Type 4 lies outside 1 to 3, so no audio stream is added unless one of the branches below
    // finds such a type.
    u32 audioType = 4;
    // Where the next still's STIs and audio type are kept depends on the kind of the cell now
    // ending.
    if (context->ulCellKind == VRM_SMM_VOB_MOVIE) {
        sVobSti = context->aucSti[2], sAaSti = context->aucSti[3];
        audioType = context->sMovie.ulNextStillAudioType;
    } else if (context->ulCellKind == VRM_SMM_VOB_STILL) {
        sVobSti = context->aucSti[3], sAaSti = static_cast<u8>(context->sStill.aulAudioWord[0]);
        audioType = context->usMVobType & 0xFFu;
    }
    if (!smmGiveData()) return VRM_FAILED;
    void* pe = gsVrmHandle.pvPe;
    if (!AddStillVideo(sVobSti, "smmUpdateSVogAttributes(): VRM_SRU_GetVideoAttributes() API Failed "))
        return VRM_FAILED;
    // These values are stored as they stand when the still has no audio.
    u32 mode = 4, kind = 2;
    if (audioType >= 1 && audioType <= 3) {
        // Type 1 gives kind 0 and type 2 gives kind 1. Type 3 gives kind 1 if parameter 15 is 1,
        // otherwise 0.
        kind = audioType == 2 || (audioType == 3 && VRM_SPM_GetParam(15) == 1) ? 1u : 0u;
        u32 channels = 0;
        if (!AddStillAudio(kind, sVobSti, sAaSti,
                           "smmUpdateSVogAttributes(): VRM_SRU_GetAudioAttributes() API Failed ", &channels))
            return VRM_FAILED;
        // Only a single-channel stream takes its mode from parameter 16.
        mode = channels == 1 ? VRM_SPM_GetParam(16) : 4u;
        // The look-ahead read the still's audio before its stream was added,
        // so the demultiplexer let it by and the flush clears what is left:
        // the still would never hear the audio that ends it. It is read
        // again; the reader stops first, or what it still sends of the first
        // read would follow the flush as a clip of its own, and that clip's
        // end would end the still.
        tagVRM_PLAY_CONTEXT* next = context == &gsSmmHandle.asCtx[0] ? &gsSmmHandle.asCtx[1] : &gsSmmHandle.asCtx[0];
        u8 still = 0, vobSti = 0;
        // Asked before the reader is stopped, because the answer decides both the stop and the
        // second read: without a still with audio in `next`, neither is done.
        const bool reread = StillWithAudio(next, &still, &vobSti);
        if (reread) (void)DRStopStream(gsVrmHandle.pvDr, static_cast<_tagDR_STREAM>(1));
        if (PEiStreamCtrlResumeFromIdle(pe, kAudio) != 0 || PEiStreamCtrlFlush(pe, kAudio) != 0)
            return VRM_FAILED;
        if (reread) ReadStillAudioAgain(kind, still, vobSti, next);
    }
    if (!smmTakeData()) return VRM_FAILED;
    // The results go to the context that is current now, which need not be the one passed in.
    tagVRM_PLAY_CONTEXT& cur = gsSmmHandle.asCtx[Cur()];
    cur.sStill.ulChannelMode = mode;
    cur.ulAspect = VRM_SPM_GetParam(13);
    cur.sStill.ulAudioKind = kind;
    if (!smmGiveData()) return VRM_FAILED;
    if (PEiStreamCtrlResumeFromIdle(pe, kMain) != 0) return VRM_FAILED;
    return PEiStreamCtrlStillOff(pe) == 0 ? VRM_OK : VRM_FAILED;
}

// Works in a fixed order: copy the context, post the repeat notices, then either stop or prepare
// the next cell's streams, and last send the end status. The notices are only queued here, so the
// task handles them after this call.
u32 smmHandleVobDecodeDone(tagVRM_PLAY_CONTEXT* d) {
    // Only the navigator's own two contexts are ever handed to the reader; a
    // null or foreign pointer from an event is not read.
    if (!IsContext(d)) return VRM_OK;
    const tagVRM_PLAY_CONTEXT& cur = gsSmmHandle.asCtx[Cur()];
    const tagVRM_PLAY_CONTEXT& other = gsSmmHandle.asCtx[Cur() ^ 1u];
    if (!smmTakeData()) return VRM_FAILED;
    // Everything needed later is copied in one hold, because the state changes and stream updates
    // below take the semaphore themselves.
    const u32 kind = d->ulCellKind, nextKind = d->ulNextCellKind, endMarker = d->ulEndMarker;
    const u32 request = d->ulRequestCode, cell = d->usCell;
    const u8 program = d->ucProgram, playlist = d->ucPlaylist;
    const u32 scope = d->ulScope;
    u32 ep = 0, limit = 0, lastStill = 0, audioType = 0, still = 0;
    // A finished entry point is reported only if it lies before the limit: index 2 plus offset 1
    // is 3, reported against a limit of 4 but not of 3. A movie is measured against the current
    // context and a still against the other one. Before a cell's last still both numbers stay 0,
    // so nothing is reported.
    if (kind == VRM_SMM_VOB_MOVIE) {
        ep = u32{d->sMovie.usEpIndex} + d->usEpOffset;
        limit = u32{cur.sMovie.usEpIndex} + cur.usEpOffset;
    } else {
        lastStill = d->sStill.ulLastStill, audioType = d->sStill.ulAudioType, still = d->aucSti[0];
        if (lastStill) {
            ep = u32{d->sStill.usEpIndex} + d->usEpOffset;
            limit = u32{other.sStill.usEpIndex} + other.usEpOffset;
        }
    }
    if (!smmGiveData()) return VRM_FAILED;
    const bool movie = kind == VRM_SMM_VOB_MOVIE;
    if (!movie && audioType == 0) return VRM_OK;  // its end comes from the still timer
    if (!movie) (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_STILL, still);
    if (movie || lastStill) (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_CELL, cell);
    if (ep < limit) (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_EP, ep);
    const bool forward = VRM_SPM_GetParam(32) == 1;
    // A movie ends the play only when running forward, and a still cell only at its last still.
    // With a repeat active, the end marker leads into the branch below instead.
    if (RepeatEnds() && endMarker == 1 && (movie ? forward : lastStill == 1)) {
        if (VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_STOP) != VRM_OK)
            return Log("smmHandleVobDecodeDone(): VRM_SMM_StateChange() API Failed ");
        // Set after the state change, because smmStopEntry clears the whole resume record.
        gsSmmHandle.sResume.ulEndFlag = 1;
        (void)VrmSendStatus(VRM_STATUS_STOPPED, 0);
    } else {
        if (VRM_SMM_GetState(VRM_SMM_VAR_MAIN) == VRM_SMM_STATE_TRICK) {
            if (request == VRM_REQ_PG_LAST_CELL) {
                bool failed = false;
                // When the step was taken over, the next program is already queued, so neither the
                // stream updates nor the end status follow.
                if (TrickReachedProgramEnd(program, scope, failed)) return failed ? VRM_FAILED : VRM_OK;
            } else if (request == VRM_REQ_PL_END && !forward) {
                (void)VRM_SMM_FlushMsg();
                (void)VRM_SMM_PostMsg(VRM_MSG_SRC_UOP, VRM_MSG_PL_PLAY, playlist);
                (void)VrmSendStatus(VRM_STATUS_PRES_TIME, 0);
            }
        }
        // Streams are set up again only when the kind of cell changes: 1 stands for a still and 0
        // for a movie. Movie to movie needs nothing, and still to still only the entry-point
        // check.
        if (movie && nextKind == 1) {
            if (smmUpdateSVogAttributes(d) != VRM_OK)
                return Log("smmHandleVobDecodeDone(): smmUpdateSVogAttributes() API Failed ");
        } else if (!movie) {
            if (nextKind == 0 && smmUpdateMVobAttributes() != VRM_OK)
                return Log("smmHandleVobDecodeDone():  smmUpdateMVobAttributes() API Failed ");
            if (smmHandleStillEpChange() != VRM_OK)
                return Log("smmHandleVobDecodeDone(): smmHandleStillEpChange() API Failed ");
        }
    }
    if (smmSendEndStatusEvent(request) != VRM_OK)
        return Log("smmHandleVobDecodeDone(): smmSendEndStatusEvent() API Failed ");
    return VRM_OK;
}

// Ends the still on show and moves to what follows. At normal speed a still with audio takes the
// first path, which ends it through smmHandleVobDecodeDone. Silent stills and stills shown during
// a scan run on timers and take the longer path, which does the same work itself.
u32 VRM_SMM_StillOff(void) {
    void* pe = gsVrmHandle.pvPe;
    void* dr = gsVrmHandle.pvDr;
    const i32 r = smmSignedRate();
    tagVRM_PLAY_CONTEXT* cur = &gsSmmHandle.asCtx[Cur()];
    tagVRM_PLAY_CONTEXT* other = &gsSmmHandle.asCtx[Cur() ^ 1u];
    if (!smmTakeData()) return VRM_FAILED;
    const u32 audioType = cur->sStill.ulAudioType, kind = cur->ulCellKind, changed = cur->ulStreamsChanged;
    const u32 endMarker = cur->ulEndMarker;
    if (!smmGiveData()) return VRM_FAILED;

    // The reader is stopped before the flush, so it cannot send more of the old clip into an input
    // just cleared.
    if (r == 1000 && kind == VRM_SMM_VOB_STILL && audioType != 0) {
        (void)DRStopStream(dr, static_cast<_tagDR_STREAM>(1));
        (void)PEiStreamCtrlFlush(pe, kAudio);
        // At the end marker no further still is prepared. A success is reported as VRM_NOT_TAKEN,
        // not VRM_OK.
        if (endMarker == 1) return smmHandleVobDecodeDone(cur) == VRM_OK ? VRM_NOT_TAKEN : VRM_FAILED;
        VRM_SPM_SetParam(41, 0);
        VRM_SPM_SetParam(42, 0);
        if (!smmTakeData()) return VRM_FAILED;
        // The other context holds the still that comes next; its number and STIs are copied so
        // that the semaphore is free while the stream is added and the read is made.
        const u8 nextStill = other->aucSti[0], nextVobSti = other->aucSti[1], nextAaSti = other->aucSti[2];
        if (!smmGiveData()) return VRM_FAILED;
        const u32 audioKind = StillAudioKind(audioType);
        if (!AddStillAudio(audioKind, nextVobSti, nextAaSti,
                           "VRM_SMM_StillOff(): VRM_SRU_GetAudioAttributes() API Failed ", nullptr))
            return VRM_FAILED;
        ReadStillAudio(audioKind, nextStill, nextVobSti, cur);
        (void)PEiStreamCtrlStillOff(pe);
        if (smmHandleVobDecodeDone(cur) != VRM_OK)
            return Log("VRM_SMM_StillOff(): smmHandleVobDecodeDone() API Failed ");
        // A begin of stream that was held back is announced now, and the parameter is cleared so
        // that it goes out once.
        if (VRM_SPM_GetParam(40) == 1) {
            (void)VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_STREAM_BEGIN);
            VRM_SPM_SetParam(40, 0);
        }
        return VRM_OK;
    }

    // At 1000 the still timer is the one in use, at other rates the trick timer. Both post the
    // same timeout message, so the rate tells which one to stop.
    if (OS_TimerStop(r == 1000 ? gsSmmHandle.ulStillTimer : gsSmmHandle.ulStillTrickTimer) != OS_OK)
        return VRM_FAILED;
    if (VRM_SPM_GetParam(40) == 1) {
        (void)VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_STREAM_BEGIN);
        VRM_SPM_SetParam(40, 0);
    }
    if (!smmTakeData()) return VRM_FAILED;
    const u32 request = cur->ulRequestCode, lastStill = cur->sStill.ulLastStill,
              nextKind = cur->ulNextCellKind;
    const u8 still = cur->aucSti[0], program = cur->ucProgram, playlist = cur->ucPlaylist;
    const u32 cell = cur->usCell, scope = cur->ulScope;
    u32 ep = 0, limit = 0;
    if (lastStill) {
        ep = u32{cur->sStill.usEpIndex} + cur->usEpOffset;
        limit = u32{other->sStill.usEpIndex} + other->usEpOffset;
    }
    if (!smmGiveData()) return VRM_FAILED;
    (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_STILL, still);
    if (lastStill) {
        (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_CELL, cell);
        if (ep < limit) (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_EP, ep);
    }
    // There are three outcomes. An end without repeat stops the play, and a still that is not the
    // end goes on to the next cell or still. An end with repeat active does neither: the notices
    // posted above have told the repeat manager, and only the end status is left to send.
    const bool ends = endMarker == 1 && lastStill == 1;
    if (ends && RepeatEnds()) {
        if (!smmTakeData()) return VRM_FAILED;
        // Added before the state change, because the stop entry saves the play position and the
        // still has now been shown in full: 4000 plus a still of 500 gives 4500.
        cur->ullCurTime += VRM_SRU_GetSVobPbTime(still);
        if (!smmGiveData()) return VRM_FAILED;
        if (VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_STOP) != VRM_OK)
            return Log("VRM_SMM_StillOff(): VRM_SMM_StateChange() API Failed ");
        // As after a decode done, this must follow the stop, which clears the resume record.
        gsSmmHandle.sResume.ulEndFlag = 1;
        (void)VrmSendStatus(VRM_STATUS_STOPPED, 0);
    } else if (!ends) {
        if (VRM_SMM_GetState(VRM_SMM_VAR_MAIN) == VRM_SMM_STATE_TRICK) {
            if (request == VRM_REQ_PG_LAST_CELL) {
                bool failed = false;
                if (TrickReachedProgramEnd(program, scope, failed)) return failed ? VRM_FAILED : VRM_OK;
            } else if (request == VRM_REQ_PL_END && VRM_SPM_GetParam(32) == 0) {
                // A backward scan has reached the start of the playlist. Direction and speed go
                // back to normal, and the playlist is queued to play from a host message, which
                // the flush before it cannot drop.
                VRM_SPM_SetParam(32, 1);
                VRM_SPM_SetParam(31, 1000);
                (void)VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_PLAY);
                (void)VRM_SMM_FlushMsg();
                (void)VRM_SMM_PostMsg(VRM_MSG_SRC_UOP, VRM_MSG_PL_PLAY, playlist);
                return VrmSendStatus(VRM_STATUS_PRES_TIME, 0) == 0 ? VRM_OK : VRM_FAILED;
            }
        }
        if (!smmTakeData()) return VRM_FAILED;
        cur->ullCurTime += VRM_SRU_GetSVobPbTime(still);
        if (!smmGiveData()) return VRM_FAILED;
        if (nextKind == 0) {
            // Stills in a scan are paced by the trick timer, so the engine gets the scan's rate
            // only when a movie follows. The sign becomes the direction: -2000 is passed as 2000
            // with 1 for backward.
            if (r != 1000) {
                _tagPE_ISTREAMCTRL_PLAYRATE rate{};
                (void)PEiStreamCtrlConfigPlayRateParam(pe, static_cast<u32>(r < 0 ? -r : r), r < 0 ? 1u : 0u,
                                                       &rate);
                (void)PEiStreamCtrlSetRate(pe, &rate);
            }
            if (smmUpdateMVobAttributes() != VRM_OK)
                return Log("VRM_SMM_StillOff(): smmUpdateMVobAttributes() API Failed ");
        } else if (nextKind == 1 || (changed && kind == VRM_SMM_VOB_STILL)) {
            // Also reached when the next cell's kind is not 1 but the streams changed within a
            // still cell.
            if (smmUpdateSVogAttributes(cur) != VRM_OK)
                return Log("VRM_SMM_StillOff(): smmUpdateSVogAttributes() API Failed ");
        }
        (void)PEiStreamCtrlStillOff(pe);
        if (smmHandleStillEpChange() != VRM_OK)
            return Log("VRM_SMM_StillOff(): smmHandleStillEpChange() API Failed ");
    }
    // The request was copied before the state could change, so the status matches the still that
    // has just ended.
    if (request != VRM_REQ_NONE && smmSendEndStatusEvent(request) != VRM_OK)
        return Log("VRM_SMM_StillOff(): smmSendEndStatusEvent() API Failed ");
    return VRM_OK;
}
