// The reader's and the engine's callbacks. They run on those tasks, beside
// "VRMThread": they touch the play contexts only under the data semaphore and
// only post to the navigator, never wait for it.
#include <cstring>

#include "core/vrm/pbm/src/vrm_pbm_internal.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kInvalidEvent = 0x80000001u;
// The engine's mark for a record without a time stamp; the vsync handler must not compute with it.
constexpr u32 kNoTime = 0xFFFFFFFFu;

void* Pe() { return gsVrmHandle.pvPe; }

// Bit 0: the main input prefilled, bit 1 the second (a still's audio).
std::atomic<u8> gReadiness{0};

bool StillHasAudio(const tagVRM_PLAY_CONTEXT& c) { return c.sStill.ulAudioType != 0; }

// The first of two begin-of-stream notices goes to the state machine; a
// second before the decode done is kept for it.
void HandShake() {
    // 39 says that a begin was already posted, 40 that one more is waiting. 40 is a flag and not a
    // count, so a third notice before PostDecodeDone adds nothing.
    if (VRM_SPM_GetParam(39) == 1) {
        VRM_SPM_SetParam(40, 1);
    } else {
        (void)VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_STREAM_BEGIN);
        VRM_SPM_SetParam(39, 1);
    }
}

u32 BeginOfStream(tagVRM_PLAY_CONTEXT* c, u32 input) {
    // The fields are copied under the semaphore and the rest works on the copies, so the semaphore
    // is not held during the posts below. As in the other handlers here, 1 is returned when it
    // can't be taken or given.
    if (!smmTakeData()) return 1;
    const u32 kind = c->ulCellKind;
    const u32 request = c->ulRequestCode;
    const i32 rate = c->lRate;
    const u32 continuation = c->ulContinuation;
    const u32 changed = c->ulStreamsChanged;
    const bool hasAudio = StillHasAudio(*c);
    const bool audioInput = kind == VRM_SMM_VOB_STILL && input == 1;
    const bool reread = audioInput && c->sStill.ulAudioReread != 0;
    const bool begun = audioInput && c->sStill.ulAudioBegun != 0;
    // The reread mark is used up by this begin, while the begun mark stays set so that a later
    // read of the same audio is recognised.
    if (audioInput) c->sStill.ulAudioReread = 0, c->sStill.ulAudioBegun = 1;
    if (!smmGiveData()) return 1;
    // The still's audio read again once its stream was added: the streams are
    // set up, so the input plays on; the hand-shake counts this input's begin
    // once, from whichever read brought it first.
    if (reread && begun) return continuation == 0 ? 8u : 0u;
    u32 flags = 0;
    if (kind != VRM_SMM_VOB_STILL) {
        const i32 signedRate = smmSignedRate();
        const IFO_MVOBI* vob = gsIfoHandle.psMVobi;
        const bool seamlessVob = vob != nullptr && (vob->usVobType & 0x80u) != 0;
        // The flush is left out only when the object's type has bit 0x80, the rate is forward 1000
        // or 2000, and either programs are playing (parameter 0 is 0) or parameter 47 is set.
        const bool noFlush = seamlessVob && (signedRate == 1000 || signedRate == 2000) &&
                             (VRM_SPM_GetParam(0) == 0 || VRM_SPM_GetParam(47) != 0);
        if (continuation != 0 || noFlush) {
            // The last cell of a program at another rate needs the flush even here, because
            // DecodeDone then puts the engine back to the normal rate.
            const bool restore = request == VRM_REQ_PG_LAST_CELL && signedRate != 1000 && signedRate != 0;
            // Parameter 43 carries the decision to DecodeDone, which flushes the main input when
            // it is set. It goes together with bit 4 of the returned flags.
            VRM_SPM_SetParam(43, restore ? 1 : 0);
            flags = restore ? 4 : 0;
        } else {
            VRM_SPM_SetParam(43, 1);
            flags = 4;
        }
        // With continuation at 0, a play that needs the flush returns 12, and one that skips it at
        // rate 1000 returns 8.
        if (continuation == 0) flags |= 8;
        HandShake();
        return flags;
    }
    const u32 base = continuation == 0 ? 1 : 0;
    if (hasAudio && (rate == 1000 || rate == 0)) {
        // A still with audio begins on two inputs in either order. Each sets its bit in 41, input
        // 0 giving 1 and input 1 giving 2, and the hand-shake runs once, when both make 3. The
        // bits are then cleared for the next still.
        u32 bits = VRM_SPM_GetParam(41) | (input == 0 ? 1u : input == 1 ? 2u : 0u);
        VRM_SPM_SetParam(41, bits);
        if (VRM_SPM_GetParam(41) == 3) {
            VRM_SPM_SetParam(41, 0);
            HandShake();
        }
        flags = input == 0 ? base : 0;
    } else if (!hasAudio && rate == 0) {
        flags = 0;
    } else {
        HandShake();
        flags = base;
    }
    // A second read of the audio belongs to streams that are already set up, so it does not ask
    // for the change again.
    if (changed == 1 && !reread) flags |= 4;
    if (continuation == 0) flags |= 8;
    return flags;
}

