// The stand-in's interactive sounds 2 to 9, played in real time on the OS
// clock by the audio task (audio_task.cpp).
#include <algorithm>
#include <limits>

#include "decoder/audio_state.h"
#include "decoder/periph_log.h"
#include "decoder/standin_decode.h"
#include "os/os.h"

namespace standin::audio {
namespace {

constexpr u64 kNever = std::numeric_limits<u64>::max();
constexpr u32 kMaxRate = 384000;

u64 DurationUs(u64 bytes, u64 bytesPerSecond) {
    return (bytes * 1000000u + bytesPerSecond - 1) / bytesPerSecond;
}

// Bytes played of the stretch now playing.
u64 PlayedBytes(const SoundSlot& sd, u64 now) {
    if (sd.play != SoundPlay::Playing || sd.waiting || now <= sd.segmentStartUs) return 0;
    return (now - sd.segmentStartUs) * sd.bytesPerSecond / 1000000u;
}

u32 SegmentBytes(const SoundSlot& sd) {
    if (sd.memory) return sd.settings.size - sd.segmentStartPos;
    return sd.queue.empty() ? 0 : sd.queue.front().size - sd.segmentStartPos;
}

// `instant`: a streamed buffer plays in no time (the decoder's free pacing).
void StartSegment(SoundSlot& sd, u32 from, u64 now, bool instant) {
    sd.segmentStartPos = from;
    sd.segmentStartUs = now;
    sd.segmentEndUs = now + (instant && !sd.memory ? 0 : DurationUs(SegmentBytes(sd), sd.bytesPerSecond));
}

u32 CurrentPosition(const SoundSlot& sd, u64 now) {
    const u64 inSegment = std::min<u64>(PlayedBytes(sd, now), SegmentBytes(sd));
    switch (sd.play) {
        case SoundPlay::Playing:
        case SoundPlay::Paused: {
            const u64 at = sd.segmentStartPos + (sd.play == SoundPlay::Playing ? inSegment : 0);
            return static_cast<u32>(sd.memory ? at : sd.bytesDone + at);
        }
        case SoundPlay::Stopped:
            return sd.memory ? sd.position : static_cast<u32>(sd.bytesDone);
        case SoundPlay::Closed:
            break;
    }
    return 0;
}

// Releases the queued buffers of a streamed sound as done, in order.
void ReleaseQueue(State& s, u32 n) {
    SoundSlot& sd = s.sounds[n];
    while (!sd.queue.empty()) {
        sd.bytesDone += sd.queue.front().size;
        sd.queue.pop_front();
        ++sd.doneSinceCheck;
        ++sd.doneTotal;
        RaiseSound(s, bdvd_audio_output_action_buffer_done, n, 0);
    }
}

// Checks shared by the calls on one sound; with the lock held. The failure is
// logged by the caller after the lock is given back.
const char* Refusal(const State& s, u32 sound) {
    if (!s.up) return "the platform is not initialised";
    if (!ValidSound(sound)) return "no such sound";
    if (!s.sounds[sound].open) return "the sound is not open";
    return nullptr;
}

bdvd_result Fail(const char* call, u32 sound, const char* why) {
    PeriphLog("%s: sound %u: %s", call, sound, why);
    return bdvd_err_failed;
}

}  // namespace

bool InstantSounds() { return standin::decode::GetPacing() == standin::decode::Pacing::Free; }

// Reports the first queued buffer of sound n done because it played: its
// bytes go to the played record and, with the notice, to the tap.
static void BufferPlayed(State& s, u32 n) {
    SoundSlot& sd = s.sounds[n];
    const QueuedBuffer b = sd.queue.front();
    sd.queue.pop_front();
    sd.bytesDone += b.size;
    ++sd.doneSinceCheck;
    ++sd.doneTotal;
    s.playedPcm[n].insert(s.playedPcm[n].end(), b.data, b.data + b.size);
    RaiseSound(s, bdvd_audio_output_action_buffer_done, n, 0);
    PendingAction& a = s.pending.back();
    a.pcm.assign(b.data, b.data + b.size);
    a.settings = sd.settings;
}

u64 AdvanceSounds(State& s, u64 now, bool instant) {
    u64 next = kNever;
    for (u32 n = BDVD_AUDIO_SOUND_FIRST; n <= BDVD_AUDIO_SOUND_LAST; ++n) {
        SoundSlot& sd = s.sounds[n];
        while (sd.open && sd.play == SoundPlay::Playing && !sd.waiting && sd.segmentEndUs <= now) {
            const u64 end = sd.segmentEndUs;
            if (sd.memory) {
                if (sd.repeat == kRepeatLoop) {
                    StartSegment(sd, 0, end, instant);
                } else {
                    sd.play = SoundPlay::Stopped;
                    sd.position = 0;
                    RaiseSound(s, bdvd_audio_output_action_sound_finished, n, 0);
                }
                continue;
            }
            BufferPlayed(s, n);
            if (!sd.queue.empty()) {
                StartSegment(sd, 0, end, instant);
            } else if (instant) {
                sd.waiting = true;  // an empty queue is no underrun when buffers play in no time
            } else {
                sd.play = SoundPlay::Stopped;
                RaiseSound(s, bdvd_audio_output_action_sound_finished, n, 0);
            }
        }
        if (sd.open && sd.play == SoundPlay::Playing && !sd.waiting) next = std::min(next, sd.segmentEndUs);
    }
    return next;
}

void DropAllSounds(State& s) {
    for (SoundSlot& sd : s.sounds) sd = SoundSlot{};
}

SoundInfo Sound(u32 sound) {
    State& s = S();
    std::lock_guard lk(s.m);
    if (!ValidSound(sound)) return {};
    const SoundSlot& sd = s.sounds[sound];
    return {sd.play,      sd.memory,    sd.settings, sd.repeat, static_cast<u32>(sd.queue.size()),
            sd.doneTotal, sd.bytesAdded};
}

std::vector<SoundStart> SoundsPlayed() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.played;
}

