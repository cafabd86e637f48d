// The reference host as its users run it: the built program on a fixture
// disc or folder, commands on its arguments or standard input, and the lines
// it prints checked in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/png_file.h"
#include "host_run.h"
#include "oracles/ffmpeg_decode_oracle.h"
#include "oracles/outside_programs.h"

namespace {

const std::string kDvd = std::string(METANAV_FIXTURES_DIR) + "/dvd.iso";

using HostProgramTest = ::testing::Test;

TEST_F(HostProgramTest, HelpSaysHowToUseIt) {
    const HostRun run = RunHost({"--help"});
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_EQ(run.find("Usage: metanav-host"), 0) << run.dump();
    for (const char* part : {"--disc PATH",
                             "--usb DIR",
                             "--root DIR",
                             "start",
                             "eject",
                             "quit",
                             "Exit status",
                             "--wav FILE",
                             "--evidence DIR",
                             "--times",
                             "pause-on",
                             "forward RATE",
                             "repeat MODE",
                             "random",
                             "pin-check DIR PIN",
                             "set speaker-volume SPEAKER PERCENT",
                             "get speaker-volume SPEAKER",
                             "get nav-state",
                             "title-menu",
                             "chapter N",
                             "time S",
                             "await-time S [MS]",
                             "audio N",
                             "subtitle N",
                             "png LAYER PATH",
                             "layers: subpicture, pg, ig",
                             "popup on|off",
                             "number N",
                             "colour KEY",
                             "angle N",
                             "subtitle-display on|off",
                             "text-style N",
                             "await-title T [MS]",
                             "await-chapter N [MS]",
                             "await-button N [MS]",
                             "return",
                             "pbc",
                             "frame step (a Video CD)",
                             "location save",
                             "start [FORMAT] [saved]"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    EXPECT_EQ(run.find("host engine up"), -1) << "--help starts no engine";
}

TEST_F(HostProgramTest, BadArgumentsExitTwoBeforeTheEngineStarts) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--disc"}, "option '--disc' needs a value"},
        {{"--disc", "/nonexistent/disc.iso"}, "no disc at '/nonexistent/disc.iso'"},
        {{"--usb", kDvd}, "no folder at"},
        {{"--bdj-scripts", kDvd}, "no folder at"},
        {{"--bdj-scripts"}, "option '--bdj-scripts' needs a value"},
        {{"jump"}, "unknown command 'jump'"},
        {{"wait"}, "wait: needs a number of milliseconds"},
        {{"wait", "soon"}, "wait: needs a number of milliseconds"},
        {{"cmd", "73"}, "cmd: needs a command code from 0 to 72"},
        {{"await", "NO_SUCH_EVENT"}, "await: needs an event type"},
        {{"await-time"}, "await-time: needs a number of seconds"},
        {{"await-time", "soon"}, "await-time: needs a number of seconds"},
        {{"formats", "quit", "bogus"}, "unknown command 'bogus'"},
        {{"set"}, "set: needs a setting name"},
        {{"set", "loudness", "3"}, "set: unknown setting 'loudness'"},
        {{"get", "volume"}, "get: 'volume' can only be used with set"},
        {{"set", "volume"}, "set volume: needs PERCENT"},
        {{"set", "volume", "loud"}, "set volume: needs PERCENT ('loud' is not a number)"},
        {{"set", "volume", "50", "60"}, "set volume: takes only PERCENT"},
        {{"set", "drc", "1", "80"}, "set drc: needs MODE SCALE1 SCALE2"},
        {{"set", "menu-language", "256"}, "set menu-language: 256 is out of range (0 to 255)"},
        {{"set", "crossover", "-1"}, "set crossover: -1 is out of range"},
        {{"get", "chapters", "2"}, "get chapters: takes no numbers"},
        {{"set", "zoom", "17"}, "set zoom: 17 is out of range (0 to 15)"},  // the command's four bits
        {{"pin-check", "1"}, "pin-check: needs a directory (0 to 255) and a PIN"},
        {{"pin-check", "1", "0x1A"}, "pin-check: needs a directory (0 to 255) and a PIN (decimal digits)"},
        {{"--drive-faults"}, "option '--drive-faults' needs a value"},
        {{"--drive-faults", "scratch"}, "unknown drive fault 'scratch'"},
        {{"--drive-faults", "sectors=12+0"}, "drive fault 'sectors=12+0' is not of the form"},
        {{"--drive-faults", "sectors=0x10"}, "drive fault 'sectors=0x10' is not of the form"},
        {{"--drive-faults", "toc=abc"}, "drive fault 'toc=abc' is not of the form"},
        {{"--drive-faults", "toc-unreadable=1"}, "drive fault 'toc-unreadable=1' is not of the form"},
        {{"--drive-faults", "file="}, "drive fault 'file=' is not of the form"},
        {{"--drive-faults", "delay=5@soon"}, "the time after '@' is not a number of milliseconds"},
    };
    for (const auto& c : cases) {
        const HostRun run = RunHost(c.args);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(run.status, 2) << run.dump();
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.dump();
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.dump();
        EXPECT_EQ(run.find("host engine up"), -1) << run.dump();
    }
}

// Without a title playing the play time stays 0: the wait gives up after
// the time given, fails the run and names what it waited for.
TEST_F(HostProgramTest, AwaitTimeGivesUpWhenNoTitleReachesTheTime) {
    const HostRun run = RunHost({"-q", "await-time", "1", "300", "status"});
    EXPECT_EQ(run.status, 1) << run.dump();
    EXPECT_NE(run.err.find("await-time: the title did not reach 1 s within 300 ms"), std::string::npos)
        << run.dump();
}

TEST_F(HostProgramTest, FailuresOfThePlatformExitOneWithAMessage) {
    TempDir dir;
    // Not a disc at all: the drive refuses it.
    const HostRun notDisc = RunHost({"--disc", dir.make("notes.txt", "not a disc"), "quit"});
    EXPECT_EQ(notDisc.status, 1) << notDisc.dump();
    EXPECT_NE(notDisc.err.find("cannot insert the disc"), std::string::npos) << notDisc.dump();

    // A root whose "mnt" is a file: the persistent-storage root cannot be made.
    TempDir root;
    root.make("mnt");
    const HostRun badRoot = RunHost({"--root", root.path, "quit"});
    EXPECT_EQ(badRoot.status, 1) << badRoot.dump();
    EXPECT_NE(badRoot.err.find("cannot make"), std::string::npos) << badRoot.dump();
    EXPECT_EQ(badRoot.find("host engine up"), -1) << badRoot.dump();
}

// The player's subtitle fonts lie below the root as Debian's, and a font of
// one's own already there is kept.
TEST_F(HostProgramTest, TheRootGetsTheBoxFontsAndKeepsOnesAlreadyThere) {
    TempDir root;
    const std::string folder = root.path + "/usr/local/share/fonts";
    std::filesystem::create_directories(folder);
    root.make("usr/local/share/fonts/mangal.ttf", "mine");
    const HostRun run = RunHost({"-q", "--root", root.path, "quit"});
    ASSERT_EQ(run.status, 0) << run.dump();
    for (const char* name : {"arial.ttf", "arialbd.ttf", "TimesNewRoman.ttf", "fireflysung.ttf"}) {
        const std::filesystem::path link = std::filesystem::path(folder) / name;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
        EXPECT_TRUE(std::filesystem::exists(link)) << link << " points nowhere";
    }
    EXPECT_EQ(std::filesystem::read_symlink(std::filesystem::path(folder) / "arial.ttf"),
              "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    EXPECT_FALSE(std::filesystem::is_symlink(folder + "/mangal.ttf"));
    EXPECT_EQ(std::filesystem::file_size(folder + "/mangal.ttf"), 4u);
}

// The BD-J scripts are read before the engine starts: a script the stand-in
// does not understand stops the host with the file and line it is on, and a
// good folder lets it run.
TEST_F(HostProgramTest, TheBdjScriptFolderIsLoadedBeforeTheEngineStarts) {
    TempDir bad;
    bad.make("00005.script", "key-interest 0x3\ncall PlayCtrlPlayPL 2\njump 3\n");
    const HostRun refused = RunHost({"--bdj-scripts", bad.path, "quit"});
    EXPECT_EQ(refused.status, 1) << refused.dump();
    EXPECT_NE(refused.err.find("00005.script: line 3: unknown step: jump"), std::string::npos)
        << refused.dump();
    EXPECT_EQ(refused.find("host engine up"), -1) << refused.dump();

    TempDir good;
    good.make("00005.script", "key-interest 0x3\ncall PlayCtrlPlayPL 2\ncallback 1 0\n");
    const HostRun run = RunHost({"-q", "--bdj-scripts", good.path, "quit"});
    EXPECT_EQ(run.status, 0) << run.dump();
    EXPECT_NE(run.find("host engine up"), -1) << run.dump();
}

TEST_F(HostProgramTest, BootsTheDvdAndReportsItsFormatThenFollowsTheTray) {
    // Eject, then play with nothing navigating: the engine closes the tray and
    // detects the disc again.
    const HostRun run = RunHost({"--disc", kDvd},
                                "formats\n"
                                "eject\n"
                                "await TRAY_OPEN\n"
                                "wait 700\n"
                                "play\n"
                                "await MEDIUM_FORMATS 30000\n"
                                "status\n");
    ASSERT_EQ(run.status, 0) << run.dump();
    // The boot cycle, in the order the power states go, then the disc's format.
    EXPECT_TRUE(run.inOrder({"event 27 POWER_OFF", "event 28 DARK", "event 31 WOKEN_BY_TIMER",
                             "event 26 POWERED_UP", "host power full-power",
                             "event 14 MEDIUM_FORMATS p1=0x00000002 p2=0 p3=0 formats=DVD-Video medium=disc",
                             "formats disc 0x00000002 DVD-Video"}))
        << run.dump();
    // The tray's round trip and the second detection.
    EXPECT_TRUE(run.inOrder({"command eject", "event 4 TRAY_OPEN", "command play", "event 5 TRAY_CLOSING",
                             "event 15 DISC_LOADING", "event 14 MEDIUM_FORMATS p1=0x00000002",
                             "status power=full-power"}))
        << run.dump();
    // End of input shuts down cleanly.
    EXPECT_TRUE(run.inOrder({"host shutting down", "host down"})) << run.dump();
    EXPECT_EQ(run.err.find("metanav-host:"), std::string::npos) << run.dump();
}

TEST_F(HostProgramTest, EveryKindOfDiscGoesIntoTheDrive) {
    // Images, directory trees and CUE sheets of the three CD kinds.
    const std::string fixtures = METANAV_FIXTURES_DIR;
    const struct {
        const char* disc;
        const char* formats;
    } cases[] = {
        {"dvd.iso", "formats disc 0x00000002 DVD-Video"},
        {"dvd", "formats disc 0x00000002 DVD-Video"},
        {"vcd.cue", "formats disc 0x00000020 Video-CD"},
        {"svcd.cue", "formats disc 0x00000040 Super-Video-CD"},
        {"cdda.cue", "formats disc 0x00000080 audio-CD"},
        {"dvdvr/ntsc.iso", "formats disc 0x00000400 DVD-VR"},
        {"dvdvr/pal.iso", "formats disc 0x00000400 DVD-VR"},
        {"dvdvr/pal", "formats disc 0x00000400 DVD-VR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disc);
        const HostRun run = RunHost({"-q", "--disc", fixtures + "/" + c.disc});
        EXPECT_EQ(run.status, 0) << run.dump();
        EXPECT_NE(run.find(c.formats), -1) << run.dump();
    }
}

TEST_F(HostProgramTest, PowerCommandsGoRoundTheCycle) {
    // Off, dark, standby (the host's box wakes by its timer, so standby
    // returns), back to full power; the raw code of standby wakes the same way.
    const HostRun run = RunHost({"-q", "power", "await", "POWER_OFF", "dark", "cmd", "1", "status", "standby",
                                 "status", "power", "await", "POWERED_UP", "status"});
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(run.inOrder({"command power", "event 27 POWER_OFF", "command dark", "event 28 DARK",
                             "command cmd 1", "event 31 WOKEN_BY_TIMER", "status power=drowsy",
                             "command standby", "event 31 WOKEN_BY_TIMER", "status power=drowsy",
                             "command power", "event 26 POWERED_UP", "status power=full-power"}))
        << run.dump();
}

TEST_F(HostProgramTest, CommandsFromArgumentsAndTheStartOfNavigation) {
    // Commands after the options replace standard input; after quit nothing runs.
    const HostRun run = RunHost({"-q", "--disc", kDvd, "start", "dvd", "status", "quit", "formats"});
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(run.hostLines().size() == run.lines.size()) << "--quiet leaves only the host's lines\n"
                                                            << run.dump();
    EXPECT_TRUE(run.inOrder({"command start dvd", "host start DVD-Video on disc", "event 16 NAV_STARTING",
                             "host navigation DVD-Video on disc: running", "command status",
                             "status power=full-power format=0x00000002 DVD-Video medium=disc",
                             "command quit", "host shutting down"}))
        << run.dump();
    EXPECT_EQ(run.find("event 14 MEDIUM_FORMATS p1=0xffffffff"), -1) << "the start failed\n" << run.dump();
    // Only the report after boot: the formats command after quit never ran.
    EXPECT_EQ(run.find("command formats"), -1) << run.dump();
}

TEST_F(HostProgramTest, PngWritesTheSubPicturePlaneOfTheDvdBeingNavigated) {
    TempDir dir;
    const std::string plane = dir.path + "/subpicture.png";
    const std::string nowhere = dir.path + "/no/such/folder/subpicture.png";
    const HostRun run = RunHost({"-q", "--disc", kDvd, "start", "dvd", "wait", "200", "png", "subpicture",
                                 plane, "png", "subpicture", nowhere});
    EXPECT_EQ(run.status, 1) << "the second png fails\n" << run.dump();
    EXPECT_TRUE(run.inOrder({"host navigation DVD-Video on disc: running", "command png subpicture " + plane,
                             "png subpicture " + plane, "command png subpicture " + nowhere}))
        << run.dump();
    EXPECT_NE(run.err.find("png: could not write the subpicture plane to " + nowhere), std::string::npos)
        << run.dump();
    const pngfile::Rgba picture = pngfile::Read(plane);
    EXPECT_GT(picture.width, 0u);
    EXPECT_GT(picture.height, 0u);
    EXPECT_EQ(picture.pixels.size(), std::size_t{picture.width} * picture.height);
}

TEST_F(HostProgramTest, UsbFolderIsMountedAndScanned) {
    TempDir stick;
    stick.make("song.mp3");
    const HostRun run = RunHost({"--usb", stick.path, "formats"});
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(
        run.inOrder({"event 26 POWERED_UP", "event 68 MEDIUM_MOUNTED p1=1 p2=0 p3=0 medium=usb-a",
                     "event 14 MEDIUM_FORMATS p1=0x00040000 p2=1 p3=0 formats=music-files medium=usb-a",
                     "formats usb-a 0x00040000 music-files"}))
        << run.dump();
    // The folder itself is left as it was.
    struct stat st {};
    EXPECT_EQ(stat((stick.path + "/song.mp3").c_str(), &st), 0);
}

TEST_F(HostProgramTest, BadCommandOnStandardInputIsReportedAndTheRestRuns) {
    const HostRun run = RunHost({"-q", "--disc", kDvd}, "frobnicate\nstatus\n");
    EXPECT_EQ(run.status, 1) << run.dump();
    EXPECT_NE(run.err.find("unknown command 'frobnicate'"), std::string::npos) << run.dump();
    EXPECT_NE(run.find("status power=full-power"), -1) << run.dump();
    EXPECT_NE(run.find("host down"), -1) << run.dump();
}

// Each command's answer: the first line after its echo that is not an event.
std::vector<std::string> AnswersTo(const HostRun& run, const std::vector<std::string>& commands) {
    std::vector<std::string> answers;
    int at = 0;
    for (const auto& c : commands) {
        at = run.find("command " + c, at);
        if (at < 0) break;
        while (++at < static_cast<int>(run.lines.size()) &&
               run.lines[static_cast<size_t>(at)].rfind("event ", 0) == 0) {
        }
        answers.push_back(at < static_cast<int>(run.lines.size()) ? run.lines[static_cast<size_t>(at)] : "");
    }
    return answers;
}

TEST_F(HostProgramTest, SettingsAreSetAndReadBackThroughThePlatform) {
    // No navigator runs: the answers come from the output configuration.
    const struct {
        const char* command;
        const char* answer;
    } cases[] = {
        {"set speakers 0 1 100 0 2 100 1 3 100 0 4 100 0 5 100 2 6 100 0 7 100 0 8 100", "speakers: ok"},
        // The speaker comes first on the host's line, the percent first in the engine's call.
        {"set speaker-volume 3 50", "speaker-volume: ok"},
        {"get speaker-volume 3", "speaker-volume: 50"},
        {"set speaker-volume 2 0", "speaker-volume: ok"},
        {"get speaker-volume 2", "speaker-volume: 0"},
        {"get speakers",
         "speakers: left size=0 distance=1 volume=100; right size=0 distance=2 volume=0; center size=1 "
         "distance=3 "
         "volume=50; left-surround size=0 distance=4 volume=100; right-surround size=0 distance=5 "
         "volume=100; "
         "lfe size=2 distance=6 volume=100; left-back size=0 distance=7 volume=100; right-back size=0 "
         "distance=8 volume=100"},
        {"get speaker-volume 9", "speaker-volume: failed (1)"},
        {"set crossover 3", "crossover: ok"},
        {"get crossover", "crossover: 3"},
        {"set drc 1 80 60", "drc: ok"},
        {"get drc", "drc: mode=1 scale1=80 scale2=60"},
        {"set post-proc-mode 2", "post-proc-mode: ok"},
        {"set post-proc-mode 4", "post-proc-mode: failed (1)"},
        {"get post-proc-mode", "post-proc-mode: 2"},
        {"set video-format 7", "video-format: ok"},
        {"get video-format", "video-format: 7"},
        {"set tv-type 5", "tv-type: ok"},
        {"set tv-type 6", "tv-type: failed (1)"},
        {"set sharpness -5", "sharpness: ok"},
        {"get sharpness", "sharpness: -5"},
    };
    std::string input;
    std::vector<std::string> commands;
    for (const auto& c : cases) {
        input += std::string(c.command) + "\n";
        commands.push_back(c.command);
    }
    // A line with a bad number is refused whole; the next one still runs.
    input += "set crossover five\nget crossover\n";
    const HostRun run = RunHost({"-q"}, input);
    EXPECT_EQ(run.status, 1) << "failed settings and the refused line fail the run\n" << run.dump();
    const std::vector<std::string> answers = AnswersTo(run, commands);
    ASSERT_EQ(answers.size(), std::size(cases)) << run.dump();
    for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], cases[i].answer) << cases[i].command;
    EXPECT_NE(run.err.find("set crossover: needs FREQUENCY ('five' is not a number)"), std::string::npos)
        << run.dump();
    EXPECT_EQ(run.find("command set crossover five"), -1) << run.dump();
    EXPECT_EQ(AnswersTo(run, {"get crossover", "get crossover"}).back(), "crossover: 3") << run.dump();
}

TEST_F(HostProgramTest, SettingsBlockShowsTheAnswersWithNoNavigator) {
    const HostRun run = RunHost({"-q", "settings", "get", "chapters", "get", "easter-egg", "4"});
    ASSERT_EQ(run.status, 0) << "failures inside the block do not fail it\n" << run.dump();
    const int start = run.find("settings");
    ASSERT_GE(start, 0) << run.dump();
    // The block: one "name: answer" line per getter, up to the next command.
    std::vector<std::string> block;
    for (size_t i = static_cast<size_t>(start) + 1; i < run.lines.size(); ++i) {
        if (run.lines[i].rfind("command ", 0) == 0) break;
        block.push_back(run.lines[i]);
    }
    for (const auto& line : block) EXPECT_NE(line.find(": "), std::string::npos) << line;
    for (const char* expected :
         {"chapters: 0", "nav-state: 67", "time-display: 1", "zoom-mode: 1", "location: failed (5)",
          "active-format: 0x00000000 none", "pm-state: 26", "hdmi-audio: 0", "post-proc-mode: 0"})
        EXPECT_NE(std::find(block.begin(), block.end(), expected), block.end()) << expected << "\n"
                                                                                << run.dump();
    EXPECT_EQ(AnswersTo(run, {"get chapters", "get easter-egg 4"}),
              (std::vector<std::string>{"chapters: 0", "easter-egg: -1"}))
        << run.dump();
}

TEST_F(HostProgramTest, DirectoryPinIsNeverShown) {
    // The engine's log is on: neither it nor the host's echo may show the PIN tried.
    const HostRun run = RunHost({}, "pin-check 7 4321\n");
    EXPECT_EQ(run.status, 1) << run.dump();
    EXPECT_TRUE(run.inOrder({"command pin-check 7 ****", "pin: failed (no navigator)"})) << run.dump();
    EXPECT_EQ(run.out.find("4321"), std::string::npos) << run.dump();
    EXPECT_EQ(run.err.find("4321"), std::string::npos) << run.dump();
}

// The drive's faults from the command line: a table of contents that lies or
// fails changes what the engine finds, a file's sectors are found through the
// disc's file table, and a file not on the disc ends the run before the engine.
TEST_F(HostProgramTest, DriveFaultsChangeWhatTheEngineGetsFromTheDisc) {
    const std::string cdda = std::string(METANAV_FIXTURES_DIR) + "/cdda.cue";
    const struct {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> lines;  // in this order
    } cases[] = {
        {{"--disc", cdda, "--drive-faults", "toc-unreadable", "formats", "quit"},
         0,
         {"drive fault toc-unreadable", "formats disc 0xffffffff"}},
        // An answer of no bytes at all: no table, and nothing copied from it.
        {{"--disc", cdda, "--drive-faults", "toc=", "formats", "quit"},
         0,
         {"drive fault toc=", "formats disc 0xffffffff"}},
        // The faults come in their order; one later in the run still leaves the
        // start's detection as it was.
        {{"--disc", cdda, "--drive-faults", "no-subchannel", "--drive-faults", "toc-unreadable@60000",
          "formats", "quit"},
         0,
         {"drive fault no-subchannel", "formats disc 0x00000080 audio-CD"}},
        {{"--disc", kDvd, "--drive-faults", "file=VIDEO_TS/VIDEO_TS.IFO", "--drive-faults",
          "file=/VIDEO_TS/VIDEO_TS.BUP", "formats", "quit"},
         0,
         {"drive fault file=VIDEO_TS/VIDEO_TS.IFO: sectors ",
          "drive fault file=/VIDEO_TS/VIDEO_TS.BUP: sectors ", "formats disc"}},
        {{"--disc", kDvd, "--drive-faults", "file=VIDEO_TS/NO_SUCH.IFO", "formats", "quit"}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[3]);
        const HostRun run = RunHost(c.args);
        EXPECT_EQ(run.status, c.status) << run.dump();
        EXPECT_TRUE(run.inOrder(c.lines)) << run.dump();
        if (c.status == 1) {
            EXPECT_NE(run.err.find("no file 'VIDEO_TS/NO_SUCH.IFO' on the disc"), std::string::npos)
                << run.dump();
            EXPECT_EQ(run.find("host engine up"), -1) << run.dump();
        }
    }
}

// The IFO's sectors, as the host maps them, are the sectors the disc's file
// table gives it: isoinfo, from the image itself, says where the file lies.
TEST_F(HostProgramTest, AFileFaultCoversTheSectorsTheImagesFileTableGives) {
    const HostRun run =
        RunHost({"-q", "--disc", kDvd, "--drive-faults", "file=VIDEO_TS/VIDEO_TS.IFO", "quit"});
    ASSERT_EQ(run.status, 0) << run.dump();
    const int at = run.find("drive fault file=VIDEO_TS/VIDEO_TS.IFO: sectors ");
    ASSERT_GE(at, 0) << run.dump();
    const std::string& line = run.lines[static_cast<size_t>(at)];
    const std::string range = line.substr(line.rfind(' ') + 1);
    ASSERT_EQ(outside::Missing("isoinfo"), "");
    const std::string listing = outside::Run("isoinfo -i '" + kDvd + "' -l");
    // "----------   0    0    0    12288 Jan  1 2026 [    281 00]  VIDEO_TS.IFO;1":
    // the size is the fifth word, the extent's first sector the tenth.
    u32 first = 0;
    u64 bytes = 0;
    for (const std::string& l : outside::Lines(listing)) {
        if (l.find(" VIDEO_TS.IFO;1") == std::string::npos) continue;
        std::istringstream words(l);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        ASSERT_GE(w.size(), 12u) << l;
        bytes = std::stoull(w[4]);
        first = static_cast<u32>(std::stoul(w[9]));
    }
    ASSERT_GT(first, 0u) << listing;
    EXPECT_EQ(range, std::to_string(first) + "+" + std::to_string((bytes + 2047) / 2048)) << listing;
}

// SIGTERM ends the host within a second whatever it is doing: at rest it
// shuts down in order; held by a drive whose reads take minutes it still
// ends, with status 1 either way.
TEST_F(HostProgramTest, SigtermEndsTheHostWithinASecondInEveryState) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* sendAfter;  // the output that comes before the signal
        std::vector<std::string> lines;
    } cases[] = {
        {"at rest",
         {"-q", "--disc", kDvd},
         "formats disc",
         {"formats disc", "host terminated, shutting down", "host down"}},
        {"held by the drive",
         {"-q", "--disc", kDvd, "--drive-faults", "delay=300000", "start", "dvd"},
         "host engine up",
         {"host terminated"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::chrono::steady_clock::time_point sentAt{};
        bool sent = false;
        const HostRun run = RunHost(c.args, "", true, [&](pid_t pid, const std::string& out) {
            if (!sent && out.find(c.sendAfter) != std::string::npos) {
                // Let the run settle into its state: the read, or the wait for input.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                kill(pid, SIGTERM);
                sentAt = std::chrono::steady_clock::now();
                sent = true;
            }
        });
        const auto took = std::chrono::steady_clock::now() - sentAt;
        ASSERT_TRUE(sent) << run.dump();
        EXPECT_EQ(run.status, 1) << run.dump();
        // The host's own bound is a second; what this can tell from a hang
        // (the held read lasts 300 s) leaves room for a loaded machine, where
        // the sanitizer's leak check at exit alone can take most of a second.
        EXPECT_LT(took, std::chrono::seconds(5)) << "a second, the leak check and the test's own polling";
        EXPECT_TRUE(run.inOrder(c.lines)) << run.dump();
    }
}

TEST_F(HostProgramTest, CtrlCShutsDownCleanly) {
    // Standard input stays open: only the interrupt ends the run.
    bool sent = false;
    const HostRun run = RunHost({"-q", "--disc", kDvd}, "", true, [&](pid_t pid, const std::string& out) {
        if (!sent && out.find("formats disc") != std::string::npos) {
            kill(pid, SIGINT);
            sent = true;
        }
    });
    ASSERT_TRUE(sent) << run.dump();
    EXPECT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(run.inOrder({"formats disc", "host interrupted, shutting down", "host down"})) << run.dump();
}

}  // namespace

