// Commands of the command task that keep the engine state and bracket the
// play-state handlers with the audio mute reasons.
#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_decode.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_strm_engine.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/log.h"

namespace strm_engine {

namespace {

// Rates in a play-rate block are counted in these units: 1000 is normal speed. SetRate and Still
// compare against it, and NormalRate builds a block with it for the two resume commands.
constexpr u32 kNormalRate = 1000;

// The block is value-initialised, so the fields not set here are zero, the direction included. A
// direction of 1 would make SetRate treat even rate 1000 as a trick mode.
_tagPE_ISTREAMCTRL_PLAYRATE NormalRate() {
    _tagPE_ISTREAMCTRL_PLAYRATE block{};
    block.frameParam = 1;
    block.rate = kNormalRate;
    return block;
}

// How many inputs must be attached before the engine is ready.
u32 InputsNeeded(i32 type) {
    // AttachInput tests its count with >=, so a type without a case of its own is ready after one
    // input, while BD-ROM stays configured with three of its four.
    switch (type) {
        case kTypeBdrom:
            return 4;
        case kTypeBdav:
            return 2;
        case kTypeDvdVr:
            return 2;
        default:
            return 1;
    }
}

// An empty slot is not attached, nor is a consumer in state 0, 1 or 5. Any other state value
// counts as attached, so a new consumer state needs a decision here.
bool Attached(const cPEConsumer* c) {
    if (!c) return false;
    // Copied once, so that the three comparisons judge the same value even if the state changes
    // meanwhile.
    const i32 state = c->m_ConsumerState;
    return state != 0 && state != 1 && state != 5;
}

// The checks that prefill and stop-one-stream share. 0 when the command may
// go on with the input's consumer.
u32 CheckInput(const Handle& h, const char* name, u32 input) {
    // A bad state is only remembered, because an input out of range must win over it. Input 5 on a
    // BD-ROM engine that is not ready logs both refusals and returns PE_INVALID_PARAM.
    u32 remembered = 0;
    if (h.EngineState < PE_ENGINE_STATE_READY) {
        AppLog("%s -- PE_INVALID_STATE", name);
        remembered = PE_INVALID_STATE;
    }
    const i32 type = h.StreamType;
    if (type == kTypeBdrom) {
        if (input >= 4) {
            AppLog("%s -- PE_INVALID_PARAM (BD input = %d)\n", name, static_cast<i32>(input));
            return PE_INVALID_PARAM;
        }
    } else if (type == kTypeDvdVr) {
        if (input >= 2) {
            AppLog("%s -- PE_INVALID_PARAM (DVD-VR input = %d)\n", name, static_cast<i32>(input));
            return PE_INVALID_PARAM;
        }
    } else if (input != 0) {
        AppLog("%s -- PE_INVALID_PARAM (input != INPUT_MAIN)", name);
        return PE_INVALID_PARAM;
    }
    if (remembered) return remembered;
    // Prefill and StopStream use the consumer pointer without a test of their own; they rely on
    // this check having refused an empty slot.
    if (!ConsumerOf(h, input)) return MissingConsumer(name, input);
    return 0;
}

// Zero: the words at byte offsets 16 and 20 of the platform record.
void ClearAudioOutputResetWords(const Handle& h) {
    // One lock spans the read and the write back, so nobody else who takes it can change the
    // configuration in between.
    PlatformLock lock(h);
    bdvd_audio_output_config config{};
    const bdvd_result got = bdvd_audio_output_get_config(&config);
    // After a failed read the record holds nothing worth writing back, so the set call is skipped.
    // On success only the two words change and the rest returns as it was read.
    if (got != bdvd_ok) {
        AppLog("%s(): ERROR - bdvd_audio_output_get_config() returned 0x%08x\n", "peiStrmEngine",
               static_cast<u32>(got));
        return;
    }
    config.reset_words[0] = 0;
    config.reset_words[1] = 0;
    const bdvd_result set = bdvd_audio_output_set_config(&config);
    if (set != bdvd_ok)
        AppLog("%s(): ERROR - bdvd_audio_output_set_config returned 0x%08x\n", "peiStrmEngine",
               static_cast<u32>(set));
}

}  // namespace

// State and type are recorded only when peiStrmConfig accepts the type; after a refusal both keep
// their earlier values. The mutes are reapplied first, whatever the outcome.
u32 Configure(Handle& h, const Command& c) {
    (void)peAudioReapplyMutes(h.hPE);
    const u32 result = peiStrmConfig(&h, I(c.a1), PlatformMutex(h));
    if (result == 0) {
        h.EngineState = PE_ENGINE_STATE_CONFIGURED;
        h.StreamType = I(c.a1);
    }
    return result;
}

u32 Reset(Handle& h, const Command& c) {
    // On failure nothing below runs: the mute reasons, the stream type and the engine state stay,
    // and the caller gets the handler's code.
    const u32 result = peiStrmReset(&h, PlatformMutex(h), c.a1 != 0);
    if (result != 0) return result;
    UnMute(h, kMuteResetAll);
    h.LastDecodeDonePrimary = 0xFFFFFFFF;
    h.LastDecodeDoneSecondary = 0xFFFFFFFF;
    h.PrimarySrcWidth = 0;
    h.PrimarySrcHeight = 0;
    h.StreamType = PE_ISTREAMCTRL_STREAM_TYPE_NONE;
    h.EngineState = PE_ENGINE_STATE_NOT_CONFIGURED;
    // This step can fail without changing the result: it logs its errors, and by then the engine
    // is already marked as not configured.
    ClearAudioOutputResetWords(h);
    return 0;
}

u32 AttachInput(Handle& h, const Command& c) {
    const u32 result =
        peiStrmAttachInputStream(h.EngineState, h.StreamType, I(c.a1), P<cStream>(c.a2), h.consumer);
    // Only a configured engine can move up to ready. An attach while it is already ready or
    // running leaves here, so a running engine is not set back to ready.
    if (result != 0 || h.EngineState != PE_ENGINE_STATE_CONFIGURED) return result;
    u32 attached = 0;
    // The whole array is counted, not just the input attached now, so the order of attaching does
    // not matter. On DVD-VR one attached consumer gives 1 of 2 and the engine stays configured;
    // the second makes it ready.
    for (const cPEConsumer* consumer : h.consumer)
        if (Attached(consumer)) ++attached;
    if (attached >= InputsNeeded(h.StreamType)) h.EngineState = PE_ENGINE_STATE_READY;
    return result;
}

u32 Prefill(Handle& h, const Command& c) {
    const u32 input = U(c.a1);
    if (const u32 refused = CheckInput(h, "peiStrmPrefill", input)) return refused;
    return ConsumerOf(h, input)->Prefill(I(c.a2), P<void>(c.a3));
}

u32 StopStream(Handle& h, const Command& c) {
    const u32 input = U(c.a1);
    if (const u32 refused = CheckInput(h, "peiStrmStopStream", input)) return refused;
    return ConsumerOf(h, input)->Stop();
}

u32 RunEngine(Handle& h, const Command&) {
    // The state becomes running only after this handler succeeds. The resume that follows has its
    // result dropped, so it cannot fail the command.
    const u32 result = peiStrmRun(h.EngineState, h.consumer, h.hPE);
    if (result != 0) return result;
    (void)peiStrmResume(&h);
    h.EngineState = PE_ENGINE_STATE_RUNNING;
    return 0;
}

u32 Stop(Handle& h, const Command& c) {
    // The reason is worked out once and kept, so that a refused stop lifts exactly the reason that
    // was set before it.
    const u32 mute = TrickMute(h);
    Mute(h, mute);
    const u32 stopped = peiStrmStop(h.EngineState, U(c.a1), h.consumer, h.hPE);
    if (stopped != 0) {
        UnMute(h, mute);
        return stopped;
    }
    // The engine counts as stopped from here on. If removing the secondary video then fails, the
    // caller gets that error although the state is already ready.
    h.EngineState = PE_ENGINE_STATE_READY;
    u32 result = peiStrmRemoveSecondaryVideo(&h);
    // A stream type that has no secondary video to remove is no failure of the stop.
    if (result == PE_NOT_SUPPORTED) {
        result = 0;
    } else if (result != 0) {
        AppLog("peiStrmEngine: Failed to remove secondary video");
    }
    if (c.a1 == 0 && h.GraphicsMode == 2) (void)PEiConfigureSetVideoPlaneVisible(h.hPE, 1, 0);
    return result;  // the trick-play mute stays until a later rate change
}

u32 Pause(Handle& h, const Command& c) {
    // Command 34 pauses the one stream named by a1; any other code that leads here pauses input 0
    // under the trick-play reason.
    const bool oneStream = c.code == 34;
    const u32 input = oneStream ? U(c.a1) : 0;
    // The pause of a single stream has mute reasons of its own, so that ResumeStream can lift the
    // one for its input and leave the other stream's pause and the trick-play mute alone.
    const u32 mute = oneStream ? (input == 0 ? kMutePausePrimary : kMutePauseSecondary) : TrickMute(h);
    Mute(h, mute);
    // An all-zero block, with rate 0, is the request to stand still.
    _tagPE_ISTREAMCTRL_PLAYRATE still{};
    const u32 result =
        peiStrmSetRate(h.EngineState, h.StreamType, &still, h.consumer, static_cast<i32>(input));
    // The wait comes whether or not the rate was accepted, so each pause holds up the command task
    // for at least about 50 ms.
    OS_TaskDelayMsec(50);
    if (result != 0) UnMute(h, mute);
    return result;
}

u32 PauseAtPts(Handle& h, const Command& c) {
    const i32 state = h.EngineState;
    if (state != PE_ENGINE_STATE_READY && state != PE_ENGINE_STATE_RUNNING) {
        AppLog("peiStrmPauseAtPTS -- PE_INVALID_STATE");
        return PE_INVALID_STATE;
    }
    cPEConsumer* main = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_MAIN);
    if (!main) return MissingConsumer("peiStrmPauseAtPTS", 0);
    return main->PauseAtPTS(U(c.a1));
}

