// The audio outputs' action callback, the action task and the BDAV channel
// polling task.
#include "pe/pe_iconfig/audio/pe_iconfig_audio_tasks.h"

#include <atomic>
#include <cstring>

#include "cStream.h"
#include "decoder/bdvd_audio.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hdmi_audio.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

std::atomic<u32> currentBdavAudioChannels{PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE};

namespace {

constexpr const char* kSourcePath = "src/pe/pe_iconfig/pe_iconfig_audio_tasks.cpp";
constexpr const char* kCallback = "peiConfigAudioOutput_cb";
constexpr const char* kActionTask = "peiConfigAudioOutputActionProcessingTask";

// Word 5 of a sound message when the sound is not to be restarted.
constexpr u32 kNoRestart = 0xFFFFFFFF;
// Words 4 to 8 of a codec error whose audio must be disabled.
constexpr u32 kDisableAudio = 0xFFFFFFFF;

// A sound ended (actions 1, 2) or was closed (3).
struct SoundActionMsg {
    u32 action;
    u32 word1;
    u32 word2;
    u32 soundId;  // the platform sound number when below 10, else 0
    void* pe;     // the PE handle (the callback's context)
    u32 restart;  // a platform sound number, or kNoRestart
};

// Every message of the queue starts with its action; a codec error (6) is
// the record the consumers read.
constexpr u32 kActionMsgSize = sizeof(SoundActionMsg) > sizeof(tagPE_CONSUMER_AUDIO_CHANGE)
                                   ? u32{sizeof(SoundActionMsg)}
                                   : u32{sizeof(tagPE_CONSUMER_AUDIO_CHANGE)};

static_assert(sizeof(bdvd_audio_output_hdmi_status) == sizeof(tagICONFIGUREHANDLE::hdmiAudioChange),
              "the HDMI status change is copied whole, seven words");

u32 SoundIdOf(u32 platformSound) { return platformSound < kPeSoundSlots ? platformSound : 0; }

// Takes a free message of the action queue without waiting, zeroed; null
// when there is none (or no queue yet: the outputs report from their open on).
u8* TakeFreeMessage(tagICONFIGUREHANDLE& h) {
    cStream* queue = h.audioActionQueue;
    u8* raw = queue ? queue->GetMsg(OS_NO_WAIT) : nullptr;
    if (raw) std::memset(raw, 0, queue->msgSize_);
    return raw;
}

// False when the message could not be posted (logged; it is given back).
template <class Message>
bool PostMessage(tagICONFIGUREHANDLE& h, u8* raw, const Message& message, int line) {
    static_assert(sizeof message <= kActionMsgSize);
    std::memcpy(raw, &message, sizeof message);
    if (h.audioActionQueue->SendMsg(raw, OS_NO_WAIT) == 0) return true;
    AppLog("%s(line %d) - ERROR - Failed to write message\n", kSourcePath, line);
    h.audioActionQueue->ReleaseMsg(raw);
    return false;
}

// The display task and the CEC side open the HDMI output under the CEC
// mutex, possibly while the platform reports on this thread.
bool HasHdmiOutput(tagICONFIGUREHANDLE& h) {
    PeConfigLock cec(h.cecMutex);
    return h.hdmiOutput != nullptr;
}

void OnHdmiStatusChange(tagICONFIGUREHANDLE& h, const void* data) {
    if (!HasHdmiOutput(h) && !h.extDevice) {
        AppLog("%s() - Received bdvd_audio_output_action_hdmi_status_change with no valid HDMI handle\n",
               kCallback);
        return;
    }
    if (!data) {
        AppLog("%s(line %d) - ERROR - NULL event data\n", kSourcePath, __LINE__);
        return;
    }
    const auto& status = *static_cast<const bdvd_audio_output_hdmi_status*>(data);
    std::memcpy(h.hdmiAudioChange, &status, sizeof h.hdmiAudioChange);
    if (status.defer || h.extDevice) {
        if (PeTraceHdmi())
            AppLog(
                "%s() - bdvd_audio_output_action_hdmi_status_change, sending PE_DISPMSG_HDMI_AUDIO_CHANGE\n",
                kCallback);
        if (peSendDisplayMsg(PE_DISPMSG_HDMI_AUDIO_CHANGE, &h, 0, 0) != PE_SUCCESS)
            AppLog("%s(line %d) - ERROR - peSendDisplayMsg failed\n", kCallback, __LINE__);
        return;
    }
    if (peiConfigHDMIAudioChange(&h, 0) != PE_SUCCESS)
        AppLog("%s: Error in peiConfigHDMIAudioChange\n", kCallback);
}

void OnSoundEvent(tagICONFIGUREHANDLE& h, bdvd_audio_output_action_e action, const void* data, void* pe) {
    if (!data) {
        AppLog("%s(line %d) - ERROR - NULL event data, dropping sound event\n", kSourcePath, __LINE__);
        return;
    }
    const auto& event = *static_cast<const bdvd_audio_output_sound_event*>(data);
    // A closed report that does not reach the action task still ends the use
    // of its number, or every later report would be taken for an earlier one.
    const auto dropped = [&] {
        if (action == bdvd_audio_output_action_sound_closed)
            peiConfigSoundCloseDropped(&h, SoundIdOf(event.sound));
    };
    u8* raw = TakeFreeMessage(h);
    if (!raw) {
        AppLog("%s(line %d) - ERROR - NULL message, dropping sound event\n", kSourcePath, __LINE__);
        dropped();
        return;
    }
    SoundActionMsg m{};
    m.action = action;
    m.soundId = SoundIdOf(event.sound);
    m.pe = pe;
    m.restart = kNoRestart;
    if (event.restart) {
        m.restart = event.sound;
    } else if (peiConfigSoundIsStreamed(&h, m.soundId)) {
        // A streamed sound that ran dry while playing is restarted by its
        // next buffer; one that was being stopped is simply open again.
        const u32 state = h.soundState[m.soundId].load();
        if (state != PE_SOUND_STATE_OPEN && state != PE_SOUND_STATE_STOPPING) m.restart = event.sound;
    }
    if (!PostMessage(h, raw, m, __LINE__)) dropped();
}

void OnBufferDone(tagICONFIGUREHANDLE& h, const void* data) {
    if (!data) {
        AppLog("%s(line %d) - ERROR - NULL event data, dropping sound event\n", kSourcePath, __LINE__);
        return;
    }
    const auto& event = *static_cast<const bdvd_audio_output_sound_event*>(data);
    if (event.context) {
        // A stream consumer's own sound: its platform-event task takes it
        // from here. This is the one wait the callback makes.
        auto* block = static_cast<tagPE_CONSUMER_CALLBACK_BLOCK*>(event.context);
        const tagPE_CONSUMER_BDVD_EVENT message{PE_CONSUMER_EVENT_SOUND_BUFFER_READY, block};
        (void)OS_MsgQSend(block->m_hCallbackQueue, &message, sizeof message, OS_WAIT_FOREVER,
                          OS_MSG_PRI_NORMAL);
        return;
    }
    const u32 id = SoundIdOf(event.sound);
    if (peiConfigSoundIsStreamed(&h, id)) peiConfigSoundBufferDone(&h, id);
}

void OnCodecError(tagICONFIGUREHANDLE& h, const void* data, void* pe) {
    AppLog("%s() - Received bdvd_audio_output_action_codec_error\n", kCallback);
    if (!data) {
        AppLog("%s(line %d) - ERROR - NULL event data, dropping codec error event\n", kSourcePath, __LINE__);
        return;
    }
    const auto& error = *static_cast<const bdvd_audio_output_codec_error*>(data);
    if (!error.correction_needed) {
        AppLog("%s(line %d) - WARNING - codec error correction not required, dropping codec error event\n",
               kSourcePath, __LINE__);
        return;
    }
    u8* raw = TakeFreeMessage(h);
    if (!raw) {
        AppLog("%s(line %d) - ERROR - NULL message, dropping codec error event\n", kSourcePath, __LINE__);
        return;
    }
    tagPE_CONSUMER_AUDIO_CHANGE c{};
    c.action = bdvd_audio_output_action_codec_error;
    c.pe = pe;
    if (error.disable_audio) {
        AppLog("%s() - CRITICAL ERROR - AUDIO NEEDS TO BE DISABLED!\n", kCallback);
        c.previousFormat = c.previousFrequency = c.newFormat = c.newFrequency = c.flags = kDisableAudio;
    } else {
        AppLog("%s() - NON-CRITICAL ERROR - AUDIO DOES NOT NEED TO BE DISABLED!\n", kCallback);
        c.previousFormat = u32{error.previous_channels} << 16 | error.previous_format;
        c.previousFrequency = error.previous_sampling_rate;
        c.newFormat = u32{error.new_channels} << 16 | error.new_format;
        c.newFrequency = error.new_sampling_rate;
        c.flags = u32{error.new_flag} << 16 | error.previous_flag;
    }
    (void)PostMessage(h, raw, c, __LINE__);
}

// ---- the action task ------------------------------------------------------------

void HandleSoundEnded(tagICONFIGUREHANDLE& h, const SoundActionMsg& m) {
    const u32 id = SoundIdOf(m.soundId);
    if (m.restart == kNoRestart) {
        peiConfigSoundEnded(&h, id);
    } else if (peiConfigSoundIsStreamed(&h, id)) {
        peiConfigSoundRestartOnNextPush(&h, id);
    } else {
        AppLog("%s() - Restarting sound %d\n", kActionTask, static_cast<int>(m.restart));
        if (bdvd_audio_output_start_sound(m.restart, 1, 0) != bdvd_ok)
            AppLog("%s(line %d) - ERROR - Could not restart sound %d\n", kSourcePath, __LINE__,
                   static_cast<int>(m.restart));
    }
}

cPEConsumer* ConsumerOf(tagISTREAMCTRLHANDLE& sc, _tagPE_ISTREAMCTRL_INPUT input) {
    // Stream control fills and empties the slots on its command task.
    return std::atomic_ref<cPEConsumer*>(sc.consumer[input]).load();
}

void HandleCodecError(tagPE_CONSUMER_AUDIO_CHANGE& change) {
    AppLog("%s() - Received bdvd_audio_output_action_codec_error\n", kActionTask);
    auto* pe = static_cast<tagPEHANDLE*>(change.pe);
    if (!pe) {
        AppLog("%s(line %d) - ERROR - PE handle is NULL\n", kSourcePath, __LINE__);
        return;
    }
    tagISTREAMCTRLHANDLE* sc = pe->hIStreamCtrl;
    if (!sc) {
        AppLog("%s(line %d) - ERROR - PEiStreamCtrl handle is NULL\n", kSourcePath, __LINE__);
        return;
    }
    if (cPEConsumer* main = ConsumerOf(*sc, PE_ISTREAMCTRL_INPUT_MAIN); !main)
        AppLog("%s(line %d) - ERROR - Main PE consumer handle is NULL\n", kSourcePath, __LINE__);
    else if (main->ReconfigureAudio(&change) != PE_SUCCESS)
        AppLog("%s(line %d) - ERROR - Unable to reconfigure audio on main input\n", kSourcePath, __LINE__);
    if (cPEConsumer* secondary = ConsumerOf(*sc, PE_ISTREAMCTRL_INPUT_PG); !secondary)
        AppLog("%s(line %d) - ERROR - Secondary PE consumer handle is NULL\n", kSourcePath, __LINE__);
    else if (secondary->ReconfigureAudio(&change) != PE_SUCCESS)
        AppLog("%s(line %d) - ERROR - Unable to reconfigure audio on secondary input\n", kSourcePath,
               __LINE__);
}

// ---- the polling task -------------------------------------------------------------

struct ChannelText {
    const char* text;
    u32 channels;
    u32 channelClass;  // 0: the previous class stays
};
// The decoder's channel texts that mean something here. The class tells 5.1
// from everything else; only a change of class is passed on.
constexpr ChannelText kChannelTexts[] = {
    {"1/0.0", PE_ISTREAMCTRL_AUDIO_CHANNELS_MONO, PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO},
    {"undefined", PE_ISTREAMCTRL_AUDIO_CHANNELS_DUAL_MONO, PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO},
    {"1+1", PE_ISTREAMCTRL_AUDIO_CHANNELS_DUAL_MONO, PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO},
    {"2/0.0", PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO, PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO},
    {"3/2.1", PE_ISTREAMCTRL_AUDIO_CHANNELS_6, PE_ISTREAMCTRL_AUDIO_CHANNELS_6},
};
constexpr u32 kStartClass = PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO;

std::atomic<PeBdavAudioListener> bdavAudioListener{nullptr};

bool BdavPlaying(const tagISTREAMCTRLHANDLE* sc) {
    return sc && sc->StreamType.load(std::memory_order_relaxed) == PE_ISTREAMCTRL_STREAM_TYPE_BDAV &&
           sc->EngineState.load(std::memory_order_relaxed) == PE_ENGINE_STATE_RUNNING;
}

}  // namespace

