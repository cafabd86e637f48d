// Play-state control: attach, run, stop, flush, still, play rate and the
// decode-done request on the consumers of the configured stream type and on
// the platform decoders, the trick-play mutes around a resume, closing the
// secondary decoder and the short audio silence. The command task owns the
// engine state; these handlers only test it.
#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_graphics.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl/pe_strm_handlers_internal.h"
#include "util/log.h"

namespace {

using pe_strm::PlatformLock;

// peiStrmResume picks one of these two mute reasons: BD-ROM takes the decoder value below, every
// other stream type takes this one.
constexpr u32 kMuteTrickPlayOutputs = 1;
constexpr u32 kMuteTrickPlayDecoders = 6;  // primary and secondary decoder
// The number of the sound that peAudioPlayShortSilence opens, starts, stops and closes; all four
// calls have to name the same one.
constexpr u32 kSilenceSound = 2;

// An exact match against two states, unlike the ordered comparison in peiStrmRun: a state beyond
// the two named is refused as well.
bool StateIn(i32 state, i32 a, i32 b) { return state == a || state == b; }

// Inputs that attach and flush accept.
bool InputValid(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input) {
    // The input arrives from the caller unchecked and later serves as an array index, so the lower
    // bound is tested as well as the upper one.
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM) return input >= 0 && input <= PE_ISTREAMCTRL_INPUT_TS;
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR || type == PE_ISTREAMCTRL_STREAM_TYPE_BDAV)
        return input == PE_ISTREAMCTRL_INPUT_MAIN || input == PE_ISTREAMCTRL_INPUT_PG;
    // Every type not named above, PE_ISTREAMCTRL_STREAM_TYPE_NONE included, has the main input
    // only.
    return input == PE_ISTREAMCTRL_INPUT_MAIN;
}

// Gives null for a missing array, an index outside it and an empty slot alike, so callers need a
// single test. The range is checked before the array is read.
cPEConsumer* ConsumerAt(cPEConsumer** consumers, _tagPE_ISTREAMCTRL_INPUT input) {
    return consumers && input >= 0 && input < PE_ISTREAMCTRL_INPUT_COUNT ? consumers[input] : nullptr;
}

// A refusal for an input whose consumer is missing, instead of a null call.
u32 NoConsumer(const char* name, _tagPE_ISTREAMCTRL_INPUT input) {
    AppLog("%s -- no consumer for input %d -- PE_INVALID_STATE", name, input);
    return PE_INVALID_STATE;
}

// BD-ROM's pg input carries the picture-in-picture streams: after its flush
// or decode-done request the secondary decoder starts over.
u32 RestartSecondaryForPg(const char* name, _tagPE_ISTREAMCTRL_STREAM_TYPE type,
                          _tagPE_ISTREAMCTRL_INPUT input, cPEConsumer** consumers, u32 result) {
    // Reached after a refused or failed request too. The caller's result passes through unchanged
    // unless one of the decoder calls below fails.
    if (type != PE_ISTREAMCTRL_STREAM_TYPE_BDROM || input != PE_ISTREAMCTRL_INPUT_PG) return result;
    const cPEConsumer* pg = ConsumerAt(consumers, PE_ISTREAMCTRL_INPUT_PG);
    // One of the two handles is enough: a pg consumer with secondary audio but no secondary video
    // still gets the restart. With both null the secondary decoder is left alone.
    if (!pg || (!pg->m_hSecondaryVideoDecoder.load() && !pg->m_hSecondaryAudioDecoder.load())) return result;
    // Held across stop and start, so that no other holder of this mutex meets the decoder between
    // the two.
    PlatformLock lock(g_bdvdMutex);
    if (bdvd_decode_stop(WexaDecodeScnd, true) != bdvd_ok) {
        AppLog("%s() - bdvd_decode_stop secondary FAILED!", name);
        // A failed stop is recorded, but the start is still tried.
        result = PE_FAILURE;
    }
    if (bdvd_decode_start(WexaDecodeScnd, WexaDecodeWindowScnd) != bdvd_ok) {
        AppLog("%s() - bdvd_decode_start secondary FAILED!", name);
        return PE_FAILURE;
    }
    return result;
}

