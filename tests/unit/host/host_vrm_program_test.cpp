// The reference host on the DVD-VR fixture recording: the README's main
// command on it, run as its users run it.
#include <gtest/gtest.h>

#include <algorithm>

#include "host_run.h"

namespace {

TEST(HostVrm, TheReadmesMainCommandListsPlaysSkipsPausesStopsAndResumesTheRecording) {
    const std::string command = ReadmeHostCommand("dvdvr/ntsc.iso");
    ASSERT_FALSE(command.empty()) << "README.md holds no main command on the DVD-VR recording";
    const std::vector<std::string> ci = CiHostCommands();
    EXPECT_NE(std::find(ci.begin(), ci.end(), command), ci.end())
        << ".ci/run runs the README's command on it";
    TempDir dir;
    const HostRun run = RunHost(HostArguments(command, dir.path));
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(
        run.inOrder({"formats disc 0x00000400 DVD-VR",
                     "host navigation DVD-VR on disc: running",
                     "command vr-list",
                     "vr programs 3 playlists 2",
                     "vr program 1 duration 0:00:37 entries 6 bookmarks 2 text \"Morning news\"",
                     "vr   bookmark 1 at +0:00:03 text \"Weather\"",
                     "vr program 2",
                     "vr program 3",
                     "vr playlist 1 duration 0:00:14 entries 3 bookmarks 1 text \"Highlights\" created "
                     "2006-12-22 10:30:11",
                     "vr playlist 2",
                     "command play",
                     "event 2 PLAYING",
                     "command next",
                     "event 10 CHAPTER_CHANGE",
                     "command playlist 1",
                     "event 2 PLAYING",
                     "command pause-on",
                     "event 1 PAUSED",
                     "command stop",
                     "event 3 STOPPED",
                     "command resume",
                     "event 2 PLAYING",
                     "command quit",
                     "host down"}))
        << run.dump();
    for (const std::string& line : run.lines) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

}  // namespace
