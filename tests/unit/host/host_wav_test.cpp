// The host's WAV file: the header says the first sound's format and the
// sizes of what it played, the data is that sound's buffers in order, other
// sounds are left out, and a file that cannot be written is refused. The
// buffers are handed over as the platform's tap hands them.
#include "host_wav.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

std::vector<u8> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

u32 Le(const std::vector<u8>& b, size_t at, int bytes) {
    u32 v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<u32>(b[at + static_cast<size_t>(i)]) << (8 * i);
    return v;
}

bdvd_audio_sound_settings Settings(u32 rate, u8 channels) {
    bdvd_audio_sound_settings s{};
    s.bits_per_sample = 16;
    s.sampling_rate = rate;
    s.channels = channels;
    return s;
}

TEST(HostWavFile, HoldsTheFirstSoundsBuffersInOrderUnderAHeaderOfItsFormat) {
    TempDir dir;
    const std::string path = dir.path + "/out.wav";
    std::string error;
    {
        HostWav wav;
        ASSERT_TRUE(wav.Open(path, error)) << error;
        // Before anything plays the file already says what it is.
        const std::vector<u8> early = ReadAll(path);
        ASSERT_EQ(early.size(), 44u);
        EXPECT_EQ(std::string(early.begin(), early.begin() + 4), "RIFF");
        EXPECT_EQ(Le(early, 40, 4), 0u);

        const std::vector<u8> a{1, 2, 3, 4}, b{5, 6, 7, 8, 9, 10, 11, 12}, other{0xEE, 0xEE, 0xEE, 0xEE};
        wav.Played(3, Settings(44100, 2), a.data(), static_cast<u32>(a.size()));
        wav.Played(5, Settings(48000, 1), other.data(), static_cast<u32>(other.size()));
        wav.Played(3, Settings(44100, 2), b.data(), static_cast<u32>(b.size()));
        ASSERT_TRUE(wav.Close(error)) << error;
        // Closed: later buffers are not written.
        wav.Played(3, Settings(44100, 2), other.data(), static_cast<u32>(other.size()));
    }
    const std::vector<u8> f = ReadAll(path);
    ASSERT_EQ(f.size(), 44u + 12u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
    EXPECT_EQ(Le(f, 4, 4), 36u + 12u);
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le(f, 16, 4), 16u);
    EXPECT_EQ(Le(f, 20, 2), 1u);  // PCM
    EXPECT_EQ(Le(f, 22, 2), 2u);
    EXPECT_EQ(Le(f, 24, 4), 44100u);
    EXPECT_EQ(Le(f, 28, 4), 44100u * 4);
    EXPECT_EQ(Le(f, 32, 2), 4u);
    EXPECT_EQ(Le(f, 34, 2), 16u);
    EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data");
    EXPECT_EQ(Le(f, 40, 4), 12u);
    EXPECT_EQ(std::vector<u8>(f.begin() + 44, f.end()),
              (std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(HostWavFile, AFileThatCannotBeWrittenIsRefusedWithItsName) {
    HostWav wav;
    std::string error;
    EXPECT_FALSE(wav.Open("/nonexistent-folder/out.wav", error));
    EXPECT_NE(error.find("/nonexistent-folder/out.wav"), std::string::npos) << error;
    EXPECT_TRUE(wav.Close(error));
}

}  // namespace
