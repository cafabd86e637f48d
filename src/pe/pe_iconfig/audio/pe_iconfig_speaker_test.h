// The speaker set-up screen's test signal: pink noise, white noise or a
// 1 kHz tone, looped as platform sound 2 on one speaker or on all of them.
// While it plays the digital outputs carry test settings, the other
// interactive sounds are closed and outputs the user had muted play; the stop
// puts all of that back. The state is process-wide (not in the handle) and
// the host calls start and stop from one thread at a time.
//
// Decisions recorded here:
// - The pans of sound 2 are saved when a signal is set up, also after a
//   change of noise (whose restore has put them back): otherwise the stop
//   after a change of noise would leave sound 2 panned to the last speaker.
// - The output configuration is put back only when it was saved: after a
//   failed read the test settings were never written, and writing back the
//   settings an earlier test saved would undo what has changed since.
// - A start that fails after un-muting the outputs mutes them again itself,
//   since no stop follows it.
#pragma once

#include <span>

#include "util/types.h"

extern "C" {

// 1 white noise, 2 a 1 kHz tone, 0 and every other value pink noise.
typedef u32 _tagPE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE;
enum : u32 {
    PE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE_PINK = 0,
    PE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE_WHITE = 1,
    PE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE_TONE = 2
};

// 0 to 7 one output channel (the platform's order of channel pans), 8 all.
typedef u32 _tagPE_ICONFIGURE_AUDIO_SPEAKER;
enum : u32 { PE_ICONFIGURE_AUDIO_SPEAKER_ALL = 8 };

// 0; PE_INVALID_HANDLE; PE_INVALID_PARAM for a speaker above 8; PE_FAILURE
// when the signal could not start (the configuration is then restored).
u32 PEiConfigureStartSpeakerTestNoise(void* pe, _tagPE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE noise,
                                      _tagPE_ICONFIGURE_AUDIO_SPEAKER speaker);
// 0; PE_INVALID_HANDLE.
u32 PEiConfigureStopSpeakerTestNoise(void* pe);

// The steps of start and stop.
void peAudioConfigureOutputForTestNoise(void* pe);
u32 peAudioStartTestNoise(void* pe, _tagPE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE noise,
                          _tagPE_ICONFIGURE_AUDIO_SPEAKER speaker);
void peAudioRouteTestNoiseToSpeaker(void* pe, _tagPE_ICONFIGURE_AUDIO_SPEAKER speaker);
void peAudioRestoreOutputConfig(void* pe);

}  // extern "C"

// The samples played for a noise type: 16-bit signed mono at 48000 Hz, most
// significant byte first. Pink and white: one second (96000 bytes); tone:
// four periods (384 bytes).
std::span<const u8> PeSpeakerTestNoiseTable(_tagPE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE noise);
