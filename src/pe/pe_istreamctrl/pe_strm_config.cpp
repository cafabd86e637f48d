// Configuration of a stream type: one consumer per input that the type needs,
// each with its platform playback, buffer stream, payload-complete semaphore
// and event queue, plus the platform decoder's preparation (mixer, decoder
// notifications, windows and, for BD-ROM, the picture-in-picture window and
// the placeholder audio stream). The reset takes it all down again, and
// peiStrmKillTasks stops the two stream-control tasks.
#include "cStream.h"
#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_playback.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_consumer_factory.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl/pe_strm_handlers_internal.h"
#include "util/log.h"

namespace {

using pe_strm::IsHandle;
using pe_strm::PlatformLock;

// The depth is counted in messages. peiStrmConfigConsumer makes each slot one pointer wide, so
// with 8-byte pointers the ring memory of an input is 4 * 8 = 32 bytes.
constexpr u32 kBufferStreamDepth = 4;
constexpr u32 kEventQueueDepth = 50;
constexpr u32 kPlaybackBuffers = 32;
// Compared with MisauthoredCode in BuildConsumers, which switches the decoder memory mode, and
// again in peiStrmReset, which switches it back to 0. The two tests have to stay alike, or the
// special mode is left on or reset needlessly.
constexpr int kMisauthoredMemoryMode = 31;
constexpr int kMisauthoredScaleTolerance = 34;
constexpr u32 kInvalidStreamType = 0x80000003;
constexpr u32 kWindowNotOpened = 0x80000005;

bool IsType(_tagPE_ISTREAMCTRL_STREAM_TYPE type, std::initializer_list<i32> types) {
    for (i32 t : types)
        if (t == type) return true;
    return false;
}

// The platform playback stream type of a stream type, and which inputs get a
// playback of their own (bit n: input n).
struct PlaybackPlan {
    // With 0 no input owns a playback, whatever the mask says, and peiStrmConfigConsumer hands the
    // consumer null playback fields.
    u32 streamType;  // 0: none
    u32 inputs;
};

// The mask only permits a playback; it is opened when peiStrmConfigConsumer runs for that input. A
// type with one consumer and mask 0xF therefore opens the playback of input 0 alone.
PlaybackPlan PlaybackPlanOf(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
    if (IsType(type, {0, 5, 6, 7, 10, 14, 15})) return {3, 0x3};
    if (type == 1) return {4, 0xF};
    if (IsType(type, {2, 11, 16})) return {5, 0xF};
    if (IsType(type, {3, 12})) return {2, 0xF};
    if (IsType(type, {4, 17})) return {1, 0x7};  // input 3 shares input 2's
    if (type == 13) return {1, 0xF};
    // Reached by types 8 and 9 and by values outside 0 to 17.
    return {0, 0};
}

// Inputs that get a consumer, for the types that have a class.
u32 InputCountOf(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
    // This count bounds the loop in BuildConsumers, so it decides which bits of the playback mask
    // ever take effect.
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM) return 4;
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR || type == PE_ISTREAMCTRL_STREAM_TYPE_BDAV) return 2;
    return 1;
}

// Only arming depends on this list. peiStrmReset cancels the PTS event for every type, so a type
// added here needs no matching change there.
bool WantsPtsEvents(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
    return IsType(type, {4, 6, 10, 11, 12, 13, 14, 15, 17});
}

// Serves both arming and cancelling; the caller holds the platform mutex. The extra events depend
// on the type, so a cancel has to pass the type that was armed, or those extras stay on.
void SetNotifications(_tagPE_ISTREAMCTRL_STREAM_TYPE type, std::initializer_list<bdvd_decode_event_e> events,
                      bdvd_decode_notify_action_e action) {
    for (bdvd_decode_event_e event : events) (void)bdvd_decode_notify_wait(WexaDecode, event, action, 0);
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM || type == PE_ISTREAMCTRL_STREAM_TYPE_BDAV)
        (void)bdvd_decode_notify_wait(WexaDecode, bdvd_decode_event_video_decode_error, action, 0);
    if (IsType(type, {10, 11, 12}))
        (void)bdvd_decode_notify_wait(WexaDecode, bdvd_decode_event_media_notice, action, 0);
}

