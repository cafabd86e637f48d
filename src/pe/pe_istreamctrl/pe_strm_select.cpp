// Elementary-stream selection: each handler checks the engine state, the
// configured stream type and its parameters, prepares the platform decoder
// the stream needs, takes the same kind of stream away from the consumers of
// the other inputs and hands the stream to the consumer of the chosen input.
#include <initializer_list>

#include "decoder/bdvd_display.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl/pe_strm_handlers_internal.h"
#include "textst/textst.h"
#include "util/log.h"

namespace {

using pe_strm::PlatformLock;

// Plane numbers double as indexes into the per-plane arrays of the output configuration,
// metadataOffsetId and ssPlaneForce2D, so those need a slot 2.
constexpr u32 kPlanePG = 1;
constexpr u32 kPlaneIG = 2;
// What StoredOffsetId answers when there is no output configuration to read from.
constexpr u8 kNoOffsetId = 255;

// The callers list raw type numbers, so a change to the numbering of the stream types has to be
// carried through every list in this unit.
bool OneOf(_tagPE_ISTREAMCTRL_STREAM_TYPE type, std::initializer_list<i32> types) {
    for (i32 t : types)
        if (t == type) return true;
    return false;
}

// The common checks: a state or type refusal is remembered and returned once
// the parameters have been checked; a parameter refusal fails at once.
struct Checks {
    const char* name;
    // Holds the latest refusal. Type runs after State and overwrites it: a handle that is neither
    // ready nor of an accepted type yields PE_NOT_SUPPORTED.
    u32 remembered = PE_SUCCESS;