std::vector<u8> PlayedPcm(u32 sound) {
    State& s = S();
    std::lock_guard lk(s.m);
    return ValidSound(sound) ? s.playedPcm[sound] : std::vector<u8>{};
}

void ClearPlayedPcm() {
    State& s = S();
    std::lock_guard lk(s.m);
    for (auto& pcm : s.playedPcm) pcm.clear();
}

void SetSoundTap(SoundTap tap, void* context) {
    State& s = S();
    {
        std::lock_guard lk(s.m);
        s.tap = tap;
        s.tapContext = context;
    }
    // The caller may free the old tap's context once this returns.
    s.tapRunning.awaitWithdrawn(s.m, [](void (*)(void*), void*) { return false; });
}

}  // namespace standin::audio

using namespace standin;
using namespace standin::audio;

extern "C" bdvd_result bdvd_audio_output_open_sound(const bdvd_audio_sound_settings* settings, u32 sound) {
    constexpr const char* kCall = "bdvd_audio_output_open_sound";
    if (!settings) return Fail(kCall, sound, "null settings");
    const bool memory = settings->data && settings->size;
    const u32 bits = settings->bits_per_sample;
    if (!settings->data && settings->size) return Fail(kCall, sound, "a size without data");
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || settings->channels < 1 ||
        settings->channels > BDVD_AUDIO_CHANNELS || settings->sampling_rate == 0 ||
        settings->sampling_rate > kMaxRate) {
        PeriphLog("%s: sound %u: unplayable format (%u bits, %u channels, %u Hz)", kCall, sound, bits,
                  settings->channels, settings->sampling_rate);
        return bdvd_err_failed;
    }
    State& s = S();
    const char* why = nullptr;
    {
        std::lock_guard lk(s.m);
        if (!s.up)
            why = "the platform is not initialised";
        else if (!ValidSound(sound))
            why = "no such sound";
        else if (s.sounds[sound].open)
            why = "already open";
        else {
            SoundSlot& sd = s.sounds[sound];
            sd = {};
            sd.open = true;
            sd.memory = memory;
            sd.settings = *settings;
            if (!memory) {
                sd.settings.data = nullptr;
                sd.settings.size = 0;
            }
            sd.bytesPerSecond = u64{settings->sampling_rate} * settings->channels * (bits / 8);
            sd.play = SoundPlay::Stopped;
        }
    }
    return why ? Fail(kCall, sound, why) : bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_close_sound(u32 sound) {
    State& s = S();
    const char* why = nullptr;
    bool closed = false;
    {
        std::lock_guard lk(s.m);
        if (!s.up)
            why = "the platform is not initialised";
        else if (!ValidSound(sound))
            why = "no such sound";
        else if (s.sounds[sound].open) {
            // The caller has its buffers back; they are not reported done.
            s.sounds[sound] = {};
            RaiseSound(s, bdvd_audio_output_action_sound_closed, sound, 0);
            closed = true;
        }
    }
    if (why) return Fail("bdvd_audio_output_close_sound", sound, why);
    if (closed) Wake();
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_start_sound(u32 sound, u32 repeat, u32) {
    if (repeat != kRepeatOnce && repeat != kRepeatLoop) {
        PeriphLog("bdvd_audio_output_start_sound: sound %u: repeat 0x%x is neither 1 nor 0x800000", sound,
                  repeat);
        return bdvd_err_failed;
    }
    const bool instant = InstantSounds();
    const u64 now = OS_GetTicks64();
    State& s = S();
    const char* why = nullptr;
    {
        std::lock_guard lk(s.m);
        why = Refusal(s, sound);
        if (!why) {
            SoundSlot& sd = s.sounds[sound];
            sd.repeat = repeat;
            if (sd.play == SoundPlay::Paused) {
                sd.play = SoundPlay::Playing;
                if (sd.waiting && !sd.queue.empty()) {
                    sd.waiting = false;
                    StartSegment(sd, 0, now, instant);
                } else if (!sd.waiting) {
                    sd.segmentStartUs = now;
                    sd.segmentEndUs = now + sd.remainingUs;
                }
            } else if (sd.play == SoundPlay::Stopped) {
                sd.play = SoundPlay::Playing;
                s.played.push_back({sound, now, repeat});
                if (sd.memory) {
                    if (sd.position >= sd.settings.size) sd.position = 0;
                    StartSegment(sd, sd.position, now, instant);
                } else if (sd.queue.empty()) {
                    sd.waiting = true;
                } else {
                    StartSegment(sd, 0, now, instant);
                }
            }
        }
    }
    if (why) return Fail("bdvd_audio_output_start_sound", sound, why);
    Wake();
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_pause_sound(u32 sound) {
    const u64 now = OS_GetTicks64();
    State& s = S();
    const char* why = nullptr;
    {
        std::lock_guard lk(s.m);
        why = Refusal(s, sound);
        if (!why && s.sounds[sound].play == SoundPlay::Playing) {
            SoundSlot& sd = s.sounds[sound];
            if (!sd.waiting) {
                const u64 played = std::min<u64>(PlayedBytes(sd, now), SegmentBytes(sd));
                sd.remainingUs = sd.segmentEndUs > now ? sd.segmentEndUs - now : 0;
                sd.segmentStartPos = static_cast<u32>(sd.segmentStartPos + played);
            }
            sd.play = SoundPlay::Paused;
        }
    }
    if (why) return Fail("bdvd_audio_output_pause_sound", sound, why);
    Wake();
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_stop_sound(u32 sound) {
    State& s = S();
    const char* why = nullptr;
    {
        std::lock_guard lk(s.m);
        why = Refusal(s, sound);
        if (!why) {
            SoundSlot& sd = s.sounds[sound];
            ReleaseQueue(s, sound);
            sd.play = SoundPlay::Stopped;
            sd.waiting = false;
            sd.position = 0;
            RaiseSound(s, bdvd_audio_output_action_sound_stopped, sound, 0);
        }
    }
    if (why) return Fail("bdvd_audio_output_stop_sound", sound, why);
    Wake();
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_add_sound_buffer(u32 sound, const void* buffer, u32 size) {
    if (!buffer || size == 0) return Fail("bdvd_audio_output_add_sound_buffer", sound, "no buffer");
    const bool instant = InstantSounds();
    const u64 now = OS_GetTicks64();
    State& s = S();
    const char* why = nullptr;
    {
        std::lock_guard lk(s.m);
        why = Refusal(s, sound);
        if (!why && s.sounds[sound].memory) why = "a sound played from memory takes no buffers";
        if (!why) {
            SoundSlot& sd = s.sounds[sound];
            if (sd.queue.size() >= kSoundBuffers) return bdvd_err_no_room;
            sd.queue.push_back({static_cast<const u8*>(buffer), size});
            sd.bytesAdded += size;
            if (sd.play == SoundPlay::Playing && sd.waiting) {
                sd.waiting = false;
                StartSegment(sd, 0, now, instant);
            }
        }
    }
    if (why) return Fail("bdvd_audio_output_add_sound_buffer", sound, why);
    Wake();
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_check_sound_buffers(u32 sound, bdvd_buffer_done_info* info) {
    if (!info) return Fail("bdvd_audio_output_check_sound_buffers", sound, "null info");
    State& s = S();
    const char* why = nullptr;
    {
        std::lock_guard lk(s.m);
        why = Refusal(s, sound);
        if (!why) {
            info->done_count = s.sounds[sound].doneSinceCheck;
            s.sounds[sound].doneSinceCheck = 0;
        }
    }
    return why ? Fail("bdvd_audio_output_check_sound_buffers", sound, why) : bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_set_sound_play_pos(u32 sound, u32 position) {
    const u64 now = OS_GetTicks64();
    State& s = S();
    const char* why = nullptr;
    {
        std::lock_guard lk(s.m);
        why = Refusal(s, sound);
        if (!why && !s.sounds[sound].memory) why = "a streamed sound has no position to set";
        if (!why && position > s.sounds[sound].settings.size) why = "the position lies past the sound's end";
        if (!why) {
            SoundSlot& sd = s.sounds[sound];
            if (sd.play == SoundPlay::Playing) {
                StartSegment(sd, position, now, false);
            } else if (sd.play == SoundPlay::Paused) {
                sd.segmentStartPos = position;
                sd.remainingUs = DurationUs(sd.settings.size - position, sd.bytesPerSecond);
            } else {
                sd.position = position;
            }
        }
    }
    if (why) return Fail("bdvd_audio_output_set_sound_play_pos", sound, why);
    Wake();
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_audio_output_get_sound_play_pos(u32 sound, bdvd_audio_sound_position* position) {
    if (!position) return Fail("bdvd_audio_output_get_sound_play_pos", sound, "null position");
    const u64 now = OS_GetTicks64();
    State& s = S();
    const char* why = nullptr;
    {
        std::lock_guard lk(s.m);
        why = Refusal(s, sound);
        if (!why) position->position = CurrentPosition(s.sounds[sound], now);
    }
    return why ? Fail("bdvd_audio_output_get_sound_play_pos", sound, why) : bdvd_ok;
}
