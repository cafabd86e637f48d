// The reference host on the BDAV fixture recording, as a directory tree and
// as an image: the README's main command on it, run as its users run it, with
// the two pictures it writes judged against ffmpeg's decode of what the disc
// holds; and the host's BDAV words on what they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/bdav_layout.h"
#include "fixtures/png_file.h"
#include "host_run.h"
#include "oracles/ffmpeg_psnr.h"
#include "oracles/m2ts_frame_reference.h"

namespace {

// Runs the host as a separate program on the recording and checks its exit status, the order of
// its output lines, its error text and the pictures it writes. Expected values come partly from
// the fixture's listing, through the helpers below, and partly from literal lines. The main test
// runs once on the directory tree and once on the image, and the remaining tests cover failures.
// Exit status 0 is a run without failures, 1 a run in which a command failed, and 2 arguments
// refused before the engine starts.
constexpr unsigned kWidth = 160, kHeight = 90;
// The lowest PSNR at which two pictures count as the same. The host and ffmpeg decode and scale on
// their own, so the pixels need not be equal.
constexpr double kSamePicture = 20.0;  // dB

std::string Tree() { return bdav_layout::TreePath(METANAV_FIXTURES_DIR, "rec"); }

// ffmpeg's decode of directory 0's stored picture: its bytes open the menu
// pictures' first data file (menu index 0, block 0 of rec.txt).
std::string StoredReference(const std::string& dir) {
    const auto pictures = bdav_layout::Listing(METANAV_FIXTURES_DIR, "rec").All("thumbnail", {"0", "menu"});
    // The picture is looked up by its index, so the order of the listing's records does not
    // matter.
    const auto first = std::ranges::find_if(pictures, [](const bdav_layout::Record& r) { return r.U("index") == 0; });
    EXPECT_NE(first, pictures.end()) << "rec.txt lists directory 0's menu picture 0";
    // EXPECT_NE does not end the function, so this return keeps first from being dereferenced when
    // nothing was found.
    if (first == pictures.end()) return "";
    // The data file is read from its first byte below, which is the right place only for a picture
    // stored at block 0.
    EXPECT_EQ(first->U("block"), 0u);
    const size_t size = first->U("size");
    std::ifstream data(Tree() + "/BDAV/menu.tdt1", std::ios::binary);
    std::vector<char> bytes(size);
    data.read(bytes.data(), static_cast<std::streamsize>(size));
    const std::string jpeg = dir + "/stored.jpg", png = dir + "/stored.png";
    // The temporary stream closes at the end of this statement, so the whole JPEG is on disk
    // before ffmpeg opens it.
    std::ofstream(jpeg, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    ffpsnr::ScaledReference(jpeg, "", kWidth, kHeight, png);
    return png;
}

// ffmpeg's decode of the picture a capture at clip point `point` starts from.
std::string FrameReference(const std::string& dir, const std::string& clip, u64 point) {
    const std::string png = dir + "/frame.png";
    EXPECT_TRUE(m2tsref::FrameAt(Tree() + "/BDAV/STREAM/" + clip + ".m2ts", point, kWidth, kHeight, png))
        << "ffprobe (package ffmpeg)";
    return png;
}

// Swaps the tree for the image in the --disc argument and leaves the rest of the command alone.
// The spaces around the searched text make it match the whole path, not the beginning of a longer
// one. A command without that text is returned unchanged.
std::string ImageCommand(std::string command) {
    const std::string tree = " --disc build/default/fixtures/bdav/rec ";
    const size_t at = command.find(tree);
    if (at != std::string::npos) command.replace(at, tree.size(), " --disc build/default/fixtures/bdav/rec.iso ");
    return command;
}

// Seconds as the host prints a time.
std::string Clock(u64 seconds) {
    // Hours are not padded, minutes and seconds are: 3725 gives 1:02:05.
    char text[24];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", static_cast<unsigned>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    return text;
}

// The lines `bdav-list 0` prints for directory 0's last playlist, from the
// listing: its chapter marks as the host counts them, with the "First
// Chapter" before the first when that mark is not at the start, and each at
// its whole second of the playlist.
std::vector<std::string> LastPlaylistLines() {
    const bdav_layout::Layout listing = bdav_layout::Listing(METANAV_FIXTURES_DIR, "rec");
    // The listing counts table entries from 0 and the host counts playlists from 1, so the last
    // playlist is entry number - 1 in the table and number in the printed line.
    const u64 number = listing.One("directory", {"0"}).U("playlists");
    const std::string file = listing.One("table", {"0", std::to_string(number - 1)}).S("name");
    const bdav_layout::Record playlist = listing.One("playlist", {"0", file});
    std::vector<u64> itemStart;  // 45 kHz, from the playlist's start, less the item's IN time
    u64 at = 0;
    for (const bdav_layout::Record& item : listing.All("item", {"0", file})) {
        // This may wrap below zero when the IN time is larger than at, and adding a mark's time
        // wraps it back. With IN 90000 and a mark at 135000 in the first item the sum is 45000,
        // one second into the playlist.
        itemStart.push_back(at - item.U("in"));
        at += item.U("out") - item.U("in");
    }
    std::vector<std::pair<u64, std::string>> chapters;
    // Marks of other types are not chapters and get no line. A mark that names an item the
    // playlist does not have makes at() throw instead of reading outside the vector.
    for (const bdav_layout::Record& mark : listing.All("mark", {"0", file}))
        if (mark.U("type") == 4 || mark.U("type") == 5)
            chapters.emplace_back(itemStart.at(mark.U("item")) + mark.U("time"), mark.S("name"));
    // A playlist without chapter marks gets no "First Chapter" either, so its count stays 0. The
    // insertion has to come before the summary line is built, because the printed count includes
    // it.
    if (!chapters.empty() && chapters.front().first != 0) chapters.insert(chapters.begin(), {0, "First Chapter"});
    char recorded[32];
    std::snprintf(recorded, sizeof recorded, "%04u-%02u-%02u %02u:%02u:%02u",
                  static_cast<unsigned>(playlist.U("year")), static_cast<unsigned>(playlist.U("month")),
                  static_cast<unsigned>(playlist.U("day")), static_cast<unsigned>(playlist.U("hour")),
                  static_cast<unsigned>(playlist.U("minute")), static_cast<unsigned>(playlist.U("second")));
    std::vector<std::string> lines{"bdav playlist " + std::to_string(number) + " \"" + playlist.S("name") +
                                   "\" duration " + Clock(playlist.U("duration")) + " recorded " + recorded +
                                   " chapters " + std::to_string(chapters.size())};
    // Chapters are numbered from 0, and the division drops the part of a second: a mark at 89999
    // is shown at 0:00:01.
    for (std::size_t c = 0; c < chapters.size(); ++c)
        lines.push_back("bdav   chapter " + std::to_string(c) + " at " + Clock(chapters[c].first / 45000) + " \"" +
                        chapters[c].second + "\"");
    return lines;
}

// The parameter chooses the disc: false for the directory tree, true for the image.
class HostBdav : public ::testing::TestWithParam<bool> {};

// The command is taken from the README and must also stand in the CI script, so the documented
// example, the CI run and this test cannot drift apart. Only the tree form is compared with CI;
// the image form is derived from it afterwards. Both pictures go to the temporary directory, whose
// path also appears in the expected output lines.
TEST_P(HostBdav, TheReadmesMainCommandListsPlaysTakesThumbnailsMovesStopsResumesAndUnlocksTheRecording) {
    const std::string readme = ReadmeHostCommand("bdav/rec");
    ASSERT_FALSE(readme.empty()) << "README.md holds no main command on the BDAV recording";
    const std::vector<std::string> ci = CiHostCommands();
    EXPECT_NE(std::find(ci.begin(), ci.end(), readme), ci.end()) << ".ci/run runs the README's command on it";
    const std::string command = GetParam() ? ImageCommand(readme) : readme;
    TempDir dir;
    const std::string directory = dir.path + "/bdav_dir0.png", playlist = dir.path + "/bdav_playlist2.png";
    const HostRun run = RunHost(HostArguments(command, dir.path));
    ASSERT_EQ(run.status, 0) << run.dump();
    const std::string playlists =
        " playlists " + bdav_layout::Listing(METANAV_FIXTURES_DIR, "rec").One("directory", {"0"}).S("playlists");
    // The state before and after loading: directory 0 is first listed as not loaded, and its
    // playlists are shown only after load-directory. The last playlist's lines are computed from
    // the listing and added at the end.
    std::vector<std::string> listed{"formats disc 0x00800000 BDAV",
                                    "host navigation BDAV on disc: running",
                                    "command bdav-list",
                                    "bdav directories 2",
                                    "bdav directory 0 \"Evening recordings\" locked no loaded no" + playlists,
                                    "bdav directory 1 \"Private\" locked yes loaded no playlists 1",
                                    "command set load-directory 0",
                                    "load-directory: ok",
                                    "command bdav-list 0",
                                    "bdav directory 0" + playlists,
                                    "bdav playlist 1 \"News at six\" duration 0:00:04 recorded 2009-12-31 23:59:58 chapters 0",
                                    "bdav playlist 2 \"Edited film\" duration 0:00:07 recorded 2010-01-02 20:00:00 chapters 0"};
    for (const std::string& line : LastPlaylistLines()) listed.push_back(line);
    EXPECT_TRUE(run.inOrder(listed)) << run.dump();
    // Starts again at the listing command and follows the playback. In the thumbnail events p2
    // counts playlists from 0, so playlist 2 gives p2=1. The play time of 2 after stop and play
    // shows that playback resumes where it stopped. The same bdav-play 1 1 is sent twice: the
    // locked directory answers with PROTECTED_CONTENT, and it plays once the PIN has matched and
    // the directory is unlocked.
    EXPECT_TRUE(run.inOrder({"command bdav-list 0",
                             "command play",
                             "event 2 PLAYING",
                             "position title 1 chapter 1",
                             "command thumbnail dir 0 " + directory,
                             "event 77 THUMBNAIL_READY p1=2 p2=0 p3=",
                             "thumbnail dir 0 160x90 " + directory,
                             "command thumbnail playlist 0 2 " + playlist,
                             "event 77 THUMBNAIL_READY p1=3 p2=1 p3=",
                             "thumbnail playlist 0 2 160x90 " + playlist,
                             "command next",
                             "event 2 PLAYING",
                             "position title 2 chapter 1",
                             "command chapter 1",
                             "event 2 PLAYING",
                             "command time 2",
                             "event 2 PLAYING",
                             "command get play-time 2",
                             "play-time: 2",
                             "command stop",
                             "event 3 STOPPED",
                             "command play",
                             "event 2 PLAYING",
                             "command get play-time 2",
                             "play-time: 2",
                             "command set load-directory 1",
                             "bdav playlist 1 \"Other pictures\"",
                             "command bdav-play 1 1",
                             "event 96 PROTECTED_CONTENT",
                             "command pin-check 1 ****",
                             "pin: match",
                             "command set unlock-directory 1",
                             "unlock-directory: ok",
                             "command bdav-play 1 1",
                             "event 2 PLAYING",
                             "command quit",
                             "host down"}))
        << run.dump();
    // The PIN is never shown, neither by the host nor in the engine's log.
    EXPECT_EQ(run.out.find("4321"), std::string::npos) << run.dump();
    // .ci/run's clean rule for a host run.
    for (const std::string& line : run.lines)
        for (const char* sign : {"ERROR", "FAILED", "timed out", "read error"})
            EXPECT_EQ(line.find(sign), std::string::npos) << line;
    for (const std::string& file : {directory, playlist}) {
        const pngfile::Rgba picture = pngfile::Read(file);
        EXPECT_EQ(picture.width, kWidth) << file;
        EXPECT_EQ(picture.height, kHeight) << file;
        // One element for each pixel, 14400 in all.
        EXPECT_EQ(picture.pixels.size(), std::size_t{kWidth} * kHeight) << file;
    }
    // The directory's picture is the stored one, so it is compared with the stored JPEG and not
    // with a video frame.
    EXPECT_GE(ffpsnr::AveragePsnr(directory, StoredReference(dir.path)), kSamePicture);
    // Playlist 2's picture: a capture at its first mark, which lies in clip 01001.
    const bdav_layout::Record mark =
        bdav_layout::Listing(METANAV_FIXTURES_DIR, "rec").One("mark", {"0", "00002.vpls", "0"});
    EXPECT_EQ(mark.U("thumbnail"), 0xFFFFu);  // no stored picture: a capture
    // The mark's time is used as the clip point just as it stands; only a position within the
    // playlist, as in LastPlaylistLines, needs the item's IN time taken off.
    EXPECT_GE(ffpsnr::AveragePsnr(playlist, FrameReference(dir.path, "01001", mark.U("time"))), kSamePicture);
}

// The two runs are named Tree and Image, so a failure tells which form of the disc it came from.
INSTANTIATE_TEST_SUITE_P(Discs, HostBdav, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Image" : "Tree"); });

// A failing command does not end the run: the later ones are still carried out, and the failure
// shows in the exit status. The listing is asked for on purpose before load-directory. The two
// thumbnails fail in different ways: the one for playlist 6 is accepted and fails later with event
// 78, the one for the missing mark is refused at once.
TEST(HostBdavWords, FailedAndRefusedThumbnailsAndAnUnloadedListingSayWhyAndFailTheRun) {
    TempDir dir;
    const HostRun run = RunHost({"--disc", Tree(), "-q", "start", "bdav", "wait", "300", "bdav-list", "0",
                                 "set", "load-directory", "0", "play", "await", "PLAYING", "thumbnail",
                                 "playlist", "0", "6", dir.path + "/dv.png", "thumbnail", "mark", "0", "1", "0",
                                 dir.path + "/mark.png", "pin-check", "1", "1234", "quit"});
    EXPECT_EQ(run.status, 1) << run.dump();
    // The camcorder (DV) playlist has no picture to give; playlist 1 has no chapter mark.
    EXPECT_TRUE(run.inOrder({"command bdav-list 0", "command play", "command thumbnail playlist 0 6",
                             "event 78 THUMBNAIL_FAILED p1=3 p2=5 p3=", "command thumbnail mark 0 1 0",
                             "command pin-check 1 ****", "pin: no match", "host down"}))
        << run.dump();
    EXPECT_NE(run.err.find("bdav-list 0: not loaded (set load-directory 0)"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("thumbnail playlist 0 6: the capture failed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("thumbnail mark 0 1 0: the navigator refused the request"), std::string::npos)
        << run.err;
    // A thumbnail that failed must not leave a file behind, not even an empty one.
    for (const char* file : {"/dv.png", "/mark.png"}) EXPECT_FALSE(std::ifstream(dir.path + file).good()) << file;
}

// Neither info file readable: the application cannot start, and the start
// fails as a whole instead of leaving a navigator whose every call fails.
TEST(HostBdavWords, AnApplicationThatCannotStartFailsTheStartWithEvent14) {
    // Both the info file and its backup are made unreadable, since this start must find neither.
    // The bdav-list that follows shows that no navigator was left running.
    const HostRun run = RunHost({"--disc", Tree(), "--drive-faults", "file=BDAV/info.bdav", "--drive-faults",
                                 "file=BDAV/BACKUP/info.bdav", "start", "bdav", "bdav-list", "quit"});
    EXPECT_EQ(run.status, 1) << run.dump();
    EXPECT_TRUE(run.inOrder({"command start bdav", "event 14 MEDIUM_FORMATS p1=0xffffffff",
                             "host navigation BDAV on disc: not started", "command bdav-list", "host down"}))
        << run.dump();
    // The engine's own log line arrives in the standard output, the host's complaint about the
    // command in the error output.
    EXPECT_NE(run.out.find("cMediaNav_BDAV: Failed to initialize the BDAV Nav"), std::string::npos) << run.dump();
    EXPECT_NE(run.err.find("bdav-list: no navigator runs (start bdav)"), std::string::npos) << run.err;
}

// The values lie just outside the limits where there is one: directory 5, playlist 0, a width of
// 2000, a PIN of five digits. In the mark case the file name stands where the mark number belongs.
// The messages are searched for within the error text, so a row may give only the beginning of
// one.
TEST(HostBdavWords, BadNumbersAreRefusedBeforeTheEngineStarts) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"bdav-play", "5", "1"}, "bdav-play: needs D (0-4) and N (1-65535)"},
        {{"bdav-play", "0", "0"}, "bdav-play: needs D (0-4) and N (1-65535)"},
        {{"bdav-play", "0"}, "bdav-play: needs D (0-4) and N (1-65535)"},
        {{"thumbnail", "dir", "5", "f.png"}, "thumbnail: needs dir D | playlist D N | mark D N M, then FILE"},
        {{"thumbnail", "playlist", "0", "0", "f.png"}, "thumbnail: needs dir D | playlist D N | mark D N M"},
        {{"thumbnail", "mark", "0", "1", "f.png"}, "thumbnail: needs dir D | playlist D N | mark D N M"},
        {{"thumbnail", "dir", "0"}, "thumbnail: needs a file to write"},
        {{"thumbnail", "dir", "0", "f.png", "2000", "90"}, "thumbnail: W H must be from 1 x 1 to 1920 x 1080"},
        {{"pin-check", "1", "12345"}, "pin-check: needs a directory (0 to 255) and a PIN (decimal digits), four"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args.front() + " " + args[1]);
        const HostRun run = RunHost(args);
        EXPECT_EQ(run.status, 2) << run.dump();
        EXPECT_NE(run.err.find(message), std::string::npos) << run.dump();
        // find gives -1 when no line matches, so the engine must not have come up before the
        // arguments were refused.
        EXPECT_EQ(run.find("host engine up"), -1) << run.dump();
    }
}

}  // namespace