    void State(const tagISTREAMCTRLHANDLE* h) {
        if (h->EngineState < PE_ENGINE_STATE_READY) {
            AppLog("%s -- PE_INVALID_STATE", name);
            remembered = PE_INVALID_STATE;
        }
    }
    void Type(bool accepted) {
        if (!accepted) {
            AppLog("%s -- PE_NOT_SUPPORTED", name);
            remembered = PE_NOT_SUPPORTED;
        }
    }
    // Stores nothing, so the caller has to return by itself when this is false. As it does so
    // before looking at the remembered code, PE_INVALID_PARAM wins over a state or type refusal.
    bool Param(bool ok) const {
        if (!ok) AppLog("%s -- PE_INVALID_PARAM", name);
        return ok;
    }
};

// The consumer of an input that the checks accepted; a stream type without
// one (or a reconfigured handle that lost it) is refused instead of used.
cPEConsumer* ConsumerFor(const char* name, tagISTREAMCTRLHANDLE* h, _tagPE_ISTREAMCTRL_INPUT input) {
    // The range test stands before the array access. A null answer has been logged already, so
    // callers just return PE_INVALID_STATE.
    cPEConsumer* c = input >= 0 && input < PE_ISTREAMCTRL_INPUT_COUNT ? h->consumer[input] : nullptr;
    if (!c) AppLog("%s -- no consumer for input %d -- PE_INVALID_STATE", name, input);
    return c;
}

// A missing sync record counts as mode 0 with value 0, so the handlers accept a null pointer for
// it.
_tagPE_ISTREAMCTRL_SYNC_MODE SyncMode(const _tagPE_ISTREAMCTRL_SYNC* sync) { return sync ? sync->mode : 0; }
u32 SyncValue(const _tagPE_ISTREAMCTRL_SYNC* sync) { return sync ? sync->value : 0; }

// The summary line of the transport-stream video and audio handlers.
u32 Summarised(const char* name, u32 result) {
    // Hands the result through unchanged, which lets a handler wrap every return in it.
    if (result != PE_SUCCESS) AppLog("%s FAILED", name);
    return result;
}

// The first half of a pair with RestartPrimaryIfRunning: the decoder stands still while a consumer
// changes its stream. The lock covers this one call and is free again when the consumers are
// called.
void StopPrimaryIfRunning(const tagISTREAMCTRLHANDLE* h) {
    if (h->EngineState != PE_ENGINE_STATE_RUNNING) return;
    PlatformLock lock(pe_strm::MutexOf(h));
    (void)bdvd_decode_stop(WexaDecode, true);
}

// In the ready state this and the stop above both do nothing, since peiStrmRun starts the primary
// decoder later.
u32 RestartPrimaryIfRunning(const char* name, const tagISTREAMCTRLHANDLE* h) {
    if (h->EngineState != PE_ENGINE_STATE_RUNNING) return PE_SUCCESS;
    PlatformLock lock(pe_strm::MutexOf(h));
    if (bdvd_decode_start(WexaDecode, WexaDecodeWindow) != bdvd_ok) {
        AppLog("%s() - bdvd_decode_start primary FAILED!", name);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

// Opens (and, while running, starts) the secondary decoder when it is not
// there yet. The caller holds the platform mutex.
u32 PrepareSecondaryLocked(const char* name, tagISTREAMCTRLHANDLE* h) {
    // Secondary video and secondary audio share one decoder. Whichever is selected first opens it,
    // and the other finds it here.
    if (WexaDecodeScnd) return PE_SUCCESS;
    const u32 opened = peiStrmConfigSecondaryDecoder(h, h->StreamType);
    if (opened != PE_SUCCESS) return opened;
    // In the ready state the decoder is opened but not started; peiStrmRun starts it along with
    // the primary one.
    if (h->EngineState == PE_ENGINE_STATE_RUNNING &&
        bdvd_decode_start(WexaDecodeScnd, WexaDecodeWindowScnd) != bdvd_ok) {
        AppLog("%s() - bdvd_decode_start secondary FAILED!", name);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

tagICONFIGUREHANDLE* ConfigOf(const tagISTREAMCTRLHANDLE* h) {
    return h->hPE ? h->hPE->hIConfigure : nullptr;
}

// A handle without an engine or an output configuration counts as 2D.
bool StereoOutput(const tagISTREAMCTRLHANDLE* h) {
    const tagICONFIGUREHANDLE* config = ConfigOf(h);
    return config && config->ssMode;
}

// Without a configuration the answer is 255, so an active stream then matches a new request only
// if that request asks for 255 too.
u8 StoredOffsetId(const tagISTREAMCTRLHANDLE* h, u32 plane) {
    const tagICONFIGUREHANDLE* config = ConfigOf(h);
    return config ? config->metadataOffsetId[plane] : kNoOffsetId;
}

// Records both per-plane values for a newly selected stream. The flag is the inverse of the
// caller's stereo wish: 1 holds the plane in 2D. Without an output configuration nothing is
// stored.
void StorePlane(const tagISTREAMCTRLHANDLE* h, u32 plane, u8 offsetId, bool stereoDisabled) {
    if (tagICONFIGUREHANDLE* config = ConfigOf(h)) {
        config->metadataOffsetId[plane] = offsetId;
        config->ssPlaneForce2D[plane] = stereoDisabled ? 1 : 0;
    }
}

// For a stream that stays selected: the offset id already matches, so the 2D flag alone is
// written.
void StoreStereoDisabled(const tagISTREAMCTRLHANDLE* h, u32 plane, bool stereoDisabled) {
    if (tagICONFIGUREHANDLE* config = ConfigOf(h)) config->ssPlaneForce2D[plane] = stereoDisabled ? 1 : 0;
}

// Reads the HDMI audio configuration and sets the same values again, after the caller has stored
// the new audio type in the handle. A failure is logged and not returned, so the selected stream
// stays valid.
void RefreshHdmiAudio(const char* name, const tagISTREAMCTRLHANDLE* h) {
    _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG config{};
    if (PEiConfigureAMGetHDMIOutputConfig(h->hPE, &config) != PE_SUCCESS) {
        AppLog("%s() - ERROR - PEiConfigureAMGetHDMIOutputConfig failed\n", name);
        return;
    }
    if (PEiConfigureAMSetHDMIOutputConfig(h->hPE, &config) != PE_SUCCESS)
        AppLog("%s() - ERROR - PEiConfigureAMSetHDMIOutputConfig failed\n", name);
}

// The consumer of the other input among main and pg.
cPEConsumer* OtherOfMainPg(const tagISTREAMCTRLHANDLE* h, _tagPE_ISTREAMCTRL_INPUT input) {
    // Main gives pg and everything else gives main, so callers must have limited the input to
    // these two. The slot may be empty, hence the null test at each call.
    return h
        ->consumer[input == PE_ISTREAMCTRL_INPUT_MAIN ? PE_ISTREAMCTRL_INPUT_PG : PE_ISTREAMCTRL_INPUT_MAIN];
}

// The remove handlers refuse an unaccepted type at once.
bool RemoveChecks(const char* name, const tagISTREAMCTRLHANDLE* h, bool accepted, u32* result) {
    // True means the handler may go on; on false it returns what was put into the result. The type
    // refusal replaces a state refusal, so an engine that is not ready with an unaccepted type
    // yields PE_NOT_SUPPORTED.
    Checks checks{name};
    checks.State(h);
    if (!accepted) {
        AppLog("%s -- PE_NOT_SUPPORTED", name);
        *result = PE_NOT_SUPPORTED;
        return false;
    }
    *result = checks.remembered;
    return checks.remembered == PE_SUCCESS;
}

}  // namespace

// Selects the program-stream video. After the checks the primary decoder is stopped, the stream is
// added to the chosen consumer and the decoder is started again; the stop and start take effect
// only while the engine runs.
u32 peiStrmDemuxVideoPS(tagISTREAMCTRLHANDLE* handle, u32 streamId, u32 subStreamId,
                        _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                        _tagPE_ISTREAMCTRL_SYNC* sync, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    static const char* const kName = "peiStrmDemuxVideoPS";
    const auto streamType = handle->StreamType.load();
    Checks checks{kName};
    checks.State(handle);
    // The reverse of the transport-stream handlers: the listed types are the ones refused here.
    checks.Type(!OneOf(streamType, {3, 4, 12, 13}));
    if (!checks.Param(input == PE_ISTREAMCTRL_INPUT_MAIN || input == PE_ISTREAMCTRL_INPUT_PG))
        return PE_INVALID_PARAM;
    cPEConsumer* main = handle->consumer[PE_ISTREAMCTRL_INPUT_MAIN];
    // Main consumer states 3 and 4 block the change for every type but DVD-VR. This returns ahead
    // of the remembered refusal, so such a consumer yields PE_INVALID_STATE even where the type is
    // not supported.
    if (streamType != PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR && main) {
        const i32 state = main->m_ConsumerState;
        if (state == 3 || state == 4) {
            AppLog("%s -- PE_INVALID_STATE", kName);
            return PE_INVALID_STATE;
        }
    }
    if (checks.remembered != PE_SUCCESS) return checks.remembered;
    cPEConsumer* target = ConsumerFor(kName, handle, input);
    // Main is needed even when pg is the target, because its video is removed below before pg
    // takes over.
    if (!target || !main) return PE_INVALID_STATE;
    StopPrimaryIfRunning(handle);
    if (input == PE_ISTREAMCTRL_INPUT_PG) (void)main->DemuxRemoveVideoPS();
    const u32 added = target->DemuxAddVideoPS(static_cast<int>(streamId), static_cast<int>(subStreamId), type,
                                              WexaDecode, SyncMode(sync), SyncValue(sync), attributes);
    if (added != PE_SUCCESS) return added;
    return RestartPrimaryIfRunning(kName, handle);
}

// Selects the transport-stream video, which goes to the main consumer alone. Every exit after the
// checks begin runs through Summarised, so a refusal leaves both its own log line and the summary.
u32 peiStrmDemuxVideoTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                        _tagPE_ISTREAMCTRL_VIDEO_TYPE type, _tagPE_ISTREAMCTRL_SYNC* sync,
                        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    static const char* const kName = "peiStrmDemuxVideoTS";
    Checks checks{kName};
    checks.State(handle);
    checks.Type(OneOf(handle->StreamType, {3, 4, 12, 13, 17}));
    if (!checks.Param(input == PE_ISTREAMCTRL_INPUT_MAIN)) return Summarised(kName, PE_INVALID_PARAM);
    if (checks.remembered != PE_SUCCESS) return Summarised(kName, checks.remembered);
    cPEConsumer* main = ConsumerFor(kName, handle, PE_ISTREAMCTRL_INPUT_MAIN);
    if (!main) return Summarised(kName, PE_INVALID_STATE);
    // The decoder has to stand still before the capture is closed and the streams are exchanged.
    StopPrimaryIfRunning(handle);
    (void)main->CloseCaptureVideoTS();
    // A plain video stream ends any stereoscopic pairing. peiStrmDemuxSSVideoTS can attach the
    // dependent view to main or to pg, so both are detached.
    for (cPEConsumer* c : {main, handle->consumer[PE_ISTREAMCTRL_INPUT_PG]})
        if (c) (void)c->DetachSSVideoDependent();
    const u32 added = main->DemuxAddVideoTS(static_cast<int>(pid), type, WexaDecode, SyncMode(sync),
                                            SyncValue(sync), attributes);
    if (added != PE_SUCCESS) return Summarised(kName, added);
    return Summarised(kName, RestartPrimaryIfRunning(kName, handle));
}

// Selects a stereoscopic pair. Main takes the base stream along with the dependent pid and its
// input; the consumer of that input is then attached for the dependent view. With the main input,
// one consumer plays both parts.
u32 peiStrmDemuxSSVideoTS(tagISTREAMCTRLHANDLE* handle, u32 pid, u32 reserved, u32 dependentPid,
                          _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                          _tagPE_ISTREAMCTRL_SYNC* sync, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    static const char* const kName = "peiStrmDemuxSSVideoTS";
    Checks checks{kName};
    checks.State(handle);
    checks.Type(handle->StreamType == PE_ISTREAMCTRL_STREAM_TYPE_BDROM);
    // The reserved parameter must be 0; any other value is refused like a wrong input.
    if (!checks.Param(reserved == 0 &&
                      (input == PE_ISTREAMCTRL_INPUT_MAIN || input == PE_ISTREAMCTRL_INPUT_PG)))
        return Summarised(kName, PE_INVALID_PARAM);
    if (checks.remembered != PE_SUCCESS) return Summarised(kName, checks.remembered);
    cPEConsumer* main = ConsumerFor(kName, handle, PE_ISTREAMCTRL_INPUT_MAIN);
    cPEConsumer* dependent = ConsumerFor(kName, handle, input);
    if (!main || !dependent) return Summarised(kName, PE_INVALID_STATE);
    StopPrimaryIfRunning(handle);
    u32 result = main->DemuxAddSSVideoTS(static_cast<int>(pid), type, WexaDecode, SyncMode(sync),
                                         SyncValue(sync), attributes, static_cast<int>(dependentPid), input);
    if (result == PE_SUCCESS) {
        // Detaching waits until main has accepted the pair, so a refused pair leaves an existing
        // attachment alone. It comes before the attach, so that main and pg do not both hold the
        // dependent view.
        if (cPEConsumer* other = OtherOfMainPg(handle, input)) (void)other->DetachSSVideoDependent();
        result = dependent->AttachSSVideoDependent(WexaDecode);
    }
    if (result != PE_SUCCESS) return Summarised(kName, result);
    return Summarised(kName, RestartPrimaryIfRunning(kName, handle));
}

// Selects the picture-in-picture video. Instead of the stop and restart of the primary handlers,
// the secondary decoder is opened if needed, and started if the engine runs, before the stream is
// added.
u32 peiStrmDemuxSecondaryVideoTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_VIDEO_TYPE type, _tagPE_ISTREAMCTRL_SYNC* sync,
                                 _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    static const char* const kName = "peiStrmDemuxSecondaryVideoTS";
    Checks checks{kName};
    checks.State(handle);
    checks.Type(OneOf(handle->StreamType, {3, 4, 12, 13}));
    if (!checks.Param(input == PE_ISTREAMCTRL_INPUT_MAIN || input == PE_ISTREAMCTRL_INPUT_PG))
        return Summarised(kName, PE_INVALID_PARAM);
    if (checks.remembered != PE_SUCCESS) return Summarised(kName, checks.remembered);
    cPEConsumer* target = ConsumerFor(kName, handle, input);
    if (!target) return Summarised(kName, PE_INVALID_STATE);
    {
        // Covers the window changes and the opening of the decoder. The block ends the lock, on
        // the early return as well, before any consumer is called.
        PlatformLock lock(pe_strm::MutexOf(handle));
        // The secondary window still shows the picture kept when the decoder
        // closed: take the BD-J background arrangement down before it plays.
        bdvd_decode_window* pip = WexaDecodeWindowScnd;
        if (pip && fEnableBDJBackground == 1 && bdvd_decode_is_still_display_on(pip)) {
            bdvd_decode_window_settings settings{};
            (void)bdvd_decode_window_get(WexaDecodeWindow, &settings);
            // The main window goes to layer 1, and the secondary window goes to layer 0 further
            // down.
            settings.layer = 1;
            (void)bdvd_decode_window_set(WexaDecodeWindow, &settings);
            (void)bdvd_decode_window_get(pip, &settings);
            // The record was just filled again from the secondary window, so the main window's
            // values do not leak into it and the fields set here are the ones that change.
            settings.restore_flag = 1;
            settings.layer = 0;
            // The window is hidden at this point, so the kept picture disappears before the new
            // stream arrives.
            settings.visible = 0;
            settings.pip_aux = 0;
            (void)bdvd_decode_window_set(pip, &settings);
            (void)peResetWindowValues(handle->hPE, 0);
        }
        const u32 prepared = PrepareSecondaryLocked(kName, handle);
        if (prepared != PE_SUCCESS) return Summarised(kName, prepared);
    }
    // Main and pg would both feed the one secondary decoder, so the other gives up its stream
    // before the target gets one.
    if (cPEConsumer* other = OtherOfMainPg(handle, input)) (void)other->DemuxRemoveSecondaryVideoTS();
    return Summarised(kName, target->DemuxAddSecondaryVideoTS(static_cast<int>(pid), type, WexaDecodeScnd,
                                                              SyncMode(sync), SyncValue(sync), attributes));
}

// Selects the program-stream audio. The stream id and type may be rewritten on the way, and the
// handle then records the rewritten type, not the one the caller named.
u32 peiStrmDemuxAudioPS(tagISTREAMCTRLHANDLE* handle, const tagPE_ISTREAMCTRL_STREAM_ID* ids, u32 subStreamId,
                        _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, _tagPE_ISTREAMCTRL_SYNC* sync) {
    static const char* const kName = "peiStrmDemuxAudioPS";
    Checks checks{kName};
    checks.State(handle);
    checks.Type(!OneOf(handle->StreamType, {3, 4, 12, 13}));
    // The id record is read further down, so a null pointer is refused here as a wrong parameter.
    if (!checks.Param(ids && (input == PE_ISTREAMCTRL_INPUT_MAIN || input == PE_ISTREAMCTRL_INPUT_PG)))
        return PE_INVALID_PARAM;
    if (checks.remembered != PE_SUCCESS) return checks.remembered;
    cPEConsumer* target = ConsumerFor(kName, handle, input);
    if (!target) return PE_INVALID_STATE;
    if (cPEConsumer* other = OtherOfMainPg(handle, input)) (void)other->DemuxRemoveAudioPS();
    u32 streamId = ids->streamId;
    if (type == PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD) {
        AppLog("peiStrmDemuxAudioPS -- Mapping DTS_HD to DTS_HD_XLL");
        type = PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_MA;
    } else if (type == 0 || type == 1) {
        // MPEG audio is carried in the MPEG audio stream ids whatever the
        // navigator found.
        const u32 before = streamId;
        // The low nibble and everything above the low byte survive: 0x1D2 becomes 0x102 once the
        // high nibble is cleared, and then 0x1C2. An id already in the range 0xC0 to 0xCF is
        // unchanged.
        streamId = (streamId & ~0xF0u) | 0xC0u;
        AppLog(
            "peiStrmDemuxAudioPS -- Detected MPEG audio; mapping stream_id to 0xC# (before:0x%08x) "
            "(after:0x%08x)\n",
            before, streamId);
    }
    const u32 added = target->DemuxAddAudioPS(static_cast<int>(streamId), static_cast<int>(subStreamId), type,
                                              attributes, WexaDecode, SyncMode(sync), SyncValue(sync));
    // The handle's audio fields are written after this point, so a refused stream does not alter
    // them.
    if (added != PE_SUCCESS) return added;
    handle->PrimaryAudioType = type;
    // Without attributes the stored sampling frequency and channel count keep their earlier
    // values.
    if (attributes) {
        handle->PrimaryAudioSamplingFrequency = static_cast<i32>(attributes->samplingFrequency);
        handle->PrimaryAudioChannels = static_cast<i32>(attributes->channels);
    }
    RefreshHdmiAudio(kName, handle);
    return PE_SUCCESS;
}

// Selects the transport-stream audio for main or pg. Both attribute defaults are written into the
// caller's record, and the same values go to the consumer and into the handle.
u32 peiStrmDemuxAudioTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                        _tagPE_ISTREAMCTRL_AUDIO_TYPE type, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                        _tagPE_ISTREAMCTRL_SYNC* sync) {
    static const char* const kName = "peiStrmDemuxAudioTS";
    const auto streamType = handle->StreamType.load();
    Checks checks{kName};
    checks.State(handle);
    checks.Type(OneOf(streamType, {3, 4, 12, 13, 17}));
    // Kept in a local instead of returning at once, because the attributes are completed first.
    const bool inputOk = checks.Param(input == PE_ISTREAMCTRL_INPUT_MAIN || input == PE_ISTREAMCTRL_INPUT_PG);
    // The caller's record is completed even when the command is refused.
    if (attributes) {
        // A given frequency is left alone; just the NONE value is replaced, by 48 kHz. The channel
        // count below follows the same rule with stereo.
        if (attributes->samplingFrequency == static_cast<u32>(PE_ISTREAMCTRL_AUDIO_FS_NONE)) {
            AppLog("%s(): Audio sampling frequency not specified! Trying 48KHz!\n", kName);
            attributes->samplingFrequency = PE_ISTREAMCTRL_AUDIO_FS_48000;
        }
        if (attributes->channels == static_cast<u32>(PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE)) {
            AppLog("%s(): Number of audio channels not specified! Trying 2!\n", kName);
            attributes->channels = PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO;
        }
    }
    if (!inputOk) return Summarised(kName, PE_INVALID_PARAM);
    if (checks.remembered != PE_SUCCESS) return Summarised(kName, checks.remembered);
    cPEConsumer* target = ConsumerFor(kName, handle, input);
    if (!target) return Summarised(kName, PE_INVALID_STATE);
    // Choosing pg takes the audio away from main for every type. Choosing main takes it away from
    // pg except for types 12 and 13, where pg keeps its stream.
    if (input == PE_ISTREAMCTRL_INPUT_PG) {
        if (cPEConsumer* main = handle->consumer[PE_ISTREAMCTRL_INPUT_MAIN]) (void)main->DemuxRemoveAudioTS();
    } else if (!OneOf(streamType, {12, 13})) {
        if (cPEConsumer* pg = handle->consumer[PE_ISTREAMCTRL_INPUT_PG]) (void)pg->DemuxRemoveAudioTS();
    }
    const u32 added = target->DemuxAddAudioTS(static_cast<int>(pid), type, attributes, WexaDecode,
                                              SyncMode(sync), SyncValue(sync));
    if (added != PE_SUCCESS) return Summarised(kName, added);
    handle->PrimaryAudioType = type;
    if (attributes) {
        handle->PrimaryAudioSamplingFrequency = static_cast<i32>(attributes->samplingFrequency);
        handle->PrimaryAudioChannels = static_cast<i32>(attributes->channels);
    }
    RefreshHdmiAudio(kName, handle);
    return PE_SUCCESS;
}

// Selects the secondary audio. As for the secondary video, the shared decoder is prepared under
// the lock and the consumers are called after it is released.
u32 peiStrmDemuxSecondaryAudioTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                 _tagPE_ISTREAMCTRL_SYNC* sync) {
    static const char* const kName = "peiStrmDemuxSecondaryAudioTS";
    Checks checks{kName};
    checks.State(handle);
    checks.Type(handle->StreamType == PE_ISTREAMCTRL_STREAM_TYPE_BDROM);
    if (!checks.Param(input == PE_ISTREAMCTRL_INPUT_MAIN || input == PE_ISTREAMCTRL_INPUT_PG))
        return PE_INVALID_PARAM;
    if (checks.remembered != PE_SUCCESS) return checks.remembered;
    cPEConsumer* target = ConsumerFor(kName, handle, input);
    if (!target) return PE_INVALID_STATE;
    {
        PlatformLock lock(pe_strm::MutexOf(handle));
        const u32 prepared = PrepareSecondaryLocked(kName, handle);
        if (prepared != PE_SUCCESS) return prepared;
    }
    // Removed from the other consumer first, since both would use the same secondary decoder.
    if (cPEConsumer* other = OtherOfMainPg(handle, input)) (void)other->DemuxRemoveSecondaryAudioTS();
    const u32 added = target->DemuxAddSecondaryAudioTS(static_cast<int>(pid), type, attributes,
                                                       WexaDecodeScnd, SyncMode(sync), SyncValue(sync));
    // The handle takes over the type, and the channel count if attributes were given, once the
    // consumer has accepted the stream.
    if (added == PE_SUCCESS) {
        handle->SecondaryAudioType = static_cast<u32>(type);
        if (attributes) handle->SecondaryAudioChannels = attributes->channels;
    }
    return added;
}

