// A RIFF WAV file of PCM samples, written as they come: the host's `--wav`
// and the evidence recorder's decoded audio both write through it.
#pragma once

#include <cstdio>
#include <string>

#include "util/types.h"

namespace standin {

class WavFile {
public:
    WavFile() = default;
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Creates the file with a header of empty sizes, so that a run cut short
    // still leaves a file that says what it is; false with `error` set when it
    // cannot be written.
    bool Open(const std::string& path, std::string& error);
    // The samples' format, before the first Append (44100 Hz, 2 channels,
    // 16 bits until then).
    void SetFormat(u32 rate, u16 channels, u16 bits);
    // False once a write failed; later samples are dropped.
    bool Append(const u8* data, size_t bytes);
    // Writes the header's sizes and closes; false when the file could not be
    // completed. Idempotent.
    bool Close(std::string& error);

    bool open() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    u64 dataBytes() const { return dataBytes_; }

private:
    bool WriteHeader();

    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
    u32 rate_ = 44100;
    u16 channels_ = 2;
    u16 bits_ = 16;
    u64 dataBytes_ = 0;
};

}  // namespace standin