// The rate counts in thousandths, so 1000 is normal speed. Direction 1 at 1000 is still a trick
// mode, and so is 2000 in any direction.
bool IsNormalRate(const _tagPE_ISTREAMCTRL_PLAYRATE& rate) {
    return rate.rate == 1000 && rate.direction != 1;
}

}  // namespace

// Hands a stream to the consumer of its input. Only the configured state will do, whereas flush,
// stop and the rate handlers ask for ready or running. The state is tested before the input, so a
// call wrong in both reports PE_INVALID_STATE.
u32 peiStrmAttachInputStream(i32 state, _tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input,
                             cStream* stream, cPEConsumer** consumers) {
    static const char* const kName = "peiStrmAttachInputStream";
    if (state != PE_ENGINE_STATE_CONFIGURED) {
        AppLog("%s -- PE_INVALID_STATE", kName);
        return PE_INVALID_STATE;
    }
    if (!InputValid(type, input)) {
        if (type == PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR)
            AppLog("peiStrmAttachInputStream -- PE_INVALID_PARAM %d\n", input);
        else
            AppLog("peiStrmAttachInputStream -- PE_INVALID_PARAM");
        return PE_INVALID_PARAM;
    }
    cPEConsumer* consumer = ConsumerAt(consumers, input);
    if (!consumer) return NoConsumer(kName, input);
    return consumer->AttachInputStream(stream, input);
}

