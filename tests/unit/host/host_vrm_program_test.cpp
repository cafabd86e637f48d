// The reference host on the DVD-VR fixture recording: the README's main
// command on it, run as its users run it.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/png_file.h"
#include "host_run.h"

namespace {

// Takes the README's command for the recording, runs it once and checks the session from disc
// detection to shutdown. The command must also stand in .ci/run, so the documentation, the CI run
// and this test stay on one string. The printed lines are checked in order, then every line is
// searched for signs of failure, and finally the two thumbnails are read back from disk. The
// picture checks come last because the files exist only after the host has run.
TEST(HostVrm, TheReadmesMainCommandListsPlaysTakesThumbnailsSkipsPausesStopsAndResumesTheRecording) {
    const std::string command = ReadmeHostCommand("dvdvr/ntsc.iso");
    // An empty command means the README lookup found nothing, and the run below would have no
    // arguments to work with.
    ASSERT_FALSE(command.empty()) << "README.md holds no main command on the DVD-VR recording";
    const std::vector<std::string> ci = CiHostCommands();
    EXPECT_NE(std::find(ci.begin(), ci.end(), command), ci.end())
        << ".ci/run runs the README's command on it";
    TempDir dir;
    // These names must match the ones in the README's command: the expected lines carry the full
    // paths, and the pictures are opened from the same paths after the run.
    const std::string program = dir.path + "/vr_program1.png", playlist = dir.path + "/vr_playlist1.png";
    const HostRun run = RunHost(HostArguments(command, dir.path));
    ASSERT_EQ(run.status, 0) << run.dump();
    // Order tells the repeated events apart: the three PLAYING lines belong to play, playlist 1
    // and resume in turn. Entries that break off, such as "p3=" or "vr program 2", leave the rest
    // of the line open. In the thumbnail events p1 is 0 for a program and 1 for a playlist, and p2
    // is its number.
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
                     "command thumbnail program 1 " + program,
                     "event 77 THUMBNAIL_READY p1=0 p2=1 p3=",
                     "thumbnail program 1 160x90 " + program,
                     "command thumbnail playlist 1 " + playlist,
                     "event 77 THUMBNAIL_READY p1=1 p2=1 p3=",
                     "thumbnail playlist 1 160x90 " + playlist,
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
    // .ci/run's clean rule for a host run.
    for (const std::string& line : run.lines)
        for (const char* sign : {"ERROR", "FAILED", "timed out", "read error"})
            EXPECT_EQ(line.find(sign), std::string::npos) << line;
    // Checks the files themselves and not just the host's word for them: 160 x 90 gives 14400
    // pixels, one element each.
    for (const std::string& file : {program, playlist}) {
        const pngfile::Rgba picture = pngfile::Read(file);
        EXPECT_EQ(picture.width, 160u) << file;
        EXPECT_EQ(picture.height, 90u) << file;
        EXPECT_EQ(picture.pixels.size(), std::size_t{160} * 90) << file;
    }
}

}  // namespace