u32 Still(Handle& h, const Command& c) {
    // Only the end of a still on BD-ROM needs the rate comparison below; switching a still on, or
    // any other stream type, goes straight to the handler.
    if (c.a1 != 0 || h.StreamType != kTypeBdrom) return peiStrmStillOnOff(h.EngineState, U(c.a1), h.consumer);
    _tagPE_ISTREAMCTRL_PLAYRATE before{};
    _tagPE_ISTREAMCTRL_PLAYRATE after{};
    (void)peiStrmGetRate(h.EngineState, h.StreamType, &before, h.consumer, 0);
    const u32 result = peiStrmStillOnOff(h.EngineState, 0, h.consumer);
    (void)peiStrmGetRate(h.EngineState, h.StreamType, &after, h.consumer, 0);
    // Ending the still can bring the rate back to normal without a rate command, so the trick-play
    // mute has to be lifted here. A change from 0 to 1000 lifts it; 1000 both before and after, or
    // a change to 2000, leaves it.
    if (after.rate != before.rate && after.rate == kNormalRate && after.direction == 0)
        UnMute(h, kMuteTrickBD);
    return result;
}

u32 Resume(Handle& h, const Command& c) {
    (void)peiStrmResume(&h);
    if (c.a2 != 0) {
        // Resume from idle: only the input's hold after begin of stream is lifted.
        const u32 input = U(c.a1);
        if (input >= PE_ISTREAMCTRL_INPUT_COUNT) {
            AppLog("peiStrmResume -- PE_INVALID_PARAM (input = %u)", input);
            return PE_INVALID_PARAM;
        }
        // An input without a consumer has no hold to lift and still gives success. Neither the
        // rate nor the mute reasons change on this path.
        if (cPEConsumer* consumer = ConsumerOf(h, input)) consumer->m_bHoldAfterBOS = 0;
        return 0;
    }
    _tagPE_ISTREAMCTRL_PLAYRATE normal = NormalRate();
    const u32 result = peiStrmSetRate(h.EngineState, h.StreamType, &normal, h.consumer, 0);
    if (result == 0) UnMute(h, TrickMute(h));
    return result;
}