// Selects the presentation-graphics stream. A request for what is already playing ends early;
// otherwise the plane values are stored, competing streams are removed, the stream is added, and
// the plane is configured again for a stereoscopic output.
u32 peiStrmDemuxPGTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, bool stereo,
                     u8 offsetId) {
    static const char* const kName = "peiStrmDemuxPGTS";
    Checks checks{kName};
    checks.State(handle);
    checks.Type(OneOf(handle->StreamType, {4, 17}));
    if (!checks.Param(input == PE_ISTREAMCTRL_INPUT_MAIN || input == PE_ISTREAMCTRL_INPUT_PG))
        return PE_INVALID_PARAM;
    if (checks.remembered != PE_SUCCESS) return checks.remembered;
    cPEConsumer* target = ConsumerFor(kName, handle, input);
    if (!target) return PE_INVALID_STATE;
    // These values mean no stream: if the query leaves them alone, the shortcut below is not
    // taken.
    int current = -1;
    int active = 0;
    (void)target->DemuxGetPGTS(&current, &active);
    // Pid and offset id must both match. With pid 4608 active at offset id 3, the same pair just
    // updates the 2D flag, while pid 4608 with id 4 runs through the whole selection again.
    if (active && current == static_cast<int>(pid) && StoredOffsetId(handle, kPlanePG) == offsetId) {
        StoreStereoDisabled(handle, kPlanePG, !stereo);
        return PE_SUCCESS;
    }
    StorePlane(handle, kPlanePG, offsetId, !stereo);
    if (cPEConsumer* other = OtherOfMainPg(handle, input)) (void)other->DemuxRemovePGTS();
    // Text subtitles draw on this plane too, so a text stream on the transport-stream input has to
    // go before PG starts.
    if (cPEConsumer* ts = handle->consumer[PE_ISTREAMCTRL_INPUT_TS]) (void)ts->DemuxRemoveSubTextTS();
    u32 added;
    // For 2D the dependent streams are dropped from both consumers before the plain add. For
    // stereo the stream is added as the base of a pair and the dependent streams are left in
    // place.
    if (!stereo) {
        for (u32 i : {0u, 1u})
            if (cPEConsumer* c = handle->consumer[i]) (void)c->DemuxRemoveDependentPGTS(true);
        added = target->DemuxAddPGTS(static_cast<int>(pid), handle->hPGDecoder);
    } else {
        added = target->DemuxAddSSBasePGTS(static_cast<long>(pid), handle->hPGDecoder);
    }
    if (added != PE_SUCCESS) return added;
    // The stream is selected by now, so an error returned from here concerns the plane
    // configuration, not the stream.
    return StereoOutput(handle) ? pe_strm::ConfigurePlaneFromOutput(handle, kPlanePG) : PE_SUCCESS;
}

