// The host's `--wav FILE`: what the platform's streamed sound played, in the
// order it played, written as a RIFF WAV file (PCM) that a user can listen to.
#pragma once

#include <mutex>
#include <string>

#include "decoder/bdvd_audio.h"
#include "decoder/standin_wav.h"
#include "util/types.h"

class HostWav {
public:
    HostWav() = default;
    ~HostWav();
    HostWav(const HostWav&) = delete;
    HostWav& operator=(const HostWav&) = delete;

    // Creates the file and taps the platform's sounds; false with `error`
    // set when the file cannot be written.
    bool Open(const std::string& path, std::string& error);
    // Removes the tap and writes the header's sizes; false when the file
    // could not be completed. Idempotent.
    bool Close(std::string& error);

    // One buffer as it finished playing (the tap's call, on the platform's
    // sound task): the first sound that plays is the one written, and its
    // settings give the file's format.
    void Played(u32 sound, const bdvd_audio_sound_settings& settings, const u8* data, u32 bytes);

private:
    std::mutex lock_;
    standin::WavFile file_;
    bool tapped_ = false;
    u32 sound_ = 0;  // 0 until one plays
};
