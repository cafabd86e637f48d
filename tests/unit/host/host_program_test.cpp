// The reference host as its users run it: the built program on a fixture
// disc or folder, commands on its arguments or standard input, and the lines
// it prints checked in order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#ifndef METANAV_HOST_PROGRAM
#define METANAV_HOST_PROGRAM ""
#endif

namespace {

const std::string kDvd = std::string(METANAV_FIXTURES_DIR) + "/dvd.iso";

struct HostRun {
    int status = -1;  // exit status; -1 when killed or timed out
    std::string out;
    std::string err;
    std::vector<std::string> lines;  // standard output, one entry per line

    // Host and event lines only (the engine's log starts with "app ").
    std::vector<std::string> hostLines() const {
        std::vector<std::string> keep;
        for (const auto& l : lines)
            if (l.rfind("app ", 0) != 0) keep.push_back(l);
        return keep;
    }
    // The index of the first line at or after `from` that starts with `prefix`, or -1.
    int find(const std::string& prefix, int from = 0) const {
        for (int i = from; i < static_cast<int>(lines.size()); ++i)
            if (lines[static_cast<size_t>(i)].rfind(prefix, 0) == 0) return i;
        return -1;
    }
    // True when lines starting with each prefix appear in this order.
    bool inOrder(const std::vector<std::string>& prefixes) const {
        int at = 0;
        for (const auto& p : prefixes) {
            at = find(p, at);
            if (at < 0) return false;
            ++at;
        }
        return true;
    }
    std::string dump() const { return "stdout:\n" + out + "\nstderr:\n" + err; }
};

// Runs the host with `args`, feeding `input` to its standard input (closed
// afterwards unless `keepInputOpen`). `onOutput` sees the output so far and
// may act on the child (its pid is given); the run ends when the child does or
// after `timeout`, when it is killed.
HostRun RunHost(const std::vector<std::string>& args, const std::string& input = "",
                bool keepInputOpen = false,
                const std::function<void(pid_t, const std::string&)>& onOutput = {},
                std::chrono::seconds timeout = std::chrono::seconds(120)) {
    HostRun run;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char*> argv{const_cast<char*>(METANAV_HOST_PROGRAM)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(METANAV_HOST_PROGRAM, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty()) (void)!write(in[1], input.data(), input.size());
    if (!keepInputOpen) close(in[1]);

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool outOpen = true, errOpen = true;
    while ((outOpen || errOpen) && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, 100) < 0) break;
        for (int k = 0; k < 2; ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
            if (got <= 0) {
                (k == 0 ? outOpen : errOpen) = false;
                continue;
            }
            (k == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(got));
        }
        if (onOutput) onOutput(pid, run.out);
    }
    if (outOpen || errOpen) kill(pid, SIGKILL);  // timed out
    if (keepInputOpen) close(in[1]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && !outOpen && !errOpen) run.status = WEXITSTATUS(status);
    std::istringstream lines(run.out);
    for (std::string l; std::getline(lines, l);) run.lines.push_back(l);
    return run;
}

class HostProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(METANAV_HOST_PROGRAM).empty()) GTEST_SKIP() << "the host program is not built";
    }
};

TEST_F(HostProgramTest, HelpSaysHowToUseIt) {
    const HostRun run = RunHost({"--help"});
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_EQ(run.find("Usage: metanav-host"), 0) << run.dump();
    for (const char* part :
         {"--disc PATH", "--usb DIR", "--root DIR", "start", "eject", "quit", "Exit status"})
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
        {{"jump"}, "unknown command 'jump'"},
        {{"wait"}, "wait: needs a number of milliseconds"},
        {{"wait", "soon"}, "wait: needs a number of milliseconds"},
        {{"cmd", "73"}, "cmd: needs a command code from 0 to 72"},
        {{"await", "NO_SUCH_EVENT"}, "await: needs an event type"},
        {{"formats", "quit", "bogus"}, "unknown command 'bogus'"},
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

// A fresh root folder for a run; removed afterwards.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/metanav_host_test_XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~TempDir() {
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string make(const std::string& name, const std::string& content = "") const {
        const std::string full = path + "/" + name;
        std::ofstream(full) << content;
        return full;
    }
};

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
    // An image, a directory tree and CUE sheets of the three CD kinds.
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
    // No navigator is registered for DVD-Video yet: the start is reported as failed.
    EXPECT_TRUE(
        run.inOrder({"command start dvd", "host start DVD-Video on disc", "event 16 NAV_STARTING",
                     "event 14 MEDIUM_FORMATS p1=0xffffffff p2=0", "host navigation DVD-Video on disc",
                     "command status", "command quit", "host shutting down"}))
        << run.dump();
    // Only the report after boot: the formats command after quit never ran.
    EXPECT_EQ(run.find("command formats"), -1) << run.dump();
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