// Starts the platform decoders, then the consumers, and stops all consumers again if anything
// failed. A call in a state beyond ready skips the decoder start and goes straight to the
// consumers.
u32 peiStrmRun(i32 state, cPEConsumer** consumers, void* pe) {
    if (state < PE_ENGINE_STATE_READY) {
        AppLog("peiStrmRun -- PE_INVALID_STATE");
        return PE_INVALID_STATE;
    }
    // Cleared before any decoder or consumer starts, so that a value left from an earlier run does
    // not count for this one.
    fMainStarted = 0;
    u32 result = PE_SUCCESS;
    if (state == PE_ENGINE_STATE_READY) {
        // The mutex covers the decoder starts and is released at the end of this block, before the
        // consumers run.
        PlatformLock lock(pe_strm::MutexOf(pe));
        struct Pair {
            bdvd_decode* decoder;
            bdvd_decode_window* window;
            const char* failure;
        };
        for (const Pair& p :
             {Pair{WexaDecode, WexaDecodeWindow, "peiStrmRun() - bdvd_decode_start primary FAILED!"},
              Pair{WexaDecodeScnd, WexaDecodeWindowScnd,
                   "peiStrmRun() - bdvd_decode_start secondary FAILED!"}}) {
            // A decoder that is not open is skipped and does not count as a failure. A failed
            // start does not end the loop, so the other decoder still gets its turn.
            if (!p.decoder) continue;
            if (bdvd_decode_start(p.decoder, p.window) != bdvd_ok) {
                AppLog("%s", p.failure);
                result = PE_FAILURE;
            }
            (void)bdvd_decode_notify_wait(p.decoder, bdvd_decode_event_video_presentation_start,
                                          bdvd_decode_notify_arm, 0);
            (void)bdvd_decode_notify_wait(p.decoder, bdvd_decode_event_audio_presentation_start,
                                          bdvd_decode_notify_arm, 0);
        }
    }
    // Entered even if a decoder failed to start. If consumer 1 refuses after consumer 0 ran, the
    // loop ends there, later ones are not started, and the block below stops every consumer
    // present, including those two.
    for (u32 i = 0; i < PE_ISTREAMCTRL_INPUT_COUNT; ++i) {
        if (cPEConsumer* c = consumers[i]; c && c->Run() != PE_SUCCESS) {
            result = PE_FAILURE;
            break;
        }
    }
    if (result != PE_SUCCESS) {
        // Nothing may keep running after a failed run, not even a consumer
        // that was never started.
        for (u32 i = 0; i < PE_ISTREAMCTRL_INPUT_COUNT; ++i)
            if (cPEConsumer* c = consumers[i]) (void)c->Stop();
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

// Stops the consumers in the ready or running state, then the platform decoders in any state. A
// wrong state is therefore reported to the caller, yet the decoders are stopped all the same.
u32 peiStrmStop(i32 state, u32 stopMode, cPEConsumer** consumers, void* pe) {
    u32 result = PE_SUCCESS;
    if (StateIn(state, PE_ENGINE_STATE_READY, PE_ENGINE_STATE_RUNNING)) {
        // The consumers go in this fixed order, 2 and 3 before 0 and 1, and all of them before the
        // decoders they feed.
        for (u32 i : {2u, 3u, 0u, 1u})
            if (cPEConsumer* c = consumers[i]) (void)c->Stop();
    } else {
        AppLog("peiStrmStop -- PE_INVALID_STATE");
        result = PE_INVALID_STATE;
    }
    // Gathered over all consumers after their stop: a flag stays false when no consumer holds that
    // kind of decoder handle. If consumer 0 holds a video handle and none holds audio, the primary
    // video stream stays selected and the audio stream may be deselected below.
    bool video = false, secondaryVideo = false, audio = false, secondaryAudio = false;
    for (u32 i = 0; i < PE_ISTREAMCTRL_INPUT_COUNT; ++i) {
        if (const cPEConsumer* c = consumers[i]) {
            video |= c->m_hVideoDecoder.load() != nullptr;
            secondaryVideo |= c->m_hSecondaryVideoDecoder.load() != nullptr;
            audio |= c->m_hAudioDecoder.load() != nullptr;
            secondaryAudio |= c->m_hSecondaryAudioDecoder.load() != nullptr;
        }
    }
    // Without an engine or a stream handle the type counts as NONE, which gets no exception from
    // the audio deselection.
    const tagISTREAMCTRLHANDLE* handle = pe ? static_cast<const tagPEHANDLE*>(pe)->hIStreamCtrl.load() : nullptr;
    const auto type = handle ? handle->StreamType.load() : PE_ISTREAMCTRL_STREAM_TYPE_NONE;
    const bool hold = stopMode != 0;
    PlatformLock lock(pe_strm::MutexOf(pe));
    // Read once into a local, so that the null test and the calls below work on the same decoder.
    if (bdvd_decode* primary = WexaDecode) {
        (void)bdvd_decode_stop(primary, hold);
        // The display side is reset together with the primary decoder. Failures here are logged
        // and leave the result as it is.
        if (bdvd_dfb_ext_set_video_status(0) != bdvd_ok) AppLog("peiStrmStop -- failed to set video status!");
        if (bdvd_dfb_ext_set_current_pts(0) != bdvd_ok)
            AppLog("%s: Failed call to bdvd_dfb_ext_set_current_pts\n", "peiStrmStop");
        if (fEnableStreamDeselect == 1) {
            if (!video) (void)bdvd_decode_deselect_video_stream(primary);
            // BD-ROM and type 8 keep their placeholder audio stream selected.
            if (!audio && type != PE_ISTREAMCTRL_STREAM_TYPE_BDROM && type != PE_ISTREAMCTRL_STREAM_TYPE_8)
                (void)bdvd_decode_deselect_audio_stream(primary);
        }
    }
    if (bdvd_decode* secondary = WexaDecodeScnd) {
        (void)bdvd_decode_stop(secondary, hold);
        // The secondary decoder has no exception by stream type: each kind without a handle is
        // deselected.
        if (fEnableStreamDeselect == 1) {
            if (!secondaryVideo) (void)bdvd_decode_deselect_video_stream(secondary);
            if (!secondaryAudio) (void)bdvd_decode_deselect_audio_stream(secondary);
        }
    }
    return result;
}

// The refusals set the result instead of returning, so that every path ends in
// RestartSecondaryForPg. State, input and consumer are tested in that order, and the first that
// fails decides the code.
u32 peiStrmFlush(i32 state, _tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input,
                 cPEConsumer** consumers) {
    static const char* const kName = "peiStrmFlush";
    u32 result;
    if (!StateIn(state, PE_ENGINE_STATE_READY, PE_ENGINE_STATE_RUNNING)) {
        AppLog("peiStrmFlush -- PE_INVALID_STATE");
        result = PE_INVALID_STATE;
    } else if (!InputValid(type, input)) {
        if (type == PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR)
            AppLog("peiStrmFlush -- PE_INVALID_PARAM (DVD-VR input = %d)\n", input);
        else if (type == PE_ISTREAMCTRL_STREAM_TYPE_BDAV)
            AppLog("peiStrmFlush -- PE_INVALID_PARAM (BDAV input = %d)\n", input);
        else
            AppLog("peiStrmFlush -- PE_INVALID_PARAM");
        result = PE_INVALID_PARAM;
    } else if (cPEConsumer* consumer = ConsumerAt(consumers, input)) {
        result = consumer->Flush(1);
    } else {
        result = NoConsumer(kName, input);
    }
    return RestartSecondaryForPg(kName, type, input, consumers, result);
}

// Built like peiStrmFlush, but the engine must be running, and BDAV accepts the main input only.
u32 peiStrmRequestDecodeDoneEvent(i32 state, _tagPE_ISTREAMCTRL_STREAM_TYPE type,
                                  _tagPE_ISTREAMCTRL_INPUT input, cPEConsumer** consumers) {
    static const char* const kName = "peiStrmRequestDecodeDoneEvent";
    u32 result;
    // This is the rule for the types not named below. The pg input is thus valid for BD-ROM and
    // DVD-VR and refused for BDAV.
    bool valid = input == PE_ISTREAMCTRL_INPUT_MAIN;
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM) valid = input >= 0 && input <= PE_ISTREAMCTRL_INPUT_TS;
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR)
        valid = input == PE_ISTREAMCTRL_INPUT_MAIN || input == PE_ISTREAMCTRL_INPUT_PG;
    if (state != PE_ENGINE_STATE_RUNNING) {
        AppLog("%s -- PE_INVALID_STATE\n", kName);
        result = PE_INVALID_STATE;
    } else if (!valid) {
        if (type == PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR)
            AppLog("peiStrmRequestDecodeDoneEvent -- PE_INVALID_PARAM (DVD-VR input = %d)\n", input);
        else
            AppLog("%s -- PE_INVALID_PARAM\n", kName);
        result = PE_INVALID_PARAM;
    } else if (cPEConsumer* consumer = ConsumerAt(consumers, input)) {
        result = consumer->RequestDecodeDoneEvent();
    } else {
        result = NoConsumer(kName, input);
    }
    return RestartSecondaryForPg(kName, type, input, consumers, result);
}