u32 EndOfStream(tagVRM_PLAY_CONTEXT* c) {
    if (!smmTakeData()) return 1;
    const u32 marker = c->ulEndMarker;
    if (!smmGiveData()) return 1;
    return marker == 1 ? 8 : 0;
}

void AddVideo(u32 compression) {
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES attributes{};
    (void)PEiStreamCtrlGetDefaultVideoAttributes(Pe(), &attributes);
    (void)PEiStreamCtrlDemuxAddVideoPS(Pe(), 0xE0, static_cast<u32>(-1), PE_ISTREAMCTRL_INPUT_MAIN,
                                       static_cast<_tagPE_ISTREAMCTRL_VIDEO_TYPE>(smmVideoType(compression)),
                                       static_cast<_tagPE_ISTREAMCTRL_SYNC_MODE>(1), 0, &attributes);
}

void ApplyAspect(tagVRM_PLAY_CONTEXT* c, u32 code) {
    (void)PEiStreamCtrlSetVideoSrcAspectRatio(Pe(), smmAspectRatio(code));
    // Parameter 13 is updated even if the semaphore can't be taken; only the context's copy is
    // then left as it was. Callers must not hold the semaphore.
    VRM_SPM_SetParam(13, code);
    if (smmTakeData()) {
        c->ulAspect = code;
        (void)smmGiveData();
    }
}

void SetPalette(const u8* palette) {
    u8 buffer[48]{};
    // palette must point at 48 readable bytes, since the length isn't passed.
    std::memcpy(buffer, palette, sizeof buffer);
    (void)PEiConfigureSetSubPicPalette(Pe(), buffer, 48);
}

// The movie's streams for the next cell, where its stream information
// differs from this cell's.
void SetUpMovie(tagVRM_PLAY_CONTEXT* c, u8 own, u8 next, u32 stream, bool flushed) {
    u32 ownVideo[4]{};
    u32 nextVideo[4]{};
    // own is 0 when there is no current stream information, and everything is then set up anew. A
    // failed lookup is only logged; the set-up goes on with the arrays as they stand.
    if ((own != 0 && VRM_SRU_GetVideoAttributes(0, own, ownVideo) != VRM_SRU_OK) ||
        VRM_SRU_GetVideoAttributes(0, next, nextVideo) != VRM_SRU_OK)
        AppLog("PE_EVENT_DECODE_DONE:VRM_SRU_GetVideoAttributes() API Failed ");
    // Word 1 is the compression, 2 the format and 3 the aspect ratio. Video and aspect are touched
    // only where the two cells differ.
    if (own == 0 || ownVideo[1] != nextVideo[1]) AddVideo(nextVideo[1]);
    if (own == 0 || ownVideo[3] != nextVideo[3]) ApplyAspect(c, nextVideo[3]);
    (void)VRM_SMM_SetVideoFormat(nextVideo[2]);
    u32 ownAudio[4]{};
    u32 nextAudio[4]{};
    if (own != 0 && VRM_SRU_GetAudioAttributes(0, stream, own, ownAudio) != VRM_SRU_OK)
        AppLog("PE_EVENT_DECODE_DONE:VRM_SRU_GetAudioAttributes() API Failed ");
    if (VRM_SRU_GetAudioAttributes(0, stream, next, nextAudio) != VRM_SRU_OK)
        AppLog("PE_EVENT_DECODE_DONE: VRM_SRU_GetAudioAttributes() API Failed ");
    // After a flush the audio is added again even if both cells' attributes are the same.
    if (flushed || own == 0 || ownAudio[0] != nextAudio[0] || ownAudio[1] != nextAudio[1]) {
        (void)pbmAddAudio(stream, 0, nextAudio);
        // The dual mono mode is applied only when the audio changes to dual mono. The mode the
        // user chose last, kept in parameter 16, is carried over to the new cell and noted in the
        // context.
        if (ownAudio[1] != nextAudio[1] && nextAudio[1] == 1) {
            const u32 stored = smmDualMonoMode(VRM_SPM_GetParam(16));
            (void)PEiConfigureAMSetDualMonoMode(Pe(), stored);
            if (smmTakeData()) {
                c->sMovie.ulAudioStream = stream;
                c->sMovie.ulChannelMode = stored;
                (void)smmGiveData();
            }
        }
    }
    (void)PEiStreamCtrlDemuxAddSubpicPS(Pe(), 0xBD, 0x20);
    // The palette is the last 48 bytes of the stored entry. Entries count from 1, hence the range
    // check and the index of next - 1.
    if (next >= 1 && next <= IFO_MAX_STI)
        SetPalette(gsIfoHandle.asMVobSti[next - 1] + IFO_M_VOB_STI_SIZE - 48);
}

