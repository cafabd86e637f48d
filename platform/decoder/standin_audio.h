// Inspection and control of the stand-in audio outputs, mixer, sounds and
// decoder audio settings, for tests and the host. Not part of the platform
// contract. What the platform recorded starts afresh at every bdvd_init; the
// test settings (capabilities, the defer byte) stay until ResetControls.
//
// Behaviour the engine sees:
// - bdvd_audio_output_get_default_config: every field 0 (the eight speaker
//   levels too: trims in dB) except hdmi_audio_level 1, the HDMI and SPDIF
//   digital outputs in mode 0 and encoder_channel_mode 2.
// - The outputs must be opened before their configuration is read or set;
//   a second open replaces the callback and the configuration; close is
//   idempotent and closes every open sound without reporting it.
// - A configuration set that changes the HDMI digital output (mode, PCM rate
//   or the disable byte), and every bdvd_audio_output_set_hdmi_capabilities,
//   raise an HDMI status change: LPCM at 48 kHz (else 44.1, else 32) in
//   stereo (or the sink's one channel) in the configured mode; coding
//   bdvd_edid_audio_none and mode 6 when the sink takes no LPCM, the record
//   was null or invalid, or the HDMI output is disabled or in mode 6.
// - Mute and volume keep outputs 0 to 4 and the all-outputs switch 5 apart:
//   output n is silent when its own mute or that of 5 is on.
// - Sounds 2 to 9 play in real time on the OS clock at rate x channels x
//   bits/8 bytes a second. A memory sound plays from its position to its end
//   (raising "sound finished", position back to 0) or, with repeat 0x800000,
//   round and round. A streamed sound plays its buffers in order (at most 4
//   queued): each one raises "buffer done" with the sound's buffer-done
//   context when its last sample has played, and running out of buffers
//   raises "sound finished" with restart 0 and leaves the sound stopped.
//   A streamed sound started with no buffer waits for the first one. Under
//   the decoder's free pacing (standin::decode::SetPacing(Free)) a streamed
//   sound's buffer plays in no time: queued to a playing sound it is done at
//   once, in order, still on the task, and a sound that runs out of buffers
//   keeps playing, waiting for the next one (no "sound finished"); memory
//   sounds stay in real time. Pause
//   keeps the position; stop releases the queued buffers (each reported done),
//   rewinds and raises "sound stopped"; close drops the buffers unreported and
//   raises "sound closed". Closing a sound that is not open does nothing.
// - Every action reaches the callback on the task "standin_audio", in order.
// - Decoder audio settings are kept per decoder; before the first set a get
//   gives all zeros.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "decoder/bdvd_audio.h"

namespace standin::audio {

// ---- controls ---------------------------------------------------------------
void ResetControls();               // capabilities 0, defer 1
void SetCapabilities(u32 bits);     // bdvd_audio_output_get_capabilities
void SetHdmiStatusDefer(u8 defer);  // the defer byte of the HDMI status changes raised

void InjectHdmiStatusChange(const bdvd_audio_output_hdmi_status& status);
void InjectCodecError(const bdvd_audio_output_codec_error& error);
// A sound action (finished, stopped, closed or buffer done) for `sound`, as
// the platform would raise it; buffer done carries the sound's context.
void InjectSoundEvent(bdvd_audio_output_action_e action, u32 sound, u32 restart);

// ---- outputs and mixer ----------------------------------------------------------
bool OutputsOpen();
u32 OutputOpens();
bdvd_audio_output_config Config();
// The last record given to bdvd_audio_output_set_hdmi_capabilities; nullopt
// when it was null or none was given.
std::optional<bdvd_hdmi_audio_capabilities> HdmiCapabilities();
u32 HdmiCapabilityCalls();

struct OutputLevels {
    bool muted = false;  // its own switch
    std::array<u32, 8> volume{};
};
OutputLevels Output(u32 output);  // 0 to 5

struct StreamLevels {
    bool muted = false;
    bool mute_flag = false;
    u32 volume = 0;
    i32 balance = 0;
    i32 fade = 0;
    std::array<u32, 8> channel_volume{};
    std::array<u32, 8> pan_first{};
    std::array<u32, 8> pan_second{};
};
StreamLevels Stream(u32 stream);  // 0 to 10

bool I2sOn();
bool PllOn();

// ---- sounds -------------------------------------------------------------------
enum class SoundPlay : u8 { Closed, Stopped, Playing, Paused };

struct SoundInfo {
    SoundPlay play = SoundPlay::Closed;
    bool memory = false;
    bdvd_audio_sound_settings settings{};
    u32 repeat = 0;
    u32 queued = 0;      // streamed: buffers not yet done
    u32 done_total = 0;  // streamed: buffers done since open
    u64 bytes_added = 0;
};
SoundInfo Sound(u32 sound);  // 2 to 9

struct SoundStart {
    u32 sound = 0;
    u64 time_us = 0;  // OS clock
    u32 repeat = 0;
};
// Every start of a stopped sound (not the resumes of a paused one), in order.
std::vector<SoundStart> SoundsPlayed();

// The samples of every streamed sound as they finished playing, in order:
// each buffer when its last sample has played (a buffer released by a stop
// or dropped by a close gives nothing), just before its buffer-done notice.
// The tap is called on the task "standin_audio" with a copy of the bytes;
// null removes it, and SetSoundTap (from any other thread than the tap's)
// returns only once no call of the old tap is under way. Kept over bdvd_init /
// bdvd_uninit.
using SoundTap = void (*)(void* context, u32 sound, const bdvd_audio_sound_settings& settings, const u8* data,
                          u32 bytes);
void SetSoundTap(SoundTap tap, void* context);
// What the tap would have seen since the last ClearPlayedPcm (or bdvd_init),
// for tests: the played bytes of one sound, concatenated in order.
std::vector<u8> PlayedPcm(u32 sound);
void ClearPlayedPcm();

struct ActionRecord {
    bdvd_audio_output_action_e action = bdvd_audio_output_action_none;
    u64 time_us = 0;         // OS clock when it was delivered
    bool delivered = false;  // false: no callback was installed
    bdvd_audio_output_sound_event sound{};
    bdvd_audio_output_hdmi_status hdmi{};
    bdvd_audio_output_codec_error codec{};
};
std::vector<ActionRecord> Actions();

// ---- decoder audio ------------------------------------------------------------
// The settings last set for a decoder; nullopt when none were.
std::optional<bdvd_decode_audio_settings> DecoderAudio(const bdvd_decode* decoder);
// For the decode area when it closes a decoder: a later decoder at the same
// address starts from the defaults again.
void ForgetDecoder(const bdvd_decode* decoder);

}  // namespace standin::audio