// The same course as peiStrmDemuxPGTS, for the interactive plane and with three possible inputs
// instead of two. It needs the BD-ROM type.
u32 peiStrmDemuxIGTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, bool stereo,
                     u8 offsetId) {
    static const char* const kName = "peiStrmDemuxIGTS";
    Checks checks{kName};
    checks.State(handle);
    checks.Type(handle->StreamType == PE_ISTREAMCTRL_STREAM_TYPE_BDROM);
    // The inputs from main through ig are accepted; the transport-stream input is refused.
    if (!checks.Param(input >= PE_ISTREAMCTRL_INPUT_MAIN && input <= PE_ISTREAMCTRL_INPUT_IG))
        return PE_INVALID_PARAM;
    if (checks.remembered != PE_SUCCESS) return checks.remembered;
    cPEConsumer* target = ConsumerFor(kName, handle, input);
    if (!target) return PE_INVALID_STATE;
    int current = -1;
    int active = 0;
    (void)target->DemuxGetIGTS(&current, &active);
    // An active stream with the same pid and offset id stays as it is, so a repeated selection
    // does not remove and add it again.
    if (active && current == static_cast<int>(pid) && StoredOffsetId(handle, kPlaneIG) == offsetId) {
        StoreStereoDisabled(handle, kPlaneIG, !stereo);
        return PE_SUCCESS;
    }
    StorePlane(handle, kPlaneIG, offsetId, !stereo);
    // The old stream may sit on any of the three inputs, so all but the target are cleared. The
    // target's own stream is left to the add call.
    for (u32 i : {0u, 1u, 2u})
        if (static_cast<i32>(i) != input && handle->consumer[i]) (void)handle->consumer[i]->DemuxRemoveIGTS();
    u32 added;
    // The dependent streams are removed from all three consumers, the target included, since a 2D
    // stream has no partner.
    if (!stereo) {
        for (u32 i : {0u, 1u, 2u})
            if (cPEConsumer* c = handle->consumer[i]) (void)c->DemuxRemoveDependentIGTS(true);
        added = target->DemuxAddIGTS(static_cast<int>(pid), handle->hIGDecoder);
    } else {
        added = target->DemuxAddSSBaseIGTS(static_cast<long>(pid), handle->hIGDecoder);
    }
    if (added != PE_SUCCESS) return added;
    return StereoOutput(handle) ? pe_strm::ConfigurePlaneFromOutput(handle, kPlaneIG) : PE_SUCCESS;
}