void PostDecodeDone(tagVRM_PLAY_CONTEXT* c) {
    (void)VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_DECODE_DONE, reinterpret_cast<uintptr_t>(c));
    // The begin that HandShake held back is posted after the decode done, so the state machine
    // finishes this cell before it hears of the next one.
    if (VRM_SPM_GetParam(40) == 1) {
        (void)VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_STREAM_BEGIN);
        VRM_SPM_SetParam(40, 0);
    }
}

u32 DecodeDone(tagVRM_PLAY_CONTEXT* c, u32 input) {
    if (!smmTakeData()) return 1;
    const u32 marker = c->ulEndMarker;
    const u32 kind = c->ulCellKind;
    bool flushed = false;
    bool setUp = false;
    if (VRM_SPM_GetParam(43) != 0) {
        // The semaphore is still held here, so the failing path has to give it back before it
        // returns.
        if (PEiStreamCtrlFlush(Pe(), PE_ISTREAMCTRL_INPUT_MAIN) != 0) {
            (void)smmGiveData();
            return 1;
        }
        // One request means one flush. The streams are set up again only if the next cell is of
        // the same kind; this path does not prepare a change between movie and still.
        VRM_SPM_SetParam(43, 0);
        flushed = true;
        setUp = c->ulCellKind == c->ulNextCellKind;
    } else if (c->ulStreamsChanged != 0) {
        setUp = c->ulCellKind == c->ulNextCellKind;
    }
    if (kind != VRM_SMM_VOB_STILL) {
        // For a movie, entry 0 is this cell's stream information and entry 1 the next one's; the
        // still path below uses entries 1 and 3. Without setUp these three values are not used.
        const u8 own = setUp ? c->aucSti[0] : 0;
        const u8 next = setUp ? c->aucSti[1] : 0;
        const u32 stream = setUp ? c->sMovie.ulAudioStream : 2;
        const u32 request = c->ulRequestCode;
        if (!smmGiveData()) return 1;
        // Called after the semaphore was given back, because SetUpMovie and ApplyAspect take it
        // themselves.
        if (setUp) SetUpMovie(c, own, next, stream, flushed);
        const i32 rate = smmSignedRate();
        // The same condition as in BeginOfStream: a scan that reaches the program's last cell ends
        // at the normal rate.
        if (request == VRM_REQ_PG_LAST_CELL && rate != 1000 && rate != 0) {
            _tagPE_ISTREAMCTRL_PLAYRATE normal{};
            (void)PEiStreamCtrlConfigPlayRateParam(Pe(), 1000, 0, &normal);
            (void)PEiStreamCtrlSetRate(Pe(), &normal);
        }
        // Flips between 0 and 1 at each cell that does not carry the end marker. It is done before
        // the decode done is posted, so the state machine finds the new value.
        if (marker == 0) VRM_SPM_SetParam(33, 1 - VRM_SPM_GetParam(33));
        PostDecodeDone(c);
        // The input waits idle while its streams are exchanged, so it resumes only after they have
        // been added.
        if (setUp) (void)PEiStreamCtrlResumeFromIdle(Pe(), static_cast<_tagPE_ISTREAMCTRL_INPUT>(input));
        return 0;
    }
    const bool hasAudio = StillHasAudio(*c);
    const i32 rate = c->lRate;
    const u8 ownVob = c->aucSti[1];
    const u8 nextVob = c->aucSti[3];
    if (!smmGiveData()) return 1;
    if (rate != 1000 && rate != 0) (void)VRM_SMM_StartStillTrickTimer();
    // A still without audio posts no decode done from here. At rate 1000 the still timer is
    // started, at other rates except 0 the trick timer was started above.
    if (!hasAudio) {
        if (rate == 1000) (void)VRM_SMM_StartStillTimer();
        return 0;
    }
    // Counts the two inputs as 41 does for the begins: the still is finished only when both
    // picture and audio are done, in whichever order they come.
    const u32 bits = VRM_SPM_GetParam(42) | (input == 0 ? 1u : input == 1 ? 2u : 0u);
    // Only the main input carries the picture, so the video, aspect and palette are exchanged on
    // its notice and not on the audio's.
    if (input == 0 && setUp) {
        u32 own[4]{};
        u32 next[4]{};
        if ((ownVob != 0 && VRM_SRU_GetVideoAttributes(1, ownVob, own) != VRM_SRU_OK) ||
            VRM_SRU_GetVideoAttributes(1, nextVob, next) != VRM_SRU_OK)
            AppLog("PE_EVENT_DECODE_DONE : VRM_SRU_GetVideoAttributes() API Failed ");
        if (ownVob == 0 || own[1] != next[1]) AddVideo(next[1]);
        if (ownVob == 0 || own[3] != next[3]) ApplyAspect(c, next[3]);
        (void)VRM_SMM_SetVideoFormat(next[2]);
        (void)PEiStreamCtrlDemuxAddSubpicPS(Pe(), 0xBD, 0x20);
        if (nextVob >= 1 && nextVob <= IFO_MAX_STI) SetPalette(gsIfoHandle.asSVobSti[nextVob - 1].aucColor);
        if (PEiStreamCtrlResumeFromIdle(Pe(), PE_ISTREAMCTRL_INPUT_MAIN) != 0) return 1;
    }
    VRM_SPM_SetParam(42, bits);
    if (VRM_SPM_GetParam(42) == 3) {
        VRM_SPM_SetParam(42, 0);
        // The old picture is flushed and the still released before the state machine is told,
        // since its next cell may follow at once.
        if (PEiStreamCtrlFlush(Pe(), PE_ISTREAMCTRL_INPUT_MAIN) != 0) return 1;
        (void)PEiStreamCtrlStillOff(Pe());
        PostDecodeDone(c);
    }
    if (setUp) (void)PEiStreamCtrlResumeFromIdle(Pe(), static_cast<_tagPE_ISTREAMCTRL_INPUT>(input));
    return 0;
}