u32 ResumeStream(Handle& h, const Command& c) {
    const u32 input = U(c.a1);
    _tagPE_ISTREAMCTRL_PLAYRATE normal = NormalRate();
    const u32 result = peiStrmSetRate(h.EngineState, h.StreamType, &normal, h.consumer, I(c.a1));
    // These are the counterparts of the reasons that Pause sets for command 34. If the rate is
    // refused the stream stays muted.
    if (result == 0 && input == 0) UnMute(h, kMutePausePrimary);
    if (result == 0 && input == 1) UnMute(h, kMutePauseSecondary);
    return result;
}

u32 Flush(Handle& h, const Command& c) {
    const u32 input = U(c.a1);
    const bool bdrom = h.StreamType == kTypeBdrom;
    cPEConsumer* consumer = ConsumerOf(h, input);
    // BD-ROM is muted only for the audio decoders that this input's consumer holds: with both, the
    // two reasons are joined in one mask; with none, nothing is muted. The same mask is lifted at
    // the end, also after a failure.
    u32 reasons = 0;
    if (!bdrom) {
        reasons = kMuteAudioChange;
    } else if (consumer) {
        if (consumer->m_hAudioDecoder) reasons |= kMuteFlushPrimary;
        if (consumer->m_hSecondaryAudioDecoder) reasons |= kMuteSecondary;
    }
    if (reasons) Mute(h, reasons);
    u32 result = peiStrmFlush(h.EngineState, h.StreamType, I(c.a1), h.consumer);
    // The secondary decoder is restarted only when the flushed input feeds it; a flush of another
    // input leaves it running.
    if (bdrom && WexaDecodeScnd && consumer &&
        (consumer->m_hSecondaryAudioDecoder || consumer->m_hSecondaryVideoDecoder)) {
        (void)PEiConfigureSetVideoPlaneVisible(h.hPE, 0, 0);
        PlatformLock lock(h);
        // The start below is tried even if this stop fails. Either failure replaces the flush
        // result with PE_FAILURE.
        if (bdvd_decode_stop(WexaDecodeScnd, false) != bdvd_ok) {
            AppLog("peiStrmEngine() - bdvd_decode_stop secondary FAILED!");
            result = PE_FAILURE;
        }
        if (bdvd_decode_start(WexaDecodeScnd, WexaDecodeWindowScnd) != bdvd_ok) {
            AppLog("peiStrmEngine() - bdvd_decode_start secondary FAILED!");
            result = PE_FAILURE;
        }
    }
    if (reasons) UnMute(h, reasons);
    h.fEvent11Once = 0;
    return result;
}