// Closes an input's playback, buffer stream and semaphore (not for input 3,
// whose fields are input 2's) and clears the four fields.
void ReleaseInputResources(tagISTREAMCTRLHANDLE* h, u32 input, u32 mutex) {
    if (input < PE_ISTREAMCTRL_INPUT_TS) {
        PlatformLock lock(mutex);
        // The playback is closed before the buffer stream and the semaphore go, since the consumer
        // was configured to use all of them together.
        if (h->hPlayback[input]) (void)bdvd_playback_close(h->hPlayback[input]);
        // Either half is enough to call the teardown: when the slot memory could not be allocated,
        // the stream object exists alone and still has to be released.
        if (h->pBufferStream[input] || h->pBufferStreamMemory[input])
            StreamTearDown(h->pBufferStream[input], h->pBufferStreamMemory[input]);
        if (IsHandle(h->semPayloadComplete[input])) OS_SemDelete(h->semPayloadComplete[input]);
    }
    // For input 3 this only drops the copies of input 2's values; the owner releases the real
    // objects in its own turn.
    h->hPlayback[input] = nullptr;
    h->pBufferStream[input] = nullptr;
    h->pBufferStreamMemory[input] = nullptr;
    h->semPayloadComplete[input] = 0;
}

// A consumer out of its slot, reset, waiting for its deletion.
struct RetiredConsumer {
    cPEConsumer* consumer = nullptr;
    // Taken from the handle, so that the queue can outlive the handle's field until the consumer
    // is deleted.
    u32 eventQueue = 0;
    bdvd_playback* playback = nullptr;  // the playback it fed, shared for input 3
    bool takenDown = false;             // reset, its input's resources released
};

// Looks at inputs 0 to 2 only, the owners. The field of input 3 is a copy, so counting it would
// make a playback look open after its owner had closed it.
bool PlaybackStillOpen(const tagISTREAMCTRLHANDLE* h, const bdvd_playback* playback) {
    for (u32 input = 0; input < PE_ISTREAMCTRL_INPUT_TS; ++input)
        if (h->hPlayback[input] == playback) return true;
    return false;
}

// Takes the inputs down in the given order. The consumers leave their slots
// first, all of them, since the decoder-event relay reads the slots on its own
// task. Each is then reset, and deleted with its event queue only once the
// playback it fed is closed and the relay is done with any event it began
// before the slots were emptied. Input 3 feeds input 2's playback, so on a BD
// type its consumer outlives its own turn until input 2's.
void ReleaseInputs(tagISTREAMCTRLHANDLE* h, u32 mutex, std::initializer_list<u32> order) {
    // Indexed by input number, not by the position in the order list; inputs that are not listed
    // keep an empty entry.
    RetiredConsumer retired[PE_ISTREAMCTRL_INPUT_COUNT];
    for (u32 input : order) retired[input].consumer = pe_strm::TakeConsumer(h, input);
    // Has to be taken after the loop above has emptied the slots. A mark taken earlier would not
    // cover an event that the relay began in between with a consumer still in its slot.
    const u64 relayMark = pe_strm::RelayMark(h);
    // One wait covers every consumer of this call, because all of them left their slots before the
    // single mark was taken. Without a consumer to delete there is no wait at all.
    bool relayPassed = false;
    auto deleteIfDone = [&](bool all) {
        for (RetiredConsumer& r : retired) {
            // Skips inputs whose turn has not come and entries already finished, which the
            // assignment of {} below has cleared.
            if (!r.takenDown) continue;
            // Example with order 3, 2, 1, 0 on a type that shares: after the turn of 3, input 2
            // still holds the playback, so consumer 3 is kept. After the turn of 2 the field is
            // null, and both consumers are deleted in the same pass.
            if (!all && r.playback && PlaybackStillOpen(h, r.playback)) continue;
            if (r.consumer && !relayPassed) {
                pe_strm::RelayWaitPast(h, relayMark);
                relayPassed = true;
            }
            delete r.consumer;
            // The queue goes after the consumer that was configured with it, so the consumer never
            // outlives its own queue.
            if (IsHandle(r.eventQueue)) OS_MsgQDelete(r.eventQueue);
            r = {};
        }
    };
    for (u32 input : order) {
        RetiredConsumer& r = retired[input];
        r.eventQueue = h->hEventQueue[input];
        // Must be read before ReleaseInputResources clears the field; the later test for an open
        // playback compares this saved pointer.
        r.playback = h->hPlayback[input];
        h->hEventQueue[input] = 0;
        // The reset runs while the consumer's queue still exists and before this turn releases the
        // input's own playback, buffer stream and semaphore.
        if (r.consumer) (void)r.consumer->Reset();
        ReleaseInputResources(h, input, mutex);
        r.takenDown = true;
        deleteIfDone(false);
    }
    // Ignores the playback test, so that a consumer whose playback owner is not in the order list
    // is still deleted.
    deleteIfDone(true);
}

