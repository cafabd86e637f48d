// The mixer inputs' level, mute, fade, balance and channel count, the reset
// of every level, and the audio metadata processing switch.
#include "core/bdrom/playctrl/audiomix/playctrl_audio_mixing.h"
#include "core/bdrom/playctrl/audiomix/playctrl_audio_mixing_internal.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_out.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mixer.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"
#include "util/log.h"

namespace {

// The presentation engine and mixer input of a level call; null when a
// check fails. `out` is the call's output pointer (null for a setter).
struct Target {
    // A null pe is the sign of refusal, so callers test it before they use input; on success
    // refused is left at -1 and means nothing.
    void* pe = nullptr;
    u32 input = 0;
    int refused = 0;  // the result when pe is null
};

// The checks run in a fixed order: output pointer, selector, engine. A getter with a null pointer,
// selector 1 and sound id 12 therefore gives -2, and the same call with a good pointer gives -1.
// hasOut is needed because a setter also passes a null out, which must not count as an error.
Target target(const char* function, u32 selector, i32 soundId, const void* out, bool hasOut) {
    Target t;
    if (hasOut && !out) {
        t.refused = amNullPointer(function);
        return t;
    }
    // Set ahead of the two remaining checks, so that a refused selector and a missing engine both
    // end as -1.
    t.refused = -1;
    // Returning here keeps pe null; input is still 0 at this point, which would otherwise address
    // the primary audio.
    if (!amMixerInput(function, selector, soundId, &t.input)) return t;
    t.pe = amPresentationEngine(function);
    return t;
}

Target setter(const char* function, u32 selector, i32 soundId) {
    return target(function, selector, soundId, nullptr, false);
}

Target getter(const char* function, u32 selector, i32 soundId, const void* out) {
    return target(function, selector, soundId, out, true);
}

// Fade and balance share one pan per input: the one not being set keeps its
// value.
enum class PanPart { Fade, Balance };

// Reads the whole pan, replaces one part and writes both back. With balance 0.25 and fade 0 in the
// mixer, setting fade to 0.5 writes the pair 0.25 and 0.5.
int setPanPart(const char* function, u32 selector, i32 soundId, PanPart part, float value) {
    const Target t = setter(function, selector, soundId);
    if (!t.pe) return t.refused;
    float balance = 0, fade = 0;
    // A failed read must end the call before the write, or the zeros set above could replace the
    // part the caller did not mean to change.
    if (PEiConfigureAMGetStreamPan(t.pe, t.input, &balance, &fade) != PE_SUCCESS) return -1;
    (part == PanPart::Fade ? fade : balance) = value;
    // The mixer's pan calls take balance before fade, in the getter as in the setter; swapping two
    // floats would compile without a warning.
    return amResult(PEiConfigureAMSetStreamPan(t.pe, t.input, balance, fade));
}

// Reads into locals first, so *value is written only after the mixer call succeeded and keeps its
// old content on any failure.
int getPanPart(const char* function, u32 selector, i32 soundId, PanPart part, float* value) {
    const Target t = getter(function, selector, soundId, value);
    if (!t.pe) return t.refused;
    float balance = 0, fade = 0;
    if (PEiConfigureAMGetStreamPan(t.pe, t.input, &balance, &fade) != PE_SUCCESS) return -1;
    *value = part == PanPart::Fade ? fade : balance;
    return 0;
}

}  // namespace

int PlayCtrlAMSetLevel(u32 selector, i32 soundId, float level) {
    const Target t = setter("PlayCtrlAMSetLevel", selector, soundId);
    return t.pe ? amResult(PEiConfigureAMSetStreamGain(t.pe, t.input, level)) : t.refused;
}

int PlayCtrlAMGetLevel(u32 selector, i32 soundId, float* level) {
    const Target t = getter("PlayCtrlAMGetLevel", selector, soundId, level);
    return t.pe ? amResult(PEiConfigureAMGetStreamGain(t.pe, t.input, level)) : t.refused;
}

// The mute word goes to the mixer as given, not reduced to 0 or 1.
int PlayCtrlAMSetMute(u32 selector, i32 soundId, u32 mute, u32 /*further*/) {
    const Target t = setter("PlayCtrlAMSetMute", selector, soundId);
    return t.pe ? amResult(PEiConfigureAMSetStreamMute(t.pe, t.input, mute)) : t.refused;
}

int PlayCtrlAMGetMute(u32 selector, i32 soundId, u32* mute) {
    const Target t = getter("PlayCtrlAMGetMute", selector, soundId, mute);
    return t.pe ? amResult(PEiConfigureAMGetStreamMute(t.pe, t.input, mute)) : t.refused;
}

int PlayCtrlAMSetFade(u32 selector, i32 soundId, float fade) {
    return setPanPart("PlayCtrlAMSetFade", selector, soundId, PanPart::Fade, fade);
}

int PlayCtrlAMGetFade(u32 selector, i32 soundId, float* fade) {
    return getPanPart("PlayCtrlAMGetFade", selector, soundId, PanPart::Fade, fade);
}

int PlayCtrlAMSetBalance(u32 selector, i32 soundId, float balance) {
    return setPanPart("PlayCtrlAMSetBalance", selector, soundId, PanPart::Balance, balance);
}

int PlayCtrlAMGetBalance(u32 selector, i32 soundId, float* balance) {
    return getPanPart("PlayCtrlAMGetBalance", selector, soundId, PanPart::Balance, balance);
}

// The selector is translated as for the levels: selector 4 asks for the channels of input 1,
// selector 1 with sound id 5 for those of input 5.
int PlayCtrlAMGetNumberOfInputChannels(u32 selector, i32 soundId, u8* channels) {
    const Target t = getter("PlayCtrlAMGetNumberOfInputChannels", selector, soundId, channels);
    return t.pe ? amResult(PEiConfigureAMGetNumberOfInputChannels(t.pe, t.input, channels)) : t.refused;
}

// Takes no selector or sound id, so the input check is skipped and the only failures are a missing
// engine and a failing mixer call, both -1.
int PlayCtrlAMResetStreamLevels() {
    void* pe = amPresentationEngine("PlayCtrlAMResetStreamLevels");
    if (!pe) return -1;
    if (PEiConfigureAMResetStreamLevels(pe) == PE_SUCCESS) return 0;
    AppLog("PlayCtrlAMResetStreamLevels: PEiConfigureAMResetStreamLevels failed!");
    return -1;
}

int PlayCtrlAMSetMetaDataProcessingOn(u32 on) {
    void* pe = amPresentationEngine("PlayCtrlAMSetMetaDataProcessingOn");
    return pe ? amResult(PEiConfigureAMSetMetaDataProcessingOn(pe, on)) : -1;
}

// The pointer is checked before the engine, so a null pointer gives -2 even when no engine exists.
int PlayCtrlAMIsMetaDataProcessingOn(u32* on) {
    static const char* const kName = "PlayCtrlAMIsMetaDataProcessingOn";
    if (!on) return amNullPointer(kName);
    void* pe = amPresentationEngine(kName);
    return pe ? amResult(PEiConfigureAMIsMetaDataProcessingOn(pe, on)) : -1;
}