u32 PresStart() {
    const u32 code = VRM_SPM_GetParam(38);
    // Codes above the scan codes mean that nothing is pending, so most picture starts end here
    // without a status.
    if (code > VRM_STATUS_PRES_BWD_SCAN) return 0;
    // The scan codes carry the rate's magnitude from parameter 31; the others carry 0.
    const u32 argument = code < VRM_STATUS_PRES_FWD_SCAN ? 0 : VRM_SPM_GetParam(31);
    // Cleared before sending, so the operation is reported at its first presentation start and not
    // again at later ones.
    VRM_SPM_SetParam(38, VRM_STATUS_NOTHING_PENDING);
    (void)VrmSendStatus(code, argument);
    return 0;
}

}  // namespace

u32 pbmRunStreamWhenReady(tagVRM_PLAY_CONTEXT* c, u32 input) {
    if (!smmTakeData()) return 1;
    const u32 kind = c->ulCellKind;
    const bool hasAudio = StillHasAudio(*c);
    if (!smmGiveData()) return 1;
    // A movie has a single input to wait for and runs as soon as it is prefilled.
    if (kind != VRM_SMM_VOB_STILL) {
        (void)PEiStreamCtrlRun(Pe());
        return 0;
    }
    const i32 rate = smmSignedRate();
    // At rate 1000 a still with audio waits for both inputs: the first prefill gives 1 or 2 and
    // returns, the second makes 3 and starts the engine. The bits are cleared before the run so
    // that the next still counts from nothing.
    if (hasAudio && rate == 1000) gReadiness.fetch_or(input == 0 ? 1 : input == 1 ? 2 : 0);
    if (gReadiness.load() != 3 && hasAudio && (rate == 1000 || rate == 0)) return 0;
    gReadiness.store(0);
    (void)PEiStreamCtrlRun(Pe());
    return 0;
}

