// The speaker test signal: the three sample tables, the output settings it
// plays under and the state machine of start and stop.
#include "pe/pe_iconfig/audio/pe_iconfig_speaker_test.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "decoder/bdvd_audio.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "util/log.h"

namespace {

constexpr u32 kTestSound = 2;
constexpr u32 kSampleRate = 48000;
constexpr u32 kNoiseSamples = 48000;  // one second
constexpr u32 kToneSamples = 192;     // four periods of 1 kHz
constexpr u32 kLoop = 0x800000;       // the platform repeats the table for as long as the sound runs

// Levels of the tables (16-bit full scale 32767).
constexpr double kPinkRms = 864.0;    // about -31.6 dBFS
constexpr double kWhiteRms = 778.0;   // about -32.5 dBFS
constexpr double kTonePeak = 1037.0;  // about -30 dBFS

// ---- the sample tables ---------------------------------------------------------------

// A fixed generator, so that the tables are the same in every run.
class NoiseSource {
public:
    // Uniform in [-1, 1).
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0;  // 53 bits over 2^52
    }

private:
    u64 state_ = 0x9E3779B97F4A7C15ull;
};

// Removes the mean, scales to `rms` and stores the samples most significant
// byte first.
std::vector<u8> ToTable(std::vector<double> samples, double rms) {
    double mean = 0.0;
    for (double s : samples) mean += s;
    mean /= static_cast<double>(samples.size());
    double power = 0.0;
    for (double& s : samples) {
        s -= mean;
        power += s * s;
    }
    const double scale = rms / std::sqrt(power / static_cast<double>(samples.size()));
    std::vector<u8> bytes;
    bytes.reserve(samples.size() * 2);
    for (double s : samples) {
        const auto v = static_cast<i16>(std::lround(s * scale));
        const auto u = static_cast<u16>(v);
        bytes.push_back(static_cast<u8>(u >> 8));
        bytes.push_back(static_cast<u8>(u & 0xFF));
    }
    return bytes;
}

std::vector<u8> MakeWhite() {
    NoiseSource source;
    std::vector<double> samples(kNoiseSamples);
    for (double& s : samples) s = source.next();
    return ToTable(std::move(samples), kWhiteRms);
}

// White noise through three one-pole low-pass sections whose sum falls by
// 3 dB per octave (10 dB per decade) across the audible band.
std::vector<u8> MakePink() {
    NoiseSource source;
    std::vector<double> samples(kNoiseSamples);
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    // Let the slowest section settle before the table starts.
    for (u32 i = 0; i < kSampleRate; ++i) {
        const double white = source.next();
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
    }
    for (double& s : samples) {
        const double white = source.next();
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        s = b0 + b1 + b2 + white * 0.1848;
    }
    return ToTable(std::move(samples), kPinkRms);
}

std::vector<u8> MakeTone() {
    std::vector<u8> bytes;
    bytes.reserve(kToneSamples * 2);
    constexpr u32 kPeriod = kSampleRate / 1000;
    for (u32 n = 0; n < kToneSamples; ++n) {
        // Every period from the same phases, so that all four are equal.
        const double phase = 2.0 * std::numbers::pi * (n % kPeriod) / kPeriod;
        const auto u = static_cast<u16>(static_cast<i16>(std::lround(kTonePeak * std::sin(phase))));
        bytes.push_back(static_cast<u8>(u >> 8));
        bytes.push_back(static_cast<u8>(u & 0xFF));
    }
    return bytes;
}

// ---- module state ----------------------------------------------------------------------

// One set for the process; start and stop run on one host thread at a time.
struct SpeakerTest {
    u32 active = 0;
    _tagPE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE currentNoise = PE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE_PINK;
    u8 pansSaved = 0;
    i32 savedBalance = 0;
    i32 savedFade = 0;
    u32 savedPanFirst[BDVD_AUDIO_CHANNELS] = {};
    u32 savedPanSecond[BDVD_AUDIO_CHANNELS] = {};
    u8 outputMutedBefore = 0;
    u8 multichannelMutedBefore = 0;
    u8 configSaved = 0;  // savedConfig holds the settings the test replaced
    bdvd_audio_output_config savedConfig{};
};
SpeakerTest g_test;

// The fields the test settings change and the restore puts back.
void CopyTestFields(bdvd_audio_output_config& to, const bdvd_audio_output_config& from) {
    to.spdif.mode = from.spdif.mode;
    to.hdmi.mode = from.hdmi.mode;
    to.mixer_bypass = from.mixer_bypass;
    to.aux_word = from.aux_word;
    for (u32 i = 0; i < std::size(to.aux_switches); ++i) to.aux_switches[i] = from.aux_switches[i];
}

