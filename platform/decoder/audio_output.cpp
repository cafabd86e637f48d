// The stand-in audio outputs: configuration, HDMI audio, mute and the mixer
// levels, kept as records.
#include <algorithm>

#include "decoder/audio_state.h"
#include "decoder/periph_log.h"

namespace standin::audio {
namespace {

bool Up(const char* call) {
    State& s = S();
    {
        std::lock_guard lk(s.m);
        if (s.up) return true;
    }
    PeriphLog("%s: the platform is not initialised", call);
    return false;
}

bool Null(const char* call, const void* p) {
    if (p) return false;
    PeriphLog("%s: null argument", call);
    return true;
}

bool BadOutput(const char* call, u32 output) {
    if (output < kOutputs) return false;
    PeriphLog("%s: no audio output %u", call, output);
    return true;
}

bool BadStream(const char* call, u32 stream) {
    if (stream < BDVD_AUDIO_MIXER_STREAMS) return false;
    PeriphLog("%s: no mixer stream %u", call, stream);
    return true;
}

bool SameDigital(const bdvd_audio_digital_output& a, const bdvd_audio_digital_output& b) {
    return a.mode == b.mode && a.pcm_rate == b.pcm_rate && a.disabled == b.disabled;
}

// What the HDMI output now sends, from its configuration and the sink's
// capabilities: stereo LPCM at the highest of the usual rates the sink takes.
bdvd_audio_output_hdmi_status HdmiStatus(const State& s) {
    bdvd_audio_output_hdmi_status st{};
    st.audio.coding = bdvd_edid_audio_none;
    st.audio.digital_out_mode = 6;
    st.defer = s.defer;
    const bdvd_audio_digital_output& out = s.config.hdmi;
    if (!s.hdmiCaps || !s.hdmiCaps->valid || out.disabled || out.mode >= 6) return st;
    const bdvd_hdmi_audio_descriptor& pcm = s.hdmiCaps->descriptor[bdvd_edid_audio_pcm];
    const u32 rate = !pcm.supported              ? 0
                     : (pcm.sample_rates & 0x04) ? 48000
                     : (pcm.sample_rates & 0x02) ? 44100
                     : (pcm.sample_rates & 0x01) ? 32000
                                                 : 0;
    if (rate == 0) return st;
    st.audio.coding = bdvd_edid_audio_pcm;
    st.audio.digital_out_mode = out.mode;
    st.audio.sample_rate = rate;
    st.audio.channel_info = std::clamp<u32>(pcm.max_channels, 1, 2);
    return st;
}

void RaiseHdmiStatus(State& s) {
    PendingAction a;
    a.action = bdvd_audio_output_action_hdmi_status_change;
    a.hdmi = HdmiStatus(s);
    Raise(s, a);
}

}  // namespace

bdvd_audio_output_config DefaultConfig() {
    bdvd_audio_output_config c{};
    c.hdmi_audio_level = 1;  // the speaker levels are trims in dB: 0, no trim
    c.encoder_channel_mode = 2;
    return c;
}

void ResetPlatformSide(State& s) {
    DropAllSounds(s);
    s.opened = false;
    s.opens = 0;
    s.action = nullptr;
    s.context = nullptr;
    s.config = DefaultConfig();
    s.hdmiCaps.reset();
    s.hdmiCapsCalls = 0;
    s.mute.fill(false);
    for (auto& v : s.volume) v.fill(BDVD_AUDIO_UNITY);
    for (StreamState& st : s.streams) {
        st = StreamState{};
        st.channelVolume.fill(BDVD_AUDIO_UNITY);
    }
    s.i2s = false;
    s.pll = false;
    s.played.clear();
    for (auto& pcm : s.playedPcm) pcm.clear();
    s.pending.clear();
    s.actions.clear();
    s.decoders.clear();
}

void ResetControls() {
    State& s = S();
    std::lock_guard lk(s.m);
    s.capabilities = 0;
    s.defer = 1;
}

void SetCapabilities(u32 bits) {
    State& s = S();
    std::lock_guard lk(s.m);
    s.capabilities = bits;
}

void SetHdmiStatusDefer(u8 defer) {
    State& s = S();
    std::lock_guard lk(s.m);
    s.defer = defer;
}

bool OutputsOpen() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.opened;
}

u32 OutputOpens() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.opens;
}

bdvd_audio_output_config Config() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.config;
}

std::optional<bdvd_hdmi_audio_capabilities> HdmiCapabilities() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.hdmiCaps;
}

u32 HdmiCapabilityCalls() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.hdmiCapsCalls;
}

