// The runtime services that start interactive sounds: a sound of the disc's
// sound database by number, or an application's own LPCM buffer, each in a
// free effect slot; and the channel count and duration of database sounds.
#include "core/bdrom/runtime/rt_internal.h"
#include "core/bdrom/runtime/rt_services.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/audio/pe_iconfig_lpcm.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mixer.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "util/log.h"

namespace {

constexpr u32 kBitsPerSample = 16;
constexpr u32 kSamplingRate = 48000;

u8 ChannelsOf(u8 channelConfiguration) { return channelConfiguration == 1 ? 1 : 2; }

// A chosen slot, its reservation held until the sound is open in it (or the
// play gave up).
class Channel {
public:
    explicit Channel(int slot) : slot_(slot) {}
    ~Channel() {
        if (slot_ >= static_cast<int>(kPeSoundFirst)) rt::ReleaseChannel(slot_);
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    int slot() const { return slot_; }

private:
    int slot_;
};

// The steps every play shares before its sound is described: a free slot,
// the engine, the gain. Null (logged) when one fails.
void* PrepareSlot(const char* function, const Channel& channel, float gain) {
    if (channel.slot() < static_cast<int>(kPeSoundFirst)) {
        AppLog("%s: Could not find a free effects channel", function);
        return nullptr;
    }
    void* pe = rt::PeHandle(function);
    if (!pe) return nullptr;
    if (PEiConfigureAMSetStreamGain(pe, static_cast<u32>(channel.slot()), gain) != PE_SUCCESS) {
        AppLog("%s: PEiConfigureAMSetStreamGain failed", function);
        return nullptr;
    }
    return pe;
}

// Opens and starts the described sound in the channel's slot; the slot, or -1.
int OpenAndPlay(const char* function, void* pe, Channel& channel,
                const _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG& sound) {
    const u32 slot = static_cast<u32>(channel.slot());
    const u32 opened = PEiConfigureAMOpenSound(pe, &sound, slot);
    if (opened != PE_SUCCESS) {
        AppLog("%s: Could not open the iaudio stream!", function);
        return -1;
    }
    if (PEiConfigureAMPlaySound(pe, slot) != PE_SUCCESS) {
        AppLog("%s: PEiConfigureAMPlaySound failed", function);
        return -1;
    }
    return static_cast<int>(slot);
}

}  // namespace

int RT_PlayFromSoundDB(int sound, float gain) {
    static const char* const kName = "RT_PlayFromSoundDB";
    Channel channel(rt::findEffectsChannel());
    void* pe = PrepareSlot(kName, channel, gain);
    if (!pe) return -1;
    const u8 n = static_cast<u8>(sound);
    u8* samples = nullptr;
    u32 size = 0;
    if (SOUNDDBGetSoundData(n, &samples, &size) != 0) {
        AppLog("%s: Could not get PCM buffer for sound id %d", kName, sound);
        return -1;
    }
    u8 info[3] = {};
    if (SOUNDDBGetSoundInfo(n, info) != 0) {
        AppLog("%s: Could not get attributed for sound id %d", kName, sound);
        return -1;
    }
    const _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG description{samples, size, kBitsPerSample, kSamplingRate,
                                                           ChannelsOf(info[0]), 0, 0};
    return OpenAndPlay(kName, pe, channel, description);
}

int RT_PlaySound(unsigned char* object, unsigned long size, int channels, float gain) {
    static const char* const kName = "RT_PlaySound";
    const auto* buffer = reinterpret_cast<const tagLPCM_BUFFER*>(object);
    if (!buffer) {
        AppLog("%s: Invalid LPCM object", kName);
        return -1;
    }
    if (!buffer->dataAddress) {
        AppLog("%s: Invalid LPCM buffer", kName);
        return -1;
    }
    Channel channel(rt::findEffectsChannel());
    void* pe = PrepareSlot(kName, channel, gain);
    if (!pe) return -1;
    const _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG description{
        buffer->dataAddress, static_cast<u32>(size), kBitsPerSample, kSamplingRate, static_cast<u8>(channels), 0,
        0};
    return OpenAndPlay(kName, pe, channel, description);
}

int RT_GetNumChannels(int sound) {
    u8 info[3] = {};
    if (SOUNDDBGetSoundInfo(static_cast<u8>(sound), info) != 0) {
        AppLog("%s: Could not get attributed for sound id %d", "RT_GetNumChannels", sound);
        return -1;
    }
    return ChannelsOf(info[0]);
}

int RT_GetSoundDuration(int sound) {
    const u8 n = static_cast<u8>(sound);
    u8 info[3] = {};
    u8* samples = nullptr;
    u32 size = 0;
    if (SOUNDDBGetSoundInfo(n, info) != 0 || SOUNDDBGetSoundData(n, &samples, &size) != 0) return -1;
    return static_cast<int>(u64{size} / ChannelsOf(info[0]) * 8 / kBitsPerSample / kSamplingRate);
}
