// Decoder controls every consumer shares: program-stream selection on the
// platform decoders, audio re-configuration after a change the output side
// detected, play rate, still, single step, pause at a presentation time,
// plunge, and the decoder status and PTS queries. Each platform sequence
// (detach, select, attach) runs under one hold of m_bdvdMutex, so the data
// path never sees it half done.
#include "decoder/bdvd_vbi.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr int kNoStream = 255;
constexpr u32 kRateNormal = 1000;
constexpr u32 kRateStep = 1;
constexpr u32 kUnsupportedFeature = 512;

u32 PlaybackIndex(_tagPE_ISTREAMCTRL_INPUT input) {
    return input >= 0 && input < 200 ? static_cast<u32>(input) + 1 : BDVD_PLAYBACK_INDEX_NONE;
}

bool Running(i32 state) { return state == 3 || state == 4; }

}  // namespace

// ---- stream selection --------------------------------------------------------------

u32 cPEConsumer::DemuxAddVideoPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                 bdvd_decode* decoder, _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                                 _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    if (m_ConsumerState.load() == 0) {
        AppLog("%s:%u - invalid state!", __FILE__, __LINE__);
        return PE_INVALID_STATE;
    }
    if (!decoder || !attributes) {
        AppLog("%s:%u - null pointer!", __FILE__, __LINE__);
        return PE_NULL_POINTER;
    }
    return SelectMainVideo(decoder, [&](bdvd_decode_video_params& params) {
        pe2bdvd_video_params(&params, m_Input, m_VideoFrameRate, 0, static_cast<u8>(streamId), subStreamId,
                             type, sync, stcOffset, attributes, 0, -1, 4);
    });
}

u32 cPEConsumer::SelectMainVideo(bdvd_decode* decoder,
                                 const std::function<void(bdvd_decode_video_params&)>& fill) {
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    m_hVideoDecoder = decoder;
    bdvd_decode_video_params params{};
    bdvd_decode_get_default_video_params(&params);
    fill(params);
    u32 result = PE_SUCCESS;
    if (bdvd_decode_select_video_stream(decoder, &params) != bdvd_ok) {
        m_hVideoDecoder = nullptr;
        result = PE_FAILURE;
    }
    m_VideoParams = params;
    OS_SemGive(m_bdvdMutex);
    return result;
}

u32 cPEConsumer::DemuxAddAudioPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset) {
    if (m_ConsumerState.load() == 0) {
        AppLog("%s:%u - invalid state!", __FILE__, __LINE__);
        return PE_INVALID_STATE;
    }
    if (!decoder) {
        AppLog("%s:%u - null pointer!", __FILE__, __LINE__);
        return PE_NULL_POINTER;
    }
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    m_hAudioDecoder = decoder;
    bdvd_decode_audio_params params{};
    // Its only failure is a channel count it cannot work out, which leaves a
    // record the platform judges itself.
    (void)pe2bdvd_audio_params(&params, m_Input, 0, static_cast<u8>(streamId), static_cast<u8>(subStreamId),
                               type, attributes, sync, stcOffset);
    u32 result = PE_SUCCESS;
    if (Running(m_ConsumerState.load())) {
        bdvd_audio_decode* output = bdvd_decode_detach_audio(decoder);
        if (output) {
            if (bdvd_decode_select_audio_stream(decoder, &params) != bdvd_ok) {
                AppLog("bdvd_decode_select_audio_stream failed -- line %i\n", __LINE__);
                result = PE_FAILURE;
            }
            if (bdvd_decode_attach_audio(decoder, output) != bdvd_ok) {
                AppLog("bdvd_decode_attach_audio failed -- line %i\n", __LINE__);
                result = PE_FAILURE;
            }
        } else {
            result = PE_FAILURE;
            m_hAudioDecoder = nullptr;
        }
    } else if (bdvd_decode_select_audio_stream(decoder, &params) != bdvd_ok) {
        result = PE_FAILURE;
        m_hAudioDecoder = nullptr;
    }
    m_AudioParams = params;
    OS_SemGive(m_bdvdMutex);
    return result;
}