OutputLevels Output(u32 output) {
    State& s = S();
    std::lock_guard lk(s.m);
    if (output >= kOutputs) return {};
    return {s.mute[output], s.volume[output]};
}

StreamLevels Stream(u32 stream) {
    State& s = S();
    std::lock_guard lk(s.m);
    if (stream >= BDVD_AUDIO_MIXER_STREAMS) return {};
    const StreamState& st = s.streams[stream];
    return {st.muted, st.flag, st.volume, st.balance, st.fade, st.channelVolume, st.panFirst, st.panSecond};
}

bool I2sOn() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.i2s;
}

bool PllOn() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.pll;
}

}  // namespace standin::audio

using namespace standin;
using namespace standin::audio;

extern "C" bdvd_result bdvd_audio_output_get_default_config(bdvd_audio_output_config* config) {
    if (Null("bdvd_audio_output_get_default_config", config)) return bdvd_err_failed;
    *config = DefaultConfig();
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_open(const bdvd_audio_output_open_settings* settings) {
    if (!Up("bdvd_audio_output_open") || Null("bdvd_audio_output_open", settings)) return bdvd_err_failed;
    State& s = S();
    std::lock_guard lk(s.m);
    s.opened = true;
    ++s.opens;
    s.action = settings->action;
    s.context = settings->context;
    s.config = settings->config;
    return bdvd_ok;
}

extern "C" void bdvd_audio_output_close(void) {
    State& s = S();
    {
        std::lock_guard lk(s.m);
        if (!s.opened) return;
        DropAllSounds(s);
        s.opened = false;
        s.action = nullptr;
        s.context = nullptr;
    }
    // A delivery already under way ends before the caller frees its context.
    s.running.awaitWithdrawn(s.m, [](void (*)(void*), void*) { return false; });
}

namespace {
bool Opened(const char* call) {
    State& s = S();
    {
        std::lock_guard lk(s.m);
        if (s.up && s.opened) return true;
    }
    PeriphLog("%s: the audio outputs are not open", call);
    return false;
}
}  // namespace

extern "C" bdvd_result bdvd_audio_output_get_config(bdvd_audio_output_config* config) {
    if (Null("bdvd_audio_output_get_config", config) || !Opened("bdvd_audio_output_get_config"))
        return bdvd_err_failed;
    State& s = S();
    std::lock_guard lk(s.m);
    *config = s.config;
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_set_config(const bdvd_audio_output_config* config) {
    if (Null("bdvd_audio_output_set_config", config) || !Opened("bdvd_audio_output_set_config"))
        return bdvd_err_failed;
    State& s = S();
    bool changed = false;
    {
        std::lock_guard lk(s.m);
        changed = !SameDigital(s.config.hdmi, config->hdmi);
        s.config = *config;
        if (changed) RaiseHdmiStatus(s);
    }
    if (changed) Wake();
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_get_capabilities(u32* capabilities) {
    if (Null("bdvd_audio_output_get_capabilities", capabilities)) return bdvd_err_failed;
    State& s = S();
    std::lock_guard lk(s.m);
    *capabilities = s.capabilities;
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_set_hdmi_capabilities(
    const bdvd_hdmi_audio_capabilities* capabilities) {
    if (!Up("bdvd_audio_output_set_hdmi_capabilities")) return bdvd_err_failed;
    State& s = S();
    {
        std::lock_guard lk(s.m);
        ++s.hdmiCapsCalls;
        if (capabilities)
            s.hdmiCaps = *capabilities;
        else
            s.hdmiCaps.reset();
        RaiseHdmiStatus(s);
    }
    Wake();
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_set_mute(bdvd_audio_output_e output, bool mute, u32) {
    if (!Up("bdvd_audio_output_set_mute") || BadOutput("bdvd_audio_output_set_mute", output))
        return bdvd_err_failed;
    State& s = S();
    std::lock_guard lk(s.m);
    s.mute[output] = mute;
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_get_mute(bdvd_audio_output_e output, bool* muted) {
    if (!Up("bdvd_audio_output_get_mute") || BadOutput("bdvd_audio_output_get_mute", output) ||
        Null("bdvd_audio_output_get_mute", muted))
        return bdvd_err_failed;
    State& s = S();
    std::lock_guard lk(s.m);
    *muted = s.mute[output];
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_set_volume(bdvd_audio_output_e output, const u32 levels[8]) {
    if (!Up("bdvd_audio_output_set_volume") || BadOutput("bdvd_audio_output_set_volume", output) ||
        Null("bdvd_audio_output_set_volume", levels))
        return bdvd_err_failed;
    State& s = S();
    std::lock_guard lk(s.m);
    std::copy_n(levels, 8, s.volume[output].begin());
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_get_volume(bdvd_audio_output_e output, u32 levels[8]) {
    if (!Up("bdvd_audio_output_get_volume") || BadOutput("bdvd_audio_output_get_volume", output) ||
        Null("bdvd_audio_output_get_volume", levels))
        return bdvd_err_failed;
    State& s = S();
    std::lock_guard lk(s.m);
    std::copy_n(s.volume[output].begin(), 8, levels);
    return bdvd_ok;
}

// The mixer stream calls share their checks; `apply` runs with the lock held.
namespace {
template <class F>
bdvd_result OnStream(const char* call, u32 stream, const void* pointer, F apply) {
    if (!Up(call) || BadStream(call, stream) || Null(call, pointer)) return bdvd_err_failed;
    State& s = S();
    std::lock_guard lk(s.m);
    apply(s.streams[stream]);
    return bdvd_ok;
}
const int kNoPointer = 0;  // for the calls that take no pointer
}  // namespace

extern "C" bdvd_result bdvd_audio_output_set_stream_mute(u32 stream, bool mute, bool flag) {
    return OnStream("bdvd_audio_output_set_stream_mute", stream, &kNoPointer, [&](StreamState& st) {
        st.muted = mute;
        st.flag = flag;
    });
}

extern "C" bdvd_result bdvd_audio_output_get_stream_mute(u32 stream, bool* muted) {
    return OnStream("bdvd_audio_output_get_stream_mute", stream, muted,
                    [&](StreamState& st) { *muted = st.muted; });
}

extern "C" bdvd_result bdvd_audio_output_set_stream_volume(u32 stream, u32 volume) {
    return OnStream("bdvd_audio_output_set_stream_volume", stream, &kNoPointer,
                    [&](StreamState& st) { st.volume = volume; });
}

extern "C" bdvd_result bdvd_audio_output_get_stream_volume(u32 stream, u32* volume) {
    return OnStream("bdvd_audio_output_get_stream_volume", stream, volume,
                    [&](StreamState& st) { *volume = st.volume; });
}

extern "C" bdvd_result bdvd_audio_output_set_stream_pan(u32 stream, i32 balance, i32 fade) {
    return OnStream("bdvd_audio_output_set_stream_pan", stream, &kNoPointer, [&](StreamState& st) {
        st.balance = balance;
        st.fade = fade;
    });
}

extern "C" bdvd_result bdvd_audio_output_get_stream_pan(u32 stream, i32* balance, i32* fade) {
    if (Null("bdvd_audio_output_get_stream_pan", fade)) return bdvd_err_failed;
    return OnStream("bdvd_audio_output_get_stream_pan", stream, balance, [&](StreamState& st) {
        *balance = st.balance;
        *fade = st.fade;
    });
}

extern "C" bdvd_result bdvd_audio_output_set_channel_volume(u32 stream, const u32 levels[8]) {
    return OnStream("bdvd_audio_output_set_channel_volume", stream, levels,
                    [&](StreamState& st) { std::copy_n(levels, 8, st.channelVolume.begin()); });
}

extern "C" bdvd_result bdvd_audio_output_get_channel_volume(u32 stream, u32 levels[8]) {
    return OnStream("bdvd_audio_output_get_channel_volume", stream, levels,
                    [&](StreamState& st) { std::copy_n(st.channelVolume.begin(), 8, levels); });
}

extern "C" bdvd_result bdvd_audio_output_set_channel_pan(u32 stream, const u32 first[8],
                                                         const u32 second[8]) {
    if (Null("bdvd_audio_output_set_channel_pan", second)) return bdvd_err_failed;
    return OnStream("bdvd_audio_output_set_channel_pan", stream, first, [&](StreamState& st) {
        std::copy_n(first, 8, st.panFirst.begin());
        std::copy_n(second, 8, st.panSecond.begin());
    });
}

extern "C" bdvd_result bdvd_audio_output_get_channel_pan(u32 stream, u32 first[8], u32 second[8]) {
    if (Null("bdvd_audio_output_get_channel_pan", second)) return bdvd_err_failed;
    return OnStream("bdvd_audio_output_get_channel_pan", stream, first, [&](StreamState& st) {
        std::copy_n(st.panFirst.begin(), 8, first);
        std::copy_n(st.panSecond.begin(), 8, second);
    });
}

extern "C" bdvd_result bdvd_audio_enable_i2s(bool on) {
    State& s = S();
    std::lock_guard lk(s.m);
    s.i2s = on;
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_enable_pll(bool on) {
    State& s = S();
    std::lock_guard lk(s.m);
    s.pll = on;
    return bdvd_ok;
}
