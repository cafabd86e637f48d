// DTS on a CD through an elementary playback into the audio decoder (format
// 139): each track of the DTS-CD fixture, its words swapped as the engine
// swaps them, gives the decoder as many frames as ffmpeg's own reader counts
// in the track's bytes; the PCM track gives none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "decode_harness.h"
#include "oracles/outside_programs.h"

namespace {

using namespace harness;
using standin::decode::Decoder;

constexpr u32 kSector = 2352;

std::string FixturePath(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

std::vector<u8> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first sector of each track and of the lead-out, as cd-info reads the CUE sheet.
std::vector<u32> TrackStarts() {
    std::vector<u32> starts;
    const std::string out = outside::Run("cd-info --no-header --no-device-info --no-cddb --cue-file '" +
                                         FixturePath("dtscd.cue") + "' 2>/dev/null");
    for (const std::string& line : outside::Lines(out)) {
        std::istringstream in(line);
        std::string number, msf;
        u32 lsn = 0;
        if (in >> number >> msf >> lsn && !number.empty() && number.back() == ':') starts.push_back(lsn);
    }
    return starts;
}

// ffprobe's frame count of a DTS stream held in a file.
long FfprobeFrames(const std::vector<u8>& bytes) {
    const auto path = std::filesystem::temp_directory_path() / ("dtscd_track_" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string out = outside::Run(
        "ffprobe -v error -f dts -count_frames -show_entries stream=nb_read_frames "
        "-of csv=p=0 '" +
        path.string() + "'");
    std::filesystem::remove(path);
    return out.empty() ? -1 : std::stol(out);
}

TEST(DtsCdFeed, EachTrackGivesTheFramesFfprobeCounts) {
    for (const char* tool : {"ffprobe", "cd-info"}) ASSERT_EQ(outside::Missing(tool), "");
    const auto bin = ReadFile(FixturePath("dtscd.bin"));
    ASSERT_FALSE(bin.empty()) << "dtscd.bin: build the 'fixtures' target";
    const auto starts = TrackStarts();
    ASSERT_EQ(starts.size(), 4u) << "three tracks and the lead-out";

    for (u32 track = 1; track <= 3; ++track) {
        SCOPED_TRACE("track " + std::to_string(track));
        const auto first = bin.begin() + std::ptrdiff_t{starts[track - 1]} * kSector;
        const auto last = bin.begin() + std::ptrdiff_t{starts[track]} * kSector;
        std::vector<u8> bytes(first, last);
        const long want = track == 3 ? 0 : FfprobeFrames(bytes);
        if (track != 3) {
            EXPECT_GT(want, 100);
        }
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);

        Platform platform(Pacing::Free);
        Events events;
        bdvd_decode* d = bdvd_decode_open(bdvd_decode_primary, &Events::Callback, &events);
        ASSERT_NE(d, nullptr);
        bdvd_decode_audio_params a{};
        a.format = bdvd_audio_format_139;
        a.playback_index = 1;
        ASSERT_EQ(bdvd_decode_select_audio_stream(d, &a), bdvd_ok);
        ASSERT_EQ(bdvd_decode_start(d, platform.window), bdvd_ok);
        {
            Feeder feeder(1, bdvd_playback_stream_type_elementary, 8);
            // Eight sectors a buffer, as the CD reader sends them: frames run across buffers.
            ASSERT_TRUE(feeder.feed(bytes, 8 * kSector));
            ASSERT_TRUE(feeder.drain());
        }
        const auto r = Decoder(1);
        EXPECT_EQ(r.audio_feed.bytes, bytes.size());
        EXPECT_EQ(static_cast<long>(r.audio_feed.units.size()), want);
        bdvd_decode_close(d);
    }
}

}  // namespace
