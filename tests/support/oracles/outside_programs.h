// The programs from outside that the tests run as oracles and to make media,
// each with the Debian package that scripts/deps.sh installs for it. A test
// that needs one and does not find it fails, naming the package: a missing
// tool is a machine set up wrongly, never a reason for a test to pass.
// No gtest here, so that the benchmarks can use it too.
#pragma once

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace outside {

struct Program {
    const char* name;
    const char* package;
};

inline constexpr Program kPrograms[] = {
    {"cd-info", "libcdio-utils"},
    {"iso-info", "libcdio-utils"},
    {"vcdimager", "vcdimager"},
    {"vcdxrip", "vcdimager"},
    {"ffmpeg", "ffmpeg"},
    {"ffprobe", "ffmpeg"},
    {"genisoimage", "genisoimage"},
    {"xorriso", "xorriso"},
    {"lsdvd", "lsdvd"},
    {"spumux", "dvdauthor"},
    {"spuunmux", "dvdauthor"},
    {"mpegdemux", "mpegdemux"},
    {"dvdunauthor", "dvdauthor"},
    {"bd_splice", "libbluray-bin"},
    {"sox", "sox"},
    {"bd_list_titles", "libbluray-bin"},
    {"bd_info", "libbluray-bin"},
    {"isoinfo", "genisoimage"},
    {"lighttpd", "lighttpd"},
    {"curl", "curl"},
    {"python3", "python3"},
    {"mediainfo", "mediainfo"},
    {"exiftool", "libimage-exiftool-perl"},
    {"exiv2", "exiv2"},
    {"id3v2", "id3v2"},
    {"mkvextract", "mkvtoolnix"},
    {"mkvmerge", "mkvtoolnix"},
    {"subs", "libsubtitles-perl"},
    {"unix2dos", "dos2unix"},
    {"iconv", "libc-bin"},
    {"minidlnad", "minidlna"},
    {"ip", "iproute2"},
    {"nsenter", "util-linux"},
    {"xmllint", "libxml2-utils"},
};

// The Debian package of one of kPrograms.
inline std::string PackageOf(const std::string& program) {
    for (const Program& p : kPrograms)
        if (program == p.name) return p.package;
    return "(no package listed for " + program + " in outside_programs.h)";
}

// What to install so that `package` is there, in the words a failure shows.
inline std::string Install(const std::string& package) {
    return "install the Debian package " + package + " (bash scripts/deps.sh)";
}

// Runs a shell command; its standard output, and in *status its exit status
// (-1 when it could not run or was killed).
inline std::string Run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = pclose(p);
    if (status) *status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// For the benchmarks: runs `command` four times and returns the least that
// `measure` (seconds so far, on some clock) rose over one of the last three
// runs (the first warms the page cache), or -1 when a run fails, with that
// run's output in *said.
template <typename Measure>
inline double BestOfRuns(const std::string& command, Measure measure, std::string* said) {
    double best = -1;
    for (int i = 0; i < 4; ++i) {
        int status = 0;
        const double t0 = measure();
        const std::string out = Run(command, &status);
        const double s = measure() - t0;
        if (status != 0) {
            if (said) *said = out;
            return -1;
        }
        if (i > 0 && (best < 0 || s < best)) best = s;
    }
    return best;
}

// The wall-clock seconds of the best run.
inline double BestSeconds(const std::string& command, std::string* said = nullptr) {
    return BestOfRuns(
        command,
        [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        },
        said);
}

// The CPU seconds (user and system) of the best run, the command's shell and
// every program it ran included: what the waited-for children used.
inline double BestCpuSeconds(const std::string& command, std::string* said = nullptr) {
    return BestOfRuns(
        command,
        [] {
            rusage r{};
            (void)getrusage(RUSAGE_CHILDREN, &r);
            const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
            return s(r.ru_utime) + s(r.ru_stime);
        },
        said);
}

// The lines of a program's output, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Empty when `program` is on the PATH; otherwise why not and what to install.
inline std::string Missing(const std::string& program) {
    int status = 0;
    Run("command -v '" + program + "' >/dev/null 2>&1", &status);
    if (status == 0) return "";
    return program + " is not on the PATH: " + Install(PackageOf(program));
}

}  // namespace outside