namespace {

TEST_F(HostProgramTest, TheReadmesMainCommandPlaysTheDvdMenuAndTitle1Through) {
    const std::string command = ReadmeHostCommand("dvd.iso");
    ASSERT_FALSE(command.empty()) << "README.md holds no main command on the DVD";
    // .ci/run runs the README's main commands, the DVD's first.
    const std::vector<std::string> ci = CiHostCommands();
    ASSERT_FALSE(ci.empty()) << ".ci/run runs none of the README's main commands";
    EXPECT_EQ(ci.front(), command) << ".ci/run runs the README's commands, the DVD's first";
    TempDir dir;
    const std::vector<std::string> words = HostArguments(command, dir.path);

    // Every step waits for the event that says the one before it is done
    // (the engine's own time goes by real time here, however loaded).
    const HostRun run = RunHost(words);
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(run.inOrder({"host navigation DVD-Video on disc: running", "event 2 PLAYING",
                             "position menu title time", "menu button 1", "command right", "menu button 2",
                             "command left", "menu button 1", "png subpicture " + dir.path + "/dvd_menu.png",
                             "command select", "event 17 AUDIO_FORMAT", "command subtitle 1",
                             "event 19 SUBPICTURE_ON", "position title 1 chapter 2",
                             "png subpicture " + dir.path + "/dvd_title1.png", "position title 1 chapter 3",
                             "event 17 AUDIO_FORMAT", "command quit", "host down"}))
        << run.dump();
    // The highlight at button 1's rectangle (menu_spu.xml: 60-240, 200-280).
    EXPECT_EQ(Visible(pngfile::Read(dir.path + "/dvd_menu.png")), (std::array<u32, 4>{60, 239, 200, 279}));
    // Title 1's second subtitle (title1_spu.xml, sub2.png): two bars of
    // 400x40 at (160,330) and (160,380).
    EXPECT_EQ(Visible(pngfile::Read(dir.path + "/dvd_title1.png")), (std::array<u32, 4>{160, 559, 330, 419}));
}

// dvd.iso's menu holds its title register at 1 before any title played:
// the menu's buttons meet await-button, never await-title 1. (The menu takes
// keys once its first second has played, as in the README's command.)
TEST_F(HostProgramTest, ADvdMenuMeetsAwaitButtonButNotAwaitTitle) {
    const HostRun run =
        RunHost({"-q", "--disc", kDvd, "start", "dvd", "play", "await-button", "1", "10000", "wait", "1000",
                 "right", "await-button", "2", "5000", "await-title", "1", "1500", "quit"});
    EXPECT_EQ(run.status, 1) << run.dump();
    EXPECT_TRUE(run.inOrder({"position menu title time", "menu button 1", "command right", "menu button 2",
                             "command await-title 1"}))
        << run.dump();
    EXPECT_NE(run.err.find("await-title: title 1 did not play within 1500 ms"), std::string::npos)
        << run.dump();
    EXPECT_EQ(run.find("position title 1"), -1) << run.dump();
}

TEST_F(HostProgramTest, TheReadmesAudioCdCommandWritesAWavOfExactlyTheBinsSamples) {
    const std::string command = ReadmeHostCommand("cdda.cue");
    ASSERT_FALSE(command.empty()) << "README.md holds no main command on the audio CD";
    // .ci/run runs the README's main commands, this one after the first.
    const std::vector<std::string> ci = CiHostCommands();
    ASSERT_FALSE(ci.empty()) << ".ci/run runs none of the README's main commands";
    EXPECT_NE(std::find(ci.begin() + 1, ci.end(), command), ci.end())
        << ".ci/run runs the README's command on the audio CD after the first";
    TempDir dir;
    const HostRun run = RunHost(HostArguments(command, dir.path));
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(run.inOrder({"host navigation audio-CD on disc: running", "command play", "event 2 PLAYING",
                             "event 93 TRACK_STARTED", "times chapter 1", "event 10 CHAPTER_CHANGE p1=0 p2=2",
                             "times chapter 2", "event 10 CHAPTER_CHANGE p1=0 p2=3", "times chapter 3",
                             "event 3 STOPPED p1=1", "command quit", "host wav " + dir.path + "/cd.wav",
                             "host down"}))
        << run.dump();

    const std::string wav = dir.path + "/cd.wav", bin = std::string(METANAV_FIXTURES_DIR) + "/cdda.bin";
    struct stat wavStat {
    }, binStat{};
    ASSERT_EQ(stat(wav.c_str(), &wavStat), 0);
    ASSERT_EQ(stat(bin.c_str(), &binStat), 0);
    EXPECT_EQ(wavStat.st_size, binStat.st_size + 44);
    int status = -1;
    (void)outside::Run("cmp -i 44:0 '" + wav + "' '" + bin + "'", &status);
    EXPECT_EQ(status, 0) << "the WAV's data differ from cdda.bin";

    const std::string missing = outside::Missing("ffprobe");
    ASSERT_TRUE(missing.empty()) << missing;
    const std::string probe = outside::Run(
        "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels:format=duration -of "
        "default=noprint_wrappers=1 '" +
        wav + "'");
    for (const char* line : {"codec_name=pcm_s16le", "sample_rate=44100", "channels=2", "duration=10.000000"})
        EXPECT_NE(probe.find(line), std::string::npos) << line << " in\n" << probe;
}

// The fixture's menu (make_vcd.sh): selection 1 plays the first sequence,
// next the second, return goes back to the menu, selection 2 plays the
// second sequence again, whose next link is the end list. The menu's segment
// is chapter 0, the sequences chapters 1 and 2 (their tracks - 1); a return
// while a list plays sends no return event. Given as arguments or typed, the
// same.
TEST_F(HostProgramTest, TheReadmesVideoCdCommandWalksTheMenuToTheEndList) {
    const std::string command = ReadmeHostCommand("vcd.cue");
    ASSERT_FALSE(command.empty()) << "README.md holds no main command on the Video CD";
    TempDir dir;
    const std::vector<std::string> words = HostArguments(command, dir.path);
    // Typed by hand: the options on the command line, each command a line of
    // its own on standard input.
    const auto firstCommand = std::find(words.begin(), words.end(), "start");
    ASSERT_NE(firstCommand, words.end());
    const std::vector<std::string> options(words.begin(), firstCommand);
    std::string typed;
    for (auto w = firstCommand; w != words.end(); ++w) {
        const bool starts = *w == "start" || *w == "wait" || *w == "number" || *w == "next" ||
                            *w == "return" || *w == "await" || *w == "quit";
        typed += (starts && w != firstCommand ? "\n" : (w == firstCommand ? "" : " ")) + *w;
    }
    typed += "\n";
    for (const bool byHand : {false, true}) {
        SCOPED_TRACE(byHand ? "typed on standard input" : "on the command line");
        const HostRun run = byHand ? RunHost(options, typed) : RunHost(words);
        ASSERT_EQ(run.status, 0) << run.dump();
        EXPECT_TRUE(run.inOrder({"host navigation Video-CD on disc: running", "position title 1 chapter 0 ",
                                 "command number 1", "position title 1 chapter 1 ", "command next",
                                 "event 10 CHAPTER_CHANGE p1=0 p2=2 ", "command return",
                                 "position title 1 chapter 0 ", "command number 2",
                                 "position title 1 chapter 2 ", "event 61 SPLASH_SCREEN p1=3 ",
                                 "event 3 STOPPED p1=2 ", "command quit", "host down"}))
            << run.dump();
        EXPECT_EQ(run.find("event 0 PROHIBITED"), -1) << run.dump();

        // The time lines count: the disc time shown in the second sequence
        // is on from the first sequence's.
        const int chosen = run.find("command number 1"), returned = run.find("command return");
        ASSERT_GE(chosen, 0);
        ASSERT_GT(returned, chosen);
        std::vector<u32> discSeconds;
        for (int i = chosen; i < returned; ++i) {
            u32 chapter = 0, h = 0, m = 0, sec = 0;
            if (std::sscanf(
                    run.lines[static_cast<size_t>(i)].c_str(),
                    "times chapter %u elapsed %*u:%*u:%*u remaining %*u:%*u:%*u disc elapsed %u:%u:%u",
                    &chapter, &h, &m, &sec) == 4 &&
                (chapter == 1 || chapter == 2))
                discSeconds.push_back(h * 3600 + m * 60 + sec);
        }
        ASSERT_GE(discSeconds.size(), 2u) << run.dump();
        EXPECT_GT(discSeconds.back(), discSeconds.front()) << run.dump();
    }
}

// A location saved in the second list resumes there through the start with it.
TEST_F(HostProgramTest, AVideoCdStartedAtASavedLocationResumesInItsList) {
    const HostRun run = RunHost({"--disc",   std::string(METANAV_FIXTURES_DIR) + "/vcd.cue",
                                 "start",    "vcd",
                                 "wait",     "1000",
                                 "number",   "2",
                                 "wait",     "1000",
                                 "location", "save",
                                 "stopnav",  "start",
                                 "vcd",      "saved",
                                 "wait",     "1000",
                                 "location", "save",
                                 "quit"});
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(run.inOrder({"location saved 16 bytes", "host start Video-CD on disc at the saved location",
                             "host navigation Video-CD on disc: running", "location saved 16 bytes"}))
        << run.dump();
    EXPECT_EQ(run.find("event 14 MEDIUM_FORMATS p1=0xffffffff"), -1) << run.dump();
    // The list ID is the record's bytes 8 and 9: hex digits 16 to 19.
    const int first = run.find("location saved 16 bytes ");
    ASSERT_GE(first, 0);
    const int second = run.find("location saved 16 bytes ", first + 1);
    ASSERT_GE(second, 0);
    const size_t hex = std::string("location saved 16 bytes ").size();
    const std::string before = run.lines[static_cast<size_t>(first)].substr(hex);
    const std::string after = run.lines[static_cast<size_t>(second)].substr(hex);
    ASSERT_GE(before.size(), 20u) << before;
    ASSERT_GE(after.size(), 20u) << after;
    EXPECT_EQ(after.substr(16, 4), before.substr(16, 4)) << before << " then " << after;
}

// The README's DVD command with `--evidence` after its disc, as the README
// shows it: the folder holds the MPEG-2 and AC-3 the stand-in was fed, title
// 1's streams as ffmpeg extracts them from its VOB among them, and their
// decode, within 40 dB of ffmpeg's own.
TEST_F(HostProgramTest, TheReadmesDvdCommandWithEvidenceKeepsTheTitlesStreamsAndTheirDecode) {
    const std::string command = ReadmeHostCommand("dvd.iso");
    ASSERT_FALSE(command.empty()) << "README.md holds no main command on the DVD";
    std::ifstream readme(std::string(METANAV_SOURCE_DIR) + "/README.md");
    const std::string text{std::istreambuf_iterator<char>(readme), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("--disc build/default/fixtures/dvd.iso --evidence build/default/evidence"),
              std::string::npos)
        << "the README shows the DVD command with --evidence";
    TempDir dir, oracle;
    std::vector<std::string> words = HostArguments(command, dir.path);
    const auto disc = std::find(words.begin(), words.end(), "--disc");
    ASSERT_NE(disc, words.end());
    words.insert(disc + 2, {"--evidence", dir.path + "/evidence"});
    const HostRun run = RunHost(words);
    ASSERT_EQ(run.status, 0) << run.dump();
    const std::string ev = dir.path + "/evidence/";
    EXPECT_TRUE(run.inOrder({"command quit", "host evidence " + ev + "decoder1-video.m2v",
                             "host evidence " + ev + "decoder1-video-0000.png",
                             "host evidence " + ev + "decoder1-audio.wav", "host down"}))
        << run.dump();

    const std::string vob = std::string(METANAV_FIXTURES_DIR) + "/dvd/VIDEO_TS/VTS_01_1.VOB";
    const std::vector<u8> fedVideo = ffdecode::Slurp(ev + "decoder1-video.m2v");
    const std::vector<u8> fedAudio = ffdecode::Slurp(ev + "decoder1-audio.ac3");
    EXPECT_NE(ffdecode::Find(fedVideo, ffdecode::Extract(vob, "0:v", "mpeg2video", oracle.path + "/t.m2v")),
              std::string::npos)
        << "title 1's MPEG-2 is not among the " << fedVideo.size() << " bytes fed";
    EXPECT_NE(ffdecode::Find(fedAudio, ffdecode::Extract(vob, "0:i:0x80", "ac3", oracle.path + "/t.ac3")),
              std::string::npos)
        << "title 1's AC-3 is not among the " << fedAudio.size() << " bytes fed";

    const ffdecode::Wav wav = ffdecode::ReadWav(ev + "decoder1-audio.wav");
    const std::vector<i16> samples = ffdecode::DecodeS16(ev + "decoder1-audio.ac3", oracle.path + "/a.s16");
    EXPECT_EQ(wav.samples.size(), samples.size());
    EXPECT_LE(ffdecode::MaxDifference(wav.samples, samples), 1);
    EXPECT_GE(ffdecode::Psnr(pngfile::Read(ev + "decoder1-video-0000.png"),
                             ffdecode::FirstPicture(ev + "decoder1-video.m2v", oracle.path + "/first.png")),
              40.0);
    // A picture a second of the run's video, each one ffmpeg's picture of its time.
    const std::string rate = outside::Run(
        "ffprobe -v error -select_streams v -show_entries stream=r_frame_rate -of "
        "csv=p=0 '" +
        ev + "decoder1-video.m2v'");
    ASSERT_EQ(outside::Lines(rate).at(0).rfind("30000/1001", 0), 0u) << rate;
    const pngfile::Rgba second = pngfile::Read(ev + "decoder1-video-0001.png");
    (void)ffdecode::FfmpegTo(
        "-i '" + ev + "decoder1-video.m2v' -vf select='eq(n\\,30)' -frames:v 1 -pix_fmt rgb24",
        oracle.path + "/second.png");
    EXPECT_GE(ffdecode::Psnr(second, pngfile::Read(oracle.path + "/second.png")), 40.0);
}

TEST_F(HostProgramTest, AnEvidenceFolderThatCannotBeMadeEndsTheRunWithOne) {
    const HostRun run = RunHost({"--disc", kDvd, "--evidence", "/proc/no-such-folder/evidence", "quit"});
    EXPECT_EQ(run.status, 1) << run.dump();
    EXPECT_NE(run.err.find("/proc/no-such-folder/evidence"), std::string::npos) << run.dump();
}

TEST_F(HostProgramTest, AWavFileThatCannotBeWrittenEndsTheRunWithOne) {
    const HostRun run = RunHost({"--disc", std::string(METANAV_FIXTURES_DIR) + "/cdda.cue", "--wav",
                                 "/nonexistent-folder/cd.wav", "quit"});
    EXPECT_EQ(run.status, 1) << run.dump();
    EXPECT_NE(run.err.find("/nonexistent-folder/cd.wav"), std::string::npos) << run.dump();
}

}  // namespace