// After a failed configuration nothing per input may stay behind.
void ReleaseAllInputs(tagISTREAMCTRLHANDLE* h, u32 mutex) { ReleaseInputs(h, mutex, {0, 1, 2, 3}); }

// Reads the whole output configuration, changes the mixer fields and writes it back under one
// lock, so the other settings survive. A failure is only logged; the stream configuration goes on
// without the mixer change.
void ConfigInternalAudioMixer(_tagPE_ISTREAMCTRL_STREAM_TYPE type, u32 mutex) {
    PlatformLock lock(mutex);
    bdvd_audio_output_config config{};
    bool ok = bdvd_audio_output_get_config(&config) == bdvd_ok;
    if (ok) {
        config.internal_mixer_mode = 2;
        config.internal_mixer_flag = 1;
        const bool bd = type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM;
        // Each group gets 1, 0, 1, 0 for BD-ROM and the inverse 0, 1, 0, 1 for the other types.
        for (auto& group : config.mixer_stream) {
            group[0] = bd ? 1 : 0;
            group[1] = bd ? 0 : 1;
            group[2] = bd ? 1 : 0;
            group[3] = bd ? 0 : 1;
        }
        config.mixer_other_stream[0] = 1;
        config.mixer_other_stream[1] = 0;
        config.mixer_other_stream[2] = 0;
        config.mixer_other_stream[3] = 0;
        ok = bdvd_audio_output_set_config(&config) == bdvd_ok;
    }
    if (!ok)
        AppLog("%s(line %d) - peiStrmConfigInternalAudioMixer failed!\n", pe_strm::SourceName(__FILE__),
               __LINE__);
}

// The picture-in-picture window and the placeholder audio stream of BD-ROM.
u32 ConfigBdromWindows(u32 mutex) {
    PlatformLock lock(mutex);
    // The exchange empties the global before the old window is closed, so later readers of it do
    // not pick up the handle being closed.
    if (bdvd_decode_window* old = WexaDecodeWindowScnd.exchange(nullptr)) {
        (void)bdvd_decode_set_still_display_mode(old, false);
        (void)bdvd_decode_window_close(old);
    }
    WexaDecodeWindowScnd = bdvd_decode_window_open(bdvd_decode_window_pip, WexaDisplay);
    // The mutex is given up before logging. The status returned here makes peiStrmConfig release
    // all inputs, since the consumers already exist at this point.
    if (!WexaDecodeWindowScnd) {
        lock.Release();
        AppLog("%s(line %d) - Invalid handle!\n", pe_strm::SourceName(__FILE__), __LINE__);
        return kWindowNotOpened;
    }
    bdvd_decode_window_settings settings{};
    (void)bdvd_decode_window_get(WexaDecodeWindowScnd, &settings);
    // The window starts hidden. The settings were read first, so only the visibility changes.
    settings.visible = 0;
    (void)bdvd_decode_window_set(WexaDecodeWindowScnd, &settings);
    // With the background layer enabled the main window goes to layer 1 and the picture-in-picture
    // window to layer 0. One settings record serves both windows, so it is read again before each
    // change; otherwise one window's geometry would be written to the other.
    if (fEnableBDJBackground == 1) {
        (void)bdvd_decode_window_get(WexaDecodeWindow, &settings);
        settings.layer = 1;
        (void)bdvd_decode_window_set(WexaDecodeWindow, &settings);
        (void)bdvd_decode_window_get(WexaDecodeWindowScnd, &settings);
        settings.layer = 0;
        (void)bdvd_decode_window_set(WexaDecodeWindowScnd, &settings);
        (void)bdvd_decode_set_still_display_mode(WexaDecodeWindowScnd, true);
    }
    // The stream the BD-ROM consumer re-selects when it removes its audio.
    bdvd_decode_audio_params audio{};
    // The result of the selection is ignored, so BD-ROM configuration succeeds even when the
    // decoder refuses this stream.
    audio.pid = 0x181F;
    audio.format = static_cast<bdvd_audio_format_e>(132);
    audio.playback_index = 1;
    audio.sync = 1;
    audio.sampling_frequency = 48000;
    audio.channels = 2;
    (void)bdvd_decode_select_audio_stream(WexaDecode, &audio);
    return PE_SUCCESS;
}