// Selects a text subtitle stream. On the main input it is handed to the consumer and that is all;
// on the transport-stream input the TextST module also gets its encoding, time base and region
// offset flag.
u32 peiStrmDemuxSubtextTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u8 encoding,
                          u32 timeBase, _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes, u8 offsetId) {
    static const char* const kName = "peiStrmDemuxSubtextTS";
    const auto streamType = handle->StreamType.load();
    Checks checks{kName};
    checks.State(handle);
    checks.Type(OneOf(streamType, {4, 10, 11, 12, 13}));
    if (!checks.Param(input == PE_ISTREAMCTRL_INPUT_MAIN || input == PE_ISTREAMCTRL_INPUT_TS))
        return PE_INVALID_PARAM;
    if (checks.remembered != PE_SUCCESS) return checks.remembered;
    cPEConsumer* target = ConsumerFor(kName, handle, input);
    if (!target) return PE_INVALID_STATE;
    // The low byte alone decides: 0x101 turns region offsets on, 0x100 does not, and neither do
    // missing attributes.
    const bool regionOffsets = attributes && (attributes->regionOffsetFlag & 0xFF) != 0;
    // There is no stereo parameter here, so a stream without region offsets is the one that holds
    // the plane in 2D. This is stored ahead of the check for the same stream, so the early return
    // below has updated the plane values too.
    StorePlane(handle, kPlanePG, offsetId, !regionOffsets);
    int current = -1;
    int active = 0;
    (void)target->DemuxGetSubTextTS(&current, &active);
    // The preloaded stream of input 3 is set up again every time.
    if (input == PE_ISTREAMCTRL_INPUT_MAIN && active && current == static_cast<int>(pid)) return PE_SUCCESS;
    // Text subtitles and PG share plane 1.
    for (u32 i : {0u, 1u})
        if (cPEConsumer* c = handle->consumer[i]) {
            (void)c->DemuxRemovePGTS();
            (void)c->DemuxRemoveDependentPGTS(true);
        }
    // Stays null for a type other than BD-ROM unless the graphics mode is 5 or 6, and the consumer
    // is then given null.
    void* decoder = nullptr;
    if (streamType == PE_ISTREAMCTRL_STREAM_TYPE_BDROM)
        decoder = handle->hTextSTDecoder;
    else if (handle->GraphicsMode == 5 || handle->GraphicsMode == 6)
        decoder = handle->hDSTDecoder;
    u32 result = target->DemuxAddSubTextTS(static_cast<int>(pid), decoder, attributes);
    // The module is set up even if the consumer refused the stream; that refusal stays in the
    // result unless a later step replaces it.
    if (input == PE_ISTREAMCTRL_INPUT_TS) {
        void* textst = handle->hTextSTDecoder;
        if (TextSTSetEncoding(textst, encoding) != 0)
            AppLog("peiStrmDemuxSubtextTS -- TextSTSetEncoding failed");
        // The three settings weigh differently: a failed encoding is just logged, a failed time
        // base turns the result into PE_FAILURE, and a failed region offset flag returns at once.
        if (TextSTSetTimeBase(textst, timeBase) != 0) {
            AppLog("peiStrmDemuxSubtextTS -- Failed to set textst time base!");
            result = PE_FAILURE;
        }
        if (TextSTSetRegionOffsetValid(textst, regionOffsets) != 0) {
            AppLog("%s: Failed to set region offset valid flag!\n", kName);
            return PE_FAILURE;
        }
        // The plane is configured again only if everything above succeeded and the output is
        // stereoscopic.
        if (result == PE_SUCCESS && StereoOutput(handle))
            return pe_strm::ConfigurePlaneFromOutput(handle, kPlanePG);
    }
    return result;
}

