// The README's main command on the media fixtures, run as .ci/run runs it:
// the clips play one after another with their time lines, each clip's item
// line and tracks, the events of the play; what the decoder was fed decodes
// to what ffmpeg decodes of the clips (each WAV begins with one clip's audio
// sample for sample, each first picture lies within 40 dB of the clips'
// first frame). Then `next` between clips, and the songs with the tags id3v2 and
// exiftool read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host_run.h"
#include "oracles/library_tags.h"
#include "oracles/outside_programs.h"

namespace {

const std::string kMedia = std::string(METANAV_FIXTURES_DIR) + "/media";

std::vector<u8> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples of a WAV file's data chunk.
std::vector<u8> WavData(const std::string& path) {
    const std::vector<u8> w = Bytes(path);
    for (size_t at = 12; at + 8 <= w.size();) {
        const u32 n = w[at + 4] | u32{w[at + 5]} << 8 | u32{w[at + 6]} << 16 | u32{w[at + 7]} << 24;
        if (std::memcmp(&w[at], "data", 4) == 0 && at + 8 + n <= w.size())
            return {w.begin() + static_cast<long>(at + 8), w.begin() + static_cast<long>(at + 8 + n)};
        at += 8 + n + (n & 1);
    }
    return {};
}

// ffmpeg's decode of a clip's audio (signed 16-bit, its own rate and
// channels), and its first frame as a PNG in `dir`.
std::vector<u8> FfmpegAudio(const std::string& clip, const std::string& dir) {
    const std::string out = dir + "/ffmpeg-audio.raw";
    int status = 0;
    outside::Run("ffmpeg -v error -y -i '" + clip + "' -vn -f s16le -acodec pcm_s16le '" + out + "'", &status);
    EXPECT_EQ(status, 0) << clip;
    return Bytes(out);
}
std::string FfmpegFirstFrame(const std::string& clip, const std::string& dir, const std::string& name) {
    const std::string out = dir + "/" + name + ".png";
    int status = 0;
    outside::Run("ffmpeg -v error -y -i '" + clip + "' -frames:v 1 '" + out + "'", &status);
    EXPECT_EQ(status, 0) << clip;
    return out;
}
// ffmpeg's PSNR of two pictures of one size, in dB (inf for equal ones).
double Psnr(const std::string& a, const std::string& b) {
    const std::string said = outside::Run("ffmpeg -i '" + a + "' -i '" + b + "' -lavfi psnr -f null - 2>&1");
    const size_t at = said.find("average:");
    if (at == std::string::npos) return 0;
    const std::string value = said.substr(at + 8, said.find(' ', at) - at - 8);
    return value.rfind("inf", 0) == 0 ? 1e9 : std::stod(value);
}

bool StartsWith(const std::vector<u8>& whole, const std::vector<u8>& part) {
    return !part.empty() && whole.size() >= part.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// "times chapter 1 elapsed 0:00:02 ...": the elapsed seconds of chapter `n`.
std::vector<int> ElapsedOf(const HostRun& run, u32 n) {
    std::vector<int> out;
    const std::string head = "times chapter " + std::to_string(n) + " elapsed ";
    for (const std::string& l : run.lines)
        if (l.rfind(head, 0) == 0) {
            int h = 0, m = 0, s = 0;
            if (std::sscanf(l.c_str() + head.size(), "%d:%d:%d", &h, &m, &s) == 3) out.push_back(h * 3600 + m * 60 + s);
        }
    return out;
}

class HostMediaProgram : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "id3v2", "exiftool"}) ASSERT_EQ(outside::Missing(tool), "") << tool;
    }
    TempDir dir_;
};