void SavePans() {
    if (g_test.pansSaved) return;
    (void)bdvd_audio_output_get_stream_pan(kTestSound, &g_test.savedBalance, &g_test.savedFade);
    (void)bdvd_audio_output_get_channel_pan(kTestSound, g_test.savedPanFirst, g_test.savedPanSecond);
    g_test.pansSaved = 1;
}

// Mutes again, at the platform, what the test un-muted.
void RemuteOutputs() {
    if (g_test.outputMutedBefore) {
        (void)bdvd_audio_output_set_mute(bdvd_audio_output_all, true, 0);
        g_test.outputMutedBefore = 0;
    }
    if (g_test.multichannelMutedBefore) {
        (void)bdvd_audio_output_set_mute(bdvd_audio_output_multichannel, true, 0);
        g_test.multichannelMutedBefore = 0;
    }
}

}  // namespace

std::span<const u8> PeSpeakerTestNoiseTable(_tagPE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE noise) {
    static const std::vector<u8> pink = MakePink();
    static const std::vector<u8> white = MakeWhite();
    static const std::vector<u8> tone = MakeTone();
    switch (noise) {
        case PE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE_WHITE:
            return white;
        case PE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE_TONE:
            return tone;
        default:
            return pink;
    }
}

extern "C" {

void peAudioConfigureOutputForTestNoise(void* pe) {
    static constexpr const char* kName = "peAudioConfigureOutputForTestNoise";
    PeConfigLock lock(PeBdvdMutexOf(pe));
    if (bdvd_audio_output_get_config(&g_test.savedConfig) != bdvd_ok) {
        AppLog("%s(): Error getting initial audio output config\n", kName);
        return;
    }
    g_test.configSaved = 1;
    bdvd_audio_output_config test = g_test.savedConfig;
    test.spdif.mode = 3;
    test.hdmi.mode = 5;
    test.mixer_bypass = 0;
    test.aux_word = 8;
    static constexpr u8 kSwitches[4] = {1, 1, 0, 1};
    for (u32 i = 0; i < std::size(test.aux_switches); ++i) test.aux_switches[i] = kSwitches[i];
    if (bdvd_audio_output_set_config(&test) != bdvd_ok)
        AppLog("%s(): Error setting audio output config\n", kName);
}

void peAudioRouteTestNoiseToSpeaker(void*, _tagPE_ICONFIGURE_AUDIO_SPEAKER speaker) {
    static constexpr const char* kName = "peAudioRouteTestNoiseToSpeaker";
    if (speaker > PE_ICONFIGURE_AUDIO_SPEAKER_ALL) {
        AppLog("%s(): Invalid speaker value[%d]\n", kName, static_cast<int>(speaker));
        return;
    }
    u32 first[BDVD_AUDIO_CHANNELS] = {};
    const u32 second[BDVD_AUDIO_CHANNELS] = {};
    for (u32 channel = 0; channel < BDVD_AUDIO_CHANNELS; ++channel)
        if (speaker == PE_ICONFIGURE_AUDIO_SPEAKER_ALL || speaker == channel)
            first[channel] = BDVD_AUDIO_UNITY;
    if (bdvd_audio_output_set_channel_pan(kTestSound, first, second) != bdvd_ok)
        AppLog("%s(): Error setting channel pan\n", kName);
}

u32 peAudioStartTestNoise(void* pe, _tagPE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE noise,
                          _tagPE_ICONFIGURE_AUDIO_SPEAKER speaker) {
    static constexpr const char* kName = "peAudioStartTestNoise";
    PeConfigLock lock(PeBdvdMutexOf(pe));
    const std::span<const u8> table = PeSpeakerTestNoiseTable(noise);
    bdvd_audio_sound_settings settings{};
    settings.data = table.data();
    settings.size = static_cast<u32>(table.size());
    settings.bits_per_sample = 16;
    settings.sampling_rate = kSampleRate;
    settings.channels = 1;
    settings.flag = false;
    settings.buffer_done_context = nullptr;
    if (bdvd_audio_output_open_sound(&settings, kTestSound) != bdvd_ok) {
        AppLog("%s(): Error opening sound\n", kName);
        return PE_FAILURE;
    }

    bool muted = false;
    if (bdvd_audio_output_get_mute(bdvd_audio_output_all, &muted) == bdvd_ok && muted) {
        if (bdvd_audio_output_set_mute(bdvd_audio_output_all, false, 0) != bdvd_ok)
            AppLog("%s(): Error unmuting bdvd_audio_output_all outputs\n", kName);
        g_test.outputMutedBefore = 1;
    }
    muted = false;
    if (bdvd_audio_output_get_mute(bdvd_audio_output_multichannel, &muted) == bdvd_ok && muted) {
        if (bdvd_audio_output_set_mute(bdvd_audio_output_multichannel, false, 0) != bdvd_ok)
            AppLog("%s(): Error unmuting multichannel outputs\n", kName);
        g_test.multichannelMutedBefore = 1;
    }

    const u32 silent[BDVD_AUDIO_CHANNELS] = {};
    if (bdvd_audio_output_set_channel_pan(kTestSound, silent, silent) != bdvd_ok)
        AppLog("%s(): Error setting default pan\n", kName);
    peAudioRouteTestNoiseToSpeaker(pe, speaker);

    if (bdvd_audio_output_start_sound(kTestSound, kLoop, 0) != bdvd_ok) {
        AppLog("%s(): Error starting sound\n", kName);
        (void)bdvd_audio_output_stop_sound(kTestSound);
        (void)bdvd_audio_output_close_sound(kTestSound);
        // No stop follows a start that failed: the user's mutes go back now.
        RemuteOutputs();
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

void peAudioRestoreOutputConfig(void* pe) {
    static constexpr const char* kName = "peAudioRestoreOutputConfig";
    PeConfigLock lock(PeBdvdMutexOf(pe));
    // Without a saved configuration (its read failed, so the test settings
    // were never written) there is no configuration to put back.
    if (g_test.configSaved) {
        bdvd_audio_output_config current{};
        if (bdvd_audio_output_get_config(&current) != bdvd_ok) {
            AppLog("%s(): Error getting current audio output config\n", kName);
            return;
        }
        CopyTestFields(current, g_test.savedConfig);
        if (bdvd_audio_output_set_config(&current) != bdvd_ok)
            AppLog("%s(): Error setting audio output config\n", kName);
        g_test.configSaved = 0;
    }
    if (g_test.pansSaved) {
        (void)bdvd_audio_output_set_channel_pan(kTestSound, g_test.savedPanFirst, g_test.savedPanSecond);
        (void)bdvd_audio_output_set_stream_pan(kTestSound, g_test.savedBalance, g_test.savedFade);
        g_test.pansSaved = 0;
    }
}

u32 PEiConfigureStartSpeakerTestNoise(void* pe, _tagPE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE noise,
                                      _tagPE_ICONFIGURE_AUDIO_SPEAKER speaker) {
    static constexpr const char* kName = "PEiConfigureStartSpeakerTestNoise";
    if (!pe) return PE_INVALID_HANDLE;
    if (static_cast<i32>(speaker) > static_cast<i32>(PE_ICONFIGURE_AUDIO_SPEAKER_ALL))
        return PE_INVALID_PARAM;

    if (!g_test.active) {
        // The test owns the sounds while it runs; the host reopens what it
        // needs afterwards.
        for (u32 sound = BDVD_AUDIO_SOUND_FIRST; sound <= BDVD_AUDIO_SOUND_LAST; ++sound) {
            (void)bdvd_audio_output_stop_sound(sound);
            (void)bdvd_audio_output_close_sound(sound);
        }
    } else if (noise == g_test.currentNoise) {
        peAudioRouteTestNoiseToSpeaker(pe, speaker);
        return PE_SUCCESS;
    } else {
        {
            PeConfigLock lock(PeBdvdMutexOf(pe));
            if (bdvd_audio_output_stop_sound(kTestSound) != bdvd_ok)
                AppLog("%s(): Error stopping sound\n", kName);
            if (bdvd_audio_output_close_sound(kTestSound) != bdvd_ok)
                AppLog("%s(): Error closing sound\n", kName);
        }
        peAudioRestoreOutputConfig(pe);
        g_test.active = 0;
    }

    // Saved here, after a change of noise has put the pans back, so that the
    // stop restores them after any number of changes.
    SavePans();
    peAudioConfigureOutputForTestNoise(pe);
    if (peAudioStartTestNoise(pe, noise, speaker) != PE_SUCCESS) {
        peAudioRestoreOutputConfig(pe);
        AppLog("%s(): Failed to start test noise; restoring output config\n", kName);
        return PE_FAILURE;
    }
    g_test.active = 1;
    g_test.currentNoise = noise;
    return PE_SUCCESS;
}

u32 PEiConfigureStopSpeakerTestNoise(void* pe) {
    static constexpr const char* kName = "PEiConfigureStopSpeakerTestNoise";
    if (!pe) return PE_INVALID_HANDLE;
    bool restore = false;
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        if (g_test.active) {
            if (bdvd_audio_output_stop_sound(kTestSound) != bdvd_ok)
                AppLog("%s(): Error stopping sound\n", kName);
            if (bdvd_audio_output_close_sound(kTestSound) != bdvd_ok)
                AppLog("%s(): Error closing sound\n", kName);
            g_test.active = 0;
            restore = true;
        }
        RemuteOutputs();
    }
    if (restore) peAudioRestoreOutputConfig(pe);
    return PE_SUCCESS;
}

}  // extern "C"