// The stereoscopic form for BD-ROM: peiStrmDemuxSubtextTS does the selection, and the offset id is
// then written to the main video window as well.
u32 peiStrmDemuxSSSubtextTS(tagISTREAMCTRLHANDLE* handle, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                            u8 encoding, u32 timeBase, u8 offsetId,
                            _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes) {
    static const char* const kName = "peiStrmDemuxSSSubtextTS";
    // State and type are refused at once here, state first, so a handle wrong in both yields
    // PE_INVALID_STATE, where the shared checks would yield PE_NOT_SUPPORTED.
    if (handle->EngineState < PE_ENGINE_STATE_READY) {
        AppLog("%s: -- PE_INVALID_STATE\n", kName);
        return PE_INVALID_STATE;
    }
    if (handle->StreamType != PE_ISTREAMCTRL_STREAM_TYPE_BDROM) {
        AppLog("%s: -- PE_NOT_SUPPORTED\n", kName);
        return PE_NOT_SUPPORTED;
    }
    const u32 result = peiStrmDemuxSubtextTS(handle, pid, input, encoding, timeBase, attributes, offsetId);
    bdvd_decode_window_settings settings{};
    (void)bdvd_decode_window_get(WexaDecodeWindow, &settings);
    // The settings are read, changed in this one field and written back, so the window keeps its
    // other values. The result returned is that of the selection, not of these window calls.
    settings.pg_offset_id = offsetId;
    (void)bdvd_decode_window_set(WexaDecodeWindow, &settings);
    return result;
}