TEST_F(HostMediaProgram, TheReadmesMainCommandPlaysTheClipsAndTheirEvidenceIsFfmpegsDecode) {
    const std::string command = ReadmeUsbCommand("media");
    ASSERT_FALSE(command.empty()) << "README.md holds no main command on the media fixtures";
    const std::vector<std::string> ci = CiHostCommands();
    EXPECT_NE(std::find(ci.begin(), ci.end(), command), ci.end()) << ".ci/run runs the README's command";
    const HostRun run = RunHost(HostArguments(command, dir_.path));
    ASSERT_EQ(run.status, 0) << run.dump();
    const std::string usb = "file:///mnt/removable/usba/video/";
    EXPECT_TRUE(run.inOrder({"host playlist", "command play", "event 2 PLAYING", "position title 1 chapter 1",
                             "item 1 " + usb + "clip.avi", "item 1 audio 1 ", "item 1 subtitles 0",
                             "item 2 " + usb + "clip.mkv", "item 2 subtitles 1", "event 3 STOPPED", "command quit",
                             "host down"}))
        << run.dump();
    const std::vector<int> elapsed = ElapsedOf(run, 1);
    ASSERT_FALSE(elapsed.empty()) << run.dump();
    EXPECT_GT(elapsed.back(), elapsed.front()) << "the time lines advance";

    // Each clip that starts a codec's files: its decode and first frame.
    std::map<std::string, std::vector<u8>> audio;
    std::map<std::string, std::string> frames;
    for (const char* clip : {"clip.avi", "clip.mkv", "clip.mp4", "clip.mpg"}) {
        audio[clip] = FfmpegAudio(kMedia + "/video/" + clip, dir_.path);
        frames[clip] = FfmpegFirstFrame(kMedia + "/video/" + clip, dir_.path, clip);
    }
    std::set<std::string> heard;
    int firstPictures = 0;
    for (const std::string& l : run.lines) {
        if (l.rfind("host evidence ", 0) != 0) continue;
        const std::string file = l.substr(std::strlen("host evidence "));
        SCOPED_TRACE(file);
        if (file.ends_with(".wav")) {
            const std::vector<u8> samples = WavData(file);
            std::string of;
            for (const auto& [clip, decoded] : audio)
                if (StartsWith(samples, decoded)) of = clip;
            EXPECT_FALSE(of.empty()) << "a WAV that begins with no clip's audio";
            heard.insert(of);
        } else if (file.ends_with("-0000.png")) {
            // The clips share their test picture: its first frame is every clip's.
            double best = 0;
            for (const auto& [clip, frame] : frames) best = std::max(best, Psnr(file, frame));
            EXPECT_GE(best, 40) << "a first picture far from the clips' first frame";
            ++firstPictures;
        }
    }
    // MPEG-4 and MP3 (clip.avi), H.264 and AAC (clip.mkv first), MPEG-2 and MP2 (clip.mpg).
    for (const char* clip : {"clip.avi", "clip.mkv", "clip.mpg"}) EXPECT_TRUE(heard.count(clip)) << clip << run.dump();
    EXPECT_EQ(firstPictures, 3) << run.dump();
}

TEST_F(HostMediaProgram, NextStartsTheSecondClipWithItsChapterChange) {
    const HostRun run = RunHost({"--usb", kMedia, "start", "video", "play", "await", "PLAYING", "next", "await",
                                 "CHAPTER_CHANGE", "await-chapter", "2", "stop", "await", "STOPPED", "quit"});
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(run.inOrder({"event 2 PLAYING", "command next", "event 10 CHAPTER_CHANGE p1=0 p2=2",
                             "position title 1 chapter 2", "command stop", "event 3 STOPPED"}))
        << run.dump();
}

TEST_F(HostMediaProgram, TheSongsTagsAreWhatId3v2AndExiftoolRead) {
    const HostRun run =
        RunHost({"--usb", kMedia, "start", "music", "play", "await", "STOPPED", "30000", "quit"});
    ASSERT_EQ(run.status, 0) << run.dump();
    const std::string song = kMedia + "/music/tone.mp3";
    const library_tags::Id3v2Listing id3 = library_tags::Id3v2(song);
    const std::map<std::string, std::string> exif = library_tags::Exiftool(song);
    const int at = run.find("meta file:///mnt/removable/usba/music/tone.mp3 music");
    ASSERT_GE(at, 0) << run.dump();
    std::map<std::string, std::string> printed;
    for (size_t i = static_cast<size_t>(at) + 1; i < run.lines.size() && run.lines[i].rfind("meta ", 0) == 0; ++i) {
        const std::string rest = run.lines[i].substr(5);
        printed[rest.substr(0, rest.find(' '))] = rest.substr(rest.find(' ') + 1);
    }
    struct Row {
        const char* field;
        const char* frame;
        const char* exiftool;
    };
    for (const Row& r : {Row{"title", "TIT2", "Title"}, Row{"artist", "TPE1", "Artist"},
                         Row{"album", "TALB", "Album"}, Row{"year", "TYER", "Year"}, Row{"track", "TRCK", "Track"}}) {
        SCOPED_TRACE(r.field);
        EXPECT_EQ(printed[r.field], id3.frames.at(r.frame)) << run.dump();
        EXPECT_EQ(printed[r.field], exif.at(r.exiftool));
    }
}

}  // namespace
