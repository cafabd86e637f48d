// Stream selections that the command task carries out itself or brackets
// with steps of its own.
#include <initializer_list>

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_strm_engine.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/log.h"

namespace strm_engine {

namespace {

// A graphics mode that stands for none: SetGraphicsMode first removes the graphics streams that
// the stream type can have.
constexpr u32 kNoGraphics = 10;
// In place of a PID this tells AddStereoGraphics that there is only a base view.
constexpr u32 kNoDependentView = 0xFFFFFFFF;
constexpr u32 kAvcVideoType = 1;
constexpr bdvd_video_mem_mode kStereoMemMode = 5;

// The value is a plain integer, so a stream type passed from the handle is read once at the call,
// and the whole list is compared with that one reading.
bool OneOf(i32 value, std::initializer_list<i32> values) {
    for (i32 v : values)
        if (v == value) return true;
    return false;
}

void Refusal(const char* name, const char* what) { AppLog("%s -- %s", name, what); }

}  // namespace

u32 SetGraphicsMode(Handle& h, const Command& c) {
    // The streams are removed before the mode changes, and the results are dropped, so the mode is
    // set even if a removal fails. Types without a branch here go straight to the mode.
    if (U(c.a1) == kNoGraphics) {
        const i32 type = h.StreamType;
        if (type == kTypeBdrom) {
            (void)peiStrmRemoveIG(&h);
            (void)peiStrmRemovePG(&h);
            (void)peiStrmRemoveST(&h);
        } else if (type == kTypeBdav) {
            (void)peiStrmRemovePG(&h);
        } else if (type == kTypeDvd || type == kTypeDvdVr) {
            (void)peiStrmRemoveSubPic(&h);
        }
    }
    return peiStrmSetGraphicsMode(&h, I(c.a1));
}

u32 AddPrimaryVideo(Handle& h, const Command& c) {
    // Command 5 is the program stream form. It has one argument more ahead of the video type, so
    // the type is a4 here and a3 in the transport stream form below. Either way it is recorded
    // only after success, so a refused selection keeps the earlier type.
    if (c.code == 5) {
        const u32 result =
            peiStrmDemuxVideoPS(&h, U(c.a1), U(c.a2), I(c.a3), I(c.a4), P<_tagPE_ISTREAMCTRL_SYNC>(c.a5),
                                P<_tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES>(c.a6));
        if (result == 0) h.PrimaryVideoType = I(c.a4);
        return result;
    }
    const u32 result = peiStrmDemuxVideoTS(&h, U(c.a1), I(c.a2), I(c.a3), P<_tagPE_ISTREAMCTRL_SYNC>(c.a4),
                                           P<_tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES>(c.a5));
    if (result == 0) h.PrimaryVideoType = I(c.a3);
    return result;
}

u32 AddStereoVideo(Handle& h, const Command& c) {
    const auto* dependent = P<const _tagPE_ISTREAMCTRL_DEPENDENT_VIEW>(c.a3);
    auto* sync = P<_tagPE_ISTREAMCTRL_SYNC>(c.a5);
    auto* attributes = P<_tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES>(c.a6);
    // This record is read in this function, so it must be present. It is demanded even when only
    // the base view will be played.
    if (!dependent) {
        AppLog("peiStrmDemuxSSVideoTS -- PE_NULL_POINTER (no dependent view)");
        return PE_NULL_POINTER;
    }
    bool stereo = false;
    {
        // The lock covers only the question to the platform and is released before either demux
        // handler is called.
        PlatformLock lock(h);
        stereo = bdvd_decode_is_video_mem_mode_supported(kStereoMemMode, nullptr);
    }
    if (stereo) {
        const u32 result = peiStrmDemuxSSVideoTS(&h, U(c.a1), U(c.a2), dependent->pid, dependent->input,
                                                 I(c.a4), sync, attributes);
        if (result == 0) h.PrimaryVideoType = I(c.a4);
        return result;
    }
    // Without the stereo memory mode only the base view is added. The video type in a4 is then
    // ignored: kAvcVideoType is both requested and recorded.
    AppLog("\n\npeiStrmEngine: Playing AVC Base stream only on 2D players");
    // The reserved word (0) names the input of the base view.
    const u32 result = peiStrmDemuxVideoTS(&h, U(c.a1), I(c.a2), kAvcVideoType, sync, attributes);
    if (result == 0) h.PrimaryVideoType = kAvcVideoType;
    return result;
}

u32 AddAudioWithMute(Handle& h, const Command& c) {
    const bool bdrom = h.StreamType == kTypeBdrom;
    // On BD-ROM the primary and the secondary audio have separate reasons, so command 13 does not
    // mute under the primary one. Other stream types use a single reason for whichever command
    // arrives.
    const u32 reason = !bdrom ? kMuteAudioChange : (c.code == 13 ? kMuteSecondary : kMutePrimaryChange);
    Mute(h, reason);
    u32 result = 0;
    if (c.code == 10) {
        // The interface hands the stream id as a two-word record.
        result = peiStrmDemuxAudioPS(&h, P<const tagPE_ISTREAMCTRL_STREAM_ID>(c.a1), U(c.a2), I(c.a3),
                                     I(c.a4), P<_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES>(c.a5),
                                     P<_tagPE_ISTREAMCTRL_SYNC>(c.a6));
    } else if (c.code == 12) {
        // From here on the stream is named by a plain PID. Commands 12 and 13 lay out their
        // arguments alike and differ in the handler they reach.
        result =
            peiStrmDemuxAudioTS(&h, U(c.a1), I(c.a2), I(c.a3), P<_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES>(c.a4),
                                P<_tagPE_ISTREAMCTRL_SYNC>(c.a5));
    } else {
        result = peiStrmDemuxSecondaryAudioTS(&h, U(c.a1), I(c.a2), I(c.a3),
                                              P<_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES>(c.a4),
                                              P<_tagPE_ISTREAMCTRL_SYNC>(c.a5));
    }
    // Lifted after failure as well, since a refused selection would otherwise leave the audio
    // muted under this reason.
    UnMute(h, reason);
    return result;
}

u32 AddSecondaryVideoPS(Handle& h, const Command& c) {
    static const char* const kName = "peiStrmDemuxSecondaryVideoPS";
    // The checks here return at the first failure, so a bad state hides a bad type or input.
    // AddSecondaryAudioPS ranks them differently.
    if (h.EngineState < PE_ENGINE_STATE_READY) {
        Refusal(kName, "PE_INVALID_STATE");
        return PE_INVALID_STATE;
    }
    if (OneOf(h.StreamType, {3, 12, 13, kTypeBdrom})) {
        Refusal(kName, "PE_NOT_SUPPORTED");
        return PE_NOT_SUPPORTED;
    }
    const u32 input = U(c.a3);
    if (input >= 2) {
        Refusal(kName, "PE_INVALID_PARAM");
        return PE_INVALID_PARAM;
    }
    // The main consumer is needed even when input 1 is the target, because a secondary video
    // already selected there has to be removed.
    cPEConsumer* main = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_MAIN);
    cPEConsumer* target = ConsumerOf(h, input);
    if (!main) return MissingConsumer(kName, 0);
    if (!target) return MissingConsumer(kName, input);
    const auto* sync = P<const _tagPE_ISTREAMCTRL_SYNC>(c.a5);
    // Its mode and value are read in this function, so the record is required. The attribute
    // record is only passed on.
    if (!sync) {
        Refusal(kName, "PE_NULL_POINTER");
        return PE_NULL_POINTER;
    }
    // This comes after all the checks, so a refused command leaves the old stream in place. For
    // input 0 the target is the main consumer itself, and no removal is made here.
    if (input == 1) (void)main->DemuxRemoveSecondaryVideoPS();
    return target->DemuxAddSecondaryVideoPS(I(c.a1), I(c.a2), I(c.a4), WexaDecodeScnd, sync->mode,
                                            sync->value, P<_tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES>(c.a6));
}