// The mutex is taken anew for each call, which lets other tasks reach the platform in between.
// Only the last block keeps it across several calls, because it reads, changes and writes the
// window settings.
void ConfigWindowDefaults(u32 mutex) {
    {
        PlatformLock lock(mutex);
        (void)bdvd_display_enable_pip_luma_key_mode(WexaDisplay, false);
    }
    {
        PlatformLock lock(mutex);
        (void)bdvd_decode_force_progressive_chromainterpolation(WexaDecodeWindow, false);
    }
    {
        PlatformLock lock(mutex);
        (void)bdvd_decode_set_still_both_fields(WexaDecode, false);
    }
    {
        PlatformLock lock(mutex);
        (void)bdvd_decode_set_still_single_field(WexaDecode, false);
    }
    PlatformLock lock(mutex);
    bdvd_decode_window_settings settings{};
    (void)bdvd_decode_window_get(WexaDecodeWindow, &settings);
    settings.deinterlacer_enable = 1;
    settings.reverse32[0] = 0;
    settings.reverse32[1] = 0;
    // Written on every configuration, so that the tolerance of 3 chosen for an earlier disc does
    // not carry over to the next one.
    settings.scale_factor_tolerance = 0;
    if (pe_strm::MisauthoredCode() == kMisauthoredScaleTolerance) {
        AppLog("%s: Playing VM5000, setting scaleFactorTolerance to 3%%\n", "peiStrmConfig");
        settings.scale_factor_tolerance = 3;
    }
    (void)bdvd_decode_window_set(WexaDecodeWindow, &settings);
}

// Builds the consumers of the type; the first failure's status.
u32 BuildConsumers(tagISTREAMCTRLHANDLE* h, _tagPE_ISTREAMCTRL_STREAM_TYPE type, u32 mutex) {
    const char* const file = pe_strm::SourceName(__FILE__);
    // Handled before the maker lookup because this type builds nothing: the main consumer already
    // in its slot is configured again. If that fails, peiStrmConfig releases the inputs, and this
    // consumer is deleted with them.
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_RECONFIGURE) {
        if (!h->consumer[PE_ISTREAMCTRL_INPUT_MAIN]) {
            AppLog("%s(line %d) - Failed to create consumer for input %d!\n", file, __LINE__, 0);
            return PE_OBJECT_MISSING;
        }
        const u32 result = peiStrmConfigConsumer(h, PE_ISTREAMCTRL_INPUT_MAIN, type, mutex);
        if (result != PE_SUCCESS)
            AppLog("%s(line %d) - Failed to initialize consumer for input %d!\n", file, __LINE__, 0);
        return result;
    }
    const PEConsumerMaker maker = peiStrmConsumerMakerFor(type);
    if (!maker) {
        AppLog("%s(line %d) - Invalid stream type %d!\n", file, __LINE__, type);
        return kInvalidStreamType;
    }
    // The memory mode is changed before any consumer is built or playback opened. Its status is
    // ignored here.
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM && pe_strm::MisauthoredCode() == kMisauthoredMemoryMode) {
        PlatformLock lock(mutex);
        (void)peiStrmConfigPrimaryDecoderMem(h, PE_VIDEO_DECODE_MEMORY_MODE_MISAUTHORED_31);
    }
    const u32 inputs = InputCountOf(type);
    // Ascending order matters: input 3 of a BD type copies the playback, stream and semaphore of
    // input 2, which must be configured by then.
    for (u32 input = 0; input < inputs; ++input) {
        cPEConsumer* consumer = maker(type, static_cast<_tagPE_ISTREAMCTRL_INPUT>(input));
        if (!consumer) {
            AppLog("%s(line %d) - Failed to create consumer for input %d!\n", file, __LINE__, input);
            return PE_OBJECT_MISSING;
        }
        // Stored before it is configured, for two reasons: peiStrmConfigConsumer takes the
        // consumer from the handle's slot, and after a failure ReleaseAllInputs finds and deletes
        // it there.
        pe_strm::StoreConsumer(h, input, consumer);
        const u32 result =
            peiStrmConfigConsumer(h, static_cast<_tagPE_ISTREAMCTRL_INPUT>(input), type, mutex);
        if (result != PE_SUCCESS) {
            AppLog("%s(line %d) - Failed to initialize consumer for input %d!\n", file, __LINE__, input);
            return result;
        }
    }
    return PE_SUCCESS;
}

}  // namespace