u32 pbmHandleVsyncEvent(tagVRM_PLAY_CONTEXT* c, const tagPE_ISTREAMCTRL_PTS_RECORD* r) {
    if (!smmTakeData()) return 1;
    bool dualMono = false;
    if (c->ulCellKind != VRM_SMM_VOB_STILL) {
        if (r->pts == 0 || r->pts == kNoTime) return smmGiveData() ? 0 : 1;
        dualMono = pbmStreamMarkedDualMono(c->aucSti[0], c->sMovie.ulAudioStream);
        tagVRM_MOVIE_TAIL& m = c->sMovie;
        // The record's time counts in steps twice as large as the stored times, so it is doubled
        // before it is compared with the entry points.
        const u64 time = static_cast<u64>(r->pts) * 2;
        if (m.psEp != nullptr) {
            if (VRM_SPM_GetParam(32) == 1) {
                // At most one entry point is passed per record; if several were crossed, the
                // following records catch up. The offset turns the index within the cell into one
                // over the whole play.
                if (m.usEpIndex < m.usEpCount && m.psEp[m.usEpIndex].ullTime < time) {
                    (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_EP, m.usEpIndex + c->usEpOffset);
                    ++m.usEpIndex;
                }
            } else if (m.usEpIndex >= 2 && m.usEpIndex <= m.usEpCount &&
                       time < m.psEp[m.usEpIndex - 1].ullTime) {
                (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_EP);
                // Going backward the index drops by one when the time falls before the entry point
                // last passed: at index 3 that is psEp[2]. It does not go below 1 here.
                --m.usEpIndex;
            }
        }
        // Halving the start brings it to the record's steps; the difference is then doubled back.
        // A start of 180000 and a record of 135000 give (135000 - 90000) * 2 = 90000. The
        // subtraction is done in 32 bits, so a counter that wraps within the cell still gives the
        // right distance.
        const u32 elapsed = (r->pts - static_cast<u32>(m.ullCellStartPts / 2)) * 2;
        c->ullCurTime = elapsed + m.ullStartTime;
    } else if (StillHasAudio(*c) && r->pts2 != kNoTime) {
        const tagVRM_STILL_TAIL& s = c->sStill;
        // A still's picture does not move, so its time is taken from the audio's stamp. Without
        // audio or without a stamp the current time is left as it was.
        c->ullCurTime = s.ullStartTime + s.ullStillOffset +
                        static_cast<u64>((r->pts2 - static_cast<u32>(s.ullAudioOffset / 2)) * 2u);
    }
    if (!smmGiveData()) return 1;
    if (!dualMono) return 0;
    // The decoder is asked only for marked streams, and after the semaphore was released, so the
    // navigator isn't kept waiting by the engine.
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES decoder{};
    if (PEiStreamCtrlGetAudioAttributes(Pe(), 0, &decoder) != 0) return 0;
    const u32* words = reinterpret_cast<const u32*>(&decoder);
    const u32 channels = words[1];
    const u32 mode = words[2];
    u32 next = 4;
    // Mode 4 from a dual mono decoder is turned into 0, in the engine and in the record, as
    // VRM_PBM_AudioSelect does for the same request.
    if (channels == 1 && mode == 4) {
        (void)PEiConfigureAMSetDualMonoMode(Pe(), 0);
        next = 0;
    } else if (channels == 1) {
        next = smmDualMonoMode(mode);
    }
    if (!smmTakeData()) return 1;
    // Taken again for the write, which happens only on a change, so a steady mode is not logged at
    // every record.
    if (next != c->sMovie.ulChannelMode) {
        if (channels == 1 && mode != 4)
            AppLog("%s eDualMonoMode set:%d->%d\n", "pbmHandleVsyncEvent", c->sMovie.ulChannelMode, next);
        c->sMovie.ulChannelMode = next;
    }
    return smmGiveData() ? 0 : 1;
}