u32 AddSecondaryAudioPS(Handle& h, const Command& c) {
    static const char* const kName = "peiStrmDemuxSecondaryAudioPS";
    // State and type are only remembered, so that an input of 2 or more wins over both. With a
    // valid input, a wrong type replaces a bad state.
    u32 remembered = 0;
    if (h.EngineState < PE_ENGINE_STATE_READY) {
        Refusal(kName, "PE_INVALID_STATE");
        remembered = PE_INVALID_STATE;
    }
    if (h.StreamType != kTypeBdrom) {
        Refusal(kName, "PE_NOT_SUPPORTED");
        remembered = PE_NOT_SUPPORTED;
    }
    const u32 input = U(c.a3);
    if (input >= 2) {
        Refusal(kName, "PE_INVALID_PARAM");
        return PE_INVALID_PARAM;
    }
    if (remembered) return remembered;
    cPEConsumer* main = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_MAIN);
    cPEConsumer* target = ConsumerOf(h, input);
    if (!main) return MissingConsumer(kName, 0);
    if (!target) return MissingConsumer(kName, input);
    // The attribute record is optional and goes to the consumer as it is;
    // the sync record is read here.
    auto* attributes = P<_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES>(c.a5);
    const auto* sync = P<const _tagPE_ISTREAMCTRL_SYNC>(c.a6);
    if (!sync) {
        Refusal(kName, "PE_NULL_POINTER");
        return PE_NULL_POINTER;
    }
    // As with the secondary video, the stream in the main consumer goes only once nothing here can
    // refuse the command any more.
    if (input == 1) (void)main->DemuxRemoveSecondaryAudioPS();
    const u32 result = target->DemuxAddSecondaryAudioPS(I(c.a1), I(c.a2), I(c.a4), attributes, WexaDecodeScnd,
                                                        sync->mode, sync->value);
    // The record of the secondary audio changes only on success. Without attributes the channels
    // are recorded as stereo.
    if (result == 0) {
        h.SecondaryAudioType = U(c.a4);
        h.SecondaryAudioChannels =
            attributes ? attributes->channels : static_cast<u32>(PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO);
    }
    return result;
}