u32 peiStrmConfig(tagISTREAMCTRLHANDLE* handle, _tagPE_ISTREAMCTRL_STREAM_TYPE type, u32 mutex) {
    const char* const file = pe_strm::SourceName(__FILE__);
    // Refusing any other state keeps existing consumers and playbacks from being overwritten and
    // lost. The function does not change EngineState itself.
    if (handle->EngineState != PE_ENGINE_STATE_NOT_CONFIGURED) {
        AppLog("%s(line %d) - Invalid state!\n", file, __LINE__);
        return PE_INVALID_STATE;
    }
    ConfigInternalAudioMixer(type, mutex);
    {
        PlatformLock lock(mutex);
        (void)bdvd_override_stream_aspect_ratio(WexaDecode, false, 0);
    }
    u32 result = BuildConsumers(handle, type, mutex);
    if (result != PE_SUCCESS) {
        // Also releases the inputs that were configured before the failing one. Called without the
        // mutex held here, since the release takes it separately for each input.
        ReleaseAllInputs(handle, mutex);
        return result;
    }
    if (WantsPtsEvents(type)) {
        PlatformLock lock(mutex);
        (void)bdvd_decode_notify_wait(WexaDecode, bdvd_decode_event_pts, bdvd_decode_notify_arm, 0);
    }
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM) {
        result = ConfigBdromWindows(mutex);
        if (result != PE_SUCCESS) {
            ReleaseAllInputs(handle, mutex);
            return result;
        }
    }
    {
        // Notifications are armed after the consumers sit in their slots, so that the events they
        // bring can find a consumer.
        PlatformLock lock(mutex);
        SetNotifications(
            type,
            {bdvd_decode_event_video_presentation_start, bdvd_decode_event_audio_presentation_start,
             bdvd_decode_event_decode_done, bdvd_decode_event_clip_complete, bdvd_decode_event_marker,
             bdvd_decode_event_reserved_7, bdvd_decode_event_rate_reset, bdvd_decode_event_reserved_10},
            bdvd_decode_notify_arm);
    }
    ConfigWindowDefaults(mutex);
    return PE_SUCCESS;
}