u32 pbmHandleDrEvent(void*, _tagDR_EVENT_CODE code, void*) {
    const i32 value = static_cast<i32>(code);
    // As a signed value, a code below zero is caught by the first test. Unknown codes are logged
    // and answered with 0, but those from 6 up with -1.
    if (value < 0 || code == DR_EVENT_PLAY || code == DR_EVENT_CLIP_READ) {
        AppLog("%s, %d: Unknown DR eDrEvent = %d", __FILE__, __LINE__, value);
        return 0;
    }
    if (value >= 6) {
        AppLog("%s, %d: DR_EVENT_CODE_INVALID", __FILE__, __LINE__);
        return static_cast<u32>(-1);
    }
    // A read error is already a host event: it goes to the host as one
    // rather than through the navigator's codes, which have none for it.
    if (code == DR_EVENT_ERROR && UsrSendStatusEvent(USR_EVENT_READ_ERROR, 19) != 0)
        AppLog("%s, %d: DR_EVENT_INVALID", __FILE__, __LINE__);
    return 0;
}

// Only the navigator's own two contexts are followed; anything else (a null,
// or a clip of some earlier user of the engine) is ignored.
static tagVRM_PLAY_CONTEXT* Ctx(void* context) {
    // The pointer is only compared, not followed, so a context that no longer exists does no harm
    // here.
    for (tagVRM_PLAY_CONTEXT& c : gsSmmHandle.asCtx)
        if (context == &c) return &c;
    return nullptr;
}

u32 pbmHandlePeEvent(void*, u64 event, void* data) {
    // Events lie within the low 32 bits, up to 0x80000000. A null data pointer is refused here
    // because the cases below read through it without checking.
    if ((event >> 32) != 0 || event > 0x80000000ull || data == nullptr) {
        AppLog(" %d: PE_EVENT_INVALID", __LINE__);
        return kInvalidEvent;
    }
    // The cast is made before the kind of event is known; stream may be read only in the cases
    // whose data has this layout.
    const auto stream = static_cast<tagPE_CONSUMER_EVENT_STREAM*>(data);
    switch (event) {
        case PE_EVENT_BEG_OF_STREAM: {
            const auto* bos = static_cast<tagPE_CONSUMER_EVENT_BOS*>(data);
            return Ctx(bos->context) ? BeginOfStream(Ctx(bos->context), bos->input) : 0;
        }
        case PE_EVENT_END_OF_STREAM:
            return Ctx(stream->context) ? EndOfStream(Ctx(stream->context)) : 0;
        case PE_EVENT_STREAM_HOOK:
        case PE_EVENT_BOS_HOLD:
            return 0;
        case PE_EVENT_ASYNC_PREFILL:
            return Ctx(stream->context) ? pbmRunStreamWhenReady(Ctx(stream->context), stream->input) : 0;
        case PE_EVENT_PTS: {
            const auto* r = static_cast<tagPE_ISTREAMCTRL_PTS_RECORD*>(data);
            return Ctx(r->context) ? pbmHandleVsyncEvent(Ctx(r->context), r) : 0;
        }
        case PE_EVENT_DECODE_DONE: {
            const auto* d = static_cast<tagPE_CONSUMER_EVENT_DECODE_DONE*>(data);
            return Ctx(d->context) ? DecodeDone(Ctx(d->context), d->input) : 0;
        }
        case PE_EVENT_PRES_START: {
            const auto* p = static_cast<tagPE_CONSUMER_EVENT_PRES_START*>(data);
            return Ctx(p->context) ? PresStart() : 0;
        }
        case PE_EVENT_THUMBNAIL_DONE:
        case PE_EVENT_THUMBNAIL_FAILED: {
            const auto* t = static_cast<tagPE_CONSUMER_EVENT_THUMBNAIL*>(data);
            // Thumbnail events pass their context on unchecked by Ctx, since it need not be one of
            // the two play contexts.
            return pbmHandleThumbnailEvent(static_cast<u32>(event), t->input, t->context);
        }
        default:
            AppLog("%d: Unknown PE event = 0x%.8llx", __LINE__, static_cast<unsigned long long>(event));
            return 0;
    }
}