u32 AddSubpicPS(Handle& h, const Command& c) {
    static const char* const kName = "peiStrmDemuxSubpicPS";
    u32 remembered = 0;
    if (h.EngineState < PE_ENGINE_STATE_READY) {
        Refusal(kName, "PE_INVALID_STATE");
        remembered = PE_INVALID_STATE;
    }
    // A stream type without sub-pictures is refused at once and so wins over the remembered state.
    if (!OneOf(h.StreamType, {kTypeDvd, kTypeDvdVr, 7, 10, 14, 15})) {
        Refusal(kName, "PE_NOT_SUPPORTED");
        return PE_NOT_SUPPORTED;
    }
    if (remembered) return remembered;
    const u32 input = U(c.a3);
    cPEConsumer* consumer = ConsumerOf(h, input);
    if (!consumer) return MissingConsumer(kName, input);
    int id = -1;  // 0xFFFFFFFF: none
    int sub = -1;
    int active = 0;
    (void)consumer->DemuxGetSubpicPS(&id, &sub, &active);
    // The active flag has to be tested too: the preset id of -1 equals 0xFFFFFFFF, so a request
    // for that id would otherwise pass as already selected when nothing is. Returning here leaves
    // the running stream undisturbed.
    if (active && static_cast<u32>(id) == U(c.a1)) return 0;  // already the selected stream
    return consumer->DemuxAddSubpicPS(I(c.a1), I(c.a2), h.hSPUDecoder.load());
}