// After the argument checks a failing step does not end the function: it is noted in the result
// and the rest still runs, so all of the input's handle fields hold either a usable object or an
// empty value. The function releases nothing itself; peiStrmConfig does that on any status but
// PE_SUCCESS.
u32 peiStrmConfigConsumer(tagISTREAMCTRLHANDLE* handle, _tagPE_ISTREAMCTRL_INPUT input,
                          _tagPE_ISTREAMCTRL_STREAM_TYPE type, u32 mutex) {
    if (input < 0 || input >= PE_ISTREAMCTRL_INPUT_COUNT) {
        AppLog("peiStrmConfigConsumer -- input %d is out of range\n", input);
        return PE_FAILURE;
    }
    if (type < 0 || type >= PE_ISTREAMCTRL_STREAM_TYPE_NONE || type == PE_ISTREAMCTRL_STREAM_TYPE_9) {
        AppLog("peiStrmConfigConsumer -- PE_FAILURE");
        return PE_FAILURE;
    }
    cPEConsumer* consumer = handle->consumer[input];
    if (!consumer) {
        AppLog("peiStrmConfigConsumer -- no consumer for input %d -- PE_INVALID_STATE\n", input);
        return PE_INVALID_STATE;
    }
    const u32 slot = static_cast<u32>(input);
    const PlaybackPlan plan = PlaybackPlanOf(type);
    // Example for type 4, plan {1, 0x7}: input 2 tests 0x7 & 4 and owns a playback, while input 3
    // tests 0x7 & 8, gets 0 and takes the sharing branch below.
    const bool ownPlayback = plan.streamType != 0 && (plan.inputs & (1u << slot));
    u32 result = PE_SUCCESS;
    if (ownPlayback) {
        {
            PlatformLock lock(mutex);
            bdvd_playback_open_settings settings{};
            settings.buffer_count = kPlaybackBuffers;
            settings.stream_type = static_cast<bdvd_playback_stream_type_e>(plan.streamType);
            // Playbacks are numbered from 1, so input 0 opens number 1 and input 3 would open
            // number 4.
            handle->hPlayback[slot] = bdvd_playback_open(slot + 1, &settings);
        }
        if (!handle->hPlayback[slot]) {
            AppLog("peiStrmConfigConsumer -- PE_FAILURE");
            result = PE_FAILURE;
        }
        // The slots carry one payload pointer each.
        constexpr u32 kSlotSize = sizeof(void*);
        handle->pBufferStream[slot] = new cStream;
        handle->pBufferStreamMemory[slot] = static_cast<u8*>(OS_MemAlloc(kBufferStreamDepth * kSlotSize));
        if (!handle->pBufferStream[slot] || !handle->pBufferStreamMemory[slot]) {
            AppLog("peiStrmConfigConsumer() - Failed to create buffer stream!");
            result = PE_FAILURE;
        } else {
            (void)handle->pBufferStream[slot]->Initialize(handle->pBufferStreamMemory[slot], kSlotSize,
                                                          kBufferStreamDepth, "bufstrm");
        }
        handle->semPayloadComplete[slot] = OS_SemBCreate(0, 1);
        if (!IsHandle(handle->semPayloadComplete[slot])) {
            // A failed creation is stored as 0, the same value a released input has, so an error
            // value never reaches the consumer's configuration as a semaphore.
            handle->semPayloadComplete[slot] = 0;
            AppLog("peiStrmConfigConsumer() - m_semProcessPayloadComplete failure");
            result = PE_FAILURE;
        }
    }
    // Each input has its own event queue, even input 3 when it shares the rest. That is why
    // ReleaseInputs deletes the queue separately from the other resources.
    handle->hEventQueue[slot] = OS_MsgQCreate(kEventQueueDepth, sizeof(tagPE_CONSUMER_BDVD_EVENT), 0);
    if (!IsHandle(handle->hEventQueue[slot])) {
        handle->hEventQueue[slot] = 0;
        AppLog("peiStrmConfigConsumer() - bdvd queue create failure");
        result = PE_FAILURE;
    }
    if (!ownPlayback) {
        // Only playback stream type 1 shares, and only towards input 3. In every other case the
        // fields are set to null, so nothing stale from an earlier configuration is passed on.
        const bool shares = plan.streamType == 1 && slot == PE_ISTREAMCTRL_INPUT_TS;
        const u32 from = PE_ISTREAMCTRL_INPUT_IG;
        handle->hPlayback[slot] = shares ? handle->hPlayback[from] : nullptr;
        handle->pBufferStream[slot] = shares ? handle->pBufferStream[from] : nullptr;
        handle->pBufferStreamMemory[slot] = shares ? handle->pBufferStreamMemory[from] : nullptr;
        handle->semPayloadComplete[slot] = shares ? handle->semPayloadComplete[from] : 0;
    }
    _tagPE_CONSUMER_CONFIG_INFO config{};
    config.input = input;
    config.playback = handle->hPlayback[slot];
    config.bdvdMutex = mutex;
    config.bufferStream = handle->pBufferStream[slot];
    config.bufferStreamMemory = handle->pBufferStreamMemory[slot];
    config.eventQueue = handle->hEventQueue[slot];
    config.semPayloadComplete = handle->semPayloadComplete[slot];
    // A success here does not clear a failure noted above, since the result is only ever set to
    // PE_FAILURE.
    if (consumer->Configure(&config) != PE_SUCCESS) {
        AppLog("peiStrmConfigConsumer() - Consumer Configure Failed!");
        result = PE_FAILURE;
    }
    (void)consumer->AttachEvent(peiStrmConsumerEvent_cb, handle->hPE);
    return result;
}