u32 peiStrmStillOnOff(i32 state, u32 on, cPEConsumer** consumers) {
    if (state != PE_ENGINE_STATE_RUNNING) {
        AppLog("peiStrmStillOnOff -- PE_INVALID_STATE");
        return PE_INVALID_STATE;
    }
    cPEConsumer* main = ConsumerAt(consumers, PE_ISTREAMCTRL_INPUT_MAIN);
    if (!main) return NoConsumer("peiStrmStillOnOff", PE_ISTREAMCTRL_INPUT_MAIN);
    return main->StillOnOff(static_cast<int>(on));
}

// Sets the rate on the chosen consumer and, for BD-ROM, on the transport-stream consumer too. The
// second step waits for the first to succeed, so a rate the chosen consumer refuses is not passed
// on.
u32 peiStrmSetRate(i32 state, _tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_PLAYRATE* rate,
                   cPEConsumer** consumers, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!StateIn(state, PE_ENGINE_STATE_READY, PE_ENGINE_STATE_RUNNING)) {
        AppLog("peiStrmSetRate -- PE_INVALID_STATE");
        return PE_INVALID_STATE;
    }
    cPEConsumer* consumer = ConsumerAt(consumers, input);
    // Refused without a log line, unlike the missing consumer in peiStrmGetRate.
    if (!consumer) return PE_INVALID_STATE;
    const u32 result = consumer->SetRate(rate);
    if (result != PE_SUCCESS) return result;
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM) {
        if (cPEConsumer* ts = consumers[PE_ISTREAMCTRL_INPUT_TS]) return ts->SetRate(rate);
    }
    return PE_SUCCESS;
}

// Copies the consumer's current rate into the caller's record. On any refusal the record is left
// untouched.
u32 peiStrmGetRate(i32 state, _tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_PLAYRATE* rate,
                   cPEConsumer** consumers, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!StateIn(state, PE_ENGINE_STATE_READY, PE_ENGINE_STATE_RUNNING)) {
        AppLog("peiStrmGetRate -- PE_INVALID_STATE");
        return PE_INVALID_STATE;
    }
    const cPEConsumer* consumer = ConsumerAt(consumers, input);
    if (!consumer) return NoConsumer("peiStrmGetRate", input);
    if (!rate) {
        AppLog("peiStrmGetRate -- PE_NULL_POINTER");
        return PE_NULL_POINTER;
    }
    *rate = consumer->PlayRate();
    return PE_SUCCESS;
}

