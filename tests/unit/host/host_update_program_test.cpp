// Firmware updates through the reference host as its users run them: the
// README's USB update, the same from the disc image, a declined update, a
// network update from lighttpd, and the keys never printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_run.h"
#include "http_servers.h"

namespace {

// Runs whole update sessions in the host from the files under this folder and compares the update
// events and firmware lines it prints. UpdateLines reduces a run to its stable lines, which are
// compared as a complete list, while inOrder checks the progress lines and where commands fall
// among them. The runs differ in source (stick, disc image, web server) and in the answer given,
// and each ends by asking for the firmware, so the installed version is checked as well as the
// reported result.
const std::string kUpdate = std::string(METANAV_FIXTURES_DIR) + "/update";

// Keeps lines that start with "event 65 " or "firmware ", as rfind at position 0 is a starts-with
// test. Flash and download progress is dropped because the number of such lines may differ from
// run to run, and the tests compare the result as an exact list.
std::vector<std::string> UpdateLines(const HostRun& run) {
    std::vector<std::string> out;
    for (const std::string& l : run.lines)
        if ((l.rfind("event 65 ", 0) == 0 && l.find("kind=flash") == std::string::npos &&
             l.find("kind=download") == std::string::npos) ||
            l.rfind("firmware ", 0) == 0)
            out.push_back(l);
    return out;
}

// Ends at "source=" so that each test adds its own number: 2 for the stick, 1 for the disc. This
// is not the result line's medium number, which is 1 for the stick and 0 for the disc.
const std::string kInfo =
    "event 65 UPDATE_STATUS p1=1 kind=info device=MNV-BDP1 installed=1.00.0 date=2026-01-01 version=2.00.0 "
    "source=";
const std::string kFactory = "firmware version=1.00.0 date=2025-06-01 device=MNV-BDP1";
const std::string kUpdated = "firmware version=2.00.0 date=2026-01-01 device=MNV-BDP1";
// p1 goes with the kind in these lines: 1 info, 2 flash, 3 download, 4 disc-done, 5 result, 6
// restart.
const std::string kRestart = "event 65 UPDATE_STATUS p1=6 kind=restart";

TEST(HostUpdateProgram, TheReadmesUsbUpdateFlashesTheStick) {
    const std::string command = ReadmeUsbCommand("update/usb");
    ASSERT_FALSE(command.empty()) << "README.md holds no main command on the update stick";
    const std::vector<std::string> ci = CiHostCommands();
    // The comparison is on the whole command string, so a change to the README's command needs the
    // same change in .ci/run.
    EXPECT_NE(std::find(ci.begin(), ci.end(), command), ci.end())
        << ".ci/run runs the README's update command";
    TempDir dir;
    const HostRun run = RunHost(HostArguments(command, dir.path));
    ASSERT_EQ(run.status, 0) << run.dump();
    // The list is compared whole, so an extra or missing restart event fails too. The firmware is
    // asked for before and after the update, hence the factory line first and the updated line
    // between restarts.
    EXPECT_EQ(
        UpdateLines(run),
        (std::vector<std::string>{kFactory, kInfo + "2",
                                  "event 65 UPDATE_STATUS p1=5 kind=result result=0 detail=0 version=2.00.0 "
                                  "medium=1",
                                  kRestart, kUpdated, kRestart, kRestart}))
        << run.dump();
    // Covers what UpdateLines leaves out: flashing starts after the accept and reaches 100 percent
    // before navigation stops.
    EXPECT_TRUE(run.inOrder({"command accept", "event 65 UPDATE_STATUS p1=2 kind=flash percent=0 seconds=0",
                             "event 65 UPDATE_STATUS p1=2 kind=flash percent=100", "command stopnav"}))
        << run.dump();
    // The keys file's values never reach the output.
    std::ifstream keys(kUpdate + "/keys.txt");
    // A key line is a name, a blank and the value, and the value is everything after the first
    // blank. Empty lines, # lines and lines without a blank hold no value and are skipped.
    for (std::string line; std::getline(keys, line);) {
        const std::size_t blank = line.find(' ');
        if (line.empty() || line[0] == '#' || blank == std::string::npos) continue;
        const std::string value = line.substr(blank + 1);
        // A failure here shows the position of the match and not the key, since the run's output
        // is not added to the message.
        EXPECT_EQ(run.out.find(value), std::string::npos);
        EXPECT_EQ(run.err.find(value), std::string::npos);
    }
}

TEST(HostUpdateProgram, TheDiscImageUpdatesAfterTheStopAndADeclineLeavesTheFirmware) {
    // Both runs start from the same factory firmware and keys; they differ in the source and in
    // the answer.
    const std::vector<std::string> common{"--update-keys", kUpdate + "/keys.txt", "--firmware",
                                          kUpdate + "/factory"};
    {
        std::vector<std::string> args{"-q", "--disc", kUpdate + "/disc.iso"};
        args.insert(args.end(), common.begin(), common.end());
        // The disc's result comes after the stop, on the update's task: the
        // firmware is asked for once it is reported.
        for (const char* w : {"start", "update", "await", "UPDATE_STATUS", "accept", "wait", "5000",
                              "stopnav", "await", "UPDATE_STATUS", "firmware", "quit"})
            args.emplace_back(w);
        const HostRun run = RunHost(args);
        ASSERT_EQ(run.status, 0) << run.dump();
        // The firmware is asked for once, at the end, so no factory line comes first. The
        // disc-done event stands between the info and the result, which the stick's update does
        // not have.
        EXPECT_EQ(UpdateLines(run),
                  (std::vector<std::string>{kInfo + "1", "event 65 UPDATE_STATUS p1=4 kind=disc-done",
                                            "event 65 UPDATE_STATUS p1=5 kind=result result=0 detail=0 "
                                            "version=2.00.0 medium=0",
                                            kUpdated, kRestart, kRestart}))
            << run.dump();
    }
    {
        std::vector<std::string> args{"-q", "--usb", kUpdate + "/usb"};
        args.insert(args.end(), common.begin(), common.end());
        for (const char* w : {"start", "update", "await", "UPDATE_STATUS", "decline", "wait", "1000",
                              "stopnav", "firmware", "quit"})
            args.emplace_back(w);
        const HostRun run = RunHost(args);
        ASSERT_EQ(run.status, 0) << run.dump();
        // Declining still gives a result event, with result 1000 and the installed version 1.00.0.
        // No restart follows, and the firmware line is still the factory one.
        EXPECT_EQ(UpdateLines(run),
                  (std::vector<std::string>{kInfo + "2",
                                            "event 65 UPDATE_STATUS p1=5 kind=result result=1000 detail=0 "
                                            "version=1.00.0 medium=1",
                                            kFactory}))
            << run.dump();
    }
}

// No accept is among the words, yet the download, the flashing and the result must all come before
// stopnav, within the 6000 ms wait.
TEST(HostUpdateProgram, ANetworkUpdateIsDownloadedAndFlashedWithoutAnAnswer) {
    http_test::LighttpdServer server;
    ASSERT_TRUE(server.up());
    // The archive must be in the server's folder before the host starts, because the update word
    // asks for its URL during the run.
    std::filesystem::copy_file(kUpdate + "/update.tar", server.root() + "/update.tar");
    const HostRun run =
        RunHost({"-q", "--update-keys", kUpdate + "/keys.txt", "--firmware", kUpdate + "/factory", "start",
                 "update", server.Url("update.tar"), "wait", "6000", "stopnav", "firmware", "quit"});
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(
        run.inOrder({"host start update on network", "event 65 UPDATE_STATUS p1=3 kind=download percent=0",
                     "event 65 UPDATE_STATUS p1=2 kind=flash percent=0",
                     "event 65 UPDATE_STATUS p1=5 kind=result result=0 detail=0 version=2.00.0 medium=6",
                     "command stopnav", kRestart, kUpdated}))
        << run.dump();
}

}  // namespace