namespace {

// Hostile folders and sheets: a FIFO, a link to /dev/zero or a socket in the
// place of a stream, a database or a BIN. The host never hangs on them: a
// disc folder starts and ends in its error (or plays what is readable) and
// shuts down; a CUE sheet whose BIN is no regular file is refused at once.
enum class Odd { kFifo, kZero, kSocket };

void MakeOdd(const std::string& path, Odd kind) {
    std::filesystem::remove(path);
    switch (kind) {
        case Odd::kFifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
            break;
        case Odd::kZero:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
        case Odd::kSocket: {
            const int s = socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(s, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.size(), sizeof address.sun_path) << path;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
            ASSERT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
            close(s);  // the socket file stays; nothing listens on it
            break;
        }
    }
}

TEST_F(HostProgramTest, AFifoADevZeroLinkOrASocketInADiscNeverHoldsTheHost) {
    const struct {
        const char* disc;  // below the fixtures
        const char* file;  // made odd, below the disc
        const char* format;
    } folders[] = {
        {"bdmv/hdmv_demo", "BDMV/STREAM/00061.m2ts", "bd"},
        {"bdmv/hdmv_demo", "BDMV/CLIPINF/00061.clpi", "bd"},
        {"dvd", "VIDEO_TS/VTS_01_1.VOB", "dvd"},
        {"dvd", "VIDEO_TS/VIDEO_TS.IFO", "dvd"},
    };
    for (const auto& f : folders)
        for (const Odd kind : {Odd::kFifo, Odd::kZero, Odd::kSocket}) {
            SCOPED_TRACE(std::string(f.disc) + " " + f.file + " kind " +
                         std::to_string(static_cast<int>(kind)));
            TempDir dir;
            const std::string disc = dir.path + "/d";
            std::filesystem::copy(std::string(METANAV_FIXTURES_DIR) + "/" + f.disc, disc,
                                  std::filesystem::copy_options::recursive);
            MakeOdd(disc + "/" + f.file, kind);
            const auto began = std::chrono::steady_clock::now();
            const HostRun run =
                RunHost({"-q", "--disc", disc, "start", f.format, "wait", "1000", "stopnav", "quit"}, "",
                        false, {}, std::chrono::seconds(90));
            EXPECT_NE(run.status, -1) << "killed at the time limit\n" << run.dump();
            EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(60)) << run.dump();
            EXPECT_GE(run.find("host down"), 0) << run.dump();
        }
    for (const Odd kind : {Odd::kFifo, Odd::kZero, Odd::kSocket}) {
        SCOPED_TRACE("cdda.cue, kind " + std::to_string(static_cast<int>(kind)));
        TempDir dir;
        std::filesystem::copy(std::string(METANAV_FIXTURES_DIR) + "/cdda.cue", dir.path + "/cdda.cue");
        MakeOdd(dir.path + "/cdda.bin", kind);
        const HostRun run = RunHost({"-q", "--disc", dir.path + "/cdda.cue", "quit"}, "", false, {},
                                    std::chrono::seconds(30));
        EXPECT_EQ(run.status, 1) << run.dump();
        EXPECT_NE(run.err.find("a file the CUE sheet names is missing or too short"), std::string::npos)
            << run.dump();
    }
}

}  // namespace
