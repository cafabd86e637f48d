// The stand-in repackager's by-name road: a file named without I/O
// callbacks is opened through the OS layer below the root directory, and
// its XSUB packets leave as subtitle events with their stream number
// instead of as PES. The same file over I/O callbacks keeps them in PES.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oracles/outside_programs.h"
#include "recorders/log_capture.h"
#include "repackage_rig.h"
#include "runtime/temp_root.h"

namespace {

using repackage_rig::Pes;
using repackage_rig::Player;

std::string Subtitles(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/subtitles/" + name;
}

// ffprobe's sizes of the packets of one stream (by its index in the file).
std::vector<size_t> PacketSizes(const std::string& path, int index) {
    std::vector<size_t> sizes;
    for (const std::string& line :
         outside::Lines(outside::Run("ffprobe -v error -select_streams " + std::to_string(index) +
                                     " -show_entries packet=size -of csv=p=0 '" + path + "'")))
        sizes.push_back(std::stoul(line));
    return sizes;
}

// PES packets of the output on a subtitle id (D0 + n).
size_t SubtitlePes(const std::vector<u8>& output) {
    std::vector<Pes> packets;
    EXPECT_TRUE(repackage_rig::SplitPes(output, &packets));
    size_t n = 0;
    for (const Pes& p : packets) n += (p.id & 0xF0) == 0xD0;
    return n;
}

TEST(RepackageByName, TheNamedFileIsOpenedBelowTheRootAndItsXsubPacketsLeaveAsSubtitleEvents) {
    ASSERT_EQ(outside::Missing("ffprobe"), "");
    LogCapture log;
    TempRoot root("byname");
    const std::string fixture = Subtitles("xsub_twice.avi");
    TempRoot::Write(root.host("/mnt/usb/twice.avi"), TempRoot::Read(fixture));

    Player player;
    bdvd_repackage_bmedia_open_params op;
    bdvd_repackage_init_bmedia_open_params(&op);
    op.callback = Player::Callback;
    op.callback_context = &player;
    op.media_type = bdvd_repackage_media_avi;
    op.file_name = "/mnt/usb/twice.avi";  // the player's path: only the root makes it a file
    bdvd_repackage_api* api = bdvd_repackage_api_bmedia_open(&op);
    ASSERT_NE(api, nullptr) << log.text();
    bdvd_repackage_header header{};
    ASSERT_EQ(api->get_header(api, &header), 0);
    ASSERT_EQ(header.subtitle_count, 2u);
    ASSERT_EQ(api->start(api), 0);
    EXPECT_TRUE(player.Play(api, fixture));
    EXPECT_EQ(api->stop(api), 0);
    EXPECT_EQ(api->close(api), 0);
    for (void* p : player.outstanding) std::free(p);

    // Both tracks' packets, each once, in the file's order: 2, 3, 2, 3, ...
    const std::vector<size_t> first = PacketSizes(fixture, 1);
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(PacketSizes(fixture, 2), first);
    std::vector<u32> expected;
    size_t bytes = 0;
    for (size_t size : first) {
        expected.insert(expected.end(), {2, 3});
        bytes += 2 * size;
    }
    EXPECT_EQ(player.subtitleStreams, expected);
    EXPECT_EQ(player.subtitles.size(), bytes);
    EXPECT_EQ(SubtitlePes(player.output), 0u) << "no XSUB in the PES";
    EXPECT_GT(player.output.size(), 0u) << "the video still goes as PES";
}

TEST(RepackageByName, OverIoCallbacksTheXsubPacketsStayInThePes) {
    const std::string fixture = Subtitles("xsub_twice.avi");
    repackage_rig::Session s(fixture);
    ASSERT_NE(s.api, nullptr);
    ASSERT_EQ(s.api->start(s.api), 0);
    EXPECT_TRUE(s.player.Play(s.api, fixture));
    EXPECT_TRUE(s.player.subtitleStreams.empty());
    EXPECT_EQ(SubtitlePes(s.player.output), 16u);
}

TEST(RepackageByName, ANameTheOsLayerCannotOpenOpensNothing) {
    LogCapture log;
    TempRoot root("byname");
    Player player;
    bdvd_repackage_bmedia_open_params op;
    bdvd_repackage_init_bmedia_open_params(&op);
    op.callback = Player::Callback;
    op.callback_context = &player;
    op.media_type = bdvd_repackage_media_avi;
    op.file_name = "/mnt/usb/missing.avi";
    EXPECT_EQ(bdvd_repackage_api_bmedia_open(&op), nullptr);
    EXPECT_TRUE(log.contains("bdvd_repackage_open: no header to play with"));
}

}  // namespace