// Mutes or unmutes by the rate the main consumer has now, so the rate must be set before this is
// called. It reports success even if the mute call fails or there is no main consumer.
u32 peiStrmResume(tagISTREAMCTRLHANDLE* handle) {
    const cPEConsumer* main = handle->consumer[PE_ISTREAMCTRL_INPUT_MAIN];
    if (!main) return PE_SUCCESS;
    const auto type = handle->StreamType.load();
    // One reason serves both calls below. BD-ROM at rate 2000 mutes with the decoder reason, and a
    // resume back at 1000 forward unmutes with that same reason.
    const u32 reason =
        type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM ? kMuteTrickPlayDecoders : kMuteTrickPlayOutputs;
    // CD audio plays its trick modes audibly unless the switch says otherwise.
    if (IsNormalRate(main->PlayRate()) ||
        (type == PE_ISTREAMCTRL_STREAM_TYPE_CDDA && fMuteCDDATrickPlay == 0))
        (void)peAudioUnMute(handle->hPE, reason);
    else
        (void)peAudioMute(handle->hPE, reason);
    return PE_SUCCESS;
}

// Takes no lock itself; peiStrmRemoveSecondaryVideo calls it with the platform mutex held. When
// the decoder is already closed, that half is skipped, so the call can still be used to close a
// window that was kept.
u32 peiStrmCloseSecondaryDecoder(bool closeWindow) {
    if (bdvd_decode* decoder = WexaDecodeScnd) {
        (void)bdvd_decode_set_tsm_mode(decoder, true, true, 1, 1);
        (void)bdvd_decode_stop(decoder, false);
        if (fEnableStreamDeselect == 1) {
            (void)bdvd_decode_deselect_video_stream(decoder);
            (void)bdvd_decode_deselect_audio_stream(decoder);
        }
        (void)bdvd_decode_close(decoder);
        // With the BD-J background arrangement the window keeps its last
        // picture until it is closed too.
        if (!closeWindow && fEnableBDJBackground == 1 && WexaDecodeWindowScnd)
            (void)bdvd_decode_set_still_display_mode(WexaDecodeWindowScnd, true);
        // Null is the sign for PrepareSecondaryLocked to open the decoder again at the next
        // selection.
        WexaDecodeScnd = nullptr;
    }
    if (closeWindow) {
        // The exchange takes the window and clears the global in one step, so of two callers only
        // one closes it.
        if (bdvd_decode_window* window = WexaDecodeWindowScnd.exchange(nullptr)) {
            (void)bdvd_decode_set_still_display_mode(window, false);
            (void)bdvd_decode_window_close(window);
        }
    }
    return PE_SUCCESS;
}

// Opens a sound of zero samples, plays it for a moment and closes it again.
u32 peAudioPlayShortSilence(void* pe) {
    static const char* const kName = "peAudioPlayShortSilence";
    static const u8 kSilence[32] = {};
    // Held through the 50 ms delay too, so any other user of the mutex waits at least that long.
    PlatformLock lock(pe_strm::MutexOf(pe));
    bdvd_audio_sound_settings settings{};
    settings.data = kSilence;
    // 32 bytes are 16 mono samples of 16 bits, a third of a millisecond at 48 kHz.
    settings.size = sizeof kSilence;
    settings.bits_per_sample = 16;
    settings.sampling_rate = 48000;
    settings.channels = 1;
    settings.flag = false;
    settings.buffer_done_context = nullptr;
    if (bdvd_audio_output_open_sound(&settings, kSilenceSound) != bdvd_ok) {
        AppLog("%s(): Error opening sound\n", kName);
        return PE_FAILURE;
    }
    u32 result = PE_SUCCESS;
    // A failed start still runs through the delay, stop and close, so that the opened sound is
    // given back. After a failed open there is nothing to close.
    if (bdvd_audio_output_start_sound(kSilenceSound, 1, 0) != bdvd_ok) {
        AppLog("%s(): Error starting sound\n", kName);
        result = PE_FAILURE;
    }
    (void)OS_TaskDelayMsec(50);
    (void)bdvd_audio_output_stop_sound(kSilenceSound);
    (void)bdvd_audio_output_close_sound(kSilenceSound);
    return result;
}
