// The BD-ROM consumer's elementary streams on the platform decoders: primary,
// stereoscopic and secondary video, primary and secondary audio, their
// removal (a decoder is first pointed at a PID that carries nothing, so no
// more data reaches it) and the dependent video view of inputs 0 and 1.
// Every platform call is made holding m_bdvdMutex.
#include "decoder/bdvd_decode.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// The null-packet PID of an MPEG transport stream, the highest value a 13-bit PID can take; the
// removals select it to cut a video decoder off from its data.
constexpr int kEmptyVideoPid = 0x1FFF;
constexpr int kEmptyAudioPid = 0x181F;
constexpr int kNoDependentPid = -1;
constexpr _tagPE_ISTREAMCTRL_INPUT kNoDependentInput = 4;

// SelectAudio asks this to choose its path: in states 3 and 4 an output may be attached and has to
// be moved around the selection.
bool Running(i32 state) { return state == 3 || state == 4; }

// A new secondary decoder plays at the rate the others play at.
void ApplyPlayRate(cPEConsumer& consumer) {
    _tagPE_ISTREAMCTRL_PLAYRATE rate = consumer.PlayRate();
    (void)consumer.SetVideoDecodeRate(&rate);
}

// Inputs that refuse primary audio and both secondary streams: the primary audio answers
// PE_INVALID_PARAM, the secondary ones PE_NOT_SUPPORTED.
bool PreloadInput(_tagPE_ISTREAMCTRL_INPUT input) {
    return input == PE_ISTREAMCTRL_INPUT_IG || input == PE_ISTREAMCTRL_INPUT_TS;
}

}  // namespace

// ---- video ----------------------------------------------------------------------------

u32 cPEConsumer_BDROM::DemuxAddVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                                       _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                                       _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    // An ordinary selection is the stereoscopic one with the dependent view marked absent, so both
    // share the checks in selectVideoTS.
    return selectVideoTS(pid, type, decoder, sync, stcOffset, attributes, kNoDependentPid, kNoDependentInput);
}

u32 cPEConsumer_BDROM::DemuxAddSSVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                                         _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                                         _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes, int dependentPid,
                                         _tagPE_ISTREAMCTRL_INPUT dependentInput) {
    // Tested before the consumer state, so a wrong type or dependent input gives PE_FAILURE even
    // in state 0, where selectVideoTS would answer PE_INVALID_STATE.
    if (type != PE_ISTREAMCTRL_VIDEO_TYPE_STEREO ||
        (dependentInput != PE_ISTREAMCTRL_INPUT_MAIN && dependentInput != PE_ISTREAMCTRL_INPUT_PG))
        return PE_FAILURE;
    return selectVideoTS(pid, type, decoder, sync, stcOffset, attributes, dependentPid, dependentInput);
}

u32 cPEConsumer_BDROM::selectVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                                     _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                                     _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes, int dependentPid,
                                     _tagPE_ISTREAMCTRL_INPUT dependentInput) {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    // Primary video is taken on the main input alone; the order of the tests means a null decoder
    // on another input answers PE_FAILURE, not PE_NULL_POINTER.
    if (m_Input != PE_ISTREAMCTRL_INPUT_MAIN) return PE_FAILURE;
    if (!decoder) return PE_NULL_POINTER;
    // The lambda captures the arguments by reference, so it is valid only until this function
    // returns and must not be kept beyond the call.
    return SelectMainVideo(decoder, [&](bdvd_decode_video_params& params) {
        pe2bdvd_video_params(&params, m_Input, m_VideoFrameRate, static_cast<u16>(pid), 0, 0, type, sync,
                             stcOffset, attributes, 0, dependentPid, dependentInput);
    });
}

