// The state of the stand-in's audio area, shared by its files: outputs and
// mixer (audio_output.cpp), sounds (audio_sound.cpp), decoder audio
// (audio_decode.cpp) and the task that times the sounds and calls the
// engine's action callback (audio_task.cpp). One lock guards all of it; it is
// never held across an OS call or a callback.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "decoder/bdvd_audio.h"
#include "decoder/periph_task.h"
#include "decoder/standin_audio.h"

namespace standin::audio {

constexpr u32 kOutputs = 6;  // 0 to 4 and the all-outputs switch 5
constexpr u32 kSoundSlots = BDVD_AUDIO_SOUND_LAST + 1;
constexpr u32 kSoundBuffers = 4;
constexpr u32 kRepeatOnce = 1;
constexpr u32 kRepeatLoop = 0x800000;

// A streamed sound's buffer: the caller's bytes stay the caller's; they are
// read (for the tap) only when the buffer has played, before it is reported done.
struct QueuedBuffer {
    const u8* data = nullptr;
    u32 size = 0;
};

struct SoundSlot {
    bool open = false;
    bool memory = false;
    bdvd_audio_sound_settings settings{};
    u64 bytesPerSecond = 0;
    SoundPlay play = SoundPlay::Closed;
    bool waiting = false;  // streamed, playing, nothing queued yet
    u32 repeat = kRepeatOnce;
    // The stretch playing now: from segmentStartUs (at byte segmentStartPos of
    // the data or of the first queued buffer) to segmentEndUs.
    u64 segmentStartUs = 0;
    u64 segmentEndUs = 0;
    u32 segmentStartPos = 0;
    u64 remainingUs = 0;             // while paused
    u32 position = 0;                // memory sound at rest: where the next start begins
    std::deque<QueuedBuffer> queue;  // streamed: the buffers not yet done, the first one playing
    u32 doneSinceCheck = 0;
    u32 doneTotal = 0;
    u64 bytesDone = 0;
    u64 bytesAdded = 0;
};

struct StreamState {
    bool muted = false;
    bool flag = false;
    u32 volume = BDVD_AUDIO_UNITY;
    i32 balance = 0;
    i32 fade = 0;
    std::array<u32, 8> channelVolume{};
    std::array<u32, 8> panFirst{};
    std::array<u32, 8> panSecond{};
};

struct PendingAction {
    bdvd_audio_output_action_e action = bdvd_audio_output_action_none;
    bdvd_audio_output_sound_event sound{};
    bdvd_audio_output_hdmi_status hdmi{};
    bdvd_audio_output_codec_error codec{};
    // A buffer done because it played: its bytes for the sound tap.
    std::vector<u8> pcm;
    bdvd_audio_sound_settings settings{};
};

struct State {
    std::mutex m;
    // Test controls, kept over bdvd_uninit.
    u32 capabilities = 0;
    u8 defer = 1;
    // Outputs and mixer.
    bool up = false;
    bool opened = false;
    u32 opens = 0;
    bdvd_audio_output_action_fn action = nullptr;
    void* context = nullptr;
    bdvd_audio_output_config config{};
    std::optional<bdvd_hdmi_audio_capabilities> hdmiCaps;
    u32 hdmiCapsCalls = 0;
    std::array<bool, kOutputs> mute{};
    std::array<std::array<u32, 8>, kOutputs> volume{};
    std::array<StreamState, BDVD_AUDIO_MIXER_STREAMS> streams{};
    bool i2s = false;
    bool pll = false;
    // Sounds 2 to 9 (slots 0 and 1 unused).
    std::array<SoundSlot, kSoundSlots> sounds{};
    std::vector<SoundStart> played;
    // Actions waiting for the task, those it delivered (or dropped, the
    // outputs being closed), and the delivery under way.
    std::deque<PendingAction> pending;
    std::vector<ActionRecord> actions;
    CallbackInFlight running;
    // The PCM each streamed sound played, since bdvd_init or ClearPlayedPcm.
    std::array<std::vector<u8>, kSoundSlots> playedPcm{};
    // Decoder audio settings.
    std::map<const bdvd_decode*, bdvd_decode_audio_settings> decoders;
    PeriphTask task;
    // The sound tap, kept over bdvd_uninit, and its call under way, which
    // SetSoundTap waits for.
    SoundTap tap = nullptr;
    void* tapContext = nullptr;
    CallbackInFlight tapRunning;
};

State& S();

// The defaults of the outputs, mixer and sounds, applied at every bdvd_init.
void ResetPlatformSide(State& s);
bdvd_audio_output_config DefaultConfig();

// With the lock held: queue an action for the callback. Wake() afterwards,
// without the lock, so the task delivers it.
void Raise(State& s, const PendingAction& a);
void RaiseSound(State& s, bdvd_audio_output_action_e action, u32 sound, u32 restart);
void Wake();

// With the lock held, on the task: moves every playing sound to `now`,
// raising what is due; returns the next time something is due (~0 none).
// `instant`: the decoder's free pacing, under which a streamed buffer plays
// the moment it is queued (read before the lock: the decode area calls in here
// holding its own).
u64 AdvanceSounds(State& s, u64 now, bool instant);
// The free pacing of the decoder area; never called with the lock held.
bool InstantSounds();
// With the lock held: stops every sound without reporting it (close, uninit).
void DropAllSounds(State& s);

bool ValidSound(u32 sound);

}  // namespace standin::audio