// Cancels the notifications first, then releases the consumers, and stops the decoder last.
// EngineState is only read here, not set back.
u32 peiStrmReset(tagISTREAMCTRLHANDLE* handle, u32 mutex, bool unbound) {
    const _tagPE_ISTREAMCTRL_STREAM_TYPE type = handle->StreamType;
    u32 result = PE_SUCCESS;
    if (handle->EngineState == PE_ENGINE_STATE_NOT_CONFIGURED) {
        AppLog("peiStrmReset -- PE_INVALID_STATE");
        result = PE_INVALID_STATE;
    } else {
        {
            PlatformLock lock(mutex);
            SetNotifications(type,
                             {bdvd_decode_event_pts, bdvd_decode_event_marker, bdvd_decode_event_reserved_7,
                              bdvd_decode_event_decode_done, bdvd_decode_event_clip_complete,
                              bdvd_decode_event_video_presentation_start,
                              bdvd_decode_event_audio_presentation_start, bdvd_decode_event_reserved_10},
                             bdvd_decode_notify_cancel);
        }
        // Input 3 goes first, so its consumer is reset while the playback it shares with input 2
        // is still open.
        ReleaseInputs(handle, mutex, {3, 2, 1, 0});
        (void)peiStrmSetGraphicsMode(handle, 10);
        // Taken only now because ReleaseInputs locks the same mutex for each input. It is held to
        // the end of this branch and is free again before the memory mode is changed below.
        PlatformLock lock(mutex);
        (void)peiStrmCloseSecondaryDecoder(!unbound);
        // Read once into a local, so the test and all the calls use the same handle. Without an
        // open decoder these steps are skipped.
        if (bdvd_decode* decoder = WexaDecode) {
            (void)bdvd_decode_set_tsm_mode(decoder, true, true, 1, 1);
            (void)bdvd_decode_stop(decoder, false);
            if (fEnableStreamDeselect == 1) {
                (void)bdvd_decode_deselect_video_stream(decoder);
                (void)bdvd_decode_deselect_audio_stream(decoder);
            }
        }
    }
    // Also after the state refusal: a misauthored disc's memory mode must not
    // outlive its playback.
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM && pe_strm::MisauthoredCode() == kMisauthoredMemoryMode) {
        PlatformLock lock(mutex);
        // From here the status of the memory mode change is what the caller gets, also in place of
        // a PE_INVALID_STATE set above.
        result = peiStrmConfigPrimaryDecoderMem(handle, 0);
    }
    return result;
}

// Must not be called from either of the two tasks, since it joins both. It copes with a partly
// created handle: a missing stream or task is skipped.
u32 peiStrmKillTasks(tagISTREAMCTRLHANDLE* handle) {
    static const char* const kName = "peiStrmKillTasks";
    // Before the wake-up messages, so that each task leaves on the one it gets.
    // The messages are taken without waiting: with none free, every message
    // is queued or in a task's hands, so the task wakes and sees the flag
    // anyway, while waiting could lose the one it frees to another taker (the
    // decoder callback, a caller) and never end.
    handle->fExit = 1;
    if (cStream* stream = handle->pCallbackStream) {
        if (u8* message = stream->GetMsg(OS_NO_WAIT)) {
            std::memset(message, 0, stream->msgSize_);
            const i32 sent = stream->SendMsg(message, OS_NO_WAIT);
            if (sent != 0) {
                AppLog("%s(): Error writing to callback message queue. %d\n", kName, sent);
                // A message the queue refused still belongs to this function and has to go back,
                // or the stream would be one message short.
                stream->ReleaseMsg(message);
            }
        }
    }
    if (cStream* stream = handle->pCmdStream) {
        if (u8* message = stream->GetMsg(OS_NO_WAIT)) {
            // All zeros means command 0, which ends the command task, with no reply semaphore and
            // no result pointer, so the task has nobody to answer.
            std::memset(message, 0, stream->msgSize_);
            const i32 sent = stream->SendMsg(message, OS_NO_WAIT);
            if (sent != 0) {
                AppLog("%s(): Error writing to command message queue. %d\n", kName, sent);
                stream->ReleaseMsg(message);
            }
        }
    }
    // The ids are cleared after the join, so a second call finds no task to join or delete.
    for (u32* task : {&handle->hCmdTask, &handle->hEventTask}) {
        if (IsHandle(*task)) {
            (void)OS_TaskJoin(*task);
            (void)OS_TaskDelete(*task);
        }
        *task = 0;
    }
    return PE_SUCCESS;
}