// Removes the picture-in-picture video. BD-ROM goes through all steps: consumers, window
// arrangement and closing the decoder. Type 8 gets no further than the deselection on the platform
// decoder.
u32 peiStrmRemoveSecondaryVideo(tagISTREAMCTRLHANDLE* handle) {
    static const char* const kName = "peiStrmRemoveSecondaryVideo";
    const auto streamType = handle->StreamType.load();
    Checks checks{kName};
    checks.State(handle);
    // Ahead of the remembered state, so the type refusal wins here as in RemoveChecks.
    if (streamType != PE_ISTREAMCTRL_STREAM_TYPE_BDROM && streamType != PE_ISTREAMCTRL_STREAM_TYPE_8)
        return PE_NOT_SUPPORTED;
    if (checks.remembered != PE_SUCCESS) return checks.remembered;
    const bool bd = streamType == PE_ISTREAMCTRL_STREAM_TYPE_BDROM;
    if (bd)
        for (u32 i : {0u, 1u})
            if (cPEConsumer* c = handle->consumer[i]) (void)c->DemuxRemoveSecondaryVideoTS();
    // Taken after the consumers have let go of the stream and held to the end, so it also covers
    // the call that closes the decoder.
    PlatformLock lock(pe_strm::MutexOf(handle));
    if (handle->EngineState == PE_ENGINE_STATE_READY && fEnableStreamDeselect == 1 && WexaDecodeScnd)
        (void)bdvd_decode_deselect_video_stream(WexaDecodeScnd);
    if (!bd) return PE_SUCCESS;
    bdvd_decode_window* pip = WexaDecodeWindowScnd;
    if (pip && fEnableBDJBackground == 1) {
        bdvd_decode_window_settings settings{};
        (void)bdvd_decode_window_get(WexaDecodeWindow, &settings);
        // The same layer order that peiStrmDemuxSecondaryVideoTS sets up: main window on 1,
        // secondary window on 0.
        settings.layer = 1;
        (void)bdvd_decode_window_set(WexaDecodeWindow, &settings);
        (void)bdvd_decode_window_get(pip, &settings);
        // The key is switched off and its three values go back to 0, 0 and 255, so that a later
        // secondary video does not inherit the old key. A window without the key keeps its values.
        if (settings.luma_key_enable) {
            settings.luma_key_enable = 0;
            settings.luma_key[0] = 0;
            settings.luma_key[1] = 0;
            settings.luma_key[2] = 0xFF;
        }
        settings.layer = 0;
        (void)bdvd_decode_window_set(pip, &settings);
    }
    if (WexaDecodeScnd) {
        // Secondary audio uses the same decoder, so it is closed only if neither consumer 0 nor 1
        // holds a secondary audio handle. If consumer 1 still plays secondary audio, the decoder
        // stays open and that audio goes on.
        bool secondaryAudio = false;
        for (u32 i : {0u, 1u})
            if (const cPEConsumer* c = handle->consumer[i])
                secondaryAudio |= c->m_hSecondaryAudioDecoder.load() != nullptr;
        if (!secondaryAudio) (void)peiStrmCloseSecondaryDecoder(false);
    }
    return PE_SUCCESS;
}