u32 cPEConsumer_BDROM::DemuxAddSecondaryVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                                bdvd_decode* decoder, _tagPE_ISTREAMCTRL_SYNC_MODE sync,
                                                u32 stcOffset,
                                                _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    if (PreloadInput(m_Input)) return PE_NOT_SUPPORTED;
    if (!decoder) return PE_NULL_POINTER;
    // Held from the field's change to the end of the selection, so another holder of the mutex
    // cannot meet the new decoder half set up.
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    // Read before the field is overwritten: a re-selection finds a decoder here and leaves the
    // play rate alone, while a first selection applies it at the end.
    const bool hadDecoder = m_hSecondaryVideoDecoder.load() != nullptr;
    m_hSecondaryVideoDecoder = decoder;
    (void)bdvd_decode_notify_wait(decoder, bdvd_decode_event_pts,
                                  sync != 0 ? bdvd_decode_notify_arm : bdvd_decode_notify_cancel, 0);
    bdvd_decode_video_params params{};
    bdvd_decode_get_default_video_params(&params);
    pe2bdvd_video_params(&params, m_Input, m_VideoFrameRate, static_cast<u16>(pid), 0, 0, type, sync,
                         stcOffset, attributes, 0, kNoDependentPid, kNoDependentInput);
    const bool selected = bdvd_decode_select_video_stream(decoder, &params) == bdvd_ok;
    // A failed selection empties the field even when an earlier decoder was held, so the next
    // selection counts as a first one.
    if (!selected) m_hSecondaryVideoDecoder = nullptr;
    OS_SemGive(m_bdvdMutex);
    // The secondary decoder learns of the clip already under way. The resend
    // takes the platform mutex itself, which is not recursive.
    if (selected && ReSendVideoPreClipInfo(1) != PE_SUCCESS)
        AppLog("cPEConsumer::DemuxAddSecondaryVideoTS() - ReSendVideoPreClipInfo failed");
    if (!hadDecoder) ApplyPlayRate(*this);
    return selected ? PE_SUCCESS : PE_FAILURE;
}

// Points the decoder at the empty PID, then forgets it, then detaches the dependent view. That
// last step runs without a decoder too, so a repeated removal still clears the pairing.
u32 cPEConsumer_BDROM::DemuxRemoveVideoTS() {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    if (bdvd_decode* decoder = m_hVideoDecoder.load()) {
        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES defaults = DefaultVideoAttributes();
        (void)DemuxAddVideoTS(kEmptyVideoPid, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, decoder,
                              PE_ISTREAMCTRL_SYNC_MODE_0, 0, &defaults);
        ForgetDecoder(m_hVideoDecoder);
    }
    // Without a main video there is no view to pair the dependent one with.
    (void)DetachSSVideoDependent();
    return PE_SUCCESS;
}

u32 cPEConsumer_BDROM::DemuxRemoveSecondaryVideoTS() {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    bdvd_decode* decoder = m_hSecondaryVideoDecoder.load();
    if (!decoder) return PE_SUCCESS;
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES defaults = DefaultVideoAttributes();
    (void)DemuxAddSecondaryVideoTS(kEmptyVideoPid, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, decoder,
                                   PE_ISTREAMCTRL_SYNC_MODE_0, 0, &defaults);
    // Taken only after the redirect, because DemuxAddSecondaryVideoTS takes the same non-recursive
    // mutex; holding it across that call would block forever.
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    (void)bdvd_decode_notify_wait(decoder, bdvd_decode_event_pts, bdvd_decode_notify_cancel, 0);
    // The redirect stores the decoder in the field again, so clearing has to come last; cleared
    // earlier, the field would also make the redirect count as a first selection and apply the
    // play rate.
    m_hSecondaryVideoDecoder = nullptr;
    OS_SemGive(m_bdvdMutex);
    return PE_SUCCESS;
}

// ---- the dependent view ------------------------------------------------------------------

u32 cPEConsumer_BDROM::AttachSSVideoDependent(void* dependentVideo) {
    // The consumer state is not asked here, so a view can be attached while it is still 0.
    if (m_Input != PE_ISTREAMCTRL_INPUT_MAIN && m_Input != PE_ISTREAMCTRL_INPUT_PG) return PE_FAILURE;
    if (!dependentVideo) return PE_NULL_POINTER;
    m_hDependentVideo = dependentVideo;
    // Attaching on the main input just stores the pointer; it is input PG that switches the
    // rendezvous on, after its own pointer is in place.
    if (m_Input == PE_ISTREAMCTRL_INPUT_PG) fSyncSSOn = true;
    return PE_SUCCESS;
}

u32 cPEConsumer_BDROM::DetachSSVideoDependent() {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    m_hDependentVideo = nullptr;
    // The flag is shared by the whole process, so a detach on either input switches the rendezvous
    // off for both, and so does removing the main video.
    fSyncSSOn = false;
    return PE_SUCCESS;
}

// ---- audio ----------------------------------------------------------------------------

