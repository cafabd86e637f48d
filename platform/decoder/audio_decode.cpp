// Decoders' audio settings (dynamic range, dialogue normalisation, downmix,
// dual mono, karaoke, output routing), kept per decoder as records.
#include "decoder/audio_state.h"
#include "decoder/periph_log.h"

namespace standin::audio {

std::optional<bdvd_decode_audio_settings> DecoderAudio(const bdvd_decode* decoder) {
    State& s = S();
    std::lock_guard lk(s.m);
    const auto it = s.decoders.find(decoder);
    if (it == s.decoders.end()) return std::nullopt;
    return it->second;
}

void ForgetDecoder(const bdvd_decode* decoder) {
    State& s = S();
    std::lock_guard lk(s.m);
    s.decoders.erase(decoder);
}

}  // namespace standin::audio

using namespace standin;
using namespace standin::audio;

extern "C" bdvd_result bdvd_decode_audio_get(bdvd_decode* decoder, bdvd_decode_audio_settings* settings) {
    if (!decoder || !settings) {
        PeriphLog("bdvd_decode_audio_get: null %s", decoder ? "settings" : "decoder");
        return bdvd_err_failed;
    }
    State& s = S();
    std::lock_guard lk(s.m);
    const auto it = s.decoders.find(decoder);
    *settings = it == s.decoders.end() ? bdvd_decode_audio_settings{} : it->second;
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_decode_audio_set(bdvd_decode* decoder,
                                             const bdvd_decode_audio_settings* settings) {
    if (!decoder || !settings) {
        PeriphLog("bdvd_decode_audio_set: null %s", decoder ? "settings" : "decoder");
        return bdvd_err_failed;
    }
    State& s = S();
    std::lock_guard lk(s.m);
    s.decoders[decoder] = *settings;
    return bdvd_ok;
}
