// Runs the built reference host as its users do, for the host's tests: the
// program with arguments and standard input, its lines, folders of a run's
// own, the visible box of a plane it wrote, and the README's main commands.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "os/os_types.h"
#include "fixtures/png_file.h"

// host/CMakeLists.txt gives METANAV_HOST_PROGRAM, the path of the built
// program, and METANAV_SOURCE_DIR, where the README and .ci/run are.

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
inline HostRun RunHost(const std::vector<std::string>& args, const std::string& input = "",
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

// The bounding box of the plane's visible pixels: x0, x1, y0, y1, or all 0.
inline std::array<u32, 4> Visible(const pngfile::Rgba& p) {
    std::array<u32, 4> box{p.width, 0, p.height, 0};
    bool any = false;
    for (u32 y = 0; y < p.height; ++y)
        for (u32 x = 0; x < p.width; ++x)
            if (p.pixels[y * p.width + x] & 0xFF) {
                any = true;
                box = {std::min(box[0], x), std::max(box[1], x), std::min(box[2], y), std::max(box[3], y)};
            }
    return any ? box : std::array<u32, 4>{};
}

// The host part ("build/default/host/metanav-host --disc DISC ...") of the
// README's main command that runs the host on `disc` (as the command names
// it, below build/default/fixtures/); empty when there is none.
inline std::string ReadmeHostCommand(const std::string& disc) {
    std::ifstream readme(std::string(METANAV_SOURCE_DIR) + "/README.md");
    const std::string host = "build/default/host/metanav-host";
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("    bash scripts/deps.sh && cmake --preset default", 0) != 0) continue;
        const size_t at = line.find(host);
        if (at != std::string::npos &&
            line.find(host + " --disc build/default/fixtures/" + disc + " ", at) == at)
            return line.substr(at);
    }
    return "";
}

// The host parts of the README's main commands that .ci/run runs, in their
// order: .ci/run runs each README command marked "ci: a main command" (the
// indented line after the mark), read from the README itself.
inline std::vector<std::string> CiHostCommands() {
    std::vector<std::string> out;
    std::ifstream ci(std::string(METANAV_SOURCE_DIR) + "/.ci/run");
    const std::string script((std::istreambuf_iterator<char>(ci)), std::istreambuf_iterator<char>());
    if (script.find("run_readme \"ci: a main command\"") == std::string::npos) return out;
    std::ifstream readme(std::string(METANAV_SOURCE_DIR) + "/README.md");
    const std::string host = "build/default/host/metanav-host";
    bool marked = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.find("ci: a main command") != std::string::npos) {
            marked = true;
        } else if (marked && line.size() > 4 && line.rfind("    ", 0) == 0 && line[4] != ' ') {
            const size_t at = line.find(host);
            if (at != std::string::npos) out.push_back(line.substr(at));
            marked = false;
        }
    }
    return out;
}

// The host's arguments of a README host command, on this build's fixtures
// and with the files it writes below build/default/ in `outDir` instead.
inline std::vector<std::string> HostArguments(const std::string& hostCommand, const std::string& outDir) {
    std::istringstream words(hostCommand);
    std::vector<std::string> out;
    std::string w;
    words >> w;  // the program
    while (words >> w) {
        if (w.rfind("build/default/fixtures/", 0) == 0)
            w = std::string(METANAV_FIXTURES_DIR) + w.substr(std::string("build/default/fixtures").size());
        else if (w.rfind("build/default/", 0) == 0)
            w = outDir + w.substr(std::string("build/default").size());
        out.push_back(w);
    }
    return out;
}

// The host part of the README's main command that mounts `folder` (below
// build/default/fixtures/) as the USB stick; empty when there is none.
inline std::string ReadmeUsbCommand(const std::string& folder) {
    std::ifstream readme(std::string(METANAV_SOURCE_DIR) + "/README.md");
    const std::string host = "build/default/host/metanav-host";
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("    bash scripts/deps.sh && cmake --preset default", 0) != 0) continue;
        const size_t at = line.find(host);
        if (at != std::string::npos &&
            line.find(host + " --usb build/default/fixtures/" + folder + " ", at) == at)
            return line.substr(at);
    }
    return "";
}