u32 cPEConsumer::DemuxRemoveVideoPS() {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    bdvd_decode* decoder = m_hVideoDecoder.load();
    if (!decoder) return PE_SUCCESS;
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES defaults = DefaultVideoAttributes();
    // Stream id 255 selects nothing, which stops the decoder taking data.
    DemuxAddVideoPS(kNoStream, -1, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, decoder, PE_ISTREAMCTRL_SYNC_MODE_0, 0,
                    &defaults);
    ForgetDecoder(m_hVideoDecoder);
    return PE_SUCCESS;
}

u32 cPEConsumer::DemuxRemoveAudioPS() {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    bdvd_decode* decoder = m_hAudioDecoder.load();
    if (!decoder) return PE_SUCCESS;
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES none = NoAudioAttributes();
    DemuxAddAudioPS(kNoStream, kNoStream, PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_DVD, &none, decoder,
                    PE_ISTREAMCTRL_SYNC_MODE_0, 0);
    ForgetDecoder(m_hAudioDecoder);
    return PE_SUCCESS;
}

_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES cPEConsumer::NoAudioAttributes() {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
    PEiStreamCtrlGetDefaultAudioAttributes(nullptr, &attributes);
    attributes.samplingFrequency = PE_ISTREAMCTRL_AUDIO_FS_NONE;
    attributes.channels = PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE;
    attributes.rateA = 0;
    attributes.rateB = 0;
    return attributes;
}

_tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES cPEConsumer::DefaultVideoAttributes() {
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES attributes{};
    PEiStreamCtrlGetDefaultVideoAttributes(nullptr, &attributes);
    return attributes;
}

void cPEConsumer::ForgetDecoder(std::atomic<bdvd_decode*>& field) {
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    field = nullptr;
    OS_SemGive(m_bdvdMutex);
}

// ---- audio re-configuration ---------------------------------------------------------------

