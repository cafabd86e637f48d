// The README's main command on the media fixtures, run as .ci/run runs it:
// the clips play one after another with their time lines, each clip's item
// line and tracks, the events of the play; what the decoder was fed of each
// clip, in a folder of the clip's own, decodes to what ffmpeg decodes of it
// (its WAV begins with the clip's audio sample for sample, its first picture
// lies within 40 dB of the clip's first frame). Then `next` between clips, and the songs with the tags id3v2 and
// exiftool read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
// channels), and its first frame as a PNG in `dir`. The decoder is fed the
// elementary stream, so the encoder's priming samples that an MP4's edit
// list hides from ffmpeg are part of its decode: ffmpeg keeps them too.
std::vector<u8> FfmpegAudio(const std::string& clip, const std::string& dir) {
    const std::string out = dir + "/ffmpeg-audio.raw";
    const std::string whole = clip.ends_with(".mp4") ? "-ignore_editlist 1 " : "";
    int status = 0;
    outside::Run("ffmpeg -v error -y " + whole + "-i '" + clip + "' -vn -f s16le -acodec pcm_s16le '" + out + "'",
                 &status);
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

    // Each item's evidence lies in a part of its own, named on its item line:
    // its WAV is its clip's audio as ffmpeg decodes it (the last clip, stopped
    // while it plays, the start of it, a second at least: 16-bit stereo at
    // 44.1 or 48 kHz), its first picture within 40 dB of its clip's first frame.
    std::map<u32, std::string> clips, parts;
    for (const std::string& l : run.lines) {
        unsigned item = 0;
        char rest[512] = {};
        if (std::sscanf(l.c_str(), "item %u %511s", &item, rest) != 2) continue;
        const std::string word = rest;
        if (word.rfind(usb, 0) == 0) clips[item] = word.substr(usb.size());
        if (word == "evidence") parts[item] = l.substr(l.find(" evidence ") + std::strlen(" evidence "));
    }
    ASSERT_EQ(clips.size(), 4u) << run.dump();
    ASSERT_EQ(parts.size(), clips.size()) << "every item names its part" << run.dump();
    std::set<std::string> distinct;
    for (const auto& [item, part] : parts) distinct.insert(part);
    EXPECT_EQ(distinct.size(), parts.size()) << "a part per item";
    constexpr size_t kSecond = 44100 * 4;
    for (const auto& [item, clip] : clips) {
        SCOPED_TRACE("item " + std::to_string(item) + " " + clip);
        const std::string part = parts[item];
        const std::vector<u8> decoded = FfmpegAudio(kMedia + "/video/" + clip, dir_.path);
        const std::vector<u8> samples = WavData(part + "/decoder1-audio.wav");
        if (item < clips.size())
            EXPECT_TRUE(StartsWith(samples, decoded)) << samples.size() << " samples of " << decoded.size();
        else
            EXPECT_TRUE(samples.size() >= kSecond && StartsWith(decoded, samples)) << samples.size();
        const std::string frame = FfmpegFirstFrame(kMedia + "/video/" + clip, dir_.path, clip);
        EXPECT_GE(Psnr(part + "/decoder1-video-0000.png", frame), 40);
    }
    // The part begun after the last item holds nothing and is gone.
    std::set<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(parts[1]).parent_path()))
        if (entry.is_directory()) folders.insert(entry.path().string());
    EXPECT_EQ(folders, distinct);
    // The host lists each file it names, inside the parts.
    for (const std::string& l : run.lines)
        if (l.rfind("host evidence ", 0) == 0) {
            const std::string file = l.substr(std::strlen("host evidence "));
            EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [&](const auto& p) { return file.rfind(p.second + "/", 0) == 0; }))
                << file;
        }
}

TEST_F(HostMediaProgram, NextStartsTheSecondClipWithItsChapterChange) {
    const HostRun run = RunHost({"--usb", kMedia, "start", "video", "play", "await", "PLAYING", "next", "await",
                                 "CHAPTER_CHANGE", "await-chapter", "2", "stop", "await", "STOPPED", "quit"});
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(run.inOrder({"event 2 PLAYING", "command next", "event 10 CHAPTER_CHANGE p1=0 p2=2",
                             "position title 1 chapter 2", "command stop", "event 3 STOPPED"}))
        << run.dump();
}

TEST_F(HostMediaProgram, NoItemIsNamedBeforeThePlayAndTheFirstPartHoldsTheFirstItem) {
    // The host walked the playlist for its item lines before the start: a look
    // at the navigator between the start and the play finds no item yet.
    const std::string evidence = dir_.path + "/evidence";
    const HostRun run = RunHost({"--usb", kMedia, "--evidence", evidence, "start", "video", "wait", "500", "play",
                                 "await-chapter", "2", "30000", "stop", "await", "STOPPED", "quit"});
    ASSERT_EQ(run.status, 0) << run.dump();
    const int first = run.find("item ");
    ASSERT_GE(first, 0) << run.dump();
    EXPECT_EQ(run.lines[static_cast<size_t>(first)], "item 1 file:///mnt/removable/usba/video/clip.avi") << run.dump();
    EXPECT_LT(run.find("command play"), first);
    EXPECT_TRUE(run.inOrder({"item 1 evidence " + evidence + "/part-1", "item 2 evidence " + evidence + "/part-2",
                             "host evidence " + evidence + "/part-1/decoder1-video.m4v"}))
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
    // The song's tag lines end with its picture line. The engine's log and
    // the events come from other threads and may fall between them.
    std::map<std::string, std::string> printed;
    for (size_t i = static_cast<size_t>(at) + 1; i < run.lines.size(); ++i) {
        const std::string& line = run.lines[i];
        if (line.rfind("meta picture ", 0) == 0) break;
        if (line.rfind("meta ", 0) != 0) continue;
        const std::string rest = line.substr(5);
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
