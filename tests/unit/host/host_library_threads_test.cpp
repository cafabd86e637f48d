// The media library's words back to back through the reference host on the
// real clock: the library's task answers while the host's main thread waits
// for each answer, so every word's lines come before the next word's echo,
// and a request never meets another's reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_run.h"

namespace {

TEST(HostLibraryThreads, WordsInARowEachPrintTheirOwnAnswerBeforeTheNext) {
    const std::string music = "file:///mnt/removable/usba/music//";
    const std::string photos = "file:///mnt/removable/usba/photos//";
    std::vector<std::string> args{"-q", "--usb", std::string(METANAV_FIXTURES_DIR) + "/library"};
    // Each word and the first line its answer prints.
    std::vector<std::pair<std::vector<std::string>, std::string>> words;
    for (int round = 0; round < 10; ++round) {
        words.push_back(
            {{"browse", "file:///mnt/removable//usba"}, "browse file:///mnt/removable//usba music"});
        words.push_back({{"meta", music + "song_v23.mp3"}, "meta " + music + "song_v23.mp3 music format 1"});
        words.push_back(
            {{"meta", photos + "photo_mm.jpg"}, "meta " + photos + "photo_mm.jpg picture format 1"});
        words.push_back({{"item-info", music + "song.wma"}, "item-info " + music + "song.wma as music"});
    }
    for (const auto& [w, answer] : words) args.insert(args.end(), w.begin(), w.end());
    args.push_back("quit");
    const HostRun run = RunHost(args);
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_EQ(run.err.find("ThreadSanitizer"), std::string::npos) << run.dump();
    int at = 0;
    for (const auto& [w, answer] : words) {
        const int echo = run.find("command " + w[0] + " " + w[1], at);
        ASSERT_GE(echo, 0) << answer << "\n" << run.dump();
        const int next = run.find("command ", echo + 1);
        ASSERT_EQ(run.find(answer, echo), echo + 1) << "the answer right after its word\n" << run.dump();
        ASSERT_GT(next, echo + 1) << run.dump();
        at = next;
    }
}

}  // namespace
