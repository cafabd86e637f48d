// Mixer stream levels: gain, pan and mute of a whole stream and the
// per-channel gain and pan, with the events that announce gain, mute and pan.
#include "pe/pe_iconfig/audio/pe_iconfig_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "decoder/bdvd_audio.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "util/log.h"

namespace {

// Turns the host's gains, pans and per-channel bytes into the platform's fixed-point words and
// back, and passes them on under the platform lock. Stream ids go through PeMixerPlatformStream
// before they reach the platform. The stream gain, pan and mute setters collect what their event
// needs while the lock is held and send it after release; the per-channel setters send none. Only
// the stream mute works with the configuration handle, where it combines the caller's value with
// the mute reasons.
constexpr float kUnity = 1073741824.0f;  // 2^30
constexpr float kFromFixed = 1.0f / kUnity;
// One per-channel step is 0.5 dB: 10^(1/40), and its natural logarithm.
constexpr double kStep = 1.05925372518;
// Must change together with kStep: PeChannelByteFromLevel divides by this logarithm to undo the
// power taken in PeChannelLevelFromByte.
constexpr double kLogStep = 0.0575646273249;
// Also the largest u8, so the exponent byte - 255 is never positive and a byte can attenuate but
// not amplify.
constexpr u8 kUnityByte = 255;

// Gains are unsigned fixed point, pans signed; out-of-range values saturate
// (the plain conversion of such a float is undefined).
u32 GainWord(float gain) {
    // Scaling by a power of two is exact here: 0.5 becomes 536870912.
    const float v = gain * kUnity + 0.0f;
    // Negated on purpose: NaN fails every comparison, so a test for v < 0 would let it reach the
    // cast.
    if (!(v >= 0.0f)) return 0;  // also NaN
    // The limit is 2^32, which a float holds exactly while UINT32_MAX is not representable; a gain
    // of 4.0 lands on it and saturates.
    if (v >= 4294967296.0f) return UINT32_MAX;
    return static_cast<u32>(v);
}

// NaN has to be sorted out first, because both range tests below are false for it.
i32 PanWord(float pan) {
    const float v = pan * kUnity + 0.0f;
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    // Strict, unlike the upper test: -2^31 fits an i32, so a pan of -2.0 converts exactly while
    // 2.0 saturates.
    if (v < -2147483648.0f) return INT32_MIN;
    return static_cast<i32>(v);
}

void LevelsFromBytes(const u8* bytes, u32* levels) {
    for (u32 n = 0; n < kPeMixerChannels; ++n) levels[n] = PeChannelLevelFromByte(bytes[n]);
}

void BytesFromLevels(const u32* levels, u8* bytes) {
    for (u32 n = 0; n < kPeMixerChannels; ++n) bytes[n] = PeChannelByteFromLevel(levels[n]);
}

}  // namespace

u32 PeChannelLevelFromByte(u8 byte) {
    // Byte 255 gives exponent 0 and exactly 2^30; 235 is twenty steps down, -10 dB, about 0.316 of
    // that. The cast drops the fraction, which the reverse conversion allows for by rounding.
    return static_cast<u32>(std::pow(kStep, double(byte) - kUnityByte) * 1073741824.0 + 0.0);
}

u8 PeChannelByteFromLevel(u32 level) {
    // The logarithm of 0 is minus infinity, which must not reach lround.
    if (level == 0) return 0;
    // The nearest step: the level was truncated on its way to the platform,
    // so the exact step lies just above what the logarithm gives.
    const double steps = std::log(double(level) / 1073741824.0) / kLogStep + kUnityByte;
    // A level of 2^31 gives about 267 and is clamped to 255. The bounds are long because
    // std::clamp needs the same type as lround returns.
    return static_cast<u8>(std::clamp(std::lround(steps), 0L, long{kUnityByte}));
}

extern "C" {

u32 PEiConfigureAMSetStreamGain(void* pe, u32 stream, float gain) {
    if (!pe) return PE_INVALID_HANDLE;
    const u32 platform = PeMixerPlatformStream(stream);
    // The result of the mute read is ignored, so this is what the event reports if that read fails
    // and leaves the flag alone.
    bool muted = false;
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        if (bdvd_audio_output_set_stream_volume(platform, GainWord(gain)) != bdvd_ok) {
            AppLog("%s: bdvd_audio_output_set_stream_volume(stream=%d) failed\n", __func__, int(stream));
            return PE_FAILURE;
        }
        (void)bdvd_audio_output_get_stream_mute(platform, &muted);
    }
    // Carries the gain as passed, even where GainWord saturated it.
    PeMixerGainEventData data{muted ? 1u : 0u, gain};
    (void)peSendEvent(pe, PE_EVENT_MIXER_STREAM_GAIN, &data);
    return PE_SUCCESS;
}

u32 PEiConfigureAMGetStreamGain(void* pe, u32 stream, float* gain) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!gain) return PE_NULL_POINTER;
    u32 volume = 0;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    if (bdvd_audio_output_get_stream_volume(PeMixerPlatformStream(stream), &volume) != bdvd_ok)
        return PE_FAILURE;
    *gain = static_cast<float>(volume) * kFromFixed;
    return PE_SUCCESS;
}