u32 AddStereoGraphics(Handle& h, const Command& c) {
    // Command 18 selects interactive graphics and any other code presentation graphics. The flag
    // steers the handlers, the decoder and the offset field throughout.
    const bool ig = c.code == 18;
    const char* const name = ig ? "peiStrmDemuxSSIGTS" : "peiStrmDemuxSSPGTS";
    if (h.EngineState < PE_ENGINE_STATE_READY) {
        Refusal(name, "PE_INVALID_STATE");
        return PE_INVALID_STATE;
    }
    if (h.StreamType != kTypeBdrom) {
        Refusal(name, "PE_NOT_SUPPORTED");
        return PE_NOT_SUPPORTED;
    }
    // Stereo output must be enabled even for a base view alone, and a missing PE handle or
    // configuration is refused the same way.
    const tagICONFIGUREHANDLE* config = h.hPE ? h.hPE->hIConfigure : nullptr;
    if (!config || !config->ssMode) {
        Refusal(name, "Stereo output not enabled");
        return PE_INVALID_STATE;
    }
    const u32 pid = U(c.a1);
    const i32 input = I(c.a2);
    const u32 dependentPid = U(c.a3);
    const u32 dependentInput = U(c.a4);
    // Only the low eight bits are kept: 0x105 becomes 5.
    const u8 offsetId = static_cast<u8>(c.a5);
    // Both paths below add the base view through this, with the same PID, input and offset; they
    // differ only in the stereo flag.
    auto addBase = [&](bool stereo) {
        return ig ? peiStrmDemuxIGTS(&h, pid, input, stereo, offsetId)
                  : peiStrmDemuxPGTS(&h, pid, input, stereo, offsetId);
    };

    u32 result = 0;
    if (dependentPid == kNoDependentView) {
        result = addBase(false);
    } else {
        // Interactive graphics may have the dependent view on any of the first three inputs,
        // presentation graphics on the first two. Input 2 is therefore valid for command 18 and
        // refused otherwise.
        const u32 consumers = ig ? 3 : 2;  // main, pg (, ig)
        if (dependentInput >= consumers) {
            Refusal(name, "PE_INVALID_PARAM");
            return PE_INVALID_PARAM;
        }
        // All the consumers are checked before the first removal, so a missing one cannot leave
        // the old dependent views half removed. It also makes the pointer taken below non-null.
        for (u32 i = 0; i < consumers; ++i)
            if (!ConsumerOf(h, i)) return MissingConsumer(name, i);
        cPEConsumer* dependent = ConsumerOf(h, dependentInput);
        // One pass in input order: the dependent view's consumer keeps its
        // decoder, the others close theirs.
        for (u32 i = 0; i < consumers; ++i) {
            // With command 18 and the dependent view on input 1, the passes for inputs 0, 1 and 2
            // get true, false and true.
            const bool close = i != dependentInput;
            if (ig)
                (void)ConsumerOf(h, i)->DemuxRemoveDependentIGTS(close);
            else
                (void)ConsumerOf(h, i)->DemuxRemoveDependentPGTS(close);
        }
        // The base view goes first, and the dependent view is added only if it was accepted. If
        // the dependent view then fails, its code is returned and the base view is not taken back
        // here.
        result = addBase(true);
        if (result == 0)
            result = ig ? dependent->DemuxAddSSDependentIGTS(static_cast<long>(dependentPid), h.hIGDecoder)
                        : dependent->DemuxAddSSDependentPGTS(static_cast<long>(dependentPid), h.hPGDecoder);
    }

    // Reached after a failed selection too, so the offset does not depend on the result. The
    // settings are read first and written back whole, which keeps the other fields, and a failed
    // read writes nothing.
    if (bdvd_decode_window* window = WexaDecodeWindow) {
        bdvd_decode_window_settings settings{};
        if (bdvd_decode_window_get(window, &settings) == bdvd_ok) {
            (ig ? settings.ig_offset_id : settings.pg_offset_id) = offsetId;
            (void)bdvd_decode_window_set(window, &settings);
        }
    }
    return result;
}

u32 RemoveVideo(Handle& h, const Command&) {
    static const char* const kName = "peiStrmRemoveVideo";
    // Copied at the start, so that the refusal and the deselect step at the end judge the same
    // state.
    const i32 state = h.EngineState;
    const i32 type = h.StreamType;
    u32 remembered = 0;
    if (state < PE_ENGINE_STATE_READY) {
        Refusal(kName, "PE_INVALID_STATE");
        remembered = PE_INVALID_STATE;
    }
    // These types are refused at once, ahead of the remembered state. RemoveAudio accepts both of
    // them.
    if (type == kTypeCdda || type == 16) {
        Refusal(kName, "PE_NOT_SUPPORTED");
        return PE_NOT_SUPPORTED;
    }
    if (remembered) return remembered;
    cPEConsumer* main = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_MAIN);
    cPEConsumer* pg = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_PG);
    // Transport stream types may have the video in the main or the pg consumer, so both are
    // cleared; BDAV and the program stream types use the main one alone. A missing consumer is
    // skipped, and a type in none of the lists removes nothing and still returns success.
    if (OneOf(type, {3, kTypeBdrom, 12, 13})) {
        if (main) (void)main->DemuxRemoveVideoTS();
        if (pg) (void)pg->DemuxRemoveVideoTS();
    } else if (type == kTypeBdav) {
        if (main) (void)main->DemuxRemoveVideoTS();
    } else if (OneOf(type, {0, 1, kTypeDvd, kTypeDvdVr, 7, 10, 11, 14, 15})) {
        if (main) (void)main->DemuxRemoveVideoPS();
    }
    // The platform decoder drops the stream only while the engine is ready, not while it is
    // running, and only if the switch is 1. The result is not reported.
    if (state == PE_ENGINE_STATE_READY && fEnableStreamDeselect == 1) {
        PlatformLock lock(h);
        if (bdvd_decode* decoder = WexaDecode) (void)bdvd_decode_deselect_video_stream(decoder);
    }
    return 0;
}

