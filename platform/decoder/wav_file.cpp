/*
 * Writes PCM samples straight to disk behind a 44-byte header that is written twice. Open puts it
 * down with a data size of zero, Append counts the bytes that follow, and Close goes back to fill
 * in the sizes and format then known. A failed write sets a flag that makes later appends fail and
 * Close report it.
 */
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include "decoder/standin_wav.h"

namespace standin {
namespace {

constexpr u32 kHeaderBytes = 44;
constexpr u16 kPcmFormat = 1;

// Lowest byte first, whatever the host's byte order: 44100 (0xAC44) in four bytes becomes 44 AC 00
// 00.
void PutLe(u8* at, u64 value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<u8>(value >> (8 * i));
}

}  // namespace

WavFile::~WavFile() {
    std::string ignored;
    (void)Close(ignored);
}

bool WavFile::Open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write the WAV file '" + path + "': " + std::strerror(errno);
        return false;
    }
    path_ = path;
    failed_ = false;
    dataBytes_ = 0;
    if (!WriteHeader()) {
        error = "cannot write the WAV file '" + path + "'";
        // The file stays open here; Close or the destructor still has to close it.
        failed_ = true;
        return false;
    }
    return true;
}

void WavFile::SetFormat(u32 rate, u16 channels, u16 bits) {
    rate_ = rate;
    channels_ = channels;
    bits_ = bits;
}

bool WavFile::Append(const u8* data, size_t bytes) {
    if (!file_ || failed_) return false;
    if (bytes == 0) return true;
    if (std::fwrite(data, 1, bytes, file_) != bytes) {
        failed_ = true;
        return false;
    }
    dataBytes_ += bytes;
    return true;
}

bool WavFile::Close(std::string& error) {
    // A repeated call gives the earlier result again, but leaves error untouched.
    if (!file_) return !failed_;
    const bool headerWritten = std::fseek(file_, 0, SEEK_SET) == 0 && WriteHeader();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    failed_ = failed_ || !headerWritten || !closed;
    if (failed_) error = "could not complete the WAV file '" + path_ + "'";
    return !failed_;
}

bool WavFile::WriteHeader() {
    // RIFF sizes are 32 bits: a longer run keeps the largest size they can say.
    const u64 maxData = std::numeric_limits<u32>::max() - kHeaderBytes;
    const u64 data = dataBytes_ < maxData ? dataBytes_ : maxData;
    // Bytes per sample frame: 2 channels of 16 bits give 4, hence 176400 bytes a second at 44100
    // Hz.
    const u32 blockAlign = static_cast<u32>(channels_) * bits_ / 8;
    std::array<u8, kHeaderBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 1000 data bytes give 1036.
    PutLe(&h[4], data + kHeaderBytes - 8, 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    PutLe(&h[16], 16, 4);
    PutLe(&h[20], kPcmFormat, 2);
    PutLe(&h[22], channels_, 2);
    PutLe(&h[24], rate_, 4);
    PutLe(&h[28], static_cast<u64>(rate_) * blockAlign, 4);
    PutLe(&h[32], blockAlign, 2);
    PutLe(&h[34], bits_, 2);
    std::memcpy(&h[36], "data", 4);
    PutLe(&h[40], data, 4);
    return std::fwrite(h.data(), 1, h.size(), file_) == h.size() && std::fflush(file_) == 0;
}

}  // namespace standin
