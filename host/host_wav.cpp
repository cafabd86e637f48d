/*
 * Records one streamed sound into a WAV file through the platform's sound tap. Open creates the
 * file and sets the tap, Played appends buffers from the sound task, and Close undoes both; lock_
 * keeps the last two apart.
 */
#include "host_wav.h"

#include "decoder/standin_audio.h"

// The tap holds a pointer to this object, so it must be gone before the members are.
HostWav::~HostWav() {
    std::string ignored;
    (void)Close(ignored);
}

bool HostWav::Open(const std::string& path, std::string& error) {
    if (!file_.Open(path, error)) return false;
    standin::audio::SetSoundTap(
        [](void* self, u32 sound, const bdvd_audio_sound_settings& settings, const u8* data, u32 bytes) {
            static_cast<HostWav*>(self)->Played(sound, settings, data, bytes);
        },
        this);
    tapped_ = true;
    return true;
}

bool HostWav::Close(std::string& error) {
    // Removing the tap first stops new buffers; the lock then waits for one still being written.
    if (tapped_) standin::audio::SetSoundTap(nullptr, nullptr);
    tapped_ = false;
    std::lock_guard guard(lock_);
    return file_.Close(error);
}

void HostWav::Played(u32 sound, const bdvd_audio_sound_settings& settings, const u8* data, u32 bytes) {
    std::lock_guard guard(lock_);
    if (!file_.open()) return;
    // The first sound that plays is the one written, and its settings give the file's format.
    if (sound_ == 0) {
        sound_ = sound;
        file_.SetFormat(settings.sampling_rate, settings.channels, settings.bits_per_sample);
    }
    // Buffers of other sounds are dropped, not mixed in.
    if (sound != sound_ || bytes == 0 || !data) return;
    (void)file_.Append(data, bytes);
}