// Removes the sub-picture stream from the main consumer. If there is no such consumer, that counts
// as success.
u32 peiStrmRemoveSubPic(tagISTREAMCTRLHANDLE* handle) {
    u32 result;
    if (!RemoveChecks("peiStrmRemoveSubPic", handle, OneOf(handle->StreamType, {5, 6, 7, 10, 14, 15}),
                      &result))
        return result;
    if (cPEConsumer* main = handle->consumer[PE_ISTREAMCTRL_INPUT_MAIN]) (void)main->DemuxRemoveSubpicPS();
    return PE_SUCCESS;
}

// Removes base and dependent streams from both consumers, so the caller need not know which input
// carried them. TearDownPlane relies on this before it deletes the PG decoder.
u32 peiStrmRemovePG(tagISTREAMCTRLHANDLE* handle) {
    u32 result;
    if (!RemoveChecks("peiStrmRemovePG", handle, OneOf(handle->StreamType, {4, 17}), &result)) return result;
    for (u32 i : {0u, 1u})
        if (cPEConsumer* c = handle->consumer[i]) {
            (void)c->DemuxRemovePGTS();
            (void)c->DemuxRemoveDependentPGTS(true);
        }
    return PE_SUCCESS;
}

// The counterpart for interactive graphics: base and dependent streams leave all three consumers
// that peiStrmDemuxIGTS may have used. TearDownPlane calls it before the event is detached and the
// decoder deleted.
u32 peiStrmRemoveIG(tagISTREAMCTRLHANDLE* handle) {
    u32 result;
    if (!RemoveChecks("peiStrmRemoveIG", handle, handle->StreamType == PE_ISTREAMCTRL_STREAM_TYPE_BDROM,
                      &result))
        return result;
    // The consumers are visited in the order 0, 2, 1; an empty slot is passed over.
    for (u32 i : {0u, 2u, 1u})
        if (cPEConsumer* c = handle->consumer[i]) {
            (void)c->DemuxRemoveIGTS();
            (void)c->DemuxRemoveDependentIGTS(true);
        }
    return PE_SUCCESS;
}

// Removes the text subtitle stream from a single consumer, chosen by the stream type. The accepted
// types are the same as in peiStrmDemuxSubtextTS.
u32 peiStrmRemoveST(tagISTREAMCTRLHANDLE* handle) {
    const auto streamType = handle->StreamType.load();
    u32 result;
    if (!RemoveChecks("peiStrmRemoveST", handle, OneOf(streamType, {4, 10, 11, 12, 13}), &result))
        return result;
    // BD-ROM carries its preloaded text stream on the transport-stream input, so it is removed
    // there; for the other types the main consumer is asked.
    const u32 input =
        streamType == PE_ISTREAMCTRL_STREAM_TYPE_BDROM ? PE_ISTREAMCTRL_INPUT_TS : PE_ISTREAMCTRL_INPUT_MAIN;
    // A missing consumer has no stream to give up, so the call still succeeds.
    if (cPEConsumer* c = handle->consumer[input]) (void)c->DemuxRemoveSubTextTS();
    return PE_SUCCESS;
}