u32 cPEConsumer_BDROM::DemuxAddAudioTS(int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                       _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                                       _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset) {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    if (PreloadInput(m_Input)) return PE_INVALID_PARAM;
    if (!decoder) return PE_NULL_POINTER;
    // The tests above return before the mutex is taken, so none of them has to give it back.
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const u32 result = SelectAudio(m_hAudioDecoder, decoder, pid, type, attributes, sync, stcOffset, false);
    OS_SemGive(m_bdvdMutex);
    return result;
}

u32 cPEConsumer_BDROM::DemuxAddSecondaryAudioTS(int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                                _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                                bdvd_decode* decoder, _tagPE_ISTREAMCTRL_SYNC_MODE sync,
                                                u32 stcOffset) {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    if (PreloadInput(m_Input)) return PE_NOT_SUPPORTED;
    if (!decoder) return PE_NULL_POINTER;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    // Sampled before SelectAudio writes the field; afterwards it could no longer tell a first
    // selection from a re-selection.
    const bool hadDecoder = m_hSecondaryAudioDecoder.load() != nullptr;
    const u32 result =
        SelectAudio(m_hSecondaryAudioDecoder, decoder, pid, type, attributes, sync, stcOffset, true);
    OS_SemGive(m_bdvdMutex);
    if (!hadDecoder) ApplyPlayRate(*this);
    return result;
}

// Under m_bdvdMutex. The field keeps the decoder unless the selection fails;
// only the primary audio's parameters are kept, whatever the result.
u32 cPEConsumer_BDROM::SelectAudio(std::atomic<bdvd_decode*>& field, bdvd_decode* decoder, int pid,
                                   _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                   _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                   _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset, bool secondary) {
    field = decoder;
    bdvd_decode_audio_params params{};
    // Its only failure is a channel count it cannot work out, which leaves a
    // record the platform judges itself.
    (void)pe2bdvd_audio_params(&params, m_Input, static_cast<u16>(pid), 0, 0, type, attributes, sync,
                               stcOffset);
    bool selected = true;
    if (Running(m_ConsumerState.load())) {
        // Switched while it plays: the output is taken off and put back around the selection.
        bdvd_audio_decode* output = bdvd_decode_detach_audio(decoder);
        // A secondary decoder that had no output yet takes the platform's second one.
        if (!output && secondary) output = bdvd_decode_get_audio_decode(1);
        // A primary decoder with nothing attached ends in the else branch and fails; a secondary
        // one gets there only when the platform's second output is missing too.
        if (output) {
            (void)bdvd_decode_select_audio_stream(decoder, &params);
            (void)bdvd_decode_attach_audio(decoder, output);
        } else {
            if (secondary) AppLog("cPEConsumer_BDROM::DemuxAddSecondaryAudioTS - no audio handle");
            selected = false;
        }
    } else {
        // Outside states 3 and 4 no output is touched, and the platform's own result decides.
        selected = bdvd_decode_select_audio_stream(decoder, &params) == bdvd_ok;
    }
    if (!selected) field = nullptr;
    if (!secondary) m_AudioParams = params;
    return selected ? PE_SUCCESS : PE_FAILURE;
}

u32 cPEConsumer_BDROM::DemuxRemoveAudioTS() {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    bdvd_decode* decoder = m_hAudioDecoder.load();
    if (!decoder) return PE_SUCCESS;
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES none = NoAudioAttributes();
    (void)DemuxAddAudioTS(kEmptyAudioPid, PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_BD, &none, decoder,
                          PE_ISTREAMCTRL_SYNC_MODE_0, 0);
    // DemuxAddAudioTS writes the decoder back into the field, so forgetting it before the redirect
    // would be undone.
    ForgetDecoder(m_hAudioDecoder);
    return PE_SUCCESS;
}

// Takes the output away instead of selecting the empty PID. A later selection of the same decoder
// in state 3 or 4 then finds nothing to detach and asks for the platform's second output.
u32 cPEConsumer_BDROM::DemuxRemoveSecondaryAudioTS() {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    bdvd_decode* decoder = m_hSecondaryAudioDecoder.load();
    if (!decoder) return PE_SUCCESS;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    (void)bdvd_decode_detach_audio(decoder);
    m_hSecondaryAudioDecoder = nullptr;
    OS_SemGive(m_bdvdMutex);
    return PE_SUCCESS;
}