u32 cPEConsumer::ReconfigureAudio(void* record) {
    if (!m_hAudioDecoder.load()) return PE_SUCCESS;
    if (!record) {
        AppLog("%s(line %d) - ERROR - Reconfiguration parameters are NULL\n", "ReconfigureAudio", __LINE__);
        return PE_FAILURE;
    }
    const auto& change = *static_cast<const tagPE_CONSUMER_AUDIO_CHANGE*>(record);
    constexpr u32 kDisable = 0xFFFFFFFF;
    if (change.previousFormat == kDisable && change.previousFrequency == kDisable &&
        change.newFormat == kDisable && change.newFrequency == kDisable && change.flags == kDisable) {
        AppLog("%s() - CRITICAL ERROR - Disabling audio\n", "ReconfigureAudio");
        OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        // A stream id that matches nothing, in a format every decoder takes.
        bdvd_decode_audio_params& p = m_AudioParams;
        p.pid = 0x181F;
        p.stream_id = 0xFF;
        p.sub_stream_id = 0;
        p.zero_byte = 0;
        p.format = bdvd_audio_format_lpcm_bd;
        p.playback_index = PlaybackIndex(m_Input);
        p.sync = 1;
        p.stc_offset = 0;
        p.sampling_frequency = 48000;
        p.channels = 2;
        p.rate_a = 0;
        p.rate_b = 0;
        p.stream_flag = 0;
        p.flag_a = 0;
        p.value = 0;
        p.flag_b = 0;
        ReselectAudioLocked_();
        OS_SemGive(m_bdvdMutex);
        return PE_SUCCESS;
    }

    const u32 previousFormat = change.previousFormat & 0xFFFF;
    const u32 previousChannels = (change.previousFormat >> 16) & 0xFF;
    const u32 newFormat = change.newFormat & 0xFFFF;
    const u32 newChannels = (change.newFormat >> 16) & 0xFF;
    const u8 previousFlag = (change.flags & 0xFFFF) != 0 ? 1 : 0;
    const u8 newFlag = (change.flags >> 16) != 0 ? 1 : 0;

    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    bdvd_decode_audio_params& p = m_AudioParams;
    const bool currentIsPrevious = static_cast<u32>(p.format) == previousFormat &&
                                   p.channels == previousChannels &&
                                   p.sampling_frequency == change.previousFrequency;
    const bool newDiffers = newFormat != previousFormat || newChannels != previousChannels ||
                            change.newFrequency != change.previousFrequency;
    const bool currentFlag = p.stream_flag != 0;
    const bool flagChange = currentFlag == (previousFlag != 0) && currentFlag != (newFlag != 0);
    if (!(currentIsPrevious && newDiffers) && !flagChange) {
        OS_SemGive(m_bdvdMutex);
        AppLog("%s() - NO ERROR - Audio does not need to be disabled or reconfigured\n", "ReconfigureAudio");
        return PE_SUCCESS;
    }
    AppLog("%s() - NON-CRITICAL ERROR - Reconfiguring audio\n", "ReconfigureAudio");
    p.channels = static_cast<u8>(newChannels);
    p.sampling_frequency = change.newFrequency;
    p.format = static_cast<bdvd_audio_format_e>(newFormat);
    p.stream_flag = newFlag;
    ReselectAudioLocked_();
    OS_SemGive(m_bdvdMutex);

    auto* pe = static_cast<tagPEHANDLE*>(change.pe);
    if (!pe) {
        AppLog("%s(line %d) - ERROR - PE handle NULL\n", "ReconfigureAudio", __LINE__);
        return PE_FAILURE;
    }
    tagISTREAMCTRLHANDLE* control = pe->hIStreamCtrl;
    if (!control) {
        AppLog("%s(line %d) - ERROR - PEiStreamCtrl handle is NULL\n", "ReconfigureAudio", __LINE__);
        return PE_FAILURE;
    }
    control->PrimaryAudioType = bdvd2pe_audio_format(newFormat);
    control->PrimaryAudioSamplingFrequency = bdvd2pe_audio_sampling_frequency(change.newFrequency);
    control->PrimaryAudioChannels = bdvd2pe_audio_number_of_channels(static_cast<u8>(newChannels));
    return PE_SUCCESS;
}

// ---- rate, still, step, pause ---------------------------------------------------------------

u32 cPEConsumer::SetVideoDecodeRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    if (!rate) return PE_FAILURE;
    bdvd_decode* video = m_hVideoDecoder.load();
    if (video) {
        OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        if (rate->direction == 0 && rate->rate == kRateNormal) {
            bdvd_enable_cc(true);
            bdvd_vbi_cc_mute(false);
        } else {
            bdvd_vbi_cc_mute(true);
            bdvd_enable_cc(false);
        }
        OS_SemGive(m_bdvdMutex);
    }
    const u32 current = PlayRate().rate;
    if (rate->rate == kRateStep && rate->direction != 1 && (current == 0 || current == kRateStep)) {
        OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        if (video) bdvd_decode_video_frame_advance(video);
        if (bdvd_decode* secondary = m_hSecondaryVideoDecoder.load())
            bdvd_decode_video_frame_advance(secondary);
        OS_SemGive(m_bdvdMutex);
        return PE_SUCCESS;
    }
    bdvd_decode_video_state state{};
    state.size = BDVD_DECODE_VIDEO_STATE_SIZE;
    state.reverse = rate->direction ? 1 : 0;
    state.mode = rate->mode == 0 ? 0 : rate->mode == 1 ? 1 : 2;
    state.run = rate->frameParam;
    state.param = rate->decodeOption;
    state.trick = rate->trickFlag ? 1 : 0;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    bdvd_decode* first = video ? video : m_hAudioDecoder.load();
    if (first) bdvd_decode_set_video_state(first, &state);
    bdvd_decode* second = m_hSecondaryVideoDecoder.load();
    if (!second) second = m_hSecondaryAudioDecoder.load();
    if (second) bdvd_decode_set_video_state(second, &state);
    OS_SemGive(m_bdvdMutex);
    return PE_SUCCESS;
}