const u32 kPeAudioActionMsgSize = kActionMsgSize;

extern "C" {

void peiConfigAudioOutput_cb(bdvd_audio_output_action_e action, void* data, void* context) {
    if (!context) {
        AppLog("%s(line %d) - ERROR - Context pointer is NULL (action = 0x%08x)!\n", kSourcePath, __LINE__,
               static_cast<u32>(action));
        return;
    }
    if (static_cast<u32>(action) > bdvd_audio_output_action_codec_error) {
        AppLog("%s(line %d) - WARNING - Unknown event (0x%08x)\n", kSourcePath, __LINE__,
               static_cast<u32>(action));
        return;
    }
    if (action == bdvd_audio_output_action_none) return;
    tagICONFIGUREHANDLE* h = PeConfigOf(context);
    if (!h) {
        AppLog("%s(line %d) - ERROR - no configuration for the event (action = 0x%08x)\n", kSourcePath,
               __LINE__, static_cast<u32>(action));
        return;
    }
    switch (action) {
        case bdvd_audio_output_action_hdmi_status_change:
            OnHdmiStatusChange(*h, data);
            break;
        case bdvd_audio_output_action_sound_finished:
        case bdvd_audio_output_action_sound_stopped:
        case bdvd_audio_output_action_sound_closed:
            OnSoundEvent(*h, action, data, context);
            break;
        case bdvd_audio_output_action_buffer_done:
            OnBufferDone(*h, data);
            break;
        case bdvd_audio_output_action_codec_error:
            OnCodecError(*h, data, context);
            break;
        case bdvd_audio_output_action_none:
            break;
    }
}

void peiConfigAudioOutputActionProcessingTask(tagICONFIGUREHANDLE* handle) {
    cStream* queue = handle ? handle->audioActionQueue : nullptr;
    if (!queue) return;
    while (!handle->exitFlag) {
        u8* raw = queue->ReceiveMsg(OS_WAIT_FOREVER);
        if (handle->exitFlag) {
            if (raw) queue->ReleaseMsg(raw);
            return;
        }
        if (!raw) {
            AppLog("%s(line %d) - Read NULL message!\n", kSourcePath, __LINE__);
            continue;
        }
        u32 action = 0;
        std::memcpy(&action, raw, sizeof action);
        SoundActionMsg sound{};
        tagPE_CONSUMER_AUDIO_CHANGE change{};
        switch (action) {
            case bdvd_audio_output_action_sound_finished:
            case bdvd_audio_output_action_sound_stopped:
                std::memcpy(&sound, raw, sizeof sound);
                HandleSoundEnded(*handle, sound);
                break;
            case bdvd_audio_output_action_sound_closed:
                std::memcpy(&sound, raw, sizeof sound);
                peiConfigSoundClosed(handle, SoundIdOf(sound.soundId));
                break;
            case bdvd_audio_output_action_codec_error:
                std::memcpy(&change, raw, sizeof change);
                HandleCodecError(change);
                break;
            default:
                AppLog("%s(line %d) - WARNING - Unknown event (0x%08x)\n", kSourcePath, __LINE__, action);
                break;
        }
        queue->ReleaseMsg(raw);
    }
}

void peiConfigAudioOutputAudioPollingTask(tagICONFIGUREHANDLE* handle) {
    if (!handle) return;
    u32 previousClass = kStartClass;
    while (!handle->exitFlag) {
        void* pe = handle->pe;
        const tagISTREAMCTRLHANDLE* sc = pe ? static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl.load() : nullptr;
        if (!BdavPlaying(sc)) {
            currentBdavAudioChannels = PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE;
            previousClass = kStartClass;
        } else {
            char text[17] = {};  // 16 characters without a terminating zero
            (void)PEiStreamCtrlGetAudChannels(pe, text);
            u32 channels = PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO;
            u32 channelClass = previousClass;
            for (const ChannelText& row : kChannelTexts) {
                if (std::strcmp(text, row.text) != 0) continue;
                channels = row.channels;
                channelClass = row.channelClass;
                break;
            }
            currentBdavAudioChannels = channels;
            const PeBdavAudioListener tell = bdavAudioListener.load();
            if (channelClass != previousClass && tell)
                (void)tell(static_cast<_tagPE_ISTREAMCTRL_AUDIO_CHANNELS>(channels));
            previousClass = channelClass;
        }
        // The pause between looks; the deletion cuts it short so that it is not waited out.
        if (handle->audioPollingWake != 0 && handle->audioPollingWake != OS_INVALID_HANDLE)
            (void)OS_SemTakeMsec(handle->audioPollingWake, static_cast<i32>(kPeAudioPollingMsec));
        else
            (void)OS_TaskDelayMsec(kPeAudioPollingMsec);
    }
}

void PEiConfigureSetBdavAudioListener(PeBdavAudioListener listener) { bdavAudioListener = listener; }

u32 PEiConfigureGetCurrentBdavAudioChannels(u32* channels) {
    if (!channels) {
        AppLog("PEiConfigureGetCurrentBdavAudioChannels -- PE_NULL_POINTER\n");
        return PE_NULL_POINTER;
    }
    *channels = currentBdavAudioChannels;
    return PE_SUCCESS;
}

}  // extern "C"