u32 PEiConfigureAMSetStreamPan(void* pe, u32 stream, float balance, float fade) {
    if (!pe) return PE_INVALID_HANDLE;
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        if (bdvd_audio_output_set_stream_pan(PeMixerPlatformStream(stream), PanWord(balance),
                                             PanWord(fade)) != bdvd_ok)
            return PE_FAILURE;
    }
    PeMixerPanEventData data{balance, fade};
    (void)peSendEvent(pe, PE_EVENT_MIXER_STREAM_PAN, &data);
    return PE_SUCCESS;
}

// Both outputs are written only after the platform has answered, so an error leaves the caller's
// values as they were.
u32 PEiConfigureAMGetStreamPan(void* pe, u32 stream, float* balance, float* fade) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!balance || !fade) return PE_NULL_POINTER;
    i32 b = 0;
    i32 f = 0;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    if (bdvd_audio_output_get_stream_pan(PeMixerPlatformStream(stream), &b, &f) != bdvd_ok) return PE_FAILURE;
    *balance = static_cast<float>(b) * kFromFixed;
    *fade = static_cast<float>(f) * kFromFixed;
    return PE_SUCCESS;
}

u32 PEiConfigureAMSetStreamMute(void* pe, u32 stream, u32 mute) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = PeConfigCheck(pe, &h)) return r;
    const u32 platform = PeMixerPlatformStream(stream);
    // Compares raw values: repeating a value makes no platform call and sends no event, but going
    // from 1 to 2 does both although each means muted.
    if (PeStreamMuteState(*h, platform) == mute) return PE_SUCCESS;
    if (PeTraceMute())
        AppLog("PEiConfigureAMSetStreamMute(stream=%d, mute=%d) -- ENTER\n", int(stream), int(mute));

    u32 volume = 0;
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        // A mute reason on a programme stream keeps it muted whatever the
        // caller asks (the same rule as PeEffectiveStreamMute, with the value
        // about to be stored).
        const u32 reasons = platform == 0   ? h->primaryStreamMuteMask
                            : platform == 1 ? h->secondaryStreamMuteMask
                                            : 0;
        // With primaryStreamMuteMask at 0x2, a call with mute 0 on stream 0 still sends true here.
        const bool muted = reasons != 0 || mute != 0;
        const int shown = platform <= 1 ? int(muted) : int(mute);
        if (PeTraceMute())
            AppLog("%s: calling bdvd_audio_output_set_stream_mute(strm=%d, mute=%d, true)\n", __func__,
                   int(platform), shown);
        if (bdvd_audio_output_set_stream_mute(platform, muted, true) != bdvd_ok) {
            AppLog("%s: bdvd_audio_output_set_stream_mute(%d, %d, true) failed\n", __func__, int(platform),
                   shown);
            return PE_FAILURE;
        }
        (void)bdvd_audio_output_get_stream_volume(platform, &volume);
    }
    // Stored only once the platform has accepted, so a refused call can be repeated without being
    // taken for unchanged. The caller's own value is kept, not the combined flag, so that it takes
    // effect when the last reason is removed.
    PeSetStreamMuteState(*h, platform, mute);
    PeMixerGainEventData data{mute, static_cast<float>(volume) * kFromFixed};
    (void)peSendEvent(pe, PE_EVENT_MIXER_STREAM_GAIN, &data);
    return PE_SUCCESS;
}

u32 PEiConfigureAMSetChannelGain(void* pe, u32 stream, const u8 levels[8]) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!levels) return PE_NULL_POINTER;
    u32 platformLevels[kPeMixerChannels];
    // Converted before the lock is taken, which then covers just the platform call.
    LevelsFromBytes(levels, platformLevels);
    PeConfigLock lock(PeBdvdMutexOf(pe));
    return bdvd_audio_output_set_channel_volume(PeMixerPlatformStream(stream), platformLevels) == bdvd_ok
               ? PE_SUCCESS
               : PE_FAILURE;
}

u32 PEiConfigureAMGetChannelGain(void* pe, u32 stream, u8 levels[8]) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!levels) return PE_NULL_POINTER;
    u32 platformLevels[kPeMixerChannels] = {};
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        if (bdvd_audio_output_get_channel_volume(PeMixerPlatformStream(stream), platformLevels) != bdvd_ok)
            return PE_FAILURE;
    }
    BytesFromLevels(platformLevels, levels);
    return PE_SUCCESS;
}

u32 PEiConfigureAMSetChannelPan(void* pe, u32 stream, const u8 first[8], const u8 second[8]) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!first || !second) return PE_NULL_POINTER;
    u32 a[kPeMixerChannels];
    u32 b[kPeMixerChannels];
    // Both pan arrays use the half-decibel steps of the channel gain, not the signed words of the
    // stream pan.
    LevelsFromBytes(first, a);
    LevelsFromBytes(second, b);
    PeConfigLock lock(PeBdvdMutexOf(pe));
    return bdvd_audio_output_set_channel_pan(PeMixerPlatformStream(stream), a, b) == bdvd_ok ? PE_SUCCESS
                                                                                             : PE_FAILURE;
}

u32 PEiConfigureAMGetChannelPan(void* pe, u32 stream, u8 first[8], u8 second[8]) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!first || !second) return PE_NULL_POINTER;
    u32 a[kPeMixerChannels] = {};
    u32 b[kPeMixerChannels] = {};
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        if (bdvd_audio_output_get_channel_pan(PeMixerPlatformStream(stream), a, b) != bdvd_ok)
            return PE_FAILURE;
    }
    // Reached only on success, so a refusal leaves both caller arrays untouched.
    BytesFromLevels(a, first);
    BytesFromLevels(b, second);
    return PE_SUCCESS;
}

}  // extern "C"