u32 cPEConsumer::SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    if (m_Input == PE_ISTREAMCTRL_INPUT_IG || m_Input == PE_ISTREAMCTRL_INPUT_TS) return PE_NOT_IMPLEMENTED;
    const u32 result = SetVideoDecodeRate(rate);
    if (result == PE_SUCCESS) SetPlayRate(*rate);
    return result;
}

u32 cPEConsumer::StillOnOff(int on) {
    _tagPE_ISTREAMCTRL_PLAYRATE rate = PlayRate();
    if (on) {
        m_bHoldInput = 1;
        rate.rate = 0;
        rate.frameParam = 0;
    } else {
        rate.rate = kRateNormal;
        rate.frameParam = 1;
        m_bHoldInput = 0;
    }
    SetPlayRate(rate);
    SetVideoDecodeRate(&rate);
    return PE_SUCCESS;
}

u32 cPEConsumer::PauseAtPTS(unsigned long pts) {
    if (m_Input != PE_ISTREAMCTRL_INPUT_MAIN) return PE_NOT_IMPLEMENTED;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    // The platform counts in twice the engine's units.
    if (bdvd_decode* video = m_hVideoDecoder.load())
        bdvd_decode_pause_at_pts(video, 0, static_cast<u32>(pts * 2));
    OS_SemGive(m_bdvdMutex);
    return PE_SUCCESS;
}

u32 cPEConsumer::Plunge() {
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    if (bdvd_decode* video = m_hVideoDecoder.load())
        bdvd_decode_flush(video, bdvd_decode_flush_video, bdvd_decode_flush_plunge);
    if (bdvd_decode* video = m_hSecondaryVideoDecoder.load())
        bdvd_decode_flush(video, bdvd_decode_flush_video, bdvd_decode_flush_plunge);
    OS_SemGive(m_bdvdMutex);
    return PE_SUCCESS;
}

// ---- queries ---------------------------------------------------------------------------------

u32 cPEConsumer::GetVideoDecodeStatus(_tagPE_VIDEO_DECODE_STATUS* status) {
    if (!status) return PE_NULL_POINTER;
    *status = 2;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    bdvd_decode* decoder = m_Input == PE_ISTREAMCTRL_INPUT_MAIN ? m_hVideoDecoder.load()
                           : m_Input == PE_ISTREAMCTRL_INPUT_PG ? m_hSecondaryVideoDecoder.load()
                                                                : nullptr;
    bdvd_video_decode_status platform{};
    if (decoder && bdvd_get_video_decode_status(decoder, &platform) == bdvd_ok) {
        if (platform.support == 0) {
            *status = 0;
        } else if (platform.support == kUnsupportedFeature) {
            *status = 1;
            AppLog("cPEConsumer::GetVideoDecodeStatus(%u) - Unspported Feature! \n", m_Input);
        }
    }
    OS_SemGive(m_bdvdMutex);
    return PE_SUCCESS;
}

u32 cPEConsumer::GetVidPTS(u32* pts, u32* stc) {
    if (!pts || !stc) return PE_NULL_POINTER;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    bdvd_decode* video = m_hVideoDecoder.load();
    u32 result = PE_FAILURE;
    bdvd_decode_status status{};
    if (video) {
        if (bdvd_decode_get_status(video, &status) == bdvd_ok) {
            *pts = status.video_pts;
            *stc = status.video_stc;
            result = PE_SUCCESS;
        } else {
            AppLog("%s(%d): bdecode_get_status\n", "GetVidPTS", __LINE__);
        }
    }
    OS_SemGive(m_bdvdMutex);
    return result;
}