u32 RemoveAudio(Handle& h, const Command&) {
    const i32 state = h.EngineState;
    const i32 type = h.StreamType;
    if (state < PE_ENGINE_STATE_READY) {
        Refusal("peiStrmRemoveAudio", "PE_INVALID_STATE");
        return PE_INVALID_STATE;
    }
    cPEConsumer* main = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_MAIN);
    cPEConsumer* pg = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_PG);
    // BDAV is in this list, so its audio is removed from the pg consumer as well, whereas
    // RemoveVideo clears only the main one for it.
    if (OneOf(type, {3, kTypeBdrom, 12, 13, kTypeBdav})) {
        if (main) (void)main->DemuxRemoveAudioTS();
        if (pg) (void)pg->DemuxRemoveAudioTS();
    } else if (OneOf(type, {0, 1, kTypeCdda, kTypeDvd, kTypeDvdVr, 7, 10, 11, 14, 15, 16})) {
        if (main) (void)main->DemuxRemoveAudioPS();
    }
    if (state == PE_ENGINE_STATE_READY && fEnableStreamDeselect == 1) {
        PlatformLock lock(h);
        if (bdvd_decode* decoder = WexaDecode) (void)bdvd_decode_deselect_audio_stream(decoder);
    }
    // The type is forgotten whether or not a consumer was there to remove a stream from.
    h.PrimaryAudioType = PE_ISTREAMCTRL_AUDIO_TYPE_NONE;
    return 0;
}

u32 RemoveSecondaryAudio(Handle& h, const Command&) {
    static const char* const kName = "peiStrmRemoveSecondaryAudio";
    const i32 state = h.EngineState;
    u32 remembered = 0;
    if (state < PE_ENGINE_STATE_READY) {
        Refusal(kName, "PE_INVALID_STATE");
        remembered = PE_INVALID_STATE;
    }
    // A stream type other than BD-ROM wins over the remembered state, so an engine that is neither
    // ready nor BD-ROM returns PE_NOT_SUPPORTED.
    if (h.StreamType != kTypeBdrom) {
        Refusal(kName, "PE_NOT_SUPPORTED");
        return PE_NOT_SUPPORTED;
    }
    if (remembered) return remembered;
    cPEConsumer* main = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_MAIN);
    cPEConsumer* pg = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_PG);
    if (main) (void)main->DemuxRemoveSecondaryAudioTS();
    if (pg) (void)pg->DemuxRemoveSecondaryAudioTS();
    // Held to the end of the function, so the deselect, the check for secondary video and the
    // close happen under one lock.
    PlatformLock lock(h);
    bdvd_decode* secondary = WexaDecodeScnd;
    if (secondary && state == PE_ENGINE_STATE_READY && fEnableStreamDeselect == 1)
        (void)bdvd_decode_deselect_audio_stream(secondary);
    // Secondary audio and video share one decoder. While either consumer still has a secondary
    // video decoder it must stay open, or that video would lose it; it is closed only when neither
    // has one.
    const bool secondaryVideo =
        (main && main->m_hSecondaryVideoDecoder) || (pg && pg->m_hSecondaryVideoDecoder);
    if (secondary && !secondaryVideo) (void)peiStrmCloseSecondaryDecoder(false);
    return 0;
}

}  // namespace strm_engine