u32 Step(Handle& h, const Command& c) {
    const u32 mute = TrickMute(h);
    Mute(h, mute);
    // Rate 1 with the other fields zero asks for a step. After success the mute stays, and only a
    // refusal lifts it.
    _tagPE_ISTREAMCTRL_PLAYRATE step{};
    step.rate = 1;
    const u32 result = peiStrmSetRate(h.EngineState, h.StreamType, &step, h.consumer, I(c.a1));
    if (result != 0) UnMute(h, mute);
    return result;
}

u32 GetEngineState(Handle& h, const Command& c) {
    i32* out = P<i32>(c.a1);
    if (!out) return PE_NULL_POINTER;
    *out = h.EngineState;
    return 0;
}

u32 GetStreamState(Handle& h, const Command& c) {
    i32* out = P<i32>(c.a1);
    if (!out) return PE_NULL_POINTER;
    const u32 input = U(c.a2);
    if (input >= PE_ISTREAMCTRL_INPUT_COUNT) {
        AppLog("peiStrmGetStreamState -- PE_INVALID_PARAM (input = %u)", input);
        return PE_INVALID_PARAM;
    }
    i32 state = 0;
    // Consumer states are folded for the caller: 3 and 4 both read as 3, and 5 reads as 0. An
    // input without a consumer also reads as 0, with success.
    if (const cPEConsumer* consumer = ConsumerOf(h, input)) {
        switch (consumer->m_ConsumerState.load()) {
            case 1:
                state = 1;
                break;
            case 2:
                state = 2;
                break;
            case 3:
            case 4:
                state = 3;
                break;
            default:
                state = 0;
                break;
        }
    }
    *out = state;
    return 0;
}

u32 SetRate(Handle& h, const Command& c) {
    auto* block = P<_tagPE_ISTREAMCTRL_PLAYRATE>(c.a1);
    if (!block) {
        AppLog("peiStrmSetRate -- PE_NULL_POINTER");
        return PE_NULL_POINTER;
    }
    const u32 mute = TrickMute(h);
    // Rate 1000 with direction 0 is normal play; rate 1000 with direction 1, or rate 2000, is a
    // trick mode.
    const bool normal = block->rate == kNormalRate && block->direction != 1;
    // CD audio plays its trick modes audibly unless the switch asks otherwise.
    const bool audibleTrick = h.StreamType == kTypeCdda && !fMuteCDDATrickPlay;
    if (normal || audibleTrick)
        UnMute(h, mute);
    else
        Mute(h, mute);
    const u32 result = peiStrmSetRate(h.EngineState, h.StreamType, block, h.consumer, I(c.a2));
    // A refused rate turns the mute step around: a normal rate sets the reason again, and a trick
    // rate that was muted lifts it.
    if (result != 0) {
        if (normal)
            Mute(h, mute);
        else if (h.StreamType != kTypeCdda || fMuteCDDATrickPlay)
            UnMute(h, mute);
    }
    return result;
}

}  // namespace strm_engine
